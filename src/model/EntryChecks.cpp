/*
 * Decides whether an entry's date or outflow calls for a confirmation, and words the question.
 * IsUnusualEntryDate answers yes or no and UnusualDateQuestion only formats the text, while
 * OverdraftQuestion does both, an empty string meaning there is nothing to ask. The overdraft
 * check reads stored statement lines, so exceptTrans has to name the transaction being edited;
 * otherwise its old lines would count beside the new outflow.
 */
#include "model/EntryChecks.h"

#include <algorithm>

#include "model/AccountOpening.h"
#include "model/BussAccountUT.h"
#include "model/Reminder.h"
#include "store/BaseQuery.h"
#include "store/Clock.h"
#include "store/DateTime.h"

namespace {

const QDate EarliestUsualDate(1980, 1, 1);
constexpr int CashKind = 1;
constexpr int CurrentKind = 2;

QString dateText(const QDate &date) { return date.toString(QLatin1String(DateFormat)); }

// The lowest balance of the account in the currency at the end of the day and of every later day
// that has lines, those of exceptTrans left out.
Currency LowestBalanceFrom(int acct, int currency, const QDate &date, int exceptTrans)
{
    TLbQuery q;
    const QString before = q.GetSQLValue(
        QStringLiteral("select coalesce(sum(Amount), 0) as v from TBStatement where AcctID=? and TransObjectID=?"
                       " and TransID<>? and TransDate<=?"),
        QStringLiteral("v"), {acct, currency, exceptTrans, dateText(date)});
    Currency balance = Currency::fromRaw(before.toLongLong());
    Currency lowest = balance;
    // Grouping by day nets the lines of one day, so a dip made good on the same day does not
    // count. With 500 at the end of the date and later days of -300 and +200, the balances are
    // 500, 200 and 400, and the lowest is 200.
    if (!q.OpenSQL(QStringLiteral("select sum(Amount) as v from TBStatement where AcctID=? and TransObjectID=?"
                                  " and TransID<>? and TransDate>? group by TransDate order by TransDate"),
                   {acct, currency, exceptTrans, dateText(date)}))
        return lowest;
    for (; !q.Eof(); q.Next()) {
        balance = balance + Currency::fromRaw(q.Fields(0)->AsInt64());
        lowest = std::min(lowest, balance);
    }
    q.Close();
    return lowest;
}

} // namespace

bool IsUnusualEntryDate(const QDate &date, const QList<int> &accounts, int exceptTrans)
{
    if (date < EarliestUsualDate || date > Clock::today().addYears(1))
        return true;
    return std::any_of(accounts.begin(), accounts.end(), [&](int acct) {
        // An id of 0 or less gives an invalid date and so cannot make the entry unusual.
        const QDate opened = acct > 0 ? AccountOpeningDate(acct, exceptTrans) : QDate();
        return opened.isValid() && date < opened;
    });
}

QString UnusualDateQuestion(const QDate &date)
{
    return QStringLiteral("日期为%1，是否继续?").arg(dateText(date));
}

QString OverdraftQuestion(const TEntryOutflow &outflow, const QDate &date, int exceptTrans)
{
    if (outflow.Acct <= 0 || outflow.Amount <= Currency())
        return {};
    const int kind = TStdAcct::GetTypeByID(outflow.Acct);
    if (kind != CashKind && kind != CurrentKind)
        return {};
    // The outflow lowers the day's balance and every later one equally, so it is enough to take it
    // once from the lowest: 200 less 250 leaves -50, and the question is asked.
    const Currency after = LowestBalanceFrom(outflow.Acct, outflow.Currency, date, exceptTrans) - outflow.Amount;
    if (after >= Currency())
        return {};
    const std::unique_ptr<TStdAcct> acct = TStdAcct::CreateFromID(outflow.Acct);
    const QString name = acct ? acct->Name : QString();
    return QStringLiteral("账户\"") + name + QStringLiteral("\"透支") + RemindAmountText(after)
           + CurrencyLabel(outflow.Currency) + QStringLiteral("，是否继续?");
}
