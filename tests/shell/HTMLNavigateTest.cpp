// The "$" links: every command word and page reference reaches the controller as the table says;
// links without "$" are left to the pane; unknown words and links of documents the program did not
// ship do nothing.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "RecordingLinkTarget.h"
#include "RecordingOpener.h"
#include "controls/WebBrowserEx.h"
#include "shell/centre/ShippedPages.h"
#include "store/ErrProcess.h"
#include "support/AnchorClick.h"
#include "support/TempRoot.h"

namespace {

QString run(const QString &link, int *result = nullptr)
{
    // The target isn't handed to the navigator; being alive is enough to receive the calls. A new
    // one for each link keeps the calls of different links apart.
    RecordingLinkTarget target;
    THTMLNavigate navigate;
    const int answer = navigate.ExecuteLink(link);
    if (result)
        *result = answer;
    // Calls are joined with a semicolon, so a link that caused two of them would not match an
    // expected single call.
    return target.calls.join(QLatin1Char(';'));
}

QString cmd(TLinkCommand command)
{
    // The number is taken from the enum, so the expected text follows it if its values change.
    return QStringLiteral("Run %1").arg(int(command));
}

QString logText()
{
    return QString::fromLocal8Bit(TempRoot::readBytes(TErrProcess::LogFileName()));
}

} // namespace

TEST(HTMLNavigateTest, PageReferencesShowThePageForTheIdOrTheSubPage)
{
    // What counts is the text after the last "$": a page name, then an optional number after ","
    // or "|". A positive number goes first, as the id. A negative one goes second, as the sub-page
    // without its sign, so -3 gives "0 3". Text that isn't a number, such as "abc", gives "0 0".
    const std::pair<const char *, const char *> cases[] = {
        {"x.htm$TCashRegisterFm,5", "ShowPage TCashRegisterFm 5 0"},
        {"$TCashRegisterFm|5", "ShowPage TCashRegisterFm 5 0"},
        {"$TNavigateFm,-3", "ShowPage TNavigateFm 0 3"},
        {"$TFinanceCenterFm", "ShowPage TFinanceCenterFm 0 0"},
        {"$TFoo,abc", "ShowPage TFoo 0 0"},
        {"a$b$TRptYearIncExpFm", "ShowPage TRptYearIncExpFm 0 0"},
        {"file:///usr/share/tallybook/Center/Rpt_incexp.htm$TRptIncExpFm,2", "ShowPage TRptIncExpFm 2 0"},
    };
    for (const auto &[link, call] : cases) {
        // Reset for each link, so an answer left from the link before can't pass the check.
        int result = 0;
        EXPECT_EQ(run(QString::fromUtf8(link), &result), QString::fromUtf8(call)) << link;
        EXPECT_EQ(result, 1) << link;
    }
    // Starting at -1 shows that the 0 was really returned. It means that the link has no "$" and
    // is the pane's to follow.
    int result = -1;
    EXPECT_EQ(run(QStringLiteral("scdir.htm"), &result), QString());
    EXPECT_EQ(result, 0);
}

TEST(HTMLNavigateTest, EveryCommandWordRunsItsAction)
{
    using L = TLinkCommand;
    // The words fall into three groups: plain commands, the account guide, and a new account of a
    // fixed kind, whose number comes first in the call. The first account words lead to the guide
    // because they don't settle the kind.
    const std::pair<const char *, QString> cases[] = {
        {"_NewOnlineBankAcct", cmd(L::NewOnlineBankAcct)},
        {"_NewAccount", QStringLiteral("NewAccountGuide 1")},
        {"_Help", cmd(L::Help)},
        {"_OpenBook", cmd(L::OpenBook)},
        {"_NewInvestAccount", QStringLiteral("NewAccountGuide 1")},
        {"_NewBankAccount", QStringLiteral("NewAccountGuide 1")},
        {"_FeeSet", cmd(L::FeeSet)},
        {"_NewCashAcct", QStringLiteral("NewAccount 1 0 1")},
        {"_NewCurrentAcct", QStringLiteral("NewAccount 2 0 1")},
        {"_NewCreditCardAcct", QStringLiteral("NewAccount 3 0 1")},
        {"_NewFixedDepositAcct", QStringLiteral("NewAccount 5 0 1")},
        {"_NewDebtAcct", QStringLiteral("NewAccount 6 0 1")},
        {"_NewAssetAcct", QStringLiteral("NewAccount 7 0 1")},
        {"_NewSecurityAcct", QStringLiteral("NewAccount 8 0 1")},
        {"_NewNMarketBondAcct", QStringLiteral("NewAccount 9 0 1")},
        {"_NewOpenFundAcct", QStringLiteral("NewAccount 10 0 1")},
        {"_NewPracAcct", QStringLiteral("NewAccount 11 0 1")},
        {"_NewExchangeAcct", QStringLiteral("NewAccount 12 0 1")},
        {"_NewInsureAcct", QStringLiteral("NewAccount 13 0 1")},
        {"_TaxCalc", cmd(L::TaxCalc)},
        {"_SavingCalc", cmd(L::SavingCalc)},
        {"_MonthSavingCalc", cmd(L::MonthSavingCalc)},
        {"_LoanCalc", cmd(L::LoanCalc)},
        {"_SecuPriceCalc", cmd(L::SecuPriceCalc)},
        {"_UpdateSecuPrice", cmd(L::UpdateSecuPrice)},
        {"_UpdateFundPrice", cmd(L::UpdateFundPrice)},
        {"_UpdateData", cmd(L::UpdateData)},
        {"_CheckUpdate", cmd(L::CheckUpdate)},
        {"_CompactBook", cmd(L::CompactBook)},
        {"_CheckBook", cmd(L::CheckBook)},
        {"_BackupBook", cmd(L::BackupBook)},
        {"_RestoreBook", cmd(L::RestoreBook)},
        {"_SetBookPassword", cmd(L::SetBookPassword)},
        {"_ImportData", cmd(L::ImportData)},
        {"_ExportData", cmd(L::ExportData)},
        {"_WriteNote", cmd(L::WriteNote)},
        {"_Calculator", cmd(L::Calculator)},
        {"_SysSetting", cmd(L::SysSetting)},
    };
    for (const auto &[word, call] : cases) {
        int result = 0;
        EXPECT_EQ(run(QStringLiteral("page.htm$") + QLatin1String(word), &result), call) << word;
        EXPECT_EQ(result, 1) << word;
    }
    // Compared without regard to case; only the text after the last "$" counts.
    EXPECT_EQ(run(QStringLiteral("a$b$_newaccount")), QStringLiteral("NewAccountGuide 1"));
    // The part before "$" may be empty, and capitals make no difference.
    EXPECT_EQ(run(QStringLiteral("$_TAXCALC")), cmd(L::TaxCalc));
}

TEST(HTMLNavigateTest, AnUnknownOrMalformedCommandDoesNothingButLog)
{
    // The log is written during this test, so it gets a root of its own.
    TempRoot root;
    // These are an unknown word, an underscore with nothing after it, an empty reference, a number
    // without a name, and a known word with one character too many, which must not match by its
    // beginning.
    for (const char *link : {"$_Foo", "x.htm$_", "$", "$,5", "$_NewAccount2"}) {
        int result = 0;
        EXPECT_EQ(run(QLatin1String(link), &result), QString()) << link;
        // The answer is 1 although nothing ran: a link with "$" counts as dealt with, so the pane
        // won't try to load it as a page.
        EXPECT_EQ(result, 1) << link;
    }
    EXPECT_TRUE(logText().contains(QStringLiteral("$_Foo")));
}

// A shipped page's "$" links run in a real browser pane; other documents' links do not, web
// addresses go to the desktop's browser, and local files outside the shipped folders are not shown.
class LinkRouteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        browser.resize(500, 300);
        browser.show();
        browser.OnBeforeNavigate = [this](TWebBrowserEx *, const QString &url, bool &cancel) {
            // The route depends on the page the link stands on, so the current source is passed
            // along. Only Follow lets the pane load the link; when it was handled or refused, the
            // navigation is cancelled.
            cancel = RouteLink(url, browser.source(), navigate) != TLinkRoute::Follow;
        };
    }
    // A page in a folder that is no part of the shipped resources.
    QString foreignPage()
    {
        QFile file(dir.filePath(QStringLiteral("foreign.htm")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The command is one that runs from a shipped page, and scdir.htm is also the name of a
        // shipped page, so only the place of this document can make the links fail.
        file.write("<html><body><a href=\"foreign.htm$_NewAccount\">x</a> <a href=\"scdir.htm\">y</a></body></html>");
        return file.fileName();
    }

    TempRoot root;
    RecordingLinkTarget target;
    RecordingOpener opener;
    THTMLNavigate navigate;
    // Declared after the target, the opener and the navigator that its handler needs, so it is
    // destroyed before them.
    TWebBrowserEx browser;
    QTemporaryDir dir;
};

TEST_F(LinkRouteTest, AShippedPagesCommandRunsAndThePageStays)
{
    const QString page = ShippedPage(QStringLiteral("html/lcrm.htm"));
    ASSERT_TRUE(browser.NavigateURL(page));
    // ClickAnchor's answer is asserted, since a link that wasn't clicked would make the checks
    // after it meaningless.
    ASSERT_TRUE(ClickAnchor(browser, QStringLiteral("lcrm.htm$_NewCashAcct")));
    EXPECT_EQ(target.calls, QStringList{QStringLiteral("NewAccount 1 0 1")});
    // The command was handled, so the navigation was cancelled and the page is still the same.
    EXPECT_EQ(browser.source(), QUrl::fromLocalFile(page));
    // A link between shipped pages is followed.
    ASSERT_TRUE(ClickAnchor(browser, QStringLiteral("scdir.htm")));
    EXPECT_TRUE(browser.source().toLocalFile().endsWith(QStringLiteral("html/scdir.htm")));
}

TEST_F(LinkRouteTest, APercentEncodedLinkDecodes)
{
    const QUrl page = QUrl::fromLocalFile(ShippedPage(QStringLiteral("Center/Rpt_incexp.htm")));
    // %24 stands for "$" and %2C for ",", so the text becomes "Rpt_incexp.htm$TCashRegisterFm,7".
    // Without decoding there would be no "$" to find and the link would look like an ordinary
    // page.
    EXPECT_EQ(RouteLink(TWebBrowserEx::LinkText(QUrl(QStringLiteral("Rpt_incexp.htm%24TCashRegisterFm%2C7"))), page, navigate),
              TLinkRoute::Handled);
    EXPECT_EQ(target.calls, QStringList{QStringLiteral("ShowPage TCashRegisterFm 7 0")});
}

TEST_F(LinkRouteTest, WebAddressesGoToTheDesktopAndTheSourceStays)
{
    const QString page = ShippedPage(QStringLiteral("html/scdir.htm"));
    ASSERT_TRUE(browser.NavigateURL(page));
    for (const char *address : {"http://example.com/a", "https://example.com/b", "mailto:someone@example.com"}) {
        bool cancel = false;
        // The handler is called directly, so the page needn't contain these addresses as links.
        browser.OnBeforeNavigate(&browser, QLatin1String(address), cancel);
        EXPECT_TRUE(cancel) << address;
    }
    EXPECT_EQ(opener.opened, (QList<QUrl>{QUrl(QStringLiteral("http://example.com/a")), QUrl(QStringLiteral("https://example.com/b")),
                                          QUrl(QStringLiteral("mailto:someone@example.com"))}));
    // A scheme the opener does not allow opens nothing.
    bool cancel = false;
    // The navigation is cancelled even though the opener refuses the address; otherwise the pane
    // would try to load it itself. The count stays at the three addresses opened before.
    browser.OnBeforeNavigate(&browser, QStringLiteral("javascript:alert(1)"), cancel);
    EXPECT_TRUE(cancel);
    EXPECT_EQ(opener.opened.size(), 3);
    EXPECT_EQ(browser.source(), QUrl::fromLocalFile(page));
    EXPECT_TRUE(target.calls.isEmpty());
}

TEST_F(LinkRouteTest, LinksOfOtherDocumentsAndFilesOutsideTheShippedFoldersDoNothing)
{
    const QString foreign = foreignPage();
    // The page is set as the source directly, so that its links can be clicked from a document
    // that wasn't shipped.
    browser.setSource(QUrl::fromLocalFile(foreign));
    ASSERT_TRUE(ClickAnchor(browser, QStringLiteral("foreign.htm$_NewAccount")));
    // A relative link is resolved against the foreign page's folder, so it doesn't lead to the
    // shipped page of the same name.
    ASSERT_TRUE(ClickAnchor(browser, QStringLiteral("scdir.htm")));
    EXPECT_TRUE(target.calls.isEmpty());
    EXPECT_EQ(browser.source(), QUrl::fromLocalFile(foreign));

    const QUrl shipped = QUrl::fromLocalFile(ShippedPage(QStringLiteral("html/scdir.htm")));
    // Here the page is a shipped one and only the destination lies outside, so both ends of a link
    // are checked.
    EXPECT_EQ(RouteLink(QUrl::fromLocalFile(foreign).toString(), shipped, navigate), TLinkRoute::Refused);
    // The path is relative and climbs out of the html folder; it is judged by where it leads.
    EXPECT_EQ(RouteLink(QStringLiteral("../../../../etc/passwd"), shipped, navigate), TLinkRoute::Refused);
    // The downloaded page of the user root is no shipped page.
    EXPECT_FALSE(IsShippedPage(QUrl::fromLocalFile(ShippedPage(QStringLiteral("html/info.htm")))));
    // Refused files aren't passed on to the desktop either.
    EXPECT_TRUE(opener.opened.isEmpty());
}
