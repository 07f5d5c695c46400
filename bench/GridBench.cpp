// A grid over 100,000 rows: the time to show its first screen and to sort a column by a header click,
// beside raw sqlite3 reading the same rows (in the stored order, and sorted) on the same connection.
// The counter "ratio_to_raw" of a grid run is its time per run divided by the matching raw run's;
// "texts_made" counts the cell texts the grid made for its first screen (only the rows on screen).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <sqlite3.h>

#include "controls/LBBrowseGrid.h"
#include "store/BaseQuery.h"
#include "store/DBConnect.h"

namespace {

constexpr int Rows = 100000;
const char *SelectSql = "select ID, Name, Amount, TransDate from Person";
const char *SortedSql = "select * from (select ID, Name, Amount, TransDate from Person) order by \"Name\" DESC";

double rawSeconds = 0;
double rawSortedSeconds = 0;

// The book of the runs: 100,000 persons with names out of order.
struct BenchBook {
    BenchBook()
    {
        const QString file = dir.filePath(QStringLiteral("bench.tb1"));
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db, "create table Person (ID integer primary key, Name text, Amount integer, TransDate text);"
                         "begin", nullptr, nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db, "insert into Person values (?, ?, ?, ?)", -1, &insert, nullptr);
        for (int i = 1; i <= Rows; ++i) {
            const QByteArray name = QStringLiteral("人员%1").arg((i * 7919) % Rows).toUtf8();
            const QByteArray date = QStringLiteral("2024-%1-%2").arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                        .arg(1 + i % 28, 2, 10, QLatin1Char('0')).toUtf8();
            sqlite3_bind_int64(insert, 1, i);
            sqlite3_bind_text(insert, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 3, qint64(i % 1000) * 10000);
            sqlite3_bind_text(insert, 4, date.constData(), int(date.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        connect.SetDBFile(file);
        connect.Open();
    }
    QTemporaryDir dir;
    TDBConnect connect;
};

BenchBook &book()
{
    static BenchBook b;
    return b;
}

qint64 rawRead(const char *sql)
{
    qint64 sum = 0;
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(book().connect.Handle(), sql, -1, &select, nullptr);
    while (sqlite3_step(select) == SQLITE_ROW) {
        sum += sqlite3_column_int64(select, 0) + sqlite3_column_int64(select, 2);
        sum += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(select, 1))).size();
        sum += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(select, 3))).size();
    }
    sqlite3_finalize(select);
    return sum;
}

std::vector<TGridColumn> columns(int *textsMade)
{
    TGridColumn name{.FieldName = "Name", .Caption = "名称", .Width = 120};
    name.OnGetText = [textsMade](const TRowSet &rows, int record) {
        ++*textsMade;
        return rows.Value(record, 1).toString();
    };
    return {TGridColumn{.FieldName = "ID", .Caption = "编号", .Width = 60, .Kind = TColumnKind::Integer}, name,
            TGridColumn{.FieldName = "Amount", .Caption = "金额", .Width = 90, .Alignment = Qt::AlignRight,
                        .Kind = TColumnKind::Currency},
            TGridColumn{.FieldName = "TransDate", .Caption = "日期", .Width = 90, .Kind = TColumnKind::Date}};
}

template <typename Run>
double timed(benchmark::State &state, Run run)
{
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        run();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return seconds / double(state.iterations());
}

void BM_RawRead(benchmark::State &state)
{
    rawSeconds = timed(state, [] { benchmark::DoNotOptimize(rawRead(SelectSql)); });
}

void BM_RawSortedRead(benchmark::State &state)
{
    rawSortedSeconds = timed(state, [] { benchmark::DoNotOptimize(rawRead(SortedSql)); });
}

// The rows are read into the query's row set; the grid shows them and paints its first screen.
void BM_GridShow(benchmark::State &state)
{
    int textsMade = 0;
    const double seconds = timed(state, [&textsMade] {
        TBaseQuery query(&book().connect);
        query.OpenSQL(QString::fromLatin1(SelectSql));
        textsMade = 0;
        TLBBrowseGrid grid;
        grid.resize(600, 400);
        grid.SetColumns(columns(&textsMade));
        grid.SetQuery(&query);
        grid.show();
        benchmark::DoNotOptimize(grid.grab());
    });
    state.counters["texts_made"] = textsMade;
    if (rawSeconds > 0)
        state.counters["ratio_to_raw"] = seconds / rawSeconds;
}

// A header click re-runs the query sorted; the grid paints its new first screen.
void BM_GridSort(benchmark::State &state, bool inMemory)
{
    int textsMade = 0;
    TBaseQuery query(&book().connect);
    query.OpenSQL(QString::fromLatin1(SelectSql));
    TLBBrowseGrid grid;
    grid.resize(600, 400);
    grid.SetLoadAllRecords(inMemory);
    grid.SetColumns(columns(&textsMade));
    grid.SetQuery(&query);
    grid.show();
    grid.grab();
    const double seconds = timed(state, [&grid] {
        grid.UserSort(1);
        benchmark::DoNotOptimize(grid.grab());
    });
    if (rawSortedSeconds > 0)
        state.counters["ratio_to_raw"] = seconds / rawSortedSeconds;
}

void BM_GridSortByQuery(benchmark::State &state)
{
    BM_GridSort(state, false);
}

void BM_GridSortInMemory(benchmark::State &state)
{
    BM_GridSort(state, true);
}

} // namespace

// The raw runs go first: the grid runs' ratios need their times.
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RawSortedRead)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GridShow)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GridSortByQuery)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GridSortInMemory)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    book();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
