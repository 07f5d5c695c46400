// The link commands as the program runs them: through the page controller, the main window and the
// installed services of the main-window tests, which record what they were asked.
#include <gtest/gtest.h>

#include "MainFormTestSupport.h"
#include "shell/HTMLNavigate.h"

namespace {

class LinkCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        f.form->show();
        // Stopped before the tests process events, so that whatever this timer would start cannot
        // mix with the book opened here.
        if (auto *startUp = f.form->findChild<QTimer *>(QStringLiteral("fqTimer")))
            startUp->stop();
        f.OpenBook();
    }
    void click(const QString &link)
    {
        // A link is the page name, a dollar sign and the command. The answer has to be 1 even for
        // a class that turns out to be unknown. Events are processed afterwards so that work
        // queued by the command is done before the caller checks.
        EXPECT_EQ(navigate.ExecuteLink(QStringLiteral("lcrm.htm$") + link), 1) << qPrintable(link);
        QApplication::processEvents();
    }

    MainFormFixture f;
    RecordingEntryServices entry;
    FakeOnlineServices online;
    THTMLNavigate navigate;
};

} // namespace

TEST_F(LinkCommandsTest, PagesOpenThroughTheController)
{
    click(QStringLiteral("TCategoryListFm"));
    EXPECT_EQ(f.CurrentClass(), QStringLiteral("TCategoryListFm"));
    // A negative number after the class selects a sub-page: -2 opens sub-page 2.
    click(QStringLiteral("TNavigateFm,-2"));
    EXPECT_EQ(f.CurrentClass(), QStringLiteral("TNavigateFm"));
    EXPECT_EQ(f.Current()->SubPage, 2);
    click(QStringLiteral("TCashRegisterFm,0"));
    EXPECT_EQ(f.CurrentClass(), QStringLiteral("TCashRegisterFm"));
    // A class the controller does not know shows nothing: the page stays.
    click(QStringLiteral("TNoSuchFm,3"));
    EXPECT_EQ(f.CurrentClass(), QStringLiteral("TCashRegisterFm"));
}

TEST_F(LinkCommandsTest, CommandsReachTheDialogsAndServices)
{
    for (const char *word : {"_OpenBook", "_CompactBook", "_CheckBook", "_BackupBook", "_RestoreBook", "_SetBookPassword", "_SysSetting"})
        click(QLatin1String(word));
    // The calls are compared as one list, so the order of the clicks above counts.
    EXPECT_EQ(f.services.calls, (QStringList{QStringLiteral("OpenBook"), QStringLiteral("Compact"), QStringLiteral("CheckBook"), QStringLiteral("Backup"), QStringLiteral("Restore"),
                                             QStringLiteral("Password"), QStringLiteral("Setting1")}));
    for (const char *word : {"_TaxCalc", "_SavingCalc", "_MonthSavingCalc", "_WriteNote", "_NewAccount", "_NewCashAcct",
                             "_NewFixedDepositAcct", "_NewDebtAcct"})
        click(QLatin1String(word));
    // Eight commands leave seven entries: _NewDebtAcct is answered with 1 like the others but
    // records no call here.
    EXPECT_EQ(entry.calls, (QStringList{QStringLiteral("TaxCalc"), QStringLiteral("SavingCalc"), QStringLiteral("MonthSaving"),
                                        QStringLiteral("WriteDiary"), QStringLiteral("ChooseAccountKind"),
                                        QStringLiteral("TNewCashAcct"), QStringLiteral("TNewFixedDepositAcct")}));
    for (const char *word : {"_UpdateSecuPrice", "_UpdateFundPrice", "_UpdateData", "_CheckUpdate"})
        click(QLatin1String(word));
    // The three update commands open the same dialog and differ in its arguments; the data update
    // alone passes 1 as the second.
    EXPECT_EQ(online.dialogs, (QStringList{QStringLiteral("ShowOnlineUpdate 1 0"), QStringLiteral("ShowOnlineUpdate 2 0"),
                                           QStringLiteral("ShowOnlineUpdate 3 1"), QStringLiteral("CheckForUpdate 0")}));
}
