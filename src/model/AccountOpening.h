#pragma once
// The date an account was opened, for the dialogs that ask before booking an entry on an earlier
// day: a deposit's begin date, else the date of the account's earliest line (its opening balance).

#include <QDate>

// The lines of the transaction exceptTrans (the one being edited) are left out; a null date for an
// account without lines or one that does not exist.
QDate AccountOpeningDate(int acctId, int exceptTrans = 0);
