#include "model/SavingCalc.h"

#include <cstdio>
#include <cstdlib>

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
    const long double days = (maturity.year() - 1999) * 360 + (maturity.month() - 11) * 30 + (maturity.day() - 1);
    share.TaxedDays = days;
    share.TaxedMonths = (long long)(days) / 30;
    if (!taxed || taxStart > maturity)
        share.Kind = TTaxShare::Untaxed;
    else if (start > taxStart) {
        share.Kind = TTaxShare::FullyTaxed;
        share.Rate *= 0.8L;
    } else
        share.Kind = TTaxShare::Prorated;
    return share;
}

// The share of the monthly-deposit interest that is kept after a prorated tax.
long double MonthlyKeptShare(const TTaxShare &share, long double n)
{
    return share.Kind == TTaxShare::Prorated ? 1 - 0.2L * share.TaxedMonths / n : 1;
}

long double MonthlyInterest(const TTaxShare &share, long double n, long double c)
{
    return n * (n + 1) * c / 2 * share.Rate / 12 * MonthlyKeptShare(share, n);
}

} // namespace

double TSavingCalc::RoundToCents(long double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%0.2Lf", value);
    return std::strtod(text, nullptr);
}

double TSavingCalc::CalcLumpSumEnd(bool taxed, double rate, double months, double amount, const QDate &startDate)
{
    const TTaxShare share = TaxShare(taxed, rate, months, startDate);
    const long double c = amount, n = months, r = share.Rate;
    const long double growth = share.Kind == TTaxShare::Prorated ? n * r / 12 - share.TaxedDays * r / 360 * 0.2L
                                                                  : n * r / 12;
    return RoundToCents(c + c * growth);
}

double TSavingCalc::CalcMonthlyEnd(bool taxed, double rate, double months, double amount, const QDate &startDate)
{
    const TTaxShare share = TaxShare(taxed, rate, months, startDate);
    const long double c = amount, n = months;
    return RoundToCents(c * n + MonthlyInterest(share, n, c));
}

double TSavingCalc::CalcMonthlyInterest(bool taxed, double rate, double months, double amount,
                                        const QDate &startDate)
{
    const TTaxShare share = TaxShare(taxed, rate, months, startDate);
    return RoundToCents(MonthlyInterest(share, months, amount));
}
