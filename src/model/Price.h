#pragma once
// Prices: on PriceDate, ObjectQuant units of the trade object ObjectID are worth MessureQuant units of
// the measuring object MessureObjectID. The book keeps them in TBStdPrice, effectively one current
// row per object (per pair for currencies); quotes of securities and funds are also kept by code and
// exchange in the common database's TBSecuPrice, which every book shares and synchronises with when
// it opens (PriceMemory.h).
//
// Every write runs in one write scope: rows, quote and cache move commit together or not at all.
// A price needs a priced object and a measuring object other than itself and a positive object
// quantity; a negative measured quantity is stored as 0.
//
// The classes: TPrice itself (securities and funds measured in object 1, any other price),
// TCurrencyPrice (exchange rates) and TPracPrice (household-item values), both dated 2003-01-01,
// TBondprice (per 100 units), TSecuritiesPrice_HB and TSecuritiesPrice_SB (measured in US dollars,
// object 2, and in Hong Kong dollars, object 3).

#include <QString>
#include <optional>

#include "model/PriceMemory.h"
#include "store/BaseObject.h"

// Inserts a row of TBStdPrice (the price's day, both ids and quantities); its id in NewId.
bool InsertStdPrice(TBaseQuery &q, const TPriceEntry &price, qint64 *newId = nullptr);

class TPrice : public TBaseObject
{
public:
    TPrice();

    // The TBStdPrice row of that id.
    bool Load(int id) override;
    // Writes the price. A price dated in the past does not replace a newer stored price of its pair
    // (exchange rates always do): nothing is then written to TBStdPrice and ID becomes 0; otherwise
    // ID is the new row's id. A security's or fund's price also replaces its quote of that day.
    bool Save() override;
    void Clear() override;
    // Removes the stored rows of the pair (ObjectID, MessureObjectID) and their cache entry; for a
    // security or fund also its quote of PriceDate, from which the next opening would restore the
    // price. True when a row was removed.
    bool Delete() override;

    // Stores a downloaded quote of a security (ObjType 3) or fund (4) whose fields the caller set,
    // under its code and exchange (smUnknown when the source does not say), then the book's price
    // as Save does. NoOldRow: the caller removed the day's quotes already.
    bool SaveSecuPrice(int objType, const QString &secuCode, bool noOldRow, int market = -1);

    Currency ObjectQuant;
    int MessureObjectID = 1;
    Currency MessureQuant;
    TDateTime PriceDate = 0;
    int ObjectID = 0;

protected:
    // Fixes what the class fixes before a save (the date of exchange rates and item values).
    virtual void PrepareSave() {}
    // Whether a save replaces every stored row of the object, whatever its measuring object.
    virtual bool ReplacesEveryRowOfObject() const { return false; }
    // Whether Delete also removes the day's quote of a security or fund.
    virtual bool DeletesQuote() const { return true; }
    // Reads the first row of TBStdPrice that the condition selects.
    bool LoadWhere(const QString &condition, const SqlParams &params);

private:
    struct TQuoteKey {
        int objType;
        QString code;
        int market;
    };
    bool IsValid() const;
    TPriceEntry Entry() const;
    // The write unit of a save: the quote when there is one, then the row.
    bool Store(int kind, const std::optional<TQuoteKey> &quote, bool replaceQuote);
    // The stored row of a price of that kind of object, and its queued cache move; NewId 0 when a
    // newer stored price kept its place.
    bool WriteRow(TBaseQuery &q, int kind, class WriteScope &scope, qint64 &newId);
    TDateTime NewestStoredDate(TBaseQuery &q) const;
    static bool WriteQuote(TBaseQuery &q, const TQuoteKey &key, const TPriceEntry &price, bool replace);
    std::optional<TQuoteKey> QuoteKeyOfObject(TBaseQuery &q, int kind) const;
};

class TCurrencyPrice : public TPrice
{
public:
    // The first stored row of exactly that pair, in the direction given (the newest when there are
    // several).
    bool LoadPair(int objectID, int messureObjectID);

protected:
    void PrepareSave() override;
    bool DeletesQuote() const override { return false; }
};

class TPracPrice : public TPrice
{
protected:
    void PrepareSave() override;
    // An item has one value: every former value row of the item goes, whatever its currency.
    bool ReplacesEveryRowOfObject() const override { return true; }
    bool DeletesQuote() const override { return false; }
};

class TBondprice : public TPrice
{
public:
    TBondprice() { Clear(); }
    void Clear() override;
};

class TSecuritiesPrice_HB : public TPrice
{
public:
    TSecuritiesPrice_HB() { Clear(); }
    void Clear() override;
};

class TSecuritiesPrice_SB : public TPrice
{
public:
    TSecuritiesPrice_SB() { Clear(); }
    void Clear() override;
};

// The fixed day of exchange rates and household-item values.
TDateTime FixedPriceDate();
