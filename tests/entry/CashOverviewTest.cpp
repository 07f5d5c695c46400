// The cash register's overview: the rows each account kind shows, the checks and the store of the
// attributes, and the month's composition pie.
#include <QDir>
#include <QFile>
#include <QCheckBox>
#include <QComboBox>
#include <QTabBar>
#include <QTest>

#include "controls/TitlePanel.h"
#include "controls/fqInspector.h"
#include "entry/registers/CashOverview.h"
#include "entry/registers/CashRegisterFm.h"
#include "entry/registers/PieFrmUnt.h"
#include "model/CashBook.h"
#include "model/PersonOrg.h"
#include "store/Settings.h"

namespace {

// The tests reach the overview through its register page, the way the program does, with the
// accounts stored first. They set and read the inspector's rows directly and then load the account
// anew to see what was saved. The fixture further down adds the real window and real clicks.
class CashOverviewTest : public CashBook
{
protected:
    static std::unique_ptr<TCashRegisterFm> newPage(int acct)
    {
        auto page = std::make_unique<TCashRegisterFm>();
        page->PageId = acct;
        page->resize(900, 600);
        return page;
    }
    std::unique_ptr<TCashRegisterFm> openOverview(int acct)
    {
        // The order matters: the page gets its account id and its tab first, and RefreshData then
        // fills what that tab shows.
        auto page = newPage(acct);
        page->SetPage(TDealFm::TabOverview);
        page->RefreshData();
        return page;
    }
    static QStringList shownCaptions(TCashOverview &overview)
    {
        QStringList captions;
        // Walks the rows from top to bottom, so the expected lists check the order as well as the
        // choice. The cast is unchecked: every top-level item of this inspector has to be a
        // TfqInspectorRow.
        for (int i = 0; i < overview.fqInspAttr->topLevelItemCount(); ++i)
            if (auto *row = static_cast<TfqInspectorRow *>(overview.fqInspAttr->topLevelItem(i)); row->Visible())
                captions << row->Caption();
        return captions;
    }
};

TEST_F(CashOverviewTest, EachKindShowsItsRows)
{
    const int cash = newAccount<TCashAcct>(QStringLiteral("钱包"));
    const int current = newAccount<TCurrentAcct>(QStringLiteral("活期"));
    const int cheque = newAccount<TCheckAcct>(QStringLiteral("支票"));
    TCreditCardAcct card;
    card.Detail().IsOnline = true;
    card.Limited = 5000;
    const int credit = saveAccount(card, QStringLiteral("信用卡"));

    const QStringList common{"账户名称", "账户说明", "账户所有人", "账户币种"};
    // The page is a temporary that lives to the end of this statement, long enough for the
    // captions to be copied out. Code that keeps a reference to the overview must hold the page in
    // a variable, as is done for the card below.
    EXPECT_EQ(shownCaptions(*openOverview(cash)->CashOverview()), common);
    EXPECT_EQ(shownCaptions(*openOverview(current)->CashOverview()),
              (QStringList{"账户名称", "账户说明", "银行机构", "账号", "账户所有人", "账户币种", "卡号", "客户号",
                           "联系方式", "联系电话", "利率", "是否联网账户", "备注", "密码"}));
    // A rate reads as the other rates do ("0.00"); one with more places keeps them.
    EXPECT_EQ(openOverview(current)->CashOverview()->fqInspInterest->Text(), QStringLiteral("0.00"));
    TCurrentAcct rated;
    rated.Detail().Rate = 1.755;
    const int withRate = saveAccount(rated, QStringLiteral("定活"));
    EXPECT_EQ(openOverview(withRate)->CashOverview()->fqInspInterest->Text(), QStringLiteral("1.755"));
    // A cheque account has the rows of the current account except 是否联网账户.
    EXPECT_EQ(shownCaptions(*openOverview(cheque)->CashOverview()),
              (QStringList{"账户名称", "账户说明", "银行机构", "账号", "账户所有人", "账户币种", "卡号", "客户号",
                           "联系方式", "联系电话", "利率", "备注", "密码"}));
    auto page = openOverview(credit);
    TCashOverview &overview = *page->CashOverview();
    // The card is online, so four rows change against the offline accounts: 账号, 卡号 and 客户号 become
    // 联网账号, 联网所属卡号 and 联网登录号, and 银行机构 gives way to 联网机构 further down. 透支限额 is the card's own row.
    EXPECT_EQ(shownCaptions(overview),
              (QStringList{"账户名称", "账户说明", "联网账号", "账户所有人", "透支限额", "账户币种", "联网所属卡号",
                           "联网登录号", "联系方式", "联系电话", "利率", "联网机构", "是否联网账户", "备注", "密码"}));
    EXPECT_EQ(overview.fqInspTopAmount->Text(), QStringLiteral("5000.00"));
    // Text() gives the value as the word True; what the user reads, 否 for an account that is not
    // online, is DisplayText(), checked in the on-screen tests.
    EXPECT_EQ(overview.fqInspIsOnline->Text(), QStringLiteral("True"));
    EXPECT_TRUE(overview.fqInspOnlineLastDate->Visible());
}

TEST_F(CashOverviewTest, AttributesAreCheckedTrimmedAndStored)
{
    // This account is there to own the name 钱包, which the second refused case then tries to take
    // for the card.
    newAccount<TCashAcct>(QStringLiteral("钱包"));
    const int credit = newAccount<TCreditCardAcct>(QStringLiteral("信用卡"));
    auto page = openOverview(credit);
    TCashOverview &overview = *page->CashOverview();

    // One field is bad in each case and the other two are good, so the message shows which check
    // spoke. "1e" begins like a number but is not a complete one, and must be refused like plain
    // letters.
    struct Case {
        QString name, rate, limit, message;
    } refused[] = {
        {"  ", "1", "0", "账户名不能为空！"},
        {" 钱包 ", "1", "0", "账户名称重名！"}, // the name as Save would store it
        {"卡", "abc", "0", "利率必须是数字！"},
        {"卡", "1", "1e", "透支限额必须是数字！"},
    };
    for (const Case &c : refused) {
        overview.fqInspAcctName->SetText(c.name);
        overview.fqInspInterest->SetText(c.rate);
        overview.fqInspTopAmount->SetText(c.limit);
        // Emptied for each case, so that the count of one below means this check showed exactly
        // one box.
        fixture.ui.boxes.clear();
        EXPECT_FALSE(page->CheckAttributes(0)) << c.message.toStdString();
        ASSERT_EQ(fixture.ui.boxes.size(), 1u);
        EXPECT_EQ(fixture.ui.boxes[0].text, c.message);
    }
    overview.fqInspAcctName->SetText(QStringLiteral(" 新卡 "));
    overview.fqInspInterest->SetText(QStringLiteral("1.5"));
    overview.fqInspTopAmount->SetText(QStringLiteral("8,000"));
    // No owner has this name. The check lets it pass, and the account is stored with owner 0,
    // which means none.
    overview.fqInspOwner->SetText(QStringLiteral("nobody"));
    ASSERT_TRUE(page->CheckAttributes(0));
    ASSERT_TRUE(page->SaveAttributes(0));
    // A new object is loaded, so the values come from the store and not from the page's own
    // account. The name has lost its blanks, and "8,000" was read with its thousands separator as
    // 8000.
    TCreditCardAcct stored;
    ASSERT_TRUE(stored.Load(credit));
    EXPECT_EQ(stored.Name, QStringLiteral("新卡"));
    EXPECT_DOUBLE_EQ(stored.Limited, 8000);
    EXPECT_DOUBLE_EQ(stored.Detail().Rate, 1.5);
    EXPECT_EQ(stored.Owner, 0);
}

// Switching an account online: the institution comes from the plug-ins of the user's folder.
TEST_F(CashOverviewTest, AnOnlineAccountNamesItsInstitutionAmongThePlugins)
{
    const QString folder = fixture.settings.GetPluginPath();
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile(folder).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString plugin = QDir(folder).filePath(QStringLiteral("bank.so"));
    // The copy gets a file name unlike the institution's, so 测试银行 and its id 7 cannot come from
    // the name of the file.
    ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(TEST_PLUGIN1), plugin));
    QFile(plugin).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const int current = newAccount<TCurrentAcct>(QStringLiteral("活期"));
    auto page = openOverview(current);
    TCashOverview &overview = *page->CashOverview();
    EXPECT_FALSE(overview.fqInspOnlineBank->Visible());
    overview.fqInspIsOnline->SetText(QStringLiteral("True"));
    // The row takes the institution's name, while the account stores its id: 测试银行 becomes BankID 7
    // on saving.
    overview.fqInspOnlineBank->SetText(QStringLiteral("测试银行"));
    ASSERT_TRUE(page->SaveAttributes(0));
    std::unique_ptr<TStdAcct> stored = TStdAcct::CreateFromID(current);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->Detail().IsOnline);
    EXPECT_EQ(stored->Detail().BankID, 7);

    // Filling the page again from the saved account swaps the rows: the offline bank goes, the
    // online institution appears, and the account number gets its online caption.
    page->RefreshData();
    EXPECT_TRUE(overview.fqInspOnlineBank->Visible());
    EXPECT_FALSE(overview.fqInspBank->Visible());
    EXPECT_EQ(overview.fqInspOnlineBank->Text(), QStringLiteral("测试银行"));
    EXPECT_EQ(overview.fqInspAcctNo->Caption(), QStringLiteral("联网账号"));
    QFile::remove(plugin);
}

TEST_F(CashOverviewTest, TheMonthPieHasOneSliceAParentInTheBaseCurrency)
{
    const int cash = newAccount<TCashAcct>(QStringLiteral("钱包"));
    const int salary = newCategory(QStringLiteral("工资"), 1);
    const int meal = newCategory(QStringLiteral("餐饮"), 2);
    // June is the month on show. Its income is 100.25 and its expenses are 30.10 + 20.01 = 50.11,
    // joined into one slice because both are 餐饮. The 99 of 31 May must not count.
    datedIncExp(cash, salary, 100.25, QDate(2024, 6, 3));
    datedIncExp(cash, meal, 30.10, QDate(2024, 6, 4));
    datedIncExp(cash, meal, 20.01, QDate(2024, 6, 5));
    datedIncExp(cash, meal, 99, QDate(2024, 5, 31)); // last month
    auto page = openOverview(cash);
    TCashOverview &overview = *page->CashOverview();
    // The composition holds income and expenses together, here one entry each, while the pie shows
    // one side at a time. It opens on income, and N2 turns it to expenses.
    ASSERT_EQ(overview.Composition().size(), 2u);
    EXPECT_EQ(overview.Composition()[0].Income, Money(100.25));
    EXPECT_EQ(overview.Composition()[1].Expense, Money(50.11));
    EXPECT_EQ(overview.PieFrame->Slices(), (std::vector<TPieFrame::TSlice>{{QStringLiteral("工资"), 100.25}}));
    EXPECT_EQ(overview.pnlPie->Title(), QStringLiteral("本月收入构成图"));
    overview.N2->trigger();
    EXPECT_EQ(overview.PieFrame->Slices(), (std::vector<TPieFrame::TSlice>{{QStringLiteral("餐饮"), 50.11}}));
    EXPECT_EQ(overview.pnlPie->Title(), QStringLiteral("本月支出构成图"));

    // A month of expenses only: the income pie has no slices and says so.
    auto other = openOverview(newAccount<TCashAcct>(QStringLiteral("零钱")));
    datedIncExp(other->Account()->ID, meal, 5, QDate(2024, 6, 1));
    // The expense was stored after the page had been filled, so the page must be filled again to
    // take it in.
    other->RefreshData();
    EXPECT_TRUE(other->CashOverview()->PieFrame->Slices().empty());
    EXPECT_TRUE(other->CashOverview()->PieFrame->TitleText().contains(QStringLiteral("无数据")));
}

} // namespace

namespace {

// The overview as the user reaches it: the register on screen, a click on its tab.
class OverviewOnScreenTest : public CashOverviewTest
{
protected:
    std::unique_ptr<TCashRegisterFm> showOverview(int acct)
    {
        auto page = newPage(acct);
        page->show();
        // Focus and keyboard input need an active window, so the page waits for it before anything
        // is clicked. The result of the wait is ignored: where the window does not become active
        // in time, the test goes on and its own checks decide.
        page->activateWindow();
        (void)QTest::qWaitForWindowActive(page.get());
        page->RefreshData();
        QTabBar *tabs = page->RzTabControl;
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(TDealFm::TabOverview).center());
        QApplication::processEvents();
        return page;
    }
    // Clicks the value of a row.
    static void clickValue(TfqInspector *inspector, TfqInspectorRow *row)
    {
        // The row gives the height and the divider the side: 20 pixels to its right lies in the
        // value column. The row must be on show in this same inspector, or there is no place to
        // click. The click goes to the viewport, which is where a scrolling view takes its mouse
        // events.
        const QRect at = inspector->visualItemRect(row);
        QTest::mouseClick(inspector->viewport(), Qt::LeftButton, {}, QPoint(inspector->DividerPos() + 20, at.center().y()));
        QApplication::processEvents();
    }
    // A point of the widget where none of its children lies and which is seen; (−1, −1) without one.
    static QPoint blankPoint(QWidget &widget)
    {
        // Searches in steps of three pixels from the top right corner leftwards, then down; in a
        // widget 900 wide the first x is 897. A point counts if no child lies there and it is not
        // covered or cut off, so a click on it reaches the widget itself.
        for (int y = 2; y < widget.height(); y += 3)
            for (int x = widget.width() - 3; x > 2; x -= 3)
                if (!widget.childAt(x, y) && widget.visibleRegion().contains(QPoint(x, y)))
                    return {x, y};
        return {-1, -1};
    }
    // Reads the owner from the store, so a test sees what was saved and not what the page holds in
    // memory.
    static int storedOwner(int acct)
    {
        TCurrentAcct stored;
        EXPECT_TRUE(stored.Load(acct));
        return stored.Owner;
    }
};

TEST_F(OverviewOnScreenTest, TheOwnerOffersNoneAndItsEditorClosesWhenTheInspectorIsLeftOrThePageClicked)
{
    // Saved before the page is opened, so that the owner list has her as the entry after <无>.
    TFamilies mother;
    mother.Name = QStringLiteral("妈妈");
    ASSERT_TRUE(mother.Save());
    const int acct = newAccount<TCurrentAcct>(QStringLiteral("活期"));
    auto page = showOverview(acct);
    TCashOverview &overview = *page->CashOverview();
    EXPECT_EQ(overview.fqInspOwner->DisplayText(), QStringLiteral("<无>")) << "not a blank";

    clickValue(overview.fqInspAttr, overview.fqInspOwner);
    auto *combo = qobject_cast<QComboBox *>(overview.fqInspAttr->Editor());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), QStringLiteral("<无>"));
    QTest::keyClick(combo, Qt::Key_Down); // the next entry: 妈妈
    QApplication::processEvents();
    // The choice is stored at once, while the editor is still open; no leaving of the row or
    // saving of the page is needed.
    EXPECT_EQ(storedOwner(acct), mother.ID);

    // Leaving the inspector closes the editor; the row shows the owner.
    clickValue(overview.fqInspStat, overview.fqInspEndBalance);
    EXPECT_EQ(overview.fqInspAttr->Editor(), nullptr);
    EXPECT_EQ(overview.fqInspOwner->DisplayText(), QStringLiteral("妈妈"));

    // Back on the owner: "<无>" takes the owner away.
    clickValue(overview.fqInspAttr, overview.fqInspOwner);
    // The first editor was closed when the inspector was left, so the old pointer must not be used
    // again and the new editor is fetched.
    combo = qobject_cast<QComboBox *>(overview.fqInspAttr->Editor());
    ASSERT_NE(combo, nullptr);
    QTest::keyClick(combo, Qt::Key_Up);
    QApplication::processEvents();
    EXPECT_EQ(storedOwner(acct), 0);

    // A click elsewhere on the page closes the editor too: on the sheet's ground, on the title bar and
    // on the tool bar's free end, where no control takes the focus.
    for (QWidget *elsewhere : {overview.Sheet, static_cast<QWidget *>(page->pnlTop), static_cast<QWidget *>(page->pnlTool)}) {
        // The three places are tried in turn, each with a newly opened editor, and the trace names
        // the one that failed.
        SCOPED_TRACE(elsewhere->objectName().toStdString());
        clickValue(overview.fqInspAttr, overview.fqInspOwner);
        ASSERT_NE(qobject_cast<QComboBox *>(overview.fqInspAttr->Editor()), nullptr);
        const QPoint blank = blankPoint(*elsewhere);
        // Without a blank point the click would go to (−1, −1), outside the widget, and the check
        // below would say nothing about a click on the page.
        ASSERT_GE(blank.x(), 0) << "some of its own ground shows";
        QTest::mouseClick(elsewhere, Qt::LeftButton, {}, blank);
        QApplication::processEvents();
        EXPECT_EQ(overview.fqInspAttr->Editor(), nullptr);
        EXPECT_EQ(overview.fqInspOwner->DisplayText(), QStringLiteral("<无>"));
    }
    // The editor was opened and closed three times without a choice, and that must not have
    // changed the stored owner.
    EXPECT_EQ(storedOwner(acct), 0);
}

TEST_F(OverviewOnScreenTest, TheOnlineFlagReadsYesOrNo)
{
    const int acct = newAccount<TCurrentAcct>(QStringLiteral("活期"));
    auto page = showOverview(acct);
    TCashOverview &overview = *page->CashOverview();
    EXPECT_EQ(overview.fqInspIsOnline->DisplayText(), QStringLiteral("否"));
    clickValue(overview.fqInspAttr, overview.fqInspIsOnline);
    auto *check = qobject_cast<QCheckBox *>(overview.fqInspAttr->Editor());
    ASSERT_NE(check, nullptr);
    // The check box carries the answer as its own caption, so the row reads 否 the same way whether
    // its editor is open or closed.
    EXPECT_EQ(check->text(), QStringLiteral("否"));
    EXPECT_FALSE(check->isChecked());
}

TEST_F(OverviewOnScreenTest, TheLimitShowsInTheAmountForm)
{
    TCreditCardAcct card;
    card.Limited = 12345;
    const int acct = saveAccount(card, QStringLiteral("信用卡"));
    auto page = showOverview(acct);
    TCashOverview &overview = *page->CashOverview();
    // The display form groups the thousands, 12345 as 12,345.00, unlike Text(), which gives a
    // limit of 5000 as 5000.00. The flag is read here too, as a card that was not set online must
    // also say 否.
    EXPECT_EQ(overview.fqInspTopAmount->DisplayText(), QStringLiteral("12,345.00"));
    EXPECT_EQ(overview.fqInspIsOnline->DisplayText(), QStringLiteral("否"));
}

} // namespace
