#pragma once
// Web requests in place of the URL-moniker download: one HTTP GET at a time, only for http and https
// addresses, with a transfer timeout, an overall deadline and a size cap. A request succeeds only
// when the network reports no error, the status is 2xx and the body is whole (as long as the server
// announced), so a short or broken reply is never taken for a page or a file.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <optional>

#include "store/platform/DesktopServices.h"

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

struct THttpLimits {
    int transferTimeoutMs = 30000; // no data for this long ends the request
    int deadlineMs = 120000;       // the whole request
    qint64 maxBytes = 4 * 1024 * 1024;
    // Redirects are followed only to addresses below this one (same scheme, host and port, the
    // path beginning with its path); empty: below the requested address's own host.
    QString redirectBase;
};

// How much of a reply the network layer holds before the program has read it: a server that
// sends without end never grows the process by more than this ahead of the size check.
inline constexpr qint64 HttpReadBufferBytes = 64 * 1024;

// Whether a redirect target lies below a base address (see THttpLimits::redirectBase).
bool IsBelowBase(const QUrl &target, const QUrl &base);

// True for an absolute http or https address.
bool IsWebUrl(const QString &url);

// Whether an address may be fetched from a service base: below the base, and https or http to this
// machine's loopback address.
bool IsServiceUrl(const QString &url, const QString &base);
// Whether an address lies, in that form, below one of the maker's addresses of the installation
// ("HomePageUrl", "ForumUrl", "WebServiceUrl", "DownloadHostUrl"): the only pages the program opens
// for a text that came from the maker's files or replies.
bool IsMakerUrl(const QString &url);

// One asynchronous GET on a manager of the caller's thread. Finished comes exactly once for every
// started request, also after Abort.
class THttpFetch : public QObject
{
    Q_OBJECT
public:
    explicit THttpFetch(QNetworkAccessManager *manager, QObject *parent = nullptr);
    ~THttpFetch() override;

    // Starts the request; false (and no signal) for an address that is not http or https or while
    // a request runs.
    bool Get(const QString &url, const THttpLimits &limits = {});
    // The user's cancel: the request ends as "操作被取消".
    void Abort();
    // Why the last request failed ("" after a success): the cause in the program's words; a request
    // that ran out of time says "连接超时".
    const QString &ErrorText() const { return m_errorText; }
    // The last reply's Content-Type header and the address it finally came from (after redirects).
    const QByteArray &ContentType() const { return m_contentType; }
    const QUrl &FinalUrl() const { return m_finalUrl; }
    // The last reply's HTTP status; 0 when the server gave no answer (no connection, time-out).
    int Status() const { return m_status; }

Q_SIGNALS:
    void Finished(bool ok, const QByteArray &body);
    // Bytes received so far and the announced total (-1 when none was announced).
    void Progress(qint64 received, qint64 total);

private:
    void Collect();
    void Finish();
    void Fail(const QString &text);
    void Redirected(const QUrl &target);

    QNetworkAccessManager *m_manager;
    QPointer<QNetworkReply> m_reply;
    QTimer *m_deadline;
    QByteArray m_body;
    qint64 m_maxBytes = 0;
    QUrl m_redirectBase;
    bool m_failed = false;
    QString m_errorText;
    QByteArray m_contentType;
    QUrl m_finalUrl;
    int m_status = 0;
};

// Writes a downloaded body to a file in one step; false (the file as it was) when that fails.
bool SaveDownload(const QByteArray &body, const QString &fileName);

// The body of a GET, or nothing (the cause written to the error log); waits in a local event loop
// with a manager of its own, so it may be called on any thread.
std::optional<QByteArray> FetchBlocking(const QString &url, const THttpLimits &limits = {});

// The file downloader of the non-visual code: the body of a GET written to a file in one step (the
// file keeps its former content when the download fails).
class THttpDownloader final : public IFileDownloader
{
public:
    explicit THttpDownloader(const THttpLimits &limits = {}) : m_limits(limits) {}
    bool downloadFile(const QString &url, const QString &fileName) override;

private:
    THttpLimits m_limits;
};
