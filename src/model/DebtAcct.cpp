/*
 * Keeps a debt's stored row, instalment, end date and repayment plan in step when one of its terms
 * changes. The setters of a stored account write through StoredChange, which puts the fields back
 * on failure. Their follow-ups lead to RecalcPaySum, which takes the due dates, finds the rate and
 * stores a new instalment, or to UpdatePlanSchedule, which rewrites the calendar plan. Times minus
 * PaidTimes is the number of periods already done, and the planned due dates rest on that
 * difference. The rate history is cached until SaveRate or a reload marks it stale.
 */
#include "model/DebtAcct.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "model/AcctBalaAdjust.h"
#include "model/AcctSchedule.h"
#include "model/CashTransKinds.h"
#include "store/Clock.h"
#include "store/ChangeCount.h"
#include "store/WriteScope.h"

namespace {

const QString DebtTable = QStringLiteral("TBDebtAcct");

// Up to the next cent; a value a rounding error above a whole cent stays on it.
double CeilToCents(double value)
{
    // Works in cents: 10.001 is 1000.1 cents and rounds up to 10.01, while 1234.00000001 cents
    // drops below 1234 by the 1e-7 and stays 12.34 instead of becoming 12.35.
    return std::ceil(value * 100 - 1e-7) / 100;
}

double RoundToCents(double value)
{
    return Round(value * 100) / 100;
}

// The kinds of the staged repayments, paid and received.
const QString StagedKinds = QStringLiteral("37,38");

} // namespace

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

// ---- stored changes ----

TDebtAcct::TDebtState TDebtAcct::DebtState() const
{
    // Filled by position, so the order must match the members of TDebtState; two swapped ints
    // would still compile and be restored into the wrong fields.
    return {AnnualRate, Times, PayFreq, PaidTimes, PayMode, CorpusSum, PaySum, RemainSum, BeginDate, EndDate};
}

void TDebtAcct::RestoreDebtState(const TDebtState &state)
{
    AnnualRate = state.AnnualRate;
    Times = state.Times;
    PayFreq = state.PayFreq;
    PaidTimes = state.PaidTimes;
    PayMode = state.PayMode;
    CorpusSum = state.CorpusSum;
    PaySum = state.PaySum;
    RemainSum = state.RemainSum;
    BeginDate = state.BeginDate;
    EndDate = state.EndDate;
    // The failed write may have reloaded the rates after SaveRate, so the cached list could hold a
    // rate that was not committed.
    RatesLoaded = false;
}

// The snapshot is taken before the callback runs, so a setter has to assign its fields inside the
// callback; a value assigned earlier would survive a failure. Calls nest: a follow-up such as
// SetPaySum takes its own snapshot, which already holds the outer change, and the outer call then
// restores the values from before both.
template <typename Write>
bool TDebtAcct::StoredChange(Write write)
{
    const TDebtState before = DebtState();
    const bool done = GuardedWrite([&] {
        WriteScope scope(Query().GetConnect());
        return write() && scope.commit();
    });
    if (!done)
        RestoreDebtState(before);
    return done;
}

// An equal value returns before the write and before followUps, so a recalculation that arrives at
// the same PaySum leaves the row and the change count alone. A T other than double is stored as an
// int.
template <typename T, typename FollowUps>
bool TDebtAcct::SetColumn(T &field, T value, const char *column, FollowUps followUps)
{
    if (field == value)
        return true;
    if (ID <= 0) {
        field = value;
        return true;
    }
    return StoredChange([&] {
        field = value;
        const SqlValue stored = std::is_same_v<T, double> ? AmountValue(double(field)) : SqlValue(int(field));
        return UpdateColumns({{QLatin1String(column), stored}}) && followUps();
    });
}

bool TDebtAcct::UpdateColumns(const TColumnValues &values)
{
    if (!Query().UpdateRow(DebtTable, values, QStringLiteral("AcctID"), ID))
        return false;
    IncChangeCount();
    return true;
}

// The next due date is itself one of the periods left, hence the minus one: next due on 15 April
// with three monthly periods to pay ends on 15 June. PaidTimes and PayFreq must hold their new
// values before the call.
QDate TDebtAcct::EndDateFromNextDue()
{
    return GetNextDueDate().addMonths((PaidTimes - 1) * PayFreq);
}

// ---- setters ----

bool TDebtAcct::SetAnnualRate(double rate)
{
    // Compares the scaled integers: 0.0485 becomes 48500, and a difference lost in the rounding
    // counts as no change.
    const int scaled = int(Round(rate * RateScale));
    if (scaled == AnnualRate)
        return true;
    if (ID <= 0) {
        AnnualRate = scaled;
        return true;
    }
    return StoredChange([&] {
        AnnualRate = scaled;
        // SaveRate must come before RecalcPaySum: it marks the cached rates stale, and the
        // instalment is computed from the history. A later rate dated before the next due date
        // therefore still decides the instalment.
        return UpdateColumns({{QStringLiteral("AnnualRate"), AnnualRate}}) && SaveRate(ID, GetAnnualRate(), BeginDate)
            && RecalcPaySum(true);
    });
}

bool TDebtAcct::SetCorpusSum(double value)
{
    if (value == CorpusSum)
        return true;
    if (ID <= 0) {
        CorpusSum = value;
        return true;
    }
    return StoredChange([&] {
        const double change = value - CorpusSum;
        // Keeps the amount already repaid: with a principal of 1000 and 700 outstanding, a new
        // principal of 1200 leaves 1200 − (1000 − 700) = 900. CorpusSum must still hold the old
        // value here.
        RemainSum = value - (CorpusSum - RemainSum);
        TCashAdjust adjust;
        adjust.SetAcct(ID);
        adjust.ObjectID = CurrType;
        // The adjustment takes sign and size apart: from −1000 to −1200 the change is −200, booked
        // as direction −1 with amount 200.
        adjust.SetDirection(change < 0 ? -1 : 1);
        adjust.SetAmount(Currency::fromDouble(std::fabs(change)));
        adjust.Description = QStringLiteral("债务账户初始本金调整");
        CorpusSum = value;
        return adjust.Save()
            && UpdateColumns({{QStringLiteral("CorpusSum"), AmountValue(CorpusSum)},
                              {QStringLiteral("RemainSum"), AmountValue(RemainSum)}})
            && RecalcPaySum(true);
    });
}

bool TDebtAcct::SetTimes(int times)
{
    if (times == Times)
        return true;
    if (ID <= 0) {
        Times = times;
        EndDate = BeginDate.addMonths(Times * PayFreq);
        return true;
    }
    return StoredChange([&] {
        // Keeps the periods already done: 12 periods with 9 to pay become 24 with 21 to pay, 3
        // done in both cases. Both fields are set before the plan is updated, because
        // GetLastPayDate uses their difference and one new value alone would shift the due dates.
        const int stillToPay = times + PaidTimes - Times;
        Times = times;
        PaidTimes = stillToPay;
        if (!UpdateColumns({{QStringLiteral("PaidTimes"), PaidTimes}}) || !UpdatePlanSchedule())
            return false;
        EndDate = EndDateFromNextDue();
        return UpdateColumns({{QStringLiteral("Times"), Times}, {QStringLiteral("EndDate"), EndDate}})
            && RecalcPaySum(true);
    });
}

bool TDebtAcct::SetPaySum(double value)
{
    return SetColumn(PaySum, value, "PaySum", [] { return true; });
}

bool TDebtAcct::SetRemainSum(double value)
{
    return SetColumn(RemainSum, value, "RemainSum", [this] { return RecalcPaySum(true); });
}

bool TDebtAcct::SetPaidTimes(int times)
{
    return SetColumn(PaidTimes, times, "PaidTimes", [this] { return RecalcPaySum(true) && UpdatePlanSchedule(); });
}

// Unlike SetPaidTimes, this leaves out RecalcPaySum. A staged repayment calls it and then
// SetRemainSum, which recomputes the instalment if the principal changed.
bool TDebtAcct::DecPaidTimes()
{
    if (ID <= 0) {
        --PaidTimes;
        return true;
    }
    return StoredChange([&] {
        --PaidTimes;
        return UpdateColumns({{QStringLiteral("PaidTimes"), PaidTimes}}) && UpdatePlanSchedule();
    });
}

bool TDebtAcct::SetPayFreq(int months)
{
    if (months == PayFreq)
        return true;
    if (ID <= 0) {
        PayFreq = months;
        EndDate = BeginDate.addMonths(PayFreq * Times);
        return true;
    }
    return StoredChange([&] {
        // The new period counts for the plan and the due dates that follow from it.
        PayFreq = months;
        if (!UpdatePlanSchedule())
            return false;
        EndDate = EndDateFromNextDue();
        return UpdateColumns({{QStringLiteral("PayFreq"), PayFreq}, {QStringLiteral("EndDate"), EndDate}})
            && RecalcPaySum(true);
    });
}

bool TDebtAcct::SetBeginDate(const QDate &date)
{
    if (date == BeginDate)
        return true;
    if (ID <= 0) {
        BeginDate = date;
        EndDate = BeginDate.addMonths(PayFreq * Times);
        return true;
    }
    return StoredChange([&] {
        BeginDate = date;
        EndDate = EndDateFromNextDue();
        return UpdateColumns({{QStringLiteral("BeginDate"), BeginDate}, {QStringLiteral("EndDate"), EndDate}})
            && UpdatePlanSchedule();
    });
}

bool TDebtAcct::SetPayMode(int mode)
{
    return SetColumn(PayMode, mode, "PayMode", [this] { return RecalcPaySum(true) && UpdatePlanSchedule(); });
}

// ---- rates ----

const TDebtRateList &TDebtAcct::GetRates()
{
    // The returned reference is to m_rates itself, which a later reload refills in place, so it
    // should not be kept across a SaveRate.
    if (!RatesLoaded) {
        LoadRates(ID, m_rates);
        RatesLoaded = true;
    }
    return m_rates;
}

void TDebtAcct::LoadRates(int acctId, TDebtRateList &list)
{
    ClearRates(list);
    TLbQuery q;
    if (q.OpenSQL(QStringLiteral("select TDate, Rate from TBDebtRate where AcctID=? order by TDate"), {acctId})) {
        for (; !q.Eof(); q.Next())
            list.push_back({acctId, QDate::fromString(q.Fields(0)->AsString(), QLatin1String(DateFormat)),
                            q.Fields(1)->AsInt64() / RateScale});
        q.Close();
    }
    if (!list.empty())
        return;
    // Without history rows this account answers from its fields, so a new account has a rate
    // before anything is stored; for another account the row has to be read.
    if (acctId == ID) {
        list.push_back({acctId, BeginDate, GetAnnualRate()});
    } else if (q.OpenSQL(QStringLiteral("select BeginDate, AnnualRate from TBDebtAcct where AcctID=?"), {acctId})
               && !q.Eof()) {
        list.push_back({acctId, QDate::fromString(q.Fields(0)->AsString(), QLatin1String(DateFormat)),
                        q.Fields(1)->AsInt64() / RateScale});
    }
}

// Relies on the ascending dates from LoadRates. With 0.05 from 1 January and 0.04 from 1 July, 1
// July still gives 0.05 and 2 July gives 0.04; a date before the first entry takes the first rate.
double TDebtAcct::GetRateAt(const QDate &date)
{
    const TDebtRateList &rates = GetRates();
    if (rates.empty())
        return GetAnnualRate();
    double rate = rates.front().Rate;
    for (const TDebtRateData &item : rates) {
        if (item.Date >= date)
            break;
        rate = item.Rate;
    }
    return rate;
}

// Walks on after a match, so the latest of several changes in the range wins; date and rate keep
// the caller's values when nothing is found. A single entry is the starting rate, not a change.
bool TDebtAcct::FindRateChange(QDate &date, double &rate, const QDate &from, const QDate &to)
{
    const TDebtRateList &rates = GetRates();
    if (rates.size() < 2)
        return false;
    bool found = false;
    for (const TDebtRateData &item : rates) {
        if (item.Date >= from && item.Date < to) {
            date = item.Date;
            rate = item.Rate;
            found = true;
        }
    }
    return found;
}

// ---- due dates ----

int TDebtAcct::MonthDays(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    return QDate(year, month, 1).daysInMonth();
}

// Undoes the drift of month arithmetic: a debt begun on 31 January falls due on 28 February, and a
// month after that is 28 March, which is set back to 31 March. A repayment made on another day
// also leads back to the usual due day.
QDate TDebtAcct::AlignDueDay(const QDate &date) const
{
    const int day = std::min(BeginDate.day(), MonthDays(date.year(), date.month()));
    return QDate(date.year(), date.month(), day);
}

// Starts from the plan: begun on 15 January with 12 monthly periods and 9 to pay, three are done
// and the result is 15 April. The latest stored staged repayment replaces that date, even if made
// early or late; its summary holds the debt account in AcctNo1.
QDate TDebtAcct::GetLastPayDate()
{
    QDate last = BeginDate.addMonths((Times - PaidTimes) * PayFreq);
    if (PayMode != NoPlan && ID > 0) {
        TLbQuery q;
        if (q.OpenSQL(QStringLiteral("select TDate from TBTransaction where AcctNo1=? and TransType in (%1)"
                                     " order by TDate desc").arg(StagedKinds),
                      {ID})
            && !q.Eof())
            last = QDate::fromString(q.Fields(0)->AsString(), QLatin1String(DateFormat));
    }
    return last;
}

QDate TDebtAcct::GetNextDueDate()
{
    if (PayMode == NoPlan)
        return Clock::today();
    return AlignDueDay(GetLastPayDate().addMonths(PayFreq));
}

// ---- the instalment ----

void TDebtAcct::CalcSchedule(int mode, int periods, TLoanSchedule &list, int monthsPerPeriod, double rate,
                             double amount)
{
    TLoanCalc::ClearSchedule(list);
    if (mode == EqualInstalments)
        TLoanCalc::EqualPaymentSchedule(periods, monthsPerPeriod, list, rate, amount);
    else if (mode == EqualPrincipal)
        TLoanCalc::EqualPrincipalSchedule(periods, monthsPerPeriod, list, rate, amount);
}

// Plans only the periods left, over the principal still outstanding, and takes the first row of
// that schedule. RemainSum can be negative, so its absolute value is used.
void TDebtAcct::CalcFirstPayment(double &principal, double &interest, double rate)
{
    principal = interest = 0;
    if (ID <= 0 || PayMode == NoPlan)
        return;
    TLoanSchedule rows;
    CalcSchedule(PayMode, PaidTimes, rows, PayFreq, rate, std::fabs(RemainSum));
    if (rows.empty())
        return;
    const double first = double(rows.front().Principal), firstInterest = double(rows.front().Interest);
    // The last period takes the outstanding principal as it stands, so no rounding remainder is
    // left on the debt.
    if (rows.size() == 1) {
        principal = std::fabs(RemainSum);
        interest = CeilToCents(firstInterest);
        return;
    }
    // Principal and total are rounded separately and the interest takes the difference: 100.004
    // plus 5.001 gives principal 100.00, payment 105.01 and interest 5.01.
    principal = RoundToCents(first);
    const double payment = firstInterest == 0 ? principal : CeilToCents(first + firstInterest);
    interest = payment - principal;
}

// A rate change between the last payment and the next due date supplies the rate; force matters
// only when there is none. The result is stored through SetPaySum, whose failure also fails the
// setter that called this.
bool TDebtAcct::RecalcPaySum(bool force)
{
    if (PayMode == NoPlan)
        return SetPaySum(0);
    const QDate last = GetLastPayDate();
    const QDate next = GetNextDueDate();
    QDate changed;
    double rate = 0;
    if (!FindRateChange(changed, rate, last, next)) {
        if (!force)
            return true;
        rate = GetRateAt(next);
    }
    double principal = 0, interest = 0;
    CalcFirstPayment(principal, interest, rate);
    if (PayMode == EqualInstalments)
        return SetPaySum(principal + interest);
    if (PayMode == EqualPrincipal)
        return SetPaySum(principal);
    return true;
}

void TDebtAcct::GetNextPayment(double &principal, double &interest)
{
    principal = interest = 0;
    if (ID <= 0 || PayMode == NoPlan)
        return;
    const double remaining = std::fabs(RemainSum);
    // Interest for the months of one period: 12000 at 0.06 with PayFreq 3 gives 0.06 × 12000 × 3 /
    // 12 = 180. Under equal instalments a PaySum of 1200 then leaves 1020 as principal.
    interest = GetRateAt(GetNextDueDate()) * remaining * PayFreq / 12;
    // Equal principal keeps the principal part as the instalment; the interest comes on top.
    const double planned = PayMode == EqualPrincipal ? PaySum : PaySum - interest;
    principal = std::min(planned, remaining);
}

// ---- rows ----

bool TDebtAcct::SaveRate(int acctId, double rate, const QDate &date)
{
    // One rate per account and date: a second one for the same date replaces the first.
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

bool TDebtAcct::UpdatePlanSchedule()
{
    std::optional<TAcctSchedule> plan = TAcctSchedules::Find(Query(), ID, TAcctScheduleRole::DebtPlan, PlanTitle());
    // Switching from NoPlan to a repayment mode ends up here and creates the missing plan.
    if (!plan)
        return PayMode == NoPlan || CreatePlan(GetNextDueDate());
    if (PayMode == NoPlan)
        return TAcctSchedules::Remove(Query(), *plan);
    // The plan starts over at the next due date with only the periods left in RepeatTimes, so the
    // count from the earlier start must not carry over.
    plan->ExcutedTimes = 0;
    plan->Cyc = PayFreq != 0 ? 1 : plan->Cyc;
    plan->Frequency = PayFreq;
    plan->AutoExecute = false;
    plan->Begindate = GetNextDueDate();
    plan->RepeatTimes = PaidTimes;
    // Follows PaidTimes both ways: when a deleted repayment raises it above 0 again, the plan is
    // reopened.
    plan->EndFlag = PaidTimes <= 0;
    return TAcctSchedules::Save(Query(), *plan, TAcctScheduleRole::DebtPlan);
}

bool TDebtAcct::CreatePlan(const QDate &begin)
{
    TAcctSchedule plan;
    plan.AcctId = ID;
    plan.Describe = PlanTitle();
    plan.Type = TAcctSchedule::PlanSchedule;
    plan.Cyc = PayFreq != 0 ? 1 : 0;
    plan.Frequency = PayFreq;
    plan.AutoExecute = false;
    plan.Begindate = begin;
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
    // The cached list may belong to the account this object held before.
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
    // PaySum is written as the caller set it, without a recalculation. The plan begins one period
    // after those already done: begun on 15 January with 12 monthly periods and 9 to pay, that is
    // four months later, 15 May.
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
           SaveRate(ID, GetAnnualRate(), BeginDate) && (PayMode == 0 || CreatePlan(BeginDate.addMonths((Times - PaidTimes + 1) * PayFreq)));
}
