// The online-bank account wizard: the plug-ins it offers, the choice it insists on, the plug-in
// update of its Back button, and the plug-in's operation 1 on "完成".
#include <QComboBox>
#include <QLabel>

#include "entry/wizards/UNewOnlineBankAcct.h"
#include "PluginTestSupport.h"
#include "WizardTestSupport.h"

namespace {

// Adds a plug-in folder to the wizard fixture. The folder starts without plug-ins, and each test
// places those it wants before the wizard reads them.
class NewOnlineBankAcctTest : public WizardBook
{
protected:
    void SetUp() override
    {
        WizardBook::SetUp();
        plugins = std::make_unique<TestPlugins>(fixture.root, fixture.settings.GetPluginPath());
    }
    void TearDown() override
    {
        // The updater is static and outlives the test. One test installs a lambda that captures
        // the fixture, so it is cleared before the plug-ins and the fixture go.
        TNewOnlineBankAcct::SetPluginUpdater({});
        plugins.reset();
        WizardBook::TearDown();
    }
    // Collects the captions in the order of the list, so a comparison checks the order as well as
    // the content.
    static QStringList offered(const TNewOnlineBankAcct &wizard)
    {
        QStringList names;
        for (int i = 0; i < wizard.cbBankList->count(); ++i)
            names << wizard.cbBankList->itemText(i);
        return names;
    }

    std::unique_ptr<TestPlugins> plugins;
};

TEST_F(NewOnlineBankAcctTest, FinishRunsOperationOneOfThePreselectedOrChosenPlugin)
{
    plugins->Place(TEST_PLUGIN1, QStringLiteral("a_bank.so"));
    plugins->Place(TEST_PLUGIN4, QStringLiteral("b_bank.so"));
    QString shown;
    // Run blocks while the wizard is open, so the checks of its contents have to happen inside
    // this handler. The locals it captures by reference stay alive until Run returns.
    whenModal<TNewOnlineBankAcct>([&](TNewOnlineBankAcct &w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("新建网银联网账户"));
        EXPECT_EQ(offered(w), (QStringList{QStringLiteral("测试银行"), QStringLiteral("测试银行A")}));
        EXPECT_EQ(w.lbInfo->text(), QString());
        EXPECT_EQ(w.WizardCtrl->BackButton()->text(), QStringLiteral("更新插件"));
        EXPECT_EQ(w.WizardCtrl->NextButton()->text(), QStringLiteral("完成"));
        shown = w.cbBankList->currentText();
        next(w);
    });
    // The plug-in brings the customer's account; it is made bound to the plug-in, whatever the
    // document says of its bank.
    plugins->SetReply(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><INOUTDATA VERSION=\"1.1\"><ACCTLIST>"
        "<ACCOUNT NAME=\"网银活期\" TYPE=\"2\" CURRNAME=\"人民币\" CURRTYPE=\"0\">"
        "<ACCTDETAIL ISONLINE=\"False\" BANK=\"4\" ACCTNO=\"6222-01\"/></ACCOUNT></ACCTLIST></INOUTDATA>"));
    EXPECT_TRUE(TNewOnlineBankAcct::Run(0));
    EXPECT_EQ(shown, QStringLiteral("测试银行")) << "bank 0: the first plug-in";
    // A recorded call is the operation number followed by three fields, all empty here because no
    // account exists yet to take numbers from.
    EXPECT_EQ(plugins->TakeCalls(), QStringList{QStringLiteral("1|||")});
    // Listed and run, the plug-ins' code ran only in the plug-in host, never in the program.
    const QStringList loads = plugins->Loads();
    // Without this check the next one would also pass on an empty list, as 0 equals 0.
    EXPECT_FALSE(loads.isEmpty());
    EXPECT_EQ(loads.count(QStringLiteral("tallybook-pluginhost")), loads.size()) << loads.join(u' ').toStdString();
    // The reply says bank 4 and not online, yet the row must read 7/1/6222-01/2: bank 7 from the
    // plug-in that ran, online set to 1, then the account number and type 2 taken from the reply.
    EXPECT_EQ(text(QStringLiteral("select d.BankID || '/' || d.IsOnline || '/' || d.AcctNo || '/' || a.AcctType as v "
                                  "from TBStdAcct a join TBAcctDetail d on d.AcctID = a.ID where a.Name = '网银活期'")),
              QStringLiteral("7/1/6222-01/2"));

    // Preselected by its id, then another picked with the keys.
    whenModal<TNewOnlineBankAcct>([&](TNewOnlineBankAcct &w) {
        shown = w.cbBankList->currentText();
        w.cbBankList->setFocus();
        // Run(4) preselects the second entry, so one step up reaches the first, whose bank id is
        // 7.
        QTest::keyClick(w.cbBankList, Qt::Key_Up);
        EXPECT_EQ(w.ChosenBank(), 7);
        next(w);
    });
    EXPECT_TRUE(TNewOnlineBankAcct::Run(4));
    EXPECT_EQ(shown, QStringLiteral("测试银行A"));
    // One entry again, not two: the earlier TakeCalls also emptied the record.
    EXPECT_EQ(plugins->TakeCalls(), QStringList{QStringLiteral("1|||")});
    EXPECT_TRUE(takeBoxes().isEmpty());
}

TEST_F(NewOnlineBankAcctTest, WithoutPluginsTheHintShowsAndFinishIsRefused)
{
    bool stayedOpen = false;
    whenModal<TNewOnlineBankAcct>([&](TNewOnlineBankAcct &w) {
        EXPECT_EQ(w.cbBankList->count(), 0);
        EXPECT_EQ(w.lbInfo->text(), QStringLiteral("没有发现网银插件，请联网更新插件"));
        next(w);
        // Visibility is noted before the cancel, which is needed to let Run return. Run's false
        // result alone could not tell a refused finish from a wizard that had closed at once.
        stayedOpen = w.isVisible();
        cancel(w);
    });
    EXPECT_FALSE(TNewOnlineBankAcct::Run(0));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("请选择联网银行！")});
    EXPECT_TRUE(plugins->TakeCalls().isEmpty());
}

TEST_F(NewOnlineBankAcctTest, AnUpdateThatInstallsAPluginFillsTheList)
{
    // The updater stands in for the download: it places a plug-in and returns true to report that
    // something was installed.
    TNewOnlineBankAcct::SetPluginUpdater([this] {
        plugins->Place(TEST_PLUGIN4, QStringLiteral("bank4.so"));
        return true;
    });
    TNewOnlineBankAcct wizard;
    wizard.Start(0);
    // The wizard is shown without Run, so it is not modal and the test can act on it step by step.
    wizard.show();
    ASSERT_EQ(wizard.cbBankList->count(), 0);
    // Back is the update button on this page. The list must be read again afterwards, with the new
    // plug-in selected and the hint cleared, without reopening the wizard.
    back(wizard);
    EXPECT_EQ(offered(wizard), QStringList{QStringLiteral("测试银行A")});
    EXPECT_EQ(wizard.ChosenBank(), 4);
    EXPECT_EQ(wizard.lbInfo->text(), QString());
    cancel(wizard);
    EXPECT_EQ(wizard.result(), QDialog::Rejected);
    EXPECT_TRUE(plugins->TakeCalls().isEmpty());
}

} // namespace
