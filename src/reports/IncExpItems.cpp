/*
 * Turns the rows of the income and expense statement into compact lines, puts them into the
 * report's order and works out where the report's columns stand. Load reads and merges the rows,
 * sorts index keys as a step handed to the read, then converts the amounts to the base currency
 * and builds running sums; Read does the same without the sorting and the sums. Group sums are
 * then answered from those members, and names through caches renewed at the start of each read.
 * SortIncExpLines puts finished records through the same key sort, and ArrangeIncExpColumns works
 * from the options alone.
 */
#include "reports/IncExpItems.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>
#include <unordered_map>

#include "model/DicTableUT.h"
#include "model/IdCache.h"
#include "model/PriceMemory.h"
#include "model/Statistic.h"
#include "store/BaseObject.h"
#include "store/BusiSetting.h"
#include "store/GbkText.h"

namespace {

const QString None = QStringLiteral("无");

QString nameOr(const QString &name, const QString &blank)
{
    // The trimmed text only decides whether the name counts as blank; a name that is kept keeps
    // its outer spaces.
    const QString plain = DicPlainText(name);
    return plain.trimmed().isEmpty() ? blank : plain;
}

} // namespace

TField *TQueryFields::operator()(const char *name)
{
    // The hash compares the pointers, not the characters. The same name at two addresses costs a
    // second lookup and no more, but a buffer reused for another name would give back the earlier
    // field, so pass string literals.
    auto it = m_fields.find(name);
    if (it == m_fields.end())
        it = m_fields.insert(name, m_query.FieldByName(QLatin1String(name)));
    return *it;
}

Currency ToLocalAmount(int objectID, Currency amount)
{
    // Without settings the base currency falls back to id 1, as it does in readLines.
    return ConvertAmount(amount, objectID, BusiSetting() ? BusiSetting()->GetBaseCurrency() : 1);
}

QString CategoryKindText(int cType)
{
    switch (cType) {
    case 1: return QStringLiteral("收入");
    case 2: return QStringLiteral("支出");
    case 3: return QStringLiteral("投资");
    case 4: return QStringLiteral("其他");
    default: return {};
    }
}

// The options that decide the report's order, taken apart from the options (which stay the
// window's while the items are arranged on another thread).
struct TIncExpOrder {
    bool GroupByAcct, GroupByPerson, GroupByCategory, ListChild, GroupByDescri, SortByDate, DateOrderAscending, SortBySum,
        SumOrderAscending;

    explicit TIncExpOrder(const TReportSet &o)
        : GroupByAcct(o.GroupByAcct), GroupByPerson(o.GroupByPerson), GroupByCategory(o.GroupByCategory), ListChild(o.ListChild),
          GroupByDescri(o.GroupByDescri), SortByDate(o.SortByDate), DateOrderAscending(o.DateOrderAscending),
          SortBySum(o.SortBySum), SumOrderAscending(o.SumOrderAscending)
    {
    }
};

namespace {

// What a line's place in the report is made of.
struct TKeyFields {
    int CType, AcctID, PersonID, FatherID, CategoryID;
    // Quant is the raw amount in the line's own currency, so sorting by sum compares the plain
    // numbers of different currencies without converting them. In Load the base amounts do not
    // exist yet when the keys are sorted.
    qint64 Day, Quant;
};

// The rank of each of n texts in the order of their GBK codes, distinct texts apart (those the code
// page cannot tell apart in the order of their characters).
template <typename TextOf>
std::vector<int> textRanks(size_t n, TextOf textOf)
{
    QHash<QString, int> distinct;
    std::vector<QString> texts;
    std::vector<int> ranks(n);
    for (size_t i = 0; i < n; ++i) {
        // In this first pass a text gets the number of its first appearance, which is replaced by
        // its sorted rank at the end. Equal texts share one number, so only distinct ones are
        // sorted.
        const QString text = textOf(i);
        auto it = distinct.find(text);
        if (it == distinct.end()) {
            it = distinct.insert(text, int(texts.size()));
            texts.push_back(text);
        }
        ranks[i] = *it;
    }
    std::vector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&texts](int a, int b) {
        const int c = gbk::compare(texts[size_t(a)], texts[size_t(b)]);
        return c != 0 ? c < 0 : texts[size_t(a)] < texts[size_t(b)];
    });
    // The order lists texts by rank, and this turns it round into a rank per text. For the texts
    // b, a, b the first numbers are 0, 1, 0, the order is 1, 0, rankOf is 1, 0 and the result is
    // 1, 0, 1.
    std::vector<int> rankOf(texts.size());
    for (size_t r = 0; r < order.size(); ++r)
        rankOf[size_t(order[r])] = int(r);
    for (int &rank : ranks)
        rank = rankOf[size_t(rank)];
    return ranks;
}

// The rank of each line's person: persons of one name are one person of the report and rank as the
// first id of the name, so that their lines stand together under one row.
template <typename FieldsOf, typename PersonOf>
std::vector<int> personRanks(const std::vector<quint32> &at, FieldsOf fieldsOf, PersonOf personOf)
{
    // Two passes are needed because the smallest id of a name may come last. If ids 7 and 3 carry
    // the same name, the lines of both get rank 3. Persons without a usable name share "无" and so
    // fall together too.
    QHash<QString, int> firstId;
    for (quint32 i : at) {
        const int id = fieldsOf(i).PersonID;
        auto it = firstId.find(personOf(i));
        if (it == firstId.end())
            firstId.insert(personOf(i), id);
        else
            *it = std::min(*it, id);
    }
    std::vector<int> ranks;
    ranks.reserve(at.size());
    for (quint32 i : at)
        ranks.push_back(firstId.value(personOf(i)));
    return ranks;
}

// The keys of the lines at the positions given (in read order), sorted, and the groups they name:
// fieldsOf, personOf and descriptionOf answer for a position (the names only when the options group
// by them). The keys are sorted by their groups, each placed once into its group's place, then within
// each group by date, amount and read position (the statement reads by date, so most groups already
// stand in date order). GroupOf holds each line's group before the keys are placed.
template <typename FieldsOf, typename PersonOf, typename DescriptionOf>
void sortedKeys(const std::vector<quint32> &at, const TIncExpOrder &o, FieldsOf fieldsOf, PersonOf personOf,
                DescriptionOf descriptionOf, std::vector<TIncExpKey> &keys, std::vector<TIncExpGroups> &groups,
                std::vector<int> &groupOf)
{
    using K = TIncExpKey;
    // The ranks are indexed by position in at, not by line number. When the options do not group
    // by person or description the vectors stay empty and the names are not asked for, which
    // spares a text lookup per line.
    const std::vector<int> person = o.GroupByPerson ? personRanks(at, fieldsOf, personOf) : std::vector<int>();
    const std::vector<int> description =
        o.GroupByDescri ? textRanks(at.size(), [&](size_t i) { return descriptionOf(at[i]); }) : std::vector<int>();
    struct GroupHash {
        size_t operator()(const TIncExpGroups &g) const
        {
            size_t h = 0;
            for (int value : g)
                h = h * 1000003u ^ size_t(unsigned(value));
            return h;
        }
    };
    // Maps a combination of groups to its number in order of first appearance. That number indexes
    // found and counts, and later rank and place.
    std::unordered_map<TIncExpGroups, int, GroupHash> ids;
    std::vector<TIncExpGroups> found;
    std::vector<size_t> counts;
    groupOf.resize(at.size());
    for (size_t i = 0; i < at.size(); ++i) {
        const TKeyFields f = fieldsOf(at[i]);
        TIncExpGroups g = {};
        // Levels count from 1 and the array from 0, hence the minus one. The kind is filled in
        // whatever the options say, so income and expense lines do not mix in one group.
        g[K::Kind - 1] = f.CType;
        if (o.GroupByAcct)
            g[K::Acct - 1] = f.AcctID;
        if (o.GroupByPerson)
            g[K::Person - 1] = person[i];
        if (o.GroupByCategory) {
            // Without ListChild the sub-category is left out of the groups, so the lines of all
            // children of one parent fall into a single group.
            g[K::Father - 1] = f.FatherID;
            if (o.ListChild) {
                // A parent's own lines first, whatever the ids of its sub-categories.
                g[K::Own - 1] = f.CategoryID != f.FatherID;
                g[K::Category - 1] = f.CategoryID;
            }
        }
        if (o.GroupByDescri)
            g[K::Description - 1] = description[i];
        const auto [it, added] = ids.try_emplace(g, int(found.size()));
        if (added) {
            found.push_back(g);
            counts.push_back(0);
        }
        ++counts[size_t(it->second)];
        groupOf[i] = it->second;
    }
    // The groups in their order, and each one's first place.
    std::vector<int> byGroups(found.size());
    std::iota(byGroups.begin(), byGroups.end(), 0);
    std::sort(byGroups.begin(), byGroups.end(), [&found](int a, int b) { return found[size_t(a)] < found[size_t(b)]; });
    std::vector<int> rank(found.size());
    std::vector<size_t> place(found.size());
    groups.resize(found.size());
    // A running total of the counts gives the first place of a group: with 2, 3 and 1 lines in
    // sorted order the groups start at 0, 2 and 5.
    size_t next = 0;
    for (size_t r = 0; r < byGroups.size(); ++r) {
        const auto group = size_t(byGroups[r]);
        rank[group] = int(r);
        groups[r] = found[group];
        place[group] = next;
        next += counts[group];
    }
    keys.resize(at.size());
    for (size_t i = 0; i < at.size(); ++i) {
        const auto group = size_t(groupOf[i]);
        // The place moves on by one with each key put there, so a group's keys keep the order of
        // at. The date checks below profit from that.
        keys[place[group]++] = {rank[group], at[i]};
    }
    // Within a group: the date and the amount as the options ask, then the read position. The lines
    // come by date (or against it), so mostly only the lines of one day are sorted.
    const auto dateOf = [&o, &fieldsOf](const K &key) {
        const qint64 day = fieldsOf(key.At).Day;
        // Inverting the bits turns the order round, as ~x is -x - 1, and unlike a minus sign it
        // cannot overflow. When dates are not sorted, every key gets 0 and the whole group counts
        // as one day.
        return !o.SortByDate ? 0 : o.DateOrderAscending ? day : ~day;
    };
    const auto order = [&o, &fieldsOf, &dateOf](const K &key) {
        const qint64 quant = fieldsOf(key.At).Quant;
        // The read position breaks ties, so no two keys compare equal and std::sort gives the same
        // result as a stable sort.
        return std::tuple(dateOf(key), !o.SortBySum ? 0 : o.SumOrderAscending ? quant : ~quant, key.At);
    };
    const auto within = [&order](const K &a, const K &b) { return order(a) < order(b); };
    const auto byDate = [&dateOf](const K &a, const K &b) { return dateOf(a) < dateOf(b); };
    const auto againstDate = [&dateOf](const K &a, const K &b) { return dateOf(b) < dateOf(a); };
    for (auto begin = keys.begin(); begin != keys.end();) {
        const auto end = std::find_if(begin, keys.end(), [&begin](const K &key) { return key.Group != begin->Group; });
        // A group read in the opposite date order only needs turning round, which is cheaper than
        // a sort. A group of a single day passes both checks and is left alone. Reversing also
        // turns round the lines within a day, which the loop below puts right.
        if (std::is_sorted(begin, end, againstDate) && !std::is_sorted(begin, end, byDate))
            std::reverse(begin, end);
        else if (!std::is_sorted(begin, end, byDate))
            std::sort(begin, end, within);
        // The days are in order by now, so what remains is amount and read position within one
        // day. A day that already fits is only checked.
        for (auto day = begin; day != end;) {
            const qint64 date = dateOf(*day);
            const auto dayEnd = std::find_if(day, end, [&](const K &key) { return dateOf(key) != date; });
            if (!std::is_sorted(day, dayEnd, within))
                std::sort(day, dayEnd, within);
            day = dayEnd;
        }
        begin = end;
    }
}

TIdCache<QString> acctNames()
{
    // The function reads the dictionary when it is called, not when the cache is made. Unlike the
    // persons' names, these are therefore not meant for the sorting step, which may run on another
    // thread.
    return TIdCache<QString>([](int id) {
        TDicTableList *dics = DicTableList();
        return nameOr(dics ? dics->GetAcctDicTable().GetText(id) : QString(), None);
    });
}

// The persons' names as they stand now, all taken at once: "无" when blank or unknown.
TIdCache<QString> personNames()
{
    QHash<int, QString> names;
    if (TDicTableList *dics = DicTableList()) {
        const TDicTable &persons = dics->GetPersonDicTable();
        for (int i = 0; i < persons.GetCount(); ++i) {
            const int id = persons.GetItem(i).ID;
            // If an id occurs more than once, the first entry is kept.
            if (!names.contains(id))
                names.insert(id, nameOr(persons.GetText(id), None));
        }
    }
    // The function owns its copy of the names and no longer touches the dictionary, so Person can
    // be called while the keys are sorted on the reader's thread.
    return TIdCache<QString>([names = std::move(names)](int id) { return names.value(id, None); });
}

TIdCache<QString> categoryNames()
{
    return TIdCache<QString>([](int id) {
        TDicTableList *dics = DicTableList();
        return dics ? DicPlainText(dics->GetCategoryDicTable().GetText(id)) : QString();
    });
}

} // namespace

TIncExpItems::TIncExpItems()
    : m_categoryNames(categoryNames()), m_acctNames(acctNames()), m_personNames(personNames())
{
}

void TIncExpItems::clear()
{
    m_lines.clear();
    // Cutting the buffer to nothing, where clear() would give it up, lets the next read reuse its
    // memory.
    m_texts.truncate(0);
    m_lineNames.clear();
    m_at.clear();
    m_groupOf.clear();
    m_keys.clear();
    m_groups.clear();
    m_sums.clear();
}

bool TIncExpItems::Read(const TReportSet &options, const TLineReader &reader)
{
    // With no step to follow the read, no keys are built: after Read, Count() is 0 and the lines
    // are reached through LineCount and Line.
    return readLines(options, reader, {});
}

bool TIncExpItems::Load(const TReportSet &options, const TLineReader &reader)
{
    // The order as the options ask now: the window may change them while the lines are read.
    const TIncExpOrder order(options);
    if (!readLines(options, reader, [this, &order] { arrangeKeys(order); }))
        return false;
    // This has to wait for readLines to return, because LocalQuant is filled in only after the
    // sorting step has run.
    sumItems();
    return true;
}

bool TIncExpItems::readLines(const TReportSet &options, const TLineReader &reader, const std::function<void()> &then)
{
    clear();
    // The dictionaries as they stand now.
    m_categoryNames = categoryNames();
    m_acctNames = acctNames();
    m_personNames = personNames();

    TStatistic statistic;
    statistic.Reader = reader;
    const TSqlStatement s = statistic.GetIncExpUnsummedSQL(options, false);
    using C = TIncExpUnsummedColumns;
    // The category of the last row as the statement gave it. The line itself cannot be compared,
    // since an instalment's CategoryID is stored as 0.
    int lineCategory = 0;
    const bool read = statistic.ReadLines({s}, [&](int, const TBaseQuery::TRowValues &row) {
        const int day = int(row.Date(C::TransDate).toJulianDay());
        const int trans = int(row.Integer(C::TransID)), acct = int(row.Integer(C::AcctID));
        const int object = int(row.Integer(C::TransObjectID));
        const int category = int(row.Integer(C::CategoryID));
        // The lines of one transaction, account, object and category come one after the other and
        // are one line of the report.
        if (!m_lines.empty()) {
            TIncExpLine &last = m_lines.back();
            if (last.Day == day && last.TransID == trans && last.AcctID == acct && last.TransObjectID == object
                && lineCategory == category) {
                // The merged line keeps the name, person and description of its first row; only
                // the amount grows. Rows that are not neighbours stay separate lines, so the
                // merging relies on the statement's order.
                last.Quant += row.Integer(C::Amount);
                return;
            }
        }
        lineCategory = category;
        TIncExpLine &line = m_lines.emplace_back();
        line.Quant = row.Integer(C::Amount);
        line.TransID = trans;
        line.Day = day;
        line.AcctID = acct;
        line.TransObjectID = object;
        line.CType = int(row.Integer(C::CType));
        line.FatherID = int(row.Integer(C::FatherID));
        line.PersonID = int(row.Integer(C::PersonID));
        // Debt instalments are lines of no category, named after their kind.
        const int kind = int(row.Integer(C::TransType));
        const bool instalment = kind == 37 || kind == 38;
        line.CategoryID = instalment ? 0 : category;
        // The minus sign keeps instalment names apart from category names in one hash: kind 37 is
        // stored under -37, while category 37 keeps the key 37.
        line.NameKey = instalment ? -kind : category;
        if (!m_lineNames.contains(line.NameKey))
            m_lineNames.insert(line.NameKey, row.Text(C::CName));
        // The bytes are copied into the shared buffer and the line remembers an offset. A pointer
        // would break when the buffer grows and moves.
        const QByteArrayView description = row.Utf8(C::Description);
        line.DescFrom = int(m_texts.size());
        line.DescSize = int(description.size());
        m_texts.append(description);
    }, then);
    // Rows may already have been stored when a read stops, so they are dropped rather than left as
    // a partial report.
    if (!read) {
        clear();
        return false;
    }
    // In the base currency at the prices of the window's thread, once the lines are in.
    const int base = BusiSetting() ? BusiSetting()->GetBaseCurrency() : 1;
    // Without a price memory the price is 1 and amounts pass over unchanged.
    TIdCache<long double> price([base](int object) { return PriceMemory() ? PriceMemory()->GetPrice(object, base) : 1.0L; });
    for (size_t i = 0; i < m_lines.size(); ++i) {
        TIncExpLine &line = m_lines[i];
        const long double p = price(line.TransObjectID);
        // At price 1 the amount is copied without a detour through floating point. Otherwise it is
        // rounded to a whole raw unit, by default with halves to even: 1.5 times 3 is 4.5 and
        // gives 4.
        line.LocalQuant = p == 1.0L ? line.Quant : qint64(std::nearbyintl(p * line.Quant));
    }
    return true;
}

void TIncExpItems::arrangeKeys(const TIncExpOrder &order)
{
    // From here on Description shows a blank text as "无", while the sorting still uses the stored
    // blank.
    m_blankIsNone = order.GroupByDescri;
    m_at.clear();
    // The test sees merged amounts: rows of 500 and -500 that became one line leave no item,
    // though the line itself stays in m_lines. It looks at the line's own amount, as the base
    // amount is not known yet.
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].Quant != 0)
            m_at.push_back(quint32(i));
    const auto fieldsOf = [this](quint32 i) {
        const TIncExpLine &l = m_lines[i];
        return TKeyFields{l.CType, l.AcctID, l.PersonID, l.FatherID, l.CategoryID, l.Day, l.Quant};
    };
    sortedKeys(
        m_at, order, fieldsOf, [this](quint32 i) { return Person(m_lines[i]); }, [this](quint32 i) { return storedDescription(m_lines[i]); },
        m_keys, m_groups, m_groupOf);
}

void TIncExpItems::sumItems()
{
    // One entry more than there are items, with 0 in front, so that a range starting at the first
    // item needs no special case. Without items the single 0 remains.
    m_sums.assign(m_keys.size() + 1, 0);
    for (size_t k = 0; k < m_keys.size(); ++k)
        m_sums[k + 1] = m_sums[k] + m_lines[m_keys[k].At].LocalQuant;
}

Currency TIncExpItems::SumBetween(int from, int to) const
{
    // Needs Load to have run and 0 <= from <= to <= Count(); equal bounds give 0. With amounts 5,
    // 3 and -2 the sums are 0, 5, 8, 6, and items 1 to 2 give 6 - 5 = 1.
    return Currency::fromRaw(m_sums[size_t(to)] - m_sums[size_t(from)]);
}

Currency TIncExpItems::RunSum(int k, int level) const
{
    // The scan only looks forward, so k must be the first item of its group for the sum to cover
    // the group. It stops at the first item that differs, which is enough because sorting puts
    // equal groups side by side. Level 3 compares kind, account and person.
    int end = k + 1;
    const TIncExpGroups &groups = Groups(k);
    while (end < Count() && std::equal(groups.begin(), groups.begin() + level, Groups(end).begin()))
        ++end;
    return SumBetween(k, end);
}

const QString &TIncExpItems::CName(const TIncExpLine &line) const
{
    // A static blank text lets the method return a reference even for an unknown key. A reference
    // into the hash does not outlast the next read, so copy the name if it must be kept longer.
    static const QString none;
    const auto it = m_lineNames.constFind(line.NameKey);
    return it == m_lineNames.constEnd() ? none : *it;
}

QString TIncExpItems::FatherCName(const TIncExpLine &line) const
{
    // Rows of debt instalments carry the kind's name in CName and no parent.
    return line.FatherID != 0 ? m_categoryNames(line.FatherID) : CName(line);
}

QString TIncExpItems::AcctName(const TIncExpLine &line) const
{
    return m_acctNames(line.AcctID);
}

QString TIncExpItems::Person(const TIncExpLine &line) const
{
    return m_personNames(line.PersonID);
}

QString TIncExpItems::Description(const TIncExpLine &line) const
{
    // Only a description of no bytes becomes "无"; one made of spaces is shown as it is stored.
    return line.DescSize == 0 && m_blankIsNone ? None : storedDescription(line);
}

QString TIncExpItems::storedDescription(const TIncExpLine &line) const
{
    return QString::fromUtf8(m_texts.constData() + line.DescFrom, line.DescSize);
}

RIncExpItem TIncExpItems::Record(const TIncExpLine &line) const
{
    RIncExpItem item;
    item.TransID = line.TransID;
    item.TransDate = QDate::fromJulianDay(line.Day);
    item.AcctID = line.AcctID;
    item.CategoryID = line.CategoryID;
    item.CType = line.CType;
    item.CName = CName(line);
    item.FatherID = line.FatherID;
    item.FatherCName = FatherCName(line);
    item.TransObjectID = line.TransObjectID;
    item.PersonID = line.PersonID;
    item.Person = Person(line);
    item.AcctName = AcctName(line);
    item.Quant = Currency::fromRaw(line.Quant);
    item.LocalQuant = Currency::fromRaw(line.LocalQuant);
    item.Description = Description(line);
    return item;
}

std::vector<RIncExpItem> ReadIncExpLines(const TReportSet &options, const TLineReader &reader)
{
    TIncExpItems items;
    // The result needs no check: a failed read leaves no lines, so the vector comes back empty,
    // just as for a range without any. As nothing is arranged, blank descriptions stay blank in
    // the records.
    items.Read(options, reader);
    std::vector<RIncExpItem> lines;
    lines.reserve(size_t(items.LineCount()));
    for (int i = 0; i < items.LineCount(); ++i)
        lines.push_back(items.Record(items.Line(i)));
    return lines;
}

void SortIncExpLines(std::vector<RIncExpItem> &lines, const TReportSet &options)
{
    std::vector<quint32> at(lines.size());
    // All lines take part, including those with amount 0 that arrangeKeys leaves out.
    std::iota(at.begin(), at.end(), 0u);
    const auto fieldsOf = [&lines](quint32 i) {
        const RIncExpItem &l = lines[i];
        return TKeyFields{l.CType, l.AcctID, l.PersonID, l.FatherID, l.CategoryID, l.TransDate.toJulianDay(), l.Quant.raw()};
    };
    std::vector<TIncExpKey> keys;
    std::vector<TIncExpGroups> groups;
    std::vector<int> groupOf;
    sortedKeys(
        at, TIncExpOrder(options), fieldsOf, [&lines](quint32 i) { return lines[i].Person; }, [&lines](quint32 i) { return lines[i].Description; },
        keys, groups, groupOf);
    std::vector<RIncExpItem> sorted;
    sorted.reserve(lines.size());
    // Each position stands in exactly one key, so a record is moved out once and none is lost.
    for (const TIncExpKey &key : keys)
        sorted.push_back(std::move(lines[key.At]));
    lines = std::move(sorted);
}

TIncExpLayout ArrangeIncExpColumns(const TReportSet &o)
{
    using L = TIncExpLayout;
    L layout;
    const double start[L::ColumnCount] = {109, 105, 66, 77, 133, 75, 56};
    double width[L::ColumnCount];
    for (int c = 0; c < L::ColumnCount; ++c) {
        width[c] = start[c];
        layout.Cols[c].Visible = true;
    }
    // The row levels are indented step by step. With detail and everything grouped, base is 5,
    // account 25, person 45, category 65, sub-category 80 and description 100. A level that is not
    // grouped takes no step, so the later ones move left.
    const double baseX = L::Left + (o.ListDetail ? 5 : 45);
    const double step = o.ListDetail ? 20 : 35;
    const double offset = o.ListDetail ? 10 : 45;
    double extra = 0, d = 0;
    QStringList heads;
    layout.LevelX[L::Base] = baseX;
    // A grouped column becomes a row level: its head is hidden and gives its room to the others.
    const auto grouped = [&](L::Column column, double room, const QString &head) {
        layout.Cols[column].Visible = false;
        width[column] = 0;
        extra += room;
        heads << head;
    };
    if (o.GroupByAcct) {
        d = step;
        layout.LevelX[L::AcctLevel] = baseX + d;
        grouped(L::Account, 60, QStringLiteral("账户"));
    } else {
        layout.Cols[L::Account].Visible = o.ListDetail;
    }
    if (o.GroupByPerson) {
        d += step;
        layout.LevelX[L::PersonLevel] = baseX + d;
        grouped(L::Person, 30, QStringLiteral("人员"));
    } else {
        layout.Cols[L::Person].Visible = o.ListDetail;
    }
    if (o.GroupByCategory) {
        d += step;
        layout.LevelX[L::CategoryLevel] = baseX + d;
        if (o.ListChild) {
            d += 15;
            layout.LevelX[L::SubLevel] = baseX + d;
        }
        grouped(L::Category, 60, QStringLiteral("收支类目"));
    } else {
        layout.Cols[L::Category].Visible = o.ListDetail;
    }
    if (o.GroupByDescri) {
        layout.LevelX[L::DescrLevel] = baseX + d + step;
        grouped(L::Description, 30, QStringLiteral("说明"));
    } else {
        layout.Cols[L::Description].Visible = o.ListDetail && o.Showdescribe;
    }
    layout.Cols[L::Date].Visible = o.ListDetail;
    // The date's room is not added to extra, so the other columns do not grow by it.
    if (!o.ListDetail)
        width[L::Date] = 0;
    layout.GroupHead = heads.join(QLatin1Char('/'));
    layout.GroupHeadX = L::Left + offset;

    double total = 0;
    for (double w : width)
        total += w;
    // Rounded to the nearest whole number, halves to even.
    const auto grow = [](double w, double share) { return w + std::nearbyint(share); };
    // True when all but the amount and the currency are down to width 0, that is without detail
    // and with all four groups. The larger divisor keeps the two from taking all the room: total
    // is 131 and extra 180, so the amount grows by 75 / 264 * 180, about 51, to 126, and the
    // currency by 38 to 94.
    if (total == width[L::Amount] + width[L::CurrencyName]) {
        for (int c : {int(L::Amount), int(L::CurrencyName)})
            width[c] = grow(width[c], width[c] / (total + 133) * extra);
    } else if (total > 0) {
        // Each column grows in proportion to its width. With detail and only the account grouped,
        // total is 512 and extra 60, so the description gets 133 / 512 * 60, about 16, and becomes
        // 149 wide.
        for (double &w : width)
            w = grow(w, w / total * extra);
    }
    // Columns are placed from the right edge leftwards, so the order of this list is their order
    // on the page from right to left. A hidden column takes no room, and those left of it move
    // right.
    double right = L::RightEdge;
    for (int c : {L::CurrencyName, L::Amount, L::Description, L::Date, L::Person, L::Category, L::Account}) {
        L::Col &col = layout.Cols[c];
        col.W = width[c];
        if (!col.Visible)
            continue;
        // Without detail a gap of 30 is left to the right of both columns. With all four groups
        // the currency starts at 708 - 30 - 94 = 584 and the amount at 584 - 30 - 126 = 428.
        if (!o.ListDetail && (c == L::CurrencyName || c == L::Amount))
            right -= 30;
        right -= col.W;
        col.X = right;
    }
    return layout;
}
