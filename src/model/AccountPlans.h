#pragma once
// The bookings of the accounts' own plans in the financial calendar: a debt's repayment plan books
// its next staged repayment, a fixed deposit's maturity reminder with automatic renewal books the
// maturity that rolls the deposit over for a new term. Both are built from the account's values
// when the plan is due, so that every booking carries the rate and amounts of its time.

#include <memory>

class TStdAcct;
class TStdTransaction;
class TSchedule;

// The next instalment of a debt: a staged repayment made (a debt owed) or received (a loan given),
// with the principal and interest parts of the account's next payment; none when nothing remains.
std::unique_ptr<TStdTransaction> MakeDebtRepayment(TStdAcct &account, const TSchedule &plan);
// The renewal of a fixed deposit at maturity: principal and interest stay in the deposit; none when
// the reminder does not renew the deposit.
std::unique_ptr<TStdTransaction> MakeDepositRenewal(TStdAcct &account, const TSchedule &plan);

// Installs both with the planned transactions.
void InstallAccountPlanMakers();
