#include "model/DebtAcct.h"

#include "model/AcctSchedule.h"
#include "store/Clock.h"

TDebtAcct::TDebtAcct()
{
    TDebtAcct::Clear();
}

void TDebtAcct::Clear()
{
    ClearAs(6);
    CorpusSum = PaySum = RemainSum = 0;
    Times = PaidTimes = 0;
    AnnualRate = 0;
    PayFreq = 1;
    PayMode = 1;
    BeginDate = EndDate = Clock::today();
    Creditor = Cautionern = AssetAcctID = 0;
    RatesLoaded = false;
}

bool TDebtAcct::SaveRate(int acctId, double rate, const QDate &date)
{
    if (!Query().ExecSQL(QStringLiteral("insert into TBDebtRate (AcctID, TDate, Rate) values (?, ?, ?) "
                                        "on conflict (AcctID, TDate) do update set Rate=excluded.Rate"),
                         {acctId, date, qint64(Round(rate * RateScale))}))
        return false;
    if (acctId == ID)
        RatesLoaded = false;
    IncChangeCount();
    return true;
}

int TDebtAcct::GetPlanScheduleID()
{
    const std::optional<TAcctSchedule> plan =
        TAcctSchedules::Find(Query(), ID, TAcctScheduleRole::DebtPlan, PlanTitle());
    return plan ? plan->ID : -1;
}

bool TDebtAcct::CreatePlan()
{
    TAcctSchedule plan;
    plan.AcctId = ID;
    plan.Describe = PlanTitle();
    plan.Type = TAcctSchedule::PlanSchedule;
    plan.Cyc = PayFreq != 0 ? 1 : 0;
    plan.Frequency = PayFreq;
    plan.AutoExecute = false;
    plan.Begindate = BeginDate.addMonths((Times - PaidTimes + 1) * PayFreq);
    plan.RepeatTimes = PaidTimes;
    plan.EndFlag = IsWrittenOff() || PaidTimes <= 0;
    return TAcctSchedules::Save(Query(), plan, TAcctScheduleRole::DebtPlan);
}

bool TDebtAcct::LoadKind()
{
    const TAcctKindRow row(Query(), QStringLiteral("TBDebtAcct"), ID);
    Creditor = row.Int("Creditor");
    Cautionern = row.Int("Cautionern");
    PayFreq = row.Int("PayFreq");
    PayMode = row.Int("PayMode");
    BeginDate = row.Date("BeginDate");
    AssetAcctID = row.Int("AssetAcctID");
    CorpusSum = row.Amount("CorpusSum");
    Times = row.Int("Times");
    AnnualRate = row.Int("AnnualRate");
    PaySum = row.Amount("PaySum");
    PaidTimes = row.Int("PaidTimes");
    RemainSum = row.Amount("RemainSum");
    EndDate = BeginDate.addMonths(Times * PayFreq);
    RatesLoaded = false;
    return row.Ok();
}

bool TDebtAcct::SaveKind(WriteScope &)
{
    if (KindRowExists(QStringLiteral("TBDebtAcct")))
        return Query().UpdateRow(QStringLiteral("TBDebtAcct"),
                                 {{QStringLiteral("Creditor"), Creditor},
                                  {QStringLiteral("Cautionern"), Cautionern},
                                  {QStringLiteral("AssetAcctID"), AssetAcctID}},
                                 QStringLiteral("AcctID"), ID);
    EndDate = BeginDate.addMonths(Times * PayFreq);
    return SaveKindRow(QStringLiteral("TBDebtAcct"), {{QStringLiteral("Creditor"), Creditor},
                                                      {QStringLiteral("Cautionern"), Cautionern},
                                                      {QStringLiteral("PayFreq"), PayFreq},
                                                      {QStringLiteral("PayMode"), PayMode},
                                                      {QStringLiteral("BeginDate"), BeginDate},
                                                      {QStringLiteral("EndDate"), EndDate},
                                                      {QStringLiteral("AssetAcctID"), AssetAcctID},
                                                      {QStringLiteral("CorpusSum"), AmountValue(CorpusSum)},
                                                      {QStringLiteral("Times"), Times},
                                                      {QStringLiteral("AnnualRate"), AnnualRate},
                                                      {QStringLiteral("PaySum"), AmountValue(PaySum)},
                                                      {QStringLiteral("PaidTimes"), PaidTimes},
                                                      {QStringLiteral("RemainSum"), AmountValue(RemainSum)}}) &&
           SaveRate(ID, GetAnnualRate(), BeginDate) && (PayMode == 0 || CreatePlan());
}
