/*
 * Finds the day an account first held anything by taking minimum dates from the book. The account
 * is loaded first, because its class decides the source: a fixed deposit also counts its own begin
 * date and its former terms, any other account only its statement lines.
 */
#include "model/AccountOpening.h"

#include <algorithm>

#include "model/DepositAcct.h"
#include "store/BaseObject.h"
#include "store/DateTime.h"

namespace {

QDate DateValue(const QString &sql, const SqlParams &params)
{
    return QDate::fromString(TLbQuery().GetSQLValue(sql, QStringLiteral("d"), params), QLatin1String(DateFormat));
}

// The earlier of two dates, a null one counting as none.
QDate Earlier(const QDate &a, const QDate &b)
{
    if (!a.isValid())
        return b;
    if (!b.isValid())
        return a;
    // Reached with two valid dates only; a null QDate sorts before every valid one and would win
    // the min.
    return std::min(a, b);
}

QDate EarliestLine(int acctId, int exceptTrans)
{
    return DateValue(QStringLiteral("select min(TransDate) as d from TBStatement where AcctID=? and TransID<>?"),
                     {acctId, exceptTrans});
}

} // namespace

QDate AccountOpeningDate(int acctId, int exceptTrans)
{
    const std::unique_ptr<TStdAcct> acct = TStdAcct::CreateFromID(acctId);
    if (!acct)
        return {};
    // The cast picks deposits by their class, so no account type has to be compared.
    if (const auto *deposit = dynamic_cast<const TFixedDepositAcct *>(acct.get()))
        return DepositFirstBeginDate(*deposit, exceptTrans);
    return EarliestLine(acctId, exceptTrans);
}

QDate DepositFirstBeginDate(const TFixedDepositAcct &deposit, int exceptTrans)
{
    // A roll-over moves BeginDate on and keeps the former term with its maturity.
    const QDate formerTerms =
        DateValue(QStringLiteral("select min(BeginDate) as d from TBRollOver where AcctID=?"), {deposit.ID});
    // With a begin date of 2024-03-01, a former term from 2023-03-01 and a first line on
    // 2023-02-27, the result is 2023-02-27.
    return Earlier(Earlier(deposit.BeginDate, formerTerms), EarliestLine(deposit.ID, exceptTrans));
}
