// The report page base (on a small sample page) and the report options dialog on the sample book.
#include <QTabWidget>

#include "Gallery.h"
#include "reports/ReportOptionDlg.h"
#include "reports/ReportTestPage.h"
#include "reports/RptAcctCapitalDetail.h"
#include "reports/RptIncExp.h"

namespace {

using Widget = std::unique_ptr<QWidget>;

// Each string joins a name and a signed amount with a bar. The fourth name holds <, > and &, which
// have a meaning of their own in HTML and XML, so keep them when the sample changes.
const QStringList SampleRows = {QStringLiteral("工资|8500"),       QStringLiteral("奖金|1200"),     QStringLiteral("餐饮|-1234.5"),
                                QStringLiteral("水电<煤>&气|-356.8"), QStringLiteral("交通|-420"),   QStringLiteral("通讯|-128"),
                                QStringLiteral("服装|-699"),       QStringLiteral("医疗|-86.5"),    QStringLiteral("娱乐|-300"),
                                QStringLiteral("物业费|-186")};

Widget ReportPage(GalleryContext &)
{
    auto page = std::make_unique<TRptSampleFm>(SampleRows);
    page->resize(900, 640);
    page->RefreshData();
    return page;
}

Widget ReportChartPage(GalleryContext &)
{
    auto page = std::make_unique<TRptSampleFm>(SampleRows);
    page->resize(900, 640);
    page->RefreshData();
    // The chart is the page that ReportPage builds, turned to page 1 once its rows are loaded.
    page->SetPage(1);
    return page;
}

// A report page over every date of the sample book, with the options a caller sets.
template <typename Page>
std::unique_ptr<Page> bookReport(const std::function<void(TReportSet &)> &options = {})
{
    auto page = std::make_unique<Page>();
    page->resize(1000, 700);
    // The index in the options and the two dates must describe the same range, so both come from
    // section 0.
    page->Options.DateSectIndex = 0;
    GetDateSectionRange(0, page->Options.BeginDate, page->Options.EndDate);
    // The caller's changes come after the default dates, so they may replace them, and before
    // OptionsChanged and RefreshData, so the page is built with them. An empty function has to be
    // skipped, as calling it would throw std::bad_function_call.
    if (options)
        options(page->Options);
    page->OptionsChanged();
    page->RefreshData();
    return page;
}

Widget DailyReport(GalleryContext &)
{
    return bookReport<TRptIncExpFm>();
}

Widget DailyReportDetail(GalleryContext &)
{
    return bookReport<TRptIncExpFm>([](TReportSet &o) { o.ListChild = o.ListDetail = o.GroupByAcct = true; });
}

Widget DailyCharts(GalleryContext &)
{
    // bookReport returns the concrete page type, which lets SetPage be called before the pointer
    // is turned into a plain widget.
    auto page = bookReport<TRptIncExpFm>();
    page->SetPage(1);
    return page;
}

Widget CashFlowReport(GalleryContext &)
{
    return bookReport<TRptAcctCapitalDetailFm>();
}

// One options object for the dialogs of the gallery run.
TReportSet &galleryOptions()
{
    // The object is static, so the reference a dialog receives stays valid after its builder has
    // returned. The fields below are set again on each call; a change made to another field stays
    // for the next dialog.
    static TReportSet options;
    options.EnableGroupByAcct = options.EnableGroupByCategory = options.ShowDateGroupKind = options.ShowCategoryRange = true;
    options.DateSectIndex = 3;
    options.SetReportTitle(QStringLiteral("日常收支表"));
    return options;
}

Widget OptionsDialog(GalleryContext &)
{
    auto dialog = std::make_unique<TReportOptionDlgFm>(galleryOptions());
    dialog->FormShow();
    return dialog;
}

Widget OptionsStylePage(GalleryContext &)
{
    auto dialog = std::make_unique<TReportOptionDlgFm>(galleryOptions());
    dialog->FormShow();
    // The tab is picked after FormShow, so that nothing done there can move the dialog off it.
    dialog->PageControl1->setCurrentWidget(dialog->TabSheet1);
    return dialog;
}

Widget OptionsAccountPage(GalleryContext &)
{
    auto dialog = std::make_unique<TReportOptionDlgFm>(galleryOptions());
    dialog->FormShow();
    dialog->PageControl1->setCurrentWidget(dialog->TabAcct);
    return dialog;
}

const GalleryTable reports({{QStringLiteral("TReportFormFm"), ReportPage},
                            {QStringLiteral("TReportFormFm-chart"), ReportChartPage},
                            {QStringLiteral("TReportOptionDlgFm"), OptionsDialog},
                            {QStringLiteral("TReportOptionDlgFm-styles"), OptionsStylePage},
                            {QStringLiteral("TReportOptionDlgFm-accounts"), OptionsAccountPage},
                            {QStringLiteral("TRptIncExpFm"), DailyReport},
                            {QStringLiteral("TRptIncExpFm-detail"), DailyReportDetail},
                            {QStringLiteral("TRptIncExpFm-chart"), DailyCharts},
                            {QStringLiteral("TRptAcctCapitalDetailFm"), CashFlowReport}});

} // namespace
