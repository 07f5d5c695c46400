// Web requests: what counts as a page or a file, and what never does (errors, short or oversized
// bodies, stalls, addresses that are not web addresses), on any thread.
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "shell/platform/HttpFetch.h"
#include "store/ErrProcess.h"
#include "store/GbkText.h"
#include "support/FakeHttpServer.h"
#include "support/TempRoot.h"

namespace {

// For the requests that must time out: a stall ends after 400 ms without data.
THttpLimits quickLimits()
{
    // The deadline lies well above the stall limit, so a stalled request ends by the 400 ms. The
    // cap of 1000 bytes belongs with the 1001-byte reply in the table below, which is one byte
    // over it.
    THttpLimits limits;
    limits.transferTimeoutMs = 400;
    limits.deadlineMs = 2000;
    limits.maxBytes = 1000;
    return limits;
}

// For every other request: a loaded machine may answer late, and no answer is taken for a time-out.
THttpLimits patientLimits()
{
    // Only the times are replaced. The 1000-byte cap stays, because the oversized reply is fetched
    // with these limits.
    THttpLimits limits = quickLimits();
    limits.transferTimeoutMs = 30000;
    limits.deadlineMs = 60000;
    return limits;
}

// Runs one request on the test's thread; nothing when it failed.
std::optional<QByteArray> fetch(const QString &url, const THttpLimits &limits = patientLimits())
{
    QNetworkAccessManager manager;
    THttpFetch request(&manager);
    // The spy is attached before Get, so an early Finished is not missed. When Get returns false
    // no request was started, and waiting for the signal would be pointless.
    QSignalSpy finished(&request, &THttpFetch::Finished);
    if (!request.Get(url, limits))
        return std::nullopt;
    // The wait of 90 s outlasts the 60 s deadline of patientLimits, so a request ends by its own
    // limits before the test gives up. Finished has to come exactly once; its first argument tells
    // success and its second is the body.
    EXPECT_TRUE(finished.wait(90000));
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
    // An empty reply with status 200 is a success, so the optional must hold an empty array and
    // not be empty itself. A body sent with 404 or 500 is dropped, however complete it is.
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
        // The stalled row alone has to end by time-out; with the patient limits it would take 30
        // s.
        const bool stalls = row.reply.mode == FakeHttpServer::Mode::Stall;
        const std::optional<QByteArray> body = fetch(server.url(QStringLiteral("/page")), stalls ? quickLimits() : patientLimits());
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

    THttpDownloader downloader(patientLimits());
    SetFileDownloader(&downloader);
    // A worker thread downloads while this thread serves the request. Its results are atomic: its end
    // is seen through isFinished, whose lock is one ThreadSanitizer cannot see.
    std::atomic<bool> shortOk = true, missingOk = true, goodOk = false;
    // The flags start opposite to the expected results, so a worker that skipped its downloads
    // would fail the checks. All three downloads go to the same file with the good one last, which
    // is why its body is expected there at the end.
    QThread *worker = QThread::create([&] {
        shortOk = DownloadFile(server.url(QStringLiteral("/short.gif")), file);
        missingOk = DownloadFile(server.url(QStringLiteral("/missing.gif")), file);
        goodOk = DownloadFile(server.url(QStringLiteral("/ad.gif")), file);
    });
    worker->start();
    // qWaitFor keeps this thread's events running, which the fake server needs in order to answer.
    // Blocking in QThread::wait instead would hold up the server and the worker with it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return worker->isFinished(); }, 90000));
    delete worker;
    // The downloader is a local object registered by pointer, so it is taken out after the worker
    // has ended and before it is destroyed.
    SetFileDownloader(nullptr);

    EXPECT_FALSE(shortOk.load());
    EXPECT_FALSE(missingOk.load());
    EXPECT_TRUE(goodOk.load());
    EXPECT_EQ(TempRoot::readBytes(file), QByteArray("GIF89a-new"));
}

} // namespace

namespace {

// A server on 127.0.0.1, on a thread of its own, whose one reply is chunked and never ends: it
// writes as fast as the connection takes it until the client goes.
class EndlessChunkedServer
{
public:
    EndlessChunkedServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port is left at 0, so the system picks a free one and getsockname reads it back. The
        // socket listens before the thread starts, so url() is usable once the constructor
        // returns, and a client may connect before accept is reached.
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 1);
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~EndlessChunkedServer()
    {
        // The flag ends the sending loop, and the shutdown wakes an accept that no client has
        // reached. The descriptor is closed only after the join, so the thread cannot touch a
        // number that has since been reused.
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/endless").arg(m_port); }
    qint64 sent() const { return m_sent; }

private:
    void Serve()
    {
        // Serves a single connection. The result is negative too when the destructor shuts the
        // listener down before a client came.
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return;
        char request[4096];
        (void)::read(client, request, sizeof request);
        const QByteArray head("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nTransfer-Encoding: chunked\r\n\r\n");
        // Chunk sizes are hexadecimal: 10000 announces 0x10000 = 65536 bytes, followed by the line
        // end that closes the chunk. The zero-size chunk that would end the body is never sent,
        // and the header names no length, so the client cannot know the size beforehand.
        const QByteArray chunk = "10000\r\n" + QByteArray(0x10000, 'x') + "\r\n";
        bool open = ::send(client, head.constData(), size_t(head.size()), MSG_NOSIGNAL) > 0;
        while (open && !m_stop) {
            // MSG_NOSIGNAL turns a connection closed by the client into an error result; without
            // it SIGPIPE would end the whole test process. The call blocks while the connection is
            // full, so m_sent follows what the client's side takes.
            const ssize_t n = ::send(client, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL);
            open = n > 0;
            m_sent += n > 0 ? n : 0;
        }
        ::close(client);
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop {false};
    std::atomic<qint64> m_sent {0};
};

// The largest resident size of this process since the last reset, in bytes.
qint64 PeakResidentBytes()
{
    // The kernel gives VmHWM in kB, so a value of 2048 becomes 2048 * 1024 = 2097152 bytes. The
    // result is -1 when the file cannot be opened or has no such line.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

bool ResetPeakResident()
{
    // Writing 5 to clear_refs makes Linux set the peak resident size back to the present size.
    // False means that this system does not allow it.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

TEST(HttpFetch, AnEndlessReplyEndsAtTheCapWithItsMessageAndTheProcessStaysSmall)
{
    TempRoot root;
    EndlessChunkedServer server;
    THttpLimits limits; // the usual cap of 4 MiB
    limits.transferTimeoutMs = 5000;
    limits.deadlineMs = 20000;
    // Without the reset, a higher peak from an earlier test would hide the growth measured here.
    if (!ResetPeakResident())
        GTEST_SKIP() << "the peak resident size cannot be reset here";
    const qint64 before = PeakResidentBytes();
    const std::optional<QByteArray> body = FetchBlocking(server.url(), limits);
    const qint64 grown = PeakResidentBytes() - before;
    EXPECT_FALSE(body.has_value());
    // The body up to the cap, its copies and the network layer's buffer: about 10 MiB, where a
    // reply read without a bound took 64 to 94 MiB in the same time.
    EXPECT_LT(grown, 32 * 1024 * 1024) << "grown by " << grown << " bytes; the server sent " << server.sent();
    // The message names the cap, 4 * 1024 * 1024 = 4194304 bytes, which proves that the size and
    // not one of the time limits ended the request.
    const QString log = gbk::decode(TempRoot::readBytes(TErrProcess::LogFileName()));
    EXPECT_TRUE(log.contains(QStringLiteral("超过了 4194304 字节的上限"))) << log.toStdString();
}

TEST(HttpFetch, RedirectsAreFollowedOnlyBelowTheServiceAddress)
{
    FakeHttpServer server, elsewhere;
    elsewhere.set(QStringLiteral("/page"), QByteArrayLiteral("foreign"));
    server.set(QStringLiteral("/svc/page"), QByteArrayLiteral("own"));
    const auto redirectTo = [](const QString &target) {
        return FakeHttpServer::Reply{302, QByteArray(), FakeHttpServer::Mode::Normal, target.toUtf8()};
    };
    // The three redirects lead to a page below the base, to another server, and to a page on the
    // same server but above the base.
    server.set(QStringLiteral("/svc/inside"), redirectTo(server.url(QStringLiteral("/svc/page"))));
    server.set(QStringLiteral("/svc/outside"), redirectTo(elsewhere.url(QStringLiteral("/page"))));
    server.set(QStringLiteral("/svc/up"), redirectTo(server.url(QStringLiteral("/other"))));
    server.set(QStringLiteral("/other"), QByteArrayLiteral("other"));

    QNetworkAccessManager manager;
    const auto get = [&](const QString &path, const QString &base) -> std::optional<QByteArray> {
        THttpFetch request(&manager);
        QSignalSpy finished(&request, &THttpFetch::Finished);
        THttpLimits limits = patientLimits();
        limits.redirectBase = base;
        // The order of the conditions matters: finished[0] exists only once the wait has
        // succeeded.
        if (!request.Get(server.url(path), limits) || !finished.wait(90000) || !finished[0][0].toBool())
            return std::nullopt;
        return finished[0][1].toByteArray();
    };
    const QString base = server.url(QStringLiteral("/svc"));
    EXPECT_EQ(get(QStringLiteral("/svc/inside"), base), QByteArray("own"));
    EXPECT_FALSE(get(QStringLiteral("/svc/outside"), base).has_value());
    EXPECT_FALSE(get(QStringLiteral("/svc/up"), base).has_value());
    // Refusing the body is not enough: the forbidden targets must not be contacted at all. This
    // has to be checked before the request without a base further down, which does fetch /other.
    EXPECT_TRUE(elsewhere.requests.isEmpty());
    EXPECT_TRUE(server.requests.contains(QStringLiteral("/svc/up")) && !server.requests.contains(QStringLiteral("/other")));
    // Without a base, a redirect stays on the requested host.
    EXPECT_EQ(get(QStringLiteral("/svc/up"), QString()), QByteArray("other"));
    EXPECT_FALSE(get(QStringLiteral("/svc/outside"), QString()).has_value());

    // The base ends at a path segment: /a/b lies below /a, while /ab merely begins with the same
    // letters. Scheme and port must match as well, and dot segments are resolved first, so /a/../b
    // counts as /b.
    EXPECT_TRUE(IsBelowBase(QUrl(QStringLiteral("https://h.example/a/b")), QUrl(QStringLiteral("https://h.example/a"))));
    EXPECT_FALSE(IsBelowBase(QUrl(QStringLiteral("https://h.example/ab")), QUrl(QStringLiteral("https://h.example/a"))));
    EXPECT_FALSE(IsBelowBase(QUrl(QStringLiteral("http://h.example/a/b")), QUrl(QStringLiteral("https://h.example/a"))));
    EXPECT_FALSE(IsBelowBase(QUrl(QStringLiteral("https://h.example:8443/a/b")), QUrl(QStringLiteral("https://h.example/a"))));
    EXPECT_FALSE(IsBelowBase(QUrl(QStringLiteral("https://h.example/a/../b")), QUrl(QStringLiteral("https://h.example/a"))));
}
