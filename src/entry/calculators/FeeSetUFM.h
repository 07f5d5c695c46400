#pragma once
// "系统交易费率": the default dealing-fee table of the ten fee kinds, kept in the common database and
// so shared by every book. The A-share kinds are edited in two grids, the B-share kinds in edits;
// the rates the form does not show keep their stored values.

#include <QList>

#include "shell/DialogFormUnt.h"

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
struct TTransFeeRow;

class TFeeSetFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TFeeSetFm(QWidget *parent = nullptr);

    static void Execute(QWidget *owner);

    // Shows the stored rates of every kind.
    void LoadRates();
    // "确定": the checks, then the ten rows written; the dialog closes when they were stored.
    void Save();

    QTabWidget *PageControl;
    QTableWidget *Grid1; // 沪市A股, kinds 1-4
    QTableWidget *Grid2; // 深市A股, kinds 5-8
    QLineEdit *edYinHua1;
    QLineEdit *edYongJin1;
    QLineEdit *edMinYongJin1;
    QLineEdit *edJiesuan1;
    QLineEdit *edJiaoYi1;
    QLineEdit *edYinHua2;
    QLineEdit *edYongJin2;
    QLineEdit *edMinYongJin2;
    QLineEdit *edJiesuan2;
    QLineEdit *edJiaoYi2;
    QLineEdit *edMaxJiesuan;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    QPushButton *btnHelp;

    // A rate's text as it is stored: cut eight characters behind its decimal point; 0 for a text
    // that is no number.
    static double RateOfText(const QString &text);

private:
    // Where a rate is shown: a grid cell or an edit, and which rate of the row it is.
    struct TRateField {
        QTableWidget *Grid = nullptr;
        int Row = 0;
        int Column = 0;
        QLineEdit *Edit = nullptr;
        long double TTransFeeRow::*Rate = nullptr;
        int Kind = 0;
    };

    QString TextOf(const TRateField &field) const;
    void Show(const TRateField &field, const QString &text);
    void Focus(const TRateField &field);
    bool CheckInput();
    QWidget *NewGridPage();
    QWidget *NewEditPage();

    // In the order of the checks.
    QList<TRateField> m_fields;
};
