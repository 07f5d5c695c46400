#pragma once
// Deposit interest with the interest tax that applies to interest earned from 1999-11-01 (20 % of
// it): the maturity amounts the fixed-deposit accounts and the savings calculators show. Rate is the
// annual rate in percent, Months the term (its whole part sets the maturity date), Taxed switches the
// tax on. Results are rounded to cents as "%0.2f" rounds them. Stateless.

#include <QDate>

class TSavingCalc
{
public:
    TSavingCalc() = delete;

    // A lump sum deposited at StartDate.
    static double CalcLumpSumEnd(bool taxed, double rate, double months, double amount, const QDate &startDate);
    // Amount deposited every month from StartDate.
    static double CalcMonthlyEnd(bool taxed, double rate, double months, double amount, const QDate &startDate);
    // The interest part alone of monthly deposits.
    static double CalcMonthlyInterest(bool taxed, double rate, double months, double amount, const QDate &startDate);

    // The day the tax on interest began.
    static QDate TaxStart() { return QDate(1999, 11, 1); }
    // Rounds to cents as formatting with "%0.2f" and reading the text back does.
    static double RoundToCents(long double value);
};
