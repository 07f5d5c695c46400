#pragma once
// "个人所得税计算器": the personal income tax of one income of a kind, from the program's tax formula.
// It stores nothing.

#include "shell/DialogFormUnt.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class TTaxCalcFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TTaxCalcFm(QWidget *parent = nullptr);

    // The calculator shown modally with the owner (one at a time).
    static void Execute(QWidget *owner);

    // "计算": the checks, then the tax into edTax.
    void Calculate();

    QComboBox *RzCbType;
    QLineEdit *edIncome;
    QLineEdit *edPoint;
    QLineEdit *edTax;
    QPushButton *btnCalc;
    QPushButton *btnClose;

protected:
    // Centred on its owner, the main window.
    void showEvent(QShowEvent *event) override;

private:
    void ResetResult();
};
