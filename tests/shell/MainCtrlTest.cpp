/*
 * Drives a TMainCtrl through a test host and checks that the current page, the page cache, the
 * selected bar and the history trail stay in step. Each test asks for pages by class name and id,
 * clicks bars or moves along the trail, then reads the outcome from the controller, the host's
 * recorded state and the counters of the test pages. The change count and LastNavigation live
 * outside the fixture, so they are reset around each test. Refresh expectations build on that
 * count: raising it makes cached pages stale. Where posted events or deferred deletions matter, a
 * test must flush them before it looks at the result.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>

#include "ShellTestSupport.h"
#include "MainCtrlTestSupport.h"
#include "controls/ColorScheme.h"
#include "store/ChangeCount.h"
#include "store/MessageBox.h"
#include "store/Utils.h"

using namespace pages;

namespace {

// Holds one controller with its host in f, built afresh for each test as Google Test creates a new
// fixture object every time. SetUp builds the view bar before any page is shown, because
// BarFollows and Click depend on its nodes.
class MainCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetChangeCount(1);
        LastNavigation.clear();
        f.ctrl->BuildViewBar();
    }
    void TearDown() override
    {
        LastNavigation.clear();
        SetChangeCount(0);
    }

    // Fixes the last two ShowPage arguments, so tests vary only the class name and the id.
    bool Show(const QString &className, int id = 0) { return f.ctrl->ShowPage(className, id, -1, false); }
    // Whether the bar selected stands for the page shown now.
    ::testing::AssertionResult BarFollows(const QString &className, int id)
    {
        const TBarNode node = f.SelectedBar();
        // The bar node keeps its class name in upper case, so the mixed-case name is raised before
        // comparing. The id must match too, since two registers share a class and differ only in
        // InnerNum.
        if (node.ClassType == className.toUpper() && node.InnerNum == id)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "selected bar " << node.ClassType.toStdString() << "/" << node.InnerNum;
    }
    // Sends a mouse click to the centre of the item, so the bar's own handling is tested as well.
    // The argument is a position, not a bar number. Opening a register inserts a bar and shifts
    // those after it, so callers look the position up again before each click.
    void Click(int barIndex)
    {
        QTest::mouseClick(f.host.bar->viewport(), Qt::LeftButton, {}, f.host.bar->ItemRect(barIndex).center());
    }
    // Turns a bar number and inner id into a position; -1 means there is no such bar.
    int BarIndexOf(int barNo, int inner = 0) const { return f.host.bar->FindBar(barNo, inner, false); }

    CtrlFixture f;
};

} // namespace

TEST_F(MainCtrlTest, ShowPageRefusesWhatItCannotShow)
{
    ASSERT_TRUE(Show(CategoryList));
    CtrlTestPage *list = f.Current();
    const struct {
        QString className;
        int id;
    } refused[] = {
        {QStringLiteral("TPlanListFm"), 0},     // not registered
        {QString(), 0},                         // no name
        {CashRegister, -1},                     // a negative id
        {QStringLiteral("TOnLineCenterFm"), 0}, // registered, but no page factory given
    };
    // The old state is checked after every refusal, so a request that fails halfway and leaves a
    // cache entry or a moved selection shows up under its own class name.
    for (const auto &c : refused) {
        SCOPED_TRACE(c.className.toStdString());
        EXPECT_FALSE(Show(c.className, c.id));
        EXPECT_EQ(f.ctrl->CurrentPage(), list);
        EXPECT_EQ(f.ctrl->PageCache().Count(), 1);
        EXPECT_TRUE(BarFollows(CategoryList, 0));
    }
    EXPECT_EQ(f.CreatedCount(CashRegister), 0);
    EXPECT_TRUE(list->isVisible());
}

TEST_F(MainCtrlTest, OneRegisterKeepsOnePageAndOneBarWhateverTheOrder)
{
    ASSERT_TRUE(Show(CashRegister, 7));
    EXPECT_TRUE(BarFollows(CashRegister, 7));
    // The bar text puts two spaces before the title; the trail lists return the same kind of title
    // without them.
    EXPECT_EQ(f.host.bar->ItemText(f.host.bar->ItemIndex()), QStringLiteral("  账户7"));
    ASSERT_TRUE(Show(CategoryList));
    EXPECT_TRUE(BarFollows(CategoryList, 0));
    ASSERT_TRUE(Show(CashRegister, 7));
    EXPECT_TRUE(BarFollows(CashRegister, 7));
    // Three showings made two pages: register 7 was found again in the cache, so its second
    // showing added neither a page nor a bar numbered 22.
    EXPECT_EQ(f.CreatedCount(CashRegister), 1);
    EXPECT_EQ(f.ctrl->PageCache().Count(), 2);
    EXPECT_EQ(f.BarsOf(22), 1);

    ASSERT_TRUE(Show(CashRegister, 8));
    EXPECT_TRUE(BarFollows(CashRegister, 8));
    EXPECT_EQ(f.BarsOf(22), 2);
    // The second register follows the first under "记账", after its last child.
    const int parent = BarIndexOf(2);
    EXPECT_EQ(f.host.bar->GetBarNode(parent + 1).BarNo, 21);
    EXPECT_EQ(f.host.bar->GetBarNode(parent + 2).InnerNum, 7);
    EXPECT_EQ(f.host.bar->GetBarNode(parent + 3).InnerNum, 8);
    EXPECT_EQ(f.host.bar->GetBarNode(parent + 3).ParentNo, 2);
    EXPECT_EQ(f.Last(CashRegister)->PageCode, 22);
    EXPECT_EQ(f.Last(CashRegister)->PageId, 8);
    EXPECT_EQ(f.Last(CashRegister)->MainWnd.data(), f.ctrl.get());
    // Showing a page stores its class name and id joined by a bar sign, the form that ShowLastView
    // reads back.
    EXPECT_EQ(LastNavigation, QStringLiteral("TCashRegisterFm|8"));
}

TEST_F(MainCtrlTest, SwitchingShowsOnePageDockedInTheClientPanel)
{
    ASSERT_TRUE(Show(CategoryList));
    CtrlTestPage *list = f.Current();
    list->CanPrintIt = true;
    ASSERT_TRUE(Show(YearReport));
    CtrlTestPage *report = f.Current();
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(report->isVisible());
    EXPECT_EQ(report->parentWidget(), f.host.client);
    DeliverPosted(); // the layout places the page
    EXPECT_EQ(report->geometry(), f.host.client->rect());
    EXPECT_FALSE(f.host.canPrint);
    // Read while the report is already up, so the increase of one checked below belongs to the
    // switch back to the list alone.
    const int wheelClears = f.host.wheelClears; // a report keeps its wheel zoom
    ASSERT_TRUE(Show(CategoryList));
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(report->isVisible());
    EXPECT_TRUE(f.host.canPrint);
    EXPECT_EQ(f.host.wheelClears, wheelClears + 1);
    EXPECT_EQ(f.host.title, ProductCaption.toString()); // no book open
}

TEST_F(MainCtrlTest, AnEmptyTitleDropsThePageButNeverTheSharedOne)
{
    ASSERT_TRUE(Show(CategoryList));
    f.Register(PersonList, QString());
    // The title is judged on the finished page, so the page is created once and then dropped: the
    // created count is 1 while the last page is null.
    EXPECT_FALSE(Show(PersonList));
    EXPECT_EQ(f.CreatedCount(PersonList), 1);
    EXPECT_EQ(f.Last(PersonList), nullptr); // freed
    EXPECT_EQ(f.ctrl->CurrentPage(), f.Last(CategoryList));

    f.Register(Navigate, QString(), [](CtrlTestPage &p) { p.IsShared = true; });
    EXPECT_FALSE(Show(Navigate, 3));
    ASSERT_NE(f.Last(Navigate), nullptr); // the shared page stays
    // Giving the surviving instance a title is enough for the same request to succeed. The created
    // count stays at 1, and the cache ends with the list and this page.
    f.Last(Navigate)->Title = QStringLiteral("导航");
    EXPECT_TRUE(Show(Navigate, 3));
    EXPECT_EQ(f.CreatedCount(Navigate), 1);
    EXPECT_EQ(f.ctrl->PageCache().Count(), 2);
}

TEST_F(MainCtrlTest, TheNavigatePageIsOneSharedInstanceInAnyCase)
{
    ASSERT_TRUE(Show(Navigate, 3));
    CtrlTestPage *shared = f.Current();
    EXPECT_EQ(shared->Refreshes, 1);
    EXPECT_TRUE(BarFollows(Navigate, 3));
    // The name differs from the registered one only in case and must lead to the same object. That
    // object just takes the new id, while the bar gets a separate node for each id: 3 and 5 make
    // two bars numbered 15.
    ASSERT_TRUE(Show(QStringLiteral("TNAVIGATEFM"), 5));
    EXPECT_EQ(f.Current(), shared);
    EXPECT_EQ(shared->PageId, 5);
    EXPECT_TRUE(BarFollows(Navigate, 5));
    ASSERT_TRUE(Show(QStringLiteral("tnavigatefm"), 3));
    EXPECT_EQ(shared->PageId, 3);
    EXPECT_TRUE(BarFollows(Navigate, 3));
    EXPECT_EQ(f.CreatedCount(Navigate), 1);
    EXPECT_EQ(f.BarsOf(15), 2);
    EXPECT_EQ(shared->Refreshes, 3); // the shared page refreshes at every showing
}

TEST_F(MainCtrlTest, APageThatRefusesToBeLeftStays)
{
    ASSERT_TRUE(Show(CategoryList));
    ASSERT_TRUE(Show(PersonList));
    CtrlTestPage *persons = f.Current();
    // An answer of -1 refuses the hiding. Both ShowPage and GoBack must ask before they change
    // anything, which is why no register page has been created afterwards.
    persons->HideAnswer = -1;
    EXPECT_FALSE(Show(CashRegister, 7));
    EXPECT_FALSE(f.ctrl->GoBack());
    EXPECT_EQ(f.ctrl->CurrentPage(), persons);
    EXPECT_TRUE(persons->isVisible());
    EXPECT_EQ(f.CreatedCount(CashRegister), 0);
    EXPECT_TRUE(BarFollows(PersonList, 0));
    // Positions count from 0: the list is at 0 and the persons page at 1, and neither refused move
    // shifted that.
    EXPECT_EQ(f.ctrl->Trail().Position(), 1);

    persons->HideAnswer = 0;
    EXPECT_TRUE(Show(CashRegister, 7));
}

TEST_F(MainCtrlTest, ShowingAnotherPageDuringARefreshIsRefused)
{
    // Both flags start at the opposite of what is expected, so the test also fails if the refresh
    // callback does not run at all.
    bool nested = true;
    bool busyInside = false;
    ASSERT_TRUE(Show(PersonList));
    // The callbacks capture the test's locals by reference, so this page may refresh only while
    // the test body is running.
    f.ctrl->SetPageFactory(CategoryList, [&]() -> TChildForm * {
        auto *page = new CtrlTestPage(QStringLiteral("收支分类"));
        page->OnRefresh = [&] {
            busyInside = f.ctrl->Busy();
            nested = f.ctrl->ShowPage(CashRegister, 7, -1, false);
        };
        return page;
    });
    ASSERT_TRUE(Show(CategoryList));
    EXPECT_TRUE(busyInside);
    EXPECT_FALSE(nested);
    EXPECT_FALSE(f.ctrl->Busy());
    // The persons page and the list; the refused nested request left nothing in the cache.
    EXPECT_EQ(f.ctrl->PageCache().Count(), 2);
}

TEST_F(MainCtrlTest, AStalePageRefreshesWhenShownButAReportBuiltBeforeDoesNot)
{
    ASSERT_TRUE(Show(YearReport));
    CtrlTestPage *report = f.Current();
    EXPECT_EQ(report->Refreshes, 1); // never built: built now
    ASSERT_TRUE(Show(CategoryList));
    CtrlTestPage *list = f.Current();
    ASSERT_TRUE(Show(YearReport));
    EXPECT_EQ(report->Refreshes, 1); // nothing changed
    // Makes both cached pages stale. The list refreshes as it is shown and goes from 1 to 2, while
    // the report stays at 1 and is sent a delayed-refresh message instead, which arrives once
    // posted events are delivered.
    IncChangeCount();
    ASSERT_TRUE(Show(CategoryList));
    EXPECT_EQ(list->Refreshes, 2);
    ASSERT_TRUE(Show(YearReport));
    DeliverPosted();
    EXPECT_EQ(report->Refreshes, 1);
    EXPECT_EQ(report->Messages.count(CM_DELAYREFRESH), 1);
}

TEST_F(MainCtrlTest, ClosingThePageShowsTheOneBeforeItAndDropsItsBarAndTrail)
{
    ASSERT_TRUE(Show(CashRegister, 7));
    // A QPointer turns null when its object is destroyed, so the deletion can be checked without
    // touching a dangling pointer.
    QPointer<CtrlTestPage> register7 = f.Current();
    ASSERT_TRUE(Show(CategoryList));
    ASSERT_TRUE(Show(CashRegister, 8));
    QPointer<CtrlTestPage> register8 = f.Current();

    ASSERT_TRUE(register8->close());
    CtrlFixture::FlushDeletes();
    EXPECT_TRUE(register8.isNull());
    EXPECT_EQ(f.ctrl->CurrentPage(), f.Last(CategoryList));
    EXPECT_TRUE(f.Last(CategoryList)->isVisible());
    EXPECT_TRUE(BarFollows(CategoryList, 0));
    EXPECT_EQ(BarIndexOf(22, 8), -1);
    // The trail held register 7, the list and register 8. Closing register 8 removes its entry as
    // well, so going forward cannot lead to a page that is gone.
    EXPECT_EQ(f.ctrl->Trail().Count(), 2); // register 7, the list
    EXPECT_FALSE(f.ctrl->Trail().CanGoForward());

    // A page closed in the middle of the cache: the page after it comes next.
    ASSERT_TRUE(Show(PersonList)); // cache: register 7, list, persons
    // The code is copied first because the second PageClosed call needs it after the page has left
    // the cache.
    const int listCode = f.Last(CategoryList)->PageCode;
    EXPECT_TRUE(f.ctrl->PageClosed(listCode, 0, true));
    EXPECT_EQ(f.ctrl->CurrentPage(), f.Last(PersonList));
    EXPECT_FALSE(f.ctrl->PageClosed(listCode, 0, true)); // no such page any more

    // The last page closed: the finance centre.
    ASSERT_TRUE(f.Last(PersonList)->close());
    EXPECT_EQ(f.ctrl->CurrentPage(), register7);
    // This empties the cache. The test has not shown the finance centre before, so the controller
    // must create it here by itself.
    ASSERT_TRUE(register7->close());
    EXPECT_EQ(f.ctrl->CurrentPage(), f.Last(FinanceCenter));
    EXPECT_TRUE(BarFollows(FinanceCenter, 0));
    EXPECT_EQ(f.BarsOf(22), 0);
}

TEST_F(MainCtrlTest, APageThatRefusesToCloseStaysWithItsBar)
{
    ASSERT_TRUE(Show(CashRegister, 7));
    CtrlTestPage *page = f.Current();
    // A non-zero answer makes close() return false; the page must then keep its bar and its cache
    // entry.
    page->AskCloseAnswer = 1;
    EXPECT_FALSE(page->close());
    EXPECT_EQ(f.ctrl->CurrentPage(), page);
    EXPECT_TRUE(page->isVisible());
    EXPECT_NE(BarIndexOf(22, 7), -1);
    EXPECT_EQ(f.ctrl->PageCache().Count(), 1);
}

TEST_F(MainCtrlTest, TheNavigationBarOpensPagesAndTheAccountChooser)
{
    // Records the chooser runs and the wizards started, and answers with chosenKind and
    // newAccountId. The run count adds up over the whole test: 1 and 2 for the cancelled runs, 3
    // for the one that picks an account.
    FakeEntryServices entry;
    ASSERT_TRUE(Show(FinanceCenter));
    Click(BarIndexOf(12));
    EXPECT_EQ(f.ctrl->CurrentPage(), f.Last(CategoryList));
    EXPECT_TRUE(BarFollows(CategoryList, 0));

    // "记账" without a last register: the chooser runs; cancelling it keeps the selection.
    Click(BarIndexOf(2));
    EXPECT_EQ(entry.chooserRuns, 1);
    EXPECT_EQ(entry.presetKind, 1);
    EXPECT_TRUE(BarFollows(CategoryList, 0));
    Click(BarIndexOf(21)); // "新建账户", cancelled again
    EXPECT_EQ(entry.chooserRuns, 2);
    EXPECT_TRUE(BarFollows(CategoryList, 0));

    // The chooser picks a cash account; its wizard creates account 9, whose register opens.
    entry.chosenKind = 1;
    entry.newAccountId = 9;
    Click(BarIndexOf(21));
    EXPECT_EQ(entry.wizards, QStringList({QStringLiteral("TNewCashAcct")}));
    ASSERT_NE(f.Last(CashRegister), nullptr);
    EXPECT_EQ(f.ctrl->CurrentPage(), f.Last(CashRegister));
    EXPECT_TRUE(BarFollows(CashRegister, 9));

    // "记账" with a last register shows it.
    Click(BarIndexOf(1));
    EXPECT_TRUE(BarFollows(FinanceCenter, 0));
    Click(BarIndexOf(2));
    // Still 3: register 9 is remembered as the last one, so this click opens it without running
    // the chooser.
    EXPECT_EQ(entry.chooserRuns, 3);
    EXPECT_EQ(f.ctrl->CurrentPage(), f.Last(CashRegister));
    EXPECT_TRUE(BarFollows(CashRegister, 9));

    // A bar whose page cannot be shown keeps the old selection.
    Click(BarIndexOf(1));
    // The finance centre now refuses to be left, so the click on bar 41 must put the selection
    // back and create no year report.
    f.Current()->HideAnswer = -1;
    Click(BarIndexOf(41));
    EXPECT_TRUE(BarFollows(FinanceCenter, 0));
    EXPECT_EQ(f.CreatedCount(YearReport), 0);
}

TEST_F(MainCtrlTest, BackAndForwardReShowTheTrailAndRefreshStalePages)
{
    ASSERT_TRUE(Show(CategoryList));
    ASSERT_TRUE(Show(PersonList));
    ASSERT_TRUE(Show(Calendar));
    CtrlTestPage *persons = f.Last(PersonList);
    EXPECT_TRUE(f.host.back.isEnabled());
    EXPECT_FALSE(f.host.forward.isEnabled());

    // Raised after all three pages were built, so the persons page is stale when GoBack reaches it
    // and its refresh count goes from 1 to 2.
    IncChangeCount();
    ASSERT_TRUE(f.ctrl->GoBack());
    EXPECT_EQ(f.ctrl->CurrentPage(), persons);
    EXPECT_TRUE(persons->isVisible());
    EXPECT_FALSE(f.Last(Calendar)->isVisible());
    EXPECT_EQ(persons->Refreshes, 2); // stale: refreshed once
    EXPECT_TRUE(BarFollows(PersonList, 0));
    EXPECT_TRUE(f.host.forward.isEnabled());
    EXPECT_EQ(f.ctrl->Trail().Count(), 3); // going back records nothing

    ASSERT_TRUE(f.ctrl->GoForward());
    EXPECT_EQ(f.ctrl->CurrentPage(), f.Last(Calendar));
    EXPECT_TRUE(BarFollows(Calendar, 0));
    EXPECT_FALSE(f.ctrl->GoForward());

    // A report re-shown through the trail is rebuilt at once.
    ASSERT_TRUE(Show(YearReport));
    ASSERT_TRUE(Show(CategoryList));
    IncChangeCount();
    ASSERT_TRUE(f.ctrl->GoBack());
    // Unlike ShowPage, which leaves a stale report to a delayed message, GoBack refreshes it
    // before returning, so no posted events need delivering here.
    EXPECT_EQ(f.Last(YearReport)->Refreshes, 2);

    // Going back twice and then elsewhere drops what lay ahead.
    ASSERT_TRUE(f.ctrl->GoBack());
    ASSERT_TRUE(Show(CashRegister, 4));
    EXPECT_FALSE(f.host.forward.isEnabled());
    EXPECT_EQ(f.ctrl->Trail().GetName(f.ctrl->Trail().Position()), CashRegister);
}

TEST_F(MainCtrlTest, TheBackListHoldsTheTenNearestPagesAndLeavesTheCacheOrder)
{
    // Register n lands at trail position n - 1 and the list at position 12, which gives the
    // positions expected below.
    for (int id = 1; id <= 12; ++id)
        ASSERT_TRUE(Show(CashRegister, id));
    ASSERT_TRUE(Show(CategoryList));
    ASSERT_TRUE(f.ctrl->GoToHistory(6)); // register 7
    // Ids are enough to tell the cached pages apart here: the registers have 1 to 12 and the list
    // has 0.
    const auto cacheOrder = [&] {
        std::vector<int> ids;
        for (int i = 0; i < f.ctrl->PageCache().Count(); ++i)
            ids.push_back(f.ctrl->PageCache().At(i).Id);
        return ids;
    };
    const std::vector<int> before = cacheOrder();

    const QList<TTrailItem> back = f.ctrl->GetBackList();
    ASSERT_EQ(back.size(), 6);
    // Both lists start with the entry nearest to the current one. From position 6, back runs from
    // 5 down to 0 and forward from 7 up to 12, six entries each.
    EXPECT_EQ(back.front(), (TTrailItem{QStringLiteral("账户6"), 5}));
    EXPECT_EQ(back.back(), (TTrailItem{QStringLiteral("账户1"), 0}));
    const QList<TTrailItem> forward = f.ctrl->GetForwardList();
    ASSERT_EQ(forward.size(), 6);
    EXPECT_EQ(forward.front(), (TTrailItem{QStringLiteral("账户8"), 7}));
    EXPECT_EQ(forward.back(), (TTrailItem{QStringLiteral("收支分类"), 12}));
    // Only looking at the lists leaves the page that closing would show next as it was.
    EXPECT_EQ(cacheOrder(), before);

    ASSERT_TRUE(f.ctrl->GoToHistory(12));
    const QList<TTrailItem> full = f.ctrl->GetBackList();
    // Twelve entries lie behind position 12, but the list is cut to its maximum. Counting down
    // from register 12, ten entries end at register 3, so registers 1 and 2 are left out.
    ASSERT_EQ(full.size(), TMainCtrl::TrailListMax);
    EXPECT_EQ(full.front().Title, QStringLiteral("账户12"));
    EXPECT_EQ(full.back().Title, QStringLiteral("账户3"));
}

TEST_F(MainCtrlTest, AccountPagesAreRenamedAndClosedByAccount)
{
    FakeEntryServices entry;
    ASSERT_TRUE(Show(CashRegister, 7));
    EXPECT_EQ(f.ctrl->NewTransaction(2), 1);
    ASSERT_TRUE(Show(CategoryList));
    f.ctrl->NewTransaction(1);
    // Each pair is the requested kind and the account. With register 7 in front its id is passed
    // along; with the list in front the account is 0.
    EXPECT_EQ(entry.transactions, (std::vector<std::pair<int, int>>{{2, 7}, {1, 0}}));

    f.ctrl->RenameAccountPage(7, 3, QStringLiteral("工资卡"));
    EXPECT_EQ(f.host.bar->ItemText(BarIndexOf(22, 7)), QStringLiteral("  工资卡"));
    QPointer<CtrlTestPage> register7 = f.Last(CashRegister);
    // The account number matches the open page, but the kind leads to another class, so the number
    // alone must not close it. Kind 1 below does lead to this register.
    f.ctrl->CloseAccountPage(7, 5); // a fixed-deposit account: another register class
    EXPECT_FALSE(register7.isNull());
    f.ctrl->CloseAccountPage(7, 1);
    CtrlFixture::FlushDeletes();
    EXPECT_TRUE(register7.isNull());
    EXPECT_EQ(BarIndexOf(22, 7), -1);
    EXPECT_EQ(f.ctrl->CurrentPage(), f.Last(CategoryList));
    EXPECT_TRUE(BarFollows(CategoryList, 0));
    EXPECT_EQ(f.ctrl->Trail().Count(), 1);
}

TEST_F(MainCtrlTest, TheAddNewEntriesOpenTheDialogOfTheirKind)
{
    FakeEntryServices entry;
    // The kinds are matched whatever their case. The expected ids all differ, so a kind sent to
    // the wrong dialog would be noticed.
    const struct {
        const char *kind;
        bool created;
        int id;
    } cases[] = {
        {"currency", false, -1}, {"Family", true, 100}, {"INSTITUTION", true, 102},
        {"Person", true, 101},   {"Category", true, 120},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        int id = 0;
        EXPECT_EQ(f.ctrl->AddNewItem(QLatin1String(c.kind), id), c.created);
        EXPECT_EQ(id, c.id);
    }
    // An unknown kind and a currency both return false, but only the currency writes -1 to the id;
    // an unknown kind leaves the caller's value alone.
    int untouched = 5;
    EXPECT_FALSE(f.ctrl->AddNewItem(QStringLiteral("Budget"), untouched));
    EXPECT_EQ(untouched, 5);

    // A kind without a register class leaves the string as it was, so a caller must not take the
    // result for a class name without checking.
    QString name = QStringLiteral("unchanged");
    TMainCtrl::GetRegisterClassName(6, name);
    EXPECT_EQ(name, QStringLiteral("unchanged"));
    TMainCtrl::GetRegisterClassName(4, name);
    EXPECT_EQ(name, CashRegister);
    EXPECT_EQ(f.ctrl->NewAccount(6, 0, true), 0); // no wizard for the kind
    EXPECT_TRUE(entry.wizards.isEmpty());
}

TEST_F(MainCtrlTest, TheFinanceCentreOffersItsCloseButtonOnlyWithAWayBack)
{
    ASSERT_TRUE(Show(FinanceCenter));
    auto *close = f.Current()->findChild<QToolButton *>(QStringLiteral("sbClose"));
    ASSERT_NE(close, nullptr);
    // isVisibleTo asks whether the button would be seen if its page were, so the answer does not
    // depend on the window being on screen.
    EXPECT_FALSE(close->isVisibleTo(f.Current()));
    ASSERT_TRUE(Show(CategoryList));
    ASSERT_TRUE(Show(FinanceCenter));
    EXPECT_TRUE(close->isVisibleTo(f.Current()));
    // The finance centre stands at both ends of the trail, at 0 and 2. At position 0 nothing lies
    // behind it, so the same page must hide its button again.
    ASSERT_TRUE(f.ctrl->GoToHistory(0));
    EXPECT_FALSE(close->isVisibleTo(f.Current()));
}

TEST_F(MainCtrlTest, RefreshingAndRecolouringReachThePages)
{
    ASSERT_TRUE(Show(Navigate, 3));
    CtrlTestPage *shared = f.Current();
    f.ctrl->RefreshCurrentPage(); // never the shared page
    EXPECT_EQ(shared->Refreshes, 1);
    ASSERT_TRUE(Show(CategoryList));
    CtrlTestPage *list = f.Current();
    // Set after the page was shown, so the host learns of it only through the refresh below. That
    // refresh also runs although the change count has not moved.
    list->CanPrintIt = true;
    f.ctrl->RefreshCurrentPage();
    EXPECT_EQ(list->Refreshes, 2);
    EXPECT_TRUE(f.host.canPrint);

    TLBIniFile &ini = f.books.settings.IniFile();
    TColorScheme scheme(ini, ini.FileName);
    // The global points at a local object and must be cleared before this test ends. The check in
    // between is an EXPECT, which carries on after a failure; an ASSERT would return early and
    // leave the pointer dangling.
    AppColorScheme = &scheme;
    f.ctrl->ChangeColorScheme(f.books.root.file(QStringLiteral("Program/没有.ini")));
    EXPECT_EQ(f.host.colorApplies, 0);
    const QString dark = f.books.root.file(QStringLiteral("Program/Dark.ini"));
    TempRoot::writeBytes(dark, "[ColorScheme]\r\nSchemeName=Dark\r\nBackGround=#203040\r\n");
    f.ctrl->ChangeColorScheme(dark);
    AppColorScheme = nullptr;
    EXPECT_EQ(f.host.colorApplies, 1);
    // The shared page is hidden at this point and must be recoloured too: #203040 gives 0x20, 0x30
    // and 0x40.
    for (CtrlTestPage *page : {shared, list})
        EXPECT_EQ(page->palette().color(QPalette::Window), QColor(0x20, 0x30, 0x40));
}

TEST_F(MainCtrlTest, AStoredLastViewThatIsNoPageRunsTheChooser)
{
    FakeEntryServices entry;
    // The part after the bar sign is not a number, so no page can be shown: the call returns false
    // and runs the chooser once. With 7 in its place the register opens and the count stays at 1.
    LastNavigation = QStringLiteral("TCashRegisterFm|x");
    EXPECT_FALSE(f.ctrl->ShowLastView());
    EXPECT_EQ(entry.chooserRuns, 1);
    LastNavigation = QStringLiteral("TCashRegisterFm|7");
    EXPECT_TRUE(f.ctrl->ShowLastView());
    EXPECT_TRUE(BarFollows(CashRegister, 7));
    EXPECT_EQ(entry.chooserRuns, 1);
}
