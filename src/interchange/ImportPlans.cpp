// The diary and the schedules of the import (DIARYS, PLANS).
//
// Diary entries are merged by day: a text the day's entry already holds (letter case of ASCII
// ignored) changes nothing, another text is added on a new line. A schedule whose title the book has
// is skipped. A planned transaction is stored only for income, expense and transfers whose accounts
// (never a debt account) and category resolve; it keeps its automatic booking.

#include <memory>

#include "interchange/Import.h"
#include "model/BussAccountUT.h"
#include "model/Diary.h"
#include "model/IncExp.h"
#include "model/Schedule.h"
#include "model/Xfer.h"

namespace {

// The schedule's own attributes, shared by reminders and planned transactions.
void ReadSchedule(TSchedule &schedule, const XmlElem &e)
{
    schedule.Describe = TImport::AttrText(e, "NAME");
    schedule.Begindate = DateTimeToDate(TImport::AttrDate(e, "BEGINDATE"));
    schedule.AheadDays = std::max(0, TImport::AttrInt(e, "AHEADDAYS"));
    schedule.SetCyc(std::max(0, TImport::AttrInt(e, "Cyc")));
    schedule.RepeatTimes = std::max(0, TImport::AttrInt(e, "REPEATTIMES"));
    schedule.ExcutedTimes = std::max(0, TImport::AttrInt(e, "ExcutedTimes"));
    schedule.Frequency = std::max(0, TImport::AttrInt(e, "FREQNUMBER"));
    schedule.EndFlag = TImport::AttrBool(e, "ENDFLAG");
}

} // namespace

void TImport::ImportDiary()
{
    const QList<XmlElem> items = FindSection("DIARYS", false).Children();
    SetProgressTotal(int(items.size()));
    for (const XmlElem &e : items) {
        StepProgress();
        const QString content = AttrLongText(e, "CONTENT");
        const QDate day = DateTimeToDate(AttrDate(e, "DATE"));
        if (e.Name() != u"DIARY" || content.isEmpty() || AttrDate(e, "DATE") <= 0)
            continue;
        TDiary diary;
        if (diary.LoadByDate(day)) {
            if (FoldAscii(diary.Content).contains(FoldAscii(content)))
                continue;
            diary.Content += QStringLiteral("\r\n") + content;
        } else {
            diary.Clear();
            diary.TheDate = day;
            diary.Content = content;
        }
        if (!diary.Save())
            throw EImportRefused{QStringLiteral("无法保存日记：%1").arg(DateText(day))};
    }
}

void TImport::ImportPlans()
{
    const QList<XmlElem> items = FindSection("PLANS", false).Children();
    SetProgressTotal(int(items.size()));
    TSchedule titles;
    for (const XmlElem &e : items) {
        StepProgress();
        if (e.Name() != u"PLAN" || AttrText(e, "NAME").trimmed().isEmpty() || titles.DescribeExists(AttrText(e, "NAME")))
            continue;
        const int type = AttrInt(e, "PlanType");
        if (type == 2)
            ImportSchedule(e);
        else if (type == 3)
            ImportPlanTrans(e);
    }
}

int TImport::ImportSchedule(const XmlElem &e)
{
    const QString acctName = AttrText(e, "ACCTNAME");
    TSchedule schedule;
    schedule.Clear();
    schedule.Type = 2;
    ReadSchedule(schedule, e);
    schedule.AcctId = acctName.trimmed().isEmpty() ? 0 : NeedAccount(acctName);
    if (!schedule.Save())
        throw EImportRefused{QStringLiteral("无法保存日程：%1").arg(schedule.Describe)};
    return schedule.ID;
}

int TImport::ImportPlanTrans(const XmlElem &e)
{
    const int kind = AttrInt(e, "TransType");
    if (kind != 1 && kind != 2 && kind != 4)
        return 0; // no other kind is planned from a document
    auto account = [this](const QString &name) {
        const int id = name.trimmed().isEmpty() ? 0 : NeedAccount(name);
        return id > 0 && TStdAcct::GetTypeByID(id) != 6 ? id : 0; // never a debt account
    };
    const int acct = account(AttrText(e, "ACCTNAME"));
    const int inAcct = kind == 4 ? account(AttrText(e, "InAcctName")) : 0;
    const int category = kind == 4 ? 0 : NeedCategory(AttrText(e, "CategoryName"));
    if (acct == 0 || (kind == 4 && inAcct == 0) || (kind != 4 && category == 0))
        return 0;
    const QString personName = AttrText(e, "Person");
    const int person = personName.isEmpty() ? 0 : NeedPerson(personName);

    TPlanTrans plan;
    plan.Clear();
    TStdTransaction *t = plan.CreateTransaction(kind);
    const Currency amount = Currency::fromRaw(AttrAmount(e, "Amount"));
    if (auto *incExp = dynamic_cast<TIncExp *>(t)) {
        incExp->SetAcct(acct);
        incExp->SetCategory(category);
        incExp->SetAmount(amount);
    } else if (auto *xfer = dynamic_cast<TXfer *>(t)) {
        xfer->SetOutAcct(acct);
        xfer->SetInAcct(inAcct);
        xfer->SetCurrency(TStdAcct::GetCurrTypeByID(inAcct));
        xfer->SetAmount(amount);
    }
    t->PersonID = person;
    ReadSchedule(plan, e);
    plan.Type = 3;
    if (plan.RepeatTimes <= 0)
        plan.RepeatTimes = 1;
    plan.AutoExecute = AttrBool(e, "AutoExecute");
    t->TransDate = DateToDateTime(plan.Begindate);
    if (!plan.Save())
        throw EImportRefused{QStringLiteral("无法保存计划交易：%1").arg(plan.Describe)};
    return plan.ID;
}
