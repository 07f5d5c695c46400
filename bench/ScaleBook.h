#pragma once
// The book at scale that the benchmarks measure the program on: 1,000,000 statement lines, about
// 500,000 incomes, expenses and transfers (kinds 1, 2 and 4) over 50 accounts in 3 currencies and 5
// years, one account holding about a tenth of the lines. It is made once from the template and kept
// in the build folder; later runs open the kept file. The transactions are written straight into the
// tables in one write, sorted by date, so that ids grow with the dates as a user's entries do. The
// book gets no ANALYZE: its statistics are only those the program keeps itself (PRAGMA optimize when
// it closes a book), as a user's book has them.

#include <QDate>
#include <QByteArray>
#include <QString>
#include <sqlite3.h>
#include <vector>

class TBook;

// A statement on a raw SQLite handle: the benchmarks' side of the comparison, and the book maker's.
struct RawStatement {
    sqlite3_stmt *stmt = nullptr;
    RawStatement(sqlite3 *db, const char *sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~RawStatement() { sqlite3_finalize(stmt); }
    RawStatement(const RawStatement &) = delete;
    RawStatement &operator=(const RawStatement &) = delete;

    bool row() { return sqlite3_step(stmt) == SQLITE_ROW; }
    // Runs a statement that returns no rows and leaves it ready for the next values.
    bool run()
    {
        const bool ok = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_reset(stmt);
        return ok;
    }
    qint64 number(int column) const { return sqlite3_column_int64(stmt, column); }
    QString text(int column) const
    {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                                 sqlite3_column_bytes(stmt, column));
    }
    void bind(int index, qint64 value) { sqlite3_bind_int64(stmt, index, value); }
    void bind(int index, const QByteArray &value)
    {
        sqlite3_bind_text(stmt, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }
};

struct TScaleAccount {
    int ID = 0;
    int Currency = 0; // the currency's trade object
};

struct TScaleBook {
    QString File;
    std::vector<TScaleAccount> Accounts; // the first holds about 100,000 lines
    std::vector<int> IncomeCategories;
    std::vector<int> ExpenseCategories;
    QDate FirstDay;
    QDate LastDay;

    const TScaleAccount &BusyAccount() const { return Accounts.front(); }
};

// The kept book in Folder, made first when it is missing or was left half made. Making it opens and
// closes a book on Book (the accounts are saved through the business objects); Book is closed
// afterwards. An empty File when it cannot be made.
TScaleBook EnsureScaleBook(TBook &book, const QString &folder);

// The process's resident memory now, and its peak since the start or the last ResetPeakMemory, in
// bytes (Linux /proc/self); 0 where that is unknown.
qint64 ResidentMemory();
qint64 PeakMemory();
void ResetPeakMemory();
// The bytes of the heap in use.
qint64 HeapInUse();
