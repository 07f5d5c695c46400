// A debt's rate history, due dates, instalment and the setters that move a stored debt.

#include "CashBook.h"
#include "model/AcctSchedule.h"
#include "model/DebtAcct.h"

namespace {

// Checks how a debt derives its rate, due dates and instalment, and how its setters carry a change
// into the database. Most tests start from the loan filled in by Loan and stored by SavedLoan,
// call a setter or a calculation, and then compare the object in memory with a fresh copy from
// Stored and the repayment schedule from Plan. The last test blocks the writes with triggers to
// see that a failed setter changes neither memory nor the book.
class DebtRateTest : public CashBook
{
protected:
    // 12,000 borrowed at 6 % from 2024-01-31 in twelve monthly equal instalments, none paid yet.
    static void Loan(TDebtAcct &debt, int periods = 12)
    {
        debt.Name = QStringLiteral("房贷");
        debt.CurrType = 1;
        debt.BeginDate = QDate(2024, 1, 31);
        // PaidTimes counts the periods still to pay, so it equals Times while nothing has been
        // paid.
        debt.Times = debt.PaidTimes = periods;
        debt.PayFreq = 1;
        debt.PayMode = TDebtAcct::EqualInstalments;
        // The yearly rate as a fraction times 1,000,000: 60000 is 0.06.
        debt.AnnualRate = 60000;
        debt.CorpusSum = debt.RemainSum = 12000;
        debt.PaySum = 1032.80;
    }
    static void SavedLoan(TDebtAcct &debt)
    {
        Loan(debt);
        // A failed ASSERT leaves only this helper, not the calling test. The debt comes in by
        // reference so that the caller has its ID after the save.
        ASSERT_TRUE(debt.Save());
    }
    // Loads a second object, so the checks see what was written and not what the setter left in
    // memory.
    static std::unique_ptr<TDebtAcct> Stored(int id)
    {
        auto debt = std::make_unique<TDebtAcct>();
        EXPECT_TRUE(debt->Load(id));
        return debt;
    }
    static TAcctSchedule Plan(int acctId)
    {
        TLbQuery q;
        // A debt without a plan gives a default-built schedule here, so its absence shows only in
        // the values the test compares.
        return TAcctSchedules::Find(q, acctId, TAcctScheduleRole::DebtPlan, QString()).value_or(TAcctSchedule{});
    }
};

TEST_F(DebtRateTest, RateChangeAppliesFromTheNextDay)
{
    TDebtAcct fresh;
    fresh.AnnualRate = 45000;
    // Without any rate history the debt's own AnnualRate applies, whatever the date.
    EXPECT_DOUBLE_EQ(fresh.GetRateAt(QDate(2005, 1, 1)), 0.045);

    TDebtAcct debt;
    SavedLoan(debt);
    // SaveRate takes the plain fraction, unlike AnnualRate with its factor of 1,000,000.
    ASSERT_TRUE(debt.SaveRate(debt.ID, 0.0585, QDate(2005, 1, 1)));
    ASSERT_TRUE(debt.SaveRate(debt.ID, 0.0612, QDate(2005, 7, 1)));
    EXPECT_DOUBLE_EQ(debt.GetRateAt(QDate(2005, 7, 1)), 0.0585);
    EXPECT_DOUBLE_EQ(debt.GetRateAt(QDate(2005, 7, 2)), 0.0612);
    // Saving a date again replaces its rate.
    ASSERT_TRUE(debt.SaveRate(debt.ID, 0.07, QDate(2005, 7, 1)));
    EXPECT_DOUBLE_EQ(debt.GetRateAt(QDate(2005, 8, 1)), 0.07);
    QDate changed;
    double rate = 0;
    ASSERT_TRUE(debt.FindRateChange(changed, rate, QDate(2005, 6, 1), QDate(2005, 8, 1)));
    EXPECT_EQ(changed, QDate(2005, 7, 1));
    EXPECT_DOUBLE_EQ(rate, 0.07);
    // The range starts one day after the change, so nothing is found.
    EXPECT_FALSE(debt.FindRateChange(changed, rate, QDate(2005, 7, 2), QDate(2005, 8, 1)));
}

TEST_F(DebtRateTest, DueDatesKeepTheDayOfTheBeginInsideEachMonth)
{
    struct {
        QDate begin;
        int paid; // periods paid so far
        QDate due;
    } cases[] = {{QDate(2005, 1, 31), 0, QDate(2005, 2, 28)},
                 {QDate(2005, 1, 31), 1, QDate(2005, 3, 31)},
                 {QDate(2004, 1, 31), 0, QDate(2004, 2, 29)},
                 {QDate(2005, 1, 15), 3, QDate(2005, 5, 15)}};
    for (const auto &c : cases) {
        TDebtAcct debt;
        debt.BeginDate = c.begin;
        debt.Times = 12;
        debt.PaidTimes = 12 - c.paid;
        // The due date lies paid + 1 months after the begin and is cut to the month's length. It
        // is counted from the begin and not from the previous due date, so 31 January with one
        // period paid gives 31 March, not 28 March.
        EXPECT_EQ(debt.GetNextDueDate(), c.due) << c.begin.toString().toStdString() << " " << c.paid;
    }
    EXPECT_EQ(TDebtAcct::MonthDays(2000, 2), 29);
    // 1900 is divisible by 100 but not by 400, so it is no leap year.
    EXPECT_EQ(TDebtAcct::MonthDays(1900, 2), 28);
    EXPECT_EQ(TDebtAcct::MonthDays(2005, 4), 30);
    EXPECT_EQ(TDebtAcct::MonthDays(2005, 13), 0);
    EXPECT_EQ(TDebtAcct::MonthDays(2005, 0), 0);
}

TEST_F(DebtRateTest, FirstInstalmentRoundsThePrincipalAndThePaymentToCents)
{
    TDebtAcct debt;
    SavedLoan(debt);
    double principal = 0, interest = 0;
    // 12000 × 0.005 × 1.005^12 / (1.005^12 − 1) = 1032.7972: the payment 1032.80.
    debt.CalcFirstPayment(principal, interest, 0.06);
    // The first interest is 12000 × 0.005 = 60; the principal 1032.7972 − 60 = 972.7972 is rounded
    // up to 972.80.
    EXPECT_DOUBLE_EQ(principal, 972.80);
    EXPECT_NEAR(interest, 60.00, 1e-9);
    // The last period repays all that remains, with its interest rounded up.
    debt.PaidTimes = 1;
    debt.RemainSum = 500.01;
    debt.CalcFirstPayment(principal, interest, 0.06);
    EXPECT_DOUBLE_EQ(principal, 500.01);
    // 500.01 × 0.005 = 2.50005, which goes up to 2.51.
    EXPECT_DOUBLE_EQ(interest, 2.51);
}

TEST_F(DebtRateTest, SetTimesMovesThePeriodsToPayThePlanAndTheInstalment)
{
    TDebtAcct debt;
    SavedLoan(debt);
    ASSERT_TRUE(debt.SetTimes(24));
    auto stored = Stored(debt.ID);
    EXPECT_EQ(stored->Times, 24);
    // With no period paid yet, all 24 new periods are still to pay.
    EXPECT_EQ(stored->PaidTimes, 24);
    // 24 periods: 531.8473 a month, the first principal 471.85, the payment 531.85.
    EXPECT_DOUBLE_EQ(stored->PaySum, 531.85);
    const TAcctSchedule plan = Plan(debt.ID);
    EXPECT_EQ(plan.RepeatTimes, 24);
    // One month after 31 January, cut to the last day of a leap February.
    EXPECT_EQ(plan.Begindate, QDate(2024, 2, 29));
    // 2026-01-29 is 23 months after the first due date, 2024-02-29, so it keeps the 29th and not
    // the 31st of the begin.
    EXPECT_EQ(TLbQuery().GetSQLValue(QStringLiteral("select EndDate from TBDebtAcct where AcctID=?"), QStringLiteral("EndDate"),
                                     {debt.ID}),
              QStringLiteral("2026-01-29"));
}

TEST_F(DebtRateTest, InputsOfTheInstalmentRecomputeIt)
{
    TDebtAcct debt;
    SavedLoan(debt);
    ASSERT_TRUE(debt.SetRemainSum(6000));
    EXPECT_DOUBLE_EQ(debt.PaySum, 516.40); // 516.3986 rounded up
    ASSERT_TRUE(debt.SetAnnualRate(0));
    // At rate 0 the annuity formula would divide by zero; the instalment is simply 6000 / 12.
    EXPECT_DOUBLE_EQ(debt.PaySum, 500);
    ASSERT_TRUE(debt.SetPayMode(TDebtAcct::EqualPrincipal));
    EXPECT_DOUBLE_EQ(debt.PaySum, 500);
    ASSERT_TRUE(debt.SetPayMode(TDebtAcct::NoPlan));
    EXPECT_DOUBLE_EQ(debt.PaySum, 0);
    // Without a plan there is no schedule to name, which the ID −1 tells.
    EXPECT_EQ(debt.GetPlanScheduleID(), -1);
    EXPECT_DOUBLE_EQ(Stored(debt.ID)->PaySum, 0);
}

TEST_F(DebtRateTest, WithoutForceOnlyARateChangeInTheCurrentPeriodRecomputes)
{
    TDebtAcct debt;
    SavedLoan(debt);
    // An instalment set by hand, so that a recomputation shows as a changed value.
    ASSERT_TRUE(debt.SetPaySum(999));
    ASSERT_TRUE(debt.RecalcPaySum(false));
    EXPECT_DOUBLE_EQ(debt.PaySum, 999);
    // 12 % from 2024-02-10, inside the period 2024-01-31 … 2024-02-29.
    ASSERT_TRUE(debt.SaveRate(debt.ID, 0.12, QDate(2024, 2, 10)));
    ASSERT_TRUE(debt.RecalcPaySum(false));
    EXPECT_DOUBLE_EQ(debt.PaySum, 1066.19); // 12000 at 1 % a month over 12: 1066.1855
    EXPECT_DOUBLE_EQ(Stored(debt.ID)->PaySum, 1066.19);
}

TEST_F(DebtRateTest, NextPaymentNeverRepaysMoreThanRemains)
{
    TDebtAcct debt;
    SavedLoan(debt);
    double principal = 0, interest = 0;
    debt.GetNextPayment(principal, interest);
    EXPECT_NEAR(principal, 972.80, 1e-9);
    EXPECT_NEAR(interest, 60, 1e-9);
    debt.RemainSum = 100;
    debt.GetNextPayment(principal, interest);
    // The instalment less 0.50 interest would repay over 1,032, so the principal is held at the
    // 100 outstanding.
    EXPECT_DOUBLE_EQ(principal, 100);
    EXPECT_NEAR(interest, 0.5, 1e-9);
    // Equal principal: the instalment is the principal part, the interest comes on top.
    debt.PayMode = TDebtAcct::EqualPrincipal;
    debt.PaySum = 1000;
    debt.RemainSum = 12000;
    debt.GetNextPayment(principal, interest);
    EXPECT_DOUBLE_EQ(principal, 1000);
    EXPECT_NEAR(interest, 60, 1e-9);
}

TEST_F(DebtRateTest, PrincipalChangeIsBookedAsAnAdjustment)
{
    TDebtAcct debt;
    SavedLoan(debt);
    ASSERT_TRUE(debt.SetCorpusSum(9000));
    auto stored = Stored(debt.ID);
    EXPECT_DOUBLE_EQ(stored->CorpusSum, 9000);
    // The outstanding sum moves by the same 3,000 as the principal.
    EXPECT_DOUBLE_EQ(stored->RemainSum, 9000);
    const int adjust = int(value(QStringLiteral("select ID as v from TBTransaction where Description=?"),
                                 {QStringLiteral("债务账户初始本金调整")}));
    EXPECT_EQ(storedKind(adjust), 0);
    // The change 9000 − 12000 is a single line on the debt account, with no cash line against it.
    EXPECT_EQ(storedLines(adjust), (std::vector<TLineRow>{{debt.ID, 0, 1, Raw(-3000)}}));
    expectCacheMatchesBook();
}

TEST_F(DebtRateTest, FailedWriteLeavesTheDebtAsItWas)
{
    TDebtAcct debt;
    SavedLoan(debt);
    ASSERT_TRUE(exec(QStringLiteral("create trigger NoPlanChange before update on TBSchedule begin select raise(abort, 'no'); end")));
    // The trigger stops the update of the plan, so the setter has to take back the new periods and
    // end date in memory as well as in the database.
    EXPECT_FALSE(debt.SetTimes(24));
    EXPECT_EQ(debt.Times, 12);
    EXPECT_EQ(debt.PaidTimes, 12);
    EXPECT_EQ(debt.EndDate, Stored(debt.ID)->EndDate);
    EXPECT_EQ(Stored(debt.ID)->PaidTimes, 12);
    ASSERT_TRUE(exec(QStringLiteral("create trigger NoDebtChange before update on TBDebtAcct begin select raise(abort, 'no'); end")));
    EXPECT_FALSE(debt.SetCorpusSum(9000));
    EXPECT_DOUBLE_EQ(debt.CorpusSum, 12000);
    EXPECT_DOUBLE_EQ(debt.RemainSum, 12000);
    // The adjustment booking of the failed principal change must be gone too.
    EXPECT_EQ(liveRows().first, 0);
    expectCacheMatchesBook();
}

} // namespace
