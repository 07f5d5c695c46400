#pragma once
// The maturity of a fixed deposit (kind 10, "定期到期|续存"): principal and interest go to a receiving
// account, or with "到期续存" stay in the deposit for a new term (the business object moves the
// deposit). A new entry proposes the interest as the maturity amount less the current value.

#include "entry/dialogs/FixedDepositDlg.h"

class QCheckBox;

class TFixDepMatureDlgFm : public TFixedDepositDlgFm
{
    Q_OBJECT
public:
    explicit TFixDepMatureDlgFm(QWidget *parent = nullptr);

    void ClearForNew() override;
    void Prepare(TStdTransaction *transaction) override;
    int SaveTransaction() override;
    bool CheckInput() override;

    // Principal and interest proposed from the chosen deposit.
    void ProposeMaturity();

    TLBDropDownList *selFixedAcct;
    TLBDropDownList *selCashInAcct;
    TLBCalcuEdit *edAmount;
    TLBCalcuEdit *edInterest;
    QCheckBox *RzCbContinue;

protected:
    std::unique_ptr<TStdTransaction> NewTransactionObject(int store) const override;
};
