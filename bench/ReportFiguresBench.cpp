// The income and expense report pages on the book at scale (ScaleBook.h), each over a year: the page
// opened on the offscreen platform, its report rebuilt as "刷新" rebuilds it and its preview painted
// into an image, beside raw SQLite reading the same lines, or aggregating the same figures, on the
// same connection through the C API into plain buffers (numbers, and the texts' bytes as the engine
// gives them in one buffer). The counter "ratio" is ours / raw; "peak_mb" is the peak resident memory
// the page's rebuild and paint take above the process before it.
//   - 日常收支 (BM_DailyReport): its lines read, named, converted, sorted and laid out in rows,
//     against the raw read of the same lines with the values the page shows;
//   - 年度收支统计 (BM_YearReport) of a calendar year: the statistic by kind, person, category and
//     month, its items, rows and pages, against the raw aggregate of the same lines per category,
//     person, currency and month;
//   - 两段时间收支对比 (BM_CompareReport): the year against the year before, per category, against
//     the raw aggregate of both ranges per kind, category and account;
//   - 月平均收支 (BM_MonthAverageReport): the year's monthly averages per category, against the raw
//     aggregate of the year's lines per kind, category and account.
// Each iteration runs raw and ours in turn, so that both meet the same machine.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <sqlite3.h>

#include "BenchRoot.h"
#include "BenchTimes.h"
#include "ReportPageRun.h"
#include "ScaleBook.h"
#include "model/PriceMemory.h"
#include "reports/ReportPreview.h"
#include "reports/RptCompareIncExp.h"
#include "reports/RptIncExp.h"
#include "reports/RptMonthIncExp.h"
#include "reports/RptYearIncExp.h"
#include "store/Book.h"
#include "store/DBConnect.h"
#include "store/Settings.h"

#ifndef TALLYBOOK_BENCH_DATA
#define TALLYBOOK_BENCH_DATA "."
#endif

namespace {

TSettings *settings = nullptr;
TScaleBook scale;

using benchtimes::Clock;
using benchtimes::Seconds;

QByteArray dateText(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")).toUtf8(); }

// The book's last year up to its last day, and the year before it.
QDate yearBegin() { return scale.LastDay.addYears(-1).addDays(1); }
QDate priorYearBegin() { return scale.LastDay.addYears(-2).addDays(1); }

// The last whole calendar year of the book.
int calendarYear()
{
    return scale.LastDay.month() == 12 && scale.LastDay.day() == 31 ? scale.LastDay.year() : scale.LastDay.year() - 1;
}

// A statement's rows summed per column (a text counts its bytes): what a raw side holds.
qint64 sumOfRows(RawStatement &q, RawTexts *texts = nullptr)
{
    qint64 sum = 0;
    const int columns = sqlite3_column_count(q.stmt);
    while (q.row())
        for (int c = 0; c < columns; ++c)
            sum += sqlite3_column_type(q.stmt, c) == SQLITE_TEXT ? (texts ? q.text(c, *texts).size : 0) : q.number(c);
    return sum;
}

// The report page rebuilt and its preview painted into an image of the page's size.
void rebuildAndPaint(TReportFormFm &page, QImage &image)
{
    page.Rebuild();
    QApplication::processEvents();
    PaintReportPreview(page, image);
}

// The raw and our times, and our peak memory, over a row's iterations; each runs both in turn.
struct TReportRow {
    double raw = 0, ours = 0;
    qint64 peak = 0;

    template <typename Raw>
    void Run(Raw raw, TReportFormFm &page, QImage &image)
    {
        auto start = Clock::now();
        raw();
        this->raw += Seconds(start);
        malloc_trim(0);
        ResetPeakMemory();
        const qint64 before = ResidentMemory();
        start = Clock::now();
        rebuildAndPaint(page, image);
        ours += Seconds(start);
        peak = std::max(peak, PeakMemory() - before);
    }
    void Report(benchmark::State &state) const
    {
        const double n = double(state.iterations());
        state.counters["raw_ms"] = raw / n * 1e3;
        state.counters["ours_ms"] = ours / n * 1e3;
        state.counters["ratio"] = raw > 0 ? ours / raw : 0;
        state.counters["peak_mb"] = double(peak) / 1e6;
    }
};

// A page of the benchmark: shown on the offscreen platform at a window's size.
template <typename Page>
struct TShownPage {
    Page page;
    QImage image;
    TShownPage() : image(1000, 700, QImage::Format_ARGB32_Premultiplied)
    {
        page.resize(image.size());
        page.show();
        QApplication::processEvents();
    }
};

// The income and expense lines of the reports' default scope (every account of the kinds 1 to 5)
// with their transactions, kinds and categories: ?1 and ?2 the dates.
const QByteArray RawLinesFrom = R"(
from TBStatement a
cross join TBStdAcct c on c.ID = a.AcctID
cross join TBStdTransObject d on d.TransObjID = a.TransObjectID
cross join TBTransaction e on e.ID = a.TransID
left join TBTransType y on y.ID = e.TransType
left join TBCategory f on f.ID = a.CategoryID
where a.TransDate >= ?1 and a.TransDate <= ?2 and c.AcctType in (1, 2, 3, 4, 5) and c.CAcct = 0 and d.ObjectTypeID = 1
  and (case when e.TransType in (37, 38) then a.CategoryID > 0 else f.CType in (1, 2) end))";

// A raw statement on the lines: its columns, the lines, and what follows them.
QByteArray rawLinesSql(const char *columns, const char *rest = "")
{
    return QByteArray("select ") + columns + RawLinesFrom + rest;
}

// ---- 日常收支 ----

// The lines with the values the daily report shows.
const QByteArray RawDailyLinesSql = rawLinesSql(R"(e.TransType, a.AcctID, a.TransObjectID, a.TransID, a.TransDate, a.Amount,
       a.CategoryID, e.PersonID, e.Description,
       case when e.TransType in (37, 38) then iif(e.TransType = 37, 2, 1) else f.CType end as CType,
       case when e.TransType in (37, 38) then y.Name else f.CName end as CName,
       case when e.TransType in (37, 38) then 0 when f.ID1 = 0 then f.ID else f.ID1 end as FatherID)");

struct TRawLine {
    qint64 Kind, Acct, Object, Trans, Amount, Category, Person, CType, Father;
    RawTexts::Span Date, Description, CName;
};

// The lines held plainly; the grand total of their amounts in the base currency, in units.
double rawDailyLines(sqlite3 *db, std::vector<TRawLine> &lines, RawTexts &texts)
{
    lines.clear();
    texts.bytes.clear();
    RawStatement q(db, RawDailyLinesSql.constData());
    q.bind(1, dateText(yearBegin()));
    q.bind(2, dateText(scale.LastDay));
    double total = 0;
    while (q.row()) {
        lines.push_back({q.number(0), q.number(1), q.number(2), q.number(3), q.number(5), q.number(6), q.number(7),
                         q.number(9), q.number(11), q.text(4, texts), q.text(8, texts), q.text(10, texts)});
        total += double(PriceMemory()->GetPrice(int(lines.back().Object), 1)) * double(lines.back().Amount) / 1e4;
    }
    return total;
}

// The report's last row, "合计：", as a number.
double reportTotal(const TRptIncExpFm &page)
{
    const rpt::Document &doc = page.ReportView->Document();
    if (doc.Pages.empty())
        return 0;
    const rpt::Page &last = doc.Pages.back();
    for (auto it = last.Items.rbegin(); it != last.Items.rend(); ++it)
        if (it->MemoName == QLatin1String("md6") && !it->Text.isEmpty())
            return QString(it->Text).remove(QLatin1Char(',')).toDouble() * (it->Style.FontColor == Qt::red ? -1 : 1);
    return 0;
}

void BM_DailyReport(benchmark::State &state)
{
    sqlite3 *db = settings->DBConnect().Handle();
    TShownPage<TRptIncExpFm> shown;
    TRptIncExpFm &page = shown.page;
    page.Options.DateSectIndex = 11;
    page.Options.BeginDate = yearBegin();
    page.Options.EndDate = scale.LastDay;
    std::vector<TRawLine> lines;
    RawTexts texts;
    TReportRow row;
    for (auto _ : state) {
        double raw = 0;
        row.Run([&] { raw = rawDailyLines(db, lines, texts); }, page, shown.image);
        // The report rounds each line to the fixed point, the raw side sums unrounded amounts.
        if (std::abs(reportTotal(page) - raw) > 1 + 1e-4 * double(lines.size()))
            state.SkipWithError("the report's total and the raw lines differ");
    }
    state.counters["lines"] = double(lines.size());
    row.Report(state);
}

// ---- 年度收支统计 ----

// The year's lines summed per kind, person, top category, category, currency and month.
const QByteArray RawCategoryMonthSql = rawLinesSql(R"(
       case when e.TransType in (37, 38) then iif(e.TransType = 37, 2, 1) else f.CType end as CType, e.PersonID,
       case when e.TransType in (37, 38) then 0 when f.ID1 = 0 then f.ID else f.ID1 end as FatherID,
       case when e.TransType in (37, 38) then 0 else f.ID end as CategoryID,
       max(case when e.TransType in (37, 38) then y.Name else f.CName end) as CName,
       a.TransObjectID, substr(a.TransDate, 6, 2) as Month, sum(a.Amount))",
                                                   " and a.Amount <> 0 group by 1, 2, 3, 4, 6, 7 order by 1, 2, 3, 4, 6, 7");

void BM_YearReport(benchmark::State &state)
{
    sqlite3 *db = settings->DBConnect().Handle();
    const int year = calendarYear();
    TShownPage<TRptYearIncExpFm> shown;
    TRptYearIncExpFm &page = shown.page;
    page.Options.DateSectIndex = 11;
    page.Options.BeginDate = QDate(year, 1, 1);
    page.Options.EndDate = QDate(year, 12, 31);
    RawTexts texts;
    TReportRow row;
    for (auto _ : state) {
        const auto raw = [&] {
            texts.bytes.clear();
            RawStatement q(db, RawCategoryMonthSql.constData());
            q.bind(1, dateText(page.Options.BeginDate));
            q.bind(2, dateText(page.Options.EndDate));
            benchmark::DoNotOptimize(sumOfRows(q, &texts));
        };
        row.Run(raw, page, shown.image);
        if (page.StatItems.empty() || page.ReportView->PageCount() == 0)
            state.SkipWithError("the year holds no income or expense");
    }
    row.Report(state);
}

// ---- 两段时间收支对比 and 月平均收支 ----

// A range's lines summed per kind, top category, category and account, as the category reports list
// them.
const QByteArray RawCategorySql = rawLinesSql(R"(
       case when e.TransType in (37, 38) then iif(e.TransType = 37, 2, 1) else f.CType end as CType,
       case when e.TransType in (37, 38) then 0 when f.ID1 = 0 then f.ID else f.ID1 end as FatherID,
       case when e.TransType in (37, 38) then 0 else f.ID end as CategoryID,
       a.AcctID, max(case when e.TransType in (37, 38) then y.Name else f.CName end) as ccname, sum(a.Amount) as Cquant)",
                                              " group by 1, 2, 3, 4 order by 1, 2, 3, 4");

qint64 rawCategories(sqlite3 *db, const QDate &begin, const QDate &end, RawTexts &texts)
{
    RawStatement q(db, RawCategorySql.constData());
    q.bind(1, dateText(begin));
    q.bind(2, dateText(end));
    return sumOfRows(q, &texts);
}

// A category page over the year (and the year before as its second range).
template <typename Page>
void categoryReport(benchmark::State &state, bool twoRanges)
{
    sqlite3 *db = settings->DBConnect().Handle();
    TShownPage<Page> shown;
    Page &page = shown.page;
    page.Options.DateSectIndex = page.Options.DateSectIndex2 = 11;
    page.Options.BeginDate = yearBegin();
    page.Options.EndDate = scale.LastDay;
    page.Options.BeginDate2 = priorYearBegin();
    page.Options.EndDate2 = yearBegin().addDays(-1);
    RawTexts texts;
    TReportRow row;
    for (auto _ : state) {
        const auto raw = [&] {
            texts.bytes.clear();
            benchmark::DoNotOptimize(rawCategories(db, page.Options.BeginDate, page.Options.EndDate, texts));
            if (twoRanges)
                benchmark::DoNotOptimize(rawCategories(db, page.Options.BeginDate2, page.Options.EndDate2, texts));
        };
        row.Run(raw, page, shown.image);
        if (page.ReportView->PageCount() == 0)
            state.SkipWithError("the report has no page");
    }
    row.Report(state);
}

void BM_CompareReport(benchmark::State &state) { categoryReport<TRptCompareIncExpFm>(state, true); }
void BM_MonthAverageReport(benchmark::State &state) { categoryReport<TRptMonthIncExpfm>(state, false); }

} // namespace

BENCHMARK(BM_DailyReport)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_YearReport)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CompareReport)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MonthAverageReport)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    // The report pages paint on the offscreen platform.
    TBenchMain program;
    program.Ready = [](TBenchRoot &root, const TScaleBook &made) {
        settings = root.Settings.get();
        scale = made;
        if (!OpenBenchBook(*root.Book, scale.File)) {
            std::fprintf(stderr, "the book at scale could not be opened\n");
            return false;
        }
        TBenchRoot::WaitForTheOpeningsCopy(*root.Book);
        return true;
    };
    return program.Run(argc, argv);
}
