/*
 * Holds the two installed platform implementations as plain, unowned pointers and forwards
 * requests to them, answering false or doing nothing while none is installed.
 */
#include "store/platform/DesktopServices.h"

#include <QFileInfo>
#include <atomic>

namespace {
std::atomic<IDesktopServices *> desktop{nullptr};
std::atomic<IFileDownloader *> downloader{nullptr};
} // namespace

void SetDesktopServices(IDesktopServices *services)
{
    desktop.store(services);
}

void SetFileDownloader(IFileDownloader *d)
{
    downloader.store(d);
}

bool HasSoundDevice()
{
    // Loaded once, so the null check and the call use the same pointer even if another thread
    // swaps it in between.
    IDesktopServices *d = desktop.load();
    return d && d->hasSoundDevice();
}

void PostKeyDown(QObject *window, int virtualKey)
{
    IDesktopServices *d = desktop.load();
    if (d && window)
        d->postKeyDown(window, virtualKey);
}

bool DownloadFile(const QString &url, const QString &fileName)
{
    IFileDownloader *d = downloader.load();
    if (!d || url.isEmpty() || fileName.isEmpty())
        return false;
    try {
        return d->downloadFile(url, fileName) && QFileInfo(fileName).isFile();
    } catch (...) {
        return false;
    }
}
