// The rate update page, driven by its buttons against the fake service: options, the run's log and
// what it stored, the weekly page.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "online/UpdateRateFm.h"
#include "store/BaseObject.h"
#include "support/BookFixture.h"
#include "support/FakeRateService.h"
#include "support/WhenTrue.h"

namespace {

// Fixture for driving a page by clicks. Googletest builds a new one for each test, so replies
// served in one test don't reach the next, and each test adds the replies it needs beyond the
// dollar quote. The pages are locals of the tests and so are gone before the service and the book
// are destroyed.
class UpdateRateFmTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        f.openNewBook();
        // The one rate reply that all tests start with. A run that stores it turns the price
        // 8.2765 into 82765, which is how the tests tell an updated dollar from an untouched one.
        service.Serve(QStringLiteral("ExchangeRate"),
                      FakeRateService::Envelope("INFOQUOTEPRICE", {{{"CURRNAME", "美元"}, {"SELLPRICE", "8.2765"}, {"CURRSYMBOL", "USD"}}}));
    }
    // Reads back what the page wrote through the shared settings. Pass a fallback that can't be a
    // real value, such as -1, so that a missing key isn't taken for a stored 0.
    int ini(const char *section, const char *key, int fallback) const
    {
        return Settings().IniFile().ReadInteger(QString::fromLatin1(section), QString::fromLatin1(key), fallback);
    }
    // The dollar's price as text, in ten-thousandths of a yuan: 8.2765 reads as 82765.
    static QString usdPrice()
    {
        return TLbQuery().GetSQLValue(QStringLiteral("select RMBPrice from TBCurrency where TransObjID = 2"), QStringLiteral("RMBPrice"));
    }

    BookFixture f;
    FakeRateService service;
};

} // namespace

TEST_F(UpdateRateFmTest, TheOptionsAreKeptButTheFeeItemAlwaysStartsUnchecked)
{
    {
        // The inner block destroys this page before the second one is built, so what the second
        // shows can only come from the stored options.
        TUpdateRateFm page(service.baseUrl(), service.baseUrl());
        EXPECT_EQ(page.windowTitle(), QStringLiteral("获取理财信息"));
        // By index: 0 deposit rates, 1 exchange rates, 2 fees, 3 the weekly page. The tests below
        // rely on this order and on the fees starting unchecked.
        const bool defaults[] = {true, true, false, true};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(page.RzCheckGroup[i]->isChecked(), defaults[i]) << i;
        QTest::mouseClick(page.RzCheckGroup[0], Qt::LeftButton);
        QTest::mouseClick(page.RzCheckGroup[3], Qt::LeftButton);
        QTest::mouseClick(page.RzCheckGroup[2], Qt::LeftButton);
        QTest::mouseClick(page.RzButtonUpdate, Qt::LeftButton);
        // Boxes 1 and 2 are checked at this point. With one bit a box that would be 2 + 4 = 6, but
        // the fee box is left out of the stored value, so 2 remains.
        EXPECT_EQ(ini("TUpdateRateFm", "Option", -1), 2);
    }
    TUpdateRateFm again(service.baseUrl(), service.baseUrl());
    EXPECT_FALSE(again.RzCheckGroup[0]->isChecked());
    EXPECT_TRUE(again.RzCheckGroup[1]->isChecked());
    // It was checked when the first page ran, yet it comes back unchecked.
    EXPECT_FALSE(again.RzCheckGroup[2]->isChecked());
    // Nothing checked: nothing to run.
    QTest::mouseClick(again.RzCheckGroup[1], Qt::LeftButton);
    EXPECT_FALSE(again.RzButtonUpdate->isEnabled());
}

TEST_F(UpdateRateFmTest, ARunStoresWhatTheRepliesGiveAndLogsEveryStep)
{
    // The first item of the run fails, which shows that the exchange rates and the weekly page are
    // still fetched after it.
    service.Serve(QStringLiteral("RMBSaveRate"), FakeHttpServer::Reply{404, {}});
    // The page has to hold more than 500 characters and end with its closing tag to be stored,
    // hence the 600 bytes of filling.
    service.set(QLatin1String(TUpdateRateFm::WeeklyPath), QByteArray("<html>money ") + QByteArray(600, 'x') + "</html>");
    TUpdateRateFm page(service.baseUrl(), service.baseUrl());
    // Removed first, so that the file found after the run must come from this run.
    QFile::remove(TUpdateRateFm::WeeklyFile());
    // The click returns when the run has ended, so the log and the stored values can be checked
    // straight after it.
    QTest::mouseClick(page.RzButtonUpdate, Qt::LeftButton);
    const QString log = page.RzMemo->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral("开始下载存款利率")));
    EXPECT_TRUE(log.contains(QStringLiteral("服务器没有返回数据！")));
    EXPECT_TRUE(log.contains(QStringLiteral("成功地更新了1条外汇汇率记录")));
    EXPECT_TRUE(log.contains(QStringLiteral("下载完毕")));
    EXPECT_EQ(usdPrice(), QStringLiteral("82765"));
    // The dollar is the one record counted: the failed deposit item and the weekly page add
    // nothing.
    EXPECT_EQ(page.Count(), 1);
    EXPECT_TRUE(QFile::exists(TUpdateRateFm::WeeklyFile()));
    // The service tells no time here: the moment of the update, date and time.
    const QString stored = Settings().IniFile().ReadString(QStringLiteral("OnlineUpdate"), QStringLiteral("InfoMagazine"), QString());
    EXPECT_TRUE(QDateTime::fromString(stored, QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid()) << stored.toStdString();
    EXPECT_FALSE(page.RzButtonAbort->isEnabled());
    EXPECT_TRUE(page.RzButtonUpdate->isEnabled());
}

TEST_F(UpdateRateFmTest, AShortWeeklyPageIsNotStored)
{
    // 6 + 5 + 7 = 18 characters, well under the 500 that a page must exceed.
    service.set(QLatin1String(TUpdateRateFm::WeeklyPath), QByteArray("<html>money</html>"));
    TUpdateRateFm page(service.baseUrl(), service.baseUrl());
    QFile::remove(TUpdateRateFm::WeeklyFile());
    // With the deposit and exchange boxes off and the fees unchecked from the start, the weekly
    // page is the one item left to run.
    QTest::mouseClick(page.RzCheckGroup[0], Qt::LeftButton);
    QTest::mouseClick(page.RzCheckGroup[1], Qt::LeftButton);
    QTest::mouseClick(page.RzButtonUpdate, Qt::LeftButton);
    EXPECT_TRUE(page.RzMemo->toPlainText().contains(QStringLiteral("操作终止：下载失败")));
    EXPECT_FALSE(QFile::exists(TUpdateRateFm::WeeklyFile()));
    EXPECT_TRUE(Settings().IniFile().ReadString(QStringLiteral("OnlineUpdate"), QStringLiteral("InfoMagazine"), QString()).isEmpty());
}

TEST_F(UpdateRateFmTest, TheWeeklyPageGivesTheSameCausesAsTheRateItems)
{
    // No server behind the port: the rate item and the weekly page name the one cause.
    const QString nobody = QStringLiteral("http://127.0.0.1:1");
    TUpdateRateFm page(nobody, nobody);
    QTest::mouseClick(page.RzCheckGroup[0], Qt::LeftButton); // the exchange rates and the weekly page stay
    QTest::mouseClick(page.RzButtonUpdate, Qt::LeftButton);
    const QStringList log = page.RzMemo->toPlainText().split(QLatin1Char('\n'));
    // The opening parenthesis in the filter keeps just the lines that give a cause after the
    // general message.
    const QStringList rate = log.filter(QStringLiteral("服务器没有返回数据！("));
    const QStringList weekly = log.filter(QStringLiteral("操作终止：下载失败("));
    ASSERT_EQ(rate.size(), 1) << log.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(weekly.size(), 1) << log.join(QLatin1Char('\n')).toStdString();
    // Compares the texts from the parenthesis on. The messages before it differ, and the wording
    // of the cause itself isn't fixed by this test.
    EXPECT_EQ(rate[0].mid(rate[0].indexOf(QLatin1Char('('))), weekly[0].mid(weekly[0].indexOf(QLatin1Char('('))));

    // The body is longer than 500 bytes, so the status has to be the reason for the refusal, not
    // the length.
    service.set(QLatin1String(TUpdateRateFm::WeeklyPath), FakeHttpServer::Reply{500, QByteArray(600, 'm')});
    TUpdateRateFm failing(service.baseUrl(), service.baseUrl());
    QTest::mouseClick(failing.RzCheckGroup[0], Qt::LeftButton);
    QTest::mouseClick(failing.RzCheckGroup[1], Qt::LeftButton);
    QTest::mouseClick(failing.RzButtonUpdate, Qt::LeftButton);
    EXPECT_TRUE(failing.RzMemo->toPlainText().contains(QStringLiteral("操作终止：下载失败(服务器回答 HTTP 500)")));
}

TEST_F(UpdateRateFmTest, TheAbortButtonEndsAHangingRun)
{
    // The reply starts and then hangs, so the run is still waiting when the abort button is
    // pressed.
    service.Serve(QStringLiteral("RMBSaveRate"), FakeHttpServer::Reply{200, QByteArray("xml "), FakeHttpServer::Mode::Stall});
    TUpdateRateFm page(service.baseUrl(), service.baseUrl());
    // Has to be set up before the click on the update button, because that click doesn't return
    // until the run ends. The abort is pressed from inside the run, once the service has seen a
    // request.
    WhenTrue(&page, [&] { return !service.requests.isEmpty(); }, [&] { QTest::mouseClick(page.RzButtonAbort, Qt::LeftButton); });
    QTest::mouseClick(page.RzButtonUpdate, Qt::LeftButton);
    const QString log = page.RzMemo->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral("操作终止：用户取消")));
    // Abort ends the whole run, not just the current item: the exchange rates, next in order,
    // aren't even started.
    EXPECT_FALSE(log.contains(QStringLiteral("开始下载外汇汇率")));
    EXPECT_NE(usdPrice(), QStringLiteral("82765"));
}

TEST_F(UpdateRateFmTest, AWeeklyPageThatIsNotWholeKeepsTheStoredOneAndSaysWhy)
{
    // 18 + 1800 + 14 + 2 = 1834 bytes. The line break after the closing tag must not make the page
    // count as cut.
    const QByteArray whole = "<html><body>money " + QByteArray(1800, 'w') + "</body></html>\r\n";
    // Long enough and properly closed, so its content gives no ground to refuse it; the status 500
    // must do that.
    const QByteArray errorPage = "<html><body>money: internal error " + QByteArray(10 * 1024, 'e') + "</body></html>";
    // The cause is the exact text expected between the parentheses of the log line. The cut page
    // keeps 1834 * 6 / 10 = 1100 bytes, still over 500, so the missing closing tag is what gives
    // it away.
    const struct {
        const char *name;
        FakeHttpServer::Reply reply;
        QString cause;
    } rows[] = {
        // 60 % of the page, with a Content-Length that matches what is sent.
        {"cut, length matching", {200, whole.left(whole.size() * 6 / 10)}, QStringLiteral("页面不完整：没有结束的</html>")},
        {"shorter than its length", {200, whole, FakeHttpServer::Mode::Truncate}, QStringLiteral("下载的内容不完整")},
        {"server error page", {500, errorPage}, QStringLiteral("服务器回答 HTTP 500")},
        {"empty", {200, QByteArray()}, QStringLiteral("服务器的回答是空的")},
        {"too short", {200, QByteArray("<html>money</html>")}, QStringLiteral("页面只有18个字符（应多于500个）")},
    };
    const QByteArray stored = "<html>the former weekly page, money</html>";
    // The test writes the file itself before a page has run, so the folder may not exist yet.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(TUpdateRateFm::WeeklyFile()).absolutePath()));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QFile file(TUpdateRateFm::WeeklyFile());
        // File and date are written again for each row, so a row that wrongly replaced them can't
        // affect the next one.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(stored);
        file.close();
        Settings().IniFile().WriteString(QStringLiteral("OnlineUpdate"), QStringLiteral("InfoMagazine"), QStringLiteral("2024-01-02 03:04:05"));
        service.set(QLatin1String(TUpdateRateFm::WeeklyPath), row.reply);
        TUpdateRateFm page(service.baseUrl(), service.baseUrl());
        page.CheckOnly({TUpdateRateFm::ItemWeekly});
        QTest::mouseClick(page.RzButtonUpdate, Qt::LeftButton);
        const QString log = page.RzMemo->toPlainText();
        EXPECT_TRUE(log.contains(QStringLiteral("操作终止：下载失败(") + row.cause + QLatin1Char(')'))) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("下载完毕")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // A refused page must leave both the old file, byte for byte, and its date, since the two
        // belong together.
        EXPECT_EQ(file.readAll(), stored);
        file.close();
        EXPECT_EQ(Settings().IniFile().ReadString(QStringLiteral("OnlineUpdate"), QStringLiteral("InfoMagazine"), QString()),
                  QStringLiteral("2024-01-02 03:04:05"));
    }
    // The whole page replaces it.
    service.set(QLatin1String(TUpdateRateFm::WeeklyPath), whole);
    TUpdateRateFm page(service.baseUrl(), service.baseUrl());
    page.CheckOnly({TUpdateRateFm::ItemWeekly});
    QTest::mouseClick(page.RzButtonUpdate, Qt::LeftButton);
    EXPECT_TRUE(page.RzMemo->toPlainText().contains(QStringLiteral("下载完毕")));
    QFile file(TUpdateRateFm::WeeklyFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Stored byte for byte, with the line break after the closing tag.
    EXPECT_EQ(file.readAll(), whole);
}

TEST_F(UpdateRateFmTest, AnEmptyReplyOfTheRateServiceSaysSoAndChangesNothing)
{
    service.Serve(QStringLiteral("ExchangeRate"), QByteArray());
    TUpdateRateFm page(service.baseUrl(), service.baseUrl());
    page.CheckOnly({TUpdateRateFm::ItemExchange});
    // Taken before the run, so the check holds whatever price a new book starts with.
    const QString before = usdPrice();
    QTest::mouseClick(page.RzButtonUpdate, Qt::LeftButton);
    EXPECT_TRUE(page.RzMemo->toPlainText().contains(QStringLiteral("服务器没有返回数据！(服务器的回答是空的)")))
        << page.RzMemo->toPlainText().toStdString();
    EXPECT_EQ(usdPrice(), before);
    // No update date either: a date would claim that the rates had been refreshed.
    EXPECT_TRUE(Settings().IniFile().ReadString(QStringLiteral("OnlineUpdate"), QStringLiteral("ExchangeRate"), QString()).isEmpty());
}
