// Savings, loan, income-tax and exchange calculations. Expected values are worked out by hand from
// the simple-interest and annuity formulas and the tax brackets.

#include <gtest/gtest.h>

#include <cmath>

#include "model/CurrExchangeCalc.h"
#include "model/LoanCalc.h"
#include "model/SavingCalc.h"
#include "model/TaxCalc.h"

namespace {

const QDate Jan2000(2000, 1, 1);
const QDate May1999(1999, 5, 1);

TEST(SavingCalc, MaturityAmountsWithAndWithoutTheInterestTax)
{
    struct Case {
        const char *what;
        double actual;
        double expected;
    } cases[] = {
        // 10000 × (1 + 12 × 0.0225 × 0.8 / 12): starts after the tax began.
        {"lump sum, fully taxed", TSavingCalc::CalcLumpSumEnd(true, 2.25, 12, 10000, Jan2000), 10180.00},
        // Matures 2000-05-01: 180 taxed days of 360, a fifth of their interest goes.
        {"lump sum, prorated", TSavingCalc::CalcLumpSumEnd(true, 2.25, 12, 10000, May1999), 10202.50},
        {"lump sum, untaxed", TSavingCalc::CalcLumpSumEnd(false, 2.25, 12, 10000, Jan2000), 10225.00},
        {"lump sum, matured before the tax",
         TSavingCalc::CalcLumpSumEnd(true, 2.25, 12, 10000, QDate(1998, 1, 1)), 10225.00},
        // 1200 + 13 × 100 × 12 / 2 × 0.024 / 12.
        {"monthly, untaxed", TSavingCalc::CalcMonthlyEnd(false, 2.4, 12, 100, Jan2000), 1215.60},
        // The interest 15.60 less a fifth of its 6 taxed months of 12.
        {"monthly, prorated", TSavingCalc::CalcMonthlyEnd(true, 2.4, 12, 100, May1999), 1214.04},
        {"monthly interest, prorated", TSavingCalc::CalcMonthlyInterest(true, 2.4, 12, 100, May1999), 14.04},
        {"monthly interest, fully taxed", TSavingCalc::CalcMonthlyInterest(true, 2.4, 12, 100, Jan2000), 12.48},
        {"lump sum for a target, fully taxed", TSavingCalc::CalcLumpSumPrincipal(true, 2.25, 12, 10180, Jan2000),
         10000.00},
        {"lump sum for a target, prorated", TSavingCalc::CalcLumpSumPrincipal(true, 2.25, 12, 10202.50, May1999),
         10000.00},
        {"monthly amount for a target, untaxed", TSavingCalc::CalcMonthlyAmount(false, 2.4, 12, 1215.60, Jan2000),
         100.00},
        {"monthly amount for a target, prorated", TSavingCalc::CalcMonthlyAmount(true, 2.4, 12, 1214.04, May1999),
         100.00},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(c.actual, c.expected) << c.what;
}

TEST(SavingCalc, ATermOfNoMonthsOrAGrowthOfMinusAllAnswersZero)
{
    // A zero-month term that begins on the tax start day is the prorated case, which divides by the term.
    const QDate taxStart = TSavingCalc::TaxStart();
    EXPECT_EQ(TSavingCalc::CalcMonthlyEnd(true, 2.4, 0, 100, taxStart), 0.0);
    EXPECT_EQ(TSavingCalc::CalcMonthlyInterest(true, 2.4, 0, 100, taxStart), 0.0);
    EXPECT_EQ(TSavingCalc::CalcMonthlyAmount(false, 2.4, 0, 1000, Jan2000), 0.0);
    EXPECT_EQ(TSavingCalc::CalcLumpSumEnd(true, 2.4, 0, 100, taxStart), 100.0);
    // -100 % a year for a year: nothing is left, and no deposit reaches a target.
    EXPECT_EQ(TSavingCalc::CalcLumpSumPrincipal(false, -100, 12, 1000, Jan2000), 0.0);
}

TEST(SavingCalc, CentsRoundHalvesAwayFromZeroWhateverTheBinaryError)
{
    // 1.005 and 2.675 are held a little below the half; as printed with two decimals they would fall.
    EXPECT_DOUBLE_EQ(TSavingCalc::RoundToCents(1.005), 1.01);
    EXPECT_DOUBLE_EQ(TSavingCalc::RoundToCents(2.675), 2.68);
    EXPECT_DOUBLE_EQ(TSavingCalc::RoundToCents(-1.005), -1.01);
    EXPECT_DOUBLE_EQ(TSavingCalc::RoundToCents(1.0049), 1.00);
    EXPECT_DOUBLE_EQ(TSavingCalc::RoundToCents(123456789.125), 123456789.13);
}

TEST(SavingCalc, DayInterestCountsThirtyDayMonths)
{
    const QDate from(2005, 1, 31), to(2005, 3, 1);
    EXPECT_EQ(TSavingCalc::Days360(from, to), 30); // 2 × 30 + (1 − 31)
    EXPECT_EQ(TSavingCalc::Days360(QDate(2004, 12, 15), QDate(2006, 2, 10)), 415);
    // 30 days of 10000 at 0.72 %: 6.00; the tax takes a fifth whatever the dates.
    EXPECT_NEAR(double(TSavingCalc::CalcDayInterest(true, to, from, 0.0072L, 10000)), 4.80, 1e-12);
    EXPECT_NEAR(double(TSavingCalc::CalcDayInterest(false, to, from, 0.0072L, 10000)), 6.00, 1e-12);
}

long double sumOfPrincipal(const TLoanSchedule &schedule)
{
    long double sum = 0;
    for (const TLoanScheduleRow &row : schedule)
        sum += row.Principal;
    return sum;
}

TEST(LoanCalc, EqualInstalmentsRepayThePrincipalWithInterestOnTheRemainder)
{
    TLoanSchedule schedule{{1, 1}};
    TLoanCalc::EqualPaymentSchedule(12, 1, schedule, 0.06L, 12000);
    ASSERT_EQ(schedule.size(), 12u);
    // i = 0.005: 12000 × i × 1.005^12 / (1.005^12 − 1) = 1032.7972.
    EXPECT_NEAR(double(schedule[0].Principal + schedule[0].Interest), 1032.7972, 1e-4);
    EXPECT_NEAR(double(schedule[0].Interest), 60.00, 1e-9);
    EXPECT_NEAR(double(schedule[0].Principal), 972.7972, 1e-4);
    // The last instalment clears what is left: 1032.7972 / 1.005 of it, at 0.5 %.
    EXPECT_NEAR(double(schedule[11].Interest), 5.1383, 1e-4);
    EXPECT_NEAR(double(sumOfPrincipal(schedule)), 12000, 1e-6);

    // Quarterly at 8 %: i = 0.02, 10000 × 0.02 × 1.02^4 / (1.02^4 − 1) = 2626.2375.
    TLoanCalc::EqualPaymentSchedule(4, 3, schedule, 0.08L, 10000);
    ASSERT_EQ(schedule.size(), 4u);
    EXPECT_NEAR(double(schedule[3].Principal + schedule[3].Interest), 2626.2375, 1e-4);
    EXPECT_NEAR(double(sumOfPrincipal(schedule)), 10000, 1e-6);

    TLoanCalc::EqualPaymentSchedule(12, 1, schedule, 0, 12000);
    for (const TLoanScheduleRow &row : schedule) {
        EXPECT_DOUBLE_EQ(double(row.Principal), 1000);
        EXPECT_DOUBLE_EQ(double(row.Interest), 0);
    }

    TLoanScheduleRow first;
    TLoanCalc::CalcFirstPayment(12, 1, first, 0.06L, 12000);
    EXPECT_NEAR(double(first.Principal), 972.7972, 1e-4);
    EXPECT_NEAR(double(first.Interest), 60.00, 1e-9);
}

TEST(LoanCalc, EqualPrincipalPaysInterestOnTheFallingRemainder)
{
    TLoanSchedule schedule;
    TLoanCalc::EqualPrincipalSchedule(12, 1, schedule, 0.06L, 12000);
    ASSERT_EQ(schedule.size(), 12u);
    for (size_t k = 0; k < schedule.size(); ++k) {
        EXPECT_DOUBLE_EQ(double(schedule[k].Principal), 1000) << k;
        EXPECT_NEAR(double(schedule[k].Interest), (12000.0 - 1000.0 * double(k)) * 0.005, 1e-9) << k;
    }
    EXPECT_NEAR(double(schedule.back().Interest), 5.00, 1e-9);
}

TEST(LoanCalc, LoanAmountIsThePresentValueOfTheInstalments)
{
    long double amount = -1;
    TLoanCalc::CalcLoanAmount(12, 1, amount, 0.06L, 1032.7972L);
    EXPECT_NEAR(double(amount), 12000, 0.01);
    TLoanCalc::CalcLoanAmount(10, 12, amount, 0, 500);
    EXPECT_DOUBLE_EQ(double(amount), 5000);
}

TEST(LoanCalc, NoPeriodsGiveNoScheduleAndZeros)
{
    TLoanSchedule schedule{{1, 1}};
    TLoanCalc::EqualPaymentSchedule(0, 1, schedule, 0.06L, 12000);
    EXPECT_TRUE(schedule.empty());
    TLoanCalc::EqualPrincipalSchedule(0, 1, schedule, 0.06L, 12000);
    EXPECT_TRUE(schedule.empty());
    long double amount = -1;
    TLoanCalc::CalcLoanAmount(0, 1, amount, 0, 100);
    EXPECT_EQ(amount, 0);
    TLoanScheduleRow first{1, 1};
    TLoanCalc::CalcFirstPayment(0, 1, first, 0, 12000);
    EXPECT_EQ(first.Principal, 0);
    EXPECT_EQ(first.Interest, 0);
}

TEST(TaxCalc, EveryKindOfIncomeByHand)
{
    struct Case {
        int kind;
        long double income;
        long double threshold;
        double tax;
    } cases[] = {
        {0, 1300, 800, 25},         // 500 taxable: the 5 % row, bound inclusive
        {0, 1300.01L, 800, 25.001}, // 500.01: 10 % less 25
        {0, 100800, 800, 29625},    // 100000: 40 % less 10375
        {0, 100900, 800, 29670},    // above the last bound: 45 % less 15375
        {0, 500, 800, 0},           // below the allowance
        {1, 5000, 800, 75},         // 4000 off whatever the threshold: 1000 at 10 % less 25
        {2, 20000, 0, 2750},        // 20 % less 1250
        {3, 60000, 0, 14250},       // 35 % less 6750
        {4, 3000, 800, 440},        // (3000 − 800) × 20 %
        {4, 10000, 800, 1600},      // 8000 × 20 %
        {4, 30000, 800, 5200},      // 24000: 30 % less 2000
        {4, 100000, 800, 25000},    // 80000: 40 % less 7000
        {5, 3000, 800, 308},        // 2200 × 20 % × 70 %
        {5, 10000, 800, 1120},      // 8000 × 20 % × 70 %
        {6, 5000, 800, 800},        // 4000 × 20 %
        {8, 2000, 800, 240},        // 1200 × 20 %
        {7, 1000, 800, 200},
        {9, 1000, 800, 200},
        {10, 1000, 800, 200},
        {11, 1000, 800, 0},
        {-1, 1000, 800, 0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(double(TTaxCalc::CalcIncomeTax(c.kind, c.income, c.threshold)), c.tax, 1e-9)
            << "kind " << c.kind << ", income " << double(c.income);
    EXPECT_EQ(TTaxCalc::IncomeKindName(4), QStringLiteral("劳务报酬所得"));
    EXPECT_EQ(TTaxCalc::IncomeKindName(11), QString());
}

TEST(CurrExchangeCalc, FillsTheEmptySide)
{
    struct Case {
        long double a, b, rate, filledA, filledB;
    } cases[] = {
        {0, 100, 8.27L, 827, 100},
        {827, 0, 8.27L, 827, 100},
        {0, 0, 8.27L, 0, 0},
        {0, 100, 0, 0, 100},
        {50, 10, 8.27L, 50, 10},
    };
    for (const Case &c : cases) {
        long double a = c.a, b = c.b;
        TCurrExchangeCalc::FillAmounts(a, b, c.rate);
        EXPECT_NEAR(double(a), double(c.filledA), 1e-9);
        EXPECT_NEAR(double(b), double(c.filledB), 1e-9);
    }
}

// 700 yuan out at 14 dollars per 100 yuan (a factor of 0.14) bring 98 dollars in; 98 dollars in
// took 700 yuan out; a factor of 0 gives nothing either way.
TEST(CurrExchangeCalc, TheTwoDirectionsOfTheExchangeDialogs)
{
    EXPECT_NEAR(double(CalcInAmount(0.14L, 700)), 98, 1e-9);
    EXPECT_NEAR(double(CalcOutAmount(0.14L, 98)), 700, 1e-9);
    EXPECT_EQ(double(CalcInAmount(0, 700)), 0);
    EXPECT_EQ(double(CalcOutAmount(0, 98)), 0);
}

} // namespace
