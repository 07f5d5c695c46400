// The operations on the whole book, on a copy of the book at scale (ScaleBook.h), each beside raw
// SQLite doing the same work on another copy of the same file through the C API; the counter
// "ratio" is ours divided by raw, "peak_MB" the peak of the resident memory the operation added:
//   - the settlement (账簿结算) of the book's first half: its checked backup, then the old
//     transactions removed and one adjustment per account and trade object written in one write,
//     and the balance cache read anew; against a compacted copy (VACUUM INTO), PRAGMA
//     quick_check of the copy, and one transaction that takes the same totals (amount, cost, last
//     day, the account's and object's kinds), deletes the same lines and headers and inserts the same
//     header and line per total, followed by the balance aggregate; both settled books must then
//     hold the same rows and adjustments;
//   - the compaction (账薄整理) of the open book, against a plain VACUUM of a closed copy;
//   - the backup (账薄备份) of the open book, a checked compacted copy renamed into place, against
//     VACUUM INTO a new file on a plain connection, as the sqlite3 program makes one (the page
//     counts of both copies must agree, and the live book's size and time stay);
//   - closing the open book after its busiest register was shown (every switch of books and every
//     exit closes one; the book was opened and closed once before, as a user's book was), reported
//     as a time against the 100 ms it may take, beside the close of a raw connection that has read
//     the balance aggregate.
// Each iteration runs raw and ours in turn, on fresh copies made outside the timed runs; the disk is
// brought up to date before each side, so that neither pays for the copies or the other's writes.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <map>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

#include "BenchRoot.h"
#include "BenchTimes.h"
#include "ScaleBook.h"
#include "model/CheckBook.h"
#include "model/TranslList.h"
#include "store/Currency.h"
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

// ---- settlement ----

// The totals of one account and trade object up to the day, and what the adjustment's kind needs.
struct RawTotal {
    qint64 amount = 0, cost = 0;
    QByteArray lastDay;
    int acctType = 0, objType = 0;
};
using RawTotals = std::map<std::pair<qint64, qint64>, RawTotal>;

// The lines a settlement removes, in the program's two parts: those of the transactions up to the
// day, then those dated up to it without a transaction.
const char *const RawSettledParts[] = {
    "TransID in (select ID from TBTransaction where TDate <= ?1)",
    "TransDate <= ?1 and not exists (select 1 from TBTransaction t where t.ID = TBStatement.TransID)",
};

// Adds the totals of the accounts' lines that Lines selects (the account's indexes kept out of the
// walk, as the program keeps them).
void addRawTotals(sqlite3 *db, const char *lines, const QByteArray &day, RawTotals &totals)
{
    const QByteArray sql = "select a.AcctID, a.TransObjectID, a.tAmount, a.tCost, a.MaxTransDate,"
                           " (select AcctType from TBStdAcct where ID = a.AcctID),"
                           " (select ObjectTypeID from TBStdTransObject where TransObjID = a.TransObjectID)"
                           " from (select AcctID, TransObjectID, sum(Amount) as tAmount, sum(Cost) as tCost,"
                           " max(TransDate) as MaxTransDate from TBStatement where +AcctID > 0 and "
                         + QByteArray(lines) + " group by AcctID, TransObjectID) as a";
    RawStatement q(db, sql.constData());
    q.bind(1, day);
    while (q.row()) {
        RawTotal &t = totals[{q.number(0), q.number(1)}];
        t.amount += q.number(2);
        t.cost += q.number(3);
        t.lastDay = std::max(t.lastDay, q.text(4).toUtf8());
        t.acctType = int(q.number(5));
        t.objType = int(q.number(6));
    }
}

// The kind of a total's adjustment, by the program's rule (a choice per record, not work on the book).
int adjustmentKind(const RawTotal &t)
{
    TCheckBookItem item;
    item.AcctType = t.acctType;
    item.ObjType = t.objType;
    item.Amount = Currency::fromRaw(t.amount);
    return TCheckBook::AdjustmentKind(item);
}

// One header and one line per total, dated the day before Day.
bool insertRawAdjustments(sqlite3 *db, const RawTotals &totals, const QDate &day)
{
    const QByteArray dayBefore = dayText(day.addDays(-1));
    const QByteArray description = day.toString(QStringLiteral("yyyy年M月d日结算记录")).toUtf8();
    const QByteArray now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    RawStatement header(db, "insert into TBTransaction (TransType, Description, TDate, UpdateTime, AcctNo1, Sum1, AssetID1)"
                            " values (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    RawStatement line(db, "insert into TBStatement (TransID, AcctID, TransObjectID, Amount, Cost, TransDate)"
                          " values (?1, ?2, ?3, ?4, ?5, ?6)");
    bool ok = true;
    for (const auto &[pair, t] : totals) {
        header.bind(1, adjustmentKind(t));
        header.bind(2, description);
        header.bind(3, dayBefore);
        header.bind(4, now);
        header.bind(5, pair.first);
        header.bind(6, t.amount);
        header.bind(7, pair.second);
        ok = ok && header.run();
        line.bind(1, sqlite3_last_insert_rowid(db));
        line.bind(2, pair.first);
        line.bind(3, pair.second);
        line.bind(4, t.amount);
        line.bind(5, t.cost);
        line.bind(6, dayBefore);
        ok = ok && line.run();
    }
    return ok;
}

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
    bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    RawTotals totals;
    for (const char *lines : RawSettledParts) {
        addRawTotals(db, lines, day, totals);
        RawStatement q(db, ("delete from TBStatement where " + QByteArray(lines)).constData());
        q.bind(1, day);
        ok = ok && q.run();
    }
    for (const char *sql : {"delete from TBRollOver where TransID in (select ID from TBTransaction where TDate <= ?1)",
                            "delete from TBTransaction where TDate <= ?1"}) {
        RawStatement q(db, sql);
        q.bind(1, day);
        ok = ok && q.run();
    }
    ok = ok && insertRawAdjustments(db, totals, settleDay());
    if (!ok)
        std::fprintf(stderr, "raw settlement: %s\n", sqlite3_errmsg(db));
    ok = sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    benchmark::DoNotOptimize(RawBalanceAggregate(db));
    sqlite3_close(db);
    return ok;
}

// What a settled book holds: its rows, every pair's totals and every adjustment, as one text.
QByteArray settledBook(const QString &file)
{
    sqlite3 *db = openRaw(file, SQLITE_OPEN_READONLY);
    QByteArray held;
    for (const char *sql : {"select count(*), sum(Amount), sum(Cost) from TBStatement",
                            "select count(*), min(TDate) from TBTransaction",
                            "select AcctID, TransObjectID, sum(Amount), sum(Cost) from TBStatement group by AcctID, TransObjectID",
                            "select t.TransType, t.Description, t.TDate, t.AcctNo1, t.Sum1, t.AssetID1, s.AcctID, s.TransObjectID,"
                            " s.Amount, s.Cost, s.TransDate from TBTransaction t join TBStatement s on s.TransID = t.ID"
                            " where t.Description like '%结算记录' order by t.AcctNo1, t.AssetID1"}) {
        RawStatement q(db, sql);
        const int columns = sqlite3_column_count(q.stmt);
        while (q.row())
            for (int i = 0; i < columns; ++i)
                held += q.text(i).toUtf8() + (i + 1 < columns ? "|" : "\n");
    }
    sqlite3_close(db);
    return held;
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
        // Neither side writes out what the copies or the side before it left in the page cache.
        ::sync();
        state.ResumeTiming();
        measured(times.raw, times.rawPeak, [&] {
            if (!raw())
                state.SkipWithError(rawFailure);
        });
        if (state.error_occurred())
            break;
        state.PauseTiming();
        ::sync();
        state.ResumeTiming();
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
    const QString rawBook = workFile("raw.tb1"), ourBook = workFile("ours.tb1");
    const QString rawBackup = workFile("raw.tb1k"), ourBackup = workFile("ours 结算备份.tb1k");
    TimeOnFreshPairs(
        state, [&] { return rawSettle(rawBook, rawBackup); }, "the raw settlement failed",
        [&] { return SettleBook(*book, settleDay(), ourBackup) == TSettleResult::Settled; }, "the settlement failed",
        [&] { QFile::remove(ourBackup); },
        [&]() -> const char * {
            return settledBook(ourBook) == settledBook(rawBook) ? nullptr : "the settled books differ";
        });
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
        benchmark::DoNotOptimize(RawBalanceAggregate(db));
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
