// The online update window, driven by its tabs and buttons against the fake service: the tab it
// opens on, its count, the one-step update in order and cancelled halfway, the price pages' date
// checks and periods, and a close refused while anything runs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "PriceTestBook.h"
#include "controls/fqDatetimePicker.h"
#include "online/OnlineUpdate.h"
#include "online/RateReplies.h"
#include "online/UpdatePriceFm.h"
#include "online/UpdateRateFm.h"
#include "online/VersionCheck.h"
#include "shell/FileChooser.h"
#include "support/TempRoot.h"
#include "support/WhenTrue.h"

namespace {

// The window is built after the base has set up the service, whose address it takes, and destroyed
// before the base takes the service down.
class OnlineUpdateFmTest : public PriceTestBook
{
protected:
    void SetUp() override
    {
        PriceTestBook::SetUp();
        window = std::make_unique<TOnlineUpdateFm>(service.baseUrl(), service.baseUrl());
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        PriceTestBook::TearDown();
    }
    static void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Types as a user does: select the old text, write over it and leave the field with Tab, so
    // that the picker finishes the edit. An empty text has no key that would replace the
    // selection, so it needs Delete.
    static void typeDate(TLBDatetimePicker *edit, const QString &text)
    {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    // The paths asked for, without their queries.
    QStringList paths() const
    {
        QStringList list;
        // Cuts the query at the question mark and keeps what follows the last slash:
        // "/a/b/info.htm?x=1" gives "info.htm". The list covers the requests since it was last
        // cleared, in the order they arrived.
        for (const QString &request : service.requests)
            list << request.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('/'), -1);
        return list;
    }
    // Gives each step of the one-step update a usable reply, so a request missing from the list
    // was not made, rather than cut off by an earlier failure.
    void serveRates()
    {
        service.Serve(QStringLiteral("RMBSaveRate"),
                      FakeRateService::Envelope("INFORMBSAVERATE", {{{"TYPEID", "1"}, {"SAVEENDTERM", "0"}, {"RATE", "0.72"}}}));
        service.Serve(QStringLiteral("ForeignSaveRate"),
                      FakeRateService::Envelope("INFOFOREIGNSAVERATE",
                                                {{{"ID", "1"}, {"CURRNAME", "美元"}, {"SAVEENDTERM", "0"}, {"RATE", "0.1"}}}));
        service.Serve(QStringLiteral("OtherSaveRate"),
                      FakeRateService::Envelope("INFOOTHERSAVERATE", {{{"SAVETERM", "1"}, {"RATE", "0.5"}}}));
        service.Serve(QStringLiteral("ServerTime"), FakeRateService::ServerTime("2024-06-14"));
        service.Serve(QStringLiteral("ExchangeRate"),
                      FakeRateService::Envelope("INFOQUOTEPRICE", {{{"CURRNAME", "美元"}, {"SELLPRICE", "7.1"}, {"CURRSYMBOL", "USD"}}}));
        service.set(QLatin1String(TUpdateRateFm::WeeklyPath), QByteArray("<html>money ") + QByteArray(600, 'x') + "</html>");
        service.set(QLatin1String(ConfigurePath), QByteArray("fernquillurl=1\r\nTradeModiDate=2024-01-01\r\nTradeLatestSVer=1.01\r\n"));
    }

    std::unique_ptr<TOnlineUpdateFm> window;
};

TEST_F(OnlineUpdateFmTest, TheWindowOpensOnTheAskedTabAndCountsTheSecuritiesAdded)
{
    // A page number without a tab, here 7, falls back to tab 0. The second case hides every tab
    // but its own, and the third shows that a later call without hiding brings them all back.
    const struct {
        int page;
        bool hide;
        int shown;
        std::vector<bool> visible;
    } cases[] = {{7, false, 0, {true, true, true, true}}, {3, true, 3, {false, false, false, true}}, {1, false, 1, {true, true, true, true}}};
    for (const auto &c : cases) {
        window->ShowPage(c.page, c.hide);
        EXPECT_EQ(window->RzPageControl->currentIndex(), c.shown) << c.page;
        for (int tab = 0; tab < 4; ++tab)
            EXPECT_EQ(window->RzPageControl->isTabVisible(tab), c.visible[size_t(tab)]) << c.page << " " << tab;
    }
    // One of the three served securities is already in the book, so the number of securities
    // added, 2, differs from the number of prices written, 3.
    addSecurity(QStringLiteral("600000"), QStringLiteral("浦发银行"), 2);
    serveSecurities(QStringLiteral("LatestSecuritiesPrices"), "2024-06-14",
                    {spj("600000", "浦发银行", "0", "3", "1", "10"), spj("600001", "邯郸钢铁", "0", "3", "1", "4"),
                     spj("000001", "平安银行", "1", "3", "1", "12")});
    // Clears the limit to securities already in the book. The last check of this test finds the
    // cleared box stored as the option.
    click(window->SecuPricePage->RzCBOnlyHave);
    click(window->RzButtonUpdate);
    EXPECT_EQ(window->Count(), 2) << "two securities added, three prices written";
    EXPECT_EQ(quotes(3).size(), 3u);
    EXPECT_TRUE(window->SecuPricePage->RzMemo->toPlainText().contains(QStringLiteral("成功地更新了3条证券价格记录")));
    EXPECT_FALSE(Settings().IniFile().ReadBool(QStringLiteral("TUpdateSecuPriceFm"), QStringLiteral("Option"), true));
}

TEST_F(OnlineUpdateFmTest, TheOneStepUpdateRunsEveryItemAndACancelRunsNoLaterOne)
{
    serveRates();
    // Stores a choice of the user before the run. The one-step update runs every item regardless
    // and must leave this value as it is.
    Settings().IniFile().WriteInteger(QStringLiteral("TUpdateRateFm"), QStringLiteral("Option"), 3);
    window->ShowPage(0, true);
    click(window->RzButtonUpdate);
    // Compared as one string, so a step that is missing, repeated or out of order fails. The
    // savings rates come first, then the server time, the exchange rates, the weekly page and the
    // configuration.
    EXPECT_EQ(paths().join(QLatin1Char(' ')),
              QStringLiteral("RMBSaveRate ForeignSaveRate OtherSaveRate ServerTime ExchangeRate info.htm configure"));
    const QString log = window->RzMemo->toPlainText();
    for (const char *step : {"开始下载存款利率", "成功地更新了1条外汇汇率记录", "下载完毕", "开始检测最新软件版本"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(step))) << step;
    EXPECT_GT(window->Count(), 0);

    // A cancel during the exchange rates: no weekly page, no version check, the items as before.
    service.requests.clear();
    // The reply begins and then stops, so the step goes on waiting until it is cancelled.
    service.Serve(QStringLiteral("ExchangeRate"), FakeHttpServer::Reply{200, QByteArray("xml "), FakeHttpServer::Mode::Stall});
    bool busyWhileUnwinding = false, stillOpen = false;
    // Acts once the exchange rates are asked for: the step that then waits on the stalled reply.
    WhenTrue(window.get(), [&] { return paths().contains(QStringLiteral("ExchangeRate")); }, [&] {
        window->close();
        QTest::keyClick(window.get(), Qt::Key_Escape);
        stillOpen = window->isVisible();
        click(window->RzButtonAbort);
        busyWhileUnwinding = window->Busy() && !window->RzButtonUpdate->isEnabled();
    });
    click(window->RzButtonUpdate);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(busyWhileUnwinding);
    // The click has returned, so the cancelled run is over and the window is free again.
    EXPECT_FALSE(window->Busy());
    EXPECT_TRUE(paths().contains(QStringLiteral("ExchangeRate")));
    EXPECT_FALSE(paths().contains(QStringLiteral("info.htm")));
    EXPECT_FALSE(paths().contains(QStringLiteral("configure")));
    EXPECT_TRUE(window->RzMemo->toPlainText().contains(QStringLiteral("操作终止：用户取消")));
    const bool items[] = {true, true, false, true};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(window->RatePage->RzCheckGroup[i]->isChecked(), items[i]) << i;
    // The default of -1 makes a missing entry fail, so the 3 must really still be stored.
    EXPECT_EQ(Settings().IniFile().ReadInteger(QStringLiteral("TUpdateRateFm"), QStringLiteral("Option"), -1), 3)
        << "the one-step update keeps the user's choice";
    // The same close that was refused during the run works once nothing is running.
    window->close();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(OnlineUpdateFmTest, ThePricePagesCheckTheirDatesAndFetchAPeriodFromItsEndBackwards)
{
    window->ShowPage(2, false);
    TUpdateFundPriceFm *page = window->FundPricePage;
    click(page->RzRadioItems[TUpdatePriceFm::ItemPeriod]);
    // The period is first typed the wrong way round, 14 June to 1 June, and then a single day in a
    // month 13. Each attempt gives one message and neither reaches the service.
    typeDate(page->RzDTEBeginDay, QStringLiteral("2024-06-14"));
    typeDate(page->RzDTEEndDay, QStringLiteral("2024-06-01"));
    click(window->RzButtonUpdate);
    click(page->RzRadioItems[TUpdatePriceFm::ItemDay]);
    typeDate(page->RzDTESomeDay, QStringLiteral("2024-13-45"));
    click(window->RzButtonUpdate);
    ASSERT_EQ(fixture.ui.boxes.size(), 2u);
    EXPECT_EQ(fixture.ui.boxes[0].text, QStringLiteral("开始日期不能大于结束日期，请重新输入！"));
    EXPECT_EQ(fixture.ui.boxes[1].text, QStringLiteral("请输入日期！"));
    EXPECT_TRUE(service.requests.isEmpty());

    // 45 days: the last 31, from the end back; a day without data is passed over.
    click(page->RzRadioItems[TUpdatePriceFm::ItemPeriod]);
    typeDate(page->RzDTEBeginDay, QStringLiteral("2024-04-30"));
    typeDate(page->RzDTEEndDay, QStringLiteral("2024-06-13"));
    // Data is served for 13 June alone. The other thirty days bring none, and the run must go on
    // past them, so one fund and one quote are the whole result.
    serveFunds(QStringLiteral("OpenFundNetValue?ModifyDate=2024-06-13"), "2024-06-13", {fund("110011", "易方达", "3.5")});
    click(window->RzButtonUpdate);
    QStringList expected;
    // 13 days of June and the 18 days from 14 to 31 May make the 31 that are fetched, newest
    // first. The page also moves its begin date to 14 May, so the field shows the period that was
    // really used.
    for (QDate day(2024, 6, 13); day >= QDate(2024, 5, 14); day = day.addDays(-1))
        expected << FakeRateService::OperationPath(QStringLiteral("OpenFundNetValue?ModifyDate=")) + day.toString(Qt::ISODate);
    EXPECT_EQ(service.requests.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(page->RzDTEBeginDay->date(), QDate(2024, 5, 14));
    EXPECT_EQ(window->Count(), 1);
    EXPECT_EQ(quotes(4).size(), 1u);

    // A fetch without any answer ends the period.
    service.requests.clear();
    // The connection ends without a reply, which differs from a reply without data: the run stops
    // at 12 June and does not ask for 11 June.
    service.Serve(QStringLiteral("OpenFundNetValue?ModifyDate=2024-06-12"), FakeHttpServer::Reply{200, {}, FakeHttpServer::Mode::Drop});
    click(window->RzButtonUpdate);
    EXPECT_FALSE(service.requests.filter(QStringLiteral("2024-06-12")).isEmpty());
    EXPECT_TRUE(service.requests.filter(QStringLiteral("2024-06-11")).isEmpty());
    EXPECT_TRUE(service.requests.filter(QStringLiteral("2024-06-13")).isEmpty()) << "the 13th is read from its file";
}

// Each date of the securities page typed as a day its month lacks, a month the year lacks or an
// erased text: the update refuses it with the date's message, the text stays as typed, nothing is
// asked of the service and the book's file is byte for byte as it was.
TEST_F(OnlineUpdateFmTest, AnImpossibleOrErasedPriceDateIsRefusedAndNothingIsFetchedNorWritten)
{
    window->ShowPage(1, false);
    TUpdateSecuPriceFm *page = window->SecuPricePage;
    const struct {
        const char *field;
        int item;
        TLBDatetimePicker *date;
        QString refusal;
    } cases[] = {
        {"某日", TUpdatePriceFm::ItemDay, page->RzDTESomeDay, QStringLiteral("请输入日期！")},
        {"期间 开始", TUpdatePriceFm::ItemPeriod, page->RzDTEBeginDay, QStringLiteral("请输入开始日期！")},
        {"期间 结束", TUpdatePriceFm::ItemPeriod, page->RzDTEEndDay, QStringLiteral("请输入结束日期！")},
    };
    // A usable reply is ready for 14 June, so a fetch of that day in spite of the refusal would
    // store a price and change the book's bytes.
    serveSecurities(QStringLiteral("SecuritiesPrices?ModifyDate=2024-06-14"), "2024-06-14", {spj("600000", "浦发银行", "0", "3", "1", "10")});
    const QString book = fixture.book.BookFile;
    // SQLite can keep committed changes in the write-ahead log beside the book until they are
    // copied into it. The log is therefore read too when it exists, as the main file alone could
    // look unchanged after a write.
    const auto bookBytes = [&book] {
        QByteArray bytes = TempRoot::readBytes(book);
        if (QFileInfo::exists(book + QStringLiteral("-wal")))
            bytes += TempRoot::readBytes(book + QStringLiteral("-wal"));
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    };
    for (const auto &c : cases) {
        for (const QString &typed : {QStringLiteral("2026-02-30"), QStringLiteral("2026-13-01"), QString()}) {
            SCOPED_TRACE(std::string(c.field) + " \"" + typed.toStdString() + "\"");
            // Choosing the item enables its date fields and has to come before anything is typed
            // into them.
            click(page->RzRadioItems[c.item]);
            // The other enabled fields get a proper date, so only the field under test can be the
            // reason for the refusal. For the end of the period, for example, the begin date is 14
            // June.
            for (TLBDatetimePicker *other : {page->RzDTESomeDay, page->RzDTEBeginDay, page->RzDTEEndDay})
                if (other != c.date && other->isEnabled())
                    typeDate(other, QStringLiteral("2024-06-14"));
            fixture.ui.boxes.clear();
            // Taken after the other fields are filled and just before the bad date, so the
            // comparison covers the refused update itself.
            const QByteArray before = bookBytes();
            const QByteArray digest = bookDigest();
            typeDate(c.date, typed);
            click(window->RzButtonUpdate);

            ASSERT_FALSE(fixture.ui.boxes.empty());
            // More than one message is allowed, since leaving the field may report the date as
            // well as the update, but each has to be the text for this field.
            for (const auto &box : fixture.ui.boxes)
                EXPECT_EQ(box.text, c.refusal);
            // The picker keeps the impossible text for the user to correct, while its date is
            // invalid. It must not slip to a neighbouring real day.
            EXPECT_EQ(c.date->text().trimmed(), typed) << "the text stays as typed";
            EXPECT_FALSE(c.date->date().isValid());
            EXPECT_TRUE(service.requests.isEmpty()) << service.requests.join(u'|').toStdString();
            EXPECT_EQ(bookBytes(), before) << "nothing is written";
            EXPECT_EQ(bookDigest(), digest);
            EXPECT_TRUE(ini("SecuPrice").isEmpty());
        }
    }
}

TEST_F(OnlineUpdateFmTest, TheChosenPriceFilesAreReadInOrderPastOneThatIsNotRecognised)
{
    const QString dir = fixture.root.path() + QStringLiteral("/files/");
    // The second line looks like a price, but the first line is no date heading, so the file as a
    // whole is refused and the 9 must not turn up among the quotes.
    writeFile(dir + QStringLiteral("notes.txt"), "my prices\n7600000,浦发银行,9\n");
    writeFile(dir + QStringLiteral("prices.txt"), QStringLiteral("date,2024-06-05,0\n7600000,浦发银行,10.1\n").toUtf8());
    QStringList shown;
    // Stands in for the file dialog and notes the caption and filter it was asked with. It refers
    // to local variables, so it is taken out again as soon as the files are chosen.
    SetFilesChooser([&](QWidget *, const TFileChoice &choice) {
        shown << choice.Caption << choice.Filter;
        return QStringList{dir + QStringLiteral("notes.txt"), dir + QStringLiteral("prices.txt")};
    });
    window->ShowPage(1, false);
    TUpdateSecuPriceFm *page = window->SecuPricePage;
    // Browsing is possible only once the item for files is chosen, which is why that item is
    // clicked first.
    EXPECT_FALSE(page->RzBBBrowseFile->isEnabled());
    click(page->RzRadioItems[TUpdatePriceFm::ItemFiles]);
    click(page->RzCBOnlyHave);
    click(page->RzBBBrowseFile);
    SetFilesChooser(nullptr);
    EXPECT_EQ(shown, (QStringList{"选择价格文件", "价格文件(*.xml;*.txt)|*.xml;*.txt"}));
    EXPECT_EQ(page->RzEFile->toPlainText(), dir + QStringLiteral("notes.txt\n") + dir + QStringLiteral("prices.txt"));
    click(window->RzButtonUpdate);
    const QString log = page->RzMemo->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral("操作终止：文件") + dir + QStringLiteral("notes.txt不可识别")));
    EXPECT_TRUE(log.contains(QStringLiteral("读取指定证券价格文件：") + dir + QStringLiteral("prices.txt")));
    // Only the second file's price is stored, 10.1 as 101000. The refused first file neither ends
    // the run nor adds to the count.
    EXPECT_EQ(quotes(3), (std::vector<TQuote>{{"600000", 2, 101000}}));
    EXPECT_EQ(window->Count(), 1);
    EXPECT_TRUE(service.requests.isEmpty());
}

TEST_F(OnlineUpdateFmTest, APageRunCannotBeClosedNorLeftAndItsCancelWritesNothing)
{
    window->ShowPage(1, false);
    service.Serve(QStringLiteral("LatestSecuritiesPrices"), FakeHttpServer::Reply{200, QByteArray("xml "), FakeHttpServer::Mode::Stall});
    const QByteArray before = bookDigest();
    bool refused = false;
    // Acts once the request has reached the service, when the run is certain to be waiting on the
    // stalled reply. Escape, closing and a click on the first tab must all leave the window open
    // on tab 1. The cancel comes last, as it is what lets the outer click return.
    WhenTrue(window.get(), [&] { return !service.requests.isEmpty(); }, [&] {
        QTest::keyClick(window.get(), Qt::Key_Escape);
        window->close();
        QTabBar *tabs = window->RzPageControl->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        refused = window->isVisible() && window->RzPageControl->currentIndex() == 1 && !window->RzButtonQuit->isEnabled();
        click(window->RzButtonAbort);
    });
    click(window->RzButtonUpdate);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(window->SecuPricePage->RzMemo->toPlainText().contains(QStringLiteral("操作终止：用户取消")));
    // No reply was completed, so the book has to be the same as before the run.
    EXPECT_EQ(bookDigest(), before);
    EXPECT_TRUE(window->RzPageControl->tabBar()->isEnabled());
    EXPECT_TRUE(window->RzButtonUpdate->isEnabled());
}

TEST_F(OnlineUpdateFmTest, TheProgressBarOfARunMovesNoButton)
{
    window->ShowPage(1, false);
    service.Serve(QStringLiteral("LatestSecuritiesPrices"), FakeHttpServer::Reply{200, QByteArray("xml "), FakeHttpServer::Mode::Stall});
    // Makes the layout place the buttons now. Otherwise the positions read next could be those
    // from before the page was shown.
    window->layout()->activate();
    // Measures in the window's coordinates, so a shift of any panel between the window and the
    // button is noticed too.
    const auto place = [&](QWidget *button) { return button->mapTo(window.get(), QPoint(0, 0)); };
    const QPoint abortBefore = place(window->RzButtonAbort), quitBefore = place(window->RzButtonQuit);
    QPoint abortDuring, quitDuring;
    // Waits for the progress bar to be visible as well as for the request, since positions read
    // before the bar appears would prove nothing.
    WhenTrue(window.get(), [&] { return !service.requests.isEmpty() && window->RzProgressBar->isVisible(); }, [&] {
        window->layout()->activate();
        abortDuring = place(window->RzButtonAbort);
        quitDuring = place(window->RzButtonQuit);
        click(window->RzButtonAbort);
    });
    click(window->RzButtonUpdate);
    EXPECT_EQ(abortDuring, abortBefore);
    EXPECT_EQ(quitDuring, quitBefore);
    // The bar is gone after the run, and the buttons kept their places while it was shown, so its
    // room must be reserved in the layout.
    EXPECT_FALSE(window->RzProgressBar->isVisible());
}

} // namespace
