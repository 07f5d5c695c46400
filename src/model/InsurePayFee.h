#pragma once
// Insurance: a premium paid (kind 46), a payment received (48), the final payment that ends the
// policy (47), and changes of the policy's value (49 up, 50 down).
//
//   46-48  (policy, c, cur, Fee or 0 with NoSave), (fund, c, cur, −Fee), (−1, c, cur, Fee)
//          c is 60 for a premium, 61 otherwise; Fee > 0 paid, < 0 received; cur the policy's
//          currency, else the fund account's
//   49, 50 one line (policy, 0, the account's currency, change), as a balance adjustment

#include "model/AssetInvest.h"

// Registers the classes of kinds 46-50 with the factory.
void RegisterInsureTransKinds();

class TInsurePayFee : public TStdTransaction
{
public:
    explicit TInsurePayFee(int store = tsLive);

    bool Load(int id) override;
    // Refused with "账户信息不足" without policy and fund account; false when the account that gives
    // the currency cannot be loaded.
    bool Save() override;
    void Clear() override;
    bool LoadFromHeader(int id) override;

    virtual void SetFee(Currency fee) { Fee = fee; }
    virtual Currency GetFee() const { return Fee; }

    Currency Fee;
    bool NoSave = false; // the premium does not add to the policy's value
    int InsureAcct = 0;
    int FundAcct = 0;

protected:
    // Builds the lines and saves them; the final payment adds the end of the policy.
    bool SaveLines();
};

class TInsureGetFee : public TInsurePayFee
{
public:
    explicit TInsureGetFee(int store = tsLive);
    void Clear() override;
    void SetFee(Currency fee) override { Fee = -fee; }
    Currency GetFee() const override { return -Fee; }
};

// The final payment: the policy is marked finished in the same write, when the save succeeds.
class TInsureOver : public TInsureGetFee
{
public:
    explicit TInsureOver(int store = tsLive);
    void Clear() override;
    bool Save() override;
};

class TInsureBalaIn : public TAcctValueChange
{
public:
    explicit TInsureBalaIn(int store = tsLive) : TAcctValueChange(store, 49, 1) {}
protected:
    TInsureBalaIn(int store, int transType, int direction) : TAcctValueChange(store, transType, direction) {}
};

class TInsureBalaOut : public TInsureBalaIn
{
public:
    explicit TInsureBalaOut(int store = tsLive) : TInsureBalaIn(store, 50, -1) {}
};
