// Inserting and reading back 100,000 statement-sized rows through TBaseQuery inside one write scope,
// beside the same work through the raw sqlite3 API on the same connection. The counter
// "ratio_to_raw" of the query run is its time per run divided by the raw run's.

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <sqlite3.h>

#include "store/BaseQuery.h"
#include "store/DBConnect.h"
#include "store/WriteScope.h"

namespace {

constexpr int Rows = 100000;

const char *Schema = "create table TBStatement (ID integer primary key autoincrement, TransID integer,"
                     " AcctID integer, TransObjectID integer, Amount integer, Quantity integer, Price integer,"
                     " TransDate text)";
// ID is left out, so SQLite numbers the rows itself; both sides bind the same seven values in this
// order.
const char *InsertSql = "insert into TBStatement (TransID, AcctID, TransObjectID, Amount, Quantity, Price, TransDate)"
                        " values (?, ?, ?, ?, ?, ?, ?)";
// The one text column comes last: rawRun reads columns 0 to 6 as integers and column 7 as text.
const char *SelectSql = "select ID, TransID, AcctID, TransObjectID, Amount, Quantity, Price, TransDate from TBStatement";

// Mean seconds of one raw run, left by BM_RawSqlite for BM_TBaseQuery; it stays 0 when a filter
// leaves the raw run out.
double rawSecondsPerRun = 0;

// A fresh book with the statement table, open on its own connection.
struct BenchBook {
    BenchBook()
    {
        const QString file = dir.filePath(QStringLiteral("bench.tb1"));
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db, Schema, nullptr, nullptr, nullptr);
        // The raw handle only creates the file and its table; it is closed before connect opens
        // the same file.
        sqlite3_close(db);
        connect.SetDBFile(file);
        connect.Open();
    }
    // Declared before connect, so it is destroyed after it: the connection goes before its folder
    // is removed.
    QTemporaryDir dir;
    TDBConnect connect;
};

QString dateOf(int i)
{
    // Days stop at 28, so the date exists in every month: i = 27 gives month 1 + 3 and day 1 + 27,
    // "2024-04-28".
    return QStringLiteral("2024-%1-%2").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0'));
}

qint64 rawRun(sqlite3 *db)
{
    // One transaction around all the inserts, as the write scope in queryRun; without it SQLite
    // would commit each row by itself.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, InsertSql, -1, &insert, nullptr);
    for (int i = 0; i < Rows; ++i) {
        const QByteArray date = dateOf(i).toUtf8();
        // Two neighbouring rows share a TransID: i = 4 and i = 5 both give 2.
        sqlite3_bind_int64(insert, 1, i / 2);
        sqlite3_bind_int64(insert, 2, i % 40);
        sqlite3_bind_int64(insert, 3, i % 7);
        sqlite3_bind_int64(insert, 4, qint64(i) * 10000);
        sqlite3_bind_int64(insert, 5, qint64(i % 100) * 10000);
        sqlite3_bind_int64(insert, 6, qint64(i % 13) * 10000);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since the binding outlives date, which
        // ends with each pass.
        sqlite3_bind_text(insert, 7, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);

    // The sum touches every column read, and its return to DoNotOptimize keeps the reads from
    // being optimised away.
    qint64 sum = 0;
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(db, SelectSql, -1, &select, nullptr);
    while (sqlite3_step(select) == SQLITE_ROW) {
        for (int c = 0; c < 7; ++c)
            sum += sqlite3_column_int64(select, c);
        // Decoded to a QString, so that the raw side pays for a text conversion too; each date
        // adds 10.
        sum += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(select, 7))).size();
    }
    sqlite3_finalize(select);
    return sum;
}

qint64 queryRun(TDBConnect &connect)
{
    TBaseQuery q(&connect);
    {
        // The inner block ends the scope before the rows are read back.
        WriteScope scope(&connect);
        const QString sql = QString::fromLatin1(InsertSql);
        for (int i = 0; i < Rows; ++i)
            q.ExecSQL(sql, {i / 2, i % 40, i % 7, Currency::fromInt(i), Currency::fromInt(i % 100),
                            Currency::fromInt(i % 13), dateOf(i)});
        scope.commit();
    }
    qint64 sum = 0;
    q.OpenSQL(QString::fromLatin1(SelectSql));
    const char *names[] = {"ID", "TransID", "AcctID", "TransObjectID", "Amount", "Quantity", "Price"};
    for (; !q.Eof(); q.Next()) {
        // The lookup by name runs for every field of every row, so its cost is part of the
        // measured time.
        for (const char *name : names)
            sum += q.FieldByName(QLatin1String(name))->AsInt64();
        sum += q.FieldByName(QStringLiteral("TransDate"))->AsString().size();
    }
    return sum;
}

template <typename Run>
double timedRuns(benchmark::State &state, Run run)
{
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new book for each iteration: on a reused one the second run would read back 200,000
        // rows.
        BenchBook book;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(run(book.connect));
        // Taken before the book is destroyed at the end of the pass, so the ratio leaves its
        // teardown out.
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Each row counts twice, once inserted and once read: 200,000 items per iteration.
    state.SetItemsProcessed(state.iterations() * Rows * 2);
    return seconds / double(state.iterations());
}

void BM_RawSqlite(benchmark::State &state)
{
    rawSecondsPerRun = timedRuns(state, [](TDBConnect &c) { return rawRun(c.Handle()); });
}

void BM_TBaseQuery(benchmark::State &state)
{
    const double seconds = timedRuns(state, [](TDBConnect &c) { return queryRun(c); });
    // Without a raw time there is nothing to divide by, and the counter is left out.
    if (rawSecondsPerRun > 0)
        state.counters["ratio_to_raw"] = seconds / rawSecondsPerRun;
}

} // namespace

// The raw run goes first: the query run's ratio needs its time.
BENCHMARK(BM_RawSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TBaseQuery)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
