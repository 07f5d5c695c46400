/*
 * Turns TBSchedule rows into TAcctSchedule values and back for the accounts that own them. Load
 * and Find share FirstRow, which copies out one row and closes the query. A schedule that Find
 * returns can go straight to Save, which picks insert or update by its ID, or to Remove. Both
 * raise the change count only once their own statement on TBSchedule has succeeded.
 */
#include "model/AcctSchedule.h"

#include "model/AcctCascade.h"
#include "store/BaseQuery.h"
#include "store/ChangeCount.h"
#include "store/GbkText.h"

namespace {

// Needs q to stand on a row; it neither moves nor closes the query.
TAcctSchedule ReadSchedule(TBaseQuery &q)
{
    auto field = [&q](const char *name) { return q.FieldByName(QLatin1String(name)); };
    TAcctSchedule s;
    s.ID = field("ID")->AsInteger();
    s.AcctId = field("AcctID")->AsInteger();
    s.Describe = field("Describe")->AsString();
    s.Begindate = QDate::fromString(field("Begindate")->AsString(), QLatin1String(DateFormat));
    s.Cyc = field("Cyc")->AsInteger();
    s.Frequency = field("Frequency")->AsInteger();
    s.Type = field("Type")->AsInteger();
    s.RepeatTimes = field("RepeatTimes")->AsInteger();
    s.AheadDays = field("AheadDays")->AsInteger();
    s.PlanTransId = field("PlanTransId")->AsInteger();
    s.AutoExecute = field("AutoExecute")->AsBoolean();
    s.EndFlag = field("Endflag")->AsBoolean();
    s.ExcutedTimes = field("ExcutedTimes")->AsInteger();
    // Cut to ten characters because QDate::fromString wants the whole text to match the format,
    // and a time of day after the date would make the result invalid.
    s.LastDate = QDate::fromString(field("LastDate")->AsString().left(10), QLatin1String(DateFormat));
    // Roles are stored as their enum numbers, so renumbering TAcctScheduleRole would change the
    // meaning of rows already written.
    s.Role = TAcctScheduleRole(field("AcctRole")->AsInteger());
    return s;
}

std::optional<TAcctSchedule> FirstRow(TBaseQuery &q, const QString &sql, const SqlParams &params)
{
    // A failed query and an empty result both give nothing; the caller cannot tell them apart.
    if (!q.OpenSQL(sql, params) || q.Eof())
        return std::nullopt;
    TAcctSchedule s = ReadSchedule(q);
    q.Close();
    return s;
}

} // namespace

std::optional<TAcctSchedule> TAcctSchedules::Load(TBaseQuery &query, int id)
{
    return FirstRow(query, QStringLiteral("select * from TBSchedule where ID=?"), {id});
}

std::optional<TAcctSchedule> TAcctSchedules::Find(TBaseQuery &query, int acctId, TAcctScheduleRole role,
                                                  const QString &title)
{
    // If several rows carry the role, the lowest ID wins.
    if (auto own = FirstRow(query, QStringLiteral("select * from TBSchedule where AcctID=? and AcctRole=? order by ID"),
                            {acctId, int(role)}))
        return own;
    // AcctRole=0 keeps the fallback away from rows already marked with another role. The title is
    // cut just as Save cuts it, otherwise one longer than the cap would never equal its stored
    // form.
    return FirstRow(query, QStringLiteral("select * from TBSchedule where AcctID=? and AcctRole=0 and Describe=? "
                                          "order by ID"),
                    {acctId, CopyDBCS(title, 1, TAcctSchedule::DescribeCap)});
}

bool TAcctSchedules::Save(TBaseQuery &query, TAcctSchedule &s, TAcctScheduleRole role)
{
    s.Describe = CopyDBCS(s.Describe, 1, TAcctSchedule::DescribeCap);
    // With Cyc 1 a count of 0 becomes 9999999; with Cyc 0, a single event, it stays 0.
    if (s.RepeatTimes <= 0 && s.Cyc != 0)
        s.RepeatTimes = TAcctSchedule::EndlessRepeat;
    // LastDate is left out, so an update keeps the stored one. The role comes from the argument,
    // and s.Role is not brought into line with it.
    const TColumnValues values{{QStringLiteral("AcctID"), s.AcctId},
                               {QStringLiteral("Describe"), s.Describe},
                               {QStringLiteral("Begindate"), s.Begindate},
                               {QStringLiteral("Cyc"), s.Cyc},
                               {QStringLiteral("Frequency"), s.Frequency},
                               {QStringLiteral("Type"), s.Type},
                               {QStringLiteral("RepeatTimes"), s.RepeatTimes},
                               {QStringLiteral("AheadDays"), s.AheadDays},
                               {QStringLiteral("PlanTransId"), s.PlanTransId},
                               {QStringLiteral("AutoExecute"), s.AutoExecute},
                               {QStringLiteral("Endflag"), s.EndFlag},
                               {QStringLiteral("ExcutedTimes"), s.ExcutedTimes},
                               {QStringLiteral("AcctRole"), int(role)}};
    // Starts as the present ID, so the assignment after an update puts back the same value; only
    // an insert replaces it.
    qint64 newId = s.ID;
    const bool ok = s.ID == 0 ? query.InsertRow(QStringLiteral("TBSchedule"), values, &newId)
                              : query.UpdateRow(QStringLiteral("TBSchedule"), values, QStringLiteral("ID"), s.ID);
    if (!ok)
        return false;
    // Set only after success: a failed insert leaves ID 0, and a retry inserts again.
    s.ID = int(newId);
    IncChangeCount();
    return true;
}

bool TAcctSchedules::Remove(TBaseQuery &query, const TAcctSchedule &s)
{
    if (!query.ExecSQL(QStringLiteral("delete from TBSchedule where ID=?"), {s.ID}))
        return false;
    IncChangeCount();
    // A PlanTransId of 0 or less means there is no planned transaction, and the result is true;
    // otherwise DeleteTransactions decides it.
    return s.PlanTransId <= 0 || DeleteTransactions(query, TTransStore::Planned, {s.PlanTransId});
}
