#pragma once
// A reconciliation (kind 7): the difference between the account's balance in a currency and the
// balance the bank states, booked on the date of the statement.
//
//   plain       one line (AcctID, 0, CurrencyID, Amount); kind 7, header category 0; no counter line
//   AsIncExp    booked as an income under category 6 (Amount > 0) or an expense under category 7,
//               with its counter line (−1, category, CurrencyID, −Amount); the stored transaction is
//               of kind 1 or 2 from then on and loads as TIncExp
//   summary     AcctNo1 = AcctID, AssetID1 = CurrencyID, Sum1 = Amount

#include "model/BusiTransUT.h"

class TReconcile : public TStdTransaction
{
public:
    static constexpr int IncomeCategory = 6;
    static constexpr int ExpenseCategory = 7;

    explicit TReconcile(int store = tsLive);

    bool Load(int id) override;
    // Refused with "账户、交易对象信息不足,或调整额为0均不可保存成功。" when the amount is 0 or the
    // account or currency is missing.
    bool Save() override;
    void Clear() override;

    // The account's balance in CurrencyID before this transaction, from the live lines: for a new
    // transaction the lines dated up to TransDate, for a stored one those dated before it or on it
    // with a smaller transaction id. A TransDate of 0 becomes today first.
    Currency GetBalanceBefore();
    Currency GetTargetBalance() { return GetBalanceBefore() + Amount; }
    void SetTargetBalance(Currency balance) { Amount = balance - GetBalanceBefore(); }

    Currency Amount; // signed adjustment
    bool AsIncExp = false;
    int AcctID = 0;
    int CurrencyID = 0;
};
