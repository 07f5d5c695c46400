#pragma once
// What the non-visual code asks of the desktop and the network: a sound device, a key press posted
// to a window, a file downloaded from a URL. The shell's platform layer installs both; until it does,
// the answers are negative and nothing happens, so the store never links Qt Gui, Multimedia or
// Network.

#include <QString>

class QObject;

class IDesktopServices
{
public:
    virtual ~IDesktopServices() = default;
    // True when at least one audio output device exists.
    virtual bool hasSoundDevice() = 0;
    // Posts a key-down event for a Windows virtual-key code to a window.
    virtual void postKeyDown(QObject *window, int virtualKey) = 0;
};

class IFileDownloader
{
public:
    virtual ~IFileDownloader() = default;
    // Downloads a URL into a file; true on success. Worker threads call it too, so it must be safe to
    // call from any thread.
    virtual bool downloadFile(const QString &url, const QString &fileName) = 0;
};

// Install an implementation (not owned); nullptr removes it. A downloader is removed only once no
// worker thread can still be inside it.
void SetDesktopServices(IDesktopServices *services);
void SetFileDownloader(IFileDownloader *downloader);

// False when no desktop services are installed.
bool HasSoundDevice();
// Does nothing without a window or without installed desktop services.
void PostKeyDown(QObject *window, int virtualKey);
// True only when the download succeeded and the file is there; false on any failure (no downloader,
// an exception from it, no file written). Never throws.
bool DownloadFile(const QString &url, const QString &fileName);
