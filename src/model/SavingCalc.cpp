/*
 * Computes simple interest on lump sums and monthly deposits, less the tax, and works back from a
 * target to the deposit needed. TaxShare sorts a deposit into one of three tax cases, and the
 * helpers turn that into growth per unit deposited. The public routines multiply by that growth or
 * divide the target by it, so both directions use the same formula. They work in long double and
 * round once, at the end; CalcDayInterest does its own sum without TaxShare.
 */
#include "model/SavingCalc.h"

#include <cmath>

namespace {

// How the interest tax falls on a deposit.
struct TTaxShare {
    enum Case { Untaxed, FullyTaxed, Prorated } Kind = Untaxed;
    long double TaxedDays = 0;   // 30/360 days from the tax start to maturity
    long double TaxedMonths = 0; // TaxedDays / 30, whole months
    long double Rate = 0;        // the rate as a fraction, less the tax when fully taxed
};

TTaxShare TaxShare(bool taxed, double rate, double months, const QDate &start)
{
    TTaxShare share;
    share.Rate = rate / 100.0L;
    const QDate maturity = start.addMonths(int(months));
    const QDate taxStart = TSavingCalc::TaxStart();
    const int days = TSavingCalc::Days360(taxStart, maturity);
    share.TaxedDays = days;
    share.TaxedMonths = days / 30;
    // A maturity on the tax start itself is prorated with 0 taxed days, which comes to no tax. The
    // days computed above may be negative here, but only the prorated case uses them.
    if (!taxed || taxStart > maturity)
        share.Kind = TTaxShare::Untaxed;
    else if (start > taxStart) {
        // Start must be later than the tax start; a deposit made on that very day is prorated over
        // its whole term. Only this case lowers Rate, so the helpers must not take the tax off
        // again.
        share.Kind = TTaxShare::FullyTaxed;
        share.Rate *= 0.8L;
    } else
        share.Kind = TTaxShare::Prorated;
    return share;
}

// What a lump sum grows by until maturity, as a fraction of it.
long double LumpSumGrowth(const TTaxShare &share, long double n)
{
    const long double r = share.Rate;
    // Example: 12 months at 2.25 % from 1999-05-01 have 180 taxed days, so growth is 0.0225 - 180
    // * 0.0225 / 360 * 0.2 = 0.02025, and 10000 becomes 10202.50.
    return share.Kind == TTaxShare::Prorated ? n * r / 12 - share.TaxedDays * r / 360 * 0.2L : n * r / 12;
}

// The share of the monthly-deposit interest that is kept after a prorated tax (n above 0).
long double MonthlyKeptShare(const TTaxShare &share, long double n)
{
    // Six taxed months of twelve keep 1 - 0.2 * 6 / 12 = 0.9 of the interest.
    return share.Kind == TTaxShare::Prorated ? 1 - 0.2L * share.TaxedMonths / n : 1;
}

// The interest of one unit deposited every month (n above 0).
long double MonthlyInterestFactor(const TTaxShare &share, long double n)
{
    // The first deposit earns for n months and the last for one, together n * (n + 1) / 2. Twelve
    // months give 78; at 2.25 % untaxed the factor is 0.14625, or 14.63 on 100 a month.
    return n * (n + 1) / 2 * share.Rate / 12 * MonthlyKeptShare(share, n);
}

} // namespace

double TSavingCalc::RoundToCents(long double value)
{
    const long double cents = value * 100;
    // Removes the binary error before the half is judged: 1.005 is held as slightly less, about
    // 100.49999999999999 cents, becomes 100.5 here and then rounds to 1.01.
    const long double cleaned = std::nearbyint(cents * 1e6L) / 1e6L;
    return double(std::round(cleaned) / 100);
}

int TSavingCalc::Days360(const QDate &fromDate, const QDate &toDate)
{
    // Month ends get no adjustment: 31 January to 1 March is 60 - 30 = 30 days. The result is
    // negative when toDate comes first.
    return (toDate.year() - fromDate.year()) * 360 + (toDate.month() - fromDate.month()) * 30
        + (toDate.day() - fromDate.day());
}

double TSavingCalc::CalcLumpSumEnd(bool taxed, double rate, double months, double amount, const QDate &startDate)
{
    const TTaxShare share = TaxShare(taxed, rate, months, startDate);
    const long double c = amount;
    return RoundToCents(c + c * LumpSumGrowth(share, months));
}

double TSavingCalc::CalcMonthlyEnd(bool taxed, double rate, double months, double amount, const QDate &startDate)
{
    if (months <= 0)
        return 0;
    const TTaxShare share = TaxShare(taxed, rate, months, startDate);
    const long double c = amount, n = months;
    return RoundToCents(c * n + c * MonthlyInterestFactor(share, n));
}

double TSavingCalc::CalcLumpSumPrincipal(bool taxed, double rate, double months, double target,
                                         const QDate &startDate)
{
    const TTaxShare share = TaxShare(taxed, rate, months, startDate);
    const long double grown = 1 + LumpSumGrowth(share, months);
    return grown > 0 ? RoundToCents(target / grown) : 0;
}

double TSavingCalc::CalcMonthlyAmount(bool taxed, double rate, double months, double target, const QDate &startDate)
{
    if (months <= 0)
        return 0;
    const TTaxShare share = TaxShare(taxed, rate, months, startDate);
    const long double n = months;
    // What one unit a month comes to at maturity: the n deposits themselves plus their interest.
    const long double paidIn = n + MonthlyInterestFactor(share, n);
    return paidIn > 0 ? RoundToCents(target / paidIn) : 0;
}

double TSavingCalc::CalcMonthlyInterest(bool taxed, double rate, double months, double amount,
                                        const QDate &startDate)
{
    if (months <= 0)
        return 0;
    const TTaxShare share = TaxShare(taxed, rate, months, startDate);
    return RoundToCents(amount * MonthlyInterestFactor(share, months));
}

// The later date comes first in this parameter list, the reverse of Days360.
long double TSavingCalc::CalcDayInterest(bool taxed, const QDate &toDate, const QDate &fromDate, long double rate,
                                         long double amount)
{
    const long double interest = Days360(fromDate, toDate) * amount * rate / 360;
    return taxed ? interest * 0.8L : interest;
}
