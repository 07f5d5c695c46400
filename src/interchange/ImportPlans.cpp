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
#include "model/PersonOrg.h"
#include "model/Schedule.h"
#include "model/Xfer.h"
#include "interchange/TransCodec.h"

namespace {

// The schedule's own attributes, shared by reminders and planned transactions.
void ReadSchedule(TSchedule &schedule, const XmlElem &e)
{
    schedule.Describe = TImport::AttrFitted(e, "NAME", TSchedule::DescribeCap);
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
        if (e.Name() != u"DIARY")
            continue;
        const QString content = AttrLongText(e, "CONTENT");
        const TDateTime date = AttrGivenDate(e, "DATE"); // a date that cannot be read refuses the document
        if (content.isEmpty())
            continue; // nothing to keep
        if (date == 0)
            throw EImportRefused{QStringLiteral("导入文件中的日记缺少日期：DIARY 的 DATE")};
        const QDate day = DateTimeToDate(date);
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
    const XmlElem section = FindSection("PLANS", false);
    RefuseTwins(section, [](const XmlElem &e) { return e.Attr("NAME"); }, QStringLiteral("日程"), "PLAN");
    const QList<XmlElem> items = section.Children();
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
        else
            PassOverItem(QStringLiteral("日程“%1”").arg(AttrText(e, "NAME").left(40)),
                         QStringLiteral("日程类型%1本程序不能记录").arg(e.Attr("PlanType").left(40)));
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
    if (!acctName.trimmed().isEmpty() && schedule.AcctId == 0)
        throw Unresolvable(QStringLiteral("日程“%1”").arg(schedule.Describe.left(40)), QStringLiteral("账户"), acctName,
                           bool(FindAccountNode(acctName, false)));
    if (!schedule.Save())
        throw EImportRefused{QStringLiteral("无法保存日程：%1").arg(schedule.Describe)};
    return schedule.ID;
}

QString TImport::PlanRefusal(int kind, int acct, int inAcct, int category, const XmlElem &e)
{
    // The plan's values in the fields of the transaction's element: the accounts in order, the
    // category, and for a transfer the currency of the receiving account, which the plan books.
    const TTransElement &element = *TransElementOf(kind);
    const char *const accountAttrs[] = {"ACCTNAME", "InAcctName"};
    std::vector<int> ids(element.fields.size(), 0);
    std::vector<const char *> attrs(element.fields.size(), "");
    int accounts = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        switch (element.fields[i].form) {
        case TTransForm::Account:
            if (accounts < 2) {
                attrs[i] = accountAttrs[accounts];
                ids[i] = accounts++ == 0 ? acct : inAcct;
            }
            break;
        case TTransForm::Category: ids[i] = category; attrs[i] = "CategoryName"; break;
        case TTransForm::Currency: ids[i] = TStdAcct::GetCurrTypeByID(inAcct); attrs[i] = "InAcctName"; break;
        default: break;
        }
    }
    if (element.refusal)
        if (const QString refusal = element.refusal(ids); !refusal.isEmpty())
            return refusal;
    return AccountRefusal(
        element, ids, [&](size_t i) { return AttrText(e, attrs[i]); },
        [&](size_t i) { return QStringLiteral("PLAN 的 %1").arg(QLatin1String(attrs[i])); });
}

int TImport::ImportPlanTrans(const XmlElem &e)
{
    const int kind = AttrInt(e, "TransType");
    const QString item = QStringLiteral("计划交易“%1”").arg(AttrText(e, "NAME").left(40));
    if (kind != 1 && kind != 2 && kind != 4) { // no other kind is planned from a document
        PassOverItem(item, QStringLiteral("交易类型%1不能计划").arg(e.Attr("TransType").left(40)));
        return 0;
    }
    // Every account and the category the plan names resolves, or the document is refused.
    auto account = [&](const char *attr) {
        const QString name = AttrText(e, attr);
        if (name.trimmed().isEmpty())
            throw EImportRefused{QStringLiteral("导入文件中的%1缺少必需的数据：PLAN 的 %2").arg(item, QLatin1String(attr))};
        const int id = NeedAccount(name);
        if (id == 0)
            throw Unresolvable(item, QStringLiteral("账户"), name, bool(FindAccountNode(name, false)));
        return id;
    };
    const int acct = account("ACCTNAME");
    const int inAcct = kind == 4 ? account("InAcctName") : 0;
    for (const int id : {acct, inAcct})
        if (id > 0 && TStdAcct::GetTypeByID(id) == 6) { // never a debt account
            PassOverItem(item, QStringLiteral("计划交易不能使用债权债务账户“%1”").arg(TStdAcct::GetNameByID(id)));
            return 0;
        }
    const QString categoryName = AttrText(e, "CategoryName");
    const int category = kind == 4 ? 0 : NeedCategory(categoryName);
    if (kind != 4 && category == 0)
        throw Unresolvable(item, QStringLiteral("分类"), categoryName, bool(FindCategoryNode(categoryName, false)));
    // The transaction the plan makes is checked as its entry checks it.
    if (const QString refusal = PlanRefusal(kind, acct, inAcct, category, e); !refusal.isEmpty())
        throw EImportRefused{QStringLiteral("导入文件中的%1：%2").arg(item, refusal)};
    // A person neither holds is made, as a transaction's is.
    const int person = MadePerson(e, "Person", item);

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
