#pragma once
// A small one-dimensional solver for the calculators' questions that have no closed form: a
// subclass states an objective whose root is the answer and a first bracket for it. The solver widens
// the bracket until the objective takes opposite signs at its ends (the objectives here are
// monotonic, so the root then lies inside), and narrows it by golden-section search on the square of
// the objective. A search that finds no root says so: Converged stays false and Answer gives none.
//
// Nothing here waits for a window: a search is at most 101 narrowing steps and a bounded widening.

#include <QString>
#include <limits>
#include <optional>

class TPowerApproach
{
public:
    static constexpr int MaxIterations = 101;
    static constexpr int MaxWidenings = 64;

    TPowerApproach() = default;
    virtual ~TPowerApproach() = default;

    virtual long double Objective(double x) = 0;
    // The root: the lower bound at once when both bounds are equal; otherwise the bounds are put in
    // order, widened and searched. The value means something only when Converged is set.
    virtual long double Solve();
    // Solve's result when it converged; none otherwise.
    std::optional<long double> Answer();

    bool Converged = true;   // set when the last search found the root
    double Tolerance = 1e-6; // compared with the squared objective
    double LowBound = 0;
    double HighBound = 0;

protected:
    // No answer lies below Floor (reached only when FloorIncluded).
    double Floor = -std::numeric_limits<double>::infinity();
    bool FloorIncluded = true;

private:
    bool WidenBracket();
    long double GoldenSection();
    bool Straddles(double low, double high);
};

// The periodic rate (a fraction) at which InstalmentCount instalments repay LoanAmount. The search
// starts from 0 to 1/12 and widens to any rate above -100 %.
class TCalcRate : public TPowerApproach
{
public:
    TCalcRate();

    // LoanAmount − the present value of the instalments at the rate X.
    long double Objective(double x) override;
    long double Solve() override;

    double LoanAmount = 0;
    double Instalment = 0;
    int InstalmentCount = 0;
};

// The selling price of a security at which the proceeds after the dealing fees (the book's fee
// calculator, with the rates of AcctID) equal the money invested grown by the wanted profit. For a
// bond the answer is the price per 100 units.
class TCalcSecuPrice : public TPowerApproach
{
public:
    TCalcSecuPrice();

    // InvestedCost − (HeldQuantity × X − the fees of selling at X) / (1 + ProfitRate).
    long double Objective(double x) override;
    // 0, without an answer, for no units held, a profit rate of -100 % or less, or a security that
    // cannot be loaded.
    long double Solve() override;

    bool IsBond = false;
    QString SecuCode;
    int SecuType = 0;
    double InvestedCost = 0;
    double ProfitRate = 0; // a fraction
    int HeldQuantity = 0;
    int AcctID = 0;        // whose dealing fees apply; 0 the defaults
    int SecurityID = 0;    // the security's trade-object id
};
