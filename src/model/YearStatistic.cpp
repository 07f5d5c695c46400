#include "model/YearStatistic.h"

#include <atomic>

#include "model/PriceMemory.h"
#include "store/BusiSetting.h"

namespace {

std::atomic<int> reads{0};

// The converted amount of one line: its amount times the price of its currency, rounded (SQLite's
// round() takes halves away from zero, as llround does).
QString convertedLine(TBaseQuery &query, SqlParams &params)
{
    const int base = BusiSetting() ? BusiSetting()->GetBaseCurrency() : 1;
    QString price = QStringLiteral("case a.TransObjectID");
    if (query.OpenSQL(QStringLiteral("select TransObjID from TBStdTransObject where ObjectTypeID=1 order by TransObjID"))) {
        for (; !query.Eof(); query.Next()) {
            const int currency = query.Fields(0)->AsInteger();
            const double value = PriceMemory() ? double(PriceMemory()->GetPrice(currency, base)) : 1.0;
            params.push_back(currency);
            params.push_back(value);
            price += QStringLiteral(" when ?%1 then ?%2").arg(params.size() - 1).arg(params.size());
        }
        query.Close();
    }
    price += QStringLiteral(" else 1.0 end");
    return QStringLiteral("cast(round(a.Amount * (%1)) as integer)").arg(price);
}

} // namespace

TSqlStatement TYearStatistic::GetYearStatSQL(const TReportSet &options)
{
    TSqlStatement s = IncExpLines(options, false);
    const QString converted = convertedLine(Query(), s.Params);
    s.Text = QStringLiteral(
        "select iif(e.TransType not in (37,38), f.CType, iif(e.TransType=37, 2, 1)) as CType, e.PersonID as PersonID, "
        "iif(e.TransType not in (37,38), iif(f.ID1=0, f.ID, f.ID1), 0) as FatherID, "
        "iif(e.TransType in (37,38), 0, f.ID) as CategoryID, "
        "max(iif(e.TransType not in (37,38), f.CName, y.Name)) as CName, "
        "cast(substr(a.TransDate, 6, 2) as integer) as Month, sum(%1) as Amount, "
        "sum(iif(a.Amount>0, %1, 0)) as Income %2 and a.Amount<>0 "
        "group by 1, 2, 3, 4, 6 order by 1, 2, 3, 4, 6")
                 .arg(converted, s.Text);
    return s;
}

std::vector<TYearStatRow> TYearStatistic::GetYearStatRows(const TReportSet &options)
{
    ++reads;
    std::vector<TYearStatRow> rows;
    const TSqlStatement s = GetYearStatSQL(options);
    TBaseQuery &q = Query();
    if (!q.OpenSQL(s.Text, s.Params))
        return rows;
    for (; !q.Eof(); q.Next()) {
        TYearStatRow row;
        row.CType = q.Fields(0)->AsInteger();
        row.PersonID = q.Fields(1)->AsInteger();
        row.FatherID = q.Fields(2)->AsInteger();
        row.CategoryID = q.Fields(3)->AsInteger();
        row.CName = q.Fields(4)->AsString();
        row.Month = q.Fields(5)->AsInteger();
        row.Amount = Currency::fromRaw(q.Fields(6)->AsInt64());
        row.Income = Currency::fromRaw(q.Fields(7)->AsInt64());
        // A converted line keeps the sign of its amount, so the expense is what the income exceeds
        // the sum by (each line converted once).
        row.Expense = row.Income - row.Amount;
        rows.push_back(row);
    }
    q.Close();
    return rows;
}

int TYearStatistic::Reads()
{
    return reads;
}
