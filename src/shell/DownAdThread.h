#pragma once
// The main window's advertisement download: reads the download host's configure file, keeps a
// non-blank "ADHrefUrl" as the link of the advertisement picture, downloads a non-blank "DownADUrl"
// into "Picture/DownAd.gif" of the installation folder and, when that succeeded, stores today as the
// picture's date and posts CM_SHOWADVERT to the window. The requests run asynchronously on the UI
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

    // Starts the download for the window, its parent; nullptr when the download host is not set.
    static TDownAdThread *Start(QObject *window, const QString &hostUrl);

private:
    explicit TDownAdThread(QObject *window);
    void ConfigureReceived(bool ok, const QByteArray &body);
    void PictureReceived(bool ok, const QByteArray &body);

    THttpFetch *m_fetch;
};
