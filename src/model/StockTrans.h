#pragma once
// The transactions of investment accounts: listed securities (kinds 11-19), bonds outside the
// market (20-26) and open-end funds (27-32). The security, bond or fund is a trade object held in a
// securities account; the money side goes to a cash account: the one the caller gives, else the
// securities account's linked capital account, else the securities account itself.
//
//   moves in and out     11, 12, 20, 21, 27, 28   one line, as a balance adjustment
//   buys                 13, 16, 17, 22, 29       (sec, 20, object, Q, cost −Cash), (cash, 20, currency, Cash)
//   sales                14, 19, 23, 24, 25, 30   (sec, 20, object, −Q), (cash, 20, currency, |Cash|),
//                                                 (cash, 0, currency, 0), (−1, 0, currency, 0)
//   shares without cash  15                       (sec, 0, object, Q), (−1, 0, object, −Q)
//   interest, dividends  18, 26, 31               (sec, 24, object, 0, cost −Cash with ReduceCost),
//                                                 (cash, 24 or 0, currency, Cash) [, (−1, 24, currency, −Cash)]
//   dividend reinvested  32                       (sec, 20, object, Q, |Cash|), (cash, 20, currency, −|Cash|),
//                                                 (cash, 24, currency, |Cash|), (−1, 24, currency, −|Cash|)
//
// Every save and delete of the live store ends, in the same write, with the moving-average cost
// recomputation of the holding from the transaction's point on (TBalanceList): it values the
// quantities that leave and finishes the sales (released cost, gain under 22 or loss under 23). A
// save that fails leaves every cost as it was.

#include "model/AcctBalaAdjust.h"
#include "model/BusiTransUT.h"

// Registers the classes of kinds 11-32 with the factory.
void RegisterStockTransKinds();

// A move of a security into (Direction 1) or out of (−1) a securities account.
class TStockIn : public TAcctBalaAdjust
{
public:
    explicit TStockIn(int store = tsLive);
    void Clear() override;
    bool Save() override;
    bool Delete() override;
};

class TStockOut : public TStockIn
{
public:
    explicit TStockOut(int store = tsLive);
    void Clear() override;
    // A move out keeps no cost of its own: the recomputation gives it.
    bool Save() override;
};

class TStockTrans : public TStdTransaction
{
public:
    explicit TStockTrans(int store = tsLive);

    bool Load(int id) override;
    // Refused with "账户、证券信息不足" without securities account or security.
    bool Save() override;
    void Clear() override;
    bool Delete() override;
    bool LoadFromHeader(int id) override;

    // The securities account, and its currency as the cash currency.
    void SetAcct(int id);
    // The stored signs follow the kind: see the unit's comment.
    void SetQuantity(Currency quantity);
    Currency GetQuantity() const { return Quantity < Currency() ? -Quantity : Quantity; }
    void SetCashAmount(Currency amount);
    Currency GetCashAmount() const { return CashAmount < Currency() ? -CashAmount : CashAmount; }
    // The account that takes the money: CashAcct, else the linked capital account, else SecAcct.
    int ResolveCashAcct();

    Currency Cost;         // cost on the security line as loaded
    int CashCurrency = 0;
    Currency Quantity;     // signed: positive into the account
    int SecurityID = 0;
    Currency CashAmount;   // signed: negative when paid
    int SecAcct = 0;
    int CashAcct = 0;      // 0: resolved by the save

protected:
    // The lines of the kind (the summary follows in the common save).
    virtual void BuildLines(int cashAcct) = 0;
    // The fields the kind reads from its lines after the security's.
    virtual void ReadCashLines() {}
    virtual void ReadCashSummary();

private:
    bool SaveInScope();
    bool DeleteInScope();
};

class TBuy : public TStockTrans
{
public:
    using TStockTrans::TStockTrans;

protected:
    void BuildLines(int cashAcct) override;
    void ReadCashLines() override;
};

class TSell : public TStockTrans
{
public:
    using TStockTrans::TStockTrans;

protected:
    void BuildLines(int cashAcct) override;
    void ReadCashLines() override;
};

class TStockDivid : public TStockTrans
{
public:
    explicit TStockDivid(int store = tsLive);
    void Clear() override;

protected:
    void BuildLines(int cashAcct) override;
    void ReadCashSummary() override {}
};

class TStockInterest : public TStockTrans
{
public:
    explicit TStockInterest(int store = tsLive);
    void Clear() override;

    bool ReduceCost = false; // the cash lowers the security's cost instead of being income

protected:
    void BuildLines(int cashAcct) override;
    void ReadCashLines() override;
    void ReadCashSummary() override;
};

class TFundReInvest : public TBuy
{
public:
    explicit TFundReInvest(int store = tsLive);
    void Clear() override;

protected:
    void BuildLines(int cashAcct) override;
};

using TStockBuy = TTransKindOf<TBuy, 13>;
using TStockSell = TTransKindOf<TSell, 14>;
using TStockQuota = TTransKindOf<TBuy, 16>;
using TStockBuyNew = TTransKindOf<TBuy, 17>;
using TStockBondMature = TTransKindOf<TSell, 19>;
using TNMarketBondIn = TTransKindOf<TStockIn, 20>;
using TNMarketBondOut = TTransKindOf<TStockOut, 21>;
using TNMarketBondBuy = TTransKindOf<TBuy, 22>;
using TNMarketBondSell = TTransKindOf<TSell, 23>;
using TNMarketBondMature = TTransKindOf<TSell, 24>;
using TNMarketBondCashAhead = TTransKindOf<TSell, 25>;
using TNMarketBondInterest = TTransKindOf<TStockInterest, 26>;
using TFundIn = TTransKindOf<TStockIn, 27>;
using TFundOut = TTransKindOf<TStockOut, 28>;
using TFundBuy = TTransKindOf<TBuy, 29>;
using TFundSell = TTransKindOf<TSell, 30>;
using TFundInterest = TTransKindOf<TStockInterest, 31>;
