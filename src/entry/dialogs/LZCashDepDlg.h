#pragma once
// The deposit into a fixed deposit (kind 8, "存款"): the amount moves from a source account into the
// deposit, in the deposit's currency.

#include "entry/dialogs/FixedDepositDlg.h"

class TLZCashDepDlgFm : public TFixedDepositDlgFm
{
    Q_OBJECT
public:
    explicit TLZCashDepDlgFm(QWidget *parent = nullptr);

    void ClearForNew() override;
    void Prepare(TStdTransaction *transaction) override;
    int SaveTransaction() override;
    bool CheckInput() override;
    // The amount leaves the capital account in the deposit's currency.
    QList<TEntryOutflow> EntryOutflows() const override;

    TLBDropDownList *selAcct;
    TLBDropDownList *SelCAcct;
    TLBCalcuEdit *edAmount;

protected:
    std::unique_ptr<TStdTransaction> NewTransactionObject(int store) const override;
};
