#pragma once
// Book settlement: every transaction dated up to a chosen day leaves the live store, and one balance
// adjustment per account and trade object, dated the day before, carries the totals it had up to
// that day. TCheckBook takes the snapshot of those totals and removes the old transactions;
// SettleBook runs the whole settlement on the open book: a checked backup first, then the snapshot,
// the removal and the adjustments as one write.
//
// What must hold: after a settlement every (account, trade object) pair has the same amount and
// cost, at every day from the settlement day on, as before it; no line of a removed transaction is
// left; the archived and planned stores are untouched.

#include <QDate>
#include <QString>
#include <functional>
#include <vector>

#include "store/Currency.h"

class TBook;

// The totals of one account and trade object up to the settlement day.
struct TCheckBookItem {
    int AcctID = 0;
    int AcctType = 0;      // the account's kind 1-13
    int TransObjectID = 0;
    int ObjType = 0;       // 1 currency, 2 household item, 3 listed security, 4 fund, 5 bond
    QDate MaxTransDate;    // the pair's latest line up to the day
    Currency Amount;
    Currency Cost;
};

class TCheckBook
{
public:
    void SetSettleDate(const QDate &date) { SettleDate = date; }
    // Takes the snapshot of every pair with lines of the transactions dated up to SettleDate, or
    // lines dated up to it without a transaction (counter lines left out), and removes those lines
    // and transactions, as one write. Items are in the order of account and object.
    bool Settle();
    int GetCount() const { return int(Items.size()); }
    // Copies a record; false, with the record untouched, for an index out of range.
    bool GetItem(int index, TCheckBookItem &item) const;

    // The transaction kind of the adjustment that carries a record's totals.
    static int AdjustmentKind(const TCheckBookItem &item);

    QDate SettleDate;
    std::vector<TCheckBookItem> Items;

private:
    // Adds the totals of the lines that Lines (a condition on TBStatement, ?1 the day) selects.
    bool AddTotals(const char *lines);
    // A record into Items, kept in the order of account and object; a pair met before adds to it.
    void AddItem(const TCheckBookItem &item);
};

enum class TSettleResult { Settled, NoBackup, Failed };

// Told how many of the settlement's records are written: (0, total) once the old transactions are
// gone, then after each adjustment.
using TSettleProgress = std::function<void(int done, int total)>;

// The settlement of the open book at Date (transactions up to and including it). Nothing is
// changed unless the backup to BackupFile, or to the first free name beside it when a file has that
// name (FreeFileName), was written and checked; a failure after
// it leaves the book as it was. The balance cache is rebuilt afterwards. On NoBackup, Failure
// (when given) says why, naming the folder; on Failed, why the write failed when the cause lies
// outside the book's data (a full disk, another program holding the book), else nothing.
TSettleResult SettleBook(TBook &book, const QDate &date, const QString &backupFile,
                         const TSettleProgress &progress = {}, QString *failure = nullptr);
// The book's default backup name for a settlement: "<book>_<today> 结算备份.tb1k" in the backup folder,
// which the pruning of old backups never removes, or the first free name beside it.
QString SettleBackupFileName(const TBook &book);
