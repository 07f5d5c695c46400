// The report page base (on a small sample page) and the report options dialog on the sample book.
#include <QTabWidget>

#include "Gallery.h"
#include "reports/ReportOptionDlg.h"
#include "reports/ReportTestPage.h"

namespace {

using Widget = std::unique_ptr<QWidget>;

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
    page->SetPage(1);
    return page;
}

// One options object for the dialogs of the gallery run.
TReportSet &galleryOptions()
{
    static TReportSet options;
    options.CanGroupByAcct = options.CanGroupByCategory = options.CanGroupByDate = options.CanChooseCategories = true;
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
                            {QStringLiteral("TReportOptionDlgFm-accounts"), OptionsAccountPage}});

} // namespace
