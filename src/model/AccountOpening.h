#pragma once
// The date an account was opened, for the dialogs that ask before booking an entry on an earlier
// day: a deposit's first begin date, else the date of the account's earliest line (its opening
// balance).

#include <QDate>

class TFixedDepositAcct;

// The lines of the transaction exceptTrans (the one being edited) are left out; a null date for an
// account without lines or one that does not exist.
QDate AccountOpeningDate(int acctId, int exceptTrans = 0);
// The day a deposit began holding money: its begin date, or an earlier one of a term it was rolled
// over from, or its earliest line (those of exceptTrans left out) when that comes first.
QDate DepositFirstBeginDate(const TFixedDepositAcct &deposit, int exceptTrans = 0);
