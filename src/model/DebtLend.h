#pragma once
// Money lent and borrowed (kinds 33, 34) and its repayments (35-38) on a debt account (kind 6). The
// currency of every line is the debt account's.
//
//   33, 34  (debt, 50, cur, P), (fund, 50, cur, −P)                      P > 0 lent, < 0 borrowed
//   35-38   (debt, 50, cur, P), (fund, 50, cur, −P), (fund, c, cur, I), (−1, c, cur, −I)
//           received (36, 38): P < 0, I > 0, c 52; paid (35, 37): P > 0, I < 0, c 53
//
// In the live store the debt account follows in the same write, only when the transaction is
// stored: its principal outstanding becomes the sum of its lines, and a new staged repayment (37, 38)
// leaves one period fewer to pay (a deleted one gives it back), with the plan moved along.

#include "model/BusiTransUT.h"

class TDebtAcct;

// Registers the classes of kinds 33-38 with the factory.
void RegisterDebtTransKinds();

class TDebtLend : public TStdTransaction
{
public:
    explicit TDebtLend(int store = tsLive);

    bool Load(int id) override;
    // Refused with "账户信息不足。" without debt account; false when it cannot be loaded.
    bool Save() override;
    void Clear() override;
    // Answers the base delete; the account follows only when it succeeded.
    bool Delete() override;
    bool LoadFromHeader(int id) override;

    virtual void SetAmount(Currency amount) { Principal = amount; }
    virtual Currency GetAmount() const { return Principal; }

    int DebtAcct = 0;
    int FundAcct = 0;
    Currency Principal;
};

class TDebtBorrow : public TDebtLend
{
public:
    explicit TDebtBorrow(int store = tsLive);
    void Clear() override;
    void SetAmount(Currency amount) override { Principal = -amount; }
    Currency GetAmount() const override { return -Principal; }
};

// A repayment received.
class TDebtwithdrawal : public TStdTransaction
{
public:
    explicit TDebtwithdrawal(int store = tsLive);

    bool Load(int id) override;
    // Refused with "账户信息不足。" without debt account; false when it cannot be loaded.
    bool Save() override;
    void Clear() override;
    bool Delete() override;
    bool LoadFromHeader(int id) override;

    virtual Currency GetPrincipal() const { return -Principal; }
    virtual Currency GetInterest() const { return Interest; }
    virtual void SetPrincipal(Currency amount) { Principal = -amount; }
    virtual void SetInterest(Currency amount) { Interest = amount; }

    Currency Principal;
    Currency Interest;
    int DebtAcct = 0;
    int FundAcct = 0;

private:
    bool IsStaged() const { return Category.TransType == 37 || Category.TransType == 38; }
    // Interest received is income (52) for both received kinds, interest paid an expense (53).
    int InterestCategory() const { return Category.TransType == 36 || Category.TransType == 38 ? 52 : 53; }
};

using TDebtStageWithdrawal = TTransKindOf<TDebtwithdrawal, 38>;

// A repayment made.
class TDebtPay : public TDebtwithdrawal
{
public:
    explicit TDebtPay(int store = tsLive);
    void Clear() override;
    Currency GetPrincipal() const override { return Principal; }
    Currency GetInterest() const override { return -Interest; }
    void SetPrincipal(Currency amount) override { Principal = amount; }
    void SetInterest(Currency amount) override { Interest = -amount; }
};

using TDebtStagePay = TTransKindOf<TDebtPay, 37>;
