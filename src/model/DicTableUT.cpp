/*
 * Holds one process-wide set of in-memory lookup tables for the open book and answers name, index
 * and filter questions from them. A book hook runs CreateDicTableList, whose new list loads the
 * categories at once; the getters load the other tables at first use through loadedTable. A load
 * clears its table and adds the query's rows through the same add methods that serve single
 * updates, which outside a bulk load first drop the old entry of that id. Trade-object updates
 * arrive through the object that InstallDictionaryHooks registers, and new object names go on to
 * renameHandler.
 */
#include "model/DicTableUT.h"

#include "model/DicList.h"
#include "model/SecuType.h"
#include "model/StdTransObject.h"
#include "store/BaseObject.h"
#include "store/Book.h"
#include "store/BusiSetting.h"
#include "store/GbkText.h"

namespace {

// Null until CreateDicTableList has finished and again after FreeDicTableList; the currency
// lookups and the trade-object hook below test it before use.
std::unique_ptr<TDicTableList> processList;
std::function<void(int, const QString &)> renameHandler;

// Zero padding makes text order equal number order for values from 0 up: "0000000009" sorts before
// "0000000010", while plain "9" would sort after "10".
QString padded(int value)
{
    return QString::number(value).rightJustified(10, QLatin1Char('0'));
}

// Sort puts greater keys first, so higher family frequency leads, then family position, own
// frequency and the text's GBK bytes. The position keeps a family together: top category 7 gets
// 100000000 - 70 = 99999930 and its children 99999999 - 70 = 99999929, directly below it, while
// top category 8 gets 99999920. The entry must have Extra, which AddCategory sets.
QByteArray sortKey(const ADicRec &e)
{
    const RCategoryOrder &o = *e.Extra;
    const int position = o.ParentID <= 0 ? 100000000 - 10 * o.ID : 99999999 - 10 * o.ParentID;
    return gbk::encode(padded(o.ParentFreq) + padded(position) + padded(o.Freq) + e.Text);
}

// The commas on both sides make this a whole-value test: "1" is not found in ",11,12,". A list
// therefore needs its outer commas too, or its first and last members never match.
bool listed(const QString &list, const QString &value)
{
    return list.contains(QLatin1Char(',') + value + QLatin1Char(','));
}

// Writes the set in the form that listed expects: bits 1 and 3 give ",1,3,". A set with bits only
// outside 1..13 gives ",", which matches no entry.
QString typeSetText(unsigned set)
{
    QString t = QStringLiteral(",");
    for (int m = 1; m <= 13; ++m)
        if (set & (1u << m))
            t += QString::number(m) + QLatin1Char(',');
    return t;
}

QString text(TBaseQuery &q, const char *field)
{
    return q.FieldByName(QLatin1String(field))->AsString();
}

int number(TBaseQuery &q, const char *field)
{
    return q.FieldByName(QLatin1String(field))->AsInteger();
}

// Appends one plain entry per row of a trade-object statement (while Loading: no search for an
// existing entry of the id).
template <typename GroupOf>
void loadObjects(TDicTable &table, TBaseQuery &q, const QString &sql, GroupOf groupOf)
{
    table.Clear();
    // Switches off the search in RemoveEntry, so a long load does not scan the table once per row.
    // Repeated ids in the result would then stay as separate entries.
    table.Loading = true;
    if (q.OpenSQL(sql))
        for (; !q.Eof(); q.Next()) {
            const auto [group, type] = groupOf(q);
            table.AddEntryEx(text(q, "ObjName"), number(q, "TransObjID"), group, type);
        }
    q.Close();
    // Must be reset, since with Loading on a later update would append a second entry instead of
    // replacing the first.
    table.Loading = false;
}

} // namespace

// Members outside 1..13 are dropped, which also keeps the shift within the width of the set: {1,
// 3, 20} gives 2 + 8 = 10.
unsigned TIndex::SetOf(std::initializer_list<int> members)
{
    unsigned set = 0;
    for (int m : members)
        if (m >= 1 && m <= 13)
            set |= 1u << m;
    return set;
}

QString DicDisplayText(const QString &text)
{
    QString t = text;
    // The cut comes before the comma search, so a comma behind "@" cannot become the separator.
    // Only the first comma is replaced: "A,B,C@x" gives "A | B,C".
    const qsizetype at = t.indexOf(QLatin1Char('@'));
    if (at >= 0)
        t.truncate(at);
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    if (comma >= 0)
        t.replace(comma, 1, QStringLiteral(" | "));
    return t;
}

QString DicPlainText(const QString &text)
{
    // Trimming precedes the cuts, so a space before a stop character stays: " A ,B" gives "A ".
    // After the loop the text ends at the earliest of the three stops.
    QString t = text.trimmed();
    for (QChar stop : {QChar(u'@'), QChar(u','), QChar(4)}) {
        const qsizetype at = t.indexOf(stop);
        if (at >= 0)
            t.truncate(at);
    }
    return t;
}

// --- TDicTable ---------------------------------------------------------------------------------

TDicTable::TDicTable()
{
    Filter.Flag1 = 3;
    Filter.Flag2 = 3;
}

bool TDicTable::CachesLive()
{
    // Without a settings object the tables count as live. When the setting is off, adds and
    // removals do nothing, and that includes the rows of a load.
    return !BusiSetting() || BusiSetting()->KeepCachesLive;
}

TIndex TDicTable::EntryKeys(const QString &groupText, const QString &typeText)
{
    TIndex keys;
    keys.Flag1 = 1;
    keys.Flag2 = 0;
    keys.GroupText = groupText;
    keys.TypeText = typeText;
    return keys;
}

// Does not look for an existing entry of the id; callers do that first. The returned reference
// survives growth and sorting of the vector, because each record has its own heap allocation, and
// ends with the entry's removal.
ADicRec &TDicTable::Append(const QString &text, int id, const TIndex &keys)
{
    auto e = std::make_unique<ADicRec>();
    e->Text = text;
    e->ID = id;
    e->Keys = keys;
    m_entries.push_back(std::move(e));
    return *m_entries.back();
}

void TDicTable::AddEntry(const QString &text, int id, const QString &groupText)
{
    AddEntryEx(text, id, groupText, QString());
}

void TDicTable::AddEntryEx(const QString &text, int id, const QString &groupText, const QString &typeText)
{
    if (!CachesLive())
        return;
    // Replacing means removing and appending, so an updated entry moves to the end of the table.
    RemoveEntry(id);
    Append(text, id, EntryKeys(groupText, typeText));
    // Also runs for each row of a bulk load, not only for a later change of name.
    if (OnRenamed)
        OnRenamed(id, DicDisplayText(text));
}

void TDicTable::RemoveEntry(int id)
{
    if (Loading || !CachesLive())
        return;
    const int i = IndexOfID(id);
    if (i >= 0)
        DeleteAt(i);
}

void TDicTable::DeleteAt(int index)
{
    m_entries.erase(m_entries.begin() + index);
}

QString TDicTable::GetText(int id) const
{
    const int i = IndexOfID(id);
    return i < 0 ? QString() : DicPlainText(m_entries[size_t(i)]->Text);
}

// Linear search. The index holds only until the next add, removal or sort.
int TDicTable::IndexOfID(int id) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i]->ID == id)
            return int(i);
    return -1;
}

bool TDicTable::MatchFilter(int index) const
{
    // With the filter off the base test passes everything; the conditions that the category and
    // account tables add still apply.
    if (!FilterOn)
        return true;
    const TIndex &e = m_entries[size_t(index)]->Keys;
    // Only 0 and 1 are conditions; the 3 set by the constructor lets both entry values through.
    if ((Filter.Flag1 == 0 || Filter.Flag1 == 1) && Filter.Flag1 != e.Flag1)
        return false;
    if ((Filter.Flag2 == 0 || Filter.Flag2 == 1) && Filter.Flag2 != e.Flag2)
        return false;
    if (!Filter.GroupText.isEmpty() && !listed(Filter.GroupText, e.GroupText))
        return false;
    // TypeSet wins over TypeText when both are set. Bits 1 and 3 become ",1,3,", which passes an
    // entry of type "3" but not one of type "13".
    const QString types = Filter.TypeSet ? typeSetText(Filter.TypeSet) : Filter.TypeText;
    return types.isEmpty() || listed(types, e.TypeText);
}

// --- Categories --------------------------------------------------------------------------------

void TCategoryDicTable::AddCategory(const QString &text, int id, int freq, int parentFreq, int parentID,
                                    const QString &hideText)
{
    if (!CachesLive())
        return;
    RemoveEntry(id);
    ADicRec &e = Append(text, id, EntryKeys(hideText, QString()));
    // Has to be in place before Sort, because sortKey dereferences Extra.
    e.Extra = std::make_unique<RCategoryOrder>(RCategoryOrder{parentFreq, freq, parentID, id});
    if (m_sorted)
        Sort();
}

// GroupText of a category holds its hide flag as "0" or "1". Toggling a top category gives its new
// state to all its children, whatever theirs was. The flag is not part of the sort key, so no sort
// follows.
void TCategoryDicTable::ToggleHidden(int id)
{
    const int i = IndexOfID(id);
    if (i < 0)
        return;
    ADicRec &e = *m_entries[size_t(i)];
    const QString hide = e.Keys.GroupText == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("0");
    e.Keys.GroupText = hide;
    const int parent = e.Extra ? e.Extra->ParentID : 0;
    if (parent <= 0) {
        for (auto &child : m_entries)
            if (child->Extra && child->Extra->ParentID == id)
                child->Keys.GroupText = hide;
    } else if (hide == QLatin1String("0")) {
        // A child that becomes visible makes its parent visible as well, while its siblings keep
        // their state. Hiding a child leaves the parent alone.
        const int p = IndexOfID(parent);
        if (p >= 0)
            m_entries[size_t(p)]->Keys.GroupText = QStringLiteral("0");
    }
}

void TCategoryDicTable::SetFrequency(int id, int freq)
{
    const int i = IndexOfID(id);
    if (i < 0)
        return;
    ADicRec &e = *m_entries[size_t(i)];
    // The family frequency leads the sort key, so a top category's new value must reach its
    // children too, or they would sort away from it. A child changes only its own place within the
    // family.
    if (e.Extra->ParentID == 0) {
        e.Extra->ParentFreq = freq;
        for (auto &child : m_entries)
            if (child->Extra && child->Extra->ParentID == id)
                child->Extra->ParentFreq = freq;
    }
    e.Extra->Freq = freq;
    Sort();
}

void TCategoryDicTable::SetSorted(bool value)
{
    // Turning sorting off leaves the present order and only stops AddCategory from sorting after
    // each add.
    m_sorted = value;
    if (value)
        Sort();
}

void TCategoryDicTable::Sort()
{
    // Each entry goes before the first placed entry whose key is not greater: descending keys, and
    // equal keys in the reverse of their former order.
    std::vector<std::unique_ptr<ADicRec>> placed;
    std::vector<QByteArray> keys;
    placed.reserve(m_entries.size());
    for (auto &e : m_entries) {
        const QByteArray key = sortKey(*e);
        size_t at = 0;
        // The keys vector runs parallel to placed, so one position serves both inserts.
        while (at < keys.size() && keys[at] > key)
            ++at;
        keys.insert(keys.begin() + qsizetype(at), key);
        placed.insert(placed.begin() + qsizetype(at), std::move(e));
    }
    m_entries = std::move(placed);
}

void TCategoryDicTable::Load(TBaseQuery &query)
{
    Clear();
    // Sorting per row would repeat the whole insertion sort for each category; the call at the end
    // sorts once.
    SetSorted(false);
    // A pseudo-category that gives id -1 a name for GetText; MatchFilter keeps it out of the pick
    // lists.
    AddCategory(QStringLiteral("分拆收支"), -1, 0, 0, 0, QStringLiteral("0"));
    // The list opens its statement on this same query, already on the first row, so the loop reads
    // before it calls Next.
    TDicList list(&query);
    if (list.QueryCategoryPicks())
        for (; !query.Eof(); query.Next())
            AddCategory(text(query, "CCName"), number(query, "CateID"), number(query, "Freq"), number(query, "PFreq"),
                        number(query, "fatherID"), QString::number(number(query, "HideFlag")));
    query.Close();
    Loaded = true;
    SetSorted(true);
}

bool TCategoryDicTable::MatchFilter(int index) const
{
    return m_entries[size_t(index)]->ID != -1 && TDicTable::MatchFilter(index);
}

// --- Accounts and persons ----------------------------------------------------------------------

void TAcctDicTable::AddAcct(const QString &name, int id, bool hidden, const QString &acctTypeText,
                            const QString &currTypeText, bool finished, bool noCapitalAcct)
{
    if (!CachesLive())
        return;
    RemoveEntry(id);
    TIndex keys;
    // Account entries use the keys in their own way: Flag1 is 1 without a capital account, Flag2
    // is 1 when finished, GroupText is the currency and TypeText the account kind. A filter with
    // Flag1 1 and Flag2 0 thus passes unfinished accounts without a capital account.
    keys.Flag1 = noCapitalAcct ? 1 : 0;
    keys.Flag2 = finished ? 1 : 0;
    keys.GroupText = currTypeText;
    keys.TypeText = acctTypeText;
    keys.Hidden = hidden ? 1 : 0;
    Append(name, id, keys);
}

void TAcctDicTable::Load(TBaseQuery &query)
{
    Clear();
    // Written-off accounts stay in the table under a common substitute name, so their ids still
    // resolve, and are forced hidden so that MatchFilter rejects them.
    if (query.OpenSQL(QStringLiteral(
            "select ID, iif(WriteOff=0, Name, '已注销账户') as AName, CAcct, AcctType, CurrType, Finished, "
            "iif(WriteOff=0, HideFlag, 1) as HideFlag from TBStdAcct order by AcctType, CurrType, Name collate GBK")))
        for (; !query.Eof(); query.Next())
            AddAcct(text(query, "AName"), number(query, "ID"), number(query, "HideFlag") != 0,
                    QString::number(number(query, "AcctType")), QString::number(number(query, "CurrType")),
                    number(query, "Finished") != 0, number(query, "CAcct") == 0);
    query.Close();
    Loaded = true;
}

bool TAcctDicTable::MatchFilter(int index) const
{
    return m_entries[size_t(index)]->Keys.Hidden != 1 && TDicTable::MatchFilter(index);
}

void TPersonDicTable::AddPerson(const QString &text, int id, const QString &typeText)
{
    AddEntryEx(text, id, QString(), typeText);
}

void TPersonDicTable::Load(TBaseQuery &query)
{
    Clear();
    if (query.OpenSQL(QStringLiteral("select ID, Name, Type from TBPerson order by Type, Name collate GBK")))
        for (; !query.Eof(); query.Next()) {
            const int type = number(query, "Type");
            // The colour goes behind "@", where DicPlainText and DicDisplayText cut it off; only
            // the raw Text carries it.
            const QString colour = type == 1 ? QStringLiteral("@$003E7749") : type == 2 ? QStringLiteral("@$00426CC4") : QString();
            AddPerson(text(query, "Name") + colour, number(query, "ID"), QString::number(type));
        }
    query.Close();
    Loaded = true;
}

// --- Trade objects -----------------------------------------------------------------------------

void TTransObjectDicTable::Load(TBaseQuery &q)
{
    using Keys = std::pair<QString, QString>;
    auto groupColumn = [](const char *column) {
        return [column](TBaseQuery &query) { return Keys{QString::number(number(query, column)), QString()}; };
    };
    // The second select yields its row once per goods type and union folds the copies into one.
    // Ordering by the id puts this 0 entry ahead of positive ids; with no goods types it does not
    // appear.
    loadObjects(GoodsTypes, q, QStringLiteral(
        "select ID as TransObjID, TypeName as ObjName, ID as CurrType from TBPracType "
        "union select 0, '<所有物品>', 0 from TBPracType order by 1"), groupColumn("CurrType"));
    loadObjects(Securities, q, QStringLiteral(
        "select a.TransObjID, a.ObjName, b.SecuType from TBStdTransObject as a, TBSecurities as b "
        "where a.TransObjID = b.TransObjID order by a.TransObjID"), [](TBaseQuery &query) {
            // Securities have no currency column in this statement, so both keys are derived from
            // the security type: GroupText from SecuTypeCurrency, TypeText from SecuTypeGroup.
            const int type = number(query, "SecuType");
            return Keys{QString::number(SecuTypeCurrency(type)), QString::number(SecuTypeGroup(type))};
        });
    loadObjects(Bonds, q, QStringLiteral(
        "select a.TransObjID, a.ObjName, b.CurrType from TBStdTransObject as a, TBDebtObject as b "
        "where a.TransObjID = b.TransObjID and a.ObjectTypeID = 5 order by a.TransObjID"), groupColumn("CurrType"));
    loadObjects(Funds, q, QStringLiteral(
        "select a.TransObjID, a.ObjName, b.CurrType from TBStdTransObject as a, TBOpenFund as b "
        "where a.TransObjID = b.TransObjID and a.ObjectTypeID = 4 order by a.TransObjID"), groupColumn("CurrType"));
    // The goods type is aliased to CurrType to fit groupColumn, so GroupText here holds a goods
    // type id, matching the ids in GoodsTypes, and not a currency.
    loadObjects(Goods, q, QStringLiteral(
        "select a.TransObjID, a.ObjName, b.Type as CurrType from TBStdTransObject as a, TBPracObj as b "
        "where a.TransObjID = b.TransObjID and a.ObjectTypeID = 2 order by a.TransObjID"), groupColumn("CurrType"));
    loadObjects(Currencies, q, QStringLiteral(
        "select a.TransObjID, a.ObjName, a.TransObjID as CurrType from TBStdTransObject as a "
        "where a.ObjectTypeID = 1 order by a.TransObjID"), groupColumn("CurrType"));
    // Set even when a statement fails to open, so the getter does not try again for this list.
    Loaded = true;
}

// --- The list of the open book -----------------------------------------------------------------

TDicTableList::TDicTableList()
{
    // GoodsTypes is left out, since its ids come from TBPracType and are not trade-object ids. The
    // lambda reads renameHandler at call time, so the handler may be set after the list is built.
    for (TDicTable *t : {&TransObjects.Currencies, &TransObjects.Securities, &TransObjects.Bonds,
                         &TransObjects.Funds, &TransObjects.Goods})
        t->OnRenamed = [](int id, const QString &name) {
            if (renameHandler)
                renameHandler(id, name);
        };
    TLbQuery q;
    Categories.Load(q);
}

namespace {

// A dictionary, loaded from the book first when it is not yet.
template <typename Table>
Table &loadedTable(Table &table)
{
    if (!table.Loaded) {
        TLbQuery q;
        table.Load(q);
    }
    return table;
}

} // namespace

TCategoryDicTable &TDicTableList::GetCategoryDicTable() { return loadedTable(Categories); }
TAcctDicTable &TDicTableList::GetAcctDicTable() { return loadedTable(Accounts); }
TPersonDicTable &TDicTableList::GetPersonDicTable() { return loadedTable(Persons); }
TTransObjectDicTable &TDicTableList::GetTransObjectDicTable() { return loadedTable(TransObjects); }

// Loads without testing Loaded, and the load clears the table first, so references to person
// entries end here.
void TDicTableList::ReloadPersons()
{
    TLbQuery q;
    Persons.Reload(q);
}

TDicTableList *DicTableList()
{
    return processList.get();
}

void CreateDicTableList()
{
    // Frees the old list before the new one loads, so DicTableList returns null meanwhile and not
    // the previous book's data. References taken from the old list become invalid.
    processList.reset();
    processList = std::make_unique<TDicTableList>();
}

void FreeDicTableList()
{
    processList.reset();
}

namespace {

// The trade objects' saves and deletes reach the dictionaries of the open book.
class TOpenBookTransObjectDictionaries final : public ITransObjectDictionaries
{
public:
    void AddEntry(int objectTypeID, const QString &text, int id, const QString &groupText,
                  const QString &typeText) override
    {
        if (TDicTable *t = table(objectTypeID))
            t->AddEntryEx(text, id, groupText, typeText);
    }
    void RemoveEntry(int objectTypeID, int id) override
    {
        if (TDicTable *t = table(objectTypeID))
            t->RemoveEntry(id);
    }

private:
    static TDicTable *table(int objectTypeID)
    {
        // Reads the member directly and not through GetTransObjectDicTable, so saving an object
        // does not trigger a full load.
        if (!processList || !processList->TransObjects.Loaded)
            return nullptr; // loaded from the book at first use, with every saved object
        TTransObjectDicTable &t = processList->TransObjects;
        switch (objectTypeID) {
        case 1: return &t.Currencies;
        case 2: return &t.Goods;
        case 3: return &t.Securities;
        case 4: return &t.Funds;
        case 5: return &t.Bonds;
        default: return nullptr;
        }
    }
};

TOpenBookTransObjectDictionaries transObjectDictionaries;

} // namespace

void InstallDictionaryHooks(TBook &book)
{
    // The registered object has static storage, so the pointer stays valid across books; it looks
    // up the current list on each call.
    SetTransObjectDictionaries(&transObjectDictionaries);
    book.SetHook(TBookHook::LoadDictionaries, CreateDicTableList);
    book.SetHook(TBookHook::FreeDictionaries, FreeDicTableList);
}

QString GetCurrencyName(int currencyID)
{
    // The first call may load all the trade-object tables, not just the currencies.
    return processList ? processList->GetTransObjectDicTable().Currencies.GetText(currencyID) : QString();
}

QString GetAcctCurrType(int acctID)
{
    if (!processList)
        return {};
    TAcctDicTable &accounts = processList->GetAcctDicTable();
    const int i = accounts.IndexOfID(acctID);
    // GroupText is the account's currency, as AddAcct stored it.
    return i < 0 ? QString() : accounts.GetItem(i).Keys.GroupText;
}

void SetObjectRenameHandler(std::function<void(int id, const QString &name)> handler)
{
    // Replaces the former handler, and an empty function turns the notices off. Names loaded
    // earlier are not sent again.
    renameHandler = std::move(handler);
}
