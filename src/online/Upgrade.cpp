/*
 * Asks the upgrade service whether a newer version exists and, if the user agrees, opens its
 * download page in the browser. Execute builds the request address, parses the XML answer and
 * sorts out the special answers "-1" and "0", unreadable versions and versions that are not newer.
 * Only then does it keep the packages and go on to Consent and OpenDownloadPage. With doUpgrade
 * false it stops before asking, keeps quiet about failures and leaves the results in the object's
 * fields.
 */
#include "online/Upgrade.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include "interchange/XmlDoc.h"
#include "online/VersionCheck.h"
#include "online/WebDownload.h"
#include "shell/platform/DocumentOpener.h"
#include "store/MessageBox.h"

namespace {

const QString upgradeCaption = QStringLiteral("智能升级程序");
const QString unreachableText = QStringLiteral("无法取得升级信息！(%1)\r\r请检查您的网络连接或者稍后再试！");
const QString unreadableText = QStringLiteral("无法取得升级信息！(%1)");
const QString notUpgradeInfoCause = QStringLiteral("服务器的回答不是升级信息");
const QString currentText = QStringLiteral("您使用的已经是最新版本。");
const QString noPageText = QStringLiteral("没有找到新版本的下载地址，请稍后再试！");
const QString openedText = QStringLiteral("已请浏览器打开新版本的下载页面。如果浏览器没有打开它，请把下面的下载地址复制到浏览器中打开：\r\n%1");
const QString noBrowserText = QStringLiteral("无法启动浏览器。请把下面的下载地址复制到浏览器中打开：\r\n%1");

void showInfo(const QString &text)
{
    ShowMsgBox(text, upgradeCaption, MB_OK | MB_ICONINFORMATION);
}

} // namespace

// The reply stays invalid when the XML cannot be read, the root is not ROOT or LATESTVERSION is
// missing. The other elements are optional. An empty LATESTVERSION still counts as valid here and
// is turned down later by IsVersionText.
TUpgradeReply ParseUpgradeReply(const QByteArray &xml)
{
    TUpgradeReply reply;
    const XmlDoc doc = XmlDoc::Parse(xml);
    const XmlElem root = doc.IsNull() ? XmlElem() : doc.Root();
    if (!root || root.Name() != QLatin1String("ROOT"))
        return reply;
    const XmlElem latest = root.FirstChild("LATESTVERSION");
    if (!latest)
        return reply;
    reply.Valid = true;
    reply.LatestVersion = latest.Text().trimmed();
    if (const XmlElem hint = root.FirstChild("HINT")) {
        reply.HasHint = true;
        reply.Hint = hint.Text().trimmed();
    }
    if (const XmlElem force = root.FirstChild("FORCEUPGRADE"))
        reply.Force = force.Text().trimmed().toUpper() == QLatin1String("TRUE");
    if (const XmlElem packages = root.FirstChild("PACKAGEURL")) {
        for (const XmlElem &detail : packages.Children()) {
            if (detail.Name().trimmed() != QLatin1String("PACKAGEURLDETAIL"))
                continue;
            const QString ver = detail.Attr("VER").trimmed();
            const QString address = detail.Text().trimmed();
            // Kept as "VER=address", the form DownloadPage takes apart again; an entry lacking
            // either half is dropped.
            if (!ver.isEmpty() && !address.isEmpty())
                reply.Packages << ver + QLatin1Char('=') + address;
        }
    }
    return reply;
}

QString UpgradeRequestUrl(const QString &serviceBase, const QString &postUrl, const QString &productId,
                          const QString &exeName, const QString &currentVersion)
{
    // A page given without host lies below the service base.
    QString page = postUrl.trimmed();
    if (QUrl(page).isRelative()) {
        QString base = serviceBase.trimmed();
        // Trailing slashes are cut and one is put back when the page has none in front, so base
        // and page meet with a single slash between them.
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        page = base + (page.startsWith(QLatin1Char('/')) ? page : QLatin1Char('/') + page);
    }
    // An ampersand, equals sign or space in a value would otherwise break up the query.
    const auto encoded = [](const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    // A query already in the page address is removed, because the text appended here starts a new
    // one with its own question mark.
    return QUrl(page).toString(QUrl::FullyEncoded | QUrl::RemoveQuery) + QStringLiteral("?ProductID=") + encoded(productId)
           + QStringLiteral("&ExeName=") + encoded(exeName) + QStringLiteral("&OldVersion=") + encoded(currentVersion);
}

// Accepts digit groups joined by dots, such as 3.12.1. At most 18 digits a group keeps each number
// within the range of qulonglong, which IsNewerVersion converts to.
bool IsVersionText(const QString &version)
{
    static const QRegularExpression form(QStringLiteral("^\\d{1,18}(\\.\\d{1,18})*$"));
    return form.match(version.trimmed()).hasMatch();
}

bool IsNewerVersion(const QString &a, const QString &b)
{
    const QStringList left = a.trimmed().split(QLatin1Char('.'));
    const QStringList right = b.trimmed().split(QLatin1Char('.'));
    for (int i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qulonglong x = i < left.size() ? left[i].toULongLong() : 0;
        const qulonglong y = i < right.size() ? right[i].toULongLong() : 0;
        if (x != y)
            return x > y;
    }
    return false;
}

TUpgrade::TUpgrade(const QString &serviceBase, const QString &downloadHost, IUrlOpener *opener)
    : m_base(serviceBase), m_downloadHost(downloadHost), m_opener(opener)
{
    ProductID = QStringLiteral("-1");
    CurrentVersion = QStringLiteral("1.0");
    ShowHint = true;
    ConnectTimeout = 5000;
}

void TUpgrade::Execute(bool doUpgrade)
{
    m_pageOpened = false;
    Hint.clear();
    Packages.clear();
    THttpLimits limits = TWebDownloader::DefaultLimits();
    // A timeout of 0 or less keeps the downloader's default.
    if (ConnectTimeout > 0)
        limits.transferTimeoutMs = ConnectTimeout;
    // One MiB is the most that is accepted as an answer.
    limits.maxBytes = 1024 * 1024;
    TWebDownloader downloader(m_base, limits);
    // A rough test on the text only; ParseUpgradeReply decides later whether it really is upgrade
    // information.
    downloader.OnAccept = [](const QString &, const QString &page) { return page.contains(QLatin1String("ROOT")); };
    // The program's file name only: its folder is nobody else's business.
    const QString exeName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    downloader.RefusalCause = [](const QString &, const QString &page) {
        return page.trimmed().isEmpty() ? GeneralRefusalCause(page) : notUpgradeInfoCause;
    };
    // The user asked for it: a run that learned nothing says so, and why.
    const bool fetched = downloader.Download(UpgradeRequestUrl(m_base, PostUrl, ProductID, exeName, CurrentVersion));
    const TUpgradeReply reply = fetched ? ParseUpgradeReply(downloader.PageBytes()) : TUpgradeReply();
    if (!reply.Valid) {
        // Two causes share this message: an answer that came but could not be used, and a download
        // that failed with its own error text.
        if (doUpgrade)
            ShowMsgBox(unreachableText.arg(fetched ? notUpgradeInfoCause : downloader.ErrorText()),
                       upgradeCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    LatestVersion = reply.LatestVersion;
    Hint = reply.Hint;
    // Here the hint is shown even when ShowHint is off, unlike in the "0" case below.
    if (LatestVersion == QLatin1String("-1")) {
        if (!Hint.isEmpty())
            showInfo(Hint);
        return;
    }
    // "0": no newer version; the service's hint says so, or nothing does.
    if (LatestVersion == QLatin1String("0")) {
        if (ShowHint && !Hint.isEmpty())
            showInfo(Hint);
        return;
    }
    if (!IsVersionText(LatestVersion)) {
        if (doUpgrade)
            ShowMsgBox(unreadableText.arg(QStringLiteral("服务器回答的版本号“%1”无法识别").arg(LatestVersion)), upgradeCaption,
                       MB_OK | MB_ICONWARNING);
        return;
    }
    // A version no newer than this one is no upgrade, whatever its hint announces.
    if (!IsNewerVersion(LatestVersion, CurrentVersion)) {
        if (ShowHint)
            showInfo(currentText);
        return;
    }
    // Filled only for a version that is really newer, and before the doUpgrade test, so a mere
    // check also leaves the packages behind.
    Packages = reply.Packages;
    if (Packages.isEmpty() || !doUpgrade)
        return;
    if (Consent(reply.Force))
        OpenDownloadPage();
}

// Gathers addresses in order of preference: the one already held in VersionResults, the one from a
// fresh configuration, then the packages from last to first. The first that IsMakerUrl accepts is
// returned, so an address from the service's reply has to pass the same test. An empty result
// means none passed.
QString TUpgrade::DownloadPage() const
{
    QStringList candidates{VersionResults().TradeDownloadUrlText};
    // The configuration is requested only when the address at hand does not pass, which spares a
    // second download in the usual case.
    if (!IsMakerUrl(candidates.first().trimmed()))
        if (const std::optional<TConfigureInfo> info = FetchConfigure(m_downloadHost))
            candidates << info->TradeDownloadURL;
    // "VER=address": the newest package last.
    for (auto package = Packages.crbegin(); package != Packages.crend(); ++package)
        candidates << package->section(QLatin1Char('='), 1);
    for (const QString &candidate : candidates)
        if (IsMakerUrl(candidate.trimmed()))
            return candidate.trimmed();
    return {};
}

void TUpgrade::OpenDownloadPage()
{
    const QString page = DownloadPage();
    if (page.isEmpty()) {
        ShowMsgBox(noPageText, upgradeCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    // An opener given to the constructor takes precedence over the default one.
    m_pageOpened = (m_opener ? *m_opener : UrlOpener()).openUrl(QUrl(page));
    // A desktop may report an opened page that no browser shows: the address is given in every case.
    ShowMsgBox((m_pageOpened ? openedText : noBrowserText).arg(page), upgradeCaption,
               MB_OK | MB_COPYBUTTON | (m_pageOpened ? MB_ICONINFORMATION : MB_ICONWARNING));
}

// The user is always asked; a forced upgrade only says so in its hint.
bool TUpgrade::Consent(bool force)
{
    const QString hint = Hint.isEmpty() ? QStringLiteral("发现新版本 %1。").arg(LatestVersion) : Hint;
    // A handler replaces the message box and is also told whether the upgrade is forced; its
    // answer is final.
    if (OnUpgradeConfirm)
        return OnUpgradeConfirm(CurrentVersion, LatestVersion, hint, force);
    return ShowMsgBox(hint + QStringLiteral("\r\n是否继续？"), upgradeCaption, MB_YESNO | MB_ICONINFORMATION) == IDYES;
}
