/*
 * Loads, stores and deletes prices, keeping the book's row, the shared quote and the memory cache
 * in step. Save and SaveSecuPrice both end in Store, which checks the price, opens a write scope,
 * writes the quote if there is a key for it, then the row, and commits. Cache changes are queued
 * on the scope during the write and run at commit. The derived classes change only defaults, the
 * date and the replace and delete rules.
 */
#include "model/Price.h"

#include "model/SecuType.h"
#include "model/StdTransObject.h"
#include "store/Clock.h"
#include "store/ErrProcess.h"
#include "store/WriteScope.h"

namespace {

// Drops the time of day, so that the deletes by PriceDate match on the day alone.
SqlValue dayOf(TDateTime value)
{
    return SqlValue(DateTimeToDate(value));
}

bool isQuoted(int kind)
{
    return kind == 3 || kind == 4;
}

} // namespace

// Only inserts: the callers delete the rows that the new one replaces beforehand.
bool InsertStdPrice(TBaseQuery &q, const TPriceEntry &price, qint64 *newId)
{
    return q.InsertRow(QStringLiteral("TBStdPrice"),
                       {{QStringLiteral("PriceDate"), dayOf(price.PriceDate)},
                        {QStringLiteral("ObjectID"), price.ObjectID},
                        {QStringLiteral("MessureObjectID"), price.MessureObjectID},
                        {QStringLiteral("ObjectQuant"), price.ObjectQuant},
                        {QStringLiteral("MessureQuant"), price.MessureQuant}},
                       newId);
}

TDateTime FixedPriceDate()
{
    return DateToDateTime(QDate(2003, 1, 1));
}

// --- TPrice ----------------------------------------------------------------------------------------

TPrice::TPrice()
{
    // Within this constructor the call reaches TPrice::Clear even for a derived object, which is
    // why the derived classes with other defaults call Clear again in their own constructors.
    Clear();
}

void TPrice::Clear()
{
    TBaseObject::Clear();
    Loaded = false;
    ObjectQuant = Currency::fromInt(1);
    MessureObjectID = 1;
    MessureQuant = Currency();
    PriceDate = Clock::todayValue();
    ObjectID = 0;
}

bool TPrice::Load(int id)
{
    return LoadWhere(QStringLiteral("ID = ?"), {id});
}

// The condition becomes part of the SQL text, so values belong in params. The latest date wins,
// and among rows of one day the highest ID. When no row is found the fields keep their former
// values.
bool TPrice::LoadWhere(const QString &condition, const SqlParams &params)
{
    Loaded = false;
    TBaseQuery &q = Query();
    if (!q.OpenSQL(QStringLiteral("select * from TBStdPrice where %1 order by PriceDate desc, ID desc limit 1").arg(condition),
                   params)
        || q.Eof()) {
        q.Close();
        return false;
    }
    try {
        ID = q.FieldByName(QStringLiteral("ID"))->AsInteger();
        ObjectID = q.FieldByName(QStringLiteral("ObjectID"))->AsInteger();
        MessureObjectID = q.FieldByName(QStringLiteral("MessureObjectID"))->AsInteger();
        ObjectQuant = q.FieldByName(QStringLiteral("ObjectQuant"))->AsCurrency();
        MessureQuant = q.FieldByName(QStringLiteral("MessureQuant"))->AsCurrency();
        PriceDate = q.FieldByName(QStringLiteral("PriceDate"))->AsDateTime();
        // Set only after all fields were read, so an exception halfway makes the load return
        // false.
        Loaded = true;
    } catch (const std::exception &e) {
        TErrProcess::WriteException(&e, QStringLiteral("TPrice.Load"));
    }
    q.Close();
    return Loaded;
}

bool TPrice::IsValid() const
{
    return ObjectID > 0 && MessureObjectID > 0 && ObjectID != MessureObjectID && ObjectQuant.raw() > 0;
}

TPriceEntry TPrice::Entry() const
{
    // The values are positional and must follow the member order of TPriceEntry. The time is cut
    // off here, so WriteRow compares whole days.
    return {DatePart(PriceDate), MessureObjectID, MessureQuant, ObjectID, ObjectQuant};
}

bool TPrice::Save()
{
    // Runs before Store, because Entry copies PriceDate there.
    PrepareSave();
    const int kind = GetTransObjType(ObjectID, &Query());
    return Store(kind, QuoteKeyOfObject(Query(), kind), true);
}

// Takes kind and code from the caller instead of looking them up, and does not call PrepareSave.
// With a blank code, or a kind other than 3 and 4, only the book's row is written.
bool TPrice::SaveSecuPrice(int objType, const QString &secuCode, bool noOldRow, int market)
{
    const QString code = secuCode.trimmed();
    std::optional<TQuoteKey> quote;
    if (isQuoted(objType) && !code.isEmpty())
        quote = TQuoteKey{objType, code, market};
    return Store(objType, quote, !noOldRow);
}

bool TPrice::Store(int kind, const std::optional<TQuoteKey> &quote, bool replaceQuote)
{
    if (!IsValid())
        return false;
    if (MessureQuant.raw() < 0)
        MessureQuant = Currency();
    try {
        TBaseQuery &q = Query();
        WriteScope scope(q.GetConnect());
        qint64 newId = 0;
        // The order matters: each step runs only if the one before succeeded, and a failure
        // returns before the commit. ID is therefore changed only after everything was committed.
        if ((quote && !WriteQuote(q, *quote, Entry(), replaceQuote)) || !WriteRow(q, kind, scope, newId) || !scope.commit())
            return false;
        ID = int(newId);
        return true;
    } catch (const std::exception &e) {
        TErrProcess::WriteException(&e, QStringLiteral("TPrice.Save"));
        return false;
    }
}

TDateTime TPrice::NewestStoredDate(TBaseQuery &q) const
{
    if (!q.OpenSQL(QStringLiteral("select max(PriceDate) from TBStdPrice where ObjectID = ? and MessureObjectID = ?"),
                   {ObjectID, MessureObjectID}))
        return 0;
    const TDateTime newest = q.Eof() ? 0 : q.Fields(0)->AsDateTime();
    q.Close();
    return newest;
}

// Decides between keeping a newer row, clearing the object's rows and clearing the pair's rows; at
// most one of the three applies. If a newer row is kept, newId receives the highest ID stored for
// the pair, and Store puts that into ID.
bool TPrice::WriteRow(TBaseQuery &q, int kind, WriteScope &scope, qint64 &newId)
{
    newId = 0;
    const TPriceEntry price = Entry();
    const bool replaceObject = ReplacesEveryRowOfObject();
    // 0 stands for no stored price to compare with. A class that replaces every row skips the
    // query, so its save never gives way to a newer price.
    const TDateTime held = replaceObject ? 0 : NewestStoredDate(q);
    // A past price does not push a newer one out; exchange rates carry a fixed day and always do.
    const bool keepNewer = kind != 1 && held > price.PriceDate && Clock::todayValue() > price.PriceDate;
    // The table keeps one current row per object, per pair for currencies.
    const bool clearObject = !keepNewer && (replaceObject || (held > 0 && kind != 1));
    // Left for currencies: one rate is replaced while the object's rates in other measuring
    // objects stay. For example, with a row held on 10 May, a share price of 8 May saved on 12 May
    // is not inserted, but an exchange rate would be.
    const bool clearPair = !keepNewer && !clearObject && held > 0;
    if (clearObject && !q.ExecSQL(QStringLiteral("delete from TBStdPrice where ObjectID = ?"), {ObjectID}))
        return false;
    if (clearPair
        && !q.ExecSQL(QStringLiteral("delete from TBStdPrice where ObjectID = ? and MessureObjectID = ?"),
                      {ObjectID, MessureObjectID}))
        return false;
    if (!keepNewer && !InsertStdPrice(q, price, &newId))
        return false;
    // The price that stands is the newer row kept: its ID is the object's.
    if (keepNewer)
        newId = q.GetSQLValue(QStringLiteral("select max(ID) as ID from TBStdPrice where ObjectID = ? and MessureObjectID = ?"),
                              QStringLiteral("ID"), {ObjectID, MessureObjectID})
                    .toLongLong();
    // Runs at commit, after this method has returned, so the values are captured by copy.
    scope.onCommit([price, clearPair, clearObject] {
        TPriceMemory *cache = PriceMemory();
        if (!cache) {
            // UpdatePrice raises the change count itself; without a cache it has to be done here.
            IncChangeCount();
            return;
        }
        // UpdatePrice ignores a price older than the cached one, so the replaced pair must go
        // first for the new price to be taken. With clearObject, UpdatePrice removes the object's
        // entries itself.
        if (clearPair)
            cache->RemovePair(price.ObjectID, price.MessureObjectID);
        cache->UpdatePrice(price.ObjectID, price.MessureObjectID, clearObject, price.MessureQuant, price.ObjectQuant,
                           price.PriceDate);
    });
    return true;
}

// Returns no key for an object of another kind, without a record or with a blank code; Save then
// writes the row without a quote. The constant -1 in the fund query only fills the second column,
// as funds get smUnknown.
std::optional<TPrice::TQuoteKey> TPrice::QuoteKeyOfObject(TBaseQuery &q, int kind) const
{
    if (!isQuoted(kind))
        return std::nullopt;
    const bool security = kind == 3;
    if (!q.OpenSQL(security ? QStringLiteral("select SecuCode, SecuType from TBSecurities where TransObjID = ?")
                            : QStringLiteral("select Code, -1 from TBOpenFund where TransObjID = ?"),
                   {ObjectID})
        || q.Eof()) {
        q.Close();
        return std::nullopt;
    }
    const QString code = q.Fields(0)->AsString().trimmed();
    const int market = security ? SecuMarket(q.Fields(1)->AsInteger()) : smUnknown;
    q.Close();
    if (code.isEmpty())
        return std::nullopt;
    return TQuoteKey{kind, code, market};
}

bool TPrice::WriteQuote(TBaseQuery &q, const TQuoteKey &key, const TPriceEntry &price, bool replace)
{
    // Without replace, the caller must already have removed the day's quote under this key.
    if (replace
        && !q.ExecSQL(QStringLiteral("delete from common.TBSecuPrice where ObjType = ? and SecuCode = ? and Market = ? and PriceDate = ?"),
                      {key.objType, key.code, key.market, dayOf(price.PriceDate)}))
        return false;
    return q.InsertRow(QStringLiteral("common.TBSecuPrice"), {{QStringLiteral("SecuCode"), key.code},
                                                       {QStringLiteral("PriceDate"), dayOf(price.PriceDate)},
                                                       {QStringLiteral("Price"), price.MessureQuant},
                                                       {QStringLiteral("ObjectQuant"), price.ObjectQuant},
                                                       {QStringLiteral("CurrType"), price.MessureObjectID},
                                                       {QStringLiteral("ObjType"), key.objType},
                                                       {QStringLiteral("Market"), key.market}});
}

// The pair's rows go whatever their date, but the quote only for PriceDate, so that field must
// hold the day meant.
bool TPrice::Delete()
{
    try {
        TBaseQuery &q = Query();
        WriteScope scope(q.GetConnect());
        if (!q.ExecSQL(QStringLiteral("delete from TBStdPrice where ObjectID = ? and MessureObjectID = ?"),
                       {ObjectID, MessureObjectID}))
            return false;
        // Read now, because q is used again for the quote below.
        int removed = q.RowsAffected();
        if (DeletesQuote()) {
            const std::optional<TQuoteKey> key = QuoteKeyOfObject(q, GetTransObjType(ObjectID, &q));
            if (key
                && !q.ExecSQL(QStringLiteral("delete from common.TBSecuPrice where ObjType = ? and SecuCode = ? and Market = ? "
                                             "and PriceDate = ?"),
                              {key->objType, key->code, key->market, dayOf(PriceDate)}))
                return false;
            removed += key ? q.RowsAffected() : 0;
        }
        if (removed > 0) {
            scope.onCommit([object = ObjectID, measure = MessureObjectID] {
                if (TPriceMemory *cache = PriceMemory())
                    cache->RemovePair(object, measure);
            });
            IncChangeCount();
        }
        // The commit is attempted even when nothing matched, but the result is then false.
        return scope.commit() && removed > 0;
    } catch (const std::exception &e) {
        TErrProcess::WriteException(&e, QStringLiteral("TPrice.Delete"));
        return false;
    }
}

// --- The classes -----------------------------------------------------------------------------------

bool TCurrencyPrice::LoadPair(int objectID, int messureObjectID)
{
    return LoadWhere(QStringLiteral("ObjectID = ? and MessureObjectID = ?"), {objectID, messureObjectID});
}

void TCurrencyPrice::PrepareSave()
{
    // All rates carry the same day, so a later save counts as equally recent and UpdatePrice
    // accepts it over the cached one.
    PriceDate = FixedPriceDate();
}

void TPracPrice::PrepareSave()
{
    PriceDate = FixedPriceDate();
}

void TBondprice::Clear()
{
    TPrice::Clear();
    // Must follow the base Clear, which sets 1. A MessureQuant of 98.5 then means 0.985 per unit.
    ObjectQuant = Currency::fromInt(100);
}

void TSecuritiesPrice_HB::Clear()
{
    TPrice::Clear();
    // Also set after the base Clear, which would put the measuring object back to 1.
    MessureObjectID = 2;
}

void TSecuritiesPrice_SB::Clear()
{
    TPrice::Clear();
    MessureObjectID = 3;
}
