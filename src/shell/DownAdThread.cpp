/*
 * Makes two requests in turn over one THttpFetch: a small text naming a link and a picture, then
 * the picture itself. Start checks the address before it creates the object; each answer then
 * arrives in its own handler, the first of which issues the second request. Once started, the
 * object has no other owner than its parent window, so each path that ends the chain must call
 * deleteLater.
 */
#include "shell/DownAdThread.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>

#include "shell/platform/HttpFetch.h"
#include "store/platform/WindowMessage.h"
#include "store/Clock.h"
#include "store/Settings.h"
#include "store/Utils.h"
#include "store/platform/Folders.h"

namespace {

constexpr qint64 ConfigureMaxBytes = 64 * 1024;
constexpr qint64 PictureMaxBytes = 2 * 1024 * 1024;

THttpLimits limitsOf(qint64 maxBytes, const QString &redirectBase)
{
    THttpLimits limits;
    limits.maxBytes = maxBytes;
    limits.redirectBase = redirectBase;
    return limits;
}

QString pictureFile()
{
    return PathJoin(Settings().InstallDir(), QStringLiteral("Picture/DownAd.gif"));
}

} // namespace

TDownAdThread::TDownAdThread(QObject *window, const QString &hostUrl)
    : QObject(window), m_fetch(new THttpFetch(new QNetworkAccessManager(this), this)), m_host(hostUrl)
{
}

TDownAdThread *TDownAdThread::Start(QObject *window, const QString &hostUrl)
{
    const QString host = hostUrl.trimmed();
    const QString configure = host + QLatin1String(ConfigurePath);
    if (host.isEmpty() || !IsServiceUrl(configure, host))
        return nullptr;
    auto *download = new TDownAdThread(window, host);
    connect(download->m_fetch, &THttpFetch::Finished, download, &TDownAdThread::ConfigureReceived);
    // The signal is connected before Get so that no result can be missed. When Get returns false
    // the object is deleted here and the caller receives nullptr.
    if (!download->m_fetch->Get(configure, limitsOf(ConfigureMaxBytes, host))) {
        delete download;
        return nullptr;
    }
    return download;
}

void TDownAdThread::ConfigureReceived(bool ok, const QByteArray &body)
{
    // The same fetch object serves the picture next; while still connected, this handler would
    // also receive the picture's bytes and parse them as text.
    m_fetch->disconnect(this);
    if (!ok) {
        deleteLater();
        return;
    }
    const QString text = QString::fromUtf8(body);
    // The link is opened on a click: only a page of the maker's is kept.
    const QString link = ValueOfLine(text, QStringLiteral("ADHrefUrl")).trimmed();
    if (IsMakerUrl(link))
        Settings().SetADHrefUrl(link);
    const QString picture = ValueOfLine(text, QStringLiteral("DownADUrl")).trimmed();
    connect(m_fetch, &THttpFetch::Finished, this, &TDownAdThread::PictureReceived);
    // Without a running request no Finished signal would come, and the object would stay until the
    // window goes.
    if (!IsServiceUrl(picture, m_host) || !m_fetch->Get(picture, limitsOf(PictureMaxBytes, m_host)))
        deleteLater();
}

void TDownAdThread::PictureReceived(bool ok, const QByteArray &body)
{
    const QString file = pictureFile();
    // The order matters: the folder must exist before the file is saved, and the date and the
    // message follow only a saved file.
    if (ok && MakePrivatePath(QFileInfo(file).path()) && SaveDownload(body, file)) {
        Settings().SetLastDownAdPicDate(Clock::todayValue());
        PostMessage(parent(), CM_SHOWADVERT);
    }
    // Deletion is deferred because this runs inside a signal of m_fetch, a child that would be
    // destroyed while still emitting.
    deleteLater();
}
