/*
 * Downloads a web address into memory with limits on time, size and redirects, and can save the
 * result to a file. Get starts the one transfer an object may have running; Collect gathers data,
 * Redirected judges each new address, and errors go through Fail, which aborts the reply. Every
 * started transfer that runs to its end or is aborted by Fail arrives in Finish, which decides on
 * success and emits Finished. FetchBlocking wraps this in a local event loop, and THttpDownloader
 * adds the saving.
 */
#include "shell/platform/HttpFetch.h"

#include "store/ErrProcess.h"
#include "store/Settings.h"
#include "store/platform/AtomicFile.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

bool IsWebUrl(const QString &url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool IsBelowBase(const QUrl &target, const QUrl &base)
{
    if (!target.isValid() || target.scheme().compare(base.scheme(), Qt::CaseInsensitive) != 0
        || target.host().compare(base.host(), Qt::CaseInsensitive) != 0
        || target.port(target.scheme() == QLatin1String("https") ? 443 : 80)
               != base.port(base.scheme() == QLatin1String("https") ? 443 : 80))
        return false;
    QString basePath = base.path(QUrl::FullyDecoded);
    // The closing slash makes the comparison stop at a whole folder name: base "/app" accepts
    // "/app/x" and "/app" itself but not "/apple". The paths are decoded first, so an encoded ".."
    // is found as well.
    if (!basePath.endsWith(QLatin1Char('/')))
        basePath += QLatin1Char('/');
    const QString path = target.path(QUrl::FullyDecoded);
    return (path + QLatin1Char('/')).startsWith(basePath) && !path.split(QLatin1Char('/')).contains(QLatin1String(".."));
}

namespace {

constexpr int MaxRedirects = 5;
const QString TimedOutText = QStringLiteral("连接超时");
const QString CancelledText = QStringLiteral("操作被取消");

bool isLoopback(const QUrl &url)
{
    // Only a literal address parses here; a host name gives a null address and counts as loopback
    // only when it is "localhost".
    const QHostAddress address(url.host());
    return url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || (!address.isNull() && address.isLoopback());
}

// The base of an address's redirects when none is given: its own scheme, host and port.
QUrl ownOrigin(const QUrl &url)
{
    QUrl origin;
    origin.setScheme(url.scheme());
    origin.setHost(url.host());
    origin.setPort(url.port());
    origin.setPath(QStringLiteral("/"));
    return origin;
}

} // namespace

bool IsServiceUrl(const QString &url, const QString &base)
{
    const QUrl target(url.trimmed());
    const QUrl root(base.trimmed());
    if (!IsWebUrl(url) || !IsWebUrl(base) || !IsBelowBase(target, root))
        return false;
    // Plain http is accepted only for this machine; any other host needs https.
    return target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 || isLoopback(target);
}

bool IsMakerUrl(const QString &url)
{
    if (!SettingsExist())
        return false;
    const TSettings &settings = Settings();
    // An address that is not set is skipped, and one matching base is enough.
    for (const QString &base : {settings.HomePageUrl(), settings.ForumUrl(), settings.WebServiceUrl(), settings.DownloadHostUrl()})
        if (!base.trimmed().isEmpty() && IsServiceUrl(url, base))
            return true;
    return false;
}

THttpFetch::THttpFetch(QNetworkAccessManager *manager, QObject *parent)
    : QObject(parent), m_manager(manager), m_deadline(new QTimer(this))
{
    // This timer limits the transfer as a whole. The request's own transfer timeout covers a
    // stall, so a slow but steady download is ended by this one.
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] { Fail(TimedOutText); });
}

THttpFetch::~THttpFetch()
{
    if (m_reply) {
        // abort() emits finished at once, so the signals are cut first; otherwise Finish would run
        // during destruction.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

bool THttpFetch::Get(const QString &url, const THttpLimits &limits)
{
    // False means that nothing was started, and no Finished signal will follow.
    if (m_reply || !IsWebUrl(url))
        return false;
    const QUrl address(url.trimmed());
    QNetworkRequest request(address);
    request.setTransferTimeout(limits.transferTimeoutMs);
    // Each redirect is checked here before it is followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    m_body.clear();
    m_failed = false;
    m_errorText.clear();
    m_contentType.clear();
    m_finalUrl = address;
    m_status = 0;
    m_maxBytes = limits.maxBytes;
    // Without a given base, redirects may go anywhere on the same scheme, host and port, but
    // nowhere else.
    m_redirectBase = limits.redirectBase.isEmpty() ? ownOrigin(address) : QUrl(limits.redirectBase.trimmed());
    m_reply = m_manager->get(request);
    // The network layer holds at most this much unread: the size cap below is then a real bound.
    m_reply->setReadBufferSize(HttpReadBufferBytes);
    connect(m_reply, &QNetworkReply::readyRead, this, &THttpFetch::Collect);
    connect(m_reply, &QNetworkReply::redirected, this, &THttpFetch::Redirected);
    connect(m_reply, &QNetworkReply::finished, this, &THttpFetch::Finish);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &THttpFetch::Progress);
    m_deadline->start(limits.deadlineMs);
    return true;
}

void THttpFetch::Abort()
{
    Fail(CancelledText);
}

void THttpFetch::Fail(const QString &text)
{
    // The first cause is kept, because the abort below leads to a general "cancelled" error that
    // would hide it.
    if (!m_failed)
        m_errorText = text;
    m_failed = true;
    // Finish runs inside this call and clears m_reply, so a caller must not use the reply after
    // Fail.
    if (m_reply)
        m_reply->abort(); // finished follows
}

void THttpFetch::Redirected(const QUrl &target)
{
    // Under the user-verified policy Qt follows a redirect only after redirectAllowed is emitted.
    if (m_reply && !m_failed && IsBelowBase(target, m_redirectBase))
        Q_EMIT m_reply->redirectAllowed();
    else
        Fail(QStringLiteral("下载地址转向了服务地址以外的 %1").arg(target.toDisplayString()));
}

void THttpFetch::Collect()
{
    if (m_failed)
        return;
    // A missing length header reads as 0 and passes, so the bytes are counted too. With a limit of
    // 1000, 900 collected and 200 waiting are refused before they are read.
    const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (announced > m_maxBytes || m_body.size() + m_reply->bytesAvailable() > m_maxBytes) {
        Fail(QStringLiteral("下载的内容超过了 %1 字节的上限").arg(m_maxBytes));
        return;
    }
    m_body += m_reply->readAll();
}

void THttpFetch::Finish()
{
    m_deadline->stop();
    QNetworkReply *reply = m_reply;
    // Cleared before Finished is emitted, so that a receiver may call Get again from its slot.
    m_reply = nullptr;
    // An aborted reply is closed and is not read. These last bytes do not pass through Collect,
    // which is why the size is tested again below.
    if (!m_failed && reply->isOpen())
        m_body += reply->readAll();
    m_contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    m_finalUrl = reply->url();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_status = status;
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    // A reply without an announced length counts as whole; otherwise the body must match it
    // exactly.
    const bool whole = !announced.isValid() || announced.toLongLong() == m_body.size();
    const bool ok = !m_failed && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300
                 && whole && m_body.size() <= m_maxBytes;
    // The cause in the order a user can act on: the server's answer, a cut reply, the network. The
    // network layer ends a transfer that ran out of time as "cancelled": that is no cancel of the user's.
    const bool timedOut = reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError;
    // A 404 is reported as such although the reply has an error text too; a status of 0 means no
    // answer came, so the later causes apply.
    if (!ok && m_errorText.isEmpty())
        m_errorText = status > 0 && (status < 200 || status >= 300) ? QStringLiteral("服务器回答 HTTP %1").arg(status)
                      : !whole                                       ? QStringLiteral("下载的内容不完整")
                      : timedOut                                     ? TimedOutText
                                                                     : reply->errorString();
    reply->deleteLater();
    // The body is copied before m_body is cleared, and a failed transfer hands out an empty one.
    const QByteArray body = ok ? m_body : QByteArray();
    m_body.clear();
    Q_EMIT Finished(ok, body);
}

std::optional<QByteArray> FetchBlocking(const QString &url, const THttpLimits &limits)
{
    // The manager is declared first so that it is destroyed after the fetch, whose destructor may
    // still abort a reply.
    QNetworkAccessManager manager;
    THttpFetch fetch(&manager);
    QEventLoop loop;
    std::optional<QByteArray> result;
    QObject::connect(&fetch, &THttpFetch::Finished, &loop, [&](bool ok, const QByteArray &body) {
        if (ok)
            result = body;
        loop.quit();
    });
    // The loop must not be entered after a refusal, since no signal would come to end it.
    if (!fetch.Get(url, limits))
        return std::nullopt;
    loop.exec();
    if (!result)
        TErrProcess::WriteLog(QStringLiteral("下载 %1 失败：%2").arg(url, fetch.ErrorText()));
    return result;
}

bool SaveDownload(const QByteArray &body, const QString &fileName)
{
    return WriteFileAtomically(fileName, body);
}

bool THttpDownloader::downloadFile(const QString &url, const QString &fileName)
{
    const std::optional<QByteArray> body = FetchBlocking(url, m_limits);
    // An empty body from a successful download still counts as a result and is saved as an empty
    // file.
    return body && SaveDownload(*body, fileName);
}
