#include "model/PriceMemory.h"

#include "model/Price.h"
#include "model/SecuType.h"
#include "store/BaseObject.h"
#include "store/Book.h"
#include "store/DBConnect.h"
#include "store/WriteScope.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

std::unique_ptr<TPriceMemory> theCache;

// An entry stored with no object quantity says nothing: it counts as no price.
bool isUsable(const TPriceEntry &e)
{
    return !e.ObjectQuant.isZero();
}

long double ratio(Currency numerator, Currency denominator)
{
    return static_cast<long double>(numerator.raw()) / static_cast<long double>(denominator.raw());
}

// A book object whose price follows the common quotes of its code.
struct TQuotedObject {
    int id;
    QString code;
    TSecuMarket market;
    TDateTime held; // the date of its newest own price; 0 none
};

std::vector<TQuotedObject> quotedObjects(TLbQuery &q, int objType)
{
    const QString sql = objType == 3
        ? QStringLiteral("select s.TransObjID, s.SecuCode, s.SecuType, "
                         "(select max(p.PriceDate) from TBStdPrice as p where p.ObjectID = s.TransObjID) as Held "
                         "from TBSecurities as s join TBStdTransObject as a on a.TransObjID = s.TransObjID "
                         "where a.ObjectTypeID = 3 and s.SecuCode <> ''")
        : QStringLiteral("select f.TransObjID, f.Code, -1 as SecuType, "
                         "(select max(p.PriceDate) from TBStdPrice as p where p.ObjectID = f.TransObjID) as Held "
                         "from TBOpenFund as f join TBStdTransObject as a on a.TransObjID = f.TransObjID "
                         "where a.ObjectTypeID = 4 and f.Code <> ''");
    std::vector<TQuotedObject> objects;
    if (!q.OpenSQL(sql))
        return objects;
    for (; !q.Eof(); q.Next()) {
        const int secuType = q.Fields(2)->AsInteger();
        objects.push_back({q.Fields(0)->AsInteger(), q.Fields(1)->AsString(),
                           objType == 3 ? SecuMarket(secuType) : smUnknown, q.Fields(3)->AsDateTime()});
    }
    q.Close();
    return objects;
}

// The latest quote for an object: of its own exchange before one whose exchange is not known.
std::optional<TPriceEntry> latestQuote(TLbQuery &q, int objType, const TQuotedObject &object)
{
    if (!q.OpenSQL(QStringLiteral("select PriceDate, Price, ObjectQuant, CurrType from common.TBSecuPrice "
                                  "where ObjType = ?1 and SecuCode = ?2 and (?3 < 0 or Market = ?3 or Market < 0) "
                                  "order by Market = ?3 desc, PriceDate desc limit 1"),
                   {objType, object.code, int(object.market)})
        || q.Eof())
        return std::nullopt;
    TPriceEntry quote;
    quote.PriceDate = q.Fields(0)->AsDateTime();
    quote.MessureQuant = q.Fields(1)->AsCurrency();
    quote.ObjectQuant = q.Fields(2)->AsCurrency();
    quote.MessureObjectID = q.Fields(3)->AsInteger();
    quote.ObjectID = object.id;
    q.Close();
    return quote;
}

bool isUsableQuote(const TPriceEntry &quote, TDateTime held)
{
    return quote.ObjectQuant.raw() > 0 && quote.MessureObjectID > 0 && quote.MessureObjectID != quote.ObjectID
        && quote.PriceDate >= held;
}

// Whether the object's one price is this quote already: the book is then left untouched, so that an
// opening that finds nothing new writes nothing.
bool holdsOnlyTheQuote(TLbQuery &q, const TPriceEntry &quote)
{
    if (!q.OpenSQL(QStringLiteral("select count(*), coalesce(sum(PriceDate = ?2 and MessureObjectID = ?3 "
                                  "and ObjectQuant = ?4 and MessureQuant = ?5), 0) from TBStdPrice where ObjectID = ?1"),
                   {quote.ObjectID, SqlValue(DateTimeToDate(quote.PriceDate)), quote.MessureObjectID, quote.ObjectQuant,
                    quote.MessureQuant}))
        return false;
    const bool same = q.Fields(0)->AsInteger() == 1 && q.Fields(1)->AsInteger() == 1;
    q.Close();
    return same;
}

// The quotes newer than what the book holds for its objects of a kind (3 securities, 4 funds).
std::vector<TPriceEntry> newQuotes(TLbQuery &q, int objType)
{
    std::vector<TPriceEntry> quotes;
    for (const TQuotedObject &object : quotedObjects(q, objType)) {
        const std::optional<TPriceEntry> quote = latestQuote(q, objType, object);
        if (quote && isUsableQuote(*quote, object.held) && !holdsOnlyTheQuote(q, *quote))
            quotes.push_back(*quote);
    }
    return quotes;
}

// Each quote becomes its object's one price.
bool storeQuotes(TLbQuery &q, const std::vector<TPriceEntry> &quotes)
{
    for (const TPriceEntry &quote : quotes)
        if (!q.ExecSQL(QStringLiteral("delete from TBStdPrice where ObjectID = ?"), {quote.ObjectID})
            || !InsertStdPrice(q, quote))
            return false;
    return true;
}

// Common databases made before quotes carried their exchange get the column (every quote in them
// of an exchange not known).
bool ensureQuoteMarketColumn(TLbQuery &q)
{
    TDBConnect *connect = q.GetConnect();
    if (!connect)
        return false;
    if (q.RecordExists(QStringLiteral("select 1 from pragma_table_info('TBSecuPrice', 'common') where name = 'Market' collate nocase")))
        return true;
    return q.ExecSQL(QStringLiteral("alter table %1.TBSecuPrice add column Market integer not null default -1")
                         .arg(QLatin1String(TDBConnect::CommonSchema)));
}

} // namespace

// --- The list ------------------------------------------------------------------------------------

int TPriceMemory::AddEntry(int objectID, int messureObjectID, Currency messureQuant, Currency objectQuant,
                           TDateTime priceDate)
{
    m_entries.push_back({priceDate, messureObjectID, messureQuant, objectID, objectQuant});
    return Count() - 1;
}

int TPriceMemory::IndexOfPair(int objectID, int messureObjectID) const
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const TPriceEntry &e) {
        return e.ObjectID == objectID && e.MessureObjectID == messureObjectID;
    });
    return it == m_entries.end() ? -1 : int(it - m_entries.begin());
}

int TPriceMemory::GetMeasureOf(int objectID) const
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const TPriceEntry &e) { return e.ObjectID == objectID && isUsable(e); });
    return it == m_entries.end() ? -1 : it->MessureObjectID;
}

void TPriceMemory::RemoveObject(int objectID)
{
    std::erase_if(m_entries, [&](const TPriceEntry &e) { return e.ObjectID == objectID; });
}

void TPriceMemory::RemovePair(int objectID, int messureObjectID)
{
    std::erase_if(m_entries,
                  [&](const TPriceEntry &e) { return e.ObjectID == objectID && e.MessureObjectID == messureObjectID; });
}

void TPriceMemory::RemoveTransObject(int transObjID)
{
    std::erase_if(m_entries,
                  [&](const TPriceEntry &e) { return e.ObjectID == transObjID || e.MessureObjectID == transObjID; });
}

void TPriceMemory::UpdatePrice(int objectID, int messureObjectID, bool removeOthers, Currency messureQuant,
                               Currency objectQuant, TDateTime priceDate)
{
    if (removeOthers)
        RemoveObject(objectID);
    const int index = IndexOfPair(objectID, messureObjectID);
    if (index < 0) {
        AddEntry(objectID, messureObjectID, messureQuant, objectQuant, priceDate);
    } else if (TPriceEntry &held = m_entries[size_t(index)]; held.PriceDate <= priceDate) {
        held.PriceDate = priceDate;
        held.ObjectQuant = objectQuant;
        held.MessureQuant = messureQuant;
    }
    IncChangeCount();
}

// --- Lookups -------------------------------------------------------------------------------------

bool TPriceMemory::GetPriceRecord(int objectID, int messureObjectID, Currency &price, TDateTime &date) const
{
    const int index = objectID == messureObjectID ? -1 : IndexOfPair(objectID, messureObjectID);
    if (index >= 0 && isUsable(m_entries[size_t(index)])) {
        const TPriceEntry &e = m_entries[size_t(index)];
        price = Currency::fromRaw(std::llrint(ratio(e.MessureQuant, e.ObjectQuant) * Currency::Scale));
        date = e.PriceDate;
        return true;
    }
    price = Currency::fromInt(1);
    date = 0;
    return false;
}

bool TPriceMemory::FindPrice(int a, int b, long double &value) const
{
    value = 1.0L;
    if (a == b)
        return false;
    for (const TPriceEntry &e : m_entries) {
        if (!isUsable(e))
            continue;
        if (e.ObjectID == a && e.MessureObjectID == b) {
            value = ratio(e.MessureQuant, e.ObjectQuant);
            return true;
        }
        if (e.ObjectID == b && e.MessureObjectID == a && !e.MessureQuant.isZero()) {
            value = ratio(e.ObjectQuant, e.MessureQuant);
            return true;
        }
    }
    return false;
}

std::optional<long double> TPriceMemory::TryGetPrice(int a, int b) const
{
    if (const std::optional<long double> direct = Direct(a, b))
        return direct;
    // Through the own measuring object of A, then of B: a Hong Kong share is worth its price in Hong
    // Kong dollars, converted on to B.
    long double aInMeasure, measureInB;
    if (const int measure = GetMeasureOf(a); measure > 0 && FindPrice(a, measure, aInMeasure))
        if (const std::optional<long double> converted = Direct(measure, b))
            return aInMeasure * *converted;
    if (const int measure = GetMeasureOf(b); measure > 0 && FindPrice(measure, b, measureInB))
        if (const std::optional<long double> converted = Direct(a, measure))
            return *converted * measureInB;
    return std::nullopt;
}

std::optional<long double> TPriceMemory::Direct(int a, int b) const
{
    if (a == b)
        return 1.0L;
    long double value;
    if (FindPrice(a, b, value))
        return value;
    // Both priced in object 1 (never when one of them is object 1 itself); a B worth nothing there
    // leaves A's price in 1.
    long double aInBase, bInBase;
    if (FindPrice(a, 1, aInBase) && FindPrice(b, 1, bInBase))
        return bInBase != 0 ? aInBase / bInBase : aInBase;
    return std::nullopt;
}

// --- Loading -------------------------------------------------------------------------------------

bool TPriceMemory::Load()
{
    Clear();
    TLbQuery q;
    // Newest first, so the first row of a pair is its current price; on one day the objects come in
    // the order of their kinds, and the row written last wins.
    if (!q.OpenSQL(QStringLiteral("select b.ObjectID, b.MessureObjectID, b.MessureQuant, b.ObjectQuant, b.PriceDate "
                                  "from TBStdTransObject as a join TBStdPrice as b on b.ObjectID = a.TransObjID "
                                  "where b.ObjectID <> b.MessureObjectID "
                                  "order by b.PriceDate desc, a.ObjectTypeID, b.ID desc")))
        return false;
    for (; !q.Eof(); q.Next()) {
        const int object = q.Fields(0)->AsInteger();
        const int measure = q.Fields(1)->AsInteger();
        if (IndexOfPair(object, measure) < 0)
            AddEntry(object, measure, q.Fields(2)->AsCurrency(), q.Fields(3)->AsCurrency(), q.Fields(4)->AsDateTime());
    }
    return true;
}

bool TPriceMemory::Sync()
{
    TLbQuery q;
    if (!ensureQuoteMarketColumn(q))
        return false;
    // Even a write that changes nothing waits for every reader of the book (the snapshot copy of an
    // opening among them): the book is taken for writing only when there is something to write, and
    // the quotes are read again under the write.
    if (newQuotes(q, 3).empty() && newQuotes(q, 4).empty())
        return true;
    WriteScope scope(q.GetConnect());
    return storeQuotes(q, newQuotes(q, 3)) && storeQuotes(q, newQuotes(q, 4)) && scope.commit();
}

// --- The process-wide cache ------------------------------------------------------------------------

TPriceMemory *PriceMemory()
{
    return theCache.get();
}

TPriceMemory &EnsurePriceMemory()
{
    if (!theCache)
        theCache = std::make_unique<TPriceMemory>();
    return *theCache;
}

void FreePriceMemory()
{
    theCache.reset();
}

void InstallPriceHooks(TBook &book)
{
    book.SetHook(TBookHook::CreatePriceCache, [] { EnsurePriceMemory(); });
    book.SetHook(TBookHook::LoadPriceCache, [] {
        TPriceMemory &cache = EnsurePriceMemory();
        cache.Sync();
        cache.Load();
    });
    book.SetHook(TBookHook::ClearPriceCache, [] {
        if (TPriceMemory *cache = PriceMemory())
            cache->Clear();
    });
}
