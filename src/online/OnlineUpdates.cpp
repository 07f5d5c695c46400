/*
 * Connects the online functions to the places the rest of the program calls them from: a service
 * object, a page factory, the update centre's hooks and a callback after downloads. The service
 * methods read the addresses from the settings at each call, so a changed setting applies to the
 * next call.
 */
#include "online/OnlineUpdates.h"

#include "online/Advertisement.h"
#include "online/OnLineCenter.h"
#include "online/OnlineUpdate.h"
#include "online/UpdatePluginDlg.h"
#include "online/Upgrade.h"
#include "online/VersionCheck.h"
#include "online/WebDownload.h"
#include "shell/OnlineServices.h"
#include "shell/PluginServices.h"
#include "shell/PageRegistry.h"
#include "store/Settings.h"

namespace {

class TOnlineServices final : public IOnlineServices
{
public:
    void StartCheckUpdate() override { ::StartCheckUpdate(Settings().DownloadHostUrl()); }
    int ShowOnlineUpdate(int page, bool onlyThisPage) override
    {
        return ::ShowOnlineUpdate(page, onlyThisPage, Settings().WebServiceUrl(), Settings().DownloadHostUrl());
    }
    void CheckForUpdate(int) override { ::CheckForUpdate(Settings().DownloadHostUrl()); }
    // The upgrade asks the upgrade service; an agreed upgrade opens the download host's page.
    std::unique_ptr<IProgramUpgrade> CreateUpgrade() override
    {
        return std::make_unique<TUpgrade>(Settings().WebServiceUrl(), Settings().DownloadHostUrl());
    }
    // The leading :: is needed: without it the name would find this method again and recurse
    // without end.
    bool UpdatePlugins(QWidget *parent) override { return ::UpdatePlugins(parent); }
    std::unique_ptr<IAdvertisement> CreateAdvertisement() override
    {
        // The date and the user id are passed as functions, so they are read when the
        // advertisement calls them, not when it is created.
        return std::make_unique<TAdvertisement>(
            Settings().WebServiceUrl(), [] { return Settings().LastGetAdDate(); }, [] { return Settings().GetUserGuid(); });
    }
    std::unique_ptr<IWebDownloader> CreateWebDownloader(QWidget *) override
    {
        return std::make_unique<TWebDownloader>(Settings().WebServiceUrl());
    }
};

} // namespace

void InstallOnlineServices()
{
    // Static, so that the address handed over stays valid after this function returns.
    static TOnlineServices services;
    SetOnlineServices(&services);
    SetInstalledPageFactory(QStringLiteral("TOnLineCenterFm"), [] { return new TOnLineCenterFm; });
    OnlineCentreHooks().UpdatePlugins = [] { return UpdatePlugins(nullptr); };
    // The plug-in services are looked up at each call, so they may be set after this hook; while
    // there are none it answers false, meaning the book is unchanged.
    OnlineCentreHooks().DoOnline = [](int bankId, const QString &clientNo, const QString &acctNo, const QString &name,
                                      int operation, int acctId) {
        return PluginServices() && PluginServices()->DoOnline(bankId, clientNo, acctNo, name, operation, acctId);
    };
    TWebDownloader::AfterFetch = [] {
        if (TAdvertisement *requester = TAdvertisement::Current())
            requester->Request();
    };
}
