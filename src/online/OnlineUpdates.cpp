#include "online/OnlineUpdates.h"

#include "online/Advertisement.h"
#include "online/UpdatePluginDlg.h"
#include "online/UpdateRateFm.h"
#include "online/Upgrade.h"
#include "online/VersionCheck.h"
#include "online/WebDownload.h"
#include "shell/OnlineServices.h"
#include "store/Settings.h"

namespace {

class TOnlineServices final : public IOnlineServices
{
public:
    void StartCheckUpdate() override { ::StartCheckUpdate(Settings().DownloadHostUrl()); }
    // Of the public-data update window's pages only the rate page (3) exists so far; it opens by
    // itself. The others update nothing.
    int ShowOnlineUpdate(int page, bool) override
    {
        return page == 3 ? ShowUpdateRate(Settings().WebServiceUrl(), Settings().DownloadHostUrl()) : 0;
    }
    void CheckForUpdate(int) override { ::CheckForUpdate(Settings().DownloadHostUrl()); }
    // The upgrade asks the upgrade service; an agreed upgrade opens the download host's page.
    std::unique_ptr<IProgramUpgrade> CreateUpgrade() override
    {
        return std::make_unique<TUpgrade>(Settings().WebServiceUrl(), Settings().DownloadHostUrl());
    }
    bool UpdatePlugins(QWidget *parent) override { return ::UpdatePlugins(parent); }
    std::unique_ptr<IAdvertisement> CreateAdvertisement() override
    {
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
    static TOnlineServices services;
    SetOnlineServices(&services);
    TWebDownloader::AfterFetch = [] {
        if (TAdvertisement *requester = TAdvertisement::Current())
            requester->Request();
    };
}
