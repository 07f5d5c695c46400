/*
 * Answers loan questions from the closed annuity formulas, and passes the one without such a
 * formula, the rate, to an iterative solver. The schedules walk the remaining principal down
 * period by period, charging interest on what is still owed. A rate of 0 has its own branch in the
 * formulas because they would divide by zero there.
 */
#include "model/LoanCalc.h"

#include "model/PowerApproach.h"

#include <cmath>

long double TLoanCalc::EqualInstalment(int periods, int monthsPerPeriod, long double annualRate,
                                       long double principal)
{
    if (periods <= 0)
        return 0;
    const long double i = PeriodicRate(monthsPerPeriod, annualRate);
    if (i == 0)
        return principal / periods;
    // For 1200 over 12 months at 0.12 a year, i is 0.01 and growth about 1.1268, so the instalment
    // comes to about 106.62.
    const long double growth = std::pow(1 + i, (long double)periods);
    return principal * i * growth / (growth - 1);
}

void TLoanCalc::EqualPaymentSchedule(int periods, int monthsPerPeriod, TLoanSchedule &list, long double annualRate,
                                     long double principal)
{
    ClearSchedule(list);
    const long double i = PeriodicRate(monthsPerPeriod, annualRate);
    const long double instalment = EqualInstalment(periods, monthsPerPeriod, annualRate, principal);
    long double remaining = principal;
    for (int k = 0; k < periods; ++k) {
        // Interest must be taken before remaining drops. 1200 over 12 periods at 0.01 starts with
        // 12.00 interest and 94.62 principal, then about 11.05 and 95.57.
        const long double interest = remaining * i;
        const long double part = instalment - interest;
        remaining -= part;
        list.push_back({part, interest});
    }
}

void TLoanCalc::EqualPrincipalSchedule(int periods, int monthsPerPeriod, TLoanSchedule &list,
                                       long double annualRate, long double principal)
{
    ClearSchedule(list);
    if (periods <= 0)
        return;
    const long double i = PeriodicRate(monthsPerPeriod, annualRate);
    // The principal part is fixed, so the payment falls with the interest: 1200 over 12 periods at
    // 0.01 gives 100 + 12, then 100 + 11, down to 100 + 1.
    const long double part = principal / periods;
    long double remaining = principal;
    for (int k = 0; k < periods; ++k) {
        const long double interest = remaining * i;
        remaining -= part;
        list.push_back({part, interest});
    }
}

void TLoanCalc::CalcLoanAmount(int periods, int monthsPerPeriod, long double &amount, long double annualRate,
                               long double payment)
{
    if (periods <= 0) {
        amount = 0;
        return;
    }
    const long double i = PeriodicRate(monthsPerPeriod, annualRate);
    if (i == 0) {
        amount = payment * periods;
        return;
    }
    // EqualInstalment solved for the principal; a change to one formula must be made in the other.
    const long double growth = std::pow(1 + i, (long double)periods);
    amount = payment * (growth - 1) / (i * growth);
}

void TLoanCalc::CalcFirstPayment(int periods, int monthsPerPeriod, TLoanScheduleRow &row, long double annualRate,
                                 long double principal)
{
    if (periods <= 0) {
        row = {};
        return;
    }
    // Gives the same split as the first row of EqualPaymentSchedule, without building the list.
    const long double instalment = EqualInstalment(periods, monthsPerPeriod, annualRate, principal);
    row.Interest = principal * PeriodicRate(monthsPerPeriod, annualRate);
    row.Principal = instalment - row.Interest;
}

std::optional<long double> TLoanCalc::CalcRate(int periods, long double payment, long double amount)
{
    TCalcRate solver;
    solver.LoanAmount = double(amount);
    solver.Instalment = double(payment);
    solver.InstalmentCount = periods;
    return solver.Answer();
}
