// The online-banking plug-ins on the real main window: an online account's register downloads its
// new rows through the account's plug-in, and the centre pages' link opens the online-bank account
// wizard, which runs the chosen plug-in's operation 1.
#include <QComboBox>
#include <QLabel>
#include <QToolButton>

#include "MainWindowTestSupport.h"
#include "PluginTestSupport.h"
#include "WizardTestSupport.h"

#include "controls/LBBrowseGrid.h"
#include "controls/RowSetModel.h"
#include "entry/registers/CashRegisterFm.h"
#include "entry/wizards/UNewOnlineBankAcct.h"
#include "model/AcctKinds.h"
#include "model/Category.h"
#include "model/IncExp.h"
#include "shell/HTMLNavigate.h"

namespace {

// Runs the plug-ins under the real main window. The book is loaded by the base first, then one
// plug-in, for bank 7, is placed in the folder that the book fixture's settings name.
class OnlineBankFlow : public MainWindowBook
{
protected:
    void SetUp() override
    {
        MainWindowBook::SetUp();
        plugins = std::make_unique<TestPlugins>(books.root, books.settings.GetPluginPath());
        plugins->Place(TEST_PLUGIN1, QStringLiteral("bank.so"));
    }
    void TearDown() override
    {
        plugins.reset();
        MainWindowBook::TearDown();
    }
    std::unique_ptr<TestPlugins> plugins;
};

TEST_F(OnlineBankFlow, AnOnlineAccountsRegisterDownloadsItsNewRows)
{
    // Three things tie this account to the download: the online flag, a BankID equal to the
    // plug-in's id, and the name, by which the reply's row refers to it. The client and account
    // numbers are what the plug-in is given.
    TCurrentAcct acct;
    acct.Name = QStringLiteral("工资卡");
    acct.CurrType = 1;
    acct.Detail().IsOnline = true;
    acct.Detail().BankID = 7;
    acct.Detail().SetClientNo(QStringLiteral("K1"));
    acct.Detail().SetAcctNo(QStringLiteral("A1"));
    ASSERT_TRUE(acct.Save());
    // The reply names its category by text, so one of that name is saved beforehand.
    TCategory pay;
    pay.CName = QStringLiteral("工资");
    pay.CType = 1;
    ASSERT_TRUE(pay.Save());
    // The reply has to be in place before the click, since the plug-in is run by it.
    plugins->SetReply(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><INOUTDATA VERSION=\"1.1\" ADDTRANSTYPE=\"3\"><TRANSLIST>"
        "<TRANS TRANSDATE=\"2024-06-10\" TRANSTYPE=\"1\" FIID=\"b-1\" DESCRIPTION=\"代发工资\">"
        "<INCEXP ACCTNAME=\"工资卡\" CATEGORY=\"工资\" AMOUNT=\"8000\"/></TRANS></TRANSLIST></INOUTDATA>"));

    ASSERT_TRUE(form->Ctrl().ShowPage(QStringLiteral("TCashRegisterFm"), acct.ID, TDealFm::TabGrid));
    auto *page = qobject_cast<TCashRegisterFm *>(form->Ctrl().CurrentPage());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->PnNet->isVisible());
    EXPECT_EQ(page->lbBankName->text(), QStringLiteral("测试银行"));
    QTest::mouseClick(page->RzOnLine, Qt::LeftButton);
    QApplication::processEvents();

    // The fields are the operation 4, the client number, the account number and the account's
    // name, in that order.
    EXPECT_EQ(plugins->TakeCalls(), QStringList{QStringLiteral("4|K1|A1|工资卡")});
    EXPECT_TRUE(books.ui.boxes.empty());
    // The current page is asked for again after the download, so the checks do not depend on the
    // pointer taken before the click.
    page = qobject_cast<TCashRegisterFm *>(form->Ctrl().CurrentPage());
    ASSERT_NE(page, nullptr);
    TRowSetModel &model = *page->DBGrid->GridModel();
    // Cells are addressed by field name, so the checks hold when columns are moved.
    const auto cell = [&](int row, const char *field) {
        return model.data(model.index(row, page->GridColumnOf(QLatin1String(field)))).toString();
    };
    // The account had no rows before, so the downloaded income of 8000 stands in row 0 and is also
    // the whole balance.
    EXPECT_EQ(cell(0, "Description"), QStringLiteral("代发工资"));
    EXPECT_EQ(cell(0, "Inc"), QStringLiteral("8,000.00"));
    EXPECT_EQ(cell(0, "Bala"), QStringLiteral("8,000.00"));
}

TEST_F(OnlineBankFlow, TheCentresLinkOpensTheOnlineBankWizard)
{
    QString offered;
    // This fixture does not derive from WizardBook, so its static helpers are called by their
    // qualified names. The handler is set before the link is followed, because the wizard is
    // modal.
    WizardBook::whenModal<TNewOnlineBankAcct>([&](TNewOnlineBankAcct &wizard) {
        offered = wizard.cbBankList->currentText();
        WizardBook::next(wizard);
    });
    THTMLNavigate navigate;
    // A result of 1 means that the link was handled. The recorded operation 1 then proves that the
    // wizard was finished as well as opened.
    EXPECT_EQ(navigate.ExecuteLink(QStringLiteral("lcrm.htm$_NewOnlineBankAcct")), 1);
    EXPECT_EQ(offered, QStringLiteral("测试银行"));
    EXPECT_EQ(plugins->TakeCalls(), QStringList{QStringLiteral("1|||")});
}

} // namespace
