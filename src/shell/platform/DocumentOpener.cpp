/*
 * Checks a target and passes it to the desktop. OpenDocument asks AllowedDocumentUrl for the URL,
 * which comes back invalid when refused, and only a valid one reaches the current opener. The
 * opener is a plain global pointer, so whoever installs one must keep it alive until it is
 * replaced.
 */
#include "shell/platform/DocumentOpener.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

#include "store/platform/Folders.h"

namespace {

class DesktopOpener final : public IUrlOpener
{
public:
    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

DesktopOpener desktop;
IUrlOpener *installed = nullptr;

// True when the canonical path lies inside one of the canonical folders.
bool isBelow(const QString &canonicalPath, const QStringList &folders)
{
    // Both sides are canonical, and the slash keeps "/data/app2" from counting as inside
    // "/data/app".
    for (const QString &folder : folders) {
        const QString root = QFileInfo(folder).canonicalFilePath();
        if (!root.isEmpty() && canonicalPath.startsWith(root + QLatin1Char('/')))
            return true;
    }
    return false;
}

} // namespace

IUrlOpener &UrlOpener()
{
    return installed ? *installed : desktop;
}

void SetUrlOpener(IUrlOpener *opener)
{
    installed = opener;
}

QUrl AllowedDocumentUrl(const QString &target)
{
    const QString text = target.trimmed();
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        return url.host().isEmpty() ? QUrl() : url;
    if (url.isValid() && scheme == QLatin1String("mailto"))
        return url.path().isEmpty() ? QUrl() : url;

    QString path;
    // Backslashes are turned only for the path test, so "\srv\a.htm" is read as "/srv/a.htm". A
    // relative path matches neither branch and is refused.
    const QString slashed = QString(text).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (scheme == QLatin1String("file"))
        path = url.toLocalFile();
    else if (scheme.isEmpty() && QDir::isAbsolutePath(slashed))
        path = slashed;
    if (path.isEmpty())
        return {};
    const QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    if (canonical.isEmpty() || !file.isFile() || !isBelow(canonical, {ResourceRoot(), UserRoot()}))
        return {};
    // The resolved path is returned, so the desktop gets the very file that was checked and not a
    // link to it.
    return QUrl::fromLocalFile(canonical);
}

bool OpenDocument(const QString &target)
{
    const QUrl url = AllowedDocumentUrl(target);
    return url.isValid() && UrlOpener().openUrl(url);
}
