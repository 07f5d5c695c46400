// The yearly report with its charts, the two-period comparison and the monthly averages on the
// sample book.
#include "Gallery.h"
#include "reports/RptYearIncExp.h"

namespace {

using Widget = std::unique_ptr<QWidget>;

template <typename Page>
std::unique_ptr<Page> reportPage(int tab)
{
    auto page = std::make_unique<Page>();
    page->resize(1000, 680);
    page->PageId = tab;
    page->RefreshData();
    return page;
}

Widget YearReport(GalleryContext &)
{
    return reportPage<TRptYearIncExpFm>(0);
}

Widget YearCharts(GalleryContext &)
{
    return reportPage<TRptYearIncExpFm>(1);
}

const GalleryTable yearReports({{QStringLiteral("TRptYearIncExpFm"), YearReport},
                                {QStringLiteral("TRptYearIncExpFm-chart"), YearCharts}});

} // namespace
