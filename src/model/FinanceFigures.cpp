#include "model/FinanceFigures.h"

#include <algorithm>
#include <cmath>

#include "model/Balance.h"
#include "model/DicList.h"
#include "model/DicTableUT.h"
#include "model/PriceMemory.h"
#include "model/ReportSet.h"
#include "model/Statistic.h"
#include "store/BusiSetting.h"
#include "store/Clock.h"

namespace {

constexpr int DebtAcct = 6;
constexpr int InsureAcct = 13;

int baseCurrency()
{
    return BusiSetting() ? BusiSetting()->GetBaseCurrency() : 1;
}

long double price(int from, int to)
{
    return PriceMemory() ? PriceMemory()->GetPrice(from, to) : 1.0L;
}

Currency valued(Currency amount, long double rate)
{
    return Currency::fromRaw(int64_t(std::nearbyintl(rate * amount.raw())));
}

Currency fromValue(double value)
{
    return Currency::fromRaw(int64_t(std::llround(value * 10000.0)));
}

// Whether an account takes part: not hidden, and an insurance policy only when kept as savings.
bool counts(int acctID, int acctType, bool hidden)
{
    if (hidden)
        return false;
    if (acctType != InsureAcct)
        return true;
    TLbQuery query;
    const QString asSave = query.GetSQLValue(QStringLiteral("select AsSave from TBInsure where AcctID=?"),
                                             QStringLiteral("AsSave"), {acctID});
    return asSave.isEmpty() || asSave.toInt() != 0;
}

} // namespace

TAssetTotals ComputeAssetTotals()
{
    TAssetTotals totals;
    TAcctObjBalance *balance = AcctObjBalance();
    if (!balance)
        return totals;
    const int base = baseCurrency();
    TDicList list;
    if (!list.QueryAccounts(QString(), 0, 0, QString(), true, false, false))
        return totals;
    for (TBaseQuery &q = list.Query(); !q.Eof(); q.Next()) {
        const int id = q.FieldByName(QStringLiteral("ID"))->AsInteger();
        const int kind = q.FieldByName(QStringLiteral("AcctType"))->AsInteger();
        if (!counts(id, kind, q.FieldByName(QStringLiteral("HideFlag"))->AsBoolean()))
            continue;
        const Currency own = fromValue(balance->GetAcctValue(id, true));
        const Currency value = fromValue(balance->ConvertToCurrency(id, base, own.toDouble()));
        if (value < Currency())
            totals.Debts += value;
        else if (kind == DebtAcct)
            totals.Claims += value;
        else
            totals.Assets += value;
    }
    return totals;
}

QString AssetKindName(int acctType)
{
    static const char16_t *const names[] = {u"",       u"现金",     u"活期",     u"信用卡",   u"个人支票", u"定期",
                                            u"债权",   u"重大资产", u"上市证券", u"非上市证券", u"开放式基金", u"家居物品",
                                            u"外汇交易", u"保险",   u"",         u"债务"};
    return acctType >= 0 && acctType <= 15 ? QString::fromUtf16(names[acctType]) : QString();
}

std::vector<TLegendNode> BuildAssetEntries(TAssetPie pie, bool groupByKind, const TReportSet *given)
{
    TReportSet options;
    if (given) {
        options.BeginDate = given->BeginDate;
        options.EndDate = given->EndDate;
        options.AcctSetString = given->AcctSetString;
        options.AcctTypeSetStr = given->AcctTypeSetStr;
        options.AcctTypeSet = given->AcctTypeSet;
    } else {
        options.EndDate = Clock::today();
    }
    TLbQuery query;
    TStatistic statistic(&query);
    const TSqlStatement balances = statistic.GetAcctBalanceSQL(options);
    std::vector<TLegendNode> entries;
    if (!query.OpenSQL(balances.Text, balances.Params))
        return entries;
    struct Row {
        int Acct, Kind, Currency_, Object;
        QString Name;
        bool Hidden;
        Currency Bala;
    };
    std::vector<Row> rows;
    for (; !query.Eof(); query.Next()) {
        const int acct = query.FieldByName(QStringLiteral("AcctId"))->AsInteger();
        rows.push_back({acct, query.FieldByName(QStringLiteral("AcctType"))->AsInteger(),
                        query.FieldByName(QStringLiteral("LocalCurr"))->AsInteger(),
                        query.FieldByName(QStringLiteral("TransObjectID"))->AsInteger(),
                        query.FieldByName(QStringLiteral("AcctName"))->AsString(), false,
                        query.FieldByName(QStringLiteral("Bala"))->AsCurrency()});
    }
    query.Close();
    // Hidden accounts and policies not kept as savings count nowhere.
    TLbQuery flags;
    for (Row &row : rows)
        row.Hidden = !counts(row.Acct, row.Kind,
                             flags.GetSQLValue(QStringLiteral("select HideFlag from TBStdAcct where ID=?"),
                                               QStringLiteral("HideFlag"), {row.Acct})
                                     .toInt() != 0);
    const int base = baseCurrency();
    const auto finish = [&](const Row &row, Currency total) {
        const bool debt = row.Kind == DebtAcct;
        const bool wanted = (pie == TAssetPie::Assets && !debt && total > Currency())
            || (pie == TAssetPie::Claims && debt && total > Currency()) || (pie == TAssetPie::Debts && total < Currency());
        if (!wanted)
            return;
        const QString name = groupByKind ? AssetKindName(row.Kind) : row.Name;
        const Currency amount = total < Currency() ? Currency() - total : total;
        if (groupByKind) {
            const auto same = std::find_if(entries.begin(), entries.end(), [&](const TLegendNode &e) { return e.Name == name; });
            if (same != entries.end()) {
                same->Amount += amount;
                return;
            }
        }
        entries.push_back({name, amount});
    };
    Currency total;
    for (size_t k = rows.size(); k-- > 0;) {
        const Row &row = rows[k];
        if (!row.Hidden)
            total += valued(valued(row.Bala, price(row.Object, row.Currency_)), price(row.Currency_, base));
        if (k == 0 || rows[k - 1].Acct != row.Acct) {
            if (!row.Hidden)
                finish(row, total);
            total = Currency();
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TLegendNode &a, const TLegendNode &b) { return a.Amount > b.Amount; });
    return entries;
}

std::vector<TLegendNode> PieSlices(const std::vector<TLegendNode> &entries)
{
    std::vector<TLegendNode> slices(entries.begin(), entries.begin() + std::min<size_t>(8, entries.size()));
    Currency rest;
    for (size_t i = 8; i < entries.size(); ++i)
        rest += entries[i].Amount;
    if (rest > Currency())
        slices.push_back({QStringLiteral("其它"), rest});
    return slices;
}

std::vector<TMonthCategory> MonthIncExpCategories(const QDate &today)
{
    TReportSet options;
    options.BeginDate = QDate(today.year(), today.month(), 1);
    options.EndDate = QDate(today.year(), today.month(), today.daysInMonth());
    TLbQuery query;
    TStatistic statistic(&query);
    const TSqlStatement summary = statistic.GetIncExpSummarySQL(options, false);
    std::vector<TMonthCategory> list;
    if (!query.OpenSQL(summary.Text, summary.Params))
        return list;
    const int base = baseCurrency();
    for (; !query.Eof(); query.Next()) {
        const int ctype = query.FieldByName(QStringLiteral("CType"))->AsInteger();
        const int father = query.FieldByName(QStringLiteral("FatherID"))->AsInteger();
        bool ok = false;
        const int acctCurrency = GetAcctCurrType(query.FieldByName(QStringLiteral("AcctID"))->AsInteger()).toInt(&ok);
        const Currency amount = valued(query.FieldByName(QStringLiteral("Cquant"))->AsCurrency(), price(ok ? acctCurrency : base, base));
        if (list.empty() || list.back().CType != ctype || list.back().FatherID != father) {
            TMonthCategory entry;
            entry.CType = ctype;
            entry.FatherID = father;
            entry.Name = DicTableList() ? DicPlainText(DicTableList()->GetCategoryDicTable().GetText(father)) : QString();
            list.push_back(entry);
        }
        list.back().Amount += amount;
    }
    return list;
}

void MonthIncExpTotals(const std::vector<TMonthCategory> &categories, Currency &income, Currency &expense)
{
    income = Currency();
    expense = Currency();
    for (const TMonthCategory &entry : categories) {
        if (entry.Amount >= Currency())
            income += entry.Amount;
        else
            expense += Currency() - entry.Amount;
    }
}
