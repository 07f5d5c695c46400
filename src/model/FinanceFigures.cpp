/*
 * Turns account balances and category sums into base-currency figures. The totals take one value
 * per account from the balance cache, while the pies value each trade object by itself, collecting
 * rows from the cache or from the statistic's query and folding them per account. That folding
 * compares neighbouring rows, so both sources have to keep an account's rows together. The month
 * figures are folded from neighbouring summary rows in the same way, and MonthIncExpTotals then
 * splits them by sign.
 */
#include "model/FinanceFigures.h"

#include <algorithm>
#include <cmath>
#include <map>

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
    // Rounds to a whole raw unit, so an amount valued in two steps is rounded twice.
    return Currency::fromRaw(int64_t(std::nearbyintl(rate * amount.raw())));
}

Currency fromValue(double value)
{
    // Raw amounts count ten-thousandths: 12.5 becomes 125000. Rounding instead of truncating keeps
    // a product that falls just short of a whole number from losing a unit.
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
    // An empty answer counts the policy in; only a text that reads as 0 leaves it out.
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
        // The sign is tested before the kind, so a debt account below zero goes to Debts and not
        // to Claims. Accounts of 1000 and -200 and a debt account of 300 give Assets 1000, Debts
        // -200 and Claims 300; as Debts stays negative, Net() is a plain sum, 1100.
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
    // The bounds match the 16 entries of the table; a kind added to it needs the upper bound moved
    // too.
    return acctType >= 0 && acctType <= 15 ? QString::fromUtf16(names[acctType]) : QString();
}

namespace {

// One balance of a pie: an account's quantity of one trade object (a debt account's per person).
struct TPieBalance {
    int Acct = 0;
    Currency Bala;
    int Object = 0;
};

// An account as the pies see it.
struct TPieAccount {
    QString Name;
    int Kind = 0;
    int Currency_ = 0;
    bool Counts = true; // neither hidden nor a policy without savings value
};

// The open accounts (neither finished nor written off) by id, in the statistic's order: kind, then id.
std::vector<std::pair<int, TPieAccount>> pieAccounts()
{
    std::vector<std::pair<int, TPieAccount>> accounts;
    TLbQuery query;
    if (!query.OpenSQL(QStringLiteral("select ID, Name, AcctType, CurrType, HideFlag from TBStdAcct"
                                      " where Finished=0 and WriteOff=0 order by AcctType, ID")))
        return accounts;
    std::vector<bool> hidden;
    for (; !query.Eof(); query.Next()) {
        TPieAccount account;
        const int id = query.Fields(0)->AsInteger();
        account.Name = query.Fields(1)->AsString();
        account.Kind = query.Fields(2)->AsInteger();
        account.Currency_ = query.Fields(3)->AsInteger();
        hidden.push_back(query.Fields(4)->AsInteger() != 0);
        accounts.emplace_back(id, account);
    }
    query.Close();
    // counts() runs a query of its own for an insurance policy, so it is called only after the
    // account query is closed; the hide flags wait in a list parallel to the accounts until then.
    for (size_t k = 0; k < accounts.size(); ++k)
        accounts[k].second.Counts = counts(accounts[k].first, accounts[k].second.Kind, hidden[k]);
    return accounts;
}

// The balances of the statistic's query (per account, person and object), in its order.
std::vector<TPieBalance> bookBalances(const TReportSet &options)
{
    std::vector<TPieBalance> rows;
    TLbQuery query;
    TStatistic statistic(&query);
    const TSqlStatement balances = statistic.GetAcctBalanceSQL(options);
    // A query that cannot be opened gives no rows, and the pie built from them is empty.
    if (!query.OpenSQL(balances.Text, balances.Params))
        return rows;
    const TField *acct = query.FieldByName(QStringLiteral("AcctId"));
    const TField *object = query.FieldByName(QStringLiteral("TransObjectID"));
    const TField *bala = query.FieldByName(QStringLiteral("Bala"));
    for (; !query.Eof(); query.Next())
        rows.push_back({acct->AsInteger(), bala->AsCurrency(), object->AsInteger()});
    return rows;
}

// The options of the pies without given ones: every account, the dates up to today.
TReportSet upToToday()
{
    TReportSet options;
    options.EndDate = Clock::today();
    return options;
}

// The balances up to today from the balance cache, in the statistic's order. The cache holds one
// sum per account and object; a debt account's balance per person (each valued on its own) is asked
// of the book, for the debt accounts alone.
std::vector<TPieBalance> cachedBalances(TAcctObjBalance &cache, const std::vector<std::pair<int, TPieAccount>> &accounts)
{
    QStringList debtAccounts;
    for (const auto &[id, account] : accounts)
        if (account.Kind == DebtAcct)
            debtAccounts << QString::number(id);
    std::vector<TPieBalance> debts;
    // Without debt accounts the book must not be asked: options with an empty account set stand
    // for every account, and all balances would be read.
    if (!debtAccounts.isEmpty()) {
        TReportSet options = upToToday();
        options.AcctSetString = debtAccounts.join(QLatin1Char(','));
        debts = bookBalances(options);
    }
    std::vector<TPieBalance> rows;
    auto debt = debts.cbegin();
    for (const auto &[id, account] : accounts) {
        if (account.Kind == DebtAcct) {
            // A merge of two lists in the same order: the iterator only moves forward and stops at
            // the first row of another account. A debt account without rows takes nothing and
            // leaves the iterator for the next one. If the orders differed, the iterator would
            // stick and later debts would be lost.
            for (; debt != debts.cend() && debt->Acct == id; ++debt)
                rows.push_back(*debt);
            continue;
        }
        for (const TAcctObjBalanceItem *item : cache.AcctItems(id))
            rows.push_back({id, item->TodaySum, item->ObjID});
    }
    return rows;
}

} // namespace

std::vector<TLegendNode> BuildAssetEntries(TAssetPie pie, bool groupByKind, const TReportSet *given)
{
    const std::vector<std::pair<int, TPieAccount>> accountList = pieAccounts();
    std::vector<TPieBalance> rows;
    TAcctObjBalance *cache = AcctObjBalance();
    if (given) {
        TReportSet options;
        // Only the dates and the account and kind selections are taken over; the other settings of
        // the given options do not shape the pie.
        options.BeginDate = given->BeginDate;
        options.EndDate = given->EndDate;
        options.AcctSetString = given->AcctSetString;
        options.AcctTypeSetStr = given->AcctTypeSetStr;
        options.AcctTypeSet = given->AcctTypeSet;
        rows = bookBalances(options);
    } else if (cache) {
        rows = cachedBalances(*cache, accountList);
    } else {
        rows = bookBalances(upToToday());
    }
    // The map serves the look-up by id; the list keeps the query's order, which cachedBalances
    // relies on.
    const std::map<int, TPieAccount> accounts(accountList.begin(), accountList.end());
    const int base = baseCurrency();
    std::vector<TLegendNode> entries;
    const auto finish = [&](const TPieAccount &account, Currency total) {
        const bool debt = account.Kind == DebtAcct;
        // The account's whole total decides, not its single rows: holdings of 500 and -200 make
        // one asset of 300. A total of exactly zero enters no pie, and a debt account appears
        // under claims or debts by its sign.
        const bool wanted = (pie == TAssetPie::Assets && !debt && total > Currency())
            || (pie == TAssetPie::Claims && debt && total > Currency()) || (pie == TAssetPie::Debts && total < Currency());
        if (!wanted)
            return;
        const QString name = groupByKind ? AssetKindName(account.Kind) : account.Name;
        const Currency amount = total < Currency() ? Currency() - total : total;
        if (groupByKind) {
            // Entries are merged by name, so kinds that share a name, such as the unnamed ones,
            // fall into one entry.
            const auto same = std::find_if(entries.begin(), entries.end(), [&](const TLegendNode &e) { return e.Name == name; });
            if (same != entries.end()) {
                same->Amount += amount;
                return;
            }
        }
        entries.push_back({name, amount});
    };
    // From the last row to the first, each account's rows totalled in the base currency.
    Currency total;
    // The unsigned index is tested before it is decremented, so the loop ends after row 0. The
    // direction also settles ties: the stable sort below keeps this order, so of two accounts with
    // equal amounts the one later in the rows comes first.
    for (size_t k = rows.size(); k-- > 0;) {
        const TPieBalance &row = rows[k];
        const auto account = accounts.find(row.Acct);
        if (account == accounts.end() || !account->second.Counts)
            continue;
        const int currency = account->second.Currency_;
        // Valued in two steps, from the object to the account's currency and from there to the
        // base: 100 units at 1.5 are 150 in the account's currency, and at a rate of 7 they are
        // 1050 in the base.
        total += valued(valued(row.Bala, price(row.Object, currency)), price(currency, base));
        // The account is complete when the row before it belongs to another account or there is
        // none. Skipped accounts never reach this point, but they add nothing either, so the total
        // is zero when the next account begins.
        if (k == 0 || rows[k - 1].Acct != row.Acct) {
            finish(account->second, total);
            total = Currency();
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TLegendNode &a, const TLegendNode &b) { return a.Amount > b.Amount; });
    return entries;
}

std::vector<TLegendNode> PieSlices(const std::vector<TLegendNode> &entries)
{
    // The minimum keeps the end iterator within a list shorter than 8. Ten entries give 8 slices
    // and a ninth holding the sum of the last two.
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
    TStatistic statistic;
    std::vector<TMonthCategory> list;
    const int base = baseCurrency();
    for (const TIncExpSum &sum : statistic.GetIncExpSummary(options, false)) {
        const int ctype = sum.CType;
        const int father = sum.FatherID;
        bool ok = false;
        // An account whose currency cannot be read as a number is valued as if it were held in the
        // base currency.
        const int acctCurrency = GetAcctCurrType(sum.AcctID).toInt(&ok);
        const Currency amount = valued(sum.Amount, price(ok ? acctCurrency : base, base));
        // Only the last entry is compared, so the rows of one category have to follow each other
        // in the summary; a category that came back later would get a second entry. Rows of
        // several accounts and currencies are added up here after conversion.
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

// The sign decides, not CType: an income category that ends the month at -50 adds 50 to the
// expense. Sums of 3000, -1200 and -300 give an income of 3000 and an expense of 1500.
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
