#pragma once
// "证券目标收益和价格计算器": for a holding of one listed security, the selling price that reaches a
// target return after the dealing fees of the sale, or the return a selling price gives. It stores
// nothing.

#include <memory>

#include "shell/DialogFormUnt.h"
#include "store/Currency.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TCalcSecuPrice;
class TLBDropDownList;

class TSecuPriceCalcFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TSecuPriceCalcFm(QWidget *parent = nullptr);
    ~TSecuPriceCalcFm() override;

    // The presets: the account (0 none: its line is hidden), the security, the quantity and the
    // total cost.
    void Preset(int acctId, int securityId, qint64 quantity, Currency cost);
    // "计算".
    void Calculate();

    QGroupBox *rgCalcOption;
    QRadioButton *rbSellPrice;  // "计算卖出单价" (0)
    QRadioButton *rbProfitRate; // "计算目标收益率" (1)
    QLabel *lblAcctCaption;
    QLabel *lblAcctName;
    TLBDropDownList *ddlAcct; // never shown
    TLBDropDownList *ddlSecurity;
    QLineEdit *edtCost;
    QLineEdit *edtQuantity;
    QLineEdit *edtProfitRate;
    QLineEdit *edtSellPrice;
    QPushButton *btnCalc;
    QPushButton *btnClose;

private:
    void OptionChanged();
    bool CheckInput();
    int FeeAccount() const;
    void CalcSellPrice();
    void CalcProfitRate();

    std::unique_ptr<TCalcSecuPrice> m_solver;
    int m_acctId = 0;
};

// Shows the calculator with the presets (0 for none); the dialog's tag, always 0.
int ShowSecuPriceCalc(int acctId, int securityId, qint64 quantity, Currency cost);
