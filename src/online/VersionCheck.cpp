/*
 * Turns the download host's configure file into findings about newer releases. The start-up check
 * fetches it without waiting, while the log and the dialog go through FetchConfigure, which holds
 * its caller until the fetch ends and drops a page that ConfigureValidator refuses. Either way
 * TConfigureInfo::Read parses the text, the release date is compared with the build date, and the
 * outcome goes to the shared VersionResults, from which the dialog's button later takes its
 * address. Findings are stored only once the values that the form in question needs are there.
 */
#include "online/VersionCheck.h"

#include "online/WebDownload.h"
#include "store/MessageBox.h"
#include "store/Utils.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString UpToDate = QStringLiteral("您使用的版本是最新版本！");
const QString TradePrefix = QStringLiteral("最新记账本版本为：");
const QString RegPrefix = QStringLiteral("最新家庭理财注册版版本为：");
const QString ConnectFailed = QStringLiteral("连接服务器失败，无法获得升级信息！(%1)");
const QString NoVersionCause = QStringLiteral("服务器的回答没有版本信息");
constexpr qint64 ConfigureMaxBytes = 64 * 1024;

// The downloader's timeouts stay; only the size cap drops, from 8 MiB to 65536 bytes.
THttpLimits configureLimits()
{
    THttpLimits limits = TWebDownloader::DefaultLimits();
    limits.maxBytes = ConfigureMaxBytes;
    return limits;
}

// A BuildDate that does not parse falls back to today, so that IsNewer still has a valid date to
// compare with; only a release dated in the future then counts as newer.
QDate releaseDate()
{
    const QDate date = QDate::fromString(BuildDate, QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? date : QDate::currentDate();
}

void keepAddresses(const TConfigureInfo &info)
{
    TVersionResults &results = VersionResults();
    results.LatestRegText = RegPrefix + info.LatestSVer;
    results.TradeDownloadUrlText = info.TradeDownloadURL;
    results.DownloadUrlText = info.DownloadURL;
}

} // namespace

// Blocks in the downloader's event loop, so other events are handled before it returns. Cause is
// written on failure only: a caller's preset text survives a file that was fetched but lacks the
// needed values.
std::optional<TConfigureInfo> FetchConfigure(const QString &downloadHost, QString *cause)
{
    TWebDownloader downloader(downloadHost, configureLimits());
    // Must be set before Download, which refuses to fetch without a validator.
    downloader.OnAccept = ConfigureValidator;
    if (!downloader.Download(downloadHost + QLatin1String(ConfigurePath))) {
        if (cause)
            *cause = downloader.ErrorText();
        return std::nullopt;
    }
    return TConfigureInfo::Read(downloader.GetPageText());
}

// Unknown keys are skipped, and of a repeated key the last line wins. The value may itself hold
// "=": "Key = a=b" gives the key "key" and the value "a=b".
TConfigureInfo TConfigureInfo::Read(const QString &text)
{
    TConfigureInfo info;
    // "\r\n" stands first in the pattern, so that a Windows line end counts as one break.
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Skips lines without "=" (-1) and lines with nothing before it (0).
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed().toLower();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("trademodidate"))
            info.TradeModiDate = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
        else if (key == QLatin1String("tradelatestsver"))
            info.TradeLatestSVer = value;
        else if (key == QLatin1String("tradedownloadurl"))
            info.TradeDownloadURL = value;
        else if (key == QLatin1String("latestsver"))
            info.LatestSVer = value;
        else if (key == QLatin1String("downloadurl"))
            info.DownloadURL = value;
    }
    return info;
}

// Dates decide, not version texts, and the comparison is strict: a release dated on the build day
// is not newer, one dated a day later is. An invalid release date is never newer.
bool TConfigureInfo::IsNewer() const
{
    return TradeModiDate.isValid() && TradeModiDate > releaseDate();
}

TVersionResults &VersionResults()
{
    static TVersionResults results;
    return results;
}

// Download passes the address reached after redirects, so a redirect to a page not named
// "configure" is refused, as is an error page sent with a success status but without the marker.
bool ConfigureValidator(const QString &url, const QString &page)
{
    return url.toUpper().contains(QLatin1String("CONFIGURE")) && page.toLower().contains(QLatin1String("fernquillurl"));
}

void ApplyStartUpCheck(const TConfigureInfo &info)
{
    // Returns before anything is stored, so the findings stay as StartCheckUpdate cleared them.
    if (!info.TradeModiDate.isValid() || info.TradeLatestSVer.isEmpty())
        return;
    TVersionResults &results = VersionResults();
    results.LatestTradeText = TradePrefix + info.TradeLatestSVer;
    if (info.IsNewer())
        results.NewVersionFound = true;
    else
        results.LatestTradeText += QLatin1Char(',') + UpToDate;
    keepAddresses(info);
}

void StartCheckUpdate(const QString &downloadHost)
{
    TVersionResults &results = VersionResults();
    results.NewVersionFound = false;
    results.LatestTradeText.clear();
    results.LatestRegText.clear();
    const QString url = downloadHost + QLatin1String(ConfigurePath);
    // Checked before anything is allocated, so a refused host leaves nothing to free.
    if (!IsServiceUrl(url, downloadHost))
        return;
    // The request lives on the application object and goes with its answer.
    auto *manager = new QNetworkAccessManager(QCoreApplication::instance());
    manager->setProxy(QNetworkProxy::NoProxy);
    auto *fetch = new THttpFetch(manager, manager);
    // No Content-Type is handed on, so DecodePage judges by the bytes alone.
    QObject::connect(fetch, &THttpFetch::Finished, manager, [manager](bool ok, const QByteArray &body) {
        if (ok)
            ApplyStartUpCheck(TConfigureInfo::Read(DecodePage(body, QByteArray())));
        // Deleted later, not at once: the manager owns the fetch whose signal is still being
        // delivered here.
        manager->deleteLater();
    });
    THttpLimits limits = configureLimits();
    // TWebDownloader fills this in by itself; this request does not go through it, so redirects
    // are bound to the host here.
    limits.redirectBase = downloadHost;
    // A request that did not start is not waited for; the manager and its fetch are released here.
    if (!fetch->Get(url, limits))
        manager->deleteLater();
}

bool CheckVersionToLog(const QString &downloadHost, const std::function<void(const QString &)> &log)
{
    log(QString());
    log(QString(64, QLatin1Char('-')));
    log(QStringLiteral("开始检测最新软件版本"));
    log(QStringLiteral("与服务器通讯中，请耐心等待"));
    QString cause = NoVersionCause;
    const std::optional<TConfigureInfo> info = FetchConfigure(downloadHost, &cause);
    // DownloadURL is required because it is the address logged below; the dialog asks for
    // TradeDownloadURL instead. On failure the earlier findings are left untouched.
    if (!info || !info->TradeModiDate.isValid() || info->TradeLatestSVer.isEmpty() || info->DownloadURL.isEmpty()) {
        log(ConnectFailed.arg(cause));
        return false;
    }
    TVersionResults &results = VersionResults();
    results.LatestTradeText = TradePrefix + info->TradeLatestSVer;
    log(results.LatestTradeText);
    if (!info->IsNewer()) {
        log(UpToDate);
        results.LatestTradeText += UpToDate;
    }
    log(RegPrefix + info->LatestSVer);
    log(QStringLiteral("下载地址为：") + info->DownloadURL);
    keepAddresses(*info);
    return true;
}

std::function<void(const QString &)> TCheckUpdateFm::OpenUrl = [](const QString &url) {
    QDesktopServices::openUrl(QUrl(url));
};

// The details panel stays hidden and the OK button disabled until CheckInDialog has a result.
// FitTexts comes last because it reads all four labels and the layouts.
TCheckUpdateFm::TCheckUpdateFm(const QString &downloadHost, QWidget *parent)
    : TOkCancelDialogFm(parent), m_host(downloadHost)
{
    setObjectName(QStringLiteral("TCheckUpdateFm"));
    setWindowTitle(QStringLiteral("最新软件版本检测"));
    BtnOk->setText(QStringLiteral("查看详情"));
    BtnOk->setEnabled(false);
    BtnCancel->setText(QStringLiteral("关闭"));
    BtnHelp->hide();
    auto *layout = new QVBoxLayout(ClientArea);
    lbStatus = new QLabel(ClientArea);
    lbStatus->setWordWrap(true);
    pnlDesc = new QWidget(ClientArea);
    auto *desc = new QVBoxLayout(pnlDesc);
    desc->setContentsMargins(0, 0, 0, 0);
    lbCurrVer = new QLabel(pnlDesc);
    lbLatestTradeVer = new QLabel(pnlDesc);
    lbLatestVer = new QLabel(pnlDesc);
    for (QLabel *label : {lbCurrVer, lbLatestTradeVer, lbLatestVer})
        desc->addWidget(label);
    // The texts come from the maker's file: shown as they stand, never as markup.
    for (QLabel *label : {lbStatus, lbCurrVer, lbLatestTradeVer, lbLatestVer}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    desc->addStretch();
    layout->addWidget(lbStatus);
    layout->addWidget(pnlDesc, 1);
    pnlDesc->hide();
    connect(BtnOk, &QPushButton::clicked, this, &TCheckUpdateFm::BtnOkClick);
    FitTexts();
}

void TCheckUpdateFm::FitTexts()
{
    // Each text on its own lines as far as MaxTextWidth allows; the window follows.
    for (QLabel *label : {lbStatus, lbCurrVer, lbLatestTradeVer, lbLatestVer}) {
        // The longest line plus 2 pixels, capped: a line of 300 gives a minimum width of 302, one
        // of 700 gives 480 and wraps.
        int width = 0;
        for (const QString &line : label->text().split(QLatin1Char('\n')))
            width = qMax(width, label->fontMetrics().horizontalAdvance(line) + 2);
        label->setMinimumWidth(qMin(width, MaxTextWidth));
    }
    // The window takes the size of its texts, never the 640 x 480 a window has before it is sized:
    // the labels' widths reach it through every layout between them at once, not a turn later.
    for (QWidget *level : {pnlDesc, ClientArea, static_cast<QWidget *>(Panel), static_cast<QWidget *>(this)})
        level->layout()->activate();
    adjustSize();
}

// A window can be shown more than once; m_checked keeps the check to the first time. The timer
// lets the show event finish before the fetch starts its own event loop, and it does not fire once
// the dialog is gone.
void TCheckUpdateFm::showEvent(QShowEvent *event)
{
    TOkCancelDialogFm::showEvent(event);
    if (!m_checked) {
        m_checked = true;
        QTimer::singleShot(1, this, &TCheckUpdateFm::CheckInDialog);
    }
}

void TCheckUpdateFm::CheckInDialog()
{
    // Also set here, so that a direct call before the first show is not followed by a second
    // check.
    m_checked = true;
    m_tradeDownloadUrl.clear();
    lbStatus->setText(QStringLiteral("开始检测最新软件版本"));
    BtnOk->setEnabled(false);
    pnlDesc->hide();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    lbStatus->setText(QStringLiteral("与服务器通讯中，请耐心等待"));
    QString cause = NoVersionCause;
    const std::optional<TConfigureInfo> info = FetchConfigure(m_host, &cause);
    // Override cursors are stacked, so this one is taken off before either way out of the method.
    QGuiApplication::restoreOverrideCursor();
    // On failure the button stays disabled and the panel hidden, with the cause in the status
    // line.
    if (!info || !info->TradeModiDate.isValid() || info->TradeLatestSVer.isEmpty() || info->TradeDownloadURL.isEmpty()) {
        lbStatus->setText(ConnectFailed.arg(cause));
        FitTexts();
        return;
    }
    m_tradeDownloadUrl = info->TradeDownloadURL;
    TVersionResults &results = VersionResults();
    lbStatus->clear();
    lbCurrVer->setText(QStringLiteral("您当前使用版本为：岚澄记账本%1 %2发行").arg(QStringLiteral("1.00"), BuildDate));
    lbLatestTradeVer->setText(TradePrefix + info->TradeLatestSVer);
    results.LatestTradeText = lbLatestTradeVer->text();
    if (info->IsNewer()) {
        lbLatestTradeVer->setStyleSheet(QStringLiteral("color: red"));
        results.NewVersionFound = true;
    } else {
        // Takes off the red that an earlier check in the same dialog may have set.
        lbLatestTradeVer->setStyleSheet(QString());
        lbLatestTradeVer->setText(lbLatestTradeVer->text() + QLatin1Char('\n') + UpToDate);
        results.LatestTradeText += UpToDate;
    }
    lbLatestVer->setText(RegPrefix + info->LatestSVer);
    // Must come before the button is enabled, since BtnOkClick reads the addresses from the shared
    // findings.
    keepAddresses(*info);
    BtnOk->setEnabled(true);
    pnlDesc->show();
    FitTexts();
}

// The trade address goes first, the general one stands in when it is blank. The dialog closes with
// OK in either case, also after the warning.
void TCheckUpdateFm::BtnOkClick()
{
    const TVersionResults &results = VersionResults();
    const QString trade = results.TradeDownloadUrlText.trimmed();
    const QString url = !trade.isEmpty() ? trade : results.DownloadUrlText.trimmed();
    // The address comes from the maker's file: only a page below the maker's addresses is opened.
    if (IsMakerUrl(url))
        OpenUrl(url);
    else
        ShowMsgBox(url.isEmpty() ? QStringLiteral("配置文件没有给出下载地址。")
                                 : QStringLiteral("下载地址不在本软件的网站之下，没有打开：\r\n%1").arg(url),
                   windowTitle(), MB_OK | MB_ICONWARNING);
    accept();
}

void CheckForUpdate(const QString &downloadHost)
{
    TCheckUpdateFm dialog(downloadHost);
    dialog.exec();
}
