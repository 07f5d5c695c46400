// The online updates' screens: the deposit-rate viewer after an update stored rates in the common
// database, the update pages and the online update window with a log, the version-check dialog as
// it answers without a reachable download host, and the plug-in update with two offers.
#include "Gallery.h"

#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "online/OnLineCenter.h"
#include "online/OnlineUpdate.h"
#include "online/SavingRate.h"
#include "online/UpdatePriceFm.h"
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

Widget UpdateSecuPrice(GalleryContext &)
{
    auto page = std::make_unique<TUpdateSecuPriceFm>(QString());
    page->RzRadioItems[TUpdatePriceFm::ItemPeriod]->setChecked(true);
    page->AddLog(QStringLiteral("开始下载2024年6月14日的证券价格"));
    page->AddLog(QStringLiteral("添加新证券：000001 平安银行"));
    page->AddLog(QStringLiteral("成功地更新了3条证券价格记录"));
    return page;
}

Widget UpdateFundPrice(GalleryContext &)
{
    auto page = std::make_unique<TUpdateFundPriceFm>(QString());
    page->AddLog(QStringLiteral("开始下载最新基金净值"));
    return page;
}

Widget OnlineUpdate(GalleryContext &)
{
    auto window = std::make_unique<TOnlineUpdateFm>(QString(), QString());
    window->RzMemo->appendPlainText(QStringLiteral("开始下载存款利率"));
    window->RzMemo->appendPlainText(QStringLiteral("与服务器通讯中，请耐心等待"));
    return window;
}

// The centre on its first display after the start-up check found both editions' versions: filled
// before it is shown and sized, as the page controller does.
Widget OnlineCentreAt(const QSize &size)
{
    TVersionResults &found = VersionResults();
    const TVersionResults before = found;
    found.LatestTradeText = QStringLiteral("最新版本：1.01 (2024-01-01)");
    found.TradeDownloadUrlText = QStringLiteral("https://download.example/trade.zip");
    found.LatestRegText = QStringLiteral("岚澄记账本标准版最新版本：2.50");
    found.DownloadUrlText = QStringLiteral("https://download.example/reg.zip");
    auto page = std::make_unique<TOnLineCenterFm>();
    page->ApplyColorScheme(1);
    page->RefreshData();
    page->resize(size);
    page->show();
    QApplication::processEvents();
    found = before;
    return page;
}

Widget OnlineCentre(GalleryContext &) { return OnlineCentreAt(QSize(1024, 768)); }
Widget OnlineCentreWide(GalleryContext &) { return OnlineCentreAt(QSize(1280, 800)); }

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
                            {QStringLiteral("TUpdateRateFm"), UpdateRate}, {QStringLiteral("TUpdateSecuPriceFm"), UpdateSecuPrice},
                            {QStringLiteral("TUpdateFundPriceFm"), UpdateFundPrice}, {QStringLiteral("TOnlineUpdateFm"), OnlineUpdate},
                            {QStringLiteral("TOnLineCenterFm"), OnlineCentre}, {QStringLiteral("TOnLineCenterFm-1280x800"), OnlineCentreWide}});

} // namespace
