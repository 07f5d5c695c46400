// The operations on the whole book, on a copy of the book at scale (ScaleBook.h), each beside raw
// SQLite doing the same work on another copy of the same file through the C API; the counter
// "ratio" is ours divided by raw, "peak_MB" the peak of the resident memory the operation added:
//   - the settlement (账簿结算) of the book's first half: its checked backup, then the old
//     transactions removed and one adjustment per account and trade object written in one write,
//     and the balance cache read anew; against a compacted copy (VACUUM INTO), PRAGMA
//     quick_check of the copy, and one transaction that takes the same totals, deletes the same lines
//     and headers and inserts one header and one line per total, followed by the balance aggregate;
//   - the compaction (账薄整理) of the open book, against a plain VACUUM of a closed copy;
//   - the backup (账薄备份) of the open book, a checked compacted copy renamed into place, against
//     VACUUM INTO a new file on a plain connection, as the sqlite3 program makes one (the page
//     counts of both copies must agree, and the live book's size and time stay);
//   - closing the open book after its busiest register was shown (every switch of books and every
//     exit closes one; the book was opened and closed once before, as a user's book was), reported
//     as a time against the 100 ms it may take, beside the close of a raw connection that has read
//     the balance aggregate.
// Each iteration runs raw and ours in turn, on fresh copies made outside the timed runs.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <sqlite3.h>
#include <vector>

#include "BenchRoot.h"
#include "BenchTimes.h"
#include "ScaleBook.h"
#include "model/CheckBook.h"
#include "model/TranslList.h"
#include "store/Book.h"
#include "store/Settings.h"

#ifndef TALLYBOOK_BENCH_DATA
#define TALLYBOOK_BENCH_DATA "."
#endif

namespace {

TBook *book = nullptr;
TScaleBook scale;
QTemporaryDir *work = nullptr;

using benchtimes::Clock;
using benchtimes::Seconds;

struct Times {
    double raw = 0;
    double ours = 0;
    double rawPeak = 0; // bytes, the highest of the iterations
    double oursPeak = 0;
};

// Runs a side timed, and keeps the peak of the resident memory it added.
template <typename Run>
void measured(double &total, double &peak, Run run)
{
    malloc_trim(0);
    ResetPeakMemory();
    const qint64 before = ResidentMemory();
    const auto start = Clock::now();
    run();
    total += Seconds(start);
    peak = std::max(peak, double(PeakMemory() - before));
}

void report(benchmark::State &state, const Times &times)
{
    const double n = double(state.iterations());
    state.counters["raw_ms"] = times.raw / n * 1e3;
    state.counters["ours_ms"] = times.ours / n * 1e3;
    state.counters["raw_peak_MB"] = times.rawPeak / 1e6;
    state.counters["peak_MB"] = times.oursPeak / 1e6;
    if (times.raw > 0)
        state.counters["ratio"] = times.ours / times.raw;
}

QString workFile(const char *name)
{
    return QDir(work->path()).filePath(QString::fromLatin1(name));
}

// A fresh copy of the book at scale, with nothing beside it.
bool freshCopy(const QString &file)
{
    for (const char *suffix : {"", "-journal"})
        QFile::remove(file + QLatin1String(suffix));
    return QFile::copy(scale.File, file);
}

bool openOn(const QString &file)
{
    if (!OpenBenchBook(*book, file))
        return false;
    book->TempBookReady(true); // the snapshot copy is not what is measured
    return true;
}

// The book closed, then fresh copies for both sides, ours opened.
bool freshPair(const QString &rawBook, const QString &ourBook)
{
    book->CloseBook();
    return freshCopy(rawBook) && freshCopy(ourBook) && openOn(ourBook);
}

QByteArray dayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
}

QDate settleDay()
{
    return scale.FirstDay.addDays(scale.FirstDay.daysTo(scale.LastDay) / 2);
}

sqlite3 *openRaw(const QString &file, int flags = SQLITE_OPEN_READWRITE)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, flags, nullptr);
    return db;
}

// The aggregate of the balance cache (the accounts' pairs, counter lines left out).
qint64 rawBalances(sqlite3 *db)
{
    RawStatement q(db, "select AcctID, TransObjectID, sum(Amount), sum(Cost) from TBStatement where AcctID > 0"
                       " group by AcctID, TransObjectID");
    qint64 sum = 0;
    while (q.row())
        sum += q.number(0) + q.number(1) + q.number(2) + q.number(3);
    return sum;
}

// ---- settlement ----

struct RawTotal {
    qint64 acct, object, amount;
};

bool rawVacuumInto(const QString &file, const QString &target);

// The settlement's backup: a compacted copy, then checked.
bool rawCopyAndCheck(const QString &from, const QString &to)
{
    bool ok = rawVacuumInto(from, to);
    sqlite3 *check = openRaw(to, SQLITE_OPEN_READONLY);
    {
        RawStatement q(check, "PRAGMA quick_check");
        ok = q.row() && q.text(0) == QLatin1String("ok") && ok;
    }
    sqlite3_close(check);
    return ok;
}

bool rawSettle(const QString &file, const QString &backup)
{
    if (!rawCopyAndCheck(file, backup)) {
        std::fprintf(stderr, "raw settlement: the copy failed\n");
        return false;
    }
    sqlite3 *db = openRaw(file);
    const QByteArray day = dayText(settleDay());
    const QByteArray dayBefore = dayText(settleDay().addDays(-1));
    bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    std::vector<RawTotal> totals;
    {
        RawStatement q(db, "select AcctID, TransObjectID, sum(Amount) from TBStatement where AcctID > 0 and TransID in"
                           " (select ID from TBTransaction where TDate <= ?1) group by AcctID, TransObjectID");
        q.bind(1, day);
        while (q.row())
            totals.push_back({q.number(0), q.number(1), q.number(2)});
    }
    for (const char *sql : {"delete from TBStatement where TransID in (select ID from TBTransaction where TDate <= ?1)",
                            "delete from TBRollOver where TransID in (select ID from TBTransaction where TDate <= ?1)",
                            "delete from TBTransaction where TDate <= ?1"}) {
        RawStatement q(db, sql);
        q.bind(1, day);
        ok = ok && q.run();
    }
    {
        RawStatement header(db, "insert into TBTransaction (TransType, Description, TDate, UpdateTime, CategoryID,"
                                " AcctNo1, AcctNo2, Sum1, Sum2, AssetID1, AssetID2) values (0, ?1, ?2, ?2 || ' 00:00:00', 0, ?3, 0, ?4, 0, ?5, 0)");
        RawStatement line(db, "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate)"
                              " values (?1, ?2, 0, ?3, ?4, ?5)");
        for (const RawTotal &t : totals) {
            header.bind(1, QByteArrayLiteral("结算记录"));
            header.bind(2, dayBefore);
            header.bind(3, t.acct);
            header.bind(4, t.amount);
            header.bind(5, t.object);
            ok = ok && header.run();
            line.bind(1, sqlite3_last_insert_rowid(db));
            line.bind(2, t.acct);
            line.bind(3, t.object);
            line.bind(4, t.amount);
            line.bind(5, dayBefore);
            ok = ok && line.run();
        }
    }
    if (!ok)
        std::fprintf(stderr, "raw settlement: %s\n", sqlite3_errmsg(db));
    ok = sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    benchmark::DoNotOptimize(rawBalances(db));
    sqlite3_close(db);
    return ok;
}

// Each iteration makes fresh copies of the scale book, then times the raw work on one and ours on the
// other; prepare runs before the timing, check (a text when something is wrong) after both.
void TimeOnFreshPairs(benchmark::State &state, const std::function<bool()> &raw, const char *rawFailure,
                      const std::function<bool()> &ours, const char *oursFailure,
                      const std::function<void()> &prepare = {}, const std::function<const char *()> &check = {})
{
    Times times;
    const QString rawBook = workFile("raw.tb1"), ourBook = workFile("ours.tb1");
    for (auto _ : state) {
        state.PauseTiming();
        if (!freshPair(rawBook, ourBook)) {
            state.SkipWithError("the copies could not be made");
            break;
        }
        if (prepare)
            prepare();
        state.ResumeTiming();
        measured(times.raw, times.rawPeak, [&] {
            if (!raw())
                state.SkipWithError(rawFailure);
        });
        if (state.error_occurred())
            break;
        measured(times.ours, times.oursPeak, [&] {
            if (!ours())
                state.SkipWithError(oursFailure);
        });
        if (state.error_occurred())
            break;
        if (check) {
            state.PauseTiming();
            if (const char *wrong = check())
                state.SkipWithError(wrong);
            state.ResumeTiming();
            if (state.error_occurred())
                break;
        }
    }
    book->CloseBook();
    report(state, times);
}

void BM_Settlement(benchmark::State &state)
{
    const QString rawBook = workFile("raw.tb1");
    const QString rawBackup = workFile("raw.tb1k"), ourBackup = workFile("ours 结算备份.tb1k");
    TimeOnFreshPairs(
        state, [&] { return rawSettle(rawBook, rawBackup); }, "the raw settlement failed",
        [&] { return SettleBook(*book, settleDay(), ourBackup) == TSettleResult::Settled; }, "the settlement failed",
        [&] { QFile::remove(ourBackup); });
}

// ---- compaction ----

void BM_Compaction(benchmark::State &state)
{
    const QString rawBook = workFile("raw.tb1"), ourBook = workFile("ours.tb1");
    TimeOnFreshPairs(
        state,
        [&] {
            sqlite3 *db = openRaw(rawBook);
            const bool ok = sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr) == SQLITE_OK;
            sqlite3_close(db);
            return ok;
        },
        "the raw VACUUM failed", [&] { return book->CompactBook(ourBook, QString()); }, "the compaction failed");
}

// ---- backup ----

qint64 pageCount(const QString &file)
{
    sqlite3 *db = openRaw(file, SQLITE_OPEN_READONLY);
    qint64 pages = -1;
    {
        RawStatement q(db, "PRAGMA page_count");
        if (q.row())
            pages = q.number(0);
    }
    sqlite3_close(db);
    return pages;
}

// VACUUM INTO as the sqlite3 program runs it: on a plain connection, opened for reading and writing.
bool rawVacuumInto(const QString &file, const QString &target)
{
    QFile::remove(target);
    sqlite3 *db = openRaw(file);
    const QByteArray sql = "VACUUM INTO '" + QFile::encodeName(target) + "'";
    const bool ok = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

void BM_Backup(benchmark::State &state)
{
    const QString rawBook = workFile("raw.tb1"), ourBook = workFile("ours.tb1");
    const QString rawBackup = workFile("raw.tb1k"), ourBackup = workFile("ours.tb1k");
    QFileInfo before;
    TimeOnFreshPairs(
        state, [&] { return rawVacuumInto(rawBook, rawBackup); }, "the raw VACUUM INTO failed",
        [&] { return book->BackupBook(QString(), ourBackup, true); }, "the backup failed",
        [&] {
            QFile::remove(ourBackup);
            before = QFileInfo(ourBook);
        },
        [&]() -> const char * {
            const QFileInfo after(ourBook);
            if (pageCount(ourBackup) != pageCount(rawBackup))
                return "the backup is no compacted copy";
            if (after.size() != before.size() || after.lastModified() != before.lastModified())
                return "the backup changed the live book";
            return nullptr;
        });
}

// ---- closing ----

void BM_Closing(benchmark::State &state)
{
    Times times;
    const QString ourBook = workFile("ours.tb1");
    for (auto _ : state) {
        state.PauseTiming();
        book->CloseBook();
        // A user's book has been closed by the program before (which kept the planner's statistics).
        if (!freshCopy(ourBook) || !openOn(ourBook) || (book->CloseBook(), !openOn(ourBook))) {
            state.SkipWithError("the copy could not be opened");
            break;
        }
        // The book as a user leaves it: its busiest register was shown.
        {
            TTranslList shown;
            shown.OpenCashAcctList(scale.BusyAccount().ID, scale.BusyAccount().Currency, scale.FirstDay, scale.LastDay);
        }
        sqlite3 *db = openRaw(ourBook, SQLITE_OPEN_READONLY);
        benchmark::DoNotOptimize(rawBalances(db));
        state.ResumeTiming();
        measured(times.raw, times.rawPeak, [&] { sqlite3_close(db); });
        measured(times.ours, times.oursPeak, [&] { book->CloseBook(); });
    }
    report(state, times);
}

} // namespace

BENCHMARK(BM_Settlement)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Compaction)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Closing)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    TBenchMain program;
    program.Screens = false;
    // The copies live beside the kept book, on its disk, for as long as the benchmarks run.
    std::unique_ptr<QTemporaryDir> copies;
    program.Ready = [&copies](TBenchRoot &root, const TScaleBook &made) {
        book = root.Book.get();
        scale = made;
        copies = std::make_unique<QTemporaryDir>(QDir(QStringLiteral(TALLYBOOK_BENCH_DATA)).filePath(QStringLiteral("bookops-XXXXXX")));
        work = copies.get();
        std::printf("book %s: %.1f MB\n", qPrintable(scale.File), double(QFileInfo(scale.File).size()) / 1e6);
        return true;
    };
    return program.Run(argc, argv);
}
