// The cash register's online bar: when it shows and what it says, and the download through the
// account's plug-in.
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "controls/LBBrowseGrid.h"
#include "controls/RowSetModel.h"
#include "entry/registers/CashRegisterFm.h"
#include "model/CashBook.h"
#include "PluginTestSupport.h"

namespace {

// Sets the cash register page on a book with two plug-ins, bank 7 and bank 4, which ask for
// different numbers when they download.
class OnlineBarTest : public CashBook
{
protected:
    void SetUp() override
    {
        CashBook::SetUp();
        plugins = std::make_unique<TestPlugins>(fixture.root, fixture.settings.GetPluginPath());
        plugins->Place(TEST_PLUGIN1, QStringLiteral("bank.so"));
        plugins->Place(TEST_PLUGIN4, QStringLiteral("bank4.so"));
    }
    void TearDown() override
    {
        plugins.reset();
        CashBook::TearDown();
    }
    // Saves an account of the given type whose three numbers are its name with the prefix A, C or
    // K. The prefix shows in a recorded call which number was passed: "C信用卡" can only be the card
    // number.
    template <typename Acct>
    static int account(const QString &name, bool online, int bankId, const QDateTime &lastDown = {})
    {
        Acct acct;
        acct.Detail().IsOnline = online;
        acct.Detail().BankID = bankId;
        acct.Detail().SetAcctNo(QStringLiteral("A") + name);
        acct.Detail().SetCardNo(QStringLiteral("C") + name);
        acct.Detail().SetClientNo(QStringLiteral("K") + name);
        acct.State().LastDownloadDate = lastDown;
        return saveAccount(acct, name);
    }
    // The page needs its account id before it is shown. RefreshData is called explicitly once the
    // window is up, because no controller is here to do it.
    static std::unique_ptr<TCashRegisterFm> openPage(int acct)
    {
        auto page = std::make_unique<TCashRegisterFm>();
        page->PageId = acct;
        page->resize(900, 500);
        page->show();
        (void)QTest::qWaitForWindowExposed(page.get());
        page->RefreshData();
        return page;
    }

    std::unique_ptr<TestPlugins> plugins;
};

TEST_F(OnlineBarTest, TheBarShowsForOnlineCurrentAndCreditCardAccountsOnly)
{
    struct Case {
        int acct;
        bool shown;
        QString bank, lastDown;
    };
    // The first two rows cover the hidden bar: a cash account although it is flagged online, and a
    // current account that is not online. The last one has bank 99, for which no plug-in is
    // placed: the bar still shows, with the bank as unknown.
    const Case cases[] = {
        {account<TCashAcct>(QStringLiteral("现金"), true, 7), false, {}, {}},
        {account<TCurrentAcct>(QStringLiteral("未联网"), false, 7), false, {}, {}},
        {account<TCurrentAcct>(QStringLiteral("工资卡"), true, 7), true, QStringLiteral("测试银行"), QStringLiteral("无下载记录")},
        {account<TCreditCardAcct>(QStringLiteral("信用卡"), true, 4, QDateTime(QDate(2024, 5, 3), QTime(8, 0))), true,
         QStringLiteral("测试银行A"), QStringLiteral("2024年5月3日")},
        {account<TCreditCardAcct>(QStringLiteral("无插件"), true, 99), true, QStringLiteral("未知"), QStringLiteral("无下载记录")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.acct);
        auto page = openPage(c.acct);
        EXPECT_EQ(page->PnNet->isVisible(), c.shown);
        // The labels are compared just for a visible bar; the hidden cases leave their expected
        // texts empty.
        if (c.shown) {
            EXPECT_EQ(page->lbBankName->text(), c.bank);
            EXPECT_EQ(page->LbDownHis->text(), c.lastDown);
        }
    }
}

TEST_F(OnlineBarTest, TheDownloadPassesTheNumbersItsInstitutionAsksFor)
{
    const int salary = account<TCurrentAcct>(QStringLiteral("工资卡"), true, 7);
    const int card = account<TCreditCardAcct>(QStringLiteral("信用卡"), true, 4);
    // Online but with bank 0, so the bar can be clicked while no institution is chosen. The click
    // must end in a message and no plug-in call.
    const int none = account<TCurrentAcct>(QStringLiteral("活期"), true, 0);

    auto page = openPage(none);
    QTest::mouseClick(page->RzOnLine, Qt::LeftButton);
    ASSERT_EQ(fixture.ui.boxes.size(), 1u);
    EXPECT_EQ(fixture.ui.boxes[0].text, QStringLiteral("请在账户属性中为该账户选择一个联网机构!"));
    EXPECT_TRUE(plugins->TakeCalls().isEmpty());

    page = openPage(card);
    QTest::mouseClick(page->RzOnLine, Qt::LeftButton);
    // Bank 4 is called with operation 2 and the card number, bank 7 below with operation 4 and the
    // client number. The account number and the name follow in both.
    EXPECT_EQ(plugins->TakeCalls(), QStringList{QStringLiteral("2|C信用卡|A信用卡|信用卡")});
    page = openPage(salary);
    QTest::mouseClick(page->RzOnLine, Qt::LeftButton);
    EXPECT_EQ(plugins->TakeCalls(), QStringList{QStringLiteral("4|K工资卡|A工资卡|工资卡")});
    // The boxes are not cleared in this test, so the count of 1 is still the message from the
    // first click.
    EXPECT_EQ(fixture.ui.boxes.size(), 1u) << "the downloads imported without a word";
}

TEST_F(OnlineBarTest, DownloadedRowsShowWithTheirRunningBalances)
{
    const int salary = account<TCurrentAcct>(QStringLiteral("工资卡"), true, 7);
    const int pay = newCategory(QStringLiteral("工资"), 1);
    newCategory(QStringLiteral("餐饮"), 2);
    datedIncExp(salary, pay, 200, QDate(2024, 6, 3));
    // The reply's online balance is chosen to match the book: 200 already there, plus 100 income,
    // minus 30.5 expense, gives 269.5. A different figure would not test the case in which no
    // adjustment is due.
    plugins->SetReply(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><INOUTDATA VERSION=\"1.1\" ADDTRANSTYPE=\"3\" KEEPACCTONLINEBALA=\"False\">"
        "<ACCTLIST><ACCOUNT NAME=\"工资卡\" TYPE=\"2\" CURRNAME=\"人民币\" CURRTYPE=\"0\">"
        "<ACCTSTAT LASTDOWNDATE=\"2024-06-06\" ONLINEBALA=\"269.5\"/></ACCOUNT></ACCTLIST><TRANSLIST>"
        "<TRANS TRANSDATE=\"2024-06-05\" TRANSTYPE=\"1\" FIID=\"b-1\" DESCRIPTION=\"代发工资\">"
        "<INCEXP ACCTNAME=\"工资卡\" CATEGORY=\"工资\" AMOUNT=\"100\"/></TRANS>"
        "<TRANS TRANSDATE=\"2024-06-06\" TRANSTYPE=\"2\" FIID=\"b-2\" DESCRIPTION=\"刷卡\">"
        "<INCEXP ACCTNAME=\"工资卡\" CATEGORY=\"餐饮\" AMOUNT=\"30.5\"/></TRANS>"
        "</TRANSLIST></INOUTDATA>"));
    auto page = openPage(salary);
    TRowSetModel &model = *page->DBGrid->GridModel();
    const auto cell = [&](int row, const char *field) {
        return model.data(model.index(row, page->GridColumnOf(QLatin1String(field)))).toString();
    };
    // This fixes the starting point: the row booked by hand is row 0 with 200, so the downloaded
    // rows are expected from row 1 on.
    ASSERT_EQ(cell(0, "Bala"), QStringLiteral("200.00"));
    QTest::mouseClick(page->RzOnLine, Qt::LeftButton);
    EXPECT_TRUE(fixture.ui.boxes.empty());
    EXPECT_EQ(cell(1, "Description"), QStringLiteral("代发工资"));
    // Each balance builds on the row before it: 200 + 100 = 300, then 300 - 30.5 = 269.50.
    EXPECT_EQ(cell(1, "Bala"), QStringLiteral("300.00"));
    EXPECT_EQ(cell(2, "Description"), QStringLiteral("刷卡"));
    EXPECT_EQ(cell(2, "Bala"), QStringLiteral("269.50"));
    EXPECT_EQ(model.rowCount(), 4) << "the bank's balance agrees: no adjustment, and the entry row";
    // The bar's date agrees with the LASTDOWNDATE of the reply, and it must be updated on the open
    // page without a new one being made.
    EXPECT_EQ(page->LbDownHis->text(), QStringLiteral("2024年6月6日"));
}

} // namespace
