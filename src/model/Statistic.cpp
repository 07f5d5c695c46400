#include "model/Statistic.h"

#include <QCollator>
#include <tuple>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "model/DicTableUT.h"
#include "model/IdCache.h"
#include "model/IntegerList.h"
#include "model/PriceMemory.h"
#include "store/BusiSetting.h"

namespace {

const QChar Chr4(4);

int baseCurrency()
{
    return BusiSetting() ? BusiSetting()->GetBaseCurrency() : 1;
}

// The currency of an account, the base currency when the account has no entry.
int acctCurrency(int acctID, int base)
{
    bool ok = false;
    const int currency = GetAcctCurrType(acctID).toInt(&ok);
    return ok ? currency : base;
}

QString padded(int value)
{
    return QString::number(value).rightJustified(10, QLatin1Char('0'));
}

bool isCurrencyObject(int objectID)
{
    return DicTableList() && DicTableList()->GetTransObjectDicTable().Currencies.IndexOfID(objectID) >= 0;
}

QString joinKinds(unsigned set)
{
    QStringList kinds;
    for (int kind = 1; kind <= 13; ++kind)
        if (set & (1u << kind))
            kinds << QString::number(kind);
    return kinds.join(QLatin1Char(','));
}

TFilterPair scope(const QString &text, const QString &none)
{
    const QString list = ParseIntegerList(text);
    return list.isEmpty() ? TFilterPair{QStringLiteral("not"), none} : TFilterPair{QString(), list};
}

// The kind, category name and top category of a line: a staged debt payment (37) is an expense and a
// staged withdrawal (38) an income, both under the kind's name.
const char *LineCType = "iif(e.TransType not in (37,38), f.CType, iif(e.TransType=37, 2, 1))";
const char *LineCName = "iif(e.TransType not in (37,38), f.CName, y.Name)";
const char *LineFather = "iif(e.TransType not in (37,38), iif(f.ID1=0, f.ID, f.ID1), 0)";
// The key of GetIncExpSQL's rows, in the order of the date index.
const char *IncExpKeys = "a.TransDate, a.TransID, a.AcctID, a.TransObjectID, a.CategoryID";

} // namespace

Currency ConvertAmount(Currency amount, int from, int to)
{
    const TPriceMemory *prices = PriceMemory();
    const long double price = prices ? prices->GetPrice(from, to) : 1.0L;
    return Currency::fromRaw(int64_t(std::nearbyintl(price * amount.raw())));
}

QString TFilterPair::Condition(const QString &column) const
{
    return QStringLiteral("%1 %2 in (%3)").arg(column, Word, List);
}

// ---- TStatistic ----

void TStatistic::PrepareFilters(const TReportSet &options)
{
    SecuTypes = options.SecuTypeStr;
    Acct = scope(options.AcctSetString, QStringLiteral("0"));
    Type = scope(options.AcctTypeSetStr, QStringLiteral("-1"));
    if (Type.Word == QLatin1String("not") && options.AcctTypeSet != 0 && !joinKinds(options.AcctTypeSet).isEmpty())
        Type = {QString(), joinKinds(options.AcctTypeSet)};
    Obj = scope(options.ObjSetStr, QStringLiteral("-1"));
    Category = scope(options.CategorySetStr, QStringLiteral("-1"));
    Person = scope(options.PersonSetStr, QStringLiteral("-1"));
}

QString TStatistic::AcctScope(const QString &alias) const
{
    return Acct.Condition(alias + QStringLiteral(".ID")) + QStringLiteral(" and ")
        + Type.Condition(alias + QStringLiteral(".AcctType")) + QStringLiteral(" and ") + alias + QStringLiteral(".CAcct=0");
}

TSqlStatement TStatistic::IncExpLines(const TReportSet &options, bool secondRange)
{
    PrepareFilters(options);
    // Over every account the lines are walked by date, each then joined to its account, object and
    // transaction in that order (the transactions come page after page); over chosen accounts,
    // account by account.
    const bool byDate = !Acct.Word.isEmpty();
    const QString join = byDate ? QStringLiteral("cross join") : QStringLiteral("join");
    const QString lines = byDate ? QStringLiteral("TBStatement as a cross join TBStdAcct as c")
                                 : QStringLiteral("TBStdAcct as c join TBStatement as a");
    const QString sql = QStringLiteral(
        "from %5 on a.AcctID=c.ID "
        "%6 TBStdTransObject as d on d.TransObjID=a.TransObjectID "
        "%6 TBTransaction as e on e.ID=a.TransID "
        "left join TBTransType as y on y.ID=e.TransType "
        "left join TBCategory as f on f.ID=a.CategoryID "
        "where %1 and iif(e.TransType not in (37,38), f.CType in (1,2), a.CategoryID>0) "
        "and a.TransDate>=?1 and a.TransDate<=?2 and d.ObjectTypeID=1 and %2 and %3 and %4")
                            .arg(AcctScope(QStringLiteral("c")), Obj.Condition(QStringLiteral("d.TransObjID")),
                                 Person.Condition(QStringLiteral("e.PersonID")),
                                 Category.Condition(QStringLiteral("a.CategoryID")), lines, join);
    const QDate begin = secondRange ? options.BeginDate2 : options.BeginDate;
    const QDate end = secondRange ? options.EndDate2 : options.EndDate;
    return {sql, {begin, end}};
}

// The lines of a transaction on one account, object and category are summed into one: grouped in
// the order the report reads them, which over every account is the order of the date index, so the
// lines are read once and neither grouped nor sorted apart.
TSqlStatement TStatistic::GetIncExpSQL(const TReportSet &options, bool secondRange)
{
    TSqlStatement s = IncExpLines(options, secondRange);
    const QString ctype = QLatin1String(LineCType), cname = QLatin1String(LineCName), father = QLatin1String(LineFather);
    const QString keys = QLatin1String(IncExpKeys);
    s.Text = QStringLiteral(
        "select e.TransType, a.AcctID, a.TransObjectID, a.TransID, a.TransDate, sum(a.Amount) as Quant, "
        "iif(sum(a.Amount)>0, sum(a.Amount), 0) as InQuant, iif(sum(a.Amount)<0, -sum(a.Amount), 0) as OutQuant, "
        "f.ID as cateID, e.PersonID, e.Description, %1 as CType, %2 as CName, %3 as FatherID, "
        "iif(e.TransType in (37,38), 0, f.ID) as CategoryID %4 group by %5 order by %5")
                 .arg(ctype, cname, father, s.Text, keys);
    return s;
}

// The same lines one by one, unsummed, in the order of GetIncExpSQL's keys: the lines of one key
// follow each other, and a reader that sums each run as it reads gets GetIncExpSQL's rows without the
// statement grouping them. CategoryID is the line's own; a line that is no debt instalment counts
// only with a category of income or expense, so it is also that category's.
TSqlStatement TStatistic::GetIncExpUnsummedSQL(const TReportSet &options, bool secondRange)
{
    TSqlStatement s = IncExpLines(options, secondRange);
    const QString ctype = QLatin1String(LineCType), cname = QLatin1String(LineCName), father = QLatin1String(LineFather);
    s.Text = QStringLiteral(
        "select e.TransType, a.AcctID, a.TransObjectID, a.TransID, a.TransDate, a.Amount, e.PersonID, e.Description, "
        "%1 as CType, %2 as CName, %3 as FatherID, a.CategoryID %4 order by %5")
                 .arg(ctype, cname, father, s.Text, QLatin1String(IncExpKeys));
    return s;
}

namespace {

// The category a line counts under: its own with ListChild, else its top category.
QString lineCategory(const TReportSet &options)
{
    return options.ListChild ? QStringLiteral("iif(e.TransType in (37,38), 0, f.ID)") : QLatin1String(LineFather);
}

// The price of an account's currency in the base currency.
long double acctPrice(int acctID, int base)
{
    const int currency = acctCurrency(acctID, base);
    return PriceMemory() ? PriceMemory()->GetPrice(currency, base) : 1.0L;
}

// The price in the base currency of each account's currency, as acctPrice finds it.
class TAcctPrices
{
public:
    explicit TAcctPrices(int base) : m_other(PriceMemory() ? PriceMemory()->GetPrice(base, base) : 1.0L)
    {
        if (TDicTableList *dics = DicTableList()) {
            const TDicTable &accounts = dics->GetAcctDicTable();
            for (int i = 0; i < accounts.GetCount(); ++i) {
                const int id = accounts.GetItem(i).ID;
                if (!m_prices.contains(id))
                    m_prices.insert(id, acctPrice(id, base));
            }
        }
    }
    // An account the dictionary lacks is one in the base currency.
    long double Of(int acctID) const { return m_prices.value(acctID, m_other); }

private:
    QHash<int, long double> m_prices;
    long double m_other;
};

// The key of a category: "<kind>,<top category>,<category>,<name>," with the ids padded, the name
// the category dictionary's (else the lines' own), four blanks before a subcategory's.
QString categoryKey(const TIncExpSum &sum)
{
    QString name = sum.CategoryID != 0 && DicTableList() ? DicTableList()->Categories.GetText(sum.CategoryID) : QString();
    if (name.isEmpty())
        name = sum.CName;
    return QString::number(sum.CType) + QLatin1Char(',') + padded(sum.FatherID) + QLatin1Char(',') + padded(sum.CategoryID)
        + QLatin1Char(',') + (sum.CategoryID != sum.FatherID ? QStringLiteral("    ") : QString()) + name + QLatin1Char(',');
}

// The columns of TStatistic::GetIncExpLinesSQL, in its order.
enum TLineColumn { CTypeColumn, PersonColumn, FatherColumn, CategoryColumn, AcctColumn, NameKindColumn,
                   NameCategoryColumn, NameColumn, AmountColumn };

// The ids of a group of lines.
struct TLineGroup {
    qint64 Person, CType, Father, Category, Acct;

    auto Ids() const { return std::tie(Person, CType, Father, Category, Acct); }
    bool operator==(const TLineGroup &other) const { return Ids() == other.Ids(); }
    bool operator<(const TLineGroup &other) const { return Ids() < other.Ids(); }
};

size_t qHash(const TLineGroup &g, size_t seed = 0)
{
    return qHashMulti(seed, g.Person, g.CType, g.Father, g.Category, g.Acct);
}

// Where a line's name comes from: the transaction kind of an instalment, else 0, and the line's
// category. Lines of one source have one name.
using TNameSource = std::pair<qint64, qint64>;

// SQLite's NOCASE order: ASCII letters without case, every other character as it stands.
bool lessWithoutCase(const QString &a, const QString &b)
{
    const auto fold = [](QChar c) { return c.unicode() < 128 ? c.toLower() : c; };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](QChar x, QChar y) { return fold(x) < fold(y); });
}

// What the lines of a group add up to: the values of its lines and the greatest of their names (as
// SQLite's max() finds it over a text without case).
struct TLineSum {
    qint64 Value = 0;
    QString Name;
    TNameSource Source{-1, -1}; // the source of the last line's name
};

// The groups of a statement's lines with their sums, in the order of the groups' ids.
using TLineGroups = std::vector<std::pair<TLineGroup, TLineSum>>;

// The lines of statements of GetIncExpLinesSQL added per group as they are read, each line counting
// Value(account, amount) (called where the lines are read), the groups of each statement apart;
// false when a statement fails.
bool sumLines(TStatistic &statistic, const std::vector<TSqlStatement> &statements, const std::function<qint64(int, qint64)> &value,
              std::vector<TLineGroups> &groups)
{
    std::vector<QHash<TLineGroup, TLineSum>> sums(statements.size());
    QHash<TNameSource, QString> names;
    groups.assign(statements.size(), {});
    const auto add = [&](int statement, const TBaseQuery::TRowValues &line) {
        const TLineGroup group{line.Integer(PersonColumn), line.Integer(CTypeColumn), line.Integer(FatherColumn),
                               line.Integer(CategoryColumn), line.Integer(AcctColumn)};
        TLineSum &sum = sums[size_t(statement)][group];
        sum.Value += value(int(group.Acct), line.Integer(AmountColumn));
        const TNameSource source{line.Integer(NameKindColumn), line.Integer(NameCategoryColumn)};
        if (source == sum.Source)
            return;
        auto name = names.find(source);
        if (name == names.end())
            name = names.insert(source, line.Text(NameColumn));
        if (sum.Source.first < 0 || lessWithoutCase(sum.Name, *name))
            sum.Name = *name;
        sum.Source = source;
    };
    const auto order = [&] {
        for (size_t i = 0; i < sums.size(); ++i) {
            groups[i].assign(sums[i].keyValueBegin(), sums[i].keyValueEnd());
            std::sort(groups[i].begin(), groups[i].end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        }
    };
    if (statistic.ReadLines(statements, add, order))
        return true;
    groups.assign(statements.size(), {});
    return false;
}

TIncExpSum incExpSum(const TLineGroup &group, const TLineSum &sum)
{
    return TIncExpSum{int(group.CType), int(group.Person), int(group.Father), int(group.Category), int(group.Acct),
                      sum.Name, Currency::fromRaw(sum.Value)};
}

} // namespace

// Over every account the lines are walked by the date index, neither grouped nor sorted in the book;
// a line of no category (a transfer's) is passed over before its transaction is looked up.
TSqlStatement TStatistic::GetIncExpLinesSQL(const TReportSet &options, bool secondRange)
{
    TSqlStatement s = IncExpLines(options, secondRange);
    s.Text = QStringLiteral("select %1 as CType, %2 as PersonID, %3 as FatherID, %4 as CategoryID, a.AcctID, "
                            "iif(e.TransType in (37,38), e.TransType, 0) as NameKind, a.CategoryID as NameCategory, "
                            "%5 as CName, a.Amount %6 and a.Amount<>0 and a.CategoryID<>0")
                 .arg(QLatin1String(LineCType), options.GroupByPerson ? QStringLiteral("e.PersonID") : QStringLiteral("0"),
                      QLatin1String(LineFather), lineCategory(options), QLatin1String(LineCName), s.Text);
    return s;
}

namespace {

// The sums of each statement's groups; empty lists when a statement fails.
std::vector<std::vector<TIncExpSum>> incExpSummaries(TStatistic &statistic, const std::vector<TSqlStatement> &statements)
{
    std::vector<TLineGroups> groups;
    sumLines(statistic, statements, [](int, qint64 amount) { return amount; }, groups);
    std::vector<std::vector<TIncExpSum>> lists(groups.size());
    for (size_t i = 0; i < groups.size(); ++i) {
        lists[i].reserve(groups[i].size());
        for (const auto &[group, sum] : groups[i])
            lists[i].push_back(incExpSum(group, sum));
    }
    return lists;
}

} // namespace

bool TStatistic::ReadLines(const std::vector<TSqlStatement> &statements, const TStatementRows &row, const std::function<void()> &then)
{
    if (Reader)
        return Reader(statements, row, then);
    for (size_t i = 0; i < statements.size(); ++i)
        if (!Query().ForEachRow(statements[i].Text, statements[i].Params,
                                [&row, i](const TBaseQuery::TRowValues &line) { row(int(i), line); }))
            return false;
    if (then)
        then();
    return true;
}

std::vector<TIncExpSum> TStatistic::GetIncExpSummary(const TReportSet &options, bool secondRange)
{
    return incExpSummaries(*this, {GetIncExpLinesSQL(options, secondRange)}).front();
}

TSqlStatement TStatistic::GetAcctCapitalSQL(const TReportSet &options)
{
    PrepareFilters(options);
    const bool chosen = Category.Word.isEmpty() && Category.List != QLatin1String("-1") && Category.List != QLatin1String("0");
    const QString categories = (chosen ? QStringLiteral("e.TransType in (1,2) and ") : QString())
        + Category.Condition(QStringLiteral("a.CategoryID"));
    const QString other = QStringLiteral("iif(e.AcctNo2<>a.AcctID, e.AcctNo2, iif(e.AcctNo1<>a.AcctID, e.AcctNo1, 0))");
    QString sql = QStringLiteral(
        "select a.AcctID, a.TransObjectID, a.TransID, a.TransDate, sum(a.Amount) as Amount, e.CategoryID, "
        "%1 as CAcct, e.TransType, y.Name as TransName, c.CurrType as AcctCurrType, c.AcctType, t.Name as AcctTypeName "
        "from TBStdAcct as c left join TBAcctType as t on t.ID=c.AcctType "
        "join TBStatement as a on a.AcctID=c.ID "
        "join TBStdTransObject as d on d.TransObjID=a.TransObjectID "
        "join TBTransaction as e on e.ID=a.TransID "
        "left join TBTransType as y on y.ID=e.TransType "
        "where %2 and c.AcctType in (1,2,3,4,8,9,10,12) and c.CAcct=0 "
        "and a.TransDate>=?1 and a.TransDate<=?2 and d.ObjectTypeID=1 and %3 and %4 and %5 "
        "group by c.AcctType, t.Name, c.CurrType, a.AcctID, a.TransObjectID, a.TransDate, a.TransID, e.TransType, "
        "y.Name, e.CategoryID, %1 "
        "order by c.AcctType, a.AcctID, a.TransDate, a.TransID, a.TransObjectID")
                      .arg(other, Acct.Condition(QStringLiteral("c.ID")), Obj.Condition(QStringLiteral("d.TransObjID")),
                           Person.Condition(QStringLiteral("e.PersonID")), categories);
    return {sql, {options.BeginDate, options.EndDate}};
}

TSqlStatement TStatistic::GetAcctIncExpSQL(int acctID, const QDate &beginDate, const QDate &endDate)
{
    TReportSet options;
    options.AcctSetString = QString::number(acctID);
    options.AcctTypeSetStr = QStringLiteral("1,2,3,4");
    options.AcctTypeSet = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4);
    options.BeginDate = beginDate;
    options.EndDate = endDate;
    options.ObjectKind = 1;
    return GetIncExpSQL(options, false);
}

TSqlStatement TStatistic::GetAcctBalanceSQL(const TReportSet &options)
{
    PrepareFilters(options);
    // A debt account (kind 6) has a balance per person; every other account one per object.
    const QString person = QStringLiteral("iif(f.AcctType=6, a.PersonID, 0)");
    QString sql = QStringLiteral(
        "select f.ID as AcctId, f.Name as AcctName, f.AcctType, f.CurrType as LocalCurr, %1 as PersonID, "
        "b.TransObjectID, sum(b.Amount) as Bala "
        "from TBStdAcct as f join TBStatement as b on f.ID=b.AcctID "
        "join TBTransaction as a on a.ID=b.TransID "
        "where %2 and f.Finished=0 and f.WriteOff=0 and %3 and %4 "
        "and b.TransDate>=?1 and b.TransDate<=?2 and %5 "
        "group by f.AcctType, f.ID, f.Name, f.CurrType, %1, b.TransObjectID "
        "order by f.AcctType, f.ID, %1, b.TransObjectID")
                      .arg(person, Acct.Condition(QStringLiteral("f.ID")), Type.Condition(QStringLiteral("f.AcctType")),
                           Obj.Condition(QStringLiteral("b.TransObjectID")), Person.Condition(QStringLiteral("a.PersonID")));
    return {sql, {options.BeginDate, options.EndDate}};
}

std::vector<TCompareEntry> TStatistic::GetCompareIncExpList(const TReportSet &options)
{
    std::vector<TCompareEntry> list;
    QHash<QString, size_t> index;
    const int base = baseCurrency();
    TIdCache<int> currency([base](int acctID) { return acctCurrency(acctID, base); });
    // Both ranges in one read.
    const std::vector<std::vector<TIncExpSum>> ranges =
        incExpSummaries(*this, {GetIncExpLinesSQL(options, false), GetIncExpLinesSQL(options, true)});
    for (bool second : {false, true}) {
        for (const TIncExpSum &sum : ranges[second]) {
            const QString key = categoryKey(sum);
            const Currency amount = ConvertAmount(sum.Amount, currency(sum.AcctID), base);
            auto it = index.find(key);
            if (it == index.end()) {
                it = index.insert(key, list.size());
                list.push_back(TCompareEntry{key, Currency(), Currency()});
            }
            (second ? list[*it].Second : list[*it].First) += amount;
        }
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(list.begin(), list.end(),
                     [&](const TCompareEntry &a, const TCompareEntry &b) { return collator.compare(a.Key, b.Key) < 0; });
    return list;
}

// Each line is converted into hundredths of the base currency and truncated toward zero on its own
// (raw units are ten-thousandths; a line of an account in the base currency is only truncated)
// before the lines are added per key and account.
std::vector<TMonthAvgEntry> TStatistic::GetMonthAvgList(const TReportSet &options)
{
    // The prices are taken before the lines are read, where they may be read on another thread.
    const TAcctPrices prices(baseCurrency());
    const auto hundredths = [&prices](int acct, qint64 amount) {
        const long double p = prices.Of(acct);
        return p == 1.0L ? amount / 100 : qint64(std::truncl(p * amount / 100));
    };
    std::vector<TLineGroups> read;
    if (!sumLines(*this, {GetIncExpLinesSQL(options, false)}, hundredths, read))
        return {};
    const TLineGroups &groups = read.front();
    // The accounts of a key add up into its entry.
    std::vector<TMonthAvgEntry> list;
    QHash<QString, size_t> index;
    for (const auto &[group, sum] : groups) {
        const QString owner = options.GroupByPerson ? padded(int(group.Person)) : QStringLiteral("0");
        const QString key = owner + QLatin1Char(',') + categoryKey(incExpSum(group, sum));
        auto it = index.find(key);
        if (it == index.end()) {
            index.insert(key, list.size());
            list.push_back({key, sum.Value});
        } else {
            list[*it].Hundredths += sum.Value;
        }
    }
    const QDate &b = options.BeginDate, &e = options.EndDate;
    const qint64 months = (qint64(e.year()) * 12 + e.month()) - (qint64(b.year()) * 12 + b.month()) + 1;
    if (months >= 1)
        for (TMonthAvgEntry &entry : list)
            entry.Hundredths /= months;
    return list;
}

// ---- TBudgetQuery ----

QString TBudgetQuery::BudgetExpression(const QDate &beginDate, const QDate &endDate)
{
    const QDate first(beginDate.year(), beginDate.month(), 1);
    const QDate last(endDate.year(), endDate.month(), endDate.daysInMonth());
    std::vector<std::pair<int, int>> terms; // month, times
    for (QDate m = first; m <= last; m = m.addMonths(1)) {
        auto it = std::find_if(terms.begin(), terms.end(), [&](const auto &t) { return t.first == m.month(); });
        if (it != terms.end())
            ++it->second;
        else
            terms.emplace_back(m.month(), 1);
    }
    QStringList parts;
    for (const auto &[month, times] : terms)
        parts << QStringLiteral(" Sum%1*%2").arg(month).arg(times);
    return parts.join(QLatin1Char('+'));
}

int TBudgetQuery::Run(int budgetID, int year, int month, std::vector<BudgetActualRecord> &list)
{
    list.clear();
    Options.CategorySetStr.clear();
    Options.BeginDate = QDate(year, month, 1);
    Options.EndDate = QDate(year, month, Options.BeginDate.daysInMonth());
    Options.GroupDateSect = 0;
    const QString stored = Query().GetSQLValue(QStringLiteral("select CurrTypeID from TBBudget where ID=?"),
                                               QStringLiteral("CurrTypeID"), {budgetID});
    const int currency = stored.toInt() > 0 ? stored.toInt() : baseCurrency();
    if (!Options.BeginDate.isValid())
        return currency;

    PrepareFilters(Options);
    const bool children = Options.ListChild;
    const QString top = QStringLiteral("iif(a.ID1=0, a.ID, a.ID1)");
    const QString x = children ? QStringLiteral("a.ID") : top;
    const QString order = children ? QStringLiteral("iif(a.ID1=0, a.ID, a.ID1), a.ID1, a.ID") : top + QStringLiteral(", a.ID1");
    const QString budgetSql = QStringLiteral(
        "select a.ID as categoryID, a.ID1, %1 as TopID, a.CName, a.CType, %2 as BudgetSum from TBCategory as a "
        "left join (select * from TBBudgetItem where BudgetID=?1) as b on a.ID=b.CategoryID "
        "where %3 and a.CName<>'' %4 order by a.CType desc, %5")
                                  .arg(x, BudgetExpression(Options.BeginDate, Options.EndDate),
                                       Category.Condition(QStringLiteral("a.ID")),
                                       children ? QString() : QStringLiteral("and a.ID1=0"), order);
    const QString actualSql = QStringLiteral(
        "select %1 as categoryID, c.TransObjectID, sum(c.Amount) as ActualAMT "
        "from TBStdAcct as d join TBStatement as c on d.ID=c.AcctID left join TBCategory as a on a.ID=c.CategoryID "
        "where %2 and %3 and c.TransDate>=?1 and c.TransDate<=?2 and c.CategoryID<>0 "
        "group by a.CType, %1, c.TransObjectID order by a.CType desc, %1, c.TransObjectID")
                                  .arg(x, AcctScope(QStringLiteral("d")), Category.Condition(QStringLiteral("a.ID")));
    TBaseQuery &rows = Query();
    rows.SetFiltered(false);
    if (!rows.OpenSQL(budgetSql, {budgetID}) || !ActualQuery.OpenSQL(actualSql, {Options.BeginDate, Options.EndDate}))
        return currency;

    // The actual amounts by category, in the budget's currency; objects that are no currency are left out.
    std::map<int, Currency> actual;
    for (; !ActualQuery.Eof(); ActualQuery.Next()) {
        const int object = ActualQuery.FieldByName(QStringLiteral("TransObjectID"))->AsInteger();
        if (isCurrencyObject(object))
            actual[ActualQuery.FieldByName(QStringLiteral("categoryID"))->AsInteger()] +=
                ConvertAmount(ActualQuery.FieldByName(QStringLiteral("ActualAMT"))->AsCurrency(), object, currency);
    }
    ActualQuery.Close();

    const auto record = [&](bool child) {
        const int id = rows.FieldByName(QStringLiteral("categoryID"))->AsInteger();
        return BudgetActualRecord{id, rows.FieldByName(QStringLiteral("CName"))->AsString() + (child ? QString(Chr4) : QString()),
                                  rows.FieldByName(QStringLiteral("CType"))->AsInteger(), actual[id],
                                  rows.FieldByName(QStringLiteral("BudgetSum"))->AsCurrency()};
    };
    const auto shown = [](const BudgetActualRecord &r) { return !r.Budget.isZero() || !r.Actual.isZero(); };
    while (!rows.Eof()) {
        BudgetActualRecord parent = record(false);
        std::vector<BudgetActualRecord> subs;
        for (rows.Next(); children && !rows.Eof()
             && rows.FieldByName(QStringLiteral("ID1"))->AsInteger() == parent.CategoryID;
             rows.Next()) {
            BudgetActualRecord sub = record(true);
            parent.Actual += sub.Actual;
            if (shown(sub))
                subs.push_back(sub);
        }
        if (shown(parent))
            list.push_back(parent);
        list.insert(list.end(), subs.begin(), subs.end());
    }
    rows.Close();
    return currency;
}
