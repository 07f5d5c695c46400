#pragma once
// What the accounts ask of the model's caches: the balance cache, the price cache, the deposit-rate
// table and the account dictionary. Each is a small interface with a default that answers from the
// book and the common database directly (the dictionary's default is the account dictionary of
// the open book). The real caches install themselves with the setters when they exist and
// remove themselves with nullptr, which brings the default back.

#include <QDate>
#include <QString>

#include "store/Currency.h"

// The balances of (account, trade object) pairs as the accounts need them.
class IAcctBalanceSource
{
public:
    virtual ~IAcctBalanceSource() = default;

    // The account's value in its currency CurrType: every object's quantity over all its lines,
    // valued at the price of one unit in CurrType. An insurance policy without savings value is 0.
    virtual Currency AcctValue(int acctId, int currType) = 0;
    // The same over the lines dated up to Date.
    virtual Currency AcctValueAt(int acctId, int currType, const QDate &date) = 0;
    // The lines of many pairs changed at once (an account deleted or written off): build anew.
    virtual void Rebuild() = 0;
    // The pair (account, its currency) is set to these sums; KeepsBalance false marks an account
    // whose lines do not count (its sums are then 0).
    virtual void SetCurrencyPair(int acctId, const QString &acctName, int currType, bool keepsBalance,
                                 Currency total, Currency todaySum) = 0;
};

// The price cache: the value of one unit of ObjectID in units of MeasureID, 1 when no price links them.
class IAcctPriceSource
{
public:
    virtual ~IAcctPriceSource() = default;
    virtual double GetPrice(int objectId, int measureId) = 0;
};

// The deposit-rate table HbRate: ARate (percent × 10000) of the row of the currency and deposit kind
// with the largest term in months not above Term; −1 when there is none.
class IDepositRateSource
{
public:
    virtual ~IDepositRateSource() = default;
    virtual int RateForTerm(int currType, int depoType, int term) = 0;
};

// An entry of the account dictionary, the source of the account pick lists.
struct TAcctDicEntry {
    QString Name;
    int ID = 0;
    bool Hidden = false;
    int AcctType = 0;
    int CurrType = 0;
    bool Finished = false;
    bool NoCapitalAcct = true; // the account has no linked capital account
};

class IAcctDictionary
{
public:
    virtual ~IAcctDictionary() = default;
    // Adds the entry, replacing the one with its ID.
    virtual void AddAcct(const TAcctDicEntry &entry) = 0;
    virtual void RemoveAcct(int id) = 0;
};

IAcctBalanceSource &AcctBalances();
void SetAcctBalances(IAcctBalanceSource *source);
IAcctPriceSource &AcctPrices();
void SetAcctPrices(IAcctPriceSource *source);
IDepositRateSource &DepositRates();
void SetDepositRates(IDepositRateSource *source);
IAcctDictionary &AcctDictionary();
void SetAcctDictionary(IAcctDictionary *dictionary);
