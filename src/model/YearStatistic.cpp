#include "model/YearStatistic.h"

#include <QHash>
#include <algorithm>
#include <atomic>
#include <tuple>

#include "model/DicTableUT.h"
#include "model/PriceMemory.h"
#include "store/BusiSetting.h"

namespace {

std::atomic<int> reads{0};

// The converted amount of one line: its amount times the price of its currency, rounded (SQLite's
// round() takes halves away from zero, as llround does). The currencies are the dictionary's (the
// book's currency objects), so that nothing is read from the book before the lines.
QString convertedLine(SqlParams &params)
{
    const int base = BusiSetting() ? BusiSetting()->GetBaseCurrency() : 1;
    QString price = QStringLiteral("case a.TransObjectID");
    if (TDicTableList *dics = DicTableList()) {
        const TDicTable &currencies = dics->GetTransObjectDicTable().Currencies;
        for (int i = 0; i < currencies.GetCount(); ++i) {
            const int currency = currencies.GetItem(i).ID;
            const double value = PriceMemory() ? double(PriceMemory()->GetPrice(currency, base)) : 1.0;
            params.push_back(currency);
            params.push_back(value);
            price += QStringLiteral(" when ?%1 then ?%2").arg(params.size() - 1).arg(params.size());
        }
    }
    price += QStringLiteral(" else 1.0 end");
    return QStringLiteral("cast(round(a.Amount * (%1)) as integer)").arg(price);
}

} // namespace

// A line of no category (a transfer's) is passed over before its transaction is looked up.
TSqlStatement TYearStatistic::GetYearStatSQL(const TReportSet &options)
{
    TSqlStatement s = IncExpLines(options, false);
    const QString converted = convertedLine(s.Params);
    s.Text = QStringLiteral(
        "select iif(e.TransType not in (37,38), f.CType, iif(e.TransType=37, 2, 1)) as CType, e.PersonID as PersonID, "
        "iif(e.TransType not in (37,38), iif(f.ID1=0, f.ID, f.ID1), 0) as FatherID, "
        "iif(e.TransType in (37,38), 0, f.ID) as CategoryID, "
        "cast(substr(a.TransDate, 6, 2) as integer) as Month, %1 as Amount, a.Amount>0 as Income, "
        "iif(e.TransType not in (37,38), f.CName, y.Name) as CName %2 and a.Amount<>0 and a.CategoryID<>0")
                 .arg(converted, s.Text);
    return s;
}

namespace {

// The columns of the year's lines, in the statement's order.
enum TYearLineColumn { CTypeColumn, PersonColumn, FatherColumn, CategoryColumn, MonthColumn, AmountColumn, IncomeColumn,
                       NameColumn };

// The keys of the rows: kind, person, top category, category and month.
struct TYearKey {
    qint64 CType, Person, Father, Category, Month;

    auto Ids() const { return std::tie(CType, Person, Father, Category, Month); }
    bool operator==(const TYearKey &other) const { return Ids() == other.Ids(); }
};

size_t qHash(const TYearKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.CType, k.Person, k.Father, k.Category, k.Month);
}

auto rowIds(const TYearStatRow &r) { return std::tie(r.CType, r.PersonID, r.FatherID, r.CategoryID, r.Month); }

} // namespace

// The lines are added into their rows as they are read, without grouping them in the book. The
// lines of one row share their name: a category's own (its id is in the key), or for category 0 the
// name of the instalment kind its CType stands for.
std::vector<TYearStatRow> TYearStatistic::GetYearStatRows(const TReportSet &options)
{
    ++reads;
    std::vector<TYearStatRow> rows;
    QHash<TYearKey, size_t> index;
    const bool read = ReadLines({GetYearStatSQL(options)}, [&](int, const TBaseQuery::TRowValues &line) {
        const TYearKey key{line.Integer(CTypeColumn), line.Integer(PersonColumn), line.Integer(FatherColumn),
                           line.Integer(CategoryColumn), line.Integer(MonthColumn)};
        auto it = index.find(key);
        if (it == index.end()) {
            it = index.insert(key, rows.size());
            TYearStatRow row;
            row.CType = int(key.CType);
            row.PersonID = int(key.Person);
            row.FatherID = int(key.Father);
            row.CategoryID = int(key.Category);
            row.Month = int(key.Month);
            row.CName = line.Text(NameColumn);
            rows.push_back(row);
        }
        TYearStatRow &row = rows[*it];
        const Currency amount = Currency::fromRaw(line.Integer(AmountColumn));
        row.Amount += amount;
        // A converted line keeps the sign of its amount.
        if (line.Integer(IncomeColumn) != 0)
            row.Income += amount;
        else
            row.Expense -= amount;
    });
    if (!read)
        return {};
    std::sort(rows.begin(), rows.end(), [](const TYearStatRow &a, const TYearStatRow &b) { return rowIds(a) < rowIds(b); });
    return rows;
}

int TYearStatistic::Reads()
{
    return reads;
}
