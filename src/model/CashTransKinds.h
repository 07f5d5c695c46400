#pragma once
// The transaction kinds of money accounts (income and expense, investment fee, split, transfers,
// reconciliation, withdrawal and maturity, balance adjustments) join the class factory here, and the
// few steps their saves share live here.
//
// What every cash kind keeps: its Save checks its own fields first and, when they are incomplete,
// writes the refusal to the error log and leaves the book untouched; otherwise it rebuilds Lines and
// the summary fields from its fields and saves through TStdTransaction::Save, so that header, lines
// and balance-cache moves stay one write. A line never goes to account 0, and only the kinds that book
// income, expense or interest write counter lines (account −1).

#include <QString>
#include <exception>
#include <memory>
#include <optional>

#include "model/BusiTransUT.h"
#include "store/Currency.h"
#include "store/ErrProcess.h"
#include "store/WriteScope.h"

// Makes Kind the factory's class of the transaction kind.
template <typename Kind>
void RegisterKindClass(int transType)
{
    RegisterTransKind(transType, [](int store) { return std::make_unique<Kind>(store); });
}

// Registers the classes of kinds 0-10, 51 and 52 with the factory (InstallModelHooks does it at
// start-up).
void RegisterCashTransKinds();

// A refused save: the message goes to the error log and is kept for TakeTransactionRefusal; always
// false.
bool RefuseTransaction(const QString &message);
// The message of the last refused save on this thread ("" when none); taking it clears it.
QString TakeTransactionRefusal();
// The currency of a stored account; none when there is no such account.
std::optional<int> AccountCurrency(int acctId);
// The seven summary fields of the header.
void SetSummary(TStdTransaction &transaction, int categoryId, int acctNo1, int assetId1, Currency sum1,
                int acctNo2 = 0, int assetId2 = 0, Currency sum2 = Currency());
// Appends a line of money or of a trade object (cost and cash sum 0).
void AddLine(TStdTransaction &transaction, int acctId, int categoryId, int objectId, Currency amount);

// Runs a write that spans more than one object: an exception is written to the error log and
// answers false (the write scope it left rolls back).
template <typename Write>
bool GuardedWrite(Write write)
{
    try {
        return write();
    } catch (const std::exception &e) {
        TErrProcess::WriteException(&e, QString());
        return false;
    }
}

// Runs a save or delete of a transaction with what follows from it (costs, account state) in one
// write: all of it stays or none. The former ID is put back when it fails.
template <typename Write>
bool WriteWithFollowUps(TStdTransaction &transaction, Write write)
{
    const int formerId = transaction.ID;
    const bool done = GuardedWrite([&] {
        WriteScope scope(transaction.Query().GetConnect());
        return write() && scope.commit();
    });
    if (!done)
        transaction.ID = formerId;
    return done;
}
