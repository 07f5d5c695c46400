#pragma once
// The balance adjustment dialog (kind 0): raises or lowers one account's balance in one currency by
// an amount, without a counter account: opening balances entered by hand and corrections. New
// entries are TCashAdjust objects; a stored adjustment loads as TAcctBalaAdjust and is edited as one,
// its direction set on the object before the amount is signed.

#include "entry/dialogs/TransDlg.h"

class QRadioButton;
class TAcctBalaAdjust;

class TCashAdjustDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    explicit TCashAdjustDlgFm(QWidget *parent = nullptr);

    void ClearForNew() override;
    void Prepare(TStdTransaction *transaction) override;
    int SaveTransaction() override;
    bool CheckInput() override;
    QList<int> EntryAccounts() const override;

    // The currency follows the chosen account, and can be changed only for a foreign-exchange
    // account; without an account the base currency, changeable.
    void ApplyAccountRule();

    QRadioButton *RdAdd;
    QRadioButton *RdDec;
    TLBDropDownList *selAcct;
    TLBDropDownList *selCurr;
    TLBCalcuEdit *edAmount;
    TLBDropDownList *selPerson;

protected:
    std::unique_ptr<TStdTransaction> NewTransactionObject(int store) const override;
};
