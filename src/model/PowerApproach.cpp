/*
 * Finds the root of an objective by bracketing it and then shrinking the bracket, and supplies two
 * such objectives, a loan rate and a selling price. Each subclass sets its starting bounds in its
 * own Solve and then calls the shared one, which widens the bracket until the signs differ and
 * runs the golden-section search. The bounds are members that the search moves, so they have to be
 * set again before each run. Converged carries the outcome, and Answer turns it into an optional.
 */
#include "model/PowerApproach.h"

#include "model/BondCalc.h"
#include "model/StdTransObject.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double GoldenShare = 0.618;

int sign(long double value)
{
    return value > 0 ? 1 : value < 0 ? -1 : 0;
}

} // namespace

// --- The search ----------------------------------------------------------------------------------

std::optional<long double> TPowerApproach::Answer()
{
    const long double result = Solve();
    if (!Converged)
        return std::nullopt;
    return result;
}

long double TPowerApproach::Solve()
{
    if (LowBound == HighBound)
        return LowBound;
    if (LowBound > HighBound)
        std::swap(LowBound, HighBound);
    // Cleared before the search, so that each way out without a root leaves it false.
    Converged = false;
    if (!WidenBracket())
        return (LowBound + HighBound) / 2;
    return GoldenSection();
}

bool TPowerApproach::Straddles(double low, double high)
{
    const long double fLow = Objective(low), fHigh = Objective(high);
    if (std::isnan(fLow) || std::isnan(fHigh))
        return false;
    // Multiplying signs instead of values cannot overflow, and a root exactly on an end gives 0
    // and counts as found.
    return sign(fLow) * sign(fHigh) <= 0;
}

// The objective is monotonic: while both ends have one sign, the root lies beyond the end whose
// value is nearer to zero, and the bracket grows towards it (never below the floor).
bool TPowerApproach::WidenBracket()
{
    for (int step = 0; step <= MaxWidenings; ++step) {
        if (Straddles(LowBound, HighBound))
            return true;
        const double width = HighBound - LowBound;
        // Going up, the old upper end becomes the lower one and the width doubles: 0 to 1/12
        // becomes 1/12 to 1/4, then 1/4 to 7/12.
        if (std::fabs(Objective(HighBound)) < std::fabs(Objective(LowBound))) {
            LowBound = HighBound;
            HighBound += 2 * width;
            if (!std::isfinite(HighBound))
                return false;
        } else {
            if (LowBound <= Floor)
                return false;
            const double room = LowBound - Floor;
            // A floor that is itself excluded is approached by at most half the remaining room.
            // With a floor of -1, a lower bound of -1/2 and a width of 1/3, the step is 1/4,
            // giving -3/4.
            const double down = FloorIncluded ? std::min(2 * width, room) : std::min(2 * width, room / 2);
            HighBound = LowBound;
            LowBound -= down;
            // Near the floor the step can become too small to change a double; the bracket is then
            // empty and the search gives up.
            if (LowBound >= HighBound)
                return false;
        }
    }
    return false;
}

long double TPowerApproach::GoldenSection()
{
    long double result = (LowBound + HighBound) / 2;
    for (int iteration = 0; iteration < MaxIterations; ++iteration) {
        const double d = (HighBound - LowBound) * GoldenShare;
        const double x2 = LowBound + d, x1 = HighBound - d;
        const long double f1 = Objective(x1), f2 = Objective(x2);
        // The square of a monotonic objective falls towards the root and rises after it, so the
        // part beyond the worse inner point can be dropped. Each pass keeps 0.618 of the width.
        if (f2 * f2 >= f1 * f1)
            HighBound = x2;
        else
            LowBound = x1;
        result = (LowBound + HighBound) / 2.0L;
        const long double f = Objective(double(result));
        // The default tolerance of 1e-6 applies to the square, so the objective itself must be
        // within 0.001 of zero.
        if (f * f <= Tolerance) {
            Converged = true;
            return result;
        }
    }
    // An objective that steps (fees rounded to cents) may jump over zero: a bracket narrowed to
    // nothing around the jump holds the answer all the same.
    const double scale = std::max(1.0, std::fabs(double(result)));
    Converged = HighBound - LowBound <= 1e-9 * scale && Straddles(LowBound, HighBound);
    return result;
}

// --- The loan rate -------------------------------------------------------------------------------

TCalcRate::TCalcRate()
{
    // At a rate of -1 the discount would divide by zero, so the search may approach this floor but
    // not reach it.
    Floor = -1;
    FloorIncluded = false;
}

long double TCalcRate::Objective(double x)
{
    long double presentValue = 0, discount = 1;
    for (int k = 1; k <= InstalmentCount; ++k) {
        // Discount becomes 1 / (1 + x)^k by repeated division. For 1200 repaid by 12 instalments
        // of 106.62 the objective is about -79 at 0, near 0 at 0.01 and positive at 1/12.
        discount /= 1 + (long double)x;
        presentValue += Instalment * discount;
    }
    return LoanAmount - presentValue;
}

long double TCalcRate::Solve()
{
    LowBound = 0;
    HighBound = 1.0 / 12;
    return TPowerApproach::Solve();
}

// --- The target price ----------------------------------------------------------------------------

TCalcSecuPrice::TCalcSecuPrice()
{
    LowBound = 0;
    HighBound = 100;
    Floor = 0;
    FloorIncluded = true;
}

long double TCalcSecuPrice::Objective(double x)
{
    long double totalFee = 0, commission = 0;
    // X is the price of one unit, while the fee calculator is given a bond's price per 100 units.
    BookBondCalc().CalcFee(SecurityID, SecuType, SecuCode, AcctID, IsBond ? x * 100.0L : x, HeldQuantity, totalFee,
                           commission);
    return InvestedCost - (HeldQuantity * (long double)x - totalFee) / (1 + (long double)ProfitRate);
}

long double TCalcSecuPrice::Solve()
{
    IsBond = false;
    Converged = false;
    if (HeldQuantity <= 0 || ProfitRate <= -1)
        return 0;
    const double target = (1 + ProfitRate) * InvestedCost;
    // Without fees the answer would be target / HeldQuantity. 10000 invested in 1000 units at a
    // profit of 0.1 gives 11, bracketed by 10 and 22.
    LowBound = std::max(0.0, target / HeldQuantity - 1);
    HighBound = target * 2 / HeldQuantity;
    if (InvestedCost < 2000 && HighBound < 10)
        HighBound += 5;
    TSecuritiesObj security;
    if (!security.Load(SecurityID))
        return 0;
    SecuCode = security.SecuCode;
    SecuType = security.SecuType;
    // Objective reads these fields, so they must be filled before the search starts.
    IsBond = SecuType == 3 || SecuType == 4;
    const long double result = TPowerApproach::Solve();
    return IsBond ? result * 100 : result;
}
