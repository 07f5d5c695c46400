/*
 * Turns a due plan of an account into an unsaved planned transaction, filled from the account's
 * present values. InstallAccountPlanMakers registers one maker per schedule role, and the caller
 * owns what a maker returns. A null result means that there is nothing to book.
 */
#include "model/AccountPlans.h"

#include "model/Cashwithdraw.h"
#include "model/DebtAcct.h"
#include "model/DebtLend.h"
#include "model/DepositAcct.h"
#include "model/Schedule.h"

std::unique_ptr<TStdTransaction> MakeDebtRepayment(TStdAcct &account, const TSchedule &)
{
    auto *debt = dynamic_cast<TDebtAcct *>(&account);
    // The cast gives null for an account of another class, so a plan attached to the wrong kind of
    // account books nothing.
    if (!debt || debt->RemainSum == 0)
        return nullptr;
    double principal = 0, interest = 0;
    debt->GetNextPayment(principal, interest);
    // A debt owed (negative) is repaid, a loan given is repaid to us.
    std::unique_ptr<TDebtwithdrawal> repayment;
    // Both classes share the base that holds the account and the amounts, so only the construction
    // depends on the sign: a RemainSum of -5000 gives a TDebtStagePay, 5000 a
    // TDebtStageWithdrawal.
    if (debt->RemainSum < 0)
        repayment = std::make_unique<TDebtStagePay>(tsPlanned);
    else
        repayment = std::make_unique<TDebtStageWithdrawal>(tsPlanned);
    repayment->DebtAcct = debt->ID;
    repayment->SetPrincipal(Currency::fromDouble(principal));
    repayment->SetInterest(Currency::fromDouble(interest));
    return repayment;
}

std::unique_ptr<TStdTransaction> MakeDepositRenewal(TStdAcct &account, const TSchedule &plan)
{
    auto *deposit = dynamic_cast<TFixedDepositAcct *>(&account);
    // A reminder without AutoExecute, or a schedule of another type, must not create a booking.
    if (!deposit || !plan.AutoExecute || plan.Type != TAcctSchedule::PlanSchedule)
        return nullptr;
    double principal = 0, interest = 0;
    deposit->CalcMaturity(principal, interest);
    auto maturity = std::make_unique<TFixedDepositMature>(tsPlanned);
    maturity->FromAcct = maturity->ToAcct = deposit->ID;
    maturity->RollOver = true;
    maturity->CurrencyID = deposit->CurrType;
    maturity->Principal = Currency::fromDouble(principal);
    maturity->Interest = Currency::fromDouble(interest);
    return maturity;
}

void InstallAccountPlanMakers()
{
    SetAccountPlanMaker(TAcctScheduleRole::DebtPlan, MakeDebtRepayment);
    SetAccountPlanMaker(TAcctScheduleRole::MaturityReminder, MakeDepositRenewal);
}
