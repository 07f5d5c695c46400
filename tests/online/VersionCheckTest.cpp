// The version check in its three forms, against a configure file served on 127.0.0.1.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "online/VersionCheck.h"
#include "support/FakeHttpServer.h"

namespace {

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

class VersionCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VersionResults() = TVersionResults{};
        server.set(QLatin1String(ConfigurePath), FakeHttpServer::Reply{404, {}});
    }
    void Serve(const QByteArray &text) { server.set(QLatin1String(ConfigurePath), text); }

    FakeHttpServer server;
};

} // namespace

TEST(ConfigureInfo, ReadsKeysWithoutCaseAndTakesTheValueAfterTheFirstEquals)
{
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
    const bool hadFile = own.exists();
    Serve(configure("2005-05-10", false, false));
    StartCheckUpdate(server.baseUrl());
    ASSERT_TRUE(QTest::qWaitFor([] { return !VersionResults().LatestTradeText.isEmpty(); }, 5000));
    EXPECT_EQ(VersionResults().LatestTradeText, QStringLiteral("最新记账本版本为：1.01,您使用的版本是最新版本！"));
    EXPECT_EQ(VersionResults().LatestRegText, QStringLiteral("最新家庭理财注册版版本为：2.50"));
    EXPECT_FALSE(VersionResults().NewVersionFound);
    EXPECT_EQ(own.exists(), hadFile);

    Serve(configure("2005-05-11"));
    StartCheckUpdate(server.baseUrl());
    ASSERT_TRUE(QTest::qWaitFor([] { return VersionResults().NewVersionFound; }, 5000));
    EXPECT_EQ(VersionResults().LatestTradeText, QStringLiteral("最新记账本版本为：1.01"));
    EXPECT_EQ(VersionResults().TradeDownloadUrlText, QStringLiteral("https://download.example/trade.zip"));
}

TEST_F(VersionCheckTest, TheDialogNeedsTheTradeAddressAndSetsTheFlag)
{
    struct DialogCase {
        const char *name;
        QByteArray page;
        QString status;
        QString tradeLabel;
        bool newer;
    };
    const QString failed = QStringLiteral("连接服务器失败，无法获得升级信息！");
    const DialogCase rows[] = {
        {"up to date", configure("2005-05-10"), QString(), QStringLiteral("最新记账本版本为：1.01\n您使用的版本是最新版本！"), false},
        {"newer", configure("2005-06-01"), QString(), QStringLiteral("最新记账本版本为：1.01"), true},
        {"no date", configure("not-a-date"), failed, QString(), false},
        {"no trade address", configure("2005-06-01", false), failed, QString(), false},
        {"no download address", configure("2005-06-01", true, false), QString(), QStringLiteral("最新记账本版本为：1.01"), true},
        {"no marker", QByteArray("TradeModiDate=2005-06-01\r\nTradeLatestSVer=1\r\nTradeDownloadURL=https://a.example/"), failed, QString(), false},
    };
    for (const DialogCase &row : rows) {
        SCOPED_TRACE(row.name);
        VersionResults() = TVersionResults{};
        Serve(row.page);
        TCheckUpdateFm dialog(server.baseUrl());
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

TEST_F(VersionCheckTest, DetailsOpenOnlyAWebAddress)
{
    QStringList opened;
    TCheckUpdateFm::OpenUrl = [&](const QString &url) { opened << url; };
    VersionResults().TradeDownloadUrlText = QStringLiteral("file:///bin/sh");
    TCheckUpdateFm dialog(server.baseUrl());
    dialog.BtnOkClick();
    VersionResults().TradeDownloadUrlText = QStringLiteral(" ");
    VersionResults().DownloadUrlText = QStringLiteral("https://download.example/reg.zip");
    dialog.BtnOkClick();
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://download.example/reg.zip")});
}

TEST_F(VersionCheckTest, TheLogCheckNeedsTheDownloadAddressAndLeavesTheFlag)
{
    Serve(configure("2005-06-01", false, true));
    QStringList log;
    EXPECT_TRUE(CheckVersionToLog(server.baseUrl(), [&](const QString &line) { log << line; }));
    EXPECT_EQ(log.mid(4), (QStringList{QStringLiteral("最新记账本版本为：1.01"), QStringLiteral("最新家庭理财注册版版本为：2.50"),
                                       QStringLiteral("下载地址为：https://download.example/reg.zip")}));
    EXPECT_FALSE(VersionResults().NewVersionFound);

    Serve(configure("2005-05-10", true, false));
    log.clear();
    EXPECT_FALSE(CheckVersionToLog(server.baseUrl(), [&](const QString &line) { log << line; }));
    EXPECT_EQ(log.last(), QStringLiteral("连接服务器失败，无法获得升级信息！"));
}
