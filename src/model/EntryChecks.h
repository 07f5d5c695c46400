#pragma once
// The questions asked before an entry is stored, in the dialogs and the register grid alike: a date
// that is unusual for the book, and an outflow that leaves a cash or current account below zero.

#include <QDate>
#include <QList>
#include <QString>

#include "store/Currency.h"

// A date before 1980, more than a year after today, or before one of the accounts was opened
// (AccountOpeningDate, the lines of exceptTrans left out).
bool IsUnusualEntryDate(const QDate &date, const QList<int> &accounts, int exceptTrans);
// "日期为2024-06-15，是否继续?"
QString UnusualDateQuestion(const QDate &date);

// Money leaving an account in one currency on a day.
struct TEntryOutflow {
    int Acct = 0;
    int Currency = 0;
    ::Currency Amount;
};

// The question when the outflow takes a cash or current account below zero on its day or any day
// after it (the lines of exceptTrans left out), worded as the card's overdraft reminder:
// "账户"钱包"透支20,000.00元(人民币)，是否继续?"; empty when the account stays at zero or above,
// or is of another kind.
QString OverdraftQuestion(const TEntryOutflow &outflow, const QDate &date, int exceptTrans);
