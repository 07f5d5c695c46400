/*
 * Shows the shipped HTML pages in an embedded browser, PageId choosing the knowledge page (0) or a
 * guide (1 to GuideCount) and m_subPage the part of the knowledge page. RefreshData and SetPage
 * turn these into a path through FileOf and hand it to Open, which leaves a page already on show
 * alone. Navigation comes back through BeforeNavigate, which can refuse it and otherwise keeps
 * m_subPage in step with what the browser shows, since RefreshData starts from that value.
 */
#include "shell/centre/NavigateForm.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/ColorScheme.h"
#include "controls/ControlUtils.h"
#include "controls/PrintGR.h"
#include "controls/WebBrowserEx.h"
#include "shell/centre/PageBars.h"
#include "shell/centre/ShippedPages.h"
#include "shell/MainCtrl.h"
#include "store/platform/WindowMessage.h"

namespace {

struct PageRow {
    const char16_t *Title;
    const char *File;
};

// Row k belongs to PageId k + 1, so the order matters: PageId 2 takes row 1, the title 人寿保险规划 and
// man.htm.
const PageRow Guides[] = {
    {u"车辆保险规划", "html/Plan/car/car.htm"},
    {u"人寿保险规划", "html/Plan/man/man.htm"},
    {u"外汇投资规划", "html/Plan/exchange/exchange.htm"},
    {u"房地产投资规划", "html/Plan/house/house.htm"},
};
// The knowledge page's sub-pages 0 to 3.
const char *const Knowledge[] = {"html/lcrm.htm", "html/scdir.htm", "html/rjjs.htm", "html/info1.htm"};

// "/name.htm" of a file path, lower case: the part an address is tested for.
QString fileTail(const QString &file)
{
    // The leading slash keeps "/car.htm" from matching an address that ends in "oldcar.htm".
    return QLatin1Char('/') + QFileInfo(file).fileName().toLower();
}

} // namespace

TNavigateFm::TNavigateFm(QWidget *parent)
    : TChildForm(parent)
{
    setObjectName(QStringLiteral("NavigateFm"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    IsShared = true;
    pnlTop = NewPageBar(this, 30, "pnlTop");
    lblName = NewPageTitle(pnlTop);
    pnlTool = NewPageBar(this, 28, "pnlTool");
    auto *tool = new QHBoxLayout(pnlTool);
    tool->setContentsMargins(4, 0, 4, 0);
    tool->setSpacing(2);
    const auto button = [this, tool](const char *name, const QString &caption) {
        auto *b = new QToolButton(pnlTool);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setToolTip(caption);
        b->setAutoRaise(true);
        tool->addWidget(b);
        return b;
    };
    tbBack = button("tbBack", QStringLiteral("后退"));
    tbForward = button("tbForward", QStringLiteral("前进"));
    tbStop = button("tbStop", QStringLiteral("停止"));
    tbRefresh = button("tbRefresh", QStringLiteral("刷新"));
    tbHome = button("tbHome", QStringLiteral("主页"));
    tool->addStretch(1);
    sbClose = NewCloseButton(pnlTool);
    // There is no history yet; OnCommandStateChange below switches both buttons as the browser
    // gains or loses pages to go to.
    tbBack->setEnabled(false);
    tbForward->setEnabled(false);
    // The pages are the program's own files, read whole when they are opened: no loading is ever
    // under way for "停止" to stop, so it stays disabled.
    tbStop->setEnabled(false);

    WebBrowserEx = new TWebBrowserEx(this);
    WebBrowserEx->setObjectName(QStringLiteral("WebBrowserEx"));
    WebBrowserEx->OnBeforeNavigate = [this](TWebBrowserEx *, const QString &url, bool &cancel) { BeforeNavigate(url, cancel); };
    WebBrowserEx->OnCommandStateChange = [this](TWebBrowserEx *browser) {
        tbBack->setEnabled(browser->isBackwardAvailable());
        tbForward->setEnabled(browser->isForwardAvailable());
    };
    connect(tbBack, &QToolButton::clicked, WebBrowserEx, &QTextBrowser::backward);
    connect(tbForward, &QToolButton::clicked, WebBrowserEx, &QTextBrowser::forward);
    connect(tbRefresh, &QToolButton::clicked, this, [this] {
        // Before a page has been opened the source is empty and there is nothing to reload.
        if (!WebBrowserEx->source().isEmpty())
            WebBrowserEx->reload();
    });
    connect(tbHome, &QToolButton::clicked, this, &TNavigateFm::GoHome);
    connect(sbClose, &QToolButton::clicked, this, &QWidget::close);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlTop);
    layout->addWidget(pnlTool);
    layout->addWidget(WebBrowserEx, 1);
}

TNavigateFm::~TNavigateFm() = default;

QString TNavigateFm::TitleOf(int pageId)
{
    if (pageId == 0)
        return QStringLiteral("理财知识");
    return pageId >= 1 && pageId <= GuideCount ? QString::fromUtf16(Guides[pageId - 1].Title) : QString();
}

QString TNavigateFm::FileOf(int pageId, int subPage)
{
    // The weekly page has its own lookup, so it is settled before the Knowledge table is indexed.
    // An id or sub-page out of range gives an empty path, which Open ignores.
    if (pageId == 0 && subPage == WeeklySubPage)
        return WeeklyPage();
    if (pageId == 0)
        return subPage >= 0 && subPage < SubPageCount ? ShippedPage(QLatin1String(Knowledge[subPage])) : QString();
    return pageId >= 1 && pageId <= GuideCount ? ShippedPage(QLatin1String(Guides[pageId - 1].File)) : QString();
}

void TNavigateFm::GetPageTitle(QString &title)
{
    title = TitleOf(PageId);
}

void TNavigateFm::Open(const QString &file)
{
    if (file.isEmpty())
        return;
    // Skipping a page already on show keeps the reader's place in it. Only the file name is
    // compared, and text after it, such as "#top", does not matter, so the pages need distinct
    // file names.
    if (WebBrowserEx->LocationURL().toLower().contains(fileTail(file)))
        return;
    // A missing file replaces the current page with a built-in text, so the old page does not stay
    // under a new title.
    if (!QFileInfo(file).isFile()) {
        WebBrowserEx->LoadHtml(FallbackHtml, QStringLiteral("错误"));
        return;
    }
    WebBrowserEx->NavigateURL(file);
}

void TNavigateFm::RefreshData()
{
    // The knowledge page goes through SetPage so that the base class also gets the sub-page. The
    // label is set anew because its text follows from PageId.
    TChildForm::RefreshData();
    if (PageId == 0)
        SetPage(m_subPage);
    else
        Open(FileOf(PageId, 0));
    QString title;
    GetPageTitle(title);
    lblName->setText(title);
    if (TMainCtrl *ctrl = MainCtrl())
        ctrl->UpdatePrintButton();
}

void TNavigateFm::SetPage(int page)
{
    TChildForm::SetPage(page);
    // Guides have no sub-pages, and a number out of range leaves both m_subPage and the browser as
    // they were. The base class has been told of the request even then.
    if (PageId != 0 || page < 0 || page >= SubPageCount)
        return;
    m_subPage = page;
    Open(FileOf(0, page));
}

void TNavigateFm::BeforeNavigate(const QString &url, bool &cancel)
{
    // The downloaded weekly page is no shipped page (its commands are refused), yet the knowledge
    // page shows it as its weekly sub-page.
    const QUrl target = url.contains(QLatin1String("://")) ? QUrl(url) : QUrl::fromLocalFile(url);
    const QString weekly = DownloadedWeeklyPage();
    // Absolute paths are compared, so two spellings of one file, relative and full, still match.
    // The return skips RouteLink, which has to stay below this test.
    if (PageId == 0 && target.isLocalFile() && !weekly.isEmpty()
        && QFileInfo(target.toLocalFile()).absoluteFilePath() == QFileInfo(weekly).absoluteFilePath()) {
        m_subPage = WeeklySubPage;
        cancel = false;
        return;
    }
    // Any route but Follow means the browser must not load the address itself, and m_subPage then
    // stays unchanged.
    cancel = RouteLink(url, WebBrowserEx->source(), HTMLNavigate) != TLinkRoute::Follow;
    if (cancel)
        return;
    const QString address = url.toLower();
    // The two arrays run in parallel, and the numbers are positions in Knowledge: "/info1.htm" at
    // k = 1 gives sub-page 3, which is html/info1.htm there.
    const int subPages[] = {1, 3, 0, 2};
    const char *const tails[] = {"/scdir.htm", "/info1.htm", "/lcrm.htm", "/rjjs.htm"};
    for (int k = 0; k < 4; ++k) {
        if (!address.contains(QLatin1String(tails[k])))
            continue;
        // A guide does not turn into the knowledge page: with PageId 2 a link to lcrm.htm is
        // cancelled, while with PageId 0 it is followed and sub-page 0 noted.
        if (PageId != 0)
            cancel = true;
        else
            m_subPage = subPages[k];
        return;
    }
}

void TNavigateFm::GoHome()
{
    // Home of the knowledge page is sub-page 1, html/scdir.htm; a guide has only its own file to
    // go back to.
    if (PageId == 0)
        m_subPage = 1;
    RefreshData();
}

void TNavigateFm::Print()
{
    TChildForm::Print();
    // With no document, or when RunPrintDialog returns false, nothing is printed and FinishPrint
    // is not reached.
    if (!WebBrowserEx->HasDocument())
        return;
    QPrinter printer;
    if (!RunPrintDialog(printer, this))
        return;
    WebBrowserEx->document()->print(&printer);
    FinishPrint(printer, WebBrowserEx->document()->defaultFont());
}

void TNavigateFm::ApplyColorScheme(int colorStyle)
{
    TChildForm::ApplyColorScheme(colorStyle);
    ColorPageBars(pnlTop, pnlTool, colorStyle);
}

// Closing only hides the page; the controller drops it from the shown pages.
void TNavigateFm::closeEvent(QCloseEvent *event)
{
    // Ignoring the event stops Qt from closing the widget itself; the message names the page by
    // PageCode and PageId.
    event->ignore();
    PostMessage(MainWnd, CM_CHILDFORMCLOSED, PageCode, PageId);
    hide();
}

void TNavigateFm::showEvent(QShowEvent *event)
{
    TChildForm::showEvent(event);
    // With the focus in the browser, the keyboard scrolls the page at once, without a click first.
    WebBrowserEx->setFocus();
}
