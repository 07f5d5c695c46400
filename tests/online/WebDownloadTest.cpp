// The page downloader against the local fake service: what counts as a page, the charset of its
// text, abort and time-out, the base address, and the hook that runs after every fetch.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTextCodec>
#include <QTimer>

#include "online/WebDownload.h"
#include "support/FakeHttpServer.h"
#include "support/WhenTrue.h"

namespace {

// For the fetches that must time out: a stall ends after 400 ms without data.
THttpLimits quickLimits()
{
    THttpLimits limits;
    limits.transferTimeoutMs = 400;
    limits.deadlineMs = 3000;
    // The patient limits are built on these, so this cap of 1 MiB holds for every fetch that uses
    // either set unchanged.
    limits.maxBytes = 1024 * 1024;
    return limits;
}

// For every other fetch: a loaded machine may answer late, and no answer is taken for a time-out.
THttpLimits patientLimits()
{
    // Only the two times are replaced. The size cap of 1 MiB stays, so the body of 50 MB is over
    // the limit with these patient limits too.
    THttpLimits limits = quickLimits();
    limits.transferTimeoutMs = 30000;
    limits.deadlineMs = 60000;
    return limits;
}

// The page is lowered first, so the marker's case does not matter, but the space after it does:
// "<?xml version" and the short body "xml page" pass, "<html>no marker</html>" does not. The first
// argument is ignored.
bool acceptXml(const QString &, const QString &page) { return page.toLower().contains(QLatin1String("xml ")); }

struct DownloadCase {
    const char *name;
    FakeHttpServer::Reply reply;
    bool ok;
};

} // namespace

TEST(WebDownload, OnlyAWholeAcceptedSuccessfulPageCounts)
{
    // This page passes acceptXml, so a row that sends it and still expects a failure must fail by
    // its status or its broken transfer, not by the validator.
    const QByteArray page("<?xml version=\"1.0\"?><string/>");
    const DownloadCase rows[] = {
        {"accepted", {200, page}, true},
        {"refused by the validator", {200, QByteArray("<html>no marker</html>")}, false},
        {"error page with the marker", {500, page}, false},
        {"not found", {404, page}, false},
        {"cut short", {200, page + QByteArray(200, ' '), FakeHttpServer::Mode::Truncate}, false},
        {"dropped", {200, page, FakeHttpServer::Mode::Drop}, false},
        {"50 MB", {200, QByteArray(50 * 1024 * 1024, 'x')}, false},
    };
    FakeHttpServer server;
    for (const DownloadCase &row : rows) {
        SCOPED_TRACE(row.name);
        server.set(QStringLiteral("/svc/page"), row.reply);
        // A new downloader for each row starts without the text or error of the row before. The
        // server is shared, and set() puts the row's reply in place of the last one under the same
        // path.
        TWebDownloader downloader(server.baseUrl() + QStringLiteral("/svc"), patientLimits());
        downloader.OnAccept = acceptXml;
        EXPECT_EQ(downloader.Download(server.url(QStringLiteral("/svc/page"))), row.ok);
        // The text must equal the page after a success and be empty after a bad status or a broken
        // transfer. The rows left out here are the two whole answers with status 200 that are
        // refused; for them only the result of Download is checked.
        if (row.ok || row.reply.status != 200 || row.reply.mode != FakeHttpServer::Mode::Normal) {
            EXPECT_EQ(downloader.GetPageText(), row.ok ? QString::fromLatin1(page) : QString());
        }
        // This picks the rows "cut short" and "dropped": the status is 200 and the body is
        // acceptable, so the caller can learn the cause from the error text alone.
        if (!row.ok && row.reply.status == 200 && row.reply.body.startsWith("<?xml")) {
            EXPECT_FALSE(downloader.ErrorText().isEmpty());
        }
    }
}

TEST(WebDownload, FetchesOnlyBelowItsBase)
{
    FakeHttpServer server;
    server.set(QStringLiteral("/svc/page"), QByteArray("xml "));
    // Both paths serve a page the validator accepts, so a refusal below can only come from the
    // address.
    server.set(QStringLiteral("/other/page"), QByteArray("xml "));
    TWebDownloader downloader(server.baseUrl() + QStringLiteral("/svc"), patientLimits());
    downloader.OnAccept = acceptXml;
    EXPECT_FALSE(downloader.Download(server.url(QStringLiteral("/other/page"))));
    EXPECT_FALSE(downloader.Download(QStringLiteral("file:///etc/passwd")));
    // The list is still empty, which shows that both addresses were refused before anything was
    // sent and not after an answer had come.
    EXPECT_TRUE(server.requests.isEmpty());
    // Plain http is for this machine only: elsewhere the service is reached over https.
    EXPECT_TRUE(IsServiceUrl(QStringLiteral("https://svc.example/a/b"), QStringLiteral("https://svc.example/a")));
    EXPECT_FALSE(IsServiceUrl(QStringLiteral("http://svc.example/a/b"), QStringLiteral("http://svc.example/a")));
    // As plain text this address begins with the base, but "/a/../x" resolves to "/x", which lies
    // outside "/a". Comparing prefixes alone would let it through.
    EXPECT_FALSE(IsServiceUrl(QStringLiteral("https://svc.example/a/../x"), QStringLiteral("https://svc.example/a")));
    // A redirect out of the base is not followed.
    server.set(QStringLiteral("/svc/moved"), FakeHttpServer::Reply{302, {}, FakeHttpServer::Mode::Normal,
                                                                   server.url(QStringLiteral("/other/page")).toLatin1()});
    EXPECT_FALSE(downloader.Download(server.url(QStringLiteral("/svc/moved"))));
    // The request for /svc/moved itself is allowed and does reach the server, so the list can't be
    // expected to be empty here; only the target of the redirect must be missing from it.
    EXPECT_FALSE(server.requests.contains(QStringLiteral("/other/page")));
}

TEST(WebDownload, ATimeOutOrAnAbortEndsTheWaitAndTheNextFetchWorks)
{
    FakeHttpServer server;
    server.set(QStringLiteral("/svc/slow"), FakeHttpServer::Reply{200, QByteArray("xml "), FakeHttpServer::Mode::Stall});
    // Answered only long after the abort below, which comes once the request is in.
    server.set(QStringLiteral("/svc/late"), FakeHttpServer::Reply{200, QByteArray("xml "), FakeHttpServer::Mode::Normal, {},
                                                                  "text/plain", 20000});
    server.set(QStringLiteral("/svc/page"), QByteArray("xml page"));
    TWebDownloader downloader(server.baseUrl() + QStringLiteral("/svc"), quickLimits());
    downloader.OnAccept = acceptXml;

    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(downloader.Download(server.url(QStringLiteral("/svc/slow"))));
    EXPECT_LT(clock.elapsed(), 20000); // the 400 ms transfer limit and not the default 30 s, with room for a loaded machine
    // A time-out is no cancel of the user's.
    EXPECT_EQ(downloader.ErrorText(), QStringLiteral("连接超时"));
    EXPECT_EQ(downloader.NoDataText(), QStringLiteral("服务器没有返回数据！(连接超时)"));

    // With 30 s and 60 s neither limit can run out before the answer due after 20 s, so the abort
    // alone can end this fetch early.
    TWebDownloader patient(server.baseUrl() + QStringLiteral("/svc"), patientLimits());
    patient.OnAccept = acceptXml;
    QObject context;
    // This must be set up before Download, which returns only when its fetch has ended: the
    // condition is checked and Abort called while Download waits. Waiting for the request to
    // arrive makes sure that a running fetch is aborted.
    WhenTrue(&context, [&] { return server.requests.contains(QStringLiteral("/svc/late")); }, [&] { patient.Abort(); });
    EXPECT_FALSE(patient.Download(server.url(QStringLiteral("/svc/late"))));
    EXPECT_TRUE(patient.Aborted());
    EXPECT_TRUE(patient.GetPageText().isEmpty());
    EXPECT_EQ(patient.ErrorText(), QStringLiteral("操作被取消"));

    // The overall deadline too is a time-out.
    THttpLimits deadline = quickLimits();
    // The transfer limit of 5000 ms is far above the deadline of 300 ms, so on the stalled page
    // the deadline is reached first. With the 400 ms of quickLimits the two would lie too close to
    // tell apart.
    deadline.transferTimeoutMs = 5000;
    deadline.deadlineMs = 300;
    TWebDownloader hurried(server.baseUrl() + QStringLiteral("/svc"), deadline);
    hurried.OnAccept = acceptXml;
    EXPECT_FALSE(hurried.Download(server.url(QStringLiteral("/svc/slow"))));
    EXPECT_EQ(hurried.ErrorText(), QStringLiteral("连接超时"));

    // The same object that was aborted is used again: an abort ends only the fetch it hits, and
    // the new page replaces the emptied text.
    EXPECT_TRUE(patient.Download(server.url(QStringLiteral("/svc/page"))));
    EXPECT_EQ(patient.GetPageText(), QStringLiteral("xml page"));
}

TEST(WebDownload, ANestedFetchFailsAtOnceAndTheRunningOneKeepsItsPage)
{
    FakeHttpServer server;
    // The first page comes 2 s after its request; the nested fetch is tried as soon as it is asked for.
    server.set(QStringLiteral("/svc/late"), FakeHttpServer::Reply{200, QByteArray("xml first"), FakeHttpServer::Mode::Normal,
                                                                  {}, "text/plain", 2000});
    server.set(QStringLiteral("/svc/page"), QByteArray("xml second"));
    TWebDownloader downloader(server.baseUrl() + QStringLiteral("/svc"), patientLimits());
    downloader.OnAccept = acceptXml;
    // Starts as true, so that the check below also fails if the nested call never ran.
    bool nested = true;
    QObject context;
    // The inner Download is called on the same object while the outer one is still waiting. It has
    // to return at once, without touching the state the outer fetch will fill.
    WhenTrue(&context, [&] { return server.requests.contains(QStringLiteral("/svc/late")); },
             [&] { nested = downloader.Download(server.url(QStringLiteral("/svc/page"))); });
    EXPECT_TRUE(downloader.Download(server.url(QStringLiteral("/svc/late"))));
    EXPECT_FALSE(nested);
    EXPECT_EQ(downloader.GetPageText(), QStringLiteral("xml first"));
}

TEST(WebDownload, TheTextFollowsTheCharsetOfTheReply)
{
    // The character 镕 is in GBK but not in GB2312, so a reply labelled gb2312 is read correctly
    // only if it is decoded as the larger GBK.
    const QString text = QStringLiteral("<?xml version=\"1.0\"?><string>朱镕基 美元</string>");
    struct CharsetCase {
        const char *codec;
        QByteArray contentType;
    };
    const CharsetCase rows[] = {
        {"GBK", "text/xml; charset=gb2312"},
        {"Big5", "text/html; charset=big5"},
        {"UTF-8", "text/xml; charset=utf-8"},
        {"UTF-8", "text/xml"},
        {"GB18030", "application/octet-stream"}, // not UTF-8: read as GBK
    };
    FakeHttpServer server;
    for (const CharsetCase &row : rows) {
        SCOPED_TRACE(row.contentType.constData());
        // Big5 has no 镕, so its row uses the traditional 鎔; otherwise the encoding step would
        // already lose the character.
        const QString expected = QString::fromLatin1(row.codec) == QLatin1String("Big5")
                                     ? QStringLiteral("<?xml version=\"1.0\"?><string>朱鎔基 美元</string>")
                                     : text;
        const QByteArray bytes = QTextCodec::codecForName(row.codec)->fromUnicode(expected);
        server.set(QStringLiteral("/svc/page"), FakeHttpServer::Reply{200, bytes, FakeHttpServer::Mode::Normal, {}, row.contentType});
        TWebDownloader downloader(server.baseUrl() + QStringLiteral("/svc"), patientLimits());
        downloader.OnAccept = acceptXml;
        ASSERT_TRUE(downloader.Download(server.url(QStringLiteral("/svc/page"))));
        EXPECT_EQ(downloader.GetPageText(), expected);
        // The bytes stay as they were sent, whatever charset was used to make the text.
        EXPECT_EQ(downloader.PageBytes(), bytes);
    }
}

TEST(WebDownload, TheHookRunsAfterEveryFetchAndEachFetchReachesTheServer)
{
    FakeHttpServer server;
    server.set(QStringLiteral("/svc/page"), QByteArray("xml one"));
    int hooks = 0;
    // The hook is a static member and this lambda holds a reference to the local counter. It must
    // be cleared before the test ends, or a fetch in a later test would count into a variable that
    // is gone.
    TWebDownloader::AfterFetch = [&] { ++hooks; };
    TWebDownloader downloader(server.baseUrl() + QStringLiteral("/svc"), patientLimits());
    downloader.OnAccept = acceptXml;
    EXPECT_TRUE(downloader.Download(server.url(QStringLiteral("/svc/page"))));
    // The reply changes between two fetches of one address, so "xml two" can only come from a
    // second request and not from a kept copy.
    server.set(QStringLiteral("/svc/page"), QByteArray("xml two"));
    EXPECT_TRUE(downloader.Download(server.url(QStringLiteral("/svc/page"))));
    EXPECT_EQ(downloader.GetPageText(), QStringLiteral("xml two"));
    EXPECT_EQ(hooks, 2);
    TWebDownloader::AfterFetch = nullptr;
}
