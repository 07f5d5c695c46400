#pragma once
// Balance adjustments: one line that changes an account's holding of one trade object, with no
// counter line. TAcctBalaAdjust is kind 0 for a new object and keeps whatever kind a caller sets in
// Category.TransType (the settlement saves kinds 0, 11, 12, 20, 21, 27, 28, 41, 44, 45, 49 and 50
// through it); the securities, goods, asset and insurance value changes derive from it.
//   TCashAdjust   kind 0: opening balances of new accounts, principal changes of debt accounts
//   TDebtAdjust   kind 51: the adjustment of a debt account
//
//   line     (AcctID, 0, ObjectID, Amount, Cost)
//   summary  AcctNo1 = AcctID, AssetID1 = ObjectID, Sum1 = Amount; header category 0
//
// Amount and Cost are held signed by Direction (1 increase, −1 decrease); SetAmount and SetCost take
// the unsigned value and sign it by the Direction in force.

#include "model/BusiTransUT.h"

class TAcctBalaAdjust : public TStdTransaction
{
public:
    explicit TAcctBalaAdjust(int store = tsLive);

    // Direction 1 when the line's amount is above 0, else −1.
    bool Load(int id) override;
    // Refused with "账户、交易对象信息不足，或调整额为0均不可保存成功！" without account or trade
    // object; an amount of 0 is saved.
    bool Save() override;
    // No account, object, amount or cost; the kind and Direction stay.
    void Clear() override;

    virtual void SetAmount(Currency amount) { Amount = Direction < 0 ? -amount : amount; }
    virtual Currency GetAmount() const { return Amount < Currency() ? -Amount : Amount; }
    virtual void SetCost(Currency cost) { Cost = Direction < 0 ? -cost : cost; }
    virtual Currency GetCost() const { return Cost < Currency() ? -Cost : Cost; }
    virtual void SetAcct(int id) { AcctID = id; }

    int AcctID = 0;
    Currency Amount;
    Currency Cost;
    int Direction = 1;
    int ObjectID = 0;
};

class TCashAdjust : public TAcctBalaAdjust
{
public:
    explicit TCashAdjust(int store = tsLive);
    // Kind 0, an increase.
    void Clear() override;
    // Re-signs the amount (not the cost) by the new direction.
    void SetDirection(int direction);
};

class TDebtAdjust : public TCashAdjust
{
public:
    explicit TDebtAdjust(int store = tsLive);
    // Kind 51, an increase.
    void Clear() override;
};
