#pragma once
// What the three fixed-deposit dialogs (deposit, withdrawal, maturity) share: the deposit-account
// list (kind 5, its "新增" through the fixed-deposit wizard), the other account's list, the person,
// and the check that the deposit and the other account hold one currency.

#include "entry/dialogs/TransDlg.h"

class TFixedDepositDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    explicit TFixedDepositDlgFm(QWidget *parent = nullptr);

protected:
    // The pick lists of the deposit, of the other account and of the person (rows not yet added).
    void NewLists(const QString &depositName, const QString &otherName);
    // Fills the lists for a dialog: the deposits, the other accounts of the kinds (finished ones only
    // with anyFinished; only those without a capital link with unlinkedOnly), the persons; each
    // list also offers the given account.
    void FillLists(unsigned otherKinds, bool anyFinished, bool unlinkedOnly, int deposit, int other);
    // The deposit's check ("请选择一个定期账户") and the currency check ("账户的币种不一样，不能保存").
    bool CheckDepositAndCurrency();
    // The deposit and the other account.
    QList<int> EntryAccounts() const override;
    // A withdrawal or maturity cannot come before the deposit first began (a roll-over moves its
    // begin date on, not the day its money came in): refused with the dialog's message.
    bool CheckNotBeforeBegin(const QString &refusal);
    // The chosen deposit's current value in its currency, every dated line counted.
    double DepositValue() const;
    // The amount of an edit that passed its text check; 0 for an empty one.
    static Currency EnteredAmount(const QLineEdit *edit);

    TLBDropDownList *m_deposit = nullptr;
    TLBDropDownList *m_other = nullptr;

public:
    TLBDropDownList *selPerson = nullptr;
};
