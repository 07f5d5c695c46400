// The online updates' screens: the deposit-rate viewer after an update stored rates in the common
// database, the rate update page, the version-check dialog as it answers without a reachable
// download host, and the plug-in update with two offers.
#include <QListWidget>

#include "Gallery.h"
#include "online/SavingRate.h"
#include "online/UpdateRate.h"
#include "online/UpdatePluginDlg.h"
#include "online/UpdateRateFm.h"
#include "online/VersionCheck.h"

namespace {

using Widget = std::unique_ptr<QWidget>;

Widget SavingRate(GalleryContext &)
{
    // Lines as the rate service's replies give them; no address: nothing is fetched.
    TRateUpdate update{QString()};
    update.WriteLines({QStringLiteral("人民币,2,12,2.25"), QStringLiteral("人民币,8,7,1.35"), QStringLiteral("美元,2,3,1.0"),
                       QStringLiteral("港元,1,0,0.5")},
                      TRateKind::Deposit);
    return std::make_unique<TSavingRateFm>();
}

Widget UpdateRate(GalleryContext &)
{
    auto page = std::make_unique<TUpdateRateFm>(QString(), QString());
    page->AddLog(QStringLiteral("开始下载存款利率"));
    page->AddLog(QStringLiteral("与服务器通讯中，请耐心等待"));
    return page;
}

Widget CheckUpdate(GalleryContext &)
{
    auto dialog = std::make_unique<TCheckUpdateFm>(QString());
    dialog->CheckInDialog();
    return dialog;
}

Widget UpdatePlugin(GalleryContext &)
{
    auto dialog = std::make_unique<TUpdatePluginDlgFm>(QString(), QString(), QByteArray());
    RUpdatePlugInfo bank;
    bank.Name = QStringLiteral("澜桥银行网上银行插件");
    bank.Description = QStringLiteral("下载澜桥银行网上银行的交易明细。");
    bank.PubDate = QDate(2026, 11, 5);
    RUpdatePlugInfo card = bank;
    card.Name = QStringLiteral("信用卡对账单插件");
    dialog->ShowOffers({bank, card});
    dialog->CheckListPlug->setCurrentRow(0);
    return dialog;
}

const GalleryTable online({{QStringLiteral("TUpdatePluginDlgFm"), UpdatePlugin}, {QStringLiteral("TSavingRateFm"), SavingRate}, {QStringLiteral("TCheckUpdateFm"), CheckUpdate},
                            {QStringLiteral("TUpdateRateFm"), UpdateRate}});

} // namespace
