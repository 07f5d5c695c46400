#pragma once
// The book at scale that the benchmarks measure the program on: 1,000,000 statement lines, about
// 500,000 incomes, expenses and transfers (kinds 1, 2 and 4) over 50 accounts in 3 currencies and 5
// years, one account holding about a tenth of the lines (larger books of the same make have two and
// three times as many transactions over the same accounts and years). It is made once from the template and kept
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

// The texts of raw rows held plainly: the bytes the engine gives, one after the other in one buffer.
struct RawTexts {
    struct Span {
        quint32 offset = 0;
        quint32 size = 0;
    };
    std::vector<char> bytes;

    Span add(sqlite3_stmt *stmt, int column)
    {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        const Span span{quint32(bytes.size()), quint32(sqlite3_column_bytes(stmt, column))};
        bytes.insert(bytes.end(), text, text + span.size);
        return span;
    }
};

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
    // The column's text copied into the plain buffer, without a conversion.
    RawTexts::Span text(int column, RawTexts &texts) const { return texts.add(stmt, column); }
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

// The size of a book at scale and the name it is kept under: the default book of the benchmarks,
// and larger ones of the same make for the rows that show what grows with the book.
struct TScaleSize {
    const char *Name;
    int Transactions; // two statement lines each
};
inline constexpr TScaleSize DefaultScale{"scale", 500000};     // 1,000,000 lines
inline constexpr TScaleSize MiddleScale{"scale-2m", 1000000};  // 2,000,000 lines
inline constexpr TScaleSize LargeScale{"scale-3m", 1500000};   // 3,000,000 lines

// The kept book of that size in Folder, made first when it is missing or was left half made. Making
// it opens and closes a book on Book (the accounts are saved through the business objects); Book is
// closed afterwards. An empty File when it cannot be made.
TScaleBook EnsureScaleBook(TBook &book, const QString &folder, const TScaleSize &size = DefaultScale);
// The book file checked and opened as the program opens it (no password); false when either fails.
bool OpenBenchBook(TBook &book, const QString &file);

// The raw side of an opening: the aggregate of the balance cache the book builds (every account's
// pairs with a trade object, counter lines left out: all lines, their cost, and the lines up to
// today), read through the C API on a connection of its own. The sum of every value read; Pairs
// receives the pairs found.
qint64 RawBalanceAggregate(const QString &file, int *pairs);
// The same on an open connection (Pairs may be null).
qint64 RawBalanceAggregate(sqlite3 *db, int *pairs = nullptr);

// The process's resident memory now, and its peak since the start or the last ResetPeakMemory, in
// bytes (Linux /proc/self); 0 where that is unknown.
qint64 ResidentMemory();
qint64 PeakMemory();
void ResetPeakMemory();
// The bytes of the heap in use.
qint64 HeapInUse();
