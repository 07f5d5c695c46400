#pragma once
// Movements of money between accounts and currencies, with no counter line:
//   4 TCashXfer        a transfer between two accounts in one currency
//   5 TCurrExchange    a currency exchange inside one account (two currencies)
//   6 TCurrChgXfer     a transfer between accounts of different currencies (rate in Price)
//   8 TFixedLZDeposit  an instalment paid into a fixed deposit
//   4 TCashDeposit     an instalment deposit as the export reads it (never made by the factory)
//
//   lines    (OutAcct, 0, OutCurrency, OutAmount), (InAcct, 0, InCurrency, InAmount)
//   summary  AcctNo1 = OutAcct, AcctNo2 = InAcct, AssetID1 = OutCurrency, AssetID2 = InCurrency,
//            Sum1 = OutAmount, Sum2 = InAmount; header category 0
//
// One side may be without an account: its line then carries account 0 (money from or to outside the
// book, as an imported deposit without its source).

#include "model/BusiTransUT.h"

class TXfer : public TStdTransaction
{
public:
    explicit TXfer(int store = tsLive);

    bool Load(int id) override;
    // Refused with "账户、币种信息不足" when neither side has an account.
    bool Save() override;
    void Clear() override;
    // The sides from the summary columns (the lines outside the live store).
    bool LoadFromHeader(int id) override;

    virtual void SetInAcct(int id) { InAcct = id; }
    virtual void SetOutAcct(int id) { OutAcct = id; }

    int GetOutAcct() const { return OutAcct; }
    int GetInAcct() const { return InAcct; }
    Currency GetOutAmount() const { return -OutAmount; }
    void SetOutAmount(Currency amount) { OutAmount = -amount; }
    Currency GetInAmount() const { return InAmount; }
    int GetInCurrency() const { return InCurrency; }
    // The same amount out of one side and into the other.
    void SetAmount(Currency amount);
    // One currency on both sides.
    void SetCurrency(int id);

    int OutAcct = 0;
    int InAcct = 0;
    int OutCurrency = 0;
    Currency OutAmount; // held negative
    int InCurrency = 0;
    Currency InAmount;  // held positive

protected:
    // The kind of the class; every Clear sets it.
    virtual int KindOf() const = 0;
};

class TCashXfer : public TXfer
{
public:
    explicit TCashXfer(int store = tsLive) : TXfer(store) { TCashXfer::Clear(); }

protected:
    int KindOf() const override { return 4; }
};

class TCurrExchange : public TXfer
{
public:
    explicit TCurrExchange(int store = tsLive) : TXfer(store) { TCurrExchange::Clear(); }
    // The one account on both sides.
    void SetAcct(int id);

protected:
    int KindOf() const override { return 5; }
};

class TCurrChgXfer : public TXfer
{
public:
    explicit TCurrChgXfer(int store = tsLive) : TXfer(store) { TCurrChgXfer::Clear(); }
    // A stored account with its currency as the side's currency; an unknown account changes nothing.
    void SetInAcct(int id) override;
    void SetOutAcct(int id) override;

protected:
    int KindOf() const override { return 6; }
};

class TFixedLZDeposit : public TCashXfer
{
public:
    explicit TFixedLZDeposit(int store = tsLive) : TCashXfer(store) { TFixedLZDeposit::Clear(); }

protected:
    int KindOf() const override { return 8; }
};

class TCashDeposit : public TCashXfer
{
public:
    explicit TCashDeposit(int store = tsLive) : TCashXfer(store) { TCashDeposit::Clear(); }
};
