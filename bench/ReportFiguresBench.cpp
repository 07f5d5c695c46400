// The income and expense report pages on the book at scale (ScaleBook.h), each over a year: the page
// opened on the bench's platform (TBenchMain), its report rebuilt as "刷新" rebuilds it and its preview painted
// into an image, beside raw SQLite reading the same lines, or aggregating the same figures, on a
// plain connection of its own through the C API into plain buffers (numbers, and the texts' bytes as the engine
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
#include "ReportRaw.h"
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

TScaleBook scale;

using benchtimes::Clock;
using benchtimes::Seconds;

// The book's last year up to its last day, and the year before it.
QDate yearBegin() { return scale.LastDay.addYears(-1).addDays(1); }
QDate priorYearBegin() { return scale.LastDay.addYears(-2).addDays(1); }

// The last whole calendar year of the book.
int calendarYear()
{
    return scale.LastDay.month() == 12 && scale.LastDay.day() == 31 ? scale.LastDay.year() : scale.LastDay.year() - 1;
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

// A page of the benchmark: shown at a window's size.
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
    const TRawConnection connection(scale.File);
    sqlite3 *db = connection.Db;
    TShownPage<TRptIncExpFm> shown;
    TRptIncExpFm &page = shown.page;
    page.Options.DateSectIndex = 11;
    page.Options.BeginDate = yearBegin();
    page.Options.EndDate = scale.LastDay;
    std::vector<RawDailyLine> lines;
    RawTexts texts;
    TReportRow row;
    for (auto _ : state) {
        double raw = 0;
        row.Run([&] { raw = ReadRawDailyLines(db, yearBegin(), scale.LastDay, lines, texts); }, page, shown.image);
        // The report rounds each line to the fixed point, the raw side sums unrounded amounts.
        if (std::abs(reportTotal(page) - raw) > 1 + 1e-4 * double(lines.size()))
            state.SkipWithError("the report's total and the raw lines differ");
    }
    state.counters["lines"] = double(lines.size());
    row.Report(state);
}

// ---- 年度收支统计 ----

void BM_YearReport(benchmark::State &state)
{
    const TRawConnection connection(scale.File);
    sqlite3 *db = connection.Db;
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
            benchmark::DoNotOptimize(RawCategoryMonths(db, page.Options.BeginDate, page.Options.EndDate, texts));
        };
        row.Run(raw, page, shown.image);
        if (page.StatItems.empty() || page.ReportView->PageCount() == 0)
            state.SkipWithError("the year holds no income or expense");
    }
    row.Report(state);
}

// ---- 两段时间收支对比 and 月平均收支 ----

// A category page over the year (and the year before as its second range).
template <typename Page>
void categoryReport(benchmark::State &state, bool twoRanges)
{
    const TRawConnection connection(scale.File);
    sqlite3 *db = connection.Db;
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
            benchmark::DoNotOptimize(RawCategories(db, page.Options.BeginDate, page.Options.EndDate, texts));
            if (twoRanges)
                benchmark::DoNotOptimize(RawCategories(db, page.Options.BeginDate2, page.Options.EndDate2, texts));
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
    TBenchMain program;
    program.Ready = [](TBenchRoot &root, const TScaleBook &made) {
        scale = made;
        if (!OpenBenchBook(*root.Book, scale.File)) {
            std::fprintf(stderr, "the book at scale could not be opened\n");
            return false;
        }
        TBenchRoot::WaitForTheOpening(*root.Book);
        return true;
    };
    return program.Run(argc, argv);
}
