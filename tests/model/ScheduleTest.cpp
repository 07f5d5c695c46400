// Schedules, planned transactions and the diary: the dates a schedule falls on, what its save
// stores, booking a plan as one write, the account plans' makers, and the diary's day entries.

#include "CashBook.h"
#include "model/AcctKinds.h"
#include "model/DebtAcct.h"
#include "model/Diary.h"
#include "model/IncExp.h"
#include "model/Schedule.h"
#include "model/Xfer.h"
#include "store/ChangeCount.h"

namespace {

// Follows schedules and planned transactions from saving to booking, and the diary's day entries.
// A plan keeps its transaction in separate plan tables. Executing it writes a live transaction and
// advances the schedule, and both must succeed or fail together. The tests therefore look at the
// tables as well as the objects, and use database triggers to make a chosen write fail. Account
// plans take their transaction from a registered maker, which has to be removed again when its
// test ends.
class ScheduleTest : public CashBook
{
protected:
    // Reads the column straight from the table, so the check does not rely on the loading code.
    // The column name is put into the statement as text, while the ID is bound.
    static int storedInt(const char *column, int id)
    {
        return int(value(QStringLiteral("select %1 as v from TBSchedule where ID=?").arg(QLatin1String(column)), {id}));
    }
    // A monthly plan of an expense of 30 from account Acct under category Cat.
    static void fillPlan(TPlanTrans &plan, int acct, int cat)
    {
        plan.Describe = QStringLiteral("房租");
        // A start on the 31st makes the shorter months visible: the second date of the plan is 29
        // February 2024.
        plan.Begindate = QDate(2024, 1, 31);
        plan.SetCyc(TSchedule::Months);
        plan.Frequency = 1;
        plan.RepeatTimes = 3;
        // Kind 2 is an expense, which makes the cast to TIncExp valid. The plan keeps the
        // transaction, so the pointer is only used to fill it in.
        auto *t = static_cast<TIncExp *>(plan.CreateTransaction(2));
        t->SetAcct(acct);
        t->SetCategory(cat);
        t->SetAmount(Money(30));
    }
    static qint64 rows(const char *table) { return value(QStringLiteral("select count(*) as v from %1").arg(QLatin1String(table))); }
};

// Needs no book, since the next date follows from the start, the cycle, the frequency and the
// number of executions.
TEST(ScheduleDates, NextDatesOverTwoYears)
{
    struct Case {
        const char *name;
        QDate begin;
        int cyc, frequency;
        std::vector<QDate> expected; // after 0, 1, 2, ... executions
    };
    // Dates are counted from the start and not from the previous date. From 31 January one month
    // gives 29 February and two give 31 March, where stepping on from February would have stuck at
    // the 29th. Likewise, 26 months after 31 January 2004 is 31 March 2006. A one-time schedule
    // ignores its frequency of 3.
    const std::vector<Case> cases = {
        {"monthly from a month's end", QDate(2004, 1, 31), TSchedule::Months, 1,
         {QDate(2004, 1, 31), QDate(2004, 2, 29), QDate(2004, 3, 31), QDate(2004, 4, 30)}},
        {"monthly across a common year", QDate(2005, 1, 31), TSchedule::Months, 1, {QDate(2005, 1, 31), QDate(2005, 2, 28)}},
        {"every 13 months", QDate(2004, 1, 31), TSchedule::Months, 13,
         {QDate(2004, 1, 31), QDate(2005, 2, 28), QDate(2006, 3, 31)}},
        {"yearly from 29 February", QDate(2004, 2, 29), TSchedule::Years, 1,
         {QDate(2004, 2, 29), QDate(2005, 2, 28), QDate(2006, 2, 28), QDate(2007, 2, 28), QDate(2008, 2, 29)}},
        {"fortnightly", QDate(2005, 12, 20), TSchedule::Weeks, 2, {QDate(2005, 12, 20), QDate(2006, 1, 3), QDate(2006, 1, 17), QDate(2006, 1, 31)}},
        {"every ten days", QDate(2004, 2, 25), TSchedule::Days, 10, {QDate(2004, 2, 25), QDate(2004, 3, 6), QDate(2004, 3, 16)}},
        {"once", QDate(2004, 5, 1), TSchedule::Once, 3, {QDate(2004, 5, 1), QDate(2004, 5, 1)}},
    };
    for (const Case &c : cases) {
        TSchedule s;
        s.Begindate = c.begin;
        s.Cyc = c.cyc;
        s.Frequency = c.frequency;
        for (size_t n = 0; n < c.expected.size(); ++n) {
            // Sets the count directly in place of executing, so each expected date is checked
            // independently.
            s.ExcutedTimes = int(n);
            EXPECT_EQ(s.GetNextDate(), c.expected[n]) << c.name << " after " << n;
        }
    }
}

TEST_F(ScheduleTest, SaveStoresTheRepeatCountsAndReloads)
{
    struct Case {
        int cyc, repeat, stored;
    };
    // For a repeating cycle, zero or a negative count is stored as endless. A one-time schedule is
    // stored with 1, and a positive count is kept.
    for (const Case c : {Case{TSchedule::Days, 0, TAcctSchedule::EndlessRepeat}, Case{TSchedule::Months, -2, TAcctSchedule::EndlessRepeat},
                         Case{TSchedule::Once, 0, 1}, Case{TSchedule::Weeks, 5, 5}}) {
        TSchedule s;
        s.Describe = QStringLiteral("交水费");
        s.Cyc = c.cyc;
        s.RepeatTimes = c.repeat;
        s.Begindate = QDate(2024, 7, 1);
        s.AheadDays = 2;
        ASSERT_TRUE(s.Save());
        EXPECT_EQ(storedInt("RepeatTimes", s.ID), c.stored) << c.cyc << "/" << c.repeat;
        TSchedule back;
        ASSERT_TRUE(back.Load(s.ID));
        EXPECT_EQ(back.Begindate, QDate(2024, 7, 1));
        EXPECT_EQ(back.AheadDays, 2);
        EXPECT_EQ(back.Type, TAcctSchedule::PlainSchedule);
        // A schedule that has not been executed has no last date, which loads as an invalid QDate.
        EXPECT_EQ(back.LastDate, QDate());
    }
    TSchedule once;
    once.RepeatTimes = 7;
    // The setter corrects the count at once, without waiting for the save as with the cycles
    // assigned directly above.
    once.SetCyc(TSchedule::Once);
    EXPECT_EQ(once.RepeatTimes, 1);

    // A row that is gone is written anew; a title is found without regard to case.
    TSchedule gone;
    // No row has this ID, so an update would change nothing. The save must insert a row and take
    // over its new ID.
    gone.ID = 9999;
    gone.Describe = QStringLiteral("Pay Rent");
    ASSERT_TRUE(gone.Save());
    EXPECT_NE(gone.ID, 9999);
    TSchedule other;
    EXPECT_TRUE(other.DescribeExists(QStringLiteral("pay rent")));
    // A schedule's own row does not count as a duplicate, so it can be saved again under its
    // title.
    EXPECT_FALSE(gone.DescribeExists(QStringLiteral("pay rent")));
    // The quote is part of the title being searched for, and no schedule has that title.
    EXPECT_FALSE(other.DescribeExists(QStringLiteral("pay rent'; --")));
}

TEST_F(ScheduleTest, MarkExecutedCountsUpToTheLimitOnly)
{
    TSchedule s;
    s.Cyc = TSchedule::Months;
    s.Frequency = 1;
    s.RepeatTimes = 1;
    ASSERT_TRUE(s.Save());
    ASSERT_TRUE(s.MarkExecuted());
    EXPECT_EQ(storedInt("ExcutedTimes", s.ID), 1);
    EXPECT_EQ(TLbQuery().GetSQLValue(QStringLiteral("select LastDate from TBSchedule where ID=?"), QStringLiteral("LastDate"), {s.ID}),
              TestToday.toString(QLatin1String(DateFormat)));
    const int counter = ChangeCount();
    // The single allowed execution is used up. The call reports false, and neither the row nor the
    // change count moves.
    EXPECT_FALSE(s.MarkExecuted());
    EXPECT_EQ(storedInt("ExcutedTimes", s.ID), 1);
    EXPECT_EQ(ChangeCount(), counter);

    TSchedule unsaved;
    const int before = ChangeCount();
    // Deleting something that has not been stored succeeds, but it must not tell the rest of the
    // program that the book changed.
    EXPECT_TRUE(unsaved.Delete());
    EXPECT_EQ(ChangeCount(), before);
}

TEST_F(ScheduleTest, PlanRoundTripAndDelete)
{
    const int acct = newAccount<TCashAcct>(QStringLiteral("现金"));
    const int rent = newCategory(QStringLiteral("房租"), 2);
    TPlanTrans plan;
    fillPlan(plan, acct, rent);
    ASSERT_TRUE(plan.Save());
    EXPECT_GT(plan.PlanTransId, 0);
    EXPECT_EQ(storedInt("PlanTransId", plan.ID), plan.PlanTransId);
    EXPECT_EQ(storedInt("Type", plan.ID), 3);
    // The expense takes two lines, one on the account and its counterpart. Both are in the plan
    // store, and the live tables stay empty.
    EXPECT_EQ(rows("TBPlanStatement"), 2);
    EXPECT_EQ(liveRows(), std::make_pair(qint64(0), qint64(0)));

    TPlanTrans back;
    back.ExcutedTimes = 0;
    ASSERT_TRUE(back.Load(plan.ID));
    ASSERT_NE(back.GetTransaction(), nullptr);
    auto *t = dynamic_cast<TIncExp *>(back.GetTransaction());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetAmount(), Money(30));
    // With no execution yet, the loaded transaction is dated with the first planned day.
    EXPECT_EQ(DateTimeToDate(t->TransDate), QDate(2024, 1, 31));
    EXPECT_EQ(t->Description, QStringLiteral("房租计划自动入账"));

    // Deleting the plan has to clear the schedule, the planned transaction and its lines, or rows
    // without an owner would stay behind.
    ASSERT_TRUE(back.Delete());
    EXPECT_EQ(rows("TBSchedule"), 0);
    EXPECT_EQ(rows("TBPlanTransaction"), 0);
    EXPECT_EQ(rows("TBPlanStatement"), 0);
}

TEST_F(ScheduleTest, ExecuteBooksOneLiveTransactionAndAdvances)
{
    const int acct = newAccount<TCashAcct>(QStringLiteral("现金"));
    const int rent = newCategory(QStringLiteral("房租"), 2);
    TPlanTrans plan;
    fillPlan(plan, acct, rent);
    ASSERT_TRUE(plan.Save());
    // Executes a freshly loaded plan, so everything needed for booking has to come from the
    // database.
    TPlanTrans due;
    ASSERT_TRUE(due.Load(plan.ID));
    ASSERT_TRUE(due.Execute());
    EXPECT_EQ(liveRows(), std::make_pair(qint64(1), qint64(2)));
    EXPECT_EQ(storedLines(due.BookedID), (std::vector<TLineRow>{{acct, rent, 1, Raw(-30)}, {-1, rent, 1, Raw(30)}}));
    // The booking carries the planned date and not the day on which it is executed.
    EXPECT_EQ(TLbQuery().GetSQLValue(QStringLiteral("select TDate from TBTransaction"), QStringLiteral("TDate")),
              QStringLiteral("2024-01-31"));
    EXPECT_EQ(storedInt("ExcutedTimes", plan.ID), 1);
    // The plan itself stays in the plan store, ready for the next month.
    EXPECT_EQ(rows("TBPlanStatement"), 2);
    ASSERT_NE(due.GetTransaction(), nullptr);
    EXPECT_EQ(DateTimeToDate(due.GetTransaction()->TransDate), QDate(2024, 2, 29));
    // The transaction in hand is again the stored plan with its own ID, not the one that was just
    // booked.
    EXPECT_EQ(due.GetTransaction()->ID, plan.PlanTransId);
    expectCacheMatchesBook();

    // A failure of the schedule's write leaves the book and the plan as they were.
    ASSERT_TRUE(exec(QStringLiteral("create trigger NoCount before update of ExcutedTimes on TBSchedule "
                                    "begin select raise(abort, 'refused'); end")));
    const auto cacheBefore = cacheRows(*AcctObjBalance());
    EXPECT_FALSE(due.Execute());
    EXPECT_EQ(liveRows(), std::make_pair(qint64(1), qint64(2)));
    EXPECT_EQ(storedInt("ExcutedTimes", plan.ID), 1);
    // The count in memory has to go back as well. Otherwise the object would skip a month when it
    // is executed again.
    EXPECT_EQ(due.ExcutedTimes, 1);
    EXPECT_EQ(cacheRows(*AcctObjBalance()), cacheBefore);
    ASSERT_TRUE(exec(QStringLiteral("drop trigger NoCount")));
    // The same object can be used once the obstacle is gone, which shows that the failed attempt
    // left it intact.
    ASSERT_TRUE(due.Execute());
    EXPECT_EQ(liveRows(), std::make_pair(qint64(2), qint64(4)));

    // A finished plan books nothing.
    ASSERT_TRUE(due.Execute());
    EXPECT_TRUE(due.IsFinished());
    EXPECT_FALSE(due.Execute());
    EXPECT_EQ(liveRows(), std::make_pair(qint64(3), qint64(6)));
}

TEST_F(ScheduleTest, PlanFailureLeavesNoOrphan)
{
    const int acct = newAccount<TCashAcct>(QStringLiteral("现金"));
    const int rent = newCategory(QStringLiteral("房租"), 2);
    // Refuses the schedule's row. A planned transaction without its schedule could not be reached,
    // so its rows must vanish and both IDs return to 0.
    ASSERT_TRUE(exec(QStringLiteral("create trigger NoSchedule before insert on TBSchedule "
                                    "begin select raise(abort, 'refused'); end")));
    TPlanTrans plan;
    fillPlan(plan, acct, rent);
    EXPECT_FALSE(plan.Save());
    EXPECT_EQ(plan.ID, 0);
    EXPECT_EQ(plan.PlanTransId, 0);
    EXPECT_EQ(rows("TBPlanTransaction"), 0);
    EXPECT_EQ(rows("TBPlanStatement"), 0);
}

TEST_F(ScheduleTest, AccountPlansBookThroughTheirMaker)
{
    TDebtAcct debt;
    debt.CorpusSum = -5000;
    debt.RemainSum = -5000;
    debt.Times = debt.PaidTimes = 10;
    const int debtId = saveAccount(debt, QStringLiteral("房贷"));
    // Saving the debt also created its repayment schedule, whose ID the account now knows.
    const int planId = debt.GetPlanScheduleID();
    ASSERT_GT(planId, 0);

    // Without a maker the repayment plan books nothing.
    SetAccountPlanMaker(TAcctScheduleRole::DebtPlan, nullptr);
    TPlanTrans plan;
    ASSERT_TRUE(plan.Load(planId));
    EXPECT_EQ(plan.GetTransaction(), nullptr);
    EXPECT_FALSE(plan.Execute());

    int calls = 0;
    // The maker receives the account and the schedule and hands over a new transaction through a
    // unique pointer. It runs while a plan is being loaded.
    SetAccountPlanMaker(TAcctScheduleRole::DebtPlan, [&](TStdAcct &account, const TSchedule &s) {
        ++calls;
        EXPECT_EQ(account.ID, debtId);
        EXPECT_EQ(s.ID, planId);
        auto t = std::make_unique<TStdTransaction>(tsLive);
        t->Lines.Add(line(account.ID, 1, 500));
        return t;
    });
    // Loads the plan again, because the first load took place without a maker and left it with no
    // transaction.
    ASSERT_TRUE(plan.Load(planId));
    ASSERT_NE(plan.GetTransaction(), nullptr);
    EXPECT_EQ(plan.GetTransaction()->Description, debt.PlanTitle() + QStringLiteral("计划自动入账"));

    // Another plan of the same account books its own stored transaction.
    TPlanTrans own;
    own.AcctId = debtId;
    own.Describe = QStringLiteral("利息");
    const int cash = newAccount<TCashAcct>(QStringLiteral("现金"));
    // Kind 4 is a transfer, which makes the cast to TCashXfer valid.
    auto *xfer = static_cast<TCashXfer *>(own.CreateTransaction(4));
    xfer->SetOutAcct(cash);
    xfer->SetInAcct(debtId);
    xfer->SetCurrency(1);
    xfer->SetAmount(Money(7));
    ASSERT_TRUE(own.Save());
    // Earlier loads have used the maker, so the counter starts again to show that loading this
    // plan does not call it.
    calls = 0;
    TPlanTrans ownBack;
    ASSERT_TRUE(ownBack.Load(own.ID));
    EXPECT_EQ(calls, 0);
    ASSERT_NE(ownBack.GetTransaction(), nullptr);
    EXPECT_EQ(ownBack.GetTransaction()->ID, own.PlanTransId);
    // The maker refers to local variables of this test and must not remain registered after they
    // are gone.
    SetAccountPlanMaker(TAcctScheduleRole::DebtPlan, nullptr);
}

TEST_F(ScheduleTest, DiaryKeepsOneDateAndFindsItsDay)
{
    TDiary d;
    d.TheDate = QDate(2024, 6, 1);
    d.Content = QStringLiteral("今天去公园散步了很久");
    ASSERT_TRUE(d.Save());
    // The first case takes five Chinese characters, and the next one three letters plus three
    // characters. Both fit a width of ten in which a Chinese character counts as two: 3 + 6 = 9,
    // and another character would make 11.
    EXPECT_EQ(d.HeadLine, QStringLiteral("今天去公园"));
    EXPECT_EQ(TDiary::HeadLineOf(QStringLiteral("abc今天去公园")), QStringLiteral("abc今天去")); // never half a character

    TDiary edit;
    ASSERT_TRUE(edit.Load(d.ID));
    // An existing entry keeps its day. The save stores the new content, but the entry is still
    // found under 1 June and not under the 9th.
    edit.TheDate = QDate(2024, 6, 9);
    edit.Content = QStringLiteral("改过");
    ASSERT_TRUE(edit.Save());
    TDiary byDay;
    ASSERT_TRUE(byDay.LoadByDate(QDate(2024, 6, 1)));
    EXPECT_EQ(byDay.ID, d.ID);
    EXPECT_EQ(byDay.Content, QStringLiteral("改过"));
    EXPECT_FALSE(byDay.LoadByDate(QDate(2024, 6, 9)));

    TDiary later;
    later.TheDate = QDate(2024, 6, 3);
    later.Content = QStringLiteral("x");
    ASSERT_TRUE(later.Save());
    TDayList list;
    // Both ends of the range count, so the entries of 1 and 3 June are found.
    EXPECT_EQ(list.QueryDiary(QDate(2024, 6, 1), QDate(2024, 6, 3)), 2);
    EXPECT_EQ(list.Query().FieldByName(QStringLiteral("BeginDate"))->AsString(), QStringLiteral("2024-06-01"));
    EXPECT_EQ(list.QueryDiary(QDate(2024, 6, 2), QDate(2024, 6, 2)), 0);
    // Without the table the query cannot run. The result of -1 keeps a failure apart from 0, which
    // means no entries.
    ASSERT_TRUE(exec(QStringLiteral("drop table TBDiary")));
    EXPECT_EQ(list.QueryDiary(QDate(2024, 6, 1), QDate(2024, 6, 3)), -1);
}

} // namespace
