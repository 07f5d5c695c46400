#pragma once
// What the balance cache asks of accounts, trade objects and prices, as three small seams. The
// account classes, the trade-object classes and the price cache install their own answers when they
// are built (Set...(&theirs)); until then, and after Set...(nullptr), defaults answer from the book's
// tables on the shared connection.

#include <QString>

// An account's currency: the trade object its money is counted in.
class IAcctLookup
{
public:
    virtual ~IAcctLookup() = default;
    // The account's CurrType; 0 when there is no such account.
    virtual int GetCurrTypeByID(int acctID) = 0;
};

// The value of one unit of a trade object in units of another.
class IPriceLookup
{
public:
    virtual ~IPriceLookup() = default;
    // 1 when the two are the same object or no price links them.
    virtual double GetPrice(int objectID, int measureID) = 0;
};

// The name a trade object is shown with ("美元USD", "600000|浦发银行", ...).
class ITransObjectNames
{
public:
    virtual ~ITransObjectNames() = default;
    // "" when there is no such object.
    virtual QString GetDisplayName(int transObjID) = 0;
};

IAcctLookup &AcctLookup();
void SetAcctLookup(IAcctLookup *lookup);
IPriceLookup &PriceLookup();
void SetPriceLookup(IPriceLookup *lookup);
ITransObjectNames &TransObjectNames();
void SetTransObjectNames(ITransObjectNames *names);
