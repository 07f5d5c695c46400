#pragma once
// Household items bought (kind 39) and sold (40) through a cash account, and the stock check of an
// item (41).
//
//   39, 40  (prac, c, item, Q), (cash, c, cur, Cash), (−1, c, cur, −Cash)   c is 30 bought, 31 sold
//           bought: Q > 0, Cash < 0; sold: Q < 0, Cash > 0; cur the cash account's currency
//   41      one line (prac, 0, item, change of stock), as a balance adjustment

#include "model/AcctBalaAdjust.h"

// Registers the classes of kinds 39-41 with the factory.
void RegisterPracTransKinds();

class TPracAssetBuy : public TStdTransaction
{
public:
    explicit TPracAssetBuy(int store = tsLive);

    bool Load(int id) override;
    // Refused with "账户,物品信息不足。" without household-items account or item, and when the cash
    // account it names no longer exists.
    bool Save() override;
    void Clear() override;
    bool LoadFromHeader(int id) override;

    virtual void SetQuantity(Currency quantity) { Quantity = quantity; }
    virtual Currency GetQuantity() const { return Quantity; }
    virtual void SetCashAmount(Currency amount) { CashAmount = -amount; }
    virtual Currency GetCashAmount() const { return -CashAmount; }

    Currency Quantity;
    Currency CashAmount;
    int ObjectID = 0;
    int CashAcct = 0;
    int PracAcct = 0;
};

class TPracAssetSell : public TPracAssetBuy
{
public:
    explicit TPracAssetSell(int store = tsLive);
    void Clear() override;
    void SetQuantity(Currency quantity) override { Quantity = -quantity; }
    Currency GetQuantity() const override { return -Quantity; }
    void SetCashAmount(Currency amount) override { CashAmount = amount; }
    Currency GetCashAmount() const override { return CashAmount; }
};

// The stock of an item as counted: the line holds the change against the stock before it.
class TPracInOut : public TAcctBalaAdjust
{
public:
    explicit TPracInOut(int store = tsLive);
    void Clear() override;
    // The stock counted; AcctID, ObjectID, ID and TransDate are set first.
    void SetAmount(Currency amount) override;
    Currency GetAmount() const override;
    // The change itself.
    void SetChange(Currency change) { Amount = change; }

private:
    Currency StockBefore() const;
};
