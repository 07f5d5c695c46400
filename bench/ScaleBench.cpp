// The program on the book at scale (ScaleBook.h), each measurement beside raw SQLite doing the same
// work on the same file through the C API; the counter "ratio" is ours divided by raw:
//   - opening the book with every hook the program installs, against the aggregate of the balance
//     cache it builds (the accounts' pairs, counter lines left out, as the program reads them);
//   - the register of the busy account (about 100,000 rows) with the running balances its page
//     shows, against a raw query of the same rows in the same order with their balances, held
//     plainly (numbers, and the texts' bytes as the engine gives them in one buffer: the floor);
//     "bytes_per_row" is the peak memory the register takes, per row;
//   - 10,000 incomes and expenses saved through the business objects in one write, against raw
//     inserts of the same rows. The rows are deleted again afterwards, so the kept book stays as made;
//   - the year's income and expense statistic (summed per kind, top category and account) as the
//     statistics give it, against an aggregate of the same lines written for the benchmark
//     (the report pages over a year are measured painted in ReportFiguresBench);
//   - a grid over the busy account's register rows: its first screen shown, and a column sorted by a
//     header click, against the raw query of the rows in their order (held plainly, as above) and in
//     the sorted order;
//   - the interchange document of the book's last year (about 200,000 lines): its transactions
//     exported into the document's text, against a raw read of the same headers and lines; and that
//     document imported again in one write, against raw inserts of copies of the same rows. The
//     imported rows are deleted again afterwards. "bytes_per_line" is the peak memory the export
//     takes, per line; the export to a file (its section spooled beside it) is measured the same way.
//     The import runs on the first 50,000 and on the first 100,000 transactions of that document,
//     read from a file as the import dialog reads it; its "peak_mb" is the whole process's peak
//     resident memory above the open book (the document's bytes are not held meanwhile).
// Each iteration runs raw and ours in turn, so that both meet the same machine.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <memory>
#include <random>
#include <string>
#include <sqlite3.h>

#include "BenchRoot.h"
#include "BenchTimes.h"
#include "model/Balance.h"
#include "ScaleBook.h"
#include "controls/LBBrowseGrid.h"
#include "interchange/Export.h"
#include "interchange/Import.h"
#include "model/BussAccountUT.h"
#include "model/IncExp.h"
#include "model/IterBalance.h"
#include "model/Statistic.h"
#include "model/TranslList.h"
#include "store/Book.h"
#include "store/DBConnect.h"
#include "store/Settings.h"
#include "store/WriteScope.h"

namespace {

constexpr int Saves = 10000;
// New entries are of the last weeks, as a user's are.
constexpr int RecentDays = 30;

TSettings *settings = nullptr;
TBook *book = nullptr;
TScaleBook scale;

using benchtimes::Clock;
using benchtimes::Seconds;
using benchtimes::Times;
using benchtimes::Timed;
using benchtimes::Report;

// The book opened with its balances: the wait for the cache built in the background included.
bool openBook()
{
    return OpenBenchBook(*book, scale.File) && AcctObjBalance();
}

// ---- opening ----

// The pairs the aggregate found (their sums go to DoNotOptimize).
int rawBalanceAggregate()
{
    int pairs = 0;
    benchmark::DoNotOptimize(RawBalanceAggregate(scale.File, &pairs));
    return pairs;
}

void BM_Opening(benchmark::State &state)
{
    Times times;
    for (auto _ : state) {
        state.PauseTiming();
        book->CloseBook(); // the book's connection may hold the file locked
        state.ResumeTiming();
        Timed(times.raw, [&] {
            if (rawBalanceAggregate() == 0)
                state.SkipWithError("the aggregate found nothing");
        });
        Timed(times.ours, [&] {
            if (!openBook())
                state.SkipWithError("the book did not open");
        });
    }
    if (!book->IsOpen())
        openBook();
    TBenchRoot::WaitForTheOpening(*book);
    Report(state, times, "raw_ms", "ours_ms", 1e3);
}

// ---- the register ----

// ?1 the account, ?2 the currency, ?3 and ?4 the dates: the register's rows, its own columns worked
// out by the caller. The two sides are searched apart, each in date and id order from its index,
// and merged, as a plain query of these rows is best written.
#define RAW_REGISTER_SIDE(side)                                                                                      \
    "select t.ID, t.AcctNo1, t.AcctNo2, t.Description, t.TransType, t.PersonID, t.FIID, t.CategoryID, t.AssetID1,"    \
    " t.AssetID2, t.Sum1, t.Sum2, t.TDate, y.Name, c.CName, a.Name"                                                   \
    " from TBTransaction t join TBTransType y on t.TransType = y.ID"                                                  \
    " left join TBCategory c on c.ID = t.CategoryID"                                                                  \
    " left join TBStdAcct a on a.ID = (case when t.AcctNo1 <> ?1 and t.AcctNo1 > 0 then t.AcctNo1"                    \
    "                                       when t.AcctNo2 = ?1 then 0 else t.AcctNo2 end)"                           \
    " where " side " and t.TDate >= ?3 and t.TDate <= ?4"
const char *RawRegisterSql = RAW_REGISTER_SIDE("t.AcctNo1 = ?1") " union all "
    RAW_REGISTER_SIDE("t.AcctNo2 = ?1 and t.AcctNo1 <> ?1") " order by 13, 1";
#undef RAW_REGISTER_SIDE

// A register row held plainly: its numbers, and its texts as the engine gives them (the floor: no
// conversion, one buffer for every text).
struct PlainRow {
    int id, other, acct1, acct2, kind, person, category, asset1, asset2;
    qint64 sum1, sum2, inc, exp, amount, balance;
    RawTexts::Span description, fiid, date, kindName, categoryName, otherName;
};

struct PlainRegister {
    std::vector<PlainRow> rows;
    RawTexts texts;
};

PlainRegister rawRegister(sqlite3 *db, int acct, int currency)
{
    PlainRegister reg;
    RawStatement q(db, RawRegisterSql);
    q.bind(1, acct);
    q.bind(2, currency);
    q.bind(3, scale.FirstDay.toString(QStringLiteral("yyyy-MM-dd")).toUtf8());
    q.bind(4, scale.LastDay.toString(QStringLiteral("yyyy-MM-dd")).toUtf8());
    qint64 balance = 0;
    while (q.row()) {
        PlainRow r;
        r.id = int(q.number(0));
        r.acct1 = int(q.number(1));
        r.acct2 = int(q.number(2));
        r.other = r.acct1 != acct && r.acct1 > 0 ? r.acct1 : r.acct2 == acct ? 0 : r.acct2;
        r.description = q.text(3, reg.texts);
        r.kind = int(q.number(4));
        r.person = int(q.number(5));
        r.fiid = q.text(6, reg.texts);
        r.category = int(q.number(7));
        r.asset1 = int(q.number(8));
        r.asset2 = int(q.number(9));
        r.sum1 = q.number(10);
        r.sum2 = q.number(11);
        r.date = q.text(12, reg.texts);
        r.kindName = q.text(13, reg.texts);
        const qint64 mine = r.acct1 == acct && r.asset1 == currency ? r.sum1 : r.acct2 == acct && r.asset2 == currency ? r.sum2 : 0;
        r.inc = mine > 0 ? mine : 0;
        r.exp = mine < 0 ? -mine : 0;
        r.amount = mine;
        balance += mine;
        r.balance = balance;
        r.categoryName = q.text(14, reg.texts);
        r.otherName = q.text(15, reg.texts);
        reg.rows.push_back(r);
    }
    return reg;
}

// The register as its page holds it: the row set of the list query and the running balances the
// page loads for it.
struct Register {
    TTranslList list;
    TIterBalance balances;
    int rows = 0;
};

std::unique_ptr<Register> ourRegister(int acct, int currency)
{
    auto reg = std::make_unique<Register>();
    reg->list.OpenCashAcctList(acct, currency, scale.FirstDay, scale.LastDay);
    TStdAcct account;
    TLbQuery sums;
    account.Load(acct);
    reg->balances.SetIDFieldName(QStringLiteral("TransId"));
    account.LoadRegisterBalances(reg->balances, reg->list.Query(), sums, scale.FirstDay, scale.LastDay);
    reg->rows = reg->balances.Count();
    return reg;
}

// The memory a load takes per row: the peak of the resident memory over its start, and the heap it
// holds, measured outside the timed runs.
struct MemoryMark {
    MemoryMark()
    {
        malloc_trim(0);
        ResetPeakMemory();
        resident = ResidentMemory();
        heap = HeapInUse();
    }
    void Report(benchmark::State &state, const std::string &prefix, int rows) const
    {
        state.counters[prefix + "rows"] = rows;
        if (rows > 0) {
            state.counters[prefix + "bytes_per_row"] = double(PeakMemory() - resident) / rows;
            state.counters[prefix + "held_bytes_per_row"] = double(HeapInUse() - heap) / rows;
        }
    }
    qint64 resident = 0;
    qint64 heap = 0;
};

void BM_Register(benchmark::State &state)
{
    sqlite3 *db = settings->DBConnect().Handle();
    const TScaleAccount &acct = scale.BusyAccount();
    Times times;
    for (auto _ : state) {
        Timed(times.raw, [&] { benchmark::DoNotOptimize(rawRegister(db, acct.ID, acct.Currency)); });
        Timed(times.ours, [&] { benchmark::DoNotOptimize(ourRegister(acct.ID, acct.Currency)); });
    }
    Report(state, times, "raw_ms", "ours_ms", 1e3);
    {
        const MemoryMark mark;
        const PlainRegister reg = rawRegister(db, acct.ID, acct.Currency);
        mark.Report(state, "raw_", int(reg.rows.size()));
    }
    const MemoryMark mark;
    const std::unique_ptr<Register> reg = ourRegister(acct.ID, acct.Currency);
    mark.Report(state, "", reg->rows);
}

// ---- the year's statistic ----

// The last year of the book, every account kind that holds money.
TReportSet lastYear()
{
    TReportSet options;
    options.BeginDate = scale.LastDay.addYears(-1).addDays(1);
    options.EndDate = scale.LastDay;
    options.AcctTypeSetStr = QStringLiteral("1,2,3,4");
    return options;
}

// The year's lines summed per kind, top category and account, as the statistic gives them, written
// for the benchmark: ?1 and ?2 the dates. The lines are walked by date, the quickest way over every
// account.
const char *RawYearSql = R"(
select case when e.TransType in (37, 38) then iif(e.TransType = 37, 2, 1) else f.CType end as CType,
       case when e.TransType in (37, 38) then 0 when f.ID1 = 0 then f.ID else f.ID1 end as FatherID,
       case when e.TransType in (37, 38) then 0 when f.ID1 = 0 then f.ID else f.ID1 end as CategoryID,
       a.AcctID, max(case when e.TransType in (37, 38) then y.Name else f.CName end) as ccname, sum(a.Amount) as Cquant
from TBStatement a
cross join TBStdAcct c on c.ID = a.AcctID
join TBStdTransObject d on d.TransObjID = a.TransObjectID
join TBTransaction e on e.ID = a.TransID
left join TBTransType y on y.ID = e.TransType
left join TBCategory f on f.ID = a.CategoryID
where a.TransDate >= ?1 and a.TransDate <= ?2 and c.AcctType in (1, 2, 3, 4) and c.CAcct = 0 and d.ObjectTypeID = 1
  and (case when e.TransType in (37, 38) then a.CategoryID > 0 else f.CType in (1, 2) end)
group by 1, 2, 4 order by 1, 2, 4)";

// Both sides sum every value of every row (a text counts its length), so that a difference in
// their results shows.
qint64 rawYear(sqlite3 *db, const TReportSet &options)
{
    RawStatement q(db, RawYearSql);
    q.bind(1, options.BeginDate.toString(QStringLiteral("yyyy-MM-dd")).toUtf8());
    q.bind(2, options.EndDate.toString(QStringLiteral("yyyy-MM-dd")).toUtf8());
    qint64 sum = 0;
    const int columns = sqlite3_column_count(q.stmt);
    while (q.row())
        for (int c = 0; c < columns; ++c)
            sum += sqlite3_column_type(q.stmt, c) == SQLITE_TEXT ? q.text(c).size() : q.number(c);
    return sum;
}

qint64 ourYear(const TReportSet &options)
{
    TStatistic statistic;
    qint64 sum = 0;
    for (const TIncExpSum &row : statistic.GetIncExpSummary(options, false))
        sum += row.CType + row.FatherID + row.CategoryID + row.AcctID + row.CName.size() + row.Amount.raw();
    return sum;
}

void BM_YearStatistic(benchmark::State &state)
{
    sqlite3 *db = settings->DBConnect().Handle();
    const TReportSet options = lastYear();
    Times times;
    for (auto _ : state) {
        qint64 raw = 0, ours = 0;
        Timed(times.raw, [&] { raw = rawYear(db, options); });
        Timed(times.ours, [&] { ours = ourYear(options); });
        if (ours != raw)
            state.SkipWithError("the statistic and its aggregate differ");
    }
    Report(state, times, "raw_ms", "ours_ms", 1e3);
}

// ---- a grid over the register's rows ----

// The busy account's register rows as raw SQLite returns them sorted by their description.
qint64 rawSortedRegister(sqlite3 *db, int acct)
{
    const QByteArray sql = QByteArray("select * from (") + RawRegisterSql + ") order by Description desc";
    RawStatement q(db, sql.constData());
    q.bind(1, acct);
    q.bind(3, scale.FirstDay.toString(QStringLiteral("yyyy-MM-dd")).toUtf8());
    q.bind(4, scale.LastDay.toString(QStringLiteral("yyyy-MM-dd")).toUtf8());
    qint64 sum = 0;
    while (q.row())
        sum += q.number(0) + sqlite3_column_bytes(q.stmt, 3);
    return sum;
}

std::vector<TGridColumn> registerColumns()
{
    return {TGridColumn{.FieldName = "TransDate", .Caption = "交易日期", .Width = 90, .Kind = TColumnKind::Date},
            TGridColumn{.FieldName = "Description", .Caption = "说 明", .Width = 160},
            TGridColumn{.FieldName = "Inc", .Caption = "收 入", .Width = 90, .Alignment = Qt::AlignRight,
                        .Kind = TColumnKind::Currency},
            TGridColumn{.FieldName = "Exp", .Caption = "支 出", .Width = 90, .Alignment = Qt::AlignRight,
                        .Kind = TColumnKind::Currency}};
}

void BM_RegisterGrid(benchmark::State &state)
{
    sqlite3 *db = settings->DBConnect().Handle();
    const TScaleAccount &acct = scale.BusyAccount();
    Times shown, sorted;
    for (auto _ : state) {
        Timed(shown.raw, [&] { benchmark::DoNotOptimize(rawRegister(db, acct.ID, acct.Currency)); });
        TTranslList list;
        TLBBrowseGrid grid;
        Timed(shown.ours, [&] {
            list.OpenCashAcctList(acct.ID, acct.Currency, scale.FirstDay, scale.LastDay);
            grid.resize(600, 400);
            grid.SetColumns(registerColumns());
            grid.SetQuery(&list.Query());
            grid.show();
            benchmark::DoNotOptimize(grid.grab());
        });
        Timed(sorted.raw, [&] { benchmark::DoNotOptimize(rawSortedRegister(db, acct.ID)); });
        Timed(sorted.ours, [&] {
            grid.UserSort(1);
            benchmark::DoNotOptimize(grid.grab());
        });
    }
    Report(state, shown, "raw_ms", "ours_ms", 1e3);
    const double n = double(state.iterations());
    state.counters["sort_raw_ms"] = sorted.raw / n * 1e3;
    state.counters["sort_ours_ms"] = sorted.ours / n * 1e3;
    if (sorted.raw > 0)
        state.counters["sort_ratio"] = sorted.ours / sorted.raw;
}

// ---- saves ----

struct SaveInput {
    int acct, currency, category, kind;
    Currency amount; // as entered, above 0
    QDate date;
    QString note;
};

std::vector<SaveInput> saveInputs()
{
    std::mt19937 rng(7);
    std::vector<SaveInput> inputs;
    for (int i = 0; i < Saves; ++i) {
        const TScaleAccount &acct = scale.Accounts[rng() % scale.Accounts.size()];
        const bool income = rng() % 2 == 0;
        const std::vector<int> &categories = income ? scale.IncomeCategories : scale.ExpenseCategories;
        inputs.push_back({acct.ID, acct.Currency, categories[rng() % categories.size()], income ? 1 : 2,
                          Currency::fromRaw(qint64(1 + rng() % 100000) * 100), scale.LastDay.addDays(-int(rng() % RecentDays)),
                          i % 3 == 0 ? QString() : QStringLiteral("第%1次").arg(i)});
    }
    return inputs;
}

qint64 lastTransId()
{
    RawStatement q(settings->DBConnect().Handle(), "select coalesce(max(ID), 0) from TBTransaction");
    return q.row() ? q.number(0) : 0;
}

// Takes the saved rows out again (untimed), so that every run starts from the book as made.
void dropSavesAfter(qint64 lastId)
{
    sqlite3 *db = settings->DBConnect().Handle();
    const QByteArray id = QByteArray::number(lastId);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(db, ("delete from TBStatement where TransID>" + id).constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, ("delete from TBTransaction where ID>" + id).constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void rawSaves(sqlite3 *db, const std::vector<SaveInput> &inputs)
{
    const QByteArray now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    RawStatement header(db, "insert into TBTransaction (TransType, Price, PersonID, Description, FIID, Commission, TotalFee,"
                         " TDate, UpdateTime, CategoryID, AcctNo1, AcctNo2, Sum1, Sum2, AssetID1, AssetID2)"
                         " values (?, 0, 0, ?, '', 0, 0, ?, ?, ?, ?, 0, ?, 0, ?, 0)");
    RawStatement line(db, "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, ESum, TransDate)"
                       " values (?, ?, ?, ?, ?, 0, 0, ?)");
    for (const SaveInput &in : inputs) {
        const QByteArray date = in.date.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        const qint64 amount = in.kind == 1 ? in.amount.raw() : -in.amount.raw();
        header.bind(1, in.kind);
        header.bind(2, in.note.toUtf8());
        header.bind(3, date);
        header.bind(4, now);
        header.bind(5, in.category);
        header.bind(6, in.acct);
        header.bind(7, amount);
        header.bind(8, in.currency);
        header.run();
        const qint64 id = sqlite3_last_insert_rowid(db);
        for (int side = 0; side < 2; ++side) {
            line.bind(1, id);
            line.bind(2, side == 0 ? in.acct : -1);
            line.bind(3, in.category);
            line.bind(4, in.currency);
            line.bind(5, side == 0 ? amount : -amount);
            line.bind(6, date);
            line.run();
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

bool ourSaves(const std::vector<SaveInput> &inputs)
{
    WriteScope scope;
    for (const SaveInput &in : inputs) {
        TIncExp t;
        t.SetCategory(in.category);
        t.SetAcct(in.acct);
        t.SetAmount(in.amount);
        t.TransDate = DateToDateTime(in.date);
        t.Description = in.note;
        if (!t.Save())
            return false;
    }
    return scope.commit();
}

// One save run and the removal of what it wrote (untimed).
template <typename Run>
void saveRun(benchmark::State &state, double *total, const std::vector<SaveInput> &inputs, Run run)
{
    state.PauseTiming();
    const qint64 last = lastTransId();
    state.ResumeTiming();
    Timed(*total, [&] {
        if (!run(inputs))
            state.SkipWithError("a save failed");
    });
    state.PauseTiming();
    dropSavesAfter(last);
    state.ResumeTiming();
}

void BM_SavesInOneWrite(benchmark::State &state)
{
    const std::vector<SaveInput> inputs = saveInputs();
    const auto raw = [](const std::vector<SaveInput> &in) {
        rawSaves(settings->DBConnect().Handle(), in);
        return true;
    };
    // One run of each first, untimed, so that neither side pays for reading the pages it writes into.
    for (const auto &run : {std::function<bool(const std::vector<SaveInput> &)>(raw), std::function(ourSaves)}) {
        const qint64 last = lastTransId();
        run(inputs);
        dropSavesAfter(last);
    }
    Times times;
    for (auto _ : state) {
        saveRun(state, &times.raw, inputs, raw);
        saveRun(state, &times.ours, inputs, ourSaves);
    }
    Report(state, times, "raw_us_per_save", "us_per_save", 1e6 / Saves);
}

// ---- the interchange document ----

const char *RawTransSql = "select t.ID, t.TransType, t.TDate, t.PersonID, t.Description, t.FIID, t.CategoryID, t.Price,"
                          " s.AcctID, s.CategoryID, s.TransObjectID, s.Amount, s.Cost"
                          " from TBTransaction t join TBStatement s on s.TransID = t.ID"
                          " where t.TDate between ?1 and ?2 order by t.ID, s.ID";

QByteArray isoDate(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")).toUtf8(); }

// The lines of the last year, every value read (a text counts its length).
qint64 rawTransRead(sqlite3 *db, qint64 *lines = nullptr)
{
    RawStatement q(db, RawTransSql);
    q.bind(1, isoDate(scale.LastDay.addYears(-1).addDays(1)));
    q.bind(2, isoDate(scale.LastDay));
    qint64 sum = 0, count = 0;
    for (; q.row(); ++count)
        for (int c = 0; c < 13; ++c)
            sum += sqlite3_column_type(q.stmt, c) == SQLITE_TEXT ? q.text(c).size() : q.number(c);
    if (lines)
        *lines = count;
    return sum;
}

// An exporter of the last year's transactions.
void lastYear(TExport &exporter)
{
    exporter.Options = TInOut::TransInfo;
    exporter.FilterBeginDate = scale.LastDay.addYears(-1).addDays(1);
    exporter.FilterEndDate = scale.LastDay;
}

QByteArray ourTransExport()
{
    TExport exporter;
    lastYear(exporter);
    return exporter.BuildDocument() ? exporter.DocumentBytes() : QByteArray();
}

// Each iteration the raw read beside one export (false when it fails), and the export's peak
// memory above its start.
void measureExport(benchmark::State &state, const std::function<bool()> &exportOnce)
{
    sqlite3 *db = settings->DBConnect().Handle();
    qint64 lines = 0;
    rawTransRead(db, &lines);
    Times times;
    qint64 peak = 0;
    for (auto _ : state) {
        Timed(times.raw, [&] { benchmark::DoNotOptimize(rawTransRead(db)); });
        malloc_trim(0);
        ResetPeakMemory();
        const qint64 base = ResidentMemory();
        Timed(times.ours, [&] {
            if (!exportOnce())
                state.SkipWithError("the export failed");
        });
        peak = std::max(peak, PeakMemory() - base);
    }
    Report(state, times, "raw_ms", "ours_ms", 1e3);
    state.counters["lines"] = double(lines);
    if (lines > 0)
        state.counters["bytes_per_line"] = double(peak) / double(lines);
}

void BM_InterchangeExport(benchmark::State &state)
{
    measureExport(state, [] { return !ourTransExport().isEmpty(); });
}

// The same export written to a file, its section spooled beside it: the memory stays flat
// whatever the section's length.
void BM_InterchangeExportFile(benchmark::State &state)
{
    QTemporaryDir folder;
    measureExport(state, [&folder] {
        TExport exporter;
        lastYear(exporter);
        return exporter.ExportFile(folder.filePath(QStringLiteral("export.xml"))) == 0;
    });
}

// Copies of the last year's first headers (as many as given) and their lines as new rows, in one write.
void rawTransCopy(sqlite3 *db, qint64 transactions)
{
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    RawStatement read(db, RawTransSql);
    read.bind(1, isoDate(scale.LastDay.addYears(-1).addDays(1)));
    read.bind(2, isoDate(scale.LastDay));
    RawStatement header(db, "insert into TBTransaction (TransType, Price, PersonID, Description, FIID, TDate, CategoryID)"
                            " values (?, 0, ?, ?, ?, ?, ?)");
    RawStatement line(db, "insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, ESum, TransDate)"
                          " values (?, ?, ?, ?, ?, ?, 0, ?)");
    qint64 from = -1, to = 0, copied = 0;
    while (read.row()) {
        const QByteArray date = read.text(2).toUtf8();
        if (read.number(0) != from) {
            if (++copied > transactions)
                break;
            from = read.number(0);
            header.bind(1, read.number(1));
            header.bind(2, read.number(3));
            header.bind(3, read.text(4).toUtf8());
            header.bind(4, read.text(5).toUtf8());
            header.bind(5, date);
            header.bind(6, read.number(6));
            header.run();
            to = sqlite3_last_insert_rowid(db);
        }
        line.bind(1, to);
        for (int c = 8; c < 13; ++c)
            line.bind(c - 6, read.number(c));
        line.bind(7, date);
        line.run();
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// The document with only its first transactions (as many as given).
QByteArray firstTransactions(const QByteArray &document, qint64 transactions)
{
    qsizetype cut = document.indexOf("<TRANSLIST");
    for (qint64 i = 0; i <= transactions && cut >= 0; ++i)
        cut = document.indexOf("<TRANS ", cut + 1);
    if (cut < 0)
        return document;
    const qsizetype end = document.indexOf("</TRANSLIST>", cut);
    return document.left(cut) + document.mid(end);
}

void BM_InterchangeImport(benchmark::State &state)
{
    sqlite3 *db = settings->DBConnect().Handle();
    const qint64 transactions = state.range(0);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("import.xml"));
    double documentTransactions = 0, documentBytes = 0;
    {
        const QByteArray document = firstTransactions(ourTransExport(), transactions);
        documentTransactions = double(document.count("<TRANS "));
        documentBytes = double(document.size());
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(document) != document.size())
            state.SkipWithError("the document could not be written");
    }
    Times times;
    qint64 peak = 0;
    for (auto _ : state) {
        for (const bool raw : {true, false}) {
            state.PauseTiming();
            const qint64 last = lastTransId();
            malloc_trim(0);
            ResetPeakMemory();
            const qint64 base = ResidentMemory();
            state.ResumeTiming();
            Timed(raw ? times.raw : times.ours, [&] {
                if (raw) {
                    rawTransCopy(db, transactions);
                    return;
                }
                TImport importer;
                importer.Options = TInOut::TransInfo;
                if (importer.ImportFile(file) != 0)
                    state.SkipWithError("the import failed");
            });
            state.PauseTiming();
            if (!raw)
                peak = std::max(peak, PeakMemory() - base);
            dropSavesAfter(last);
            state.ResumeTiming();
        }
    }
    Report(state, times, "raw_ms", "ours_ms", 1e3);
    state.counters["transactions"] = documentTransactions;
    state.counters["document_mb"] = documentBytes / 1e6;
    state.counters["peak_mb"] = double(peak) / 1e6;
}

} // namespace

BENCHMARK(BM_Opening)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Register)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SavesInOneWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_YearStatistic)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RegisterGrid)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_InterchangeExport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InterchangeExportFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InterchangeImport)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    TBenchMain program;
    program.Ready = [](TBenchRoot &root, const TScaleBook &made) {
        settings = root.Settings.get();
        book = root.Book.get();
        scale = made;
        malloc_trim(0);
        ResetPeakMemory();
        if (!openBook()) {
            std::fprintf(stderr, "the book at scale did not open\n");
            return false;
        }
        TBenchRoot::WaitForTheOpening(*book);
        std::printf("book %s: %.1f MB; peak memory after opening it %.1f MB\n", qPrintable(scale.File),
                    double(QFileInfo(scale.File).size()) / 1e6, double(PeakMemory()) / 1e6);
        return true;
    };
    return program.Run(argc, argv);
}
