#pragma once
// The price cache of the open book: the current price of every priced pair of trade objects, read
// from TBStdPrice when the book opens and kept current by every price write (Price.h). Every
// conversion of a quantity of one trade object into another asks it.
//
// An entry says: ObjectQuant units of ObjectID are worth MessureQuant units of MessureObjectID. A
// pair normally has one entry; the opposite pair may have its own. Searches take the first match in
// list order. An entry without an object quantity counts as no price, and so does the inverse of an
// entry without a measured quantity: no conversion divides by zero.
//
// What holds: after every committed price write the entries equal those a fresh Load would read,
// up to their order (the writes queue their cache moves on the write scope's commit).

#include <optional>
#include <vector>

#include "store/Currency.h"
#include "store/DateTime.h"

class TBook;

struct TPriceEntry {
    TDateTime PriceDate = 0;
    int MessureObjectID = 0;
    Currency MessureQuant;
    int ObjectID = 0;
    Currency ObjectQuant;

    bool operator==(const TPriceEntry &) const = default;
};

class TPriceMemory
{
public:
    void Clear() { m_entries.clear(); }
    int Count() const { return int(m_entries.size()); }
    const TPriceEntry &GetItem(int index) const { return m_entries[size_t(index)]; }
    const std::vector<TPriceEntry> &Entries() const { return m_entries; }

    // Appends an entry; its index.
    int AddEntry(int objectID, int messureObjectID, Currency messureQuant, Currency objectQuant, TDateTime priceDate);
    // The first entry of exactly that pair; −1 when none.
    int IndexOfPair(int objectID, int messureObjectID) const;
    // The measuring object of the first entry of the object; −1 when none.
    int GetMeasureOf(int objectID) const;
    // Removes every entry of the object as priced object; of the pair; of the object on either side.
    void RemoveObject(int objectID);
    void RemovePair(int objectID, int messureObjectID);
    void RemoveTransObject(int transObjID);

    // Puts a price into the cache: the object's other entries go first when RemoveOthers; a held
    // entry of the pair is overwritten unless it is dated later. The data-change counter moves in
    // every case.
    void UpdatePrice(int objectID, int messureObjectID, bool removeOthers, Currency messureQuant, Currency objectQuant,
                     TDateTime priceDate);

    // The held price of exactly that pair as a fixed-point value (MessureQuant / ObjectQuant,
    // rounded), and its date. False, with Price 1 and Date 0, for equal ids and pairs not held.
    bool GetPriceRecord(int objectID, int messureObjectID, Currency &price, TDateTime &date) const;
    // One unit of A in B from one entry, in either direction; false (Value 1) when A = B or no
    // entry relates them.
    bool FindPrice(int a, int b, long double &value) const;

    // One unit of A in units of B: directly, through both prices in object 1, or through the own
    // measuring object M of A, then of B, with M converted directly or through object 1. None when
    // no price links them.
    std::optional<long double> TryGetPrice(int a, int b) const;
    // The same, answering 1 when no price links them: for callers that take an unpriced object at
    // par. Callers that must tell "no rate" use TryGetPrice.
    long double GetPrice(int a, int b) const { return TryGetPrice(a, b).value_or(1.0L); }

    // Rebuilds the list from TBStdPrice: the newest price of every pair whose object is a trade
    // object of the book (a pair without its own row on the newest date comes from an older one).
    bool Load();
    // Brings the book's security and fund prices up to the latest quotes of the common database
    // (TBSecuPrice), matched by code and exchange. Objects without a quote, or with a newer price
    // of their own, keep their prices. One write unit: all or nothing.
    bool Sync();

private:
    // A in B from one entry, or through both prices in object 1.
    std::optional<long double> Direct(int a, int b) const;

    std::vector<TPriceEntry> m_entries;
};

// The process-wide cache: none before the first book opening; kept across books, cleared at every
// closing.
TPriceMemory *PriceMemory();
TPriceMemory &EnsurePriceMemory();
void FreePriceMemory();

// The book's steps for the cache: created at the opening (CreatePriceCache), synchronised with the
// common quotes and loaded (LoadPriceCache), emptied at the closing (ClearPriceCache).
void InstallPriceHooks(TBook &book);
