/*
 * Creates the Qt services and registers them by raw pointer for the program's other code;
 * ownership stays here, so this object must outlive their use.
 */
#include "shell/platform/ShellPlatform.h"

#include "shell/platform/FontSubstitution.h"
#include "shell/platform/HttpFetch.h"
#include "shell/platform/QtDesktopServices.h"
#include "shell/platform/QtUserInterface.h"
#include "shell/platform/SoundPlayer.h"

TShellPlatform::TShellPlatform()
    : m_ui(std::make_unique<TQtUserInterface>()),
      m_desktop(std::make_unique<TQtDesktopServices>()),
      m_sound(std::make_unique<TQtSoundPlayer>()),
      m_downloader(std::make_unique<THttpDownloader>())
{
    InstallFontSubstitutes();
    SetUserInterface(m_ui.get());
    SetDesktopServices(m_desktop.get());
    SetSoundPlayer(m_sound.get());
    SetFileDownloader(m_downloader.get());
}

TShellPlatform::~TShellPlatform()
{
    // Unregistered in reverse order before the members are destroyed, so that no registered
    // pointer is left dangling.
    SetFileDownloader(nullptr);
    SetSoundPlayer(nullptr);
    SetDesktopServices(nullptr);
    SetUserInterface(nullptr);
}
