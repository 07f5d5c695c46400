#pragma once
// Major assets: bought with cash (kind 42), turned into cash (43), and revalued up (44) or down (45).
//
//   42  (asset, 40, acur, −Cash), (cash, 40, ccur, Cash) [, (asset, g, acur, d), (−1, g, acur, −d)]
//       Cash < 0 paid, d = AssetValue + Cash the value gained over the cash paid
//   43  (asset, 40, cur, AssetValue), (cash, 40, cur, −AssetValue) [, (cash, g, cur, d), (−1, g, cur, −d)]
//       AssetValue < 0 given up, d = Cash + AssetValue the cash received over that value
//   g is 42 for a gain, 43 for a loss; the lines of d are written only when it is not 0. acur is the
//   asset account's currency, ccur (and cur of kind 43) the cash account's, else the asset account's.
//   44, 45  one line (asset, 0, the account's currency, change), as a balance adjustment

#include "model/AcctBalaAdjust.h"

// Registers the classes of kinds 42-45 with the factory.
void RegisterAssetTransKinds();

class TAssetInvest : public TStdTransaction
{
public:
    explicit TAssetInvest(int store = tsLive);

    bool Load(int id) override;
    // Refused with "账户信息不足。" without asset account; false when it cannot be loaded.
    bool Save() override;
    void Clear() override;
    bool LoadFromHeader(int id) override;

    virtual void SetAssetValue(Currency value) { AssetValue = value; }
    virtual Currency GetAssetValue() const { return AssetValue; }
    virtual void SetCashSum(Currency amount) { CashAmount = -amount; }
    virtual Currency GetCashSum() const { return -CashAmount; }

    Currency CashAmount;
    Currency AssetValue;
    int CashAcct = 0;
    int AssetAcct = 0;

protected:
    virtual void BuildLines(int assetCurrency, int cashCurrency);
    virtual void ReadLines();
    static int DifferenceCategory(Currency difference) { return difference > Currency() ? 42 : 43; }
};

class TAssetEncash : public TAssetInvest
{
public:
    explicit TAssetEncash(int store = tsLive);
    void Clear() override;
    void SetAssetValue(Currency value) override { AssetValue = -value; }
    Currency GetAssetValue() const override { return -AssetValue; }
    void SetCashSum(Currency amount) override { CashAmount = amount; }
    Currency GetCashSum() const override { return CashAmount; }

protected:
    void BuildLines(int assetCurrency, int cashCurrency) override;
    void ReadLines() override;
};

// A change of an account's value in its own currency: assets (44, 45) and insurance policies (49, 50).
class TAcctValueChange : public TAcctBalaAdjust
{
public:
    TAcctValueChange(int store, int transType, int direction);
    void Clear() override;
    // The account and its currency as the object; an account that does not exist sets nothing.
    void SetAcct(int id) override;

private:
    int m_transType;
    int m_direction;
};

class TAssetIncrement : public TAcctValueChange
{
public:
    explicit TAssetIncrement(int store = tsLive) : TAcctValueChange(store, 44, 1) {}
protected:
    TAssetIncrement(int store, int transType, int direction) : TAcctValueChange(store, transType, direction) {}
};

class TAssetDevaluate : public TAssetIncrement
{
public:
    explicit TAssetDevaluate(int store = tsLive) : TAssetIncrement(store, 45, -1) {}
};
