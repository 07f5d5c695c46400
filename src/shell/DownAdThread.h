#pragma once
// The main window's advertisement download: reads the download host's configure file, keeps an
// "ADHrefUrl" below the maker's configured addresses as the link of the advertisement picture (any
// other link is dropped), downloads a "DownADUrl" below the download host into "Picture/DownAd.gif"
// of the installation folder and, when that succeeded, stores today as the picture's date and posts
// CM_SHOWADVERT to the window. Both requests go over https only (plain http only to this machine)
// and stay below the download host, redirects included. The requests run asynchronously on the UI
// thread; every failure is ignored (the former picture stays), and the object deletes itself when
// done, or goes with the window.

#include <QObject>
#include <QString>

class THttpFetch;

class TDownAdThread : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *ConfigurePath = "/download/configure/configure";

    // Starts the download for the window, its parent; nullptr when the download host is not set or
    // is no service address.
    static TDownAdThread *Start(QObject *window, const QString &hostUrl);

private:
    TDownAdThread(QObject *window, const QString &hostUrl);
    void ConfigureReceived(bool ok, const QByteArray &body);
    void PictureReceived(bool ok, const QByteArray &body);

    THttpFetch *m_fetch;
    QString m_host;
};
