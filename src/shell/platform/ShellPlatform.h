#pragma once
// The shell's platform layer for the life of the program: installs the Qt user interface, the
// desktop services, the file downloader, the sound player and the font substitutes; removes them
// again at its end.

#include <memory>

class TQtUserInterface;
class TQtDesktopServices;
class TQtSoundPlayer;
class THttpDownloader;

class TShellPlatform
{
public:
    TShellPlatform();
    ~TShellPlatform();
    TShellPlatform(const TShellPlatform &) = delete;
    TShellPlatform &operator=(const TShellPlatform &) = delete;

private:
    std::unique_ptr<TQtUserInterface> m_ui;
    std::unique_ptr<TQtDesktopServices> m_desktop;
    std::unique_ptr<TQtSoundPlayer> m_sound;
    std::unique_ptr<THttpDownloader> m_downloader;
};
