#pragma once
// Income and expense (kinds 1 and 2) and the investment fee (kind 52): an amount of the account's
// currency under one category, and its counter line.
//
//   lines    (AcctID, category, CurrencyID, Amount), (−1, category, CurrencyID, −Amount)
//   summary  CategoryID = the category, AcctNo1 = AcctID, AssetID1 = CurrencyID, Sum1 = Amount
//
// Amount is held signed (income positive, expense negative); SetAmount and GetAmount speak of the
// unsigned amount the user entered. A change of category keeps the entered amount and signs it by the
// new kind, so that the order in which a caller sets category and amount does not matter.

#include "model/BusiTransUT.h"

class TIncExp : public TStdTransaction
{
public:
    explicit TIncExp(int store = tsLive);

    bool Load(int id) override;
    // Refused with "收支分类、账户、币种信息不足" without category, account or currency.
    bool Save() override;
    // No category, income, amount 0, no account or currency.
    void Clear() override;

    // A category of the book: its kind (1 income, 2 expense) becomes the transaction's kind. An
    // unknown category, or one of another kind, changes nothing.
    virtual void SetCategory(int id);
    virtual int GetCategory() const { return Category.CategoryID; }
    virtual void SetAmount(Currency amount);
    virtual Currency GetAmount() const;
    // A stored account, with its currency; an unknown account changes nothing.
    void SetAcct(int id);

    Currency Amount;
    int AcctID = 0;
    int CurrencyID = 0;

protected:
    // Sets the held category and kind, keeping the entered amount.
    void ChangeCategory(int id, int transType);
};

// An investment fee (kind 52): a fee paid under category 25 (outflow), or money received under
// category 3 (inflow).
class TInvestFee : public TIncExp
{
public:
    static constexpr int FeeCategory = 25;
    static constexpr int InflowCategory = 3;

    explicit TInvestFee(int store = tsLive);

    bool Load(int id) override;
    // As an income: then kind 52, a fee paid.
    void Clear() override;

    // The category as given, without looking it up; the kind stays 52.
    void SetCategory(int id) override;
    void SetAmount(Currency amount) override;
    Currency GetAmount() const override;
    void SetIsExpense(bool isExpense);

    bool IsExpense = true;
};
