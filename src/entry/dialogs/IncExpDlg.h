#pragma once
// The income and expense dialog (kinds 1 and 2): one amount booked to one account under an income or
// expense category, with an optional person. Whether it is an income or an expense follows from the
// chosen category's kind. The amount must be above 0: the category gives the sign.

#include "entry/dialogs/TransDlg.h"

class TCategory;
class TIncExp;

class TIncExpDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    explicit TIncExpDlgFm(QWidget *parent = nullptr);
    ~TIncExpDlgFm() override;

    void ClearForNew() override;
    void Prepare(TStdTransaction *transaction) override;
    int SaveTransaction() override;
    bool CheckInput() override;
    QList<int> EntryAccounts() const override;

    TLBDropDownList *SelCategory;
    TLBCalcuEdit *edAmount;
    TLBDropDownList *SelAcct;
    TLBDropDownList *SelPerson;

protected:
    std::unique_ptr<TStdTransaction> NewTransactionObject(int store) const override;

private:
    void FillAccounts(int extraAcct);

    std::unique_ptr<TCategory> m_category; // raises the chosen category's frequency
};
