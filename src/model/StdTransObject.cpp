/*
 * Loads, saves and deletes trade objects of five kinds, each held as a generic row in
 * TBStdTransObject plus a row in the kind's own table under the same ID. The base class fixes the
 * order of the steps, and the kinds supply the columns, the reading, the text limits, the price to
 * record and the counts that show an object is in use. Save shortens the texts, then writes the
 * generic row, the kind row and the follow-ups in one write scope. Delete first asks whether other
 * rows name the object. Pick lists and cached prices change only once the scope has committed, so
 * a failed write leaves them as they were.
 */
#include "model/StdTransObject.h"

#include "model/Price.h"
#include "model/PriceMemory.h"
#include "model/SecuType.h"
#include "store/Clock.h"
#include "store/ErrProcess.h"
#include "store/GbkText.h"
#include "store/WriteScope.h"

#include <optional>

namespace {

// Null until one is set, so users test it first. It is a plain pointer that nothing here deletes;
// whoever sets it must keep the object alive while it is registered.
ITransObjectDictionaries *theDictionaries = nullptr;

const QString TransObjTable = QStringLiteral("TBStdTransObject");
const QString KeyColumn = QStringLiteral("TransObjID");

// A date column that may hold no date: NULL for day 0.
SqlValue optionalDay(TDateTime value)
{
    // Negative values count as no date too, not just day 0.
    return value > 0 ? SqlValue(DateTimeToDate(value)) : SqlValue();
}

QString field(TBaseQuery &q, const char *name)
{
    return q.FieldByName(QString::fromLatin1(name))->AsString();
}

} // namespace

ITransObjectDictionaries *TransObjectDictionaries()
{
    return theDictionaries;
}

// Passing null switches the pick list updates off. The commit callbacks fetch the pointer when
// they run, so a change made before the commit already applies to them.
void SetTransObjectDictionaries(ITransObjectDictionaries *dictionaries)
{
    theDictionaries = dictionaries;
}

QString GetTransObjName(int transObjID, TBaseQuery *query)
{
    // A query is built only when the caller passed none. The optional keeps it alive until the
    // return, because q merely refers to it.
    std::optional<TLbQuery> own;
    TBaseQuery &q = query ? *query : own.emplace();
    return q.GetSQLValue(QStringLiteral("select ObjName from TBStdTransObject where TransObjID = ?"),
                         QStringLiteral("ObjName"), {transObjID});
}

int GetTransObjType(int transObjID, TBaseQuery *query)
{
    std::optional<TLbQuery> own;
    TBaseQuery &q = query ? *query : own.emplace();
    // Text that is not a number, empty text included, becomes 0. No kind uses 0, so
    // WriteGenericRow can read it as "not stored" and CreateFromID as "no such object".
    return q.GetSQLValue(QStringLiteral("select ObjectTypeID from TBStdTransObject where TransObjID = ?"),
                         QStringLiteral("ObjectTypeID"), {transObjID})
        .toInt();
}

// --- TStdTransObject -------------------------------------------------------------------------------

TStdTransObject::TStdTransObject(int objectTypeID)
    : ObjectTypeID(objectTypeID)
{
}

// Looks up the stored type, builds the matching class and lets it load itself. The caller owns the
// result and gets null for an unknown type as well as for a failed load, so a half-read object is
// not handed out.
std::unique_ptr<TStdTransObject> TStdTransObject::CreateFromID(int transObjID)
{
    std::unique_ptr<TStdTransObject> object;
    // These numbers must match the ones the constructors pass to the base class. Load compares the
    // stored type with ObjectTypeID again, so a class listed under the wrong number would fail to
    // load.
    switch (GetTransObjType(transObjID)) {
    case 1: object = std::make_unique<TCurrencyObj>(); break;
    case 2: object = std::make_unique<TPracObject>(); break;
    case 3: object = std::make_unique<TSecuritiesObj>(); break;
    case 4: object = std::make_unique<TOpenFundObj>(); break;
    case 5: object = std::make_unique<TNMarketBondObject>(); break;
    default: return nullptr;
    }
    return object->Load(transObjID) ? std::move(object) : nullptr;
}

QString TStdTransObject::Fit(const QString &text, int limit)
{
    // Trimming comes before the cut, so leading blanks don't use up the limit. The cut starts at
    // position 1, the first character.
    return CopyDBCS(text.trimmed(), 1, limit);
}

QString TStdTransObject::KindSelect() const
{
    // The table name has to be put into the text because only values can be bound; the id stays a
    // parameter.
    return QStringLiteral("select * from %1 where TransObjID = ?").arg(KindTable());
}

QStringList TStdTransObject::StatementCounts()
{
    // Current, archived and planned lines. The parameter is written ?1 in each count because
    // IsUsed joins them into a single statement that binds the ID once; a plain ? would ask for
    // one value per count.
    return {QStringLiteral("select count(*) from TBStatement where TransObjectID = ?1"),
            QStringLiteral("select count(*) from TBOldStatement where TransObjectID = ?1"),
            QStringLiteral("select count(*) from TBPlanStatement where TransObjectID = ?1")};
}

bool TStdTransObject::SaveOwnPrice(TPrice &price, int measure, Currency messureQuant) const
{
    // The price is filed under this object's ID, so this may run only after WriteGenericRow has
    // given a new object its number.
    price.ObjectID = ID;
    price.MessureObjectID = measure;
    price.MessureQuant = messureQuant;
    return price.Save();
}

void TStdTransObject::Clear()
{
    TBaseObject::Clear();
    Loaded = false;
}

bool TStdTransObject::Load(int id)
{
    // Clearing first means that a failed load leaves default values rather than a mix of the
    // former object and the new one.
    Clear();
    try {
        TBaseQuery &q = Query();
        // The type is checked before the kind's table is read, so an id belonging to another kind
        // is refused instead of being loaded with default values.
        if (GetTransObjType(id, &q) != ObjectTypeID || !q.OpenSQL(KindSelect(), {id}))
            return false;
        // A missing kind row is no failure: the fields keep the defaults from Clear and the object
        // counts as loaded. A later Save then adds the row through WriteKindRow.
        if (!q.Eof())
            ReadKind(q);
        q.Close();
        ID = id;
        Loaded = true;
    } catch (const std::exception &e) {
        TErrProcess::WriteException(&e, QStringLiteral("TStdTransObject.Load"));
        // An exception may come halfway through ReadKind, so the fields read up to then are
        // dropped again.
        Clear();
    }
    return Loaded;
}

bool TStdTransObject::Save()
{
    // Kept because WriteGenericRow overwrites ID on an insert. Say a new object with ID 0 is
    // inserted as 57 and its kind row then fails: ID goes back to 0, and the next Save inserts
    // afresh instead of carrying a number that was not committed.
    const int storedId = ID;
    bool saved = false;
    try {
        // Must come before the write, since the column values and the object name are built from
        // the shortened texts. The shortening stays in the object even when the write fails.
        Normalize();
        saved = WriteAll();
    } catch (const std::exception &e) {
        TErrProcess::WriteException(&e, QStringLiteral("TStdTransObject.Save"));
    }
    if (!saved)
        ID = storedId;
    return saved;
}

bool TStdTransObject::WriteAll()
{
    // Covers all three steps, and a return before commit abandons them together. Their order
    // matters: the generic row yields the ID under which the kind row and the prices are stored.
    WriteScope scope(Query().GetConnect());
    if (!WriteGenericRow() || !WriteKindRow() || !SaveFollowUps())
        return false;
    // The entry is built now, after the ID is known, and captured by value, so the callback
    // doesn't depend on this object still existing or being unchanged when it runs.
    scope.onCommit([type = ObjectTypeID, id = ID, entry = DictionaryEntry()] {
        if (ITransObjectDictionaries *dictionaries = TransObjectDictionaries())
            dictionaries->AddEntry(type, entry.text, id, entry.groupText, entry.typeText);
    });
    IncChangeCount();
    return scope.commit();
}

bool TStdTransObject::WriteGenericRow()
{
    TBaseQuery &q = Query();
    // An ID that is positive but has no stored row gives 0 as well, and the object is then
    // inserted under a new number.
    const int storedType = ID > 0 ? GetTransObjType(ID, &q) : 0;
    // A row of another kind is left alone. If ID 12 is stored as type 3 and a fund (type 4) tries
    // to save under it, the answer is false and nothing is written.
    if (storedType != 0)
        return storedType == ObjectTypeID
            && q.UpdateRow(TransObjTable, {{QStringLiteral("ObjName"), GetObjName()}}, KeyColumn, ID);
    qint64 newId = 0;
    if (!q.InsertRow(TransObjTable, {{QStringLiteral("ObjectTypeID"), ObjectTypeID}, {QStringLiteral("ObjName"), GetObjName()}},
                     &newId))
        return false;
    // WriteKindRow and SaveFollowUps read the new number from here.
    ID = int(newId);
    return true;
}

bool TStdTransObject::WriteKindRow()
{
    TBaseQuery &q = Query();
    TColumnValues values = KindColumns();
    // Updating first serves new and stored objects alike. It also repairs an object whose generic
    // row exists without a kind row.
    if (!q.UpdateRow(KindTable(), values, KeyColumn, ID))
        return false;
    // Only a row count of zero leads to the insert, so an existing row doesn't get a second one
    // beside it.
    if (q.RowsAffected() > 0)
        return true;
    // KindColumns leaves the key out because the update uses it as its condition; the insert has
    // to supply it.
    values.insert(values.begin(), {KeyColumn, ID});
    return q.InsertRow(KindTable(), values);
}

bool TStdTransObject::IsUsed()
{
    try {
        // Each count is put in brackets and the counts are added up in one select. With two
        // current lines, no archived and one planned, the sum is 3 and the object is in use.
        QStringList terms;
        for (const QString &count : UsageCounts())
            terms << QLatin1Char('(') + count + QLatin1Char(')');
        const QString used = Query().GetSQLValue(QStringLiteral("select ") + terms.join(QLatin1String(" + "))
                                                     + QStringLiteral(" as Used"),
                                                 QStringLiteral("Used"), {ID});
        // When in doubt the object counts as used: an empty answer or an exception makes Delete
        // refuse, rather than remove something that other rows may still name.
        return used.isEmpty() || used.toLongLong() != 0;
    } catch (const std::exception &e) {
        TErrProcess::WriteException(&e, QStringLiteral("TStdTransObject.IsUsed"));
        return true;
    }
}

bool TStdTransObject::Delete()
{
    try {
        // The type check keeps an object from deleting a row of another kind stored under its ID.
        // The usage counts come last, as they are the costly part.
        if (ID <= 0 || GetTransObjType(ID, &Query()) != ObjectTypeID || IsUsed())
            return false;
        return DeleteRows();
    } catch (const std::exception &e) {
        TErrProcess::WriteException(&e, QStringLiteral("TStdTransObject.Delete"));
        return false;
    }
}

bool TStdTransObject::DeleteRows()
{
    // Nothing here resets ID or the fields afterwards. Saving the same object again would find no
    // stored type and insert it under a new number.
    TBaseQuery &q = Query();
    WriteScope scope(q.GetConnect());
    // Prices go in both roles, those of the object and those measured in it, so that none is left
    // pointing at a missing object.
    if (!q.ExecSQL(QStringLiteral("delete from TBStdPrice where ObjectID = ?1 or MessureObjectID = ?1"), {ID})
        || !q.ExecSQL(QStringLiteral("delete from %1 where TransObjID = ?").arg(KindTable()), {ID})
        || !q.ExecSQL(QStringLiteral("delete from TBStdTransObject where TransObjID = ?"), {ID}))
        return false;
    // Runs after the commit, because a delete that fails must leave the object in the pick lists
    // and its prices in memory.
    scope.onCommit([type = ObjectTypeID, id = ID] {
        if (ITransObjectDictionaries *dictionaries = TransObjectDictionaries())
            dictionaries->RemoveEntry(type, id);
        if (TPriceMemory *cache = PriceMemory())
            cache->RemoveTransObject(id);
    });
    IncChangeCount();
    return scope.commit();
}

// --- TCurrencyObj ------------------------------------------------------------------------------------

TCurrencyObj::TCurrencyObj()
    : TStdTransObject(1)
{
    // Within a constructor this calls the class's own Clear, which also runs the base's. The base
    // constructor can't do it, as the fields of the kind don't exist yet at that point.
    Clear();
}

void TCurrencyObj::Clear()
{
    TStdTransObject::Clear();
    RMBPrice = Currency();
    ChineseName.clear();
    EnglishAbbr.clear();
    CashOrBill = 0;
}

QString TCurrencyObj::NormalizeName(const QString &name, int cashOrBill)
{
    // Applying this twice does no harm: "美元" with cashOrBill 1 becomes "美元(汇)", which contains the
    // character and so comes back unchanged. A name that has it anywhere else gets no suffix
    // either.
    if (cashOrBill == 1 && !name.contains(QStringLiteral("汇")))
        return name + QStringLiteral("(汇)");
    return name;
}

QString TCurrencyObj::GetDisplayName() const
{
    return NormalizeName(ChineseName, CashOrBill) + EnglishAbbr;
}

QString TCurrencyObj::GetObjName() const
{
    // Unlike the display name, the stored name has a separator between its parts and is cut to the
    // limit of the generic row.
    return Fit(NormalizeName(ChineseName, CashOrBill) + NameSeparator + EnglishAbbr, ObjNameLimit);
}

bool TCurrencyObj::ChineseNameExists(const QString &name, int cashOrBill)
{
    // The typed name goes through the same suffix rule as the stored one. Otherwise "美元" would not
    // be found when the table holds "美元(汇)".
    return OtherRowHas(QStringLiteral("ChineseName"), NormalizeName(name.trimmed(), cashOrBill), cashOrBill);
}

bool TCurrencyObj::EnglishAbbrExists(const QString &abbr, int cashOrBill)
{
    return OtherRowHas(QStringLiteral("EnglishAbbr"), abbr.trimmed(), cashOrBill);
}

// The object's own row is left out, so an unchanged currency doesn't clash with itself. Rows with
// the other CashOrBill value don't count, so the same abbreviation may occur once for each.
bool TCurrencyObj::OtherRowHas(const QString &column, const QString &value, int cashOrBill)
{
    // The column is one of the two above; the texts compare without regard to case.
    return Query().RecordExists(
        QStringLiteral("select 1 from TBCurrency where TransObjID <> ? and CashOrBill = ? and %1 = ?").arg(column),
        {ID, cashOrBill, value});
}

TColumnValues TCurrencyObj::KindColumns() const
{
    // The suffix is added on the way to the table while the member keeps what was entered, so
    // ChineseName may differ from its row until the next Load.
    return {{QStringLiteral("RMBPrice"), RMBPrice},
            {QStringLiteral("ChineseName"), NormalizeName(ChineseName, CashOrBill)},
            {QStringLiteral("EnglishAbbr"), EnglishAbbr},
            {QStringLiteral("CashOrBill"), CashOrBill}};
}

void TCurrencyObj::ReadKind(TBaseQuery &q)
{
    RMBPrice = q.FieldByName(QStringLiteral("RMBPrice"))->AsCurrency();
    ChineseName = field(q, "ChineseName");
    EnglishAbbr = field(q, "EnglishAbbr");
    CashOrBill = q.FieldByName(QStringLiteral("CashOrBill"))->AsInteger();
}

void TCurrencyObj::Normalize()
{
    ChineseName = Fit(ChineseName, ChineseNameLimit);
    EnglishAbbr = Fit(EnglishAbbr, EnglishAbbrLimit);
}

// Having no rate to record counts as success, since false would abandon the whole save. A rate of
// 0 is still written to the currency's own row by KindColumns, but the price table is left
// untouched.
bool TCurrencyObj::SaveFollowUps()
{
    // Object 1 is the measure of every rate and has none itself; a currency without a positive
    // rate keeps its former one rather than making every amount in it worth nothing.
    if (ID == 1 || RMBPrice.raw() <= 0)
        return true;
    TCurrencyPrice rate;
    return SaveOwnPrice(rate, 1, RMBPrice);
}

TStdTransObject::TDicEntry TCurrencyObj::DictionaryEntry() const
{
    // The second value is the currency's own ID, which is valid for a new currency only because
    // WriteAll builds the entry after the insert.
    return {GetObjName(), QString::number(ID), QString()};
}

QStringList TCurrencyObj::UsageCounts() const
{
    // Besides statement lines, a currency is held by budgets, accounts, funds, bonds and one
    // system setting. That setting is text, hence the trim and the cast of the ID. Prices measured
    // in the currency count as use, but its own rates don't: those are simply deleted with it.
    return QStringList{QStringLiteral("select count(*) from TBBudget where CurrTypeID = ?1")} + StatementCounts()
        + QStringList{QStringLiteral("select count(*) from TBStdAcct where CurrType = ?1"),
                      QStringLiteral("select count(*) from TBSystem where ID = 1 and trim(NameValue) = cast(?1 as text)"),
                      QStringLiteral("select count(*) from TBOpenFund where CurrType = ?1"),
                      QStringLiteral("select count(*) from TBDebtObject where CurrType = ?1"),
                      QStringLiteral("select count(*) from TBStdPrice where MessureObjectID = ?1")};
}

// --- TPracObject -------------------------------------------------------------------------------------

TPracObject::TPracObject()
    : TStdTransObject(2)
{
    Clear();
}

void TPracObject::Clear()
{
    TStdTransObject::Clear();
    Value = Currency();
    PracName.clear();
    Description.clear();
    Type = 0;
    // Object 1 is the currency that every rate is measured in, which makes it the default here.
    MessureObjID = 1;
}

void TPracObject::SetPracType(int typeID)
{
    // An unchanged type spares the query and keeps the name already read. Otherwise the type is
    // taken over even when the lookup finds no name for it.
    if (typeID == Type)
        return;
    Type = typeID;
    PracTypeName = Query().GetSQLValue(QStringLiteral("select TypeName from TBPracType where ID = ?"),
                                       QStringLiteral("TypeName"), {typeID});
}

void TPracObject::SetMessureObjID(int currencyID)
{
    if (currencyID == MessureObjID)
        return;
    TBaseQuery &q = Query();
    if (q.OpenSQL(QStringLiteral("select ChineseName, CashOrBill from TBCurrency where TransObjID = ?"), {currencyID})
        && !q.Eof()) {
        // Number, name and kind change together and only when the currency exists. An unknown ID
        // leaves the former currency in place, so the three fields can't contradict each other.
        MessureObjID = currencyID;
        CurrName = q.Fields(0)->AsString();
        CurrType = q.Fields(1)->AsInteger();
    }
    q.Close();
}

QString TPracObject::KindSelect() const
{
    // Subselects instead of joins: an item whose type or currency row is missing still yields its
    // one row, with NULL for the names. An inner join would drop it, and Load would take the kind
    // row for missing.
    return QStringLiteral("select p.*, (select TypeName from TBPracType where ID = p.Type) as PracTypeName, "
                          "(select ChineseName from TBCurrency where TransObjID = p.MessureObjID) as CurrName, "
                          "(select CashOrBill from TBCurrency where TransObjID = p.MessureObjID) as CurrType "
                          "from TBPracObj as p where p.TransObjID = ?");
}

TColumnValues TPracObject::KindColumns() const
{
    // PracTypeName, CurrName and CurrType are absent because they are looked up in other tables by
    // KindSelect and are no columns of the item.
    return {{QStringLiteral("PracName"), PracName},
            {QStringLiteral("Type"), Type},
            {QStringLiteral("Description"), Description},
            {QStringLiteral("value"), Value},
            {QStringLiteral("MessureObjID"), MessureObjID}};
}

void TPracObject::ReadKind(TBaseQuery &q)
{
    PracName = field(q, "PracName");
    Type = q.FieldByName(QStringLiteral("Type"))->AsInteger();
    Description = field(q, "Description");
    Value = q.FieldByName(QStringLiteral("value"))->AsCurrency();
    MessureObjID = q.FieldByName(QStringLiteral("MessureObjID"))->AsInteger();
    PracTypeName = field(q, "PracTypeName");
    CurrName = field(q, "CurrName");
    CurrType = q.FieldByName(QStringLiteral("CurrType"))->AsInteger();
}

void TPracObject::Normalize()
{
    PracName = Fit(PracName, PracNameLimit);
    // The description is cut but not trimmed, so blanks and line breaks at its ends survive,
    // unlike those of the name.
    Description = CopyDBCS(Description, 1, DescriptionLimit);
}

bool TPracObject::SaveFollowUps()
{
    // The value is recorded as a price in the item's own currency. There is no test for a positive
    // amount as there is for currencies, so a value of 0 is recorded too.
    TPracPrice value;
    return SaveOwnPrice(value, MessureObjID, Value);
}

TStdTransObject::TDicEntry TPracObject::DictionaryEntry() const
{
    // The kind goes with the entry, so that kind-filtered pick lists find items saved after the load.
    return {GetDisplayName(), QString::number(Type), QString()};
}

QStringList TPracObject::UsageCounts() const
{
    // Archived and planned lines name items too; a plan naming a deleted item would not load.
    return StatementCounts();
}

// --- TSecuritiesObj ----------------------------------------------------------------------------------

TSecuritiesObj::TSecuritiesObj()
    : TStdTransObject(3)
{
    Clear();
}

void TSecuritiesObj::Clear()
{
    TStdTransObject::Clear();
    SecuCode.clear();
    SecuName.clear();
    SecuType = 0;
}

QString TSecuritiesObj::GetDisplayName() const
{
    // Code "123456" and name "Alpha" give "123456|Alpha". The stored object name is built
    // separately, with NameSeparator and a length limit.
    return SecuCode + QLatin1Char('|') + SecuName;
}

QString TSecuritiesObj::GetObjName() const
{
    return Fit(SecuCode + NameSeparator + SecuName, ObjNameLimit);
}

TColumnValues TSecuritiesObj::KindColumns() const
{
    return {{QStringLiteral("SecuName"), SecuName},
            {QStringLiteral("SecuCode"), SecuCode},
            {QStringLiteral("SecuType"), SecuType}};
}

void TSecuritiesObj::ReadKind(TBaseQuery &q)
{
    SecuName = field(q, "SecuName");
    SecuCode = field(q, "SecuCode");
    SecuType = q.FieldByName(QStringLiteral("SecuType"))->AsInteger();
}

void TSecuritiesObj::Normalize()
{
    SecuName = Fit(SecuName, SecuNameLimit);
    SecuCode = Fit(SecuCode, SecuCodeLimit);
}

TStdTransObject::TDicEntry TSecuritiesObj::DictionaryEntry() const
{
    // Currency and group are not stored with the security but derived from SecuType, so changing
    // the type and saving moves the entry in the pick lists as well.
    return {GetDisplayName(), QString::number(SecuTypeCurrency(SecuType)), QString::number(SecuTypeGroup(SecuType))};
}

QStringList TSecuritiesObj::UsageCounts() const
{
    // A reminder can name a security without any statement line doing so; without this count, a
    // delete would leave the reminder pointing at nothing. The ObjectID is checked together with
    // the RemindType, which for securities is 3.
    return StatementCounts()
        + QStringList{QStringLiteral("select count(*) from TBRemindSetting where RemindType = 3 and ObjectID = ?1")};
}

// --- TOpenFundObj ------------------------------------------------------------------------------------

TOpenFundObj::TOpenFundObj()
    : TStdTransObject(4)
{
    Clear();
}

void TOpenFundObj::Clear()
{
    TStdTransObject::Clear();
    Code.clear();
    FullName.clear();
    ShortName.clear();
    SGRate = 0;
    SHRate = 0;
    CurrType = 1;
}

QString TOpenFundObj::GetDisplayName() const
{
    return Code + QLatin1Char('|') + ShortName;
}

TColumnValues TOpenFundObj::KindColumns() const
{
    return {{QStringLiteral("FullName"), FullName}, {QStringLiteral("ShortName"), ShortName},
            {QStringLiteral("Code"), Code},         {QStringLiteral("SGRate"), SGRate},
            {QStringLiteral("SHRate"), SHRate},     {QStringLiteral("CurrType"), CurrType}};
}

void TOpenFundObj::ReadKind(TBaseQuery &q)
{
    FullName = field(q, "FullName");
    ShortName = field(q, "ShortName");
    Code = field(q, "Code");
    SGRate = q.FieldByName(QStringLiteral("SGRate"))->AsFloat();
    SHRate = q.FieldByName(QStringLiteral("SHRate"))->AsFloat();
    CurrType = q.FieldByName(QStringLiteral("CurrType"))->AsInteger();
}

void TOpenFundObj::Normalize()
{
    FullName = Fit(FullName, FullNameLimit);
    ShortName = Fit(ShortName, ShortNameLimit);
    Code = Fit(Code, CodeLimit);
}

TStdTransObject::TDicEntry TOpenFundObj::DictionaryEntry() const
{
    // The second value is the fund's currency, as with securities and bonds, whereas practical
    // items put their type there.
    return {GetDisplayName(), QString::number(CurrType), QString()};
}

QStringList TOpenFundObj::UsageCounts() const
{
    // Same rule as for securities, with the fund's own RemindType of 4.
    return StatementCounts()
        + QStringList{QStringLiteral("select count(*) from TBRemindSetting where RemindType = 4 and ObjectID = ?1")};
}

// --- TNMarketBondObject ------------------------------------------------------------------------------

TNMarketBondObject::TNMarketBondObject()
    : TStdTransObject(5)
{
    Clear();
}

void TNMarketBondObject::Clear()
{
    TStdTransObject::Clear();
    // The day is read once, so the four dates agree even when midnight passes while they are being
    // set.
    const TDateTime today = Clock::todayValue();
    PubDate = EndDate = PayDate1 = PayDate2 = today;
    Rate = 0;
    PayCost1 = PayCost2 = ParValue = Currency();
    PayType = 0;
    TaxFlag = false;
    CurrType = 1;
    DebtName.clear();
}

TColumnValues TNMarketBondObject::KindColumns() const
{
    // The four dates go through optionalDay, so a bond without, say, a second payment date stores
    // NULL rather than day 0.
    return {{QStringLiteral("DebtName"), DebtName},           {QStringLiteral("PubDate"), optionalDay(PubDate)},
            {QStringLiteral("EndDate"), optionalDay(EndDate)}, {QStringLiteral("Rate"), Rate},
            {QStringLiteral("PayDate1"), optionalDay(PayDate1)}, {QStringLiteral("PayCost1"), PayCost1},
            {QStringLiteral("PayDate2"), optionalDay(PayDate2)}, {QStringLiteral("PayCost2"), PayCost2},
            {QStringLiteral("PayType"), PayType},             {QStringLiteral("ParValue"), ParValue},
            {QStringLiteral("TaxFlag"), TaxFlag},             {QStringLiteral("CurrType"), CurrType}};
}

void TNMarketBondObject::ReadKind(TBaseQuery &q)
{
    DebtName = field(q, "DebtName");
    PubDate = q.FieldByName(QStringLiteral("PubDate"))->AsDateTime();
    EndDate = q.FieldByName(QStringLiteral("EndDate"))->AsDateTime();
    Rate = q.FieldByName(QStringLiteral("Rate"))->AsFloat();
    PayDate1 = q.FieldByName(QStringLiteral("PayDate1"))->AsDateTime();
    PayCost1 = q.FieldByName(QStringLiteral("PayCost1"))->AsCurrency();
    PayDate2 = q.FieldByName(QStringLiteral("PayDate2"))->AsDateTime();
    PayCost2 = q.FieldByName(QStringLiteral("PayCost2"))->AsCurrency();
    PayType = q.FieldByName(QStringLiteral("PayType"))->AsInteger();
    ParValue = q.FieldByName(QStringLiteral("ParValue"))->AsCurrency();
    // Only 1 means true; any other number in the column reads as false.
    TaxFlag = q.FieldByName(QStringLiteral("TaxFlag"))->AsInteger() == 1;
    CurrType = q.FieldByName(QStringLiteral("CurrType"))->AsInteger();
}

void TNMarketBondObject::Normalize()
{
    DebtName = Fit(DebtName, DebtNameLimit);
}

bool TNMarketBondObject::SaveFollowUps()
{
    // The par value becomes the bond's price in its own currency, so CurrType must be set before
    // saving.
    TBondprice price;
    return SaveOwnPrice(price, CurrType, ParValue);
}

TStdTransObject::TDicEntry TNMarketBondObject::DictionaryEntry() const
{
    return {GetDisplayName(), QString::number(CurrType), QString()};
}

QStringList TNMarketBondObject::UsageCounts() const
{
    return StatementCounts();
}
