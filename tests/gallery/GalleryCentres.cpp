// The shell's own pages: the finance centre (alone and as the main window shows it after the sample
// book opened), the report centre, the knowledge page and a planning guide, and the quick-function
// dialog. The month sections are pictured in the sample book's last month with entries.
#include <QApplication>
#include <QTimer>

#include "Gallery.h"
#include "shell/MainCtrl.h"
#include "shell/MainUnit.h"
#include "shell/centre/CustomFuncUDG.h"
#include "shell/centre/FinanceCenter.h"
#include "shell/centre/NavigateForm.h"
#include "shell/centre/ReportsCenter.h"
#include "store/BaseObject.h"
#include "store/Book.h"
#include "store/Clock.h"

namespace {

// Today as the day of the book's last entry, for the life of the object.
class LastEntryDay
{
public:
    LastEntryDay()
    {
        const QDate last = QDate::fromString(
            TLbQuery().GetSQLValue(QStringLiteral("select max(TransDate) as D from TBStatement"), QStringLiteral("D")),
            QStringLiteral("yyyy-MM-dd"));
        if (last.isValid())
            Clock::setFixed(QDateTime(last, QTime(12, 0)));
    }
    ~LastEntryDay() { Clock::reset(); }
};

template <class Page>
std::unique_ptr<QWidget> CentrePage(int pageId, QSize size)
{
    LastEntryDay day;
    auto page = std::make_unique<Page>();
    page->PageId = pageId;
    page->ApplyColorScheme(1);
    page->resize(size);
    page->show();
    QApplication::processEvents();
    page->RefreshData();
    QApplication::processEvents();
    return page;
}

std::unique_ptr<QWidget> FinanceCentre(GalleryContext &)
{
    return CentrePage<TFinanceCenterFm>(0, QSize(900, 1180));
}

std::unique_ptr<QWidget> ReportsCentre(GalleryContext &)
{
    return CentrePage<TReportsCenterFm>(0, QSize(900, 640));
}

std::unique_ptr<QWidget> Knowledge(GalleryContext &)
{
    return CentrePage<TNavigateFm>(0, QSize(800, 600));
}

std::unique_ptr<QWidget> PlanningGuide(GalleryContext &)
{
    return CentrePage<TNavigateFm>(1, QSize(800, 600));
}

std::unique_ptr<QWidget> CustomFunctions(GalleryContext &)
{
    return std::make_unique<TCustomFuncDlg>(std::vector<bool>{true, true, false, true, true},
                                            TCenterFm::QuickFunctionNames());
}

// The main window as a user sees it after opening the sample book: the finance centre as home page.
std::unique_ptr<QWidget> MainWindowHome(GalleryContext &context)
{
    LastEntryDay day;
    auto form = std::make_unique<TMainForm>(&context.Book);
    form->resize(1100, 760);
    form->show();
    if (auto *startUp = form->findChild<QTimer *>(QStringLiteral("fqTimer")))
        startUp->stop();
    const QString path = context.Book.BookFile;
    context.Book.CloseBook();
    if (!form->Ctrl().LoadBook(path))
        return nullptr;
    form->resize(1100, 760);
    QApplication::processEvents();
    return form;
}

const GalleryTable centres({
    {QStringLiteral("TFinanceCenterFm"), FinanceCentre},
    {QStringLiteral("TReportsCenterFm"), ReportsCentre},
    {QStringLiteral("TNavigateFm"), Knowledge},
    {QStringLiteral("TNavigateFm_Plan"), PlanningGuide},
    {QStringLiteral("TCustomFuncDlg"), CustomFunctions},
    {QStringLiteral("TMainForm_FinanceCenter"), MainWindowHome},
});

} // namespace
