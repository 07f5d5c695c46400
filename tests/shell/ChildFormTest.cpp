/*
 * Checks when a page refreshes, how it closes and what happens to its controls and colours.
 * Staleness rests on a global change count: a page keeps the count of its last refresh in
 * RefreshStamp, and RefreshIfStale compares the two. Messages sent with PostMessage wait in the
 * queue until DeliverPosted runs, so the tests can look at a page before and after delivery.
 * TestPage counts its refreshes and lists the messages it gets, and the control preparation is
 * checked once the page has been shown.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QToolButton>
#include <memory>

#include "controls/ColorScheme.h"
#include "controls/ControlUtils.h"
#include "controls/TitlePanel.h"
#include "store/ChangeCount.h"
#include "support/TempRoot.h"
#include "ShellTestSupport.h"

namespace {

class ChildFormTest : public ::testing::Test
{
protected:
    // The count starts at 1 because a new page has stamp 0 and would otherwise not look stale.
    void SetUp() override { SetChangeCount(1); }
    void TearDown() override { SetChangeCount(0); }
};

} // namespace

TEST_F(ChildFormTest, AStalePageRefreshesWhenShownAgain)
{
    TestPage page;
    page.show();
    page.RefreshIfStale(); // stamp 0 < 1: the first showing builds the page
    EXPECT_EQ(page.refreshes, 1);
    EXPECT_EQ(page.RefreshStamp, 1);
    page.RefreshIfStale();
    EXPECT_EQ(page.refreshes, 1); // nothing changed since
    // The count is now 2 against a stamp of 1, so the next check has a reason to refresh.
    IncChangeCount();
    page.hide();
    page.show();
    page.RefreshIfStale();
    EXPECT_EQ(page.refreshes, 2);
    EXPECT_EQ(page.RefreshStamp, ChangeCount());

    TestPage shared;
    shared.IsShared = true;
    // This brings the stamp up to date, so the second refresh below can't come from staleness,
    // only from IsShared.
    shared.RefreshData();
    shared.RefreshIfStale(); // the shared page refreshes at every showing
    EXPECT_EQ(shared.refreshes, 2);
}

TEST_F(ChildFormTest, AReportBuiltBeforeOnlyGetsTheDelayedRefresh)
{
    TestPage report;
    report.IsReport = true;
    report.RefreshIfStale();
    EXPECT_EQ(report.refreshes, 1); // never built: built now
    IncChangeCount();
    // The report is stale again, stamp 1 against count 2, but it isn't rebuilt: it only gets
    // CM_DELAYREFRESH and its refresh count stays at 1.
    report.RefreshIfStale();
    DeliverPosted();
    EXPECT_EQ(report.refreshes, 1);
    EXPECT_EQ(report.messages, QList<int>({CM_DELAYREFRESH}));
}

TEST_F(ChildFormTest, ThePostedRefreshRunsAfterPendingEvents)
{
    TestPage page;
    IncChangeCount();
    PostMessage(&page, CM_REFRESHDATA);
    PostMessage(&page, CM_REFRESHDATA);
    EXPECT_EQ(page.refreshes, 0);
    DeliverPosted();
    // The second request arrives while the first pumps the queue and is covered by it.
    EXPECT_EQ(page.refreshes, 1);
    EXPECT_EQ(page.RefreshStamp, ChangeCount());
    // Nothing has changed since the last refresh, yet the request is carried out: a posted refresh
    // doesn't ask whether the page is stale.
    PostMessage(&page, CM_REFRESHDATA);
    DeliverPosted();
    EXPECT_EQ(page.refreshes, 2);
}

TEST_F(ChildFormTest, ClosingAsksThePageAndTellsTheMainWindow)
{
    MessageSink mainWnd;
    // The page is on the heap because it deletes itself after closing; the QPointer turns null
    // when that happens.
    QPointer<TestPage> page = new TestPage;
    page->MainWnd = &mainWnd;
    page->PageCode = 2022;
    page->PageId = 7;
    EXPECT_TRUE(page->GetCanClose()); // no answer: may close

    // The answer 1 refuses and 0 allows. A refused close leaves the page visible and sends the
    // main window nothing.
    page->askCloseAnswer = 1;
    EXPECT_FALSE(page->GetCanClose());
    page->show();
    EXPECT_FALSE(page->close());
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(mainWnd.received.isEmpty());

    page->askCloseAnswer = 0;
    EXPECT_TRUE(page->close());
    ASSERT_EQ(mainWnd.received.size(), 1);
    EXPECT_EQ(mainWnd.received[0].msg, CM_CHILDFORMCLOSED);
    // The message identifies the page by its code and its id, so the receiver needn't touch the
    // page, which is about to go.
    EXPECT_EQ(mainWnd.received[0].wParam, 2022);
    EXPECT_EQ(mainWnd.received[0].lParam, 7);
    // Deferred deletion waits for an event loop, and none runs here, so the events are delivered
    // by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull()); // a closed page frees itself
}

TEST_F(ChildFormTest, CreationPreparesTheControls)
{
    FakePageHost host;
    TestPage page;
    page.resize(400, 300);
    auto *bar = new QWidget(&page);
    bar->setGeometry(0, 0, 400, 30);
    auto *close = new QToolButton(bar);
    close->setObjectName(QStringLiteral("sbClose"));
    close->setIcon(QIcon(ResourcePicture(QStringLiteral("CLOSE"))));
    // The button starts at the left on purpose. Showing the page moves it 4 pixels from the right
    // edge of its bar: 400 - 22 - 4 = 374, and 474 once the bar is 500 wide.
    close->setGeometry(10, 4, 22, 22);
    auto *howTo = new QToolButton(&page);
    howTo->setText(QStringLiteral("如何做？"));
    auto *handled = new QToolButton(&page);
    handled->setText(QStringLiteral("如何做"));
    int ownClicks = 0;
    // The handler is connected before the page is shown. Its click must reach only this handler,
    // so the host gets a single topic, the one from howTo.
    QObject::connect(handled, &QToolButton::clicked, [&] { ++ownClicks; });
    auto *panel = new TTitlePanel(&page);
    panel->SetPopUpBtnText(QStringLiteral("菜单"));
    auto *combo = new QComboBox(&page);

    page.show();
    EXPECT_EQ(close->x(), 400 - 22 - 4);
    EXPECT_EQ(close->toolTip(), QStringLiteral("关闭子窗口"));
    bar->resize(500, 30);
    EXPECT_EQ(close->x(), 500 - 22 - 4);
    EXPECT_EQ(panel->PopUpBtnText(), QStringLiteral("操作"));
    EXPECT_EQ(combo->maxVisibleItems(), 15);
    howTo->click();
    handled->click();
    EXPECT_EQ(host.helpTopics, QStringList({QStringLiteral("TestPage")}));
    EXPECT_EQ(ownClicks, 1);

    // A page with neither "sbClose" nor "btnClose", or one without a glyph, is created as it is.
    TestPage plain;
    auto *noGlyph = new QToolButton(&plain);
    noGlyph->setObjectName(QStringLiteral("btnClose"));
    noGlyph->move(10, 10);
    plain.resize(300, 200);
    plain.show();
    EXPECT_EQ(noGlyph->pos(), QPoint(10, 10));
    EXPECT_TRUE(noGlyph->toolTip().isEmpty());
}

TEST_F(ChildFormTest, ASchemeFileChangesThePageColours)
{
    TempRoot root;
    TLBIniFile settings(root.file(QStringLiteral("Program/Ledgerbay.ini")));
    TempRoot::writeBytes(root.file(QStringLiteral("Program/Dark.ini")),
                         "[ColorScheme]\r\nSchemeName=Dark\r\nBackGround=#203040\r\n");
    TColorScheme scheme(settings, settings.FileName);
    // The global pointer refers to a local object, so it has to be set back to null before the
    // test ends.
    AppColorScheme = &scheme;
    TestPage page;
    page.resize(120, 80);
    page.ApplyColorScheme(1001);
    // No scheme file has been loaded yet, so this is the default background. The pixel is the
    // middle of the 120 by 80 page, and grab() renders it without showing it.
    EXPECT_EQ(page.grab().toImage().pixelColor(60, 40), QColor(0xEF, 0xEB, 0xE7));

    ASSERT_TRUE(scheme.LoadFromFile(root.file(QStringLiteral("Program/Dark.ini"))));
    page.ApplyColorScheme(1001);
    // The file's #203040 is read as red 0x20, green 0x30 and blue 0x40.
    EXPECT_EQ(page.grab().toImage().pixelColor(60, 40), QColor(0x20, 0x30, 0x40));
    AppColorScheme = nullptr;
}
