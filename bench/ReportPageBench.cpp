// The report pages on the book at scale (ScaleBook.h), each opened as the report centre opens it and
// its preview painted (ReportPageRun.h), beside raw SQLite doing the same
// work on a plain connection of its own through the C API (ReportRaw.h), its values held plainly (numbers, and the texts'
// bytes as the engine gives them in one buffer: the floor). The counter "ratio" is ours / raw.
//   - BM_CashFlowReport: "资金流量" over the book's last year with the page's defaults (every line of
//     the cash, current, credit-card, cheque, securities, bond, fund and foreign-exchange accounts,
//     per account), from creating the page to its first page painted, against the raw read of the
//     same lines grouped and ordered as the report reads them. "peak_mb" is the process's peak
//     resident memory while the page opens, "lines" the report's rows, "last_page_ms" the time the
//     page then takes to find its last page and paint it (a time only);
//   - BM_CashFlowReportPdf: the same report written whole as a PDF file from the open page, page by
//     page (a time only), with its pages and the peak memory while it is written.
//   - BM_ReportFromMenu/report:0..5: 日常收支, 年度收支统计, 两段时间收支对比, 月平均收支, 资金流量 over
//     a year and 资金流量 with its default range 所有 (every line of the book), each as a user opens
//     it: the main window on the book at scale, its home page shown, then the menu command, timed
//     to the first paint of the preview showing its first page, beside the raw statement of the
//     page's build over the page's options. "peak_mb" is the process's peak resident memory from the
//     command to that paint (the window and the open book included), "block_ms" the longest the
//     window went without answering.
//   - BM_CashFlowFromMenuOnTheLargeBook: report:5 on the larger book of the same make (3,000,000
//     lines, LargeScale in ScaleBook.h): whether the peak memory grows with the book.
//   - BM_CashFlowExportOnTheLargeBook/format:0..2: 资金流量 with the range 所有 on that larger book,
//     open, exported (导出) to .xls, .xlsx and .txt, beside the raw read of its lines written to a
//     file of the same form, one row a line. "peak_mb" is the process's peak resident memory while
//     the export runs (the open page and book included, "before_mb" before it), "file_mb" the file.
// Each iteration runs raw and ours in turn, so that both meet the same machine.

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <memory>
#include <sqlite3.h>
#include <vector>
#include <xlsxwriter.h>

#include "BenchRoot.h"
#include "BenchTimes.h"
#include "ReportPageRun.h"
#include "ReportRaw.h"
#include "WindowRun.h"
#include "ScaleBook.h"
#include "entry/EntryScreens.h"
#include "interchange/InOutServices.h"
#include "reports/MonthIncExpChart.h"
#include "reports/ReportEngine.h"
#include "reports/RptAcctCapitalDetail.h"
#include "shell/MainUnit.h"
#include "shell/centre/HomePageWatch.h"
#include "model/ReportSet.h"
#include "store/Book.h"
#include "store/LBIniFile.h"
#include "store/DBConnect.h"
#include "store/GbkText.h"
#include "store/Settings.h"

#ifndef TALLYBOOK_BENCH_DATA
#define TALLYBOOK_BENCH_DATA "."
#endif

namespace {

TBenchRoot *root = nullptr;
TSettings *settings = nullptr;
TBook *book = nullptr;
TScaleBook scale;

using benchtimes::Times;
using benchtimes::Timed;

bool openBook() { return OpenBenchBook(*book, scale.File); }

// The book's last year, as a custom range.
QDate yearBegin() { return scale.LastDay.addYears(-1).addDays(1); }

// ---- the cash-flow report ----

void BM_CashFlowReport(benchmark::State &state)
{
    const TRawConnection raw(scale.File);
    const QDate begin = yearBegin(), end = scale.LastDay;
    Times times;
    double lastPage = 0, peak = 0;
    size_t lines = 0;
    for (auto _ : state) {
        size_t rawLines = 0;
        Timed(times.raw, [&] { rawLines = ReadRawCapitalLines(raw.Db, begin, end).lines.size(); });
        malloc_trim(0);
        ResetPeakMemory();
        std::unique_ptr<TRptAcctCapitalDetailFm> page;
        QImage painted;
        Timed(times.ours, [&] { page = OpenPaintedReportPage<TRptAcctCapitalDetailFm>(begin, end, &painted); });
        peak = std::max(peak, double(PeakMemory()) / 1e6);
        lines = page->Table().Rows.size();
        if (lines != rawLines || !PreviewShowsText(painted))
            state.SkipWithError("the report's rows and the raw lines differ, or its first page shows nothing");
        Timed(lastPage, [&] {
            page->ReportView->SetCurrentPage(page->ReportView->PageCount());
            benchmark::DoNotOptimize(PaintReportPreview(*page));
        });
        page.reset();
    }
    benchtimes::ReportMs(state, times);
    state.counters["peak_mb"] = peak;
    state.counters["lines"] = double(lines);
    state.counters["last_page_ms"] = lastPage / double(state.iterations()) * 1e3;
}

// The whole report as a PDF file, page by page, from the open page (a time only): "pages" its pages,
// "peak_mb" the process's peak resident memory while it is written.
void BM_CashFlowReportPdf(benchmark::State &state)
{
    const auto page = OpenPaintedReportPage<TRptAcctCapitalDetailFm>(yearBegin(), scale.LastDay);
    const QString pdf = root->Dir.filePath(QStringLiteral("资金流量.pdf"));
    double peak = 0;
    for (auto _ : state) {
        malloc_trim(0);
        ResetPeakMemory();
        if (!rpt::WritePdf(*page->ReportView->Pages(), pdf))
            state.SkipWithError("the PDF could not be written");
        peak = std::max(peak, double(PeakMemory()) / 1e6);
    }
    state.counters["pages"] = page->ReportView->PageCount();
    state.counters["peak_mb"] = peak;
    state.counters["pdf_mb"] = double(QFileInfo(pdf).size()) / 1e6;
}

// ---- the reports from the menu ----

// Whether a painted widget is a report page's preview showing a page: what the user sees of the report.
bool showsReportPage(QWidget &painted)
{
    if (!painted.parent() || painted.parent()->objectName() != QLatin1String("ReportView"))
        return false;
    for (QObject *o = &painted; o; o = o->parent())
        if (auto *page = qobject_cast<TReportFormFm *>(o)) {
            const auto pages = page->ReportView->Pages();
            return pages && pages->PagesKnown() > 0;
        }
    return false;
}

// A report of the 报表 menu: its command, its page class (the section of its stored options), the
// range it is stored with (none: the page's defaults, as at its first opening) and the raw side of
// its build over the page's options, which gives the count of the lines or groups it read.
struct TMenuReport {
    const char *Command;
    const char *PageClass;
    std::function<void(TLBIniFile &ini, const QString &section)> Store;
    std::function<size_t(sqlite3 *db, const TReportSet &options)> Raw;
    // What the page read, to compare with the raw side (0: nothing compared).
    std::function<size_t(TReportFormFm &page)> Read;
};

void storeRange(TLBIniFile &ini, const QString &section, const QDate &begin, const QDate &end, const char *suffix = "")
{
    ini.WriteString(section, QStringLiteral("DateSectIndex%1").arg(QLatin1String(suffix)), QStringLiteral("11"));
    ini.WriteString(section, QStringLiteral("BeginDate%1").arg(QLatin1String(suffix)), begin.toString(QStringLiteral("yyyy-MM-dd")));
    ini.WriteString(section, QStringLiteral("EndDate%1").arg(QLatin1String(suffix)), end.toString(QStringLiteral("yyyy-MM-dd")));
}

const auto lastYear = [](TLBIniFile &ini, const QString &section) { storeRange(ini, section, yearBegin(), scale.LastDay); };

int calendarYear()
{
    return scale.LastDay.month() == 12 && scale.LastDay.day() == 31 ? scale.LastDay.year() : scale.LastDay.year() - 1;
}

size_t rawDaily(sqlite3 *db, const TReportSet &o)
{
    std::vector<RawDailyLine> lines;
    RawTexts texts;
    ReadRawDailyLines(db, o.BeginDate, o.EndDate, lines, texts);
    return lines.size();
}

size_t rawCapital(sqlite3 *db, const TReportSet &o) { return ReadRawCapitalLines(db, o.BeginDate, o.EndDate).lines.size(); }

size_t capitalRows(TReportFormFm &page) { return static_cast<TRptAcctCapitalDetailFm &>(page).Table().Rows.size(); }

size_t rawCategories(sqlite3 *db, const QDate &begin, const QDate &end)
{
    RawTexts texts;
    benchmark::DoNotOptimize(RawCategories(db, begin, end, texts));
    return 0;
}

const TMenuReport MenuReports[] = {
    {"dxBBRptIncExp", "TRptIncExpFm", lastYear, rawDaily, nullptr},
    {"dxBBRptYearIncExp", "TRptYearIncExpFm",
     [](TLBIniFile &ini, const QString &section) {
         storeRange(ini, section, QDate(calendarYear(), 1, 1), QDate(calendarYear(), 12, 31));
     },
     [](sqlite3 *db, const TReportSet &o) {
         RawTexts texts;
         benchmark::DoNotOptimize(RawCategoryMonths(db, o.BeginDate, o.EndDate, texts));
         return size_t(0);
     },
     nullptr},
    {"dxBBRptCompare", "TRptCompareIncExpFm",
     [](TLBIniFile &ini, const QString &section) {
         storeRange(ini, section, yearBegin(), scale.LastDay);
         storeRange(ini, section, scale.LastDay.addYears(-2).addDays(1), yearBegin().addDays(-1), "2");
     },
     [](sqlite3 *db, const TReportSet &o) { return rawCategories(db, o.BeginDate, o.EndDate) + rawCategories(db, o.BeginDate2, o.EndDate2); },
     nullptr},
    {"dxBBRptMonth", "TRptMonthIncExpfm", lastYear, [](sqlite3 *db, const TReportSet &o) { return rawCategories(db, o.BeginDate, o.EndDate); },
     nullptr},
    {"dxBBRptCapital", "TRptAcctCapitalDetailFm", lastYear, rawCapital, capitalRows},
    {"dxBBRptCapital", "TRptAcctCapitalDetailFm", nullptr, rawCapital, capitalRows},
};

// A report as a user opens it: the main window on the book at scale, its home page shown, then the
// report's menu command, timed to the end of the first paint of the preview showing its first page,
// beside the raw statement over the page's options on a plain connection of its own. "peak_mb" is
// the process's peak resident memory from the command to that paint (the window and the open book
// included, "before_mb" before the command), "block_ms" the longest the window's thread went without
// turning its event loop from the command until a second after the paint.
void reportFromMenu(benchmark::State &state, const TMenuReport &report, const TScaleBook &onBook)
{
    Times times;
    TCommandFigures figures;
    size_t lines = 0;
    for (auto _ : state) {
        if (book->IsOpen())
            book->CloseBook();
        TLBIniFile options;
        options.FileName = TReportSet::IniFileNameOf(onBook.File);
        const QString section = QLatin1String(report.PageClass);
        options.EraseSection(section);
        if (report.Store)
            report.Store(options, section);
        settings->SetDefaultDB(onBook.File);
        std::unique_ptr<TMainForm> window = HomeShownWindow();
        QAction *command = window ? menuCommand(*window, report.Command) : nullptr;
        if (!command) {
            state.SkipWithError("the home page or the menu command is not there");
            break;
        }
        const TCommandRun run = TimeCommand(*command, times.ours, showsReportPage);
        figures.Add(run);
        auto *page = window->findChild<TReportFormFm *>(QLatin1String(report.PageClass));
        if (!page)
            for (TReportFormFm *shown : window->findChildren<TReportFormFm *>())
                if (QLatin1String(shown->metaObject()->className()) == QLatin1String(report.PageClass))
                    page = shown;
        if (!run.Seen || !page) {
            state.SkipWithError("the report's first page was not painted");
            break;
        }
        if (!report.Store && (page->Options.BeginDate > onBook.FirstDay || page->Options.EndDate < onBook.LastDay))
            state.SkipWithError("the page did not open over every date of the book (its default range 所有)");
        const TReportSet &o = page->Options;
        size_t rawLines = 0;
        {
            const TRawConnection raw(onBook.File);
            TimeRawSide(times.raw, [&] { rawLines = report.Raw(raw.Db, o); });
        }
        lines = report.Read ? report.Read(*page) : rawLines;
        if (rawLines != lines) {
            std::fprintf(stderr, "%zu rows over %s..%s, raw %zu lines\n", lines, qPrintable(o.BeginDate.toString(Qt::ISODate)),
                         qPrintable(o.EndDate.toString(Qt::ISODate)), rawLines);
            state.SkipWithError("the report's rows and the raw lines differ");
        }
        window.reset();
        QApplication::processEvents();
    }
    if (!book->IsOpen())
        openBook();
    benchtimes::ReportMs(state, times);
    figures.Report(state);
    state.counters["lines"] = double(lines);
}

void BM_ReportFromMenu(benchmark::State &state)
{
    reportFromMenu(state, MenuReports[state.range(0)], scale);
}

// 资金流量 with its default range 所有 on the larger book of the same make (3,000,000 lines, made
// once into the bench data beside the default book), as report:5 opens it on the default book, to
// show whether its peak memory grows with the book.
void BM_CashFlowFromMenuOnTheLargeBook(benchmark::State &state)
{
    static const TScaleBook large = EnsureScaleBook(*book, QStringLiteral(TALLYBOOK_BENCH_DATA), LargeScale);
    if (large.File.isEmpty()) {
        state.SkipWithError("the larger book could not be made");
        return;
    }
    reportFromMenu(state, MenuReports[5], large);
}


// ---- the exports of 资金流量 on the larger book ----

// The export's forms by the file's extension (rpt::ExportToFile): the sheet, the workbook, the text.
const char *const ExportSuffixes[] = {".xls", ".xlsx", ".txt"};

QByteArray rawBytes(const RawTexts &texts, RawTexts::Span span)
{
    return QByteArray(texts.bytes.data() + span.offset, span.size);
}

// The raw side of an export: the report's lines read as the statement gives them, then written to
// File in the form of the export (Format indexes ExportSuffixes), a row a line with its day, kind,
// account kind and amount: an HTML table row in GBK (its names encoded), a workbook row (the day a
// date, the amount a number; a further sheet when one is full) or tab-separated UTF-8. The count of
// the lines.
size_t writeRawCapitalRows(sqlite3 *db, const QDate &begin, const QDate &end, int format, const QString &file)
{
    const RawCapitalLines read = ReadRawCapitalLines(db, begin, end);
    const QByteArray path = QFile::encodeName(file);
    if (format == 1) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        lxw_workbook *sheets = workbook_new_opt(path.constData(), &options);
        lxw_worksheet *sheet = workbook_add_worksheet(sheets, nullptr);
        lxw_row_t row = 0;
        for (const RawCapitalLine &line : read.lines) {
            if (row == LXW_ROW_MAX) {
                sheet = workbook_add_worksheet(sheets, nullptr);
                row = 0;
            }
            lxw_datetime day{};
            std::sscanf(rawBytes(read.texts, line.day).constData(), "%d-%d-%d", &day.year, &day.month, &day.day);
            worksheet_write_datetime(sheet, row, 0, &day, nullptr);
            worksheet_write_string(sheet, row, 1, rawBytes(read.texts, line.kindName).constData(), nullptr);
            worksheet_write_string(sheet, row, 2, rawBytes(read.texts, line.acctKindName).constData(), nullptr);
            worksheet_write_number(sheet, row++, 3, double(line.amount) / 10000, nullptr);
        }
        workbook_close(sheets);
        return read.lines.size();
    }
    FILE *out = std::fopen(path.constData(), "wb");
    for (const RawCapitalLine &line : read.lines) {
        const QByteArray day = rawBytes(read.texts, line.day), kind = rawBytes(read.texts, line.kindName),
                         acctKind = rawBytes(read.texts, line.acctKindName), amount = QByteArray::number(double(line.amount) / 10000, 'f', 2);
        const QByteArray bytes = format == 0 ? "<TR><TD>" + day + "</TD><TD>" + gbk::encode(QString::fromUtf8(kind)) + "</TD><TD>"
                                                   + gbk::encode(QString::fromUtf8(acctKind)) + "</TD><TD align=\"right\">" + amount
                                                   + "</TD></TR>\r\n"
                                             : day + '\t' + kind + '\t' + acctKind + '\t' + amount + '\n';
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    }
    std::fclose(out);
    return read.lines.size();
}

// 资金流量 with the range 所有 on the larger book, open as the report centre opens it, exported to
// the form Range(0) names (ExportSuffixes) beside the raw side writing the same lines in that form.
void BM_CashFlowExportOnTheLargeBook(benchmark::State &state)
{
    static const TScaleBook large = EnsureScaleBook(*book, QStringLiteral(TALLYBOOK_BENCH_DATA), LargeScale);
    if (book->IsOpen())
        book->CloseBook();
    if (large.File.isEmpty() || !OpenBenchBook(*book, large.File)) {
        state.SkipWithError("the larger book could not be made or opened");
        return;
    }
    TBenchRoot::WaitForTheOpening(*book);
    QDate begin, end;
    GetDateSectionRange(0, begin, end); // 所有
    auto page = OpenPaintedReportPage<TRptAcctCapitalDetailFm>(begin, end);
    const QString suffix = QLatin1String(ExportSuffixes[state.range(0)]);
    const QString ours = root->Dir.filePath(QStringLiteral("资金流量") + suffix), raw = root->Dir.filePath(QStringLiteral("raw") + suffix);
    Times times;
    double peak = 0, before = 0;
    size_t rawLines = 0;
    for (auto _ : state) {
        {
            const TRawConnection plain(large.File);
            Timed(times.raw, [&] { rawLines = writeRawCapitalRows(plain.Db, begin, end, int(state.range(0)), raw); });
        }
        malloc_trim(0);
        before = std::max(before, double(ResidentMemory()) / 1e6);
        ResetPeakMemory();
        bool written = false;
        QString error;
        Timed(times.ours, [&] { written = rpt::ExportToFile(*page->ReportView->Pages(), ours, &error); });
        peak = std::max(peak, double(PeakMemory()) / 1e6);
        if (!written)
            std::fprintf(stderr, "%s (peak %.0f MB)\n", qPrintable(error), peak);
        if (!written || rawLines != page->Table().Rows.size())
            state.SkipWithError("the export was not written, or the report's rows and the raw lines differ");
    }
    page.reset();
    book->CloseBook();
    openBook();
    benchtimes::ReportMs(state, times);
    state.counters["peak_mb"] = peak;
    state.counters["before_mb"] = before;
    state.counters["file_mb"] = double(QFileInfo(ours).size()) / 1e6;
    state.counters["raw_file_mb"] = double(QFileInfo(raw).size()) / 1e6;
    state.counters["lines"] = double(rawLines);
}

} // namespace

BENCHMARK(BM_CashFlowReport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CashFlowReportPdf)->Unit(benchmark::kMillisecond)->Iterations(1);
// The arguments index ExportSuffixes: .xls, .xlsx, .txt.
BENCHMARK(BM_CashFlowExportOnTheLargeBook)->Unit(benchmark::kMillisecond)->Iterations(1)->DenseRange(0, 2)->ArgName("format");
// Last: the main window it opens and closes takes the program's services with it. The arguments
// index MenuReports: 日常收支, 年度收支统计, 两段时间收支对比, 月平均收支 over their year, 资金流量 over
// the last year and with its default range 所有.
BENCHMARK(BM_ReportFromMenu)->Unit(benchmark::kMillisecond)->Iterations(3)->DenseRange(0, 5)->ArgName("report");
BENCHMARK(BM_CashFlowFromMenuOnTheLargeBook)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    TBenchMain program;
    program.Ready = [](TBenchRoot &benchRoot, const TScaleBook &made) {
        root = &benchRoot;
        settings = benchRoot.Settings.get();
        book = benchRoot.Book.get();
        scale = made;
        InstallEntryScreens();
        InstallInOutServices();
        InstallReportServices();
        settings->SetUsedTimes(5); // a later start: the default book opens at once
        if (!openBook()) {
            std::fprintf(stderr, "the book at scale did not open\n");
            return false;
        }
        TBenchRoot::WaitForTheOpening(*book);
        malloc_trim(0);
        std::printf("book %s: %.1f MB; resident memory with it open %.1f MB\n", qPrintable(scale.File),
                    double(QFileInfo(scale.File).size()) / 1e6, double(ResidentMemory()) / 1e6);
        return true;
    };
    return program.Run(argc, argv);
}
