// The online update centre page, offscreen, with a recording set of actions: the public-data rows
// and their links, the online accounts grouped by institution and client number, the commands of
// the menus and buttons, the section flags and the question about a newer version.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "controls/HeaderPanel.h"
#include "online/OnLineCenter.h"
#include "online/VersionCheck.h"
#include "store/BaseObject.h"
#include "support/BookFixture.h"

namespace {

// Writes each call down as one line of text, so comparing the list checks the arguments and the
// order of the calls together. Flags appear as 0 or 1. The return values are chosen so that the
// page's reaction to success and to failure can both be seen.
class RecordingActions final : public IOnlineCentreActions
{
public:
    int ShowOnlineUpdate(int page, bool hideTabs) override
    {
        calls << QStringLiteral("update %1 %2").arg(page).arg(hideTabs);
        // The update stored the exchange rates, yet reports nothing added.
        Settings().IniFile().WriteString(QStringLiteral("OnlineUpdate"), QStringLiteral("ExchangeRate"), QStringLiteral("2024-06-14 09:30:00"));
        return 0;
    }
    void CheckForUpdate() override { calls << QStringLiteral("check"); }
    void ShowSavingRates() override { calls << QStringLiteral("rates"); }
    void ShowPage(const QString &className, int id, int subPage) override
    {
        calls << QStringLiteral("page %1 %2 %3").arg(className).arg(id).arg(subPage);
    }
    void OpenUrl(const QString &url) override { calls << QStringLiteral("open ") + url; }
    void RefreshCurrentPage() override
    {
        calls << QStringLiteral("refresh");
        if (onRefresh)
            onRefresh();
    }
    bool DoOnline(int bankId, const QString &clientNo, const QString &acctNo, const QString &name, int operation,
                  int acctId) override
    {
        // Empty texts keep their separating blanks. Client C1 with no account number and no name,
        // operation 4 and account 0 reads "online 1 C1   4 0", with three blanks in the middle.
        calls << QStringLiteral("online %1 %2 %3 %4 %5 %6").arg(bankId).arg(clientNo, acctNo, name).arg(operation).arg(acctId);
        // Succeeds for institution 4 and fails for the others, so a test with two institutions
        // sees a refresh after one operation and none after the other.
        return bankId == 4;
    }
    bool NewOnlineBankAcct() override
    {
        calls << QStringLiteral("wizard");
        return true;
    }
    bool UpdatePlugins() override
    {
        calls << QStringLiteral("plugins");
        return pluginsInstalled;
    }
    bool pluginsInstalled = false; // whether the plug-in update installed one
    QStringList calls;
    std::function<void()> onRefresh; // what the current page's refresh does
};

// The version results are shared by the whole process. They are saved and emptied before each test
// and put back afterwards, so what one test sets cannot add rows or questions to the next.
class OnLineCenterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        f.openNewBook();
        saved = VersionResults();
        VersionResults() = {};
    }
    void TearDown() override { VersionResults() = saved; }

    // Each call builds a fresh page over the same book and settings. What a second page still
    // knows must therefore have been stored outside the first one. The page is shown before it is
    // filled, and the caller owns it.
    std::unique_ptr<TOnLineCenterFm> newPage()
    {
        auto page = std::make_unique<TOnLineCenterFm>(&actions);
        page->resize(900, 640);
        page->show();
        page->RefreshData();
        return page;
    }
    static QStringList column(QTreeWidget *grid, int col)
    {
        QStringList texts;
        for (int i = 0; i < grid->topLevelItemCount(); ++i)
            texts << grid->topLevelItem(i)->text(col);
        return texts;
    }
    // Looks the label up by name each time, so a test holds no pointer to a label across a
    // refresh. A label that is not there fails the test and comes back as null, which click()
    // passes over.
    static QLabel *link(TOnLineCenterFm &page, const QString &name)
    {
        auto *label = page.findChild<QLabel *>(name);
        EXPECT_NE(label, nullptr) << name.toStdString();
        return label;
    }
    static void click(QLabel *label)
    {
        if (label)
            QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
    }
    // An online account of an institution and client number; its id.
    static int onlineAccount(const QString &name, int bankId, const QString &clientNo, const QString &lastDown = {})
    {
        // The account row has to go in first, because the id it receives is the key of the detail
        // row and the state row.
        TLbQuery q;
        qint64 id = 0;
        EXPECT_TRUE(q.InsertRow(QStringLiteral("TBStdAcct"),
                                {{QStringLiteral("Name"), name}, {QStringLiteral("AcctType"), 2}, {QStringLiteral("CurrType"), 1}}, &id));
        EXPECT_TRUE(q.InsertRow(QStringLiteral("TBAcctDetail"), {{QStringLiteral("AcctID"), id},
                                                                 {QStringLiteral("BankID"), bankId},
                                                                 {QStringLiteral("ClientNo"), clientNo},
                                                                 {QStringLiteral("AcctNo"), name + QStringLiteral("-no")},
                                                                 {QStringLiteral("IsOnline"), 1}}));
        // An account without a download date gets no state row at all, so the page is also filled
        // from accounts that have none.
        if (!lastDown.isEmpty()) {
            EXPECT_TRUE(q.InsertRow(QStringLiteral("TBAcctState"), {{QStringLiteral("AcctID"), id}, {QStringLiteral("LastDownloadDate"), lastDown}}));
        }
        return int(id);
    }

    BookFixture f;
    RecordingActions actions;
    TVersionResults saved;
};

TEST_F(OnLineCenterTest, ThePublicDataRowsFollowTheVersionResultsAndTheStoredDates)
{
    {
        auto page = newPage();
        EXPECT_EQ(page->windowTitle(), QStringLiteral("联网更新中心"));
        EXPECT_EQ(column(page->CommonDataGrid, TOnLineCenterFm::CdName),
                  (QStringList{"最新软件版本检测", "外汇汇率", "人民币、外汇存款利率", "岚澄理财信息周刊"}));
        EXPECT_EQ(column(page->CommonDataGrid, TOnLineCenterFm::CdLastDate), (QStringList{"", "", "", ""}));
        // The type codes do not follow the order of the rows, so a link has to go by the code or
        // its row's meaning and not by a running number.
        EXPECT_EQ(column(page->CommonDataGrid, TOnLineCenterFm::CdType), (QStringList{"7", "3", "4", "6"}));
        // No online account: the section shows its caption and its footer only.
        EXPECT_EQ(page->OnlineBankGrid->topLevelItemCount(), 0);
        EXPECT_TRUE(page->pnlOnlineBankTitle->isHidden());
        EXPECT_FALSE(page->pnlOnlineBank->isHidden());
        EXPECT_FALSE(page->RzButton1->isHidden());
    }
    // Each result text adds an indented row below the version check. Four rows become six, and the
    // savings rates move from row 2 to row 4, which is where the stored date is expected.
    VersionResults().LatestTradeText = QStringLiteral("最新版本：1.01");
    VersionResults().LatestRegText = QStringLiteral("标准版：2.50");
    Settings().IniFile().WriteString(QStringLiteral("OnlineUpdate"), QStringLiteral("SavingRate"), QStringLiteral("2024-06-01"));
    auto page = newPage();
    EXPECT_EQ(column(page->CommonDataGrid, TOnLineCenterFm::CdName),
              (QStringList{"最新软件版本检测", "  最新版本：1.01", "  标准版：2.50", "外汇汇率", "人民币、外汇存款利率", "岚澄理财信息周刊"}));
    EXPECT_EQ(column(page->CommonDataGrid, TOnLineCenterFm::CdLastDate), (QStringList{"", "", "", "", "2024-06-01", ""}));
    // The link names are numbered by displayed row, so the inserted rows take numbers of their own
    // and push the later ones up.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(link(*page, QStringLiteral("CDLVIEW%1").arg(i))->text(), QStringLiteral("查看"));
}

TEST_F(OnLineCenterTest, EachLinkRunsItsTargetAndOnlyPagesOfTheMakersAreOpened)
{
    VersionResults().LatestTradeText = QStringLiteral("最新版本：1.01");
    VersionResults().LatestRegText = QStringLiteral("标准版：2.50");
    // Below the shipped home page and forum addresses, https only.
    const struct {
        const char *trade, *reg;
        QStringList opened;
    } cases[] = {{"https://www.fernquill.example/t.zip", "https://bbs.fernquill.example/r.zip",
                  {"open https://www.fernquill.example/t.zip", "open https://bbs.fernquill.example/r.zip"}},
                 {"file:///etc/passwd", "javascript:alert(1)", {}},
                 {"https://download.example/t.zip", "http://www.fernquill.example/r.zip", {}}};
    for (const auto &c : cases) {
        VersionResults().TradeDownloadUrlText = QLatin1String(c.trade);
        VersionResults().DownloadUrlText = QLatin1String(c.reg);
        auto page = newPage();
        // Building and filling the page may call actions too, so the list is emptied just before
        // the clicks.
        actions.calls.clear();
        for (int i = 0; i < 6; ++i)
            click(link(*page, QStringLiteral("CDLVIEW%1").arg(i)));
        // One entry for each row from top to bottom: the check, the two download rows, the
        // currency page, the savings rates and the weekly page. A refused address leaves no entry,
        // so six clicks then give four calls.
        QStringList expected{"check"};
        expected << c.opened;
        expected << QStringList{"page TCurrListFm 0 1", "rates", "page TNavigateFm 0 3"};
        EXPECT_EQ(actions.calls, expected) << c.trade;
    }
}

TEST_F(OnLineCenterTest, OnlineAccountsStandUnderOneRowPerInstitutionAndClient)
{
    // Institution 1 appears with two client numbers and institution 4 with one. That makes three
    // headings over four accounts, seven rows in all. The headings are expected to carry the same
    // institution text, so the client number is what tells them apart.
    const int a1 = onlineAccount(QStringLiteral("工行活期"), 1, QStringLiteral("C1"), QStringLiteral("2024-06-10 08:00:00"));
    onlineAccount(QStringLiteral("工行信用卡"), 1, QStringLiteral("C1"));
    onlineAccount(QStringLiteral("工行另一户"), 1, QStringLiteral("C2"));
    onlineAccount(QStringLiteral("招行活期"), 4, QStringLiteral("Z9"));
    auto page = newPage();
    EXPECT_EQ(column(page->OnlineBankGrid, TOnLineCenterFm::ObName),
              (QStringList{"未知 C1", "  工行活期", "  工行信用卡", "未知 C2", "  工行另一户", "未知 Z9", "  招行活期"}));
    EXPECT_EQ(column(page->OnlineBankGrid, TOnLineCenterFm::ObNodeType), (QStringList{"0", "1", "1", "0", "1", "0", "1"}));
    // The state row holds a time of day as well, but the grid shows the date alone.
    EXPECT_EQ(page->OnlineBankGrid->topLevelItem(1)->text(TOnLineCenterFm::ObLastDate), QStringLiteral("2024年6月10日"));
    QStringList views, imports;
    for (int i = 0; i < 7; ++i) {
        views << link(*page, QStringLiteral("OALVIEW%1").arg(i))->text();
        imports << link(*page, QStringLiteral("OALIMP%1").arg(i))->text();
    }
    // A heading offers an update and an account offers a view. The import link has a text on the
    // account of institution 4 only, though every row has a label for it.
    EXPECT_EQ(views, (QStringList{"更新", "查看", "查看", "更新", "查看", "更新", "查看"}));
    EXPECT_EQ(imports, (QStringList{"", "", "", "", "", "", "导入"}));

    // The page is the current page: a refresh fills it again under the link that was clicked.
    actions.onRefresh = [&page] { page->RefreshData(); };
    actions.calls.clear();
    // The rows are a heading and an account of institution 1, then a heading and an account of
    // institution 4. A heading passes its client number and account id 0. Its operation fails for
    // institution 1, so no refresh follows, and succeeds for institution 4, so one does.
    for (int i : {0, 1, 5, 6})
        click(link(*page, QStringLiteral("OALVIEW%1").arg(i)));
    click(link(*page, QStringLiteral("OALIMP6")));
    click(link(*page, QStringLiteral("OALIMP1"))); // no text: no action
    // The four accounts were inserted one after another into a new book, so the last one has the
    // id a1 + 3. The import passes the account's name and id but leaves the client number and the
    // account number empty.
    EXPECT_EQ(actions.calls, (QStringList{"online 1 C1   4 0", QStringLiteral("page TCashRegisterFm %1 -1").arg(a1), "online 4 Z9   1 0",
                                          "refresh", QStringLiteral("page TCashRegisterFm %1 -1").arg(a1 + 3),
                                          QStringLiteral("online 4   招行活期 2 %1").arg(a1 + 3), "refresh"}));
}

TEST_F(OnLineCenterTest, CommandsRunTheirUpdatesAndTheRowsShowWhatTheyStored)
{
    auto page = newPage();
    // The recorded update writes the date of the exchange rates and returns 0. The date can reach
    // row 1 only if the page fills itself again whatever the count was.
    QTest::mouseClick(page->btnUpdateAll, Qt::LeftButton);
    EXPECT_EQ(page->CommonDataGrid->topLevelItem(1)->text(TOnLineCenterFm::CdLastDate), QStringLiteral("2024-06-14 09:30:00"))
        << "filled again though the window counted nothing";
    actions.calls.clear();
    for (QAction *item : {page->miUpdateAll, page->miUpdateSecuPrice, page->miUpdateFundPrice, page->miUpdateOtherInfo,
                          page->miCheckUpdate, page->N5, page->N3})
        item->trigger();
    QTest::mouseClick(page->RzButton1, Qt::LeftButton);
    // The one-step update asks for page 0 with the tabs hidden, the other three for pages 1 to 3
    // with the tabs shown. The wizard reports success and is followed by a refresh each time. The
    // plug-in update reports that nothing was installed and is not.
    EXPECT_EQ(actions.calls, (QStringList{"update 0 1", "update 1 0", "update 2 0", "update 3 0", "check", "wizard", "refresh",
                                          "plugins", "wizard", "refresh"}));
    // A plug-in update that installed one refreshes the page.
    actions.calls.clear();
    actions.pluginsInstalled = true;
    page->N3->trigger();
    EXPECT_EQ(actions.calls, (QStringList{"plugins", "refresh"}));
}

TEST_F(OnLineCenterTest, AHiddenSectionStaysHiddenAndANewerVersionIsAskedAboutOnce)
{
    {
        // The page is destroyed at the end of this block, so the next one can learn of the hidden
        // section only from what was stored.
        auto page = newPage();
        EXPECT_TRUE(page->mpDesc->isHidden());
        page->N8->trigger();
        EXPECT_TRUE(page->pnlOnlineBanks->isHidden());
    }
    {
        auto page = newPage();
        EXPECT_TRUE(page->pnlOnlineBanks->isHidden());
        EXPECT_FALSE(page->pnlCommonDatas->isHidden());
        EXPECT_TRUE(page->mpDesc->isHidden());
        // The same menu state has to work in the other direction as well: the section comes back
        // here, and the third page below starts with it visible.
        page->miOnlineBanks->trigger();
        EXPECT_FALSE(page->pnlOnlineBanks->isHidden());
    }
    auto page = newPage();
    EXPECT_FALSE(page->pnlOnlineBanks->isHidden());

    VersionResults().NewVersionFound = true;
    // One answer is enough for two refreshes, because the question may come up only once. The yes
    // leads to the version check.
    f.ui.boxAnswers = {IDYES};
    actions.calls.clear();
    page->RefreshData();
    page->RefreshData();
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_EQ(f.ui.boxes[0].text, QStringLiteral("已有新版本的岚澄记账本可供下载，是否查看详细信息？"));
    EXPECT_EQ(actions.calls, QStringList{"check"});
}

} // namespace

TEST_F(OnLineCenterTest, TheColumnsAndTheirTitlesAreLaidOutOnTheFirstDisplay)
{
    // Long texts in both grids make the name columns ask for much room, so the remaining columns
    // have to share what is left.
    VersionResults().LatestTradeText = QStringLiteral("最新记账本版本为：1.01,您使用的版本是最新版本！");
    VersionResults().TradeDownloadUrlText = QStringLiteral("https://www.fernquill.example/dl/");
    onlineAccount(QStringLiteral("工资卡活期储蓄账户"), 4, QStringLiteral("6222020200112233"));
    // Both window sizes run the same checks, so the column widths cannot be constants that happen
    // to suit one of them.
    for (const QSize size : {QSize(1024, 768), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        // Filled before it has its width, as the page controller does, then shown.
        TOnLineCenterFm page(&actions);
        page.RefreshData();
        page.resize(size);
        page.show();
        // The widths and positions are final only after the window is exposed and the pending
        // layout events are handled. Measured earlier, they could be those of the unshown page.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        QApplication::processEvents();
        for (QTreeWidget *grid : {page.CommonDataGrid, page.OnlineBankGrid}) {
            const QFontMetrics metrics(grid->font());
            for (int i = 0; i < grid->topLevelItemCount(); ++i) {
                const QString name = grid->topLevelItem(i)->text(0);
                // The column must hold the whole name plus 12 pixels, measured in the grid's own
                // font so that the check does not depend on the font installed.
                EXPECT_GE(grid->columnWidth(0), metrics.horizontalAdvance(name) + 12) << name.toStdString();
            }
            const int columns = grid == page.CommonDataGrid ? grid->columnWidth(0) + grid->columnWidth(TOnLineCenterFm::CdLastDate)
                                                            : grid->columnWidth(0) + grid->columnWidth(TOnLineCenterFm::ObAcctTypeName)
                                                                  + grid->columnWidth(TOnLineCenterFm::ObLastDate);
            // The displayed columns fill the viewport exactly. A smaller sum would leave a gap at
            // the right, and a larger one would need scrolling sideways.
            EXPECT_EQ(columns, grid->viewport()->width());
        }
        // The titles stand apart, over their columns.
        const int nameColumn = page.OnlineBankGrid->columnWidth(TOnLineCenterFm::ObName);
        // The titles are labels outside the grid, so nothing ties them to its columns by itself.
        // right() is the last pixel inside a label, so an x greater than it means that two titles
        // do not overlap.
        EXPECT_GE(page.lbOBAcctType->x(), nameColumn);
        EXPECT_LE(page.lbOBAcctType->geometry().right(), nameColumn + page.OnlineBankGrid->columnWidth(TOnLineCenterFm::ObAcctTypeName));
        EXPECT_GT(page.lbOBLastDate->x(), page.lbOBAcctType->geometry().right());
        EXPECT_GT(page.lblCDLastDate->x(), page.CommonDataGrid->columnWidth(TOnLineCenterFm::CdName));
    }
}
