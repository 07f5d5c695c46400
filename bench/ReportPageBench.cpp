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
// Each iteration runs raw and ours in turn, so that both meet the same machine.

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <sqlite3.h>
#include <vector>

#include "BenchRoot.h"
#include "BenchTimes.h"
#include "ReportPageRun.h"
#include "ScaleBook.h"
#include "reports/RptAcctCapitalDetail.h"
#include "store/Book.h"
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

} // namespace

BENCHMARK(BM_CashFlowReport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CashFlowReportPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    // The report pages paint on the offscreen platform.
    TBenchMain program;
    program.Ready = [](TBenchRoot &benchRoot, const TScaleBook &made) {
        root = &benchRoot;
        settings = benchRoot.Settings.get();
        book = benchRoot.Book.get();
        scale = made;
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
