#pragma once
// The reconciliation dialog (kind 7): the user states an account's real balance in one currency on a
// date; the dialog shows the book balance before that date, and the saved reconciliation books the
// difference, as a balance adjustment or as income or expense. A foreign-exchange account holds
// several currencies, so its currency can be chosen; every other account reconciles its own. A new
// reconciliation starts with the real balance empty (it must be typed), and the difference that the
// save would book is shown under it as it is typed.

#include "entry/dialogs/TransDlg.h"

class QRadioButton;
class TReconcile;

class TReconcileDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    explicit TReconcileDlgFm(QWidget *parent = nullptr);
    ~TReconcileDlgFm() override;

    void ClearForNew() override;
    void Prepare(TStdTransaction *transaction) override;
    int SaveTransaction() override;
    bool CheckInput() override;
    QList<int> EntryAccounts() const override;

    // The book balance of the chosen account and currency before the dialog's date, shown in
    // LbOrigin; 0 without either.
    void ApplyBookBalanceRule();
    // The currency follows the chosen account (kept when keepCurrency, as for a stored
    // reconciliation); then the book balance.
    void ApplyAccountRule(bool keepCurrency = false);

    Currency BookBalance() const { return m_bookBalance; }
    // The difference the save would book (real balance less book balance), shown in LbDiff while
    // the real balance is an amount; empty otherwise.
    void ShowDifference();

    QRadioButton *RdBala;
    QRadioButton *RdIncExp;
    TLBDropDownList *selPerson;
    TLBDropDownList *selAcct;
    TLBDropDownList *selCurr;
    QLabel *LbOrigin;
    TLBCalcuEdit *edNewBalance;
    QLabel *LbDiff;

protected:
    std::unique_ptr<TStdTransaction> NewTransactionObject(int store) const override;

private:
    Currency m_bookBalance;
};
