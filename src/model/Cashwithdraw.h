#pragma once
// Withdrawals from a deposit (kind 9) and fixed-deposit maturities (kind 10): principal and interest
// move from the deposit to the receiving account, the interest as income under category 3.
//
//   lines    (FromAcct, 0, CurrencyID, −Principal), (ToAcct, 0, CurrencyID, Principal),
//            (ToAcct, 3, CurrencyID, Interest), (−1, 3, CurrencyID, −Interest)
//   summary  AcctNo1 = FromAcct, AcctNo2 = ToAcct, AssetID1 = AssetID2 = CurrencyID,
//            Sum1 = −Principal, Sum2 = Principal + Interest; header category 0
//
// Without a receiving account (ToAcct 0) the money leaves the book: its lines carry account 0.
// A maturity also moves its deposit account (a TFixedDepositAcct): with RollOver the money stays in
// the deposit for a new term (BeginDate := the old EndDate, EndDate one term later, InitSum :=
// principal + interest, the maturity amount recomputed) and the deposit stays open; without it the
// deposit is finished. The term the deposit was in before is kept with the maturity (TBRollOver).
// Saving a stored maturity first undoes what it did when it was stored, then applies what it says
// now; deleting it undoes it: the deposit gets its former term back exactly and is open again. The
// maturity, its lines and the deposit are one write: a failed save leaves the deposit as it was.
// Outside the live store a maturity is a plain withdrawal and leaves the deposit alone.

#include <QDate>

#include "model/BusiTransUT.h"

class TFixedDepositAcct;

class TCashwithdraw : public TStdTransaction
{
public:
    static constexpr int InterestCategory = 3;

    explicit TCashwithdraw(int store = tsLive);

    bool Load(int id) override;
    // Refused with "账户、币种信息不足" without the deposit or the currency.
    bool Save() override;
    void Clear() override;
    // The fields from the summary columns (the lines outside the live store).
    bool LoadFromHeader(int id) override;

    int FromAcct = 0; // the deposit
    Currency Principal;
    Currency Interest;
    int ToAcct = 0;   // the account that receives the money
    int CurrencyID = 0;

protected:
    // The fields the kind reads after its lines or its summary were loaded.
    virtual void FieldsLoaded() {}
};

class TFixedDepositMature : public TCashwithdraw
{
public:
    explicit TFixedDepositMature(int store = tsLive);

    bool Save() override;
    void Clear() override;
    bool Delete() override;

    bool RollOver = false; // the money stays in the deposit for a new term

protected:
    void FieldsLoaded() override { RollOver = FromAcct == ToAcct; }

private:
    // The deposit's term before a roll-over.
    struct TTermBefore {
        QDate BeginDate;
        QDate EndDate;
        Currency InitSum;
        Currency EndAmount;
    };

    bool SaveInScope();
    bool DeleteInScope();
    // Puts back what the stored maturity did to its deposit and reopens the accounts on its lines.
    bool UndoStored();
    bool RestoreTerm(TFixedDepositAcct &deposit, Currency storedPrincipal);
    bool ApplyRollOver(TFixedDepositAcct &deposit);
    bool KeepTermBefore(int acctId, const TTermBefore &term);
};
