#pragma once
// Loan repayments: the schedules of equal-instalment and equal-principal loans, the loan that a given
// instalment repays, the parts of the first instalment, and the periodic rate of a loan. Periods is
// the number of repayment periods, MonthsPerPeriod 1, 3, 6 or 12, AnnualRate a fraction; the periodic
// rate is AnnualRate × MonthsPerPeriod / 12. Nothing is rounded. Stateless.
//
// A loan of 0 periods or less has no schedule, repays nothing and has no first instalment: the
// routines answer an empty schedule and zeros for it.

#include <optional>
#include <vector>

struct TLoanScheduleRow {
    long double Principal = 0; // the principal repaid in the period
    long double Interest = 0;  // the interest of the period
};
using TLoanSchedule = std::vector<TLoanScheduleRow>;

class TLoanCalc
{
public:
    TLoanCalc() = delete;

    // The instalment of an equal-instalment loan; Principal / Periods at a rate of 0.
    static long double EqualInstalment(int periods, int monthsPerPeriod, long double annualRate,
                                       long double principal);
    // The rows of an equal-instalment loan, one per period, into List (emptied first).
    static void EqualPaymentSchedule(int periods, int monthsPerPeriod, TLoanSchedule &list, long double annualRate,
                                     long double principal);
    // The rows of an equal-principal loan.
    static void EqualPrincipalSchedule(int periods, int monthsPerPeriod, TLoanSchedule &list,
                                       long double annualRate, long double principal);
    static void ClearSchedule(TLoanSchedule &list) { list.clear(); }

    // The loan that Periods instalments of Payment repay.
    static void CalcLoanAmount(int periods, int monthsPerPeriod, long double &amount, long double annualRate,
                               long double payment);
    // The principal and interest parts of the first equal instalment.
    static void CalcFirstPayment(int periods, int monthsPerPeriod, TLoanScheduleRow &row, long double annualRate,
                                 long double principal);
    // The periodic rate (a fraction) at which Periods instalments of Payment repay Amount; none when
    // the search finds no such rate. An annual percentage is rate × 100 × 12 / MonthsPerPeriod.
    static std::optional<long double> CalcRate(int periods, long double payment, long double amount);

    static long double PeriodicRate(int monthsPerPeriod, long double annualRate)
    {
        return annualRate * monthsPerPeriod / 12;
    }
};
