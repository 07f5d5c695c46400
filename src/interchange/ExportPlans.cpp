// The diary and the schedules of the export (DIARYS, PLANS): every diary entry, and the schedules
// and planned transactions that still have occurrences and belong to no account (the plans an
// account keeps for itself travel with the account).

#include "interchange/Export.h"
#include "model/BussAccountUT.h"
#include "model/Diary.h"
#include "model/DicList.h"
#include "model/IncExp.h"
#include "model/Schedule.h"
#include "model/Xfer.h"
#include "store/ErrProcess.h"

namespace {

// Writes the attributes that plain schedules and planned transactions share. The account comes as
// a name the caller has already resolved, since the document refers to records by name and the
// book's IDs mean nothing to another book.
void WriteSchedule(XmlElem e, const TSchedule &schedule, const QString &acctName)
{
    e.SetAttr("NAME", schedule.Describe);
    e.SetAttr("BEGINDATE", TInOut::DateText(schedule.Begindate));
    e.SetAttr("FREQNUMBER", QString::number(schedule.Frequency));
    e.SetAttr("REPEATTIMES", QString::number(schedule.RepeatTimes));
    e.SetAttr("ENDFLAG", TInOut::BoolText(schedule.EndFlag));
    e.SetAttr("AHEADDAYS", QString::number(schedule.AheadDays));
    e.SetAttr("Cyc", QString::number(schedule.GetCyc()));
    e.SetAttr("PlanType", QString::number(schedule.Type));
    e.SetAttr("ExcutedTimes", QString::number(schedule.ExcutedTimes));
    e.SetAttr("ACCTNAME", acctName);
}

} // namespace

bool TExport::WriteDiaryAndPlans()
{
    XmlElem diary = FindSection("DIARYS", true);
    QList<int> ids;
    if (!Ids(QStringLiteral("select ID from TBDiary order by TheDate, ID"), ids))
        return false;
    SetProgressTotal(int(ids.size()));
    for (int id : std::as_const(ids)) {
        StepProgress();
        TDiary entry;
        // An entry that cannot be loaded is left out and the export goes on; only a query that
        // fails makes this method return false.
        if (!entry.Load(id))
            continue;
        XmlElem e = diary.AppendChild("DIARY");
        e.SetAttr("DATE", DateText(entry.TheDate));
        e.SetAttr("CONTENT", entry.Content);
    }

    XmlElem plans = FindSection("PLANS", true);
    TDicList list;
    if (!list.QuerySchedules(false, false))
        return false;
    struct Row {
        int id, type;
    };
    // The IDs and types are copied out and the query closed before any plan is loaded, so the loop
    // below holds no open query and the progress total is known beforehand.
    QList<Row> rows;
    for (TBaseQuery &q = list.Query(); !q.Eof(); q.Next())
        rows.append({q.FieldByName(QStringLiteral("ID"))->AsInteger(), q.FieldByName(QStringLiteral("Type"))->AsInteger()});
    list.Query().Close();
    SetProgressTotal(int(rows.size()));
    // Gives the name for an account ID, empty for 0 or less. When the accounts section is not
    // ticked, the account is written here on demand, so that the plan does not name an account the
    // document lacks. The person and category steps below work the same way.
    auto account = [this](int id) {
        if (!Has(AcctInfo))
            WriteAccount(id);
        return id > 0 ? TStdAcct::GetNameByID(id) : QString();
    };
    for (const Row &row : std::as_const(rows)) {
        StepProgress();
        // Type 2 is a schedule without a transaction, type 3 one that carries a transaction; rows
        // of other types are left out.
        if (row.type == 2) {
            TSchedule schedule;
            if (schedule.Load(row.id))
                WriteSchedule(plans.AppendChild("PLAN"), schedule, account(schedule.AcctId));
            continue;
        }
        TPlanTrans plan;
        // Load has to come before GetTransaction in this condition, as the plan has its
        // transaction only once it is loaded.
        if (row.type != 3 || !plan.Load(row.id) || !plan.GetTransaction())
            continue;
        XmlElem e = plans.AppendChild("PLAN");
        WriteSchedule(e, plan, account(plan.AcctId));
        TStdTransaction *t = plan.GetTransaction();
        const int kind = t->Category.TransType;
        e.SetAttr("AutoExecute", BoolText(plan.AutoExecute));
        e.SetAttr("TransType", QString::number(kind));
        auto person = [&] {
            if (!Has(Person))
                WritePerson(t->PersonID);
            e.SetAttr("Person", PersonName(t->PersonID));
        };
        // The object's class and its TransType must agree: 1 and 2 go with TIncExp, 4 with TXfer.
        // Any other pairing is logged.
        if (auto *incExp = dynamic_cast<TIncExp *>(t); incExp && (kind == 1 || kind == 2)) {
            // The transaction's own account is given here under the same attribute that
            // WriteSchedule filled from the plan's AcctId.
            e.SetAttr("ACCTNAME", account(incExp->AcctID));
            person();
            if (!Has(Category))
                WriteCategory(incExp->GetCategory());
            TLbQuery q;
            e.SetAttr("CategoryName", q.GetSQLValue(QStringLiteral("select CName from TBCategory where ID=?"),
                                                    QStringLiteral("CName"), {incExp->GetCategory()}));
            e.SetAttr("Amount", AmountText(incExp->GetAmount()));
            e.SetAttr("InAcctName", QString());
        } else if (auto *xfer = dynamic_cast<TXfer *>(t); xfer && kind == 4) {
            e.SetAttr("ACCTNAME", account(xfer->GetOutAcct()));
            person();
            // A transfer has no category, and an income or expense no receiving account; the
            // attribute is still written, empty, so that both kinds carry the same set.
            e.SetAttr("CategoryName", QString());
            e.SetAttr("Amount", AmountText(xfer->GetInAmount()));
            e.SetAttr("InAcctName", account(xfer->GetInAcct()));
        } else {
            TErrProcess::WriteLog(QStringLiteral("不支持的数据格式TransType"));
        }
    }
    return true;
}
