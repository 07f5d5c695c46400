#pragma once
// The dialogs and services of the shell that the main window runs: the book-file dialogs (open,
// compact, backup, restore, password, exit), the settings dialog with the event sounds, and the about
// box. The defaults below run the shell's own book-file dialogs; tests install services that record.

#include "shell/ServiceSlot.h"

class IShellServices
{
public:
    virtual ~IShellServices() = default;

    // The open-book dialog (new book, open book, recent books).
    virtual void ShowOpenBookDialog() = 0;
    // "账薄整理"; the dialog's result (QDialog::Accepted when the book was compacted).
    virtual int ShowCompactBookDialog() = 0;
    virtual void ShowBackupBookDialog() = 0;
    virtual void ShowRestoreBookDialog() = 0;
    virtual void ShowPasswordDialog() = 0;
    // "账簿结算" of the open book.
    virtual void ShowCheckBookDialog() = 0;
    // The exit dialog: 0 when it closed and backed up the book ("备份后退出"), 1 to close and then
    // compact the book ("直接退出"), 2 to stay ("取消").
    virtual int ShowExitDialog() = 0;
    // The settings dialog, opened on a tab page.
    virtual void ShowSettingDialog(int page) = 0;
    virtual void ShowAboutBox() = 0;
    // The sound of a program event: 0 start-up, 1 cash register, 2 reminder, 3 page switch,
    // 4 shut-down.
    virtual void PlayEventSound(int index) = 0;
};

// The shell's own dialogs and sounds.
class TDefaultShellServices : public IShellServices
{
public:
    void ShowOpenBookDialog() override;
    int ShowCompactBookDialog() override;
    void ShowBackupBookDialog() override;
    void ShowRestoreBookDialog() override;
    void ShowPasswordDialog() override;
    void ShowCheckBookDialog() override;
    int ShowExitDialog() override;
    void ShowSettingDialog(int page) override;
    void ShowAboutBox() override;
    void PlayEventSound(int index) override;
};

// The installed services, or the defaults while none are installed.
IShellServices &ShellServices();
// Installs the services (not owned); nullptr returns to the defaults.
inline void SetShellServices(IShellServices *services) { TServiceSlot<IShellServices>::Set(services); }

// Closing with a backup, as the exit does it: the open book is closed in the shell (its pages asked
// and stored), then backed up under today's backup name (overwriting, compacted), and only after a
// checked backup are the backups beyond "ReserveBakFileNum" pruned. A failed backup is never passed
// over: the user is asked whether to leave without one; staying opens the book again.
// 0 when the book is closed (backed up, or the user chose to leave without a backup), 2 when the
// exit is to be cancelled. Without an open book: 0.
int CloseBookWithBackup();
