/*
 * Answers questions about account currencies, prices and object names, either through an installed
 * object or through a default that reads the book's data. Each seam has one slot holding its
 * default and an optional replacement, and the free functions only read or set that slot. A
 * reference kept by a caller does not follow a later Set call.
 */
#include "model/BalanceLookups.h"

#include "model/PriceMemory.h"
#include "model/StdTransObject.h"

#include "store/BaseObject.h"

namespace {

// The account's row in TBStdAcct.
class TBookAcctLookup : public IAcctLookup
{
public:
    int GetCurrTypeByID(int acctID) override
    {
        TLbQuery q;
        return q.GetSQLValue(QStringLiteral("select CurrType from TBStdAcct where ID=?"), QStringLiteral("CurrType"),
                             {acctID})
            .toInt();
    }
};

// The price cache of the open book; 1 while there is none.
class TCachePriceLookup : public IPriceLookup
{
public:
    double GetPrice(int objectID, int measureID) override
    {
        // Fetched at each call, so the lookup follows a cache that appears or goes later.
        const TPriceMemory *prices = PriceMemory();
        return prices ? double(prices->GetPrice(objectID, measureID)) : 1.0;
    }
};

// The display names by object kind: currency, household item, security, fund, bond.
class TBookObjectNames : public ITransObjectNames
{
public:
    QString GetDisplayName(int transObjID) override
    {
        const auto object = TStdTransObject::CreateFromID(transObjID);
        return object ? object->GetDisplayName() : QString();
    }
};

// Default must derive from Seam, as get() returns either object as a Seam reference. The slot does
// not own the installed object, which must stay alive until it is replaced or withdrawn with
// set(nullptr).
template <typename Seam, typename Default>
class SeamSlot
{
public:
    Seam &get() { return m_installed ? *m_installed : m_default; }
    void set(Seam *seam) { m_installed = seam; }

private:
    Default m_default;
    Seam *m_installed = nullptr;
};

SeamSlot<IAcctLookup, TBookAcctLookup> acctSlot;
SeamSlot<IPriceLookup, TCachePriceLookup> priceSlot;
SeamSlot<ITransObjectNames, TBookObjectNames> namesSlot;

} // namespace

IAcctLookup &AcctLookup() { return acctSlot.get(); }
void SetAcctLookup(IAcctLookup *lookup) { acctSlot.set(lookup); }
IPriceLookup &PriceLookup() { return priceSlot.get(); }
void SetPriceLookup(IPriceLookup *lookup) { priceSlot.set(lookup); }
ITransObjectNames &TransObjectNames() { return namesSlot.get(); }
void SetTransObjectNames(ITransObjectNames *names) { namesSlot.set(names); }
