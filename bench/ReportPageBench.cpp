// The report pages on the book at scale (ScaleBook.h), each opened as the report centre opens it and
// its preview painted on the offscreen platform (ReportPageRun.h), beside raw SQLite doing the same
// work on the same connection through the C API, its values held plainly (numbers, and the texts'
// bytes as the engine gives them in one buffer: the floor). The counter "ratio" is ours / raw.
//   - BM_CashFlowReport: "资金流量" over the book's last year with the page's defaults (every line of
//     the cash, current, credit-card, cheque, securities, bond, fund and foreign-exchange accounts,
//     per account), from creating the page to its first page painted, against the raw read of the
//     same lines grouped and ordered as the report reads them. "peak_mb" is the process's peak
//     resident memory while the page opens, "lines" the report's rows, "last_page_ms" the time the
//     page then takes to find its last page and paint it (a time only);
//   - BM_CashFlowReportPdf: the same report written whole as a PDF file from the open page, page by
//     page (a time only), with its pages and the peak memory while it is written.
//   - BM_CashFlowReportFromMenu: "资金流量" as a user opens it: the main window on the book at scale,
//     its home page shown, then the menu command "报表 → 资金流量表", timed to the first paint of the
//     preview showing its first page, with the page's default range 所有 (every line of the book),
//     beside the raw read of the same lines over the page's dates. "peak_mb" is the process's peak
//     resident memory from the command to that paint (the window and the open book included).
// Each iteration runs raw and ours in turn, so that both meet the same machine.

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <memory>
#include <sqlite3.h>
#include <vector>

#include "BenchRoot.h"
#include "BenchTimes.h"
#include "ReportPageRun.h"
#include "ScaleBook.h"
#include "entry/EntryScreens.h"
#include "interchange/InOutServices.h"
#include "reports/MonthIncExpChart.h"
#include "reports/RptAcctCapitalDetail.h"
#include "shell/MainUnit.h"
#include "shell/centre/HomePageWatch.h"
#include "model/ReportSet.h"
#include "store/Book.h"
#include "store/LBIniFile.h"
#include "store/DBConnect.h"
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

// ?1 and ?2 the dates: the lines of the cash-flow report's accounts in currencies, per transaction,
// account, currency and day, in the report's order, with what the report reads of them.
const char *RawCapitalSql = R"(
select a.AcctID, a.TransObjectID, a.TransID, a.TransDate, sum(a.Amount), e.CategoryID,
       iif(e.AcctNo2 <> a.AcctID, e.AcctNo2, iif(e.AcctNo1 <> a.AcctID, e.AcctNo1, 0)) as CAcct, e.TransType, y.Name,
       c.CurrType, c.AcctType, t.Name
from TBStdAcct as c left join TBAcctType as t on t.ID = c.AcctType
join TBStatement as a on a.AcctID = c.ID
join TBStdTransObject as d on d.TransObjID = a.TransObjectID
join TBTransaction as e on e.ID = a.TransID
left join TBTransType as y on y.ID = e.TransType
where c.AcctType in (1, 2, 3, 4, 8, 9, 10, 12) and c.CAcct = 0 and a.TransDate >= ?1 and a.TransDate <= ?2
  and d.ObjectTypeID = 1
group by c.AcctType, t.Name, c.CurrType, a.AcctID, a.TransObjectID, a.TransDate, a.TransID, e.TransType, y.Name,
         e.CategoryID, CAcct
order by c.AcctType, a.AcctID, a.TransDate, a.TransID, a.TransObjectID)";

struct RawCapitalLine {
    int acct, object, trans, category, other, kind, currency, acctKind;
    qint64 amount;
    RawTexts::Span day, kindName, acctKindName;
};

struct RawCapitalLines {
    std::vector<RawCapitalLine> lines;
    RawTexts texts;
};

RawCapitalLines rawCapitalLines(sqlite3 *db, const QDate &begin, const QDate &end)
{
    RawStatement q(db, RawCapitalSql);
    q.bind(1, begin.toString(QStringLiteral("yyyy-MM-dd")).toUtf8());
    q.bind(2, end.toString(QStringLiteral("yyyy-MM-dd")).toUtf8());
    RawCapitalLines raw;
    while (q.row()) {
        RawCapitalLine line{};
        line.acct = int(q.number(0));
        line.object = int(q.number(1));
        line.trans = int(q.number(2));
        line.day = q.text(3, raw.texts);
        line.amount = q.number(4);
        line.category = int(q.number(5));
        line.other = int(q.number(6));
        line.kind = int(q.number(7));
        line.kindName = q.text(8, raw.texts);
        line.currency = int(q.number(9));
        line.acctKind = int(q.number(10));
        line.acctKindName = q.text(11, raw.texts);
        raw.lines.push_back(line);
    }
    return raw;
}

void BM_CashFlowReport(benchmark::State &state)
{
    sqlite3 *db = settings->DBConnect().Handle();
    const QDate begin = yearBegin(), end = scale.LastDay;
    Times times;
    double lastPage = 0, peak = 0;
    size_t lines = 0;
    for (auto _ : state) {
        size_t rawLines = 0;
        Timed(times.raw, [&] { rawLines = rawCapitalLines(db, begin, end).lines.size(); });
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

// ---- 资金流量 from the menu ----

// Watches the application for the end of the first paint of a cash-flow page's preview that shows
// a page: the moment the user sees the report.
class TFirstPagePainted : public QObject
{
public:
    explicit TFirstPagePainted(std::function<void()> painted) : m_painted(std::move(painted)) { qApp->installEventFilter(this); }
    ~TFirstPagePainted() override { qApp->removeEventFilter(this); }
    bool Done = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (Done || event->type() != QEvent::Paint || !watched->isWidgetType() || !watched->parent()
            || watched->parent()->objectName() != QLatin1String("ReportView"))
            return false;
        for (QObject *o = watched; o; o = o->parent())
            if (auto *page = qobject_cast<TRptAcctCapitalDetailFm *>(o)) {
                const auto pages = page->ReportView->Pages();
                if (pages && pages->PagesKnown() > 0) {
                    Done = true;
                    // After this paint has ended.
                    QTimer::singleShot(0, this, [this] { m_painted(); });
                }
                break;
            }
        return false;
    }

private:
    std::function<void()> m_painted;
};

// Runs the event loop until Done or 120 s.
template <typename Done>
void runUntil(const Done &done)
{
    QEventLoop loop;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    beat.start(1);
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    giveUp.start(120000);
    if (!done())
        loop.exec();
}

QAction *menuCommand(QWidget &window, const char *name)
{
    for (QAction *action : window.findChildren<QAction *>())
        if (action->objectName() == QLatin1String(name))
            return action;
    return nullptr;
}

void BM_CashFlowReportFromMenu(benchmark::State &state)
{
    Times times;
    double peak = 0, before = 0;
    size_t lines = 0;
    for (auto _ : state) {
        if (book->IsOpen())
            book->CloseBook();
        // The page as at its first opening: no options stored, so its default range 所有.
        TLBIniFile options;
        options.FileName = TReportSet::IniFileNameOf(scale.File);
        options.EraseSection(QStringLiteral("TRptAcctCapitalDetailFm"));
        settings->SetDefaultDB(scale.File);
        auto window = std::make_unique<TMainForm>();
        bool home = false;
        THomePageWatch homeShown([&home] { home = true; });
        window->show();
        runUntil([&] { return home; });
        QAction *command = menuCommand(*window, "dxBBRptCapital");
        if (!home || !command) {
            state.SkipWithError("the home page or the menu command is not there");
            break;
        }
        TBenchRoot::WaitForTheOpeningsCopy(*book);
        malloc_trim(0);
        ResetPeakMemory();
        before = std::max(before, double(ResidentMemory()) / 1e6);
        bool painted = false;
        TFirstPagePainted watch([&painted] { painted = true; });
        Timed(times.ours, [&] {
            command->trigger();
            runUntil([&] { return painted; });
        });
        peak = std::max(peak, double(PeakMemory()) / 1e6);
        auto *page = window->findChild<TRptAcctCapitalDetailFm *>();
        if (!painted || !page) {
            state.SkipWithError("the report's first page was not painted");
            break;
        }
        if (page->Options.BeginDate > scale.FirstDay || page->Options.EndDate < scale.LastDay)
            state.SkipWithError("the page did not open over every date of the book (its default range 所有)");
        lines = page->Table().Rows.size();
        const QDate begin = page->Options.BeginDate, end = page->Options.EndDate;
        size_t rawLines = 0;
        sqlite3 *db = settings->DBConnect().Handle(); // the window's book
        Timed(times.raw, [&] { rawLines = rawCapitalLines(db, begin, end).lines.size(); });
        if (rawLines != lines) {
            std::fprintf(stderr, "%zu rows over %s..%s, raw %zu lines\n", lines, qPrintable(begin.toString(Qt::ISODate)),
                         qPrintable(end.toString(Qt::ISODate)), rawLines);
            state.SkipWithError("the report's rows and the raw lines differ");
        }
        window.reset();
        QApplication::processEvents();
    }
    if (!book->IsOpen())
        openBook();
    benchtimes::ReportMs(state, times);
    state.counters["peak_mb"] = peak;
    state.counters["before_mb"] = before;
    state.counters["lines"] = double(lines);
}

} // namespace

BENCHMARK(BM_CashFlowReport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CashFlowReportPdf)->Unit(benchmark::kMillisecond)->Iterations(1);
// Last: the main window it opens and closes takes the program's services with it.
BENCHMARK(BM_CashFlowReportFromMenu)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    // The report pages paint on the offscreen platform.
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
        TBenchRoot::WaitForTheOpeningsCopy(*book);
        malloc_trim(0);
        std::printf("book %s: %.1f MB; resident memory with it open %.1f MB\n", qPrintable(scale.File),
                    double(QFileInfo(scale.File).size()) / 1e6, double(ResidentMemory()) / 1e6);
        return true;
    };
    return program.Run(argc, argv);
}
