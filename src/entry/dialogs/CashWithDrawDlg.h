#pragma once
// The withdrawal from a fixed deposit (kind 9, "取款"): principal and interest leave the deposit for a
// receiving account. A new entry proposes them from the deposit: on or after its end date the
// interest is the maturity amount less the current value; before it the taxed simple interest on
// the sum deposited at the rate the table gives for the months since the begin date. The deposit's
// maturity amount ("到期金额") is saved with the withdrawal.

#include <memory>

#include "entry/dialogs/FixedDepositDlg.h"

class TFixedDepositAcct;

class TCashWithDrawDlgFm : public TFixedDepositDlgFm
{
    Q_OBJECT
public:
    explicit TCashWithDrawDlgFm(QWidget *parent = nullptr);
    ~TCashWithDrawDlgFm() override;

    void ClearForNew() override;
    void Prepare(TStdTransaction *transaction) override;
    int SaveTransaction() override;
    bool CheckInput() override;

    // The proposal of principal, interest and maturity amount from the chosen deposit on the
    // dialog's date; nothing changes when the deposit does not load.
    void ProposeWithdrawal();

    TLBDropDownList *selFixedAcct;
    TLBDropDownList *selCashInAcct;
    TLBCalcuEdit *edAmount;
    TLBCalcuEdit *EdInterest;
    TLBCalcuEdit *edSum;

protected:
    std::unique_ptr<TStdTransaction> NewTransactionObject(int store) const override;

private:
    std::unique_ptr<TFixedDepositAcct> m_account;
};
