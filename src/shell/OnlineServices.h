#pragma once
// What the shell starts or calls of the online updates: the version check at start-up, the public-
// data update and version-check dialogs, the program upgrader, the plug-in update, the
// advertisement requester and the page fetcher. The online centre page reaches the page controller as a registered page factory.
// The online updates install an implementation at start-up.

#include <QString>
#include <functional>
#include <memory>

#include "shell/ServiceSlot.h"

class QWidget;

// The program upgrader. Its properties are set by the main window before Execute.
class IProgramUpgrade
{
public:
    virtual ~IProgramUpgrade() = default;

    QString PostUrl; // the upgrade service page
    QString CurrentVersion;
    QString ProductID;
    QString InstallDir;
    bool ShowHint = false;
    int ConnectTimeout = 0; // milliseconds
    // Asked before an upgrade program starts: old and new version, the hint, whether it is forced.
    std::function<bool(const QString &oldVersion, const QString &newVersion, const QString &hint, bool force)>
        OnUpgradeConfirm;

    // Queries the service; with doUpgrade, asks OnUpgradeConfirm before the upgrade program starts.
    // A downloaded program is started only after its digest matches the one the service announced,
    // and a refused upgrade never ends the program.
    virtual void Execute(bool doUpgrade) = 0;
};

// The product and advertisement requester; OnComplete runs after each completed request.
class IAdvertisement
{
public:
    virtual ~IAdvertisement() = default;
    std::function<void()> OnComplete;
};

// Fetches a web page into a browser control.
class IWebDownloader
{
public:
    virtual ~IWebDownloader() = default;
    // Whether a fetched page is what was asked for (its URL and its outer HTML).
    std::function<bool(const QString &url, const QString &pageText)> OnAccept;
    // Fetches the page (pumping events until it is complete or aborted); the acceptance test's answer.
    virtual bool Download(const QString &url) = 0;
    // The loaded page's text.
    virtual QString GetPageText() = 0;
};

class IOnlineServices
{
public:
    virtual ~IOnlineServices() = default;
    // Starts the version check on its own thread; it frees itself and touches no window.
    virtual void StartCheckUpdate() = 0;
    // The dialog "联网更新公共数据" on tab page 0 to 3 (a larger number counts as 0), the other tabs
    // hidden when onlyThisPage; the sum of the update pages' counts.
    virtual int ShowOnlineUpdate(int page, bool onlyThisPage) = 0;
    // The version-check dialog.
    virtual void CheckForUpdate(int flag) = 0;
    virtual std::unique_ptr<IProgramUpgrade> CreateUpgrade() = 0;
    // The plug-in update dialog ("插件联网更新"); true when a plug-in was installed.
    virtual bool UpdatePlugins(QWidget *parent) = 0;
    virtual std::unique_ptr<IAdvertisement> CreateAdvertisement() = 0;
    // A fetcher that loads pages into the given browser control.
    virtual std::unique_ptr<IWebDownloader> CreateWebDownloader(QWidget *browser) = 0;
};

// The installed services; nullptr until the online updates install theirs.
inline IOnlineServices *OnlineServices() { return TServiceSlot<IOnlineServices>::Get(); }
// Installs the services (not owned); nullptr removes them.
inline void SetOnlineServices(IOnlineServices *services) { TServiceSlot<IOnlineServices>::Set(services); }
