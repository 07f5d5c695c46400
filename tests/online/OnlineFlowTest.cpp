// The online updates as a user reaches them in the main window: "联网更新" opens the online update
// centre, whose buttons and menus open the update window; the updates run against the fake service
// and the centre and the book show what they stored.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "PriceTestBook.h"
#include "shell/platform/DocumentOpener.h"
#include "support/RecordingUserInterface.h"
#include "online/OnLineCenter.h"
#include "online/OnlineUpdate.h"
#include "online/OnlineUpdates.h"
#include "online/UpdatePriceFm.h"
#include "online/UpdateRateFm.h"
#include "online/VersionCheck.h"
#include "shell/MainCtrl.h"
#include "shell/MainUnit.h"
#include "shell/OnlineServices.h"

namespace {

// Takes the fake service and the helpers of PriceTestBook but replaces its SetUp and TearDown
// without calling them. Here the main form loads the book itself, as it does for a user.
class OnlineFlow : public PriceTestBook
{
protected:
    void SetUp() override
    {
        // The time of day matters as well as the date: 10:30 turns up in the stored date of the
        // exchange rates.
        Clock::setFixed(QDateTime(QDate(2024, 6, 15), QTime(10, 30)));
        InstallModelHooks(fixture.book);
        // The addresses of the fake service are written first, then the settings are loaded and
        // the online services installed. In another order the services could be set up with
        // addresses that do not lead to the fake service.
        TLBIniFile custom(Settings().GetCustomFile());
        custom.WriteString(QStringLiteral("Ledgerbay"), QStringLiteral("WebServiceUrl"), service.baseUrl());
        custom.WriteString(QStringLiteral("Ledgerbay"), QStringLiteral("DownloadHostUrl"), service.baseUrl());
        Settings().Load();
        InstallOnlineServices();
        form = std::make_unique<TMainForm>(&fixture.book);
        form->resize(1000, 700);
        form->show();
        // Keeps the form's timed start-up work from running in the middle of a test, if the form
        // has such a timer.
        if (auto *startUp = form->findChild<QTimer *>(QStringLiteral("fqTimer")))
            startUp->stop();
        ASSERT_TRUE(form->Ctrl().LoadBook(fixture.createBook()));
    }
    void TearDown() override
    {
        // The book is unloaded while the form that shows it still exists. The services and the
        // fixed clock go last, since closing may still use them.
        form->Ctrl().UnloadBook(true);
        form.reset();
        SetOnlineServices(nullptr);
        Clock::reset();
    }

    // Runs the action once the online update window is up; a window the action leaves open is
    // closed later, so that a failing test fails instead of hanging.
    static void whenWindow(std::function<void(TOnlineUpdateFm &)> action)
    {
        // The call that opens the update window returns only when that window is closed, so the
        // action has to be arranged beforehand. The timer keeps firing inside the window's own
        // event loop and looks for it every 10 ms.
        auto *timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, action] {
            auto *window = qobject_cast<TOnlineUpdateFm *>(QApplication::activeModalWidget());
            if (!window || !window->isVisible())
                return;
            // Stopped before the action runs: an update handles events while it waits, and a timer
            // still running would start the action a second time. It is deleted later because this
            // code runs inside its own signal.
            timer->stop();
            timer->deleteLater();
            // Becomes null when the window is destroyed, so the delayed close cannot touch a
            // window that is already gone.
            QPointer<TOnlineUpdateFm> open(window);
            action(*window);
            QTimer::singleShot(3000, [open] {
                if (open && open->isVisible())
                    open->close();
            });
        });
        timer->start();
    }
    // Gives null when the command is not there or when the current page is of another class, so
    // callers assert on the result before they use it.
    TOnLineCenterFm *openCentre()
    {
        QAction *command = form->findChild<QAction *>(QStringLiteral("tbOnline"));
        EXPECT_NE(command, nullptr);
        if (command)
            command->trigger();
        QApplication::processEvents();
        return dynamic_cast<TOnLineCenterFm *>(form->Ctrl().CurrentPage());
    }
    // Reads the price as the book stores it, in ten-thousandths: 7.1 comes back as 71000.
    static QString usdPrice()
    {
        return TLbQuery().GetSQLValue(QStringLiteral("select RMBPrice from TBCurrency where TransObjID = 2"), QStringLiteral("RMBPrice"));
    }

    std::unique_ptr<TMainForm> form;
};

TEST_F(OnlineFlow, TheCentreOpensTheOneStepUpdateAndShowsWhatItStored)
{
    service.Serve(QStringLiteral("ExchangeRate"),
                  FakeRateService::Envelope("INFOQUOTEPRICE", {{{"CURRNAME", "美元"}, {"SELLPRICE", "7.1"}, {"CURRSYMBOL", "USD"}}}));
    service.Serve(QStringLiteral("ServerTime"), FakeRateService::ServerTime("2024-06-14"));
    TOnLineCenterFm *centre = openCentre();
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->CommonDataGrid->topLevelItem(1)->text(TOnLineCenterFm::CdLastDate), QString());
    bool onlyOneStep = false;
    // Both clicks run while the outer click below is still waiting. The update click returns when
    // the update has finished, so the window is idle again when the second click closes it. The
    // variable captured by reference is still alive for the same reason.
    whenWindow([&](TOnlineUpdateFm &window) {
        onlyOneStep = window.RzPageControl->isTabVisible(0) && !window.RzPageControl->isTabVisible(1);
        QTest::mouseClick(window.RzButtonUpdate, Qt::LeftButton);
        QTest::mouseClick(window.RzButtonQuit, Qt::LeftButton);
    });
    QTest::mouseClick(centre->btnUpdateAll, Qt::LeftButton);
    EXPECT_TRUE(onlyOneStep);
    EXPECT_EQ(usdPrice(), QStringLiteral("71000"));
    // The server gave the day alone: stored and shown with the time of the update.
    EXPECT_EQ(centre->CommonDataGrid->topLevelItem(1)->text(TOnLineCenterFm::CdLastDate), QStringLiteral("2024-06-14 10:30:00"));
    // The one-step update also runs the version check, which shows as a request for the
    // configuration.
    EXPECT_FALSE(service.requests.filter(QStringLiteral("configure")).isEmpty());
}

TEST_F(OnlineFlow, TheSecuritiesMenuOfTheCentreStoresTheLatestPrices)
{
    serveSecurities(QStringLiteral("LatestSecuritiesPrices"), "2024-06-14", {spj("600000", "浦发银行", "0", "3", "1", "10.5")});
    TOnLineCenterFm *centre = openCentre();
    ASSERT_NE(centre, nullptr);
    int shown = -1;
    whenWindow([&](TOnlineUpdateFm &window) {
        shown = window.RzPageControl->currentIndex();
        // The box starts ticked and limits the update to securities the book already has. This
        // book has none, so it is cleared to let the new security be added.
        QTest::mouseClick(window.SecuPricePage->RzCBOnlyHave, Qt::LeftButton);
        QTest::mouseClick(window.RzButtonUpdate, Qt::LeftButton);
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    centre->miUpdateSecuPrice->trigger();
    EXPECT_EQ(shown, TOnlineUpdateFm::PageSecuPrice);
    EXPECT_EQ(securityType(QStringLiteral("600000"), QStringLiteral("浦发银行")), 2);
    // The price of 10.5 is stored in ten-thousandths, as 105000.
    EXPECT_EQ(quotes(3), (std::vector<TQuote>{{"600000", 2, 105000}}));
    EXPECT_EQ(ini("SecuPrice"), QStringLiteral("2024-06-14"));
}

// The address the upgrade offers, through a desktop that has no browser.
class NoBrowser final : public IUrlOpener
{
public:
    // Registers itself for as long as the object lives, so a local variable is enough to put the
    // usual opener back at the end of the test.
    NoBrowser() { SetUrlOpener(this); }
    ~NoBrowser() override { SetUrlOpener(nullptr); }
    bool openUrl(const QUrl &url) override
    {
        asked << url.toString();
        return false;
    }
    QStringList asked;
};

TEST_F(OnlineFlow, AnAgreedUpgradeOffersTheDownloadPageAndKeepsTheBookOpen)
{
    service.set(QStringLiteral("/webservice/caculator/FQSoftwareUpgrade.aspx"),
                FakeHttpServer::Reply{200,
                                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ROOT><LATESTVERSION>1.00.2026010100</LATESTVERSION><HINT>有新版本</HINT>"
                                      "<PACKAGEURL><PACKAGEURLDETAIL VER=\"2.0\">https://evil.example/p.zip</PACKAGEURLDETAIL></PACKAGEURL></ROOT>",
                                      FakeHttpServer::Mode::Normal, {}, "text/xml"});
    // The upgrade reply names a package address of its own, yet the address expected at the
    // desktop is this page, which comes from the configuration.
    const QString page = service.url(QStringLiteral("/download/tallybook/"));
    service.set(QLatin1String(ConfigurePath), "fernquillurl=1\r\nTradeDownloadURL=" + page.toUtf8() + "\r\n");
    // Emptied so that the address has to come from the configuration served here and not from
    // results that an earlier check left behind.
    VersionResults().TradeDownloadUrlText.clear();
    RecordingUserInterface ui;
    // Yes agrees to the upgrade, and OK closes the message that follows when the desktop could not
    // open the page. That message has to end with the address, so the user can still reach it.
    ui.boxAnswers = {IDYES, IDOK};
    NoBrowser desktop;
    QAction *command = form->findChild<QAction *>(QStringLiteral("dxBBUpgrade"));
    ASSERT_NE(command, nullptr);
    command->trigger();
    EXPECT_EQ(desktop.asked, QStringList{page});
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, QStringLiteral("有新版本\n是否继续？"));
    EXPECT_TRUE(ui.boxes[1].text.endsWith(page)) << ui.boxes[1].text.toStdString();
    EXPECT_TRUE(fixture.book.IsOpen());
}

} // namespace
