// The rate and price solvers: each recovers the value that produced a known payment or price, and
// says so when there is none.

#include "ModelBook.h"

#include <cmath>

#include "model/BondCalc.h"
#include "model/LoanCalc.h"
#include "model/PowerApproach.h"

namespace {

// The instalment that repays Amount in N periods at the periodic rate I: the annuity formula.
double annuity(double amount, double i, int n)
{
    return i == 0 ? amount / n : amount * i / (1 - std::pow(1 + i, -n));
}

TEST(CalcRate, RecoversTheRateOfAKnownInstalment)
{
    struct Case {
        const char *what;
        int periods;
        double rate; // per period
    } cases[] = {
        {"monthly, 12 % a year", 12, 0.01},
        {"monthly over 30 years, 4.9 % a year", 360, 0.049 / 12},
        {"quarterly, 12 % a year", 8, 0.03},
        {"yearly, 10 %", 10, 0.10},
        {"yearly, 35 %", 5, 0.35},
        {"below zero: less is paid back than was lent", 12, -0.01},
    };
    for (const Case &c : cases) {
        const double payment = annuity(10000, c.rate, c.periods);
        const std::optional<long double> rate = TLoanCalc::CalcRate(c.periods, payment, 10000);
        ASSERT_TRUE(rate.has_value()) << c.what;
        EXPECT_NEAR(double(*rate), c.rate, 1e-6) << c.what;
    }
    // 10000 repaid by 12 × 888.4879: 1 % a month.
    EXPECT_NEAR(double(TLoanCalc::CalcRate(12, 888.4879L, 10000).value_or(-1)), 0.01, 1e-6);
    // Repaid without interest: the search closes in on the lower end of its bracket.
    TCalcRate solver;
    solver.LoanAmount = 12000;
    solver.Instalment = 1000;
    solver.InstalmentCount = 12;
    EXPECT_NEAR(double(solver.Solve()), 0, 1e-7);
    EXPECT_TRUE(solver.Converged);
}

TEST(CalcRate, NoRateRepaysAnUnpaidOrANothingLoan)
{
    EXPECT_FALSE(TLoanCalc::CalcRate(12, 0, 12000).has_value());
    EXPECT_FALSE(TLoanCalc::CalcRate(12, -100, 12000).has_value());
    EXPECT_FALSE(TLoanCalc::CalcRate(0, 1000, 12000).has_value());
    EXPECT_FALSE(TLoanCalc::CalcRate(12, 1000, 0).has_value());
}

class Parabola : public TPowerApproach
{
public:
    long double Objective(double x) override { return (long double)x * x - 2; }
};

TEST(PowerApproach, EqualBoundsAnswerAtOnceAndABracketWidensToTheRoot)
{
    Parabola p;
    p.LowBound = p.HighBound = 5;
    EXPECT_EQ(p.Solve(), 5);
    EXPECT_TRUE(p.Converged);
    p.LowBound = 1.6;
    p.HighBound = 0.5; // out of order, and short of the root
    const std::optional<long double> root = p.Answer();
    ASSERT_TRUE(root.has_value());
    EXPECT_NEAR(double(*root), std::sqrt(2.0), 1e-3);
}

class CalcSecuPriceTest : public ModelBook
{
protected:
    void SetUp() override
    {
        ModelBook::SetUp();
        // Commission 0.3 %, at least 5; stamp duty 0.2 %; transfer fee 1 per 1000 units.
        ASSERT_TRUE(exec(QStringLiteral("update TbTransFee set YJFL = 0.003, YHSL = 0.002, JSFL = 0, JYGF = 0, "
                                        "ZDYJ = 5, GHF = 1, FJF = 0, JSFSX = 0 where Type = 1")));
        ASSERT_TRUE(exec(QStringLiteral("update TbTransFee set YJFL = 0.0002, YHSL = 0, JSFL = 0, JYGF = 0, "
                                        "ZDYJ = 1, GHF = 0, FJF = 0, JSFSX = 0 where Type = 4")));
    }
    int security(const char *code, int secuType)
    {
        const int id = addSecurity(QString::fromLatin1(code), QStringLiteral("证券"));
        EXPECT_TRUE(exec(QStringLiteral("update TBSecurities set SecuType = ? where TransObjID = ?"), {secuType, id}));
        return id;
    }
    static TCalcSecuPrice solver(int securityID, double cost, double profit, int quantity)
    {
        TCalcSecuPrice s;
        s.SecurityID = securityID;
        s.InvestedCost = cost;
        s.ProfitRate = profit;
        s.HeldQuantity = quantity;
        return s;
    }
    static long double feeAt(int securityID, long double price, int quantity)
    {
        long double total = 0, commission = 0;
        BookBondCalc().CalcFee(securityID, 0, QString(), 0, price, quantity, total, commission);
        return total;
    }
};

TEST_F(CalcSecuPriceTest, ThePriceThatYieldsTheProfitAfterFees)
{
    const int share = security("600000", 2);
    // 1000 × X − (round(3X) + 2X + 1) = 11000 at X = 11.05628: commission 33.17, stamp duty 22.11256.
    TCalcSecuPrice s = solver(share, 10000, 0.10, 1000);
    const std::optional<long double> price = s.Answer();
    ASSERT_TRUE(price.has_value());
    EXPECT_NEAR(double(*price), 11.05628, 2e-6);
    EXPECT_NEAR(double(feeAt(share, *price, 1000)), 56.28, 1e-9);
    EXPECT_FALSE(s.IsBond);

    // 1 unit for a cost of 1: the minimum commission and the transfer fee lift the price above the
    // first bracket (up to 7): X − round(0.002 X + 6) = 1 at X = 7.01. With one unit the objective
    // moves one for one with the price, so the tolerance (0.001 on the objective) holds the price.
    TCalcSecuPrice small = solver(share, 1, 0, 1);
    EXPECT_NEAR(double(small.Answer().value_or(-1)), 7.01, 1e-3);
}

TEST_F(CalcSecuPriceTest, ABondIsPricedPer100Units)
{
    // 100 units for 10000 at 1 %: 100 X − max(0.02 X, 1) = 10100 at X = 101.0202 (commission 2.02).
    TCalcSecuPrice s = solver(security("010107", 4), 10000, 0.01, 100);
    const std::optional<long double> price = s.Answer();
    ASSERT_TRUE(price.has_value());
    EXPECT_TRUE(s.IsBond);
    EXPECT_NEAR(double(*price), 10102.02, 2e-3);
}

TEST_F(CalcSecuPriceTest, NoUnitsOrAnImpossibleProfitHaveNoPrice)
{
    const int share = security("600000", 2);
    TCalcSecuPrice none = solver(share, 10000, 0.10, 0);
    EXPECT_EQ(none.Solve(), 0);
    EXPECT_FALSE(none.Answer().has_value());
    TCalcSecuPrice loss = solver(share, 10000, -1.5, 1000);
    EXPECT_FALSE(loss.Answer().has_value());
    TCalcSecuPrice missing = solver(share + 100, 10000, 0.10, 1000);
    EXPECT_FALSE(missing.Answer().has_value());
}

} // namespace
