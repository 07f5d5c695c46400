// Fixed deposits: the rate lookup, maturity amounts and dates, and the two schedules the account
// keeps in the calendar.

#include "AcctTestSupport.h"
#include "model/AcctSchedule.h"
#include "model/DepositAcct.h"

// Tests fixed deposits against a real book: the interest rate found for a term, the amount and
// date at maturity, and the schedules that saving an account creates, changes or removes. The
// calculations are compared with results worked by hand. The schedule tests save an account, often
// alter its rows through SQL, then load and save it again, and look the schedules up by role with
// Schedule or count them with SchedulesOf. A refused save and a full round trip of the fields
// close the set.
class DepositAcctTest : public AcctBookTest
{
protected:
    // Empty when the account has no schedule in that role, which the tests use to check that one
    // is absent.
    static std::optional<TAcctSchedule> Schedule(int acctId, TAcctScheduleRole role)
    {
        TLbQuery q;
        return TAcctSchedules::Find(q, acctId, role, QString());
    }
    // Counts the account's schedules whatever their role, so a duplicate or a leftover shows even
    // when Schedule finds the right one.
    static int SchedulesOf(int acctId) { return Count(QStringLiteral("select ID from TBSchedule where AcctID=?"), {acctId}); }
};

TEST_F(DepositAcctTest, RateComesFromTheLargestTermNotAboveInPercent)
{
    // Clears the book's own rates of this kind, so that the lookup can meet only the three terms
    // inserted next.
    ASSERT_TRUE(Exec(QStringLiteral("delete from HbRate where CurrType=1 and DepoType=40")));
    // ARate holds percent times 10,000: 22500 is 2.25 %.
    ASSERT_TRUE(Exec(QStringLiteral("insert into HbRate (CurrType, DepoType, DepoTime, ARate) values "
                                    "(1, 40, 3, 17100), (1, 40, 12, 22500), (1, 40, 24, 27900)")));
    // 13 months has no row of its own and falls back to the 12-month one; a term that matches
    // exactly, as below, uses its own row.
    EXPECT_DOUBLE_EQ(TFixedDepositAcct::GetDepositRate(13, TFixedDepositAcct::LumpSum, 1), 2.25);
    EXPECT_DOUBLE_EQ(TFixedDepositAcct::GetDepositRate(12, TFixedDepositAcct::LumpSum, 1), 2.25);
    // Below the shortest term in the table, 3 months, there is no row to fall back to, and the
    // rate is 0.
    EXPECT_DOUBLE_EQ(TFixedDepositAcct::GetDepositRate(2, TFixedDepositAcct::LumpSum, 1), 0);
    // An unknown deposit kind takes the current-deposit rate (the template's 0.72 %).
    EXPECT_DOUBLE_EQ(TFixedDepositAcct::GetDepositRate(12, 9, 1), 0.72);

    // A new deposit starts at the table's one-month rate of the base currency, held as percent × 1e6.
    ASSERT_TRUE(Exec(QStringLiteral("insert into HbRate (CurrType, DepoType, DepoTime, ARate) values (1, 40, 1, 15000)")));
    TFixedDepositAcct fresh;
    EXPECT_DOUBLE_EQ(fresh.GetYRate(), 1.5);
    // The field carries another factor than the table: 1.5 % is 1500000 here and 15000 in ARate.
    EXPECT_DOUBLE_EQ(fresh.Yrate, 1500000);
}

// One set of arguments for CalcEndAmount with its expected result. Rate is in percent and Term in
// months. Amount is the whole deposit for some kinds and the monthly payment for others, and Begin
// matters only when Taxed is set, since it decides how much of the term is taxed.
struct TEndAmountCase {
    int Type;
    bool Taxed;
    double Rate;
    int Term;
    double Amount;
    QDate Begin;
    double Expected;
};

TEST_F(DepositAcctTest, MaturityAmountsOfEachKind)
{
    // Worked by hand (r = rate / 100, n = months, c = amount):
    const TEndAmountCase cases[] = {
        // lump sum untaxed: 10000 + 10000 × 12 × 0.0225 / 12 = 10225.00
        {0, false, 2.25, 12, 10000, QDate(2005, 1, 1), 10225.00},
        // fully taxed (begins after 1999-11-01): r × 0.8 = 0.018, 10000 + 180 = 10180.00
        {0, true, 2.25, 12, 10000, QDate(2000, 1, 1), 10180.00},
        // prorated: maturity 2000-05-01, taxed days 1 × 360 + (5 − 11) × 30 + 0 = 180,
        // 10000 + 10000 × (0.0225 − 180 × 0.0225 / 360 × 0.2) = 10202.50
        {0, true, 2.25, 12, 10000, QDate(1999, 5, 1), 10202.50},
        // matures before the tax began: untaxed although taxed is on
        {3, true, 2.25, 12, 10000, QDate(1998, 1, 1), 10225.00},
        // 定活两便: lump sum 1000 + 1000 × 12 × 0.10 / 12 = 1100, then 1000 + 0.6 × 100 = 1060.00
        {2, false, 10, 12, 1000, QDate(2005, 1, 1), 1060.00},
        // monthly 100 for 12 months at 1.8 %: 1200 + 13 × 100 × 12 / 2 × 0.018 / 12 = 1200 + 11.70
        {1, false, 1.8, 12, 100, QDate(2005, 1, 1), 1211.70},
        {5, false, 1.8, 12, 100, QDate(2005, 1, 1), 1211.70},
        // 整存零取: the interest part alone, 11.70
        {4, false, 1.8, 12, 100, QDate(2005, 1, 1), 11.70},
        // no formula for kinds above 5: the amount itself
        {7, false, 2.25, 12, 1000, QDate(2005, 1, 1), 1000},
    };
    for (const TEndAmountCase &c : cases)
        EXPECT_DOUBLE_EQ(TFixedDepositAcct::CalcEndAmount(c.Type, c.Taxed, c.Rate, c.Term, c.Amount, c.Begin), c.Expected)
            << "type " << c.Type << " from " << c.Begin.toString().toStdString();

    // The 定活两便 amount is that of the amount asked for, not of the sum stored in the account.
    TFixedDepositAcct acct;
    // A stored sum that differs from the 1000 passed in, so that using it by mistake would change
    // the result.
    acct.InitSum = 500;
    EXPECT_DOUBLE_EQ(acct.CalcEndAmount(2, false, 10, 12, 1000, QDate(2005, 1, 1)), 1060.00);
}

TEST_F(DepositAcctTest, MaturityIsBeginPlusTermMonthsAndCalcMaturitySplitsIt)
{
    TFixedDepositAcct acct;
    acct.Name = QStringLiteral("一月底");
    acct.BeginDate = QDate(2005, 1, 31);
    acct.Term = 1;
    // A wrong date on purpose: Save must replace it with the begin plus the term.
    acct.EndDate = QDate(2010, 1, 1);
    ASSERT_TRUE(acct.Save());
    // February 2005 has no 31st, so the date is cut to the 28th.
    EXPECT_EQ(acct.EndDate, QDate(2005, 2, 28));
    EXPECT_EQ(Value(QStringLiteral("select EndDate as V from TBDepositAcct where AcctID=?"), {acct.ID}), "2005-02-28");
    acct.BeginDate = QDate(2004, 1, 31);
    // MaturityDate works from the fields as they stand, without a save; 2004 is a leap year, hence
    // the 29th.
    EXPECT_EQ(acct.MaturityDate(), QDate(2004, 2, 29));

    // 10000 for 12 months at 2.25 %, untaxed: principal 10000, interest 225.
    acct.DepositType = TFixedDepositAcct::LumpSum;
    acct.SetYRate(2.25);
    acct.Term = 12;
    acct.InitSum = 10000;
    acct.TaxDeduct = false;
    double principal = 0, interest = 0;
    acct.CalcMaturity(principal, interest);
    EXPECT_DOUBLE_EQ(principal, 10000);
    // The interest is what the maturity amount holds above the principal, 10225 − 10000; a
    // tolerance takes up the rounding of such a floating-point difference.
    EXPECT_NEAR(interest, 225, 1e-9);
    // Monthly 100 for 12 months at 1.8 %: principal 1200, interest 11.70.
    acct.DepositType = TFixedDepositAcct::MonthlyDeposits;
    acct.SetYRate(1.8);
    acct.InitSum = 100;
    acct.CalcMaturity(principal, interest);
    // InitSum is the monthly payment for this kind, so the principal is 12 × 100 and the interest
    // 1211.70 − 1200.
    EXPECT_DOUBLE_EQ(principal, 1200);
    EXPECT_NEAR(interest, 11.70, 1e-9);
}

// The first four fields are what the test does, the last three what it expects to find afterwards.
struct TScheduleCase {
    int Type;
    bool Remind;
    bool AutoMature;
    // The account is loaded and saved a second time, which can change the outcome: with reminders
    // off, kind 1 has an ended plan after one save and none after two.
    bool SavedTwice;
    bool Plan;          // a deposit plan exists afterwards
    bool PlanEnded;     // its EndFlag
    bool Reminder;      // a maturity reminder exists afterwards
};

// Joins the fixture and its helpers with the case table, so the TEST_P body runs once for each row
// on a newly set up book.
class DepositScheduleTest : public DepositAcctTest, public ::testing::WithParamInterface<TScheduleCase>
{
};

TEST_P(DepositScheduleTest, SchedulesFollowKindReminderAndRenewal)
{
    const TScheduleCase &c = GetParam();
    TFixedDepositAcct acct;
    acct.Name = QStringLiteral("定期");
    acct.DepositType = uint8_t(c.Type);
    acct.Term = 6;
    acct.BeginDate = QDate(2005, 1, 10);
    acct.SetIsRemind(c.Remind);
    acct.SetAutoMature(c.AutoMature);
    ASSERT_TRUE(acct.Save());
    if (c.SavedTwice) {
        // Gives the schedules a count of 1, so that the second save shows whether it keeps it.
        ASSERT_TRUE(Exec(QStringLiteral("update TBSchedule set ExcutedTimes=1 where AcctID=?"), {acct.ID}));
        auto loaded = TStdAcct::CreateFromID(acct.ID);
        // Whether the deposit renews is read back from its reminder. Where no reminder exists, as
        // for kind 2, the setting is lost on loading even though it was switched on.
        EXPECT_EQ(static_cast<TFixedDepositAcct &>(*loaded).GetAutoMature(), c.AutoMature && c.Reminder);
        ASSERT_TRUE(loaded->Save());
    }

    const auto plan = Schedule(acct.ID, TAcctScheduleRole::DepositPlan);
    // ASSERT and not EXPECT, so that a missing plan ends the test here.
    ASSERT_EQ(plan.has_value(), c.Plan);
    if (plan) {
        EXPECT_EQ(plan->EndFlag, c.PlanEnded);
        EXPECT_EQ(plan->Describe, QStringLiteral("定期[定期]存取款计划"));
        // One deposit a month from the begin date, as many as the term has months.
        EXPECT_EQ(plan->RepeatTimes, 6);
        EXPECT_EQ(plan->Cyc, 1);
        EXPECT_EQ(plan->Begindate, QDate(2005, 1, 10));
    }
    const auto reminder = Schedule(acct.ID, TAcctScheduleRole::MaturityReminder);
    ASSERT_EQ(reminder.has_value(), c.Reminder);
    EXPECT_EQ(SchedulesOf(acct.ID), int(c.Plan) + int(c.Reminder));
    if (reminder) {
        EXPECT_EQ(reminder->Describe, QStringLiteral("定期[定期]到期提醒"));
        // The maturity date, six months after 2005-01-10.
        EXPECT_EQ(reminder->Begindate, QDate(2005, 7, 10));
        // The reminder comes round once per term, which matters when the deposit renews.
        EXPECT_EQ(reminder->Frequency, 6);
        // Renewal turns the reminder into a plan that executes itself and repeats 9999 times;
        // without renewal it is a plain schedule given once.
        EXPECT_EQ(reminder->Type, c.AutoMature ? TAcctSchedule::PlanSchedule : TAcctSchedule::PlainSchedule);
        EXPECT_EQ(reminder->AutoExecute, c.AutoMature);
        EXPECT_EQ(reminder->RepeatTimes, c.AutoMature ? 9999 : 1);
        EXPECT_EQ(reminder->PlanTransId, 0);
        // The maturity date has not moved, so the second save must keep the count set through SQL.
        EXPECT_EQ(reminder->ExcutedTimes, c.SavedTwice ? 1 : 0);
        EXPECT_EQ(reminder->AheadDays, 3);
    }
}

// Kinds 1, 4 and 5 get a deposit plan and the others here do not. The reminder follows the Remind
// column, except for kind 2, which gets none even with reminder and renewal both on.
INSTANTIATE_TEST_SUITE_P(
    KindsRemindersRenewals, DepositScheduleTest,
    ::testing::Values(
        //             type remind auto  twice  plan   ended  reminder
        TScheduleCase{1, true, false, false, true, false, true},
        TScheduleCase{1, true, true, true, true, false, true},
        TScheduleCase{1, false, false, false, true, true, false}, // a new deposit's plan, ended
        TScheduleCase{1, false, false, true, false, false, false}, // saved again: the plan goes
        TScheduleCase{4, true, false, true, true, false, true},
        TScheduleCase{5, true, true, false, true, false, true},
        TScheduleCase{0, true, true, true, false, false, true},
        TScheduleCase{0, true, false, false, false, false, true},
        TScheduleCase{3, false, false, true, false, false, false},
        TScheduleCase{2, true, true, true, false, false, false}));

TEST_F(DepositAcctTest, OwnSchedulesAreFoundByRoleNotByTitle)
{
    TFixedDepositAcct acct;
    acct.Name = QStringLiteral("存单");
    acct.DepositType = TFixedDepositAcct::MonthlyDeposits;
    acct.Term = 12;
    acct.BeginDate = QDate(2005, 1, 10);
    ASSERT_TRUE(acct.Save());
    // The user's own schedule of the account, with a title that reads like the account's.
    ASSERT_TRUE(Exec(QStringLiteral("insert into TBSchedule (AcctID, Describe, Cyc, RepeatTimes) "
                                    "values (?, '我的到期提醒和存取款计划', 1, 3)"),
                     {acct.ID}));
    // An execution counted beforehand makes the 0 expected after the date change a real reset.
    ASSERT_TRUE(Exec(QStringLiteral("update TBSchedule set ExcutedTimes=1 where AcctRole=2")));

    acct.Name = QStringLiteral("改名存单");
    acct.BeginDate = QDate(2005, 2, 10); // a new maturity date
    ASSERT_TRUE(acct.Save());
    // The title contains both phrases of the account's own schedules, so a search by part of the
    // title would have renamed or removed this row.
    EXPECT_EQ(Count(QStringLiteral("select ID from TBSchedule where Describe='我的到期提醒和存取款计划'")), 1);
    const auto reminder = Schedule(acct.ID, TAcctScheduleRole::MaturityReminder);
    ASSERT_TRUE(reminder);
    EXPECT_EQ(reminder->Describe, QStringLiteral("定期[改名存单]到期提醒"));
    // Twelve months after the new begin, 2005-02-10.
    EXPECT_EQ(reminder->Begindate, QDate(2006, 2, 10));
    EXPECT_EQ(reminder->ExcutedTimes, 0); // not yet given for the new date
    EXPECT_EQ(Schedule(acct.ID, TAcctScheduleRole::DepositPlan)->Describe, QStringLiteral("定期[改名存单]存取款计划"));
    // The account's plan and reminder, updated in place, plus the user's own schedule.
    EXPECT_EQ(SchedulesOf(acct.ID), 3);
}

TEST_F(DepositAcctTest, ReminderOfAnOlderBookIsAdoptedByItsExactTitle)
{
    TFixedDepositAcct acct;
    acct.Name = QStringLiteral("旧存单");
    // Keeps this save from creating a reminder, so the row inserted below is the account's only
    // schedule.
    acct.SetIsRemind(false);
    ASSERT_TRUE(acct.Save());
    // An unmarked reminder carrying a fixed planned booking, as older books keep it.
    const int planned = AddIncome(acct.ID, 10, QDate(2005, 7, 1), QStringLiteral("Plan"));
    // No AcctRole is given, so only the title can tie the row to the account. It must match the
    // account's name exactly, and its date is the maturity date, which lets the count of 2 survive
    // the save.
    ASSERT_TRUE(Exec(QStringLiteral("insert into TBSchedule (AcctID, Describe, Type, AutoExecute, PlanTransId, "
                                    "ExcutedTimes, Begindate, Cyc, Frequency, RepeatTimes) "
                                    "values (?, '定期[旧存单]到期提醒', 3, 1, ?, 2, ?, 1, 1, 9999)"),
                     {acct.ID, planned, acct.EndDate}));
    auto loaded = TStdAcct::CreateFromID(acct.ID);
    auto &deposit = static_cast<TFixedDepositAcct &>(*loaded);
    // Renewal is already recognised on loading, before any save has given the reminder its role.
    EXPECT_TRUE(deposit.GetAutoMature());
    deposit.SetIsRemind(true);
    ASSERT_TRUE(deposit.Save());
    // The old row was taken over; a second reminder beside it would make this 2.
    EXPECT_EQ(SchedulesOf(acct.ID), 1);
    const auto reminder = Schedule(acct.ID, TAcctScheduleRole::MaturityReminder);
    ASSERT_TRUE(reminder);
    EXPECT_EQ(reminder->ExcutedTimes, 2);
    // The adopted reminder gives up its fixed booking, and the booking goes with its lines. The
    // two checks below would otherwise find rows that nothing refers to.
    EXPECT_EQ(reminder->PlanTransId, 0);
    EXPECT_EQ(Count(QStringLiteral("select ID from TBPlanStatement")), 0);
    EXPECT_EQ(OrphanLines(), 0);
}

TEST_F(DepositAcctTest, DuplicateNameLeavesNoDepositRows)
{
    SavedAcct<TFixedDepositAcct>(QStringLiteral("三年定期"));
    // Taken after the first deposit is saved, so any schedule added by the refused one shows as a
    // difference.
    const int schedules = Count(QStringLiteral("select ID from TBSchedule"));
    TFixedDepositAcct twin;
    twin.Name = QStringLiteral("三年定期");
    // This kind would also write a deposit plan, so the test covers more than the account's own
    // row.
    twin.DepositType = TFixedDepositAcct::MonthlyDeposits;
    EXPECT_FALSE(twin.Save());
    EXPECT_EQ(Count(QStringLiteral("select AcctID from TBDepositAcct")), 1);
    EXPECT_EQ(Count(QStringLiteral("select ID from TBSchedule")), schedules);
    // The refused account has no ID, so a row written too early would be left under AcctID 0.
    EXPECT_EQ(Count(QStringLiteral("select AcctID from TBDepositAcct where AcctID=0")), 0);
}

TEST_F(DepositAcctTest, FieldsSurviveSaveAndLoad)
{
    TFixedDepositAcct acct;
    acct.Name = QStringLiteral("五年");
    acct.DepositType = TFixedDepositAcct::Education;
    acct.Term = 36;
    // Four decimals, which a column rounded to cents would lose.
    acct.InitSum = 1234.5678;
    acct.EndAmount = 50000.25;
    acct.TaxDeduct = true;
    acct.SetYRate(3.69);
    acct.InformDate = 7;
    acct.BeginDate = QDate(2005, 4, 1);
    ASSERT_TRUE(acct.Save());
    // CreateFromID picks the class from the stored account, and the cast below relies on getting a
    // fixed deposit back.
    auto loaded = TStdAcct::CreateFromID(acct.ID);
    const auto &d = static_cast<const TFixedDepositAcct &>(*loaded);
    EXPECT_EQ(d.DepositType, TFixedDepositAcct::Education);
    EXPECT_EQ(d.Term, 36);
    EXPECT_DOUBLE_EQ(d.InitSum, 1234.5678);
    EXPECT_DOUBLE_EQ(d.EndAmount, 50000.25);
    EXPECT_TRUE(d.TaxDeduct);
    EXPECT_DOUBLE_EQ(d.GetYRate(), 3.69);
    EXPECT_EQ(d.InformDate, 7);
    // Not set above: reminders are on for a new deposit, and that default has to come back from
    // the book as well.
    EXPECT_TRUE(d.GetIsRemind());
    EXPECT_EQ(d.BeginDate, QDate(2005, 4, 1));
    // Never assigned here; the save derived it as 36 months after the begin.
    EXPECT_EQ(d.EndDate, QDate(2008, 4, 1));
}
