#pragma once
// The lines of the daily income and expense report: read from the statistics' income and expense
// statement with the names the report shows, sorted by the report's groups, summed per group in the
// base currency, and the column layout of the report's template.

#include <QDate>
#include <QHash>
#include <QByteArray>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "model/IdCache.h"
#include "model/ReportSet.h"
#include "model/Statistic.h"
#include "store/Currency.h"

class TBaseQuery;
class TField;

// The fields of an open query by name, each looked up once (the reports read thousands of rows).
class TQueryFields
{
public:
    explicit TQueryFields(TBaseQuery &query) : m_query(query) {}
    TField *operator()(const char *name);

private:
    TBaseQuery &m_query;
    QHash<const char *, TField *> m_fields;
};

// One line of the report.
struct RIncExpItem {
    int TransID = 0;
    QDate TransDate;
    int AcctID = 0;
    int CategoryID = 0;
    int CType = 0;
    QString CName;
    int FatherID = 0;
    QString FatherCName;
    int TransObjectID = 0;
    int PersonID = 0;
    QString Person;   // "无" without one
    QString AcctName; // "无" without one
    Currency Quant;   // in the line's currency, signed (income positive)
    Currency LocalQuant; // in the base currency
    QString Description;
};

// An amount of a currency in the book's base currency.
Currency ToLocalAmount(int objectID, Currency amount);
// "收入", "支出", "投资", "其他" for the kinds 1 to 4; "" for the others.
QString CategoryKindText(int cType);

// One line of the report as read, compact: its ids, day and amounts, and where its description's
// bytes lie in the list's text buffer. Its names are looked up per id when its row is laid out.
struct TIncExpLine {
    qint64 Quant = 0;      // in the line's currency, fixed point, signed (income positive)
    qint64 LocalQuant = 0; // in the base currency
    int TransID = 0, Day = 0, AcctID = 0, CategoryID = 0, CType = 0, FatherID = 0, TransObjectID = 0, PersonID = 0;
    int NameKey = 0; // the category, or minus the kind of a debt instalment: the key of CName
    int DescFrom = 0, DescSize = 0;
};

// A line's place in the report: its groups, then (within them) its date, amount and read position,
// which keeps the order stable. A group row covers the lines that share the groups up to its level
// with its first line.
struct TIncExpKey {
    enum Level { Kind = 1, Acct, Person, Father, Own, Category, Description, LevelCount = Description };
    int Group = 0; // the rank of its groups among the items'
    quint32 At = 0;
};
// The groups of a line, compared in turn (those the options do not ask for stay 0): CType, AcctID,
// the person's rank (persons of one name share it), FatherID, 1 for a line of a sub-category under a
// listed parent, CategoryID, the description's rank.
using TIncExpGroups = std::array<int, TIncExpKey::LevelCount>;

// Values kept in blocks that stay where they are as more are added (none is moved, only the memory
// used is touched), and kept for the next fill.
template <typename T>
class TBlockList
{
public:
    void clear() { m_count = 0; }
    bool empty() const { return m_count == 0; }
    size_t size() const { return m_count; }
    T &operator[](size_t i) { return m_blocks[i / BlockSize][i % BlockSize]; }
    const T &operator[](size_t i) const { return m_blocks[i / BlockSize][i % BlockSize]; }
    T &back() { return (*this)[m_count - 1]; }
    T &emplace_back()
    {
        if (m_count == m_blocks.size() * BlockSize)
            m_blocks.push_back(std::make_unique_for_overwrite<T[]>(BlockSize));
        T &value = (*this)[m_count++];
        value = T();
        return value;
    }

private:
    static constexpr size_t BlockSize = 4096;
    std::vector<std::unique_ptr<T[]>> m_blocks;
    size_t m_count = 0;
};

struct TIncExpOrder;

// The report's lines: read once in the statement's order, then arranged behind a sorted index in
// the report's order with their running sums, so that every group row's sum is a difference of two.
class TIncExpItems
{
public:
    TIncExpItems();

    // The income and expense lines of the options' first range, those of one transaction, account,
    // object and category summed, in the statement's order (zero amounts included), read by Reader
    // (on the book's own connection when it is empty); false, with no lines, when the read stopped
    // or failed.
    bool Read(const TReportSet &options, const TLineReader &reader = {});
    int LineCount() const { return int(m_lines.size()); }
    const TIncExpLine &Line(int i) const { return m_lines[size_t(i)]; }

    // The lines read, then the items arranged where the lines are read (on the reader's thread): the
    // lines whose amount is not 0, sorted by kind, then the groups the options ask for (persons of
    // one name together, a parent category's own lines before its sub-categories' when those are
    // listed), then date and amount when SortByDate and SortBySum are set. False, with no items,
    // when the read stopped or failed.
    bool Load(const TReportSet &options, const TLineReader &reader = {});
    int Count() const { return int(m_keys.size()); }
    const TIncExpLine &Item(int k) const { return m_lines[m_keys[size_t(k)].At]; }
    const TIncExpGroups &Groups(int k) const { return m_groups[size_t(m_keys[size_t(k)].Group)]; }
    // The base-currency sum of the items from..to-1; of the items from k on that share the groups up
    // to level with item k.
    Currency SumBetween(int from, int to) const;
    Currency RunSum(int k, int level) const;

    // The names of a line: its category's (or the instalment kind's), its parent's (the own name of
    // a line without one), its account's and person's ("无" when blank), its description ("无" when
    // blank and the items were arranged by description).
    const QString &CName(const TIncExpLine &line) const;
    QString FatherCName(const TIncExpLine &line) const;
    QString AcctName(const TIncExpLine &line) const;
    QString Person(const TIncExpLine &line) const;
    QString Description(const TIncExpLine &line) const;
    // The line as a record with its names.
    RIncExpItem Record(const TIncExpLine &line) const;

private:
    void clear();
    bool readLines(const TReportSet &options, const TLineReader &reader, const std::function<void()> &then);
    // The items' keys in the report's order (any thread), then their running sums (once the base
    // amounts are known).
    void arrangeKeys(const TIncExpOrder &order);
    void sumItems();
    // The description as the book holds it: the items are sorted by it (a blank one first).
    QString storedDescription(const TIncExpLine &line) const;

    TBlockList<TIncExpLine> m_lines;
    QByteArray m_texts;                 // the descriptions' UTF-8 bytes, one after the other
    QHash<int, QString> m_lineNames;    // CName per NameKey
    // The persons' names are all taken before a read, so that the items can be arranged on any thread.
    mutable TIdCache<QString> m_categoryNames, m_acctNames, m_personNames;
    bool m_blankIsNone = false;
    std::vector<quint32> m_at;   // the lines that are items, in read order
    std::vector<int> m_groupOf;  // their groups' ids before they are sorted
    std::vector<TIncExpKey> m_keys;
    std::vector<TIncExpGroups> m_groups;
    std::vector<qint64> m_sums; // m_sums[k]: the sum of the items before k
};

// The income and expense lines of the options' first range with their names and base amounts, in
// the statement's order (zero amounts included), read as TIncExpItems::Read reads them.
std::vector<RIncExpItem> ReadIncExpLines(const TReportSet &options, const TLineReader &reader = {});
// Sorts the lines as TIncExpItems arranges its items. The sort is stable.
void SortIncExpLines(std::vector<RIncExpItem> &lines, const TReportSet &options);

// The column layout of the report: the x positions of the six row levels and the seven columns
// (account, category, person, date, description, amount, currency) with their widths, in template
// units from the page's left margin.
struct TIncExpLayout {
    enum Column { Account, Category, Person, Date, Description, Amount, CurrencyName, ColumnCount };
    enum Level { Base, AcctLevel, PersonLevel, CategoryLevel, SubLevel, DescrLevel, LevelCount };
    static constexpr double Left = 0, RightEdge = 708, Width = 710;

    struct Col {
        bool Visible = false;
        double X = 0;
        double W = 0;
    };
    Col Cols[ColumnCount];
    double LevelX[LevelCount] = {};
    QString GroupHead; // "账户/人员/收支类目/说明" as grouped; empty: no group head
    double GroupHeadX = 0;
};
TIncExpLayout ArrangeIncExpColumns(const TReportSet &options);
