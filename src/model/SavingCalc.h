#pragma once
// Deposit interest with the interest tax that applies to interest earned from 1999-11-01 (20 % of
// it): the maturity amounts the fixed-deposit accounts and the savings calculators show. Rate is the
// annual rate in percent, Months the term (its whole part sets the maturity date), Taxed switches the
// tax on. Results are rounded to cents (RoundToCents). Stateless.
//
// A term of 0 months or less has no deposits to pay in: the monthly routines answer 0 for it, and so
// does every routine whose answer would take a division by zero or a growth of the deposit of -100 %
// or less.

#include <QDate>

class TSavingCalc
{
public:
    TSavingCalc() = delete;

    // A lump sum deposited at StartDate.
    static double CalcLumpSumEnd(bool taxed, double rate, double months, double amount, const QDate &startDate);
    // Amount deposited every month from StartDate.
    static double CalcMonthlyEnd(bool taxed, double rate, double months, double amount, const QDate &startDate);
    // The lump sum that reaches Target at maturity.
    static double CalcLumpSumPrincipal(bool taxed, double rate, double months, double target, const QDate &startDate);
    // The monthly deposit that reaches Target at maturity.
    static double CalcMonthlyAmount(bool taxed, double rate, double months, double target, const QDate &startDate);
    // The interest part alone of monthly deposits.
    static double CalcMonthlyInterest(bool taxed, double rate, double months, double amount, const QDate &startDate);

    // The interest of Amount from FromDate to ToDate on the 30/360 day count; Rate here is a fraction
    // (0.0225 for 2.25 %), and Taxed takes the tax off whatever the dates. Not rounded.
    static long double CalcDayInterest(bool taxed, const QDate &toDate, const QDate &fromDate, long double rate,
                                       long double amount);
    // (year difference) × 360 + (month difference) × 30 + (day difference) of the two dates.
    static int Days360(const QDate &fromDate, const QDate &toDate);

    // The day the tax on interest began.
    static QDate TaxStart() { return QDate(1999, 11, 1); }
    // The nearest cent, halves away from zero; a binary error below a millionth of a cent does not
    // turn a half into less or more.
    static double RoundToCents(long double value);
};
