#include "shell/platform/HttpFetch.h"

#include "store/platform/AtomicFile.h"

#include <QEventLoop>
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

THttpFetch::THttpFetch(QNetworkAccessManager *manager, QObject *parent)
    : QObject(parent), m_manager(manager), m_deadline(new QTimer(this))
{
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, &THttpFetch::Abort);
}

THttpFetch::~THttpFetch()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

bool THttpFetch::Get(const QString &url, const THttpLimits &limits)
{
    if (m_reply || !IsWebUrl(url))
        return false;
    QNetworkRequest request(QUrl(url.trimmed()));
    request.setTransferTimeout(limits.transferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_body.clear();
    m_failed = false;
    m_maxBytes = limits.maxBytes;
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &THttpFetch::Collect);
    connect(m_reply, &QNetworkReply::finished, this, &THttpFetch::Finish);
    m_deadline->start(limits.deadlineMs);
    return true;
}

void THttpFetch::Abort()
{
    m_failed = true;
    if (m_reply)
        m_reply->abort(); // finished follows
}

void THttpFetch::Collect()
{
    if (m_failed)
        return;
    const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    m_body += m_reply->readAll();
    if (announced > m_maxBytes || m_body.size() > m_maxBytes)
        Abort();
}

void THttpFetch::Finish()
{
    m_deadline->stop();
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    if (!m_failed && reply->isOpen())
        m_body += reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    const bool whole = !announced.isValid() || announced.toLongLong() == m_body.size();
    const bool ok = !m_failed && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300
                 && whole && m_body.size() <= m_maxBytes;
    reply->deleteLater();
    const QByteArray body = ok ? m_body : QByteArray();
    m_body.clear();
    Q_EMIT Finished(ok, body);
}

std::optional<QByteArray> FetchBlocking(const QString &url, const THttpLimits &limits)
{
    QNetworkAccessManager manager;
    THttpFetch fetch(&manager);
    QEventLoop loop;
    std::optional<QByteArray> result;
    QObject::connect(&fetch, &THttpFetch::Finished, &loop, [&](bool ok, const QByteArray &body) {
        if (ok)
            result = body;
        loop.quit();
    });
    if (!fetch.Get(url, limits))
        return std::nullopt;
    loop.exec();
    return result;
}

bool SaveDownload(const QByteArray &body, const QString &fileName)
{
    return WriteFileAtomically(fileName, body);
}

bool THttpDownloader::downloadFile(const QString &url, const QString &fileName)
{
    const std::optional<QByteArray> body = FetchBlocking(url, m_limits);
    return body && SaveDownload(*body, fileName);
}
