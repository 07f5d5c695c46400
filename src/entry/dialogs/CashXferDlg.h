#pragma once
// The transfer dialog (kind 4): an amount moves in one currency from an outgoing to an incoming
// account. One of the two accounts is enough: the side left empty is booked on account 0 (money
// from or to outside the book).

#include "entry/dialogs/TransDlg.h"

class TXfer;

class TCashXferDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    explicit TCashXferDlgFm(QWidget *parent = nullptr);

    void ClearForNew() override;
    void Prepare(TStdTransaction *transaction) override;
    int SaveTransaction() override;
    bool CheckInput() override;
    QList<int> EntryAccounts() const override;
    QList<TEntryOutflow> EntryOutflows() const override;

    // Free when every chosen account is a foreign-exchange account; otherwise the outgoing
    // account's currency, else the incoming one's, and the list locked.
    void ApplyCurrencyRule();

    TLBDropDownList *selAcctOut;
    TLBDropDownList *selAcctIn;
    QLabel *LBCurr;
    TLBDropDownList *SelCurrType;
    TLBCalcuEdit *edAmount;
    TLBDropDownList *selPerson;

protected:
    std::unique_ptr<TStdTransaction> NewTransactionObject(int store) const override;

private:
    void FillAccounts(TLBDropDownList &list, int extraAcct);
};
