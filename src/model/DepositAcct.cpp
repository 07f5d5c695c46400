/*
 * Keeps a fixed deposit's row and the two schedules derived from it in step, and computes what the
 * deposit yields. Saving recomputes the maturity date, writes the row, then updates the plan and
 * last the reminder; the first step that fails stops the rest. Loading reads the row and then asks
 * the reminder schedule about automatic renewal, because the row has no column for it. The yield
 * calculations meet in CalcEndAmount, which picks the formula by deposit kind, and CalcMaturity
 * splits its result into principal and interest.
 */
#include "model/DepositAcct.h"

#include "model/AcctCascade.h"
#include "model/SavingCalc.h"
#include "store/BusiSetting.h"
#include "store/Clock.h"

namespace {

// The deposit-rate table keeps percent × 10000.
constexpr double TableRateScale = 10000.0;
// A renewing reminder repeats for as long as the deposit runs.
constexpr int RenewalRepeats = 9999;

int BaseCurrency()
{
    // Currency 1 stands in while no settings object exists.
    return BusiSetting() ? BusiSetting()->GetBaseCurrency() : 1;
}

} // namespace

TFixedDepositAcct::TFixedDepositAcct()
{
    // The qualified call runs this class's own Clear; virtual dispatch inside a constructor would
    // not reach a derived class either.
    TFixedDepositAcct::Clear();
}

void TFixedDepositAcct::Clear()
{
    ClearAs(5);
    BeginDate = Clock::today();
    Term = 1;
    EndDate = MaturityDate();
    // Term and BeginDate must be set before this point, since the maturity date and the rate
    // lookup read them. An account whose CurrType is 0 takes the base currency's rate.
    SetYRate(GetDepositRate(Term, DepositType, CurrType != 0 ? CurrType : BaseCurrency()));
    InitSum = 0;
    EndAmount = 0;
    TaxDeduct = true;
    InformDate = 3;
    RemindFlag = 1;
    m_autoMature = false;
}

// The rate table numbers the kinds differently from DepositType: MonthlyDeposits, 1 here, is
// looked up as 20.
int TFixedDepositAcct::DepoTypeOf(int depositType)
{
    switch (depositType) {
    case LumpSum: return 40;
    case MonthlyDeposits: return 20;
    case Flexible: return 10;
    case InterestPayout: return 50;
    case MonthlyWithdrawals: return 30;
    case Education: return 25;
    default: return 2; // the current-deposit rate
    }
}

double TFixedDepositAcct::GetDepositRate(int term, int depositType, int currType)
{
    const int rate = DepositRates().RateForTerm(currType, DepoTypeOf(depositType), term);
    // A negative answer means that no row fits and becomes a rate of 0; a stored 22500 becomes
    // 2.25 percent.
    return rate < 0 ? 0 : rate / TableRateScale;
}

double TFixedDepositAcct::CalcEndAmount(int depositType, bool taxDeduct, double rate, int term, double amount,
                                        const QDate &beginDate)
{
    switch (depositType) {
    case LumpSum:
    case InterestPayout:
        return TSavingCalc::CalcLumpSumEnd(taxDeduct, rate, term, amount, beginDate);
    case Flexible: {
        // 60 % of the interest a lump sum of that term would earn.
        const double lumpSum = TSavingCalc::CalcLumpSumEnd(taxDeduct, rate, term, amount, beginDate);
        // With 10000 deposited and a lump-sum result of 10200, the interest of 200 shrinks to 120
        // and the answer is 10120.
        return TSavingCalc::RoundToCents(amount + 0.6L * (lumpSum - amount));
    }
    // This kind answers the interest alone, without the principal, which is why CalcMaturity sets
    // its principal to 0 before subtracting.
    case MonthlyWithdrawals:
        return TSavingCalc::CalcMonthlyInterest(taxDeduct, rate, term, amount, beginDate);
    case MonthlyDeposits:
    case Education:
        return TSavingCalc::CalcMonthlyEnd(taxDeduct, rate, term, amount, beginDate);
    default:
        return amount;
    }
}

void TFixedDepositAcct::CalcMaturity(double &principal, double &interest) const
{
    switch (DepositType) {
    case MonthlyDeposits:
    case Education:
        // InitSum is the monthly payment here, so 12 months of 500 make a principal of 6000.
        principal = Term * InitSum;
        break;
    case MonthlyWithdrawals:
        principal = 0;
        break;
    default:
        principal = InitSum;
        break;
    }
    // Interest is whatever the maturity amount holds beyond the principal, so the principal chosen
    // above must match what CalcEndAmount includes for the same kind.
    interest = CalcEndAmount(DepositType, TaxDeduct, GetYRate(), Term, InitSum, BeginDate) - principal;
}

// ---- schedules ----

bool TFixedDepositAcct::HasPlan(int depositType)
{
    return depositType == MonthlyDeposits || depositType == MonthlyWithdrawals || depositType == Education;
}

bool TFixedDepositAcct::HasReminder(int depositType)
{
    return depositType != Flexible && depositType <= Education;
}

std::optional<TAcctSchedule> TFixedDepositAcct::FindPlan()
{
    return TAcctSchedules::Find(Query(), ID, TAcctScheduleRole::DepositPlan, PlanTitle());
}

std::optional<TAcctSchedule> TFixedDepositAcct::FindReminder()
{
    return TAcctSchedules::Find(Query(), ID, TAcctScheduleRole::MaturityReminder, ReminderTitle());
}

int TFixedDepositAcct::GetPlanScheduleID()
{
    const std::optional<TAcctSchedule> plan = FindPlan();
    return plan ? plan->ID : -1;
}

int TFixedDepositAcct::GetRemindSchedule(bool *executesPlan)
{
    const std::optional<TAcctSchedule> reminder = FindReminder();
    // A reminder books the renewal when it executes automatically and is either of the plan type
    // or tied to a stored booking. Reminders saved by UpdateMaturityReminder qualify by type, as
    // their PlanTransId is reset to 0.
    if (executesPlan)
        *executesPlan = reminder && reminder->AutoExecute &&
                        (reminder->Type == TAcctSchedule::PlanSchedule || reminder->PlanTransId > 0);
    return reminder ? reminder->ID : 0;
}

bool TFixedDepositAcct::UpdatePlan(bool rowExisted)
{
    const std::optional<TAcctSchedule> plan = FindPlan();
    // A new deposit gets its plan in any case, ended when reminders are off; a stored one keeps a
    // plan only while reminders are on.
    const bool wanted = HasPlan(DepositType) && (!rowExisted || GetIsRemind());
    // A plan no longer wanted is removed; having none to remove counts as success.
    if (!wanted)
        return !plan || TAcctSchedules::Remove(Query(), *plan);
    // Starting from the schedule found keeps the fields not assigned below, such as its ID and the
    // count of executions.
    TAcctSchedule s = plan.value_or(TAcctSchedule{});
    // The monthly rhythm is set for a new plan only, so saving the account leaves a stored plan's
    // Cyc and Frequency as they are.
    if (!plan) {
        s.Cyc = 1;
        s.Frequency = 1;
    }
    s.AcctId = ID;
    s.Describe = PlanTitle();
    s.Begindate = BeginDate;
    s.RepeatTimes = Term;
    s.EndFlag = Finished || (!rowExisted && !GetIsRemind());
    return TAcctSchedules::Save(Query(), s, TAcctScheduleRole::DepositPlan);
}

bool TFixedDepositAcct::UpdateMaturityReminder()
{
    const std::optional<TAcctSchedule> old = FindReminder();
    if (!GetIsRemind() || !HasReminder(DepositType))
        return !old || TAcctSchedules::Remove(Query(), *old);
    TAcctSchedule r = old.value_or(TAcctSchedule{});
    // A reminder of another maturity date has not been given for this one.
    if (old && old->Begindate != EndDate)
        r.ExcutedTimes = 0;
    // A renewal is booked from the account when due, never from a stored booking.
    if (r.PlanTransId > 0 && !DeleteTransactions(Query(), TTransStore::Planned, {r.PlanTransId}))
        return false;
    // The planned booking was deleted just above, so the reference to it must go too.
    r.PlanTransId = 0;
    r.AcctId = ID;
    r.Describe = ReminderTitle();
    r.Cyc = 1;
    // The interval equals the term: a 12-month deposit gets Frequency 12, so a renewing reminder
    // next falls due at the end of the following term.
    r.Frequency = Term;
    r.Begindate = EndDate;
    r.EndFlag = Finished;
    r.AheadDays = InformDate;
    r.Type = m_autoMature ? TAcctSchedule::PlanSchedule : TAcctSchedule::PlainSchedule;
    r.AutoExecute = m_autoMature;
    r.RepeatTimes = m_autoMature ? RenewalRepeats : 1;
    return TAcctSchedules::Save(Query(), r, TAcctScheduleRole::MaturityReminder);
}

// ---- rows ----

bool TFixedDepositAcct::LoadKind()
{
    {
        // The braces end the row reader's life before GetRemindSchedule uses the same query again.
        const TAcctKindRow row(Query(), QStringLiteral("TBDepositAcct"), ID);
        if (!row.Ok())
            return false;
        DepositType = uint8_t(row.Int("type"));
        Term = row.Int("term");
        InitSum = row.Amount("InitSum");
        TaxDeduct = row.Flag("TaxDeduct");
        EndAmount = row.Amount("EndAmount");
        BeginDate = row.Date("BeginDate");
        EndDate = row.Date("EndDate");
        Yrate = row.Real("Yrate");
        InformDate = row.Int("InformDate");
        RemindFlag = row.Int("RemindFlag");
    }
    // Without this the next save would rewrite the reminder with a stale renewal flag.
    GetRemindSchedule(&m_autoMature);
    return true;
}

bool TFixedDepositAcct::SaveKind(WriteScope &)
{
    // A value set in EndDate by a caller is overwritten, so the row and the reminder agree with
    // BeginDate and Term.
    EndDate = MaturityDate();
    // This has to be asked before the row is written, because afterwards a new deposit could not
    // be told from a stored one, and UpdatePlan treats them differently.
    const bool rowExisted = KindRowExists(QStringLiteral("TBDepositAcct"));
    return SaveKindRow(QStringLiteral("TBDepositAcct"), {{QStringLiteral("Type"), int(DepositType)},
                                                         {QStringLiteral("Term"), Term},
                                                         {QStringLiteral("InitSum"), AmountValue(InitSum)},
                                                         {QStringLiteral("TaxDeduct"), TaxDeduct},
                                                         {QStringLiteral("EndAmount"), AmountValue(EndAmount)},
                                                         {QStringLiteral("BeginDate"), BeginDate},
                                                         {QStringLiteral("EndDate"), EndDate},
                                                         {QStringLiteral("Yrate"), Yrate},
                                                         {QStringLiteral("InformDate"), InformDate},
                                                         {QStringLiteral("RemindFlag"), RemindFlag}}) &&
           UpdatePlan(rowExisted) && UpdateMaturityReminder();
}
