/*
 * Runs the pages of the open book inside one client panel and keeps the navigation bar, the trail,
 * the title and the buttons in step with them. A request goes to ShowPage, which asks the current
 * page to let go, takes the page from the cache, the prepared home page or a factory, records the
 * visit and presents it. Moves along the trail come back through ReShow, which records nothing.
 * Opening a book unloads the one before it, then shows the home page at once or from timers. A
 * refresh can close the current page, so m_currentPage is tested again after one.
 */
#include "shell/MainCtrl.h"
#include "shell/platform/CrashReport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QThread>
#include <QTimer>
#include <cstdlib>

#include "controls/ColorScheme.h"
#include "controls/LBDropDownList.h"
#include "controls/ViewBarList.h"
#include "model/Balance.h"
#include "model/DicTableUT.h"
#include "shell/ChildFormUnt.h"
#include "shell/EntryServices.h"
#include "shell/MainHost.h"
#include "shell/OldBookUpgrade.h"
#include "shell/centre/CentrePages.h"
#include "store/platform/WindowMessage.h"
#include "store/BaseObject.h"
#include "store/Book.h"
#include "store/BusiSetting.h"
#include "store/ChangeCount.h"
#include "store/DBConnect.h"
#include "store/MessageBox.h"
#include "store/Settings.h"
#include "store/Utils.h"

namespace {

// Set at the end of the constructor, so the controller made last is the one MainCtrl() returns;
// nullptr before the first and after that one is destroyed.
TMainCtrl *processCtrl = nullptr;

const QString FinanceCenterFm = QStringLiteral("TFinanceCenterFm");
const QString NavigateFm = QStringLiteral("TNavigateFm");
const QString CashRegisterFm = QStringLiteral("TCashRegisterFm");
const QString FixedAcctRegisterFm = QStringLiteral("TFixedAcctRegisterFm");
const QString GuideMainFrm = QStringLiteral("TGuideMainFrm");
const QString CategoryRegisterFm = QStringLiteral("TCategoryRegisterFm");

struct PageClassRow {
    const char16_t *Name;
    int Code;
    int Group;
};

const PageClassRow PageClasses[] = {
    {u"TFinanceCenterFm", 1, 0},         {u"TFinancialCalendarFm", 3, 0},
    {u"TReportsCenterFm", 4, 0},         {u"TOnLineCenterFm", 5, 0},
    {u"TSavingAccountListFm", 11, 1},    {u"TCategoryListFm", 12, 1},
    {u"TPersonListFm", 13, 1},           {u"TCurrListFm", 14, 1},
    {u"TNavigateFm", 15, 1},             {u"TCashRegisterFm", 22, 2},
    {u"TFixedAcctRegisterFm", 23, 2},    {u"TRptYearIncExpFm", 41, 4},
    {u"TRptIncExpFm", 42, 4},            {u"TRptAcctCapitalDetailFm", 43, 4},
    {u"TRptCompareIncExpFm", 44, 4},     {u"TRptMonthIncExpfm", 45, 4},
};

// Marks a row without a parent. It cannot be mistaken for a bar number, since those in the table
// start at 1.
constexpr int TopLevel = -1;

// Parent names the BarNo of another row. BuildViewBar adds the rows in table order, and each child
// stands after its parent, so keep that order when adding rows.
struct BarRow {
    int Parent;
    int BarNo;
    const char16_t *Caption;
    const char16_t *ClassName;
};

// The navigation bar of an open book. "记账" names no page: choosing it shows the last register.
const BarRow ViewBarRows[] = {
    {TopLevel, 1, u"我的账务中心", u"TFinanceCenterFm"},
    {1, 11, u"存单列表", u"TSavingAccountListFm"},
    {1, 12, u"收支分类", u"TCategoryListFm"},
    {1, 13, u"人员机构设置", u"TPersonListFm"},
    {1, 14, u"货币与汇率", u"TCurrListFm"},
    {TopLevel, 2, u"记账", u"TCategoryRegisterFm"},
    {2, 21, u"新建账户", u"TGuideMainFrm"},
    {TopLevel, 3, u"日历日记", u"TFinancialCalendarFm"},
    {TopLevel, 4, u"报表中心", u"TReportsCenterFm"},
    {4, 41, u"年度收支统计表", u"TRptYearIncExpFm"},
    {4, 42, u"日常收支表", u"TRptIncExpFm"},
    {4, 43, u"资金流量表", u"TRptAcctCapitalDetailFm"},
    {4, 44, u"两段时间收支对比报表和图", u"TRptCompareIncExpFm"},
    {4, 45, u"月平均收支报表图", u"TRptMonthIncExpfm"},
    {TopLevel, 5, u"联网更新中心", u"TOnLineCenterFm"},
};

// The account wizards of the kinds 1 to 5.
const char16_t *const AccountWizards[] = {u"TNewCashAcct", u"TNewCurrentAcct", u"TNewCreditCardAcct",
                                          u"TNewCheckAcct", u"TNewFixedDepositAcct"};

// The navigate page is the one shared page: a single widget serves all its ids. That is why
// creation, caching and preparing ask this question first.
bool isNavigate(const QString &className)
{
    return className.compare(NavigateFm, Qt::CaseInsensitive) == 0;
}

// Only the navigate page and the registers get a bar of their own; the other pages select their
// fixed bar.
int barGroupOf(int number)
{
    // The two codes are those of the cash and fixed account registers in PageClasses.
    const int code = TPageRegistry::CodeOf(number);
    if (code != 22 && code != 23 && code != TMainCtrl::NavigatePageCode)
        return -1;
    // The thousands of the number give the group: 2022 lies in group 2. A number below 1000 gives
    // 0, which becomes -1, so no bar is added for it.
    const int group = number / 1000;
    return group > 0 ? group : -1;
}

QString titleOf(TChildForm *page)
{
    QString title;
    if (page)
        page->GetPageTitle(title);
    return title;
}

// Sets a flag for the life of a scope, also when an exception passes.
class FlagScope
{
public:
    // The end of the scope sets the flag to false, not to its former value, so two scopes on the
    // same flag must not nest. ShowPage and FollowOtherPrograms test m_busy before one is opened.
    explicit FlagScope(bool &flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }

private:
    bool &m_flag;
};

} // namespace

TMainCtrl *MainCtrl()
{
    return processCtrl;
}

// A book passed in stays the caller's; without one the controller makes its own and installs it
// with SetBook. m_book is initialised from m_ownBook, so m_ownBook has to be declared before it in
// the class.
TMainCtrl::TMainCtrl(IMainHost &host, TBook *book)
    : m_host(host)
    , m_ownBook(book ? nullptr : std::make_unique<TBook>(Settings().DBConnect()))
    , m_book(book ? book : m_ownBook.get())
    , m_cache(*this)
    , m_trail(this)
{
    if (m_ownBook)
        SetBook(m_ownBook.get());
    if (TViewBarList *bar = ViewBar())
        bar->OnChange = [this](TViewBarList *, const QString &className, int innerNum, bool &cancel) {
            ViewBarChange(className, innerNum, cancel);
        };
    m_trail.SetButtons(m_host.BackAction(), m_host.ForwardAction());
    // A book whose file was deleted (its content kept in a new file) closes with its pages.
    m_book->SetDeletedHandler([this] { UnloadBook(true); });
    // True only when no dialog or popup is open and no event loop runs inside the main one. A loop
    // level of 2 or more means some call further down the stack is still waiting for its own loop
    // to end.
    m_book->SetQuietCheck([] {
        return !QApplication::activeModalWidget() && !QApplication::activePopupWidget()
            && QThread::currentThread()->loopLevel() <= 1;
    });
    RegisterPageClasses();
    processCtrl = this;
    SetPageHost(this);
}

TMainCtrl::~TMainCtrl()
{
    // Both handlers reach into this object or stand for its lifetime in a book that may outlive
    // it, so they are taken out before anything is torn down.
    m_book->SetDeletedHandler(nullptr);
    m_book->SetQuietCheck(nullptr);
    if (TViewBarList *bar = ViewBar()) {
        // The handler goes before the bars do, so that clearing them cannot call ViewBarChange and
        // show a page in the middle of the destruction.
        bar->OnChange = nullptr;
        bar->ClearBars();
    }
    m_cache.CloseAll(true);
    DiscardPreparedPage();
    delete m_navigatePage;
    m_trail.Clear();
    if (m_ownBook) {
        // The installed book is withdrawn before it is freed; otherwise SetBook's pointer would be
        // left to a destroyed object.
        SetBook(nullptr);
        m_ownBook.reset();
    }
    // The page host and the process controller are withdrawn only while they are still this
    // object, so a controller made later keeps its place.
    if (PageHost() == this)
        SetPageHost(nullptr);
    if (processCtrl == this)
        processCtrl = nullptr;
}

TViewBarList *TMainCtrl::ViewBar() const
{
    return m_host.ViewBar();
}

void TMainCtrl::ShowHelp(const QString &className)
{
    if (m_help)
        m_help(className);
}

QString TMainCtrl::ImeName()
{
    return SettingsExist() ? Settings().IMEName() : QString();
}

bool TMainCtrl::event(QEvent *event)
{
    // A closing page reports its code in WParam and its id in LParam, and another page takes its
    // place. Message events of other kinds are swallowed as well and do not reach QObject.
    if (TMessageEvent *message = TMessageEvent::Of(event)) {
        if (message->Msg == CM_CHILDFORMCLOSED)
            PageClosed(int(message->WParam), int(message->LParam), true);
        return true;
    }
    return QObject::event(event);
}

// --- Registry ----------------------------------------------------------------------------------

void TMainCtrl::RegisterPageClasses()
{
    // The classes are registered before the factories are set, since a factory is attached by the
    // name of its class. Clearing first lets the registration start from nothing.
    m_registry.Clear();
    for (const PageClassRow &row : PageClasses)
        m_registry.RegisterPageClass(QString::fromUtf16(row.Name), row.Code, row.Group);
    SetCentrePageFactories(m_registry);
    m_registry.ApplyInstalledFactories();
}

bool TMainCtrl::SetPageFactory(const QString &className, TPageFactory factory)
{
    return m_registry.SetFactory(className, std::move(factory));
}

// --- Showing pages -----------------------------------------------------------------------------

bool TMainCtrl::ShowPage(const QString &className, int id, int page, bool restoring)
{
    // m_busy is up while a page refreshes. A request that arrives from inside that refresh is
    // refused here instead of changing the current page under it.
    if (m_busy || className.isEmpty() || id < 0)
        return false;
    // A restoring call skips this question, the record of the visit and the presenting: MoveTo has
    // already asked the page, and ReShow presents it after its own refresh.
    if (!restoring && !CurrentPageLetsGo())
        return false;
    TChildForm *shown = CachedOrNewPage(className, id);
    if (!shown)
        return false;
    // The page becomes current before RecordVisit refreshes it, so that a close during the refresh
    // can be seen by m_currentPage turning null.
    m_currentPage = shown;
    if (!restoring)
        RecordVisit(shown, className, id);
    if (!m_currentPage)
        return false; // the page went away while it refreshed
    Dock(shown);
    if (!restoring)
        PresentWhenReady(shown);
    UpdateCloseButton(className);
    {
        QString title;
        shown->GetPageTitle(title);
        NoteActivePage(className + QStringLiteral(" - ") + title); // for a crash report
    }
    shown->SetPage(page);
    if (!shown->IsReport)
        m_host.ClearWheelEvents();
    return true;
}

bool TMainCtrl::CurrentPageLetsGo()
{
    // The page is asked by a message that it answers at once; a negative answer is its refusal. No
    // current page means nothing stands in the way.
    return !m_currentPage || SendMessage(m_currentPage, CM_HIDECHILDFORM) >= 0;
}

TChildForm *TMainCtrl::CachedOrNewPage(const QString &className, int id)
{
    const TPageClass *pageClass = m_registry.Find(className);
    if (!pageClass)
        return nullptr;
    TViewBarList *bar = ViewBar();
    QString title;
    // Three cases follow: no entry, where a page is taken or made and added; an entry with its
    // page; and an entry without a page, whose page is made now and put into the same place.
    const int position = m_cache.Find(className, id, false);
    if (position < 0) {
        // The prepared home page is used when it is the page asked for, so it is not made twice.
        // It brings its title along, which the bar below needs.
        TChildForm *page = TakePreparedPage(className, id, title);
        if (!page)
            page = CreatePage(*pageClass, className, id, title);
        if (!page)
            return nullptr;
        m_cache.Add(className, id, page);
        // Registers and the navigate page get a bar of their own under their group; any other page
        // highlights the fixed bar that stands for it.
        const int group = barGroupOf(pageClass->Number);
        if (bar && group > 0)
            bar->AddBar(group, page->PageCode, title, id, className);
        else
            HighlightBarOf(className, id);
        return page;
    }
    TChildForm *page = m_cache.GetPage(position);
    if (!page) {
        page = CreatePage(*pageClass, className, id, title);
        if (!page)
            return nullptr;
        m_cache.SetPage(position, page);
    }
    HighlightBarOf(className, id);
    // The shared widget may last have served another id, so it is given the one asked for. The
    // other pages keep the id they were created with.
    if (isNavigate(className))
        page->PageId = id;
    return page;
}

void TMainCtrl::HighlightBarOf(const QString &className, int id)
{
    TViewBarList *bar = ViewBar();
    if (!bar)
        return;
    bar->SelectBarOf(className, id);
    // A page without a bar of its own leaves none highlighted: a highlighted bar (a register restored
    // at the start, say) that is not the page shown would open nothing when clicked.
    const TBarNode node = bar->GetBarNode(bar->ItemIndex());
    if (node.ClassType.compare(className, Qt::CaseInsensitive) != 0 || node.InnerNum != id)
        bar->ClearSelection();
}

// A new page of a registered class, coloured and given its code, id and main window; nullptr when it
// cannot be created or has no title (the shared page is kept then, any other freed).
TChildForm *TMainCtrl::CreatePage(const TPageClass &pageClass, const QString &className, int id, QString &title)
{
    const bool shared = isNavigate(className);
    TChildForm *page = NewPageOf(pageClass, shared);
    if (!page)
        return nullptr;
    // Code, id and main window are in place before the title is asked for, so the page can build
    // its title from them. An empty title counts as a failed creation.
    const int code = TPageRegistry::CodeOf(pageClass.Number);
    page->ApplyColorScheme(code);
    page->PageCode = code;
    page->PageId = id;
    page->MainWnd = this;
    title = titleOf(page);
    if (title.isEmpty()) {
        if (!shared)
            delete page;
        return nullptr;
    }
    return page;
}

TChildForm *TMainCtrl::NewPageOf(const TPageClass &pageClass, bool shared)
{
    // The shared page is made once and handed out again for every later id.
    if (shared && m_navigatePage)
        return m_navigatePage;
    if (!pageClass.Factory)
        return nullptr;
    TChildForm *page = nullptr;
    // A factory that throws a standard exception is treated like a class without a factory: the
    // caller gets nullptr and shows nothing.
    try {
        page = pageClass.Factory();
    } catch (const std::exception &) {
        page = nullptr;
    }
    if (page && shared) {
        page->IsShared = true;
        m_navigatePage = page;
    }
    return page;
}

// The refresh and record step of a normal showing, with Busy set and the hourglass up.
void TMainCtrl::RecordVisit(TChildForm *page, const QString &className, int id)
{
    FlagScope busy(m_busy);
    TBusyCursor cursor;
    // Another program's saves since the page was filled make it stale too.
    NoteOtherPrograms();
    page->RefreshIfStale();
    if (!m_currentPage)
        return;
    if (page->IsRegister) {
        // Class name and id are joined as in "TCashRegisterFm|12", the form that ShowLastView
        // takes apart. The open book stores it too, so the next opening can return to the same
        // register.
        LastNavigation = QStringLiteral("%1|%2").arg(className).arg(id);
        if (BookIsOpen())
            m_book->SetLastRegisterAcct(LastNavigation);
    }
    UpdatePrintButton();
    UpdateTitle();
    m_trail.Add(className, std::abs(id));
}

// The page becomes a borderless child of the client panel and fills it; it stays hidden until it is
// shown.
void TMainCtrl::Dock(TChildForm *page)
{
    QWidget *panel = m_host.ClientPanel();
    // A page already in the panel is left alone, so showing a cached page again neither moves it
    // nor adds it to the layout a second time.
    if (!panel || page->parentWidget() == panel)
        return;
    page->setParent(panel, Qt::Widget);
    if (!panel->layout()) {
        auto *grid = new QGridLayout(panel);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
    }
    // All pages share cell 0,0 and so lie on top of each other at full size; Present decides which
    // one is seen.
    if (auto *grid = qobject_cast<QGridLayout *>(panel->layout()))
        grid->addWidget(page, 0, 0);
    else
        panel->layout()->addWidget(page);
    // The explicit hide stops the layout from showing the newly added page by itself before its
    // content is ready.
    page->hide();
}

// Shows the page once it holds what its first paint shows: at once, or when it says it has it (the
// page shown before stays meanwhile, and the window answers), if it is still the current page then.
void TMainCtrl::PresentWhenReady(TChildForm *page)
{
    // An earlier page still waiting to become ready loses its connection here, so only the page
    // asked for last can present itself.
    disconnect(m_presentWhenReady);
    if (page->IsReadyToShow()) {
        Present(page);
        return;
    }
    // The handler cuts its own connection and so runs once. The comparison covers a page that
    // became ready after another one, or none, had become current.
    m_presentWhenReady = connect(page, &TChildForm::ReadyToShow, this, [this, page] {
        disconnect(m_presentWhenReady);
        if (page == m_currentPage)
            Present(page);
    });
}

// Shows a page in place of the others docked in the client panel.
void TMainCtrl::Present(TChildForm *page)
{
    // Counts the pages really shown. QueueHomePage compares the count to see whether the user
    // opened a page while the home page was waiting.
    ++m_presentations;
    // Only direct children of the panel are looked at, so forms nested inside a page are not
    // hidden with the pages.
    if (QWidget *panel = m_host.ClientPanel())
        for (TChildForm *other : panel->findChildren<TChildForm *>(QString(), Qt::FindDirectChildrenOnly))
            if (other != page)
                other->hide();
    page->show();
    // The widgets just shown ask for their paint by events of their own, which would come after the
    // paint of the space the other pages left: the page would be painted twice.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    page->raise();
    if (page->isVisible())
        page->setFocus();
}

// The finance centre offers its close button only when there is a page to go back to.
void TMainCtrl::UpdateCloseButton(const QString &className)
{
    if (!m_currentPage || className.compare(FinanceCenterFm, Qt::CaseInsensitive) != 0)
        return;
    // The button is known by either of two names, and the first one found is set. Position 0 is
    // the first entry of the trail, with nothing before it, so the button is hidden there.
    for (const char *name : {"sbClose", "btnClose"})
        if (auto *button = m_currentPage->findChild<QAbstractButton *>(QLatin1String(name))) {
            button->setVisible(m_trail.Position() != 0);
            return;
        }
}

void TMainCtrl::ReShow(const QString &className, int id)
{
    ShowPage(className, id, -1, true);
    NoteOtherPrograms();
    if (TChildForm *page = m_currentPage) {
        // The shared page is filled again in any case, because its id may have changed. Another
        // page is filled only when it is older than the last change: a stamp of 7 against a count
        // of 9 refreshes it, 9 against 9 does not.
        if (page->IsShared || page->RefreshStamp < ChangeCount())
            page->RefreshData();
        // The refresh may have closed the page, and then there is nothing left to present.
        if (m_currentPage)
            PresentWhenReady(page);
    }
    UpdateTitle();
}

void TMainCtrl::RefreshCurrentPage()
{
    if (m_currentPage && !m_currentPage->IsShared)
        m_currentPage->RefreshData();
    UpdatePrintButton();
}

void TMainCtrl::NoteOtherPrograms()
{
    // The balance cache follows by itself; the pages follow ChangeCount.
    FollowOtherConnections();
    const TDBConnect *shared = SharedConnection();
    const quint64 version = BookIsOpen() && shared ? shared->DataVersion() : 0;
    // Version 0 stands for no open book or no connection and is not remembered. An unchanged
    // version means no new saves to pass on.
    if (version == 0 || version == m_seenDataVersion)
        return;
    m_seenDataVersion = version;
    IncChangeCount();
    // The raised count is kept as a mark. If it went from 40 to 41, a page stamped 40 predates the
    // other program's save and one stamped 41 already includes it.
    m_othersWroteAt = ChangeCount();
}

void TMainCtrl::FollowOtherPrograms()
{
    if (m_busy || !BookIsOpen())
        return;
    NoteOtherPrograms();
    TChildForm *page = m_currentPage;
    // Reports and the shared page are not refreshed behind the user's back, and a page filled
    // since the last foreign save has nothing to gain.
    if (!page || page->IsReport || page->IsShared || page->RefreshStamp >= m_othersWroteAt)
        return;
    // A refresh would overwrite input not yet saved or change the page under an open dialog. The
    // mark in m_othersWroteAt stays, so a later call finds the page still out of date and
    // refreshes it then.
    if (page->HoldsUnsavedInput() || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    FlagScope busy(m_busy);
    page->RefreshData();
    UpdatePrintButton();
}

void TMainCtrl::UpdatePrintButton()
{
    m_host.SetCanPrint(m_currentPage && m_currentPage->GetCanPrint());
}

bool TMainCtrl::BookIsOpen() const
{
    return m_book->IsOpen();
}

void TMainCtrl::UpdateTitle(const QString &pageTitle)
{
    if (!BookIsOpen()) {
        m_host.SetTitle(ProductCaption.toString());
        return;
    }
    // A caller can pass a title the page itself may not give yet, as RenameAccountPage does;
    // otherwise the current page is asked.
    const QString title = pageTitle.isEmpty() ? titleOf(m_currentPage) : pageTitle;
    const QFileInfo book(m_book->BookFile);
    const bool inDataFolder = QDir::cleanPath(book.absolutePath())
                                  .compare(QDir::cleanPath(Settings().GetDataPath()), Qt::CaseInsensitive) == 0;
    // A book in the data folder is named by its file title; one from elsewhere is shown with its
    // whole path, so that books of the same name can be told apart.
    const QString bookText = inDataFolder ? ExtractFileTitle(m_book->BookFile) : m_book->BookFile;
    // One arg() call with all three texts fills the places in a single pass, so a percent sign
    // with a digit in a path or title is not taken for a place.
    m_host.SetTitle(QStringLiteral("%1 - %2 - [%3]").arg(ProductCaption.toString(), bookText, title));
}

// --- Closing pages and the navigation bar ------------------------------------------------------

bool TMainCtrl::PageClosed(int pageCode, int pageId, bool showNext)
{
    const int position = m_cache.IndexOfCode(pageCode, pageId, false);
    if (position < 0)
        return false;
    // The closing page has agreed to go: it is not asked again when the next page is shown.
    if (m_cache.GetPage(position) == m_currentPage) {
        m_currentPage = nullptr;
        NoteActivePage(QString());
    }
    QString className;
    // The class name comes back from the cache, and the bar and the trail below are cleaned with
    // it, so the removal has to come first.
    m_cache.RemoveByCode(pageCode, pageId, className, false, showNext);
    // Only these three classes have bars made for a single page. The fixed bars stay when their
    // page closes.
    if (TViewBarList *bar = ViewBar())
        for (const QString &own : {CashRegisterFm, FixedAcctRegisterFm, NavigateFm})
            if (className.compare(own, Qt::CaseInsensitive) == 0)
                bar->RemoveBar(pageCode, pageId, false);
    m_trail.Remove(className, pageId, false);
    if (!showNext)
        return true;
    // With an empty cache the finance centre takes over. Otherwise the page at the cache's
    // position is shown, as a normal visit that enters the trail.
    if (m_cache.Position() < 0)
        return ShowPage(FinanceCenterFm, 0, 0, false);
    QString nextClass;
    int nextId = 0;
    m_cache.GetEntry(m_cache.Position(), nextClass, nextId);
    return ShowPage(nextClass, nextId, -1, false);
}

void TMainCtrl::ViewBarChange(const QString &className, int innerNum, bool &cancel)
{
    // Two bars name classes that have no page of their own: one starts the new account guide, the
    // other returns to the last register. They are caught before ShowPage, and cancel becomes true
    // when nothing came of the choice.
    if (className.compare(GuideMainFrm, Qt::CaseInsensitive) == 0)
        cancel = NewAccountGuide(true) == 0;
    else if (className.compare(CategoryRegisterFm, Qt::CaseInsensitive) == 0)
        cancel = !ShowLastView();
    else
        cancel = !ShowPage(className, innerNum, -1, false);
}

void TMainCtrl::BuildViewBar()
{
    TViewBarList *bar = ViewBar();
    if (!bar)
        return;
    // Clearing first keeps the bars of an earlier book, its registers included, out of the new
    // bar.
    bar->ClearBars();
    for (const BarRow &row : ViewBarRows)
        bar->AddBar(row.Parent, row.BarNo, QString::fromUtf16(row.Caption), 0, QString::fromUtf16(row.ClassName));
}

bool TMainCtrl::GoBack()
{
    const bool moved = m_trail.Back();
    // ReShow sets the title but not the print button, so the button is brought up to date here,
    // also after a refused move.
    UpdatePrintButton();
    return moved;
}

bool TMainCtrl::GoForward()
{
    const bool moved = m_trail.Forward();
    UpdatePrintButton();
    return moved;
}

bool TMainCtrl::GoToHistory(int position)
{
    return m_trail.GoTo(position);
}

QList<TTrailItem> TMainCtrl::GetBackList() const
{
    return TrailList(-1);
}

QList<TTrailItem> TMainCtrl::GetForwardList() const
{
    return TrailList(1);
}

// The trail's entries from the position outwards (step -1 back, 1 forward) that have a cached page.
// Looking them up leaves the cache's order as it is.
QList<TTrailItem> TMainCtrl::TrailList(int step) const
{
    QList<TTrailItem> list;
    // From position 3, step -1 visits 2, 1 and 0, nearest first. Entries skipped for want of a
    // page do not count towards the limit, and each item keeps its true trail position for
    // GoToHistory.
    for (int p = m_trail.Position() + step; p >= 0 && p < m_trail.Count() && list.size() < TrailListMax; p += step) {
        const int position = m_cache.IndexOf(m_trail.GetName(p), m_trail.GetId(p));
        if (TChildForm *page = m_cache.GetPage(position))
            list.push_back({titleOf(page), p});
    }
    return list;
}

bool TMainCtrl::ShowLastView()
{
    // In "TCashRegisterFm|12" the bar is at index 15: the 15 characters before it are the class,
    // the rest is the id. Without a bar or a whole number after it, there is no last register and
    // the guide for a new account opens.
    const qsizetype bar = LastNavigation.indexOf(QLatin1Char('|'));
    const QString idText = bar < 0 ? QString() : LastNavigation.mid(bar + 1);
    if (bar < 0 || !IsInteger(idText))
        return NewAccountGuide(true) > 0;
    return ShowPage(LastNavigation.left(bar), idText.toInt(), 0, false);
}

TMainCtrl::THomeChoice TMainCtrl::HomePageChoice()
{
    QString name;
    int id = 0;
    bool isRegister = false;
    if (BookIsOpen() && BusiSetting())
        BusiSetting()->GetDefaultPage(name, id, isRegister);
    if (name.trimmed().isEmpty())
        return {FinanceCenterFm, 0, 0};
    TLbQuery accounts;
    // The stored register may belong to an account deleted since. The finance centre is opened
    // then, instead of a register without an account.
    if (isRegister && !accounts.RecordExists(QStringLiteral("select ID from TBStdAcct where ID=?"), {id}))
        return {FinanceCenterFm, 0, -1};
    return {name, id, -1};
}

bool TMainCtrl::ShowHomePage()
{
    const THomeChoice home = HomePageChoice();
    return ShowPage(home.ClassName, home.Id, home.Page, false);
}

void TMainCtrl::PrepareHomePage()
{
    DiscardPreparedPage();
    const THomeChoice home = HomePageChoice();
    const TPageClass *pageClass = m_registry.Find(home.ClassName);
    // The shared page is left out because DiscardPreparedPage deletes what was prepared, while
    // m_navigatePage would still hold it. A page already cached needs no preparing.
    if (!pageClass || home.Id < 0 || isNavigate(home.ClassName) || m_cache.Find(home.ClassName, home.Id, false) >= 0)
        return;
    QString title;
    m_prepared = {CreatePage(*pageClass, home.ClassName, home.Id, title), home.ClassName, home.Id, title};
}

TChildForm *TMainCtrl::TakePreparedPage(const QString &className, int id, QString &title)
{
    // A request for another page leaves the prepared one waiting. CreatePage may also have failed,
    // and then there is no page to take.
    if (!m_prepared.Page || m_prepared.Id != id || m_prepared.ClassName.compare(className, Qt::CaseInsensitive) != 0)
        return nullptr;
    title = m_prepared.Title;
    TChildForm *page = m_prepared.Page;
    // Emptying the record hands the page over to the caller, so that a later DiscardPreparedPage
    // does not delete a page in use.
    m_prepared = {};
    return page;
}

void TMainCtrl::DiscardPreparedPage()
{
    delete m_prepared.Page.data();
    m_prepared = {};
}

void TMainCtrl::ChangeColorScheme(const QString &fileName)
{
    if (!AppColorScheme || !AppColorScheme->LoadFromFile(fileName))
        return;
    m_host.ApplyColors();
    // Cache entries can stand without a page; they are passed over and get their colours from
    // CreatePage when the page is made.
    for (int i = 0; i < m_cache.Count(); ++i)
        if (TChildForm *page = m_cache.GetPage(i))
            page->ApplyColorScheme(m_cache.At(i).PageCode);
    if (QWidget *panel = m_host.ClientPanel())
        panel->update();
}

// --- Books -------------------------------------------------------------------------------------

bool TMainCtrl::LoadBook(const QString &path, bool skipCheck)
{
    return OpenBookFile(path, skipCheck, THomePage::Now);
}

bool TMainCtrl::StartBook(const QString &path)
{
    return OpenBookFile(path, false, THomePage::Later);
}

bool TMainCtrl::OpenBookFile(const QString &path, bool skipCheck, THomePage home)
{
    if (path.isEmpty())
        return false;
    const QString file = ExpandLongPath(path);
    // The book already open counts as opened: its pages stay as they are and no password is asked.
    // The paths are compared as absolute paths without regard to case.
    if (BookIsOpen() && QFileInfo(m_book->BookFile).absoluteFilePath().compare(QFileInfo(file).absoluteFilePath(),
                                                                               Qt::CaseInsensitive) == 0)
        return true;
    if (m_currentPage && !m_currentPage->GetCanClose())
        return false;

    // Unlocks the bar at every way out of this method, exceptions included. UnloadBook leaves the
    // bar locked when it succeeds, so without this it would stay locked under the new book.
    struct Unlock {
        TViewBarList *bar;
        ~Unlock()
        {
            if (bar)
                bar->SetLock(false);
        }
    } unlockBar{ViewBar()};
    m_host.LockShell();
    TBusyCursor cursor;

    QString password;
    // The password is checked while the old book is still open, so a failed check costs nothing:
    // the old book gets its shell and its recent mark back. With no book open the shell stays
    // locked.
    if (!skipCheck && m_book->CanOpenBook(file, password) != 0) {
        m_host.ClearRecentMarks();
        if (BookIsOpen()) {
            m_host.UnlockShell();
            m_host.AddRecentBook(m_book->BookFile);
        }
        return false;
    }
    if (!UnloadBook())
        return false;
    try {
        if (m_book->OpenBook(file, password) != 0)
            return false;
        // A new number for each opening lets the timer steps queued by an earlier one recognise
        // that they are out of date.
        ++m_openings;
        // Only saves made from now on are another program's.
        m_seenDataVersion = SharedConnection() ? SharedConnection()->DataVersion() : 0;
        m_othersWroteAt = 0;
        m_homePageQueued = false;
        if (!UpgradeOldBook())
            return false;
        // The fixed bars come before the stored pages, because building them clears the bar and
        // would wipe what restoring had put there.
        BuildViewBar();
        if (Settings().KeepOpenWindows())
            RestoreOpenPages();
        LastNavigation = m_book->GetLastRegisterAcct();
        m_host.AddRecentBook(file);
        // The delayed way unlocks the shell with the book's title before there is a home page, and
        // returns true without waiting for it.
        if (home == THomePage::Later) {
            UpdateTitle();
            m_host.UnlockShell();
            QueueHomePage();
            return true;
        }
        ShowHomePageOrTitle();
        m_host.UnlockShell();
        return true;
    } catch (const std::exception &e) {
        FailOpening(e);
        return false;
    }
}

// The stored pages are made behind the home page, hidden; none of their bars stays highlighted, so
// that a click on any of them shows its page.
void TMainCtrl::RestoreOpenPages()
{
    m_cache.RestoreOpenPages(*m_book);
    if (TViewBarList *bar = ViewBar())
        bar->ClearSelection();
}

// Whatever opened is closed again: the shell stays locked without a book.
void TMainCtrl::FailOpening(const std::exception &e)
{
    ShowErrorMsg(QStringLiteral("不能打开账簿：%1").arg(QString::fromUtf8(e.what())), QStringLiteral("E_00001"));
    UnloadBook(true);
}

// The home page is made in one step and filled and shown in the next, so that neither keeps the
// window from answering for long. Each step waits for a timer, not for a posted call: posted calls
// run ahead of the timers and input that are already due, a timer after them.
void TMainCtrl::QueueHomePage()
{
    // The pages restored by the opening are current but hidden: only a page shown since then counts
    // as one the user opened.
    const auto step = [this, shown = m_presentations](quint64 opening, auto run) {
        // The controller is the timer's context, so a step still waiting when the controller is
        // destroyed does not run.
        QTimer::singleShot(1, this, [this, opening, shown, run] {
            // A step of an earlier opening leaves at once and touches neither the prepared page
            // nor the flag, since both now belong to the newer opening.
            if (opening != m_openings)
                return;
            // A page the user opened meanwhile stays.
            if (!BookIsOpen() || m_presentations != shown) {
                DiscardPreparedPage();
                m_homePageQueued = false;
                return;
            }
            // A failure is caught here because no caller is left on the stack to catch it; it
            // closes the book just as a failure inside OpenBookFile does.
            try {
                run();
            } catch (const std::exception &e) {
                DiscardPreparedPage();
                m_homePageQueued = false;
                FailOpening(e);
            }
        });
    };
    m_homePageQueued = true;
    // The second step is queued from within the first, so it waits until the page is made and is
    // not queued at all if making it throws.
    step(m_openings, [this, step, opening = m_openings] {
        PrepareHomePage();
        step(opening, [this] {
            m_homePageQueued = false;
            ShowHomePageOrTitle();
            // Removes the prepared page if the showing did not take it, for instance because the
            // current page refused to go. A page that was taken is no longer in the record.
            DiscardPreparedPage();
        });
    });
}

// A home page that cannot be shown leaves the title to the book.
void TMainCtrl::ShowHomePageOrTitle()
{
    if (!ShowHomePage())
        UpdateTitle();
}

bool TMainCtrl::UnloadBook(bool force)
{
    TBusyCursor cursor;
    TViewBarList *bar = ViewBar();
    m_host.LockShell();
    if (bar)
        bar->SetLock(true);
    m_host.ClearRecentMarks();
    if (BookIsOpen()) {
        // The pages are asked before the book is closed, so a refusal can still leave everything
        // open. The shell, the bar and the recent mark, changed above, are put back in that case.
        if (!m_cache.SaveOpenPages(*m_book, force)) {
            // A page refused: the book stays open with its pages.
            if (bar)
                bar->SetLock(false);
            m_host.AddRecentBook(m_book->BookFile);
            m_host.UnlockShell();
            return false;
        }
        m_book->CloseBook();
    }
    // A page prepared for the closed book must not be picked up by the next one. On success the
    // shell and the bar stay locked, and unlocking them is left to whoever opens a book.
    DiscardPreparedPage();
    // The trail named pages of the book that is gone.
    m_trail.Clear();
    UpdateTitle();
    if (bar)
        bar->ClearBars();
    return true;
}

bool TMainCtrl::UpgradeOldBook()
{
    return TOldBookUpgrade(*this, m_host, *m_book).Run();
}

// --- Accounts and pick lists -------------------------------------------------------------------

void TMainCtrl::GetRegisterClassName(int acctType, QString &className)
{
    // Kinds 1 to 4 share the cash register page and 5 has the fixed account one. Any other kind
    // leaves className as it was, so callers start with an empty name.
    if (acctType >= 1 && acctType <= 4)
        className = CashRegisterFm;
    else if (acctType == 5)
        className = FixedAcctRegisterFm;
}

std::unique_ptr<IAccountWizard> TMainCtrl::CreateAccountWizard(int acctType)
{
    IEntryServices *entry = EntryServices();
    if (!entry || acctType < 1 || acctType > 5)
        return nullptr;
    // The kinds start at 1 and the table at 0: kind 5 takes entry 4.
    return entry->CreateAccountWizard(QString::fromUtf16(AccountWizards[acctType - 1]));
}

int TMainCtrl::NewAccount(int acctType, int mode, bool showRegister)
{
    std::unique_ptr<IAccountWizard> wizard = CreateAccountWizard(acctType);
    if (!wizard)
        return 0;
    const int id = wizard->Execute(mode);
    // The wizard is freed before its account's register is shown, so the two do not exist side by
    // side.
    wizard.reset();
    if (showRegister && id > 0) {
        QString className;
        GetRegisterClassName(acctType, className);
        // The account already exists at this point. A register that cannot be shown therefore does
        // not change the result, and the caller still gets the new id.
        try {
            ShowPage(className, id, 0, false);
        } catch (const std::exception &) {
        }
    }
    return id;
}

int TMainCtrl::NewAccountGuide(bool showRegister)
{
    IEntryServices *entry = EntryServices();
    int kind = 1;
    int mode = 0;
    // The chooser fills in kind and mode. A cancelled choice gives 0, the same answer as when no
    // wizard can be made.
    if (!entry || !entry->ChooseAccountKind(kind, mode))
        return 0;
    return NewAccount(kind, mode, showRegister);
}

void TMainCtrl::FillAccountList(TObjectStrings &list, unsigned typeMask)
{
    FillAcctStrings(typeMask, 3, list, 3);
}

void TMainCtrl::CloseAccountPage(int acctId, int acctType)
{
    QString className;
    GetRegisterClassName(acctType, className);
    const int position = m_cache.IndexOf(className, acctId);
    TChildForm *page = m_cache.GetPage(position);
    if (!page)
        return;
    // The page leaves the cache, the bar and the trail before it is freed below, so none of them
    // keeps hold of it. With showNext false no other page comes up in its place.
    PageClosed(page->PageCode, acctId, false);
    THistory::FreePage(page);
}

void TMainCtrl::RenameAccountPage(int acctId, int acctType, const QString &newName)
{
    QString className;
    GetRegisterClassName(acctType, className);
    TChildForm *page = m_cache.GetPage(m_cache.IndexOf(className, acctId));
    if (!page)
        return;
    if (TViewBarList *bar = ViewBar())
        bar->SetItemText(bar->FindBar(page->PageCode, acctId, false), QStringLiteral("  ") + newName);
    // The new name is passed on directly, so the title does not depend on the page having read it
    // already.
    if (page == m_currentPage)
        UpdateTitle(newName);
}

int TMainCtrl::NewTransaction(int transType)
{
    IEntryServices *entry = EntryServices();
    if (!entry)
        return -1;
    // The current page's id is offered as the account of the new transaction; 0 stands for no
    // account.
    const int acctId = m_currentPage && m_currentPage->PageId > 0 ? m_currentPage->PageId : 0;
    return entry->NewTransaction(transType, acctId, 0, 0);
}

bool TMainCtrl::AddNewItem(const QString &kind, int &newId)
{
    IEntryServices *entry = EntryServices();
    if (!entry)
        return false;
    const auto is = [&](const char *name) { return kind.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    // The three kinds of persons share one dialog call and differ in its argument. An unknown kind
    // returns false and leaves newId untouched, as does a missing entry service.
    if (is("Currency"))
        newId = entry->AddCurrency();
    else if (is("Family"))
        newId = entry->AddPerson(0);
    else if (is("Institution"))
        newId = entry->AddPerson(2);
    else if (is("Person"))
        newId = entry->AddPerson(1);
    else if (is("Category"))
        newId = entry->ShowCategoryDialog(-1);
    else
        return false;
    return newId > 0;
}

bool TMainCtrl::AddNewToDropDown(const QString &kind, int &newId, TLBDropDownList &list)
{
    if (!AddNewItem(kind, newId))
        return false;
    TDicTableList *dictionaries = DicTableList();
    if (!dictionaries)
        return false;
    const auto is = [&](const char *name) { return kind.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    // Currencies and categories have tables of their own; family, institution and person all fill
    // the list from the person table in the last branch.
    if (is("Currency")) {
        FillDropDownList(dictionaries->GetTransObjectDicTable().Currencies, list);
    } else if (is("Category")) {
        TCategoryDicTable &categories = dictionaries->GetCategoryDicTable();
        categories.Filter.Flag1 = 3;
        categories.Filter.GroupText = QStringLiteral(",0,");
        categories.FilterOn = true;
        FillDropDownList(categories, list);
    } else {
        FillDropDownList(dictionaries->GetPersonDicTable(), list);
    }
    // The new item may exist and still be absent from the list, for example a category that the
    // filter leaves out. Only an item that can be selected counts as success.
    return list.IndexOfKey(newId) >= 0;
}

int TMainCtrl::AddNewAccount(TLBDropDownList &list, bool showRegister)
{
    const int id = NewAccountGuide(showRegister);
    if (id <= 0)
        return 0;
    if (TDicTableList *dictionaries = DicTableList())
        FillDropDownList(dictionaries->GetAcctDicTable(), list);
    // Three answers are possible: 0 when no account was made, -1 when it was made but is not in
    // the list, and otherwise its id.
    return list.IndexOfKey(id) >= 0 ? id : -1;
}

int TMainCtrl::AddNewAccountOfKind(TLBDropDownList &list, int acctType, bool showRegister, int mode)
{
    const int id = NewAccount(acctType, mode, showRegister);
    // The list is filled again even when the wizard made nothing, and the wizard's answer is
    // returned without checking that the list holds it.
    if (TDicTableList *dictionaries = DicTableList())
        FillDropDownList(dictionaries->GetAcctDicTable(), list);
    return id;
}
