// Web requests: what counts as a page or a file, and what never does (errors, short or oversized
// bodies, stalls, addresses that are not web addresses), on any thread.
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "shell/platform/HttpFetch.h"
#include "support/FakeHttpServer.h"
#include "support/TempRoot.h"

namespace {

THttpLimits quickLimits()
{
    THttpLimits limits;
    limits.transferTimeoutMs = 400;
    limits.deadlineMs = 2000;
    limits.maxBytes = 1000;
    return limits;
}

// Runs one request on the test's thread; nothing when it failed.
std::optional<QByteArray> fetch(const QString &url)
{
    QNetworkAccessManager manager;
    THttpFetch request(&manager);
    QSignalSpy finished(&request, &THttpFetch::Finished);
    if (!request.Get(url, quickLimits()))
        return std::nullopt;
    EXPECT_TRUE(finished.wait(5000));
    EXPECT_EQ(finished.size(), 1);
    if (finished.isEmpty() || !finished[0][0].toBool())
        return std::nullopt;
    return finished[0][1].toByteArray();
}

struct FetchCase {
    const char *name;
    FakeHttpServer::Reply reply;
    bool ok;
};

TEST(HttpFetch, OnlyAWholeSuccessfulReplyWithinTheLimitsCounts)
{
    const QByteArray page("LatestSVer=1.2\r\n");
    const FetchCase rows[] = {
        {"whole", {200, page, FakeHttpServer::Mode::Normal}, true},
        {"empty", {200, QByteArray(), FakeHttpServer::Mode::Normal}, true},
        {"not found", {404, page, FakeHttpServer::Mode::Normal}, false},
        {"server error", {500, page, FakeHttpServer::Mode::Normal}, false},
        {"short body", {200, page, FakeHttpServer::Mode::Truncate}, false},
        {"dropped", {200, page, FakeHttpServer::Mode::Drop}, false},
        {"stalled", {200, page, FakeHttpServer::Mode::Stall}, false},
        {"too large", {200, QByteArray(1001, 'x'), FakeHttpServer::Mode::Normal}, false},
    };
    FakeHttpServer server;
    for (const FetchCase &row : rows) {
        SCOPED_TRACE(row.name);
        server.set(QStringLiteral("/page"), row.reply);
        const std::optional<QByteArray> body = fetch(server.url(QStringLiteral("/page")));
        EXPECT_EQ(body.has_value(), row.ok);
        if (row.ok && body) {
            EXPECT_EQ(*body, row.reply.body);
        }
    }
}

TEST(HttpFetch, AddressesOtherThanWebAddressesAreNeverRequested)
{
    for (const char *address : {"file:///etc/hostname", "ftp://127.0.0.1/x", "qrc:/pictures/CLOSE.png",
                                "data:text/plain,abc", "/etc/hostname", "http://", ""}) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(IsWebUrl(QLatin1String(address)));
        EXPECT_FALSE(fetch(QLatin1String(address)).has_value());
    }
    EXPECT_TRUE(IsWebUrl(QStringLiteral("HTTPS://example.com/a?b=1")));
}

TEST(HttpFetch, TheDownloaderWritesTheFileOnlyWhenTheDownloadSucceeds)
{
    TempRoot root;
    FakeHttpServer server;
    server.set(QStringLiteral("/ad.gif"), QByteArrayLiteral("GIF89a-new"));
    server.set(QStringLiteral("/short.gif"), {200, QByteArrayLiteral("GIF89a-short-body"), FakeHttpServer::Mode::Truncate});
    const QString file = root.file(QStringLiteral("DownAd.gif"));
    TempRoot::writeBytes(file, "former");

    THttpDownloader downloader(quickLimits());
    SetFileDownloader(&downloader);
    // A worker thread downloads while this thread serves the request.
    bool shortOk = true, missingOk = true, goodOk = false;
    QThread *worker = QThread::create([&] {
        shortOk = DownloadFile(server.url(QStringLiteral("/short.gif")), file);
        missingOk = DownloadFile(server.url(QStringLiteral("/missing.gif")), file);
        goodOk = DownloadFile(server.url(QStringLiteral("/ad.gif")), file);
    });
    worker->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return worker->isFinished(); }, 10000));
    delete worker;
    SetFileDownloader(nullptr);

    EXPECT_FALSE(shortOk);
    EXPECT_FALSE(missingOk);
    EXPECT_TRUE(goodOk);
    EXPECT_EQ(TempRoot::readBytes(file), QByteArray("GIF89a-new"));
}

} // namespace
