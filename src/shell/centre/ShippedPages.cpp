/*
 * Finds the program's HTML pages on disk and decides what a clicked link may do. RouteLink takes
 * the link and the document that holds it, and asks IsShippedPage about the document before a
 * command and about the target before a move within the viewer. Other addresses go to
 * OpenDocument, and refusals are written to the log.
 */
#include "shell/centre/ShippedPages.h"

#include <QDir>
#include <QFileInfo>

#include "shell/HTMLNavigate.h"
#include "shell/platform/DocumentOpener.h"
#include "store/ErrProcess.h"
#include "store/Settings.h"
#include "store/platform/Folders.h"

const QString FallbackHtml = QStringLiteral(
    "<html><body bgcolor=\"#FFFFFF\"><table width=\"100%\" cellpadding=\"3\" cellspacing=\"5\"><tr><td>"
    "<font face=\"宋体\" size=\"2\">系统文件丢失，您可能需要重新安装软件。</font></td></tr></table></body></html>");

namespace {

// The path must be canonical already. The added slash keeps a sibling such as "html2" from
// counting as below "html", and a missing folder contains nothing.
bool isBelow(const QString &path, const QString &folder)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    return !root.isEmpty() && path.startsWith(root + QLatin1Char('/'));
}

void logRefused(const QString &why, const QString &link)
{
    TErrProcess::WriteLog(QStringLiteral("%1：%2").arg(why, link));
}

} // namespace

QString ShippedPage(const QString &relative)
{
    return ResolvePathNoCase(ResourceRoot(), relative);
}

QString DownloadedWeeklyPage()
{
    return SettingsExist() ? PathJoin(Settings().InstallDir(), QStringLiteral("html/info.htm")) : QString();
}

QString WeeklyPage()
{
    const QString downloaded = DownloadedWeeklyPage();
    return QFileInfo(downloaded).isFile() ? downloaded : ShippedPage(QStringLiteral("html/info1.htm"));
}

bool IsShippedPage(const QUrl &document)
{
    if (!document.isLocalFile())
        return false;
    // The canonical path has links and ".." resolved, so the folder test sees the real place; it
    // is empty for a file that does not exist.
    const QString path = QFileInfo(document.toLocalFile()).canonicalFilePath();
    if (path.isEmpty())
        return false;
    // The downloaded weekly page is the maker's server's, not the program's.
    for (const QString &downloaded : {ShippedPage(QStringLiteral("html/info.htm")), DownloadedWeeklyPage()})
        if (!downloaded.isEmpty() && path.compare(QFileInfo(downloaded).absoluteFilePath(), Qt::CaseInsensitive) == 0)
            return false;
    return isBelow(path, ShippedPage(QStringLiteral("Center"))) || isBelow(path, ShippedPage(QStringLiteral("html")));
}

TLinkRoute RouteLink(const QString &link, const QUrl &document, THTMLNavigate &navigate)
{
    // A "$" anywhere makes the link a command, even in a web address, so this test comes first.
    if (link.contains(QLatin1Char('$'))) {
        if (!IsShippedPage(document)) {
            logRefused(QStringLiteral("非本软件的页面不能执行命令"), link);
            return TLinkRoute::Refused;
        }
        navigate.ExecuteLink(link);
        return TLinkRoute::Handled;
    }
    const QUrl url(link);
    if (!url.scheme().isEmpty() && !url.isLocalFile()) {
        if (!OpenDocument(link))
            logRefused(QStringLiteral("不能打开的地址"), link);
        return TLinkRoute::Handled;
    }
    // A relative link starts from its document: "a.htm" in "Center/b.htm" means "Center/a.htm".
    const QUrl target = url.isRelative() ? document.resolved(url) : url;
    // IsShippedPage also accepts an existing folder below the roots, hence the file test.
    if (IsShippedPage(target) && QFileInfo(target.toLocalFile()).isFile())
        return TLinkRoute::Follow;
    logRefused(QStringLiteral("不是本软件的页面"), link);
    return TLinkRoute::Refused;
}
