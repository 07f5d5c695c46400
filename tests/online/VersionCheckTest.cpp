// The version check in its three forms, against a configure file served on 127.0.0.1.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>

#include "online/VersionCheck.h"
#include "store/LBIniFile.h"
#include "support/BookFixture.h"
#include "support/FakeHttpServer.h"

namespace {

// The program's own date is 2005-05-10, and the date given here alone decides whether the file
// announces something newer: the version stays 1.01 even in the rows that count as up to date. The
// two addresses can be left out one by one because the dialog needs the trade address and the log
// check needs the other.
QByteArray configure(const char *modiDate, bool tradeUrl = true, bool downloadUrl = true)
{
    QByteArray text = "fernquillurl=1\r\nTradeModiDate=" + QByteArray(modiDate) + "\r\nTradeLatestSVer=1.01\r\n"
                      "LatestSVer=2.50\r\n";
    if (tradeUrl)
        text += "TradeDownloadURL=https://download.example/trade.zip\r\n";
    if (downloadUrl)
        text += "DownloadURL=https://download.example/reg.zip\r\n";
    return text;
}

// Serves one configure file to the start-up check, the dialog and the log check. What the checks
// find is left in VersionResults(), which outlives a single check, so SetUp empties it and tests
// that run several checks must mind what the one before has left.
class VersionCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VersionResults() = TVersionResults{};
        // Until a test calls Serve, the file is answered with 404, so a check made without one
        // fails in a known way.
        server.set(QLatin1String(ConfigurePath), FakeHttpServer::Reply{404, {}});
        // The maker's addresses: the shipped home page and the fake server as the download host.
        TLBIniFile(Settings().GetCustomFile()).WriteString(QStringLiteral("Ledgerbay"), QStringLiteral("DownloadHostUrl"), server.baseUrl());
        Settings().Load();
    }
    void Serve(const QByteArray &text) { server.set(QLatin1String(ConfigurePath), text); }

    FakeHttpServer server;
    BookFixture f;
};

// Whether a label shows every line of its text whole, without wrapping it.
bool standsWhole(const QLabel *label)
{
    // Each line is measured by itself, because the label breaks its text at the line feeds and the
    // width of the whole text in one piece would be too large. A line exactly as wide as the label
    // still passes.
    for (const QString &line : label->text().split(QLatin1Char('\n')))
        if (label->contentsRect().width() < label->fontMetrics().horizontalAdvance(line))
            return false;
    return true;
}

} // namespace

TEST(ConfigureInfo, ReadsKeysWithoutCaseAndTakesTheValueAfterTheFirstEquals)
{
    // The input mixes a key in another case, both kinds of line end, blanks around a value, a
    // value with an equals sign of its own and a line without any. The address keeps its "b=c"
    // because the line is split at the first equals sign, and the broken line is passed over.
    const TConfigureInfo info = TConfigureInfo::Read(
        QStringLiteral("tradeModiDate=2005-06-01\nTradeLatestSVer= 1.01 \r\nDownloadURL=https://x.example/a?b=c\r\nbroken line"));
    EXPECT_EQ(info.TradeModiDate, QDate(2005, 6, 1));
    EXPECT_EQ(info.TradeLatestSVer, QStringLiteral("1.01"));
    EXPECT_EQ(info.DownloadURL, QStringLiteral("https://x.example/a?b=c"));
    EXPECT_TRUE(info.IsNewer());
    EXPECT_FALSE(TConfigureInfo::Read(QStringLiteral("TradeModiDate=2005-05-10")).IsNewer()); // the build date itself
    EXPECT_FALSE(TConfigureInfo::Read(QStringLiteral("TradeModiDate=not-a-date")).TradeModiDate.isValid());
}

TEST_F(VersionCheckTest, TheStartUpCheckFillsTheFindingsWithoutTouchingTheCurrentFolder)
{
    QFile own(QDir::current().filePath(QStringLiteral("configure")));
    // The current folder may already hold such a file, so the test compares before and after
    // instead of demanding that there is none.
    const bool hadFile = own.exists();
    // Neither address is served here: the start-up check reports the versions without them, unlike
    // the dialog and the log check.
    Serve(configure("2005-05-10", false, false));
    StartCheckUpdate(server.baseUrl());
    // StartCheckUpdate returns before the answer is in. qWaitFor keeps the event loop running
    // until the text arrives, for at most 5000 ms.
    ASSERT_TRUE(QTest::qWaitFor([] { return !VersionResults().LatestTradeText.isEmpty(); }, 5000));
    EXPECT_EQ(VersionResults().LatestTradeText, QStringLiteral("最新记账本版本为：1.01,您使用的版本是最新版本！"));
    EXPECT_EQ(VersionResults().LatestRegText, QStringLiteral("最新家庭理财注册版版本为：2.50"));
    EXPECT_FALSE(VersionResults().NewVersionFound);
    EXPECT_EQ(own.exists(), hadFile);

    Serve(configure("2005-05-11"));
    StartCheckUpdate(server.baseUrl());
    // Waits for the flag and not for the text, which the first check has already filled; waiting
    // for the text would end at once with the old findings.
    ASSERT_TRUE(QTest::qWaitFor([] { return VersionResults().NewVersionFound; }, 5000));
    EXPECT_EQ(VersionResults().LatestTradeText, QStringLiteral("最新记账本版本为：1.01"));
    EXPECT_EQ(VersionResults().TradeDownloadUrlText, QStringLiteral("https://download.example/trade.zip"));
}

TEST_F(VersionCheckTest, TheDialogNeedsTheTradeAddressAndSetsTheFlag)
{
    struct DialogCase {
        const char *name;
        QByteArray page;
        // An empty status stands for success: the button is then enabled and the labels are
        // filled.
        QString status;
        QString tradeLabel;
        bool newer;
    };
    const QString failed = QStringLiteral("连接服务器失败，无法获得升级信息！(服务器的回答没有版本信息)");
    // A missing date and a missing trade address end in the same failure, while a missing download
    // address does no harm. Without the marker line the file is refused earlier, with another
    // cause, although its other values are complete.
    const DialogCase rows[] = {
        {"up to date", configure("2005-05-10"), QString(), QStringLiteral("最新记账本版本为：1.01\n您使用的版本是最新版本！"), false},
        {"newer", configure("2005-06-01"), QString(), QStringLiteral("最新记账本版本为：1.01"), true},
        {"no date", configure("not-a-date"), failed, QString(), false},
        {"no trade address", configure("2005-06-01", false), failed, QString(), false},
        {"no download address", configure("2005-06-01", true, false), QString(), QStringLiteral("最新记账本版本为：1.01"), true},
        {"no marker", QByteArray("TradeModiDate=2005-06-01\r\nTradeLatestSVer=1\r\nTradeDownloadURL=https://a.example/"),
         QStringLiteral("连接服务器失败，无法获得升级信息！(服务器的回答不是所要的数据)"), QString(), false},
    };
    for (const DialogCase &row : rows) {
        SCOPED_TRACE(row.name);
        // Otherwise the flag set by the "newer" row would still stand in the rows after it that
        // expect false.
        VersionResults() = TVersionResults{};
        Serve(row.page);
        TCheckUpdateFm dialog(server.baseUrl());
        // Called directly, the check is finished when it returns, so no wait is needed before the
        // labels are read.
        dialog.CheckInDialog();
        EXPECT_EQ(dialog.lbStatus->text(), row.status);
        EXPECT_EQ(dialog.BtnOk->isEnabled(), row.status.isEmpty());
        if (row.status.isEmpty()) {
            EXPECT_EQ(dialog.lbLatestTradeVer->text(), row.tradeLabel);
            EXPECT_EQ(dialog.lbCurrVer->text(), QStringLiteral("您当前使用版本为：岚澄记账本1.00 2005-05-10发行"));
        }
        EXPECT_EQ(VersionResults().NewVersionFound, row.newer);
    }
}

TEST_F(VersionCheckTest, DetailsOpenOnlyAPageBelowTheMakersAddresses)
{
    QStringList opened;
    TCheckUpdateFm::OpenUrl = [&](const QString &url) { opened << url; };
    // The fourth address merely begins with the maker's host name, so comparing the start of the
    // text would let it through. A blank trade address falls back on the other one. The last row
    // is plain http too, but it opens because SetUp made the fake server the download host.
    const struct {
        QString trade, other;
        QString opened;
    } rows[] = {
        {QStringLiteral("file:///bin/sh"), QString(), QString()},
        {QStringLiteral("https://evil.example/x"), QString(), QString()},
        {QStringLiteral("http://www.fernquill.example/x"), QString(), QString()}, // plain http to another machine
        {QStringLiteral("https://www.fernquill.example.evil.example/x"), QString(), QString()},
        {QStringLiteral(" "), QStringLiteral("https://www.fernquill.example/reg"), QStringLiteral("https://www.fernquill.example/reg")},
        {server.url(QStringLiteral("/dl/trade")), QString(), server.url(QStringLiteral("/dl/trade"))},
    };
    for (const auto &row : rows) {
        opened.clear();
        VersionResults().TradeDownloadUrlText = row.trade;
        VersionResults().DownloadUrlText = row.other;
        TCheckUpdateFm dialog(server.baseUrl());
        // No check has run in this dialog, so the address comes from the two results set above.
        dialog.BtnOkClick();
        EXPECT_EQ(opened, row.opened.isEmpty() ? QStringList() : QStringList{row.opened}) << row.trade.toStdString();
    }
}

TEST_F(VersionCheckTest, AHostileServersTextsStandAsPlainTextAndTheWindowFitsThem)
{
    const QByteArray picture = "/pic.png";
    // The picture lies on the fake server, so that any attempt to load it from the label would
    // show up in server.requests.
    Serve("fernquillurl=1\r\nTradeModiDate=2005-06-01\r\nTradeLatestSVer=<font color=red size=7>9.9</font><img src=\""
          + server.url(QString::fromLatin1(picture)).toUtf8() + "\">\r\nLatestSVer=<b>2.50</b>\r\n"
          "TradeDownloadURL=https://evil.example/trade.zip\r\n");
    TCheckUpdateFm dialog(server.baseUrl());
    dialog.show();
    // Showing the dialog is enough to start its check; the button is enabled once the answer has
    // been read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.BtnOk->isEnabled(); }, 5000));
    QApplication::processEvents();
    EXPECT_TRUE(dialog.lbLatestTradeVer->text().contains(QStringLiteral("<font color=red size=7>9.9</font>")));
    for (QLabel *label : {dialog.lbStatus, dialog.lbCurrVer, dialog.lbLatestTradeVer, dialog.lbLatestVer})
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_FALSE(server.requests.contains(QString::fromLatin1(picture)));
    QStringList opened;
    TCheckUpdateFm::OpenUrl = [&](const QString &url) { opened << url; };
    f.ui.boxes.clear();
    QTest::mouseClick(dialog.BtnOk, Qt::LeftButton);
    EXPECT_TRUE(opened.isEmpty());
    // An address outside the maker's is said, not opened.
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_EQ(f.ui.boxes[0].text, QStringLiteral("下载地址不在本软件的网站之下，没有打开：\r\nhttps://evil.example/trade.zip"));
    // The click closes the dialog even when the page was refused.
    EXPECT_FALSE(dialog.isVisible());

    // An ordinary answer and a failure: each text on its own lines, none wrapped, nothing cut.
    Serve(configure("2005-05-10"));
    TCheckUpdateFm current(server.baseUrl());
    current.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return current.BtnOk->isEnabled(); }, 5000));
    // Lets pending layout and resize events through, since the sizes measured below would
    // otherwise be those from before the new texts.
    QApplication::processEvents();
    for (QLabel *label : {current.lbCurrVer, current.lbLatestTradeVer, current.lbLatestVer})
        EXPECT_TRUE(standsWhole(label)) << label->text().toStdString() << " in " << label->width();
    // The window takes the size of its texts, not the 640 x 480 of a window never sized: the texts
    // fill its height rather than its top quarter.
    EXPECT_LT(current.width(), 640);
    EXPECT_LT(current.height(), 480);
    // The label's lower edge in the coordinates of the window. In a window 400 high it has to lie
    // below 100.
    const int textsBottom = current.lbLatestVer->mapTo(&current, QPoint(0, current.lbLatestVer->height())).y();
    EXPECT_GT(textsBottom, current.height() / 4) << textsBottom << " of " << current.height();
    // The window may be no higher than its layout needs at this width, with one pixel to spare for
    // rounding.
    EXPECT_LE(current.height(), current.layout()->totalHeightForWidth(current.width()) + 1)
        << current.width() << "x" << current.height() << " texts to " << textsBottom;
    server.set(QLatin1String(ConfigurePath), FakeHttpServer::Reply{404, {}});
    TCheckUpdateFm failed(server.baseUrl());
    failed.show();
    // Waits for the text, because the button stays disabled after a failure.
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.lbStatus->text() == QStringLiteral("连接服务器失败，无法获得升级信息！(服务器回答 HTTP 404)"); }, 5000));
    QApplication::processEvents();
    EXPECT_TRUE(standsWhole(failed.lbStatus)) << failed.lbStatus->width();
}

TEST_F(VersionCheckTest, TheLogCheckNeedsTheDownloadAddressAndLeavesTheFlag)
{
    Serve(configure("2005-06-01", false, true));
    QStringList log;
    EXPECT_TRUE(CheckVersionToLog(server.baseUrl(), [&](const QString &line) { log << line; }));
    // Leaves out the first four lines of the log, which this test does not check.
    EXPECT_EQ(log.mid(4), (QStringList{QStringLiteral("最新记账本版本为：1.01"), QStringLiteral("最新家庭理财注册版版本为：2.50"),
                                       QStringLiteral("下载地址为：https://download.example/reg.zip")}));
    // The served date is newer and the dialog would set the flag for it; the log check reports the
    // version and leaves the flag alone.
    EXPECT_FALSE(VersionResults().NewVersionFound);

    // The reverse of the first file: the trade address is there and the download address is not.
    // That is enough for the dialog, but here the check returns false and logs the failure as its
    // last line.
    Serve(configure("2005-05-10", true, false));
    log.clear();
    EXPECT_FALSE(CheckVersionToLog(server.baseUrl(), [&](const QString &line) { log << line; }));
    EXPECT_EQ(log.last(), QStringLiteral("连接服务器失败，无法获得升级信息！(服务器的回答没有版本信息)"));
}
