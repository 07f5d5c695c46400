// The yearly report with its charts, the two-period comparison and the monthly averages on the
// sample book.
#include "Gallery.h"
#include "reports/RptCompareIncExp.h"
#include "reports/RptMonthIncExp.h"
#include "reports/RptYearIncExp.h"

namespace {

using Widget = std::unique_ptr<QWidget>;

// The page number is stored before RefreshData, so the refresh already sees it. The concrete type
// is returned because some callers go on to zoom or to change the page.
template <typename Page>
std::unique_ptr<Page> reportPage(int tab)
{
    auto page = std::make_unique<Page>();
    page->resize(1000, 680);
    page->PageId = tab;
    page->RefreshData();
    return page;
}

// The landscape page of the months shown whole across the window.
Widget YearReport(GalleryContext &)
{
    // Zooming comes after the refresh, when the page has its content.
    auto page = reportPage<TRptYearIncExpFm>(0);
    page->ZoomMenuItem(1);
    return page;
}

Widget YearCharts(GalleryContext &)
{
    // Here the chart is reached by the page number 1 given before the refresh, not by SetPage.
    return reportPage<TRptYearIncExpFm>(1);
}

Widget CompareReport(GalleryContext &)
{
    return reportPage<TRptCompareIncExpFm>(0);
}

Widget CompareChart(GalleryContext &)
{
    auto page = reportPage<TRptCompareIncExpFm>(0);
    // This report is refreshed with page number 0 and only then turned to its chart; MonthCharts
    // takes the same path.
    page->SetPage(1);
    return page;
}

Widget MonthReport(GalleryContext &)
{
    return reportPage<TRptMonthIncExpfm>(0);
}

Widget MonthCharts(GalleryContext &)
{
    auto page = reportPage<TRptMonthIncExpfm>(0);
    page->SetPage(1);
    return page;
}

const GalleryTable yearReports({{QStringLiteral("TRptYearIncExpFm"), YearReport},
                                {QStringLiteral("TRptYearIncExpFm-chart"), YearCharts},
                                {QStringLiteral("TRptCompareIncExpFm"), CompareReport},
                                {QStringLiteral("TRptCompareIncExpFm-chart"), CompareChart},
                                {QStringLiteral("TRptMonthIncExpfm"), MonthReport},
                                {QStringLiteral("TRptMonthIncExpfm-chart"), MonthCharts}});

} // namespace
