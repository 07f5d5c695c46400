/*
 * Gives the main window its dialogs and sounds through one replaceable interface, and closes a
 * book with a backup on exit. ShellServices looks up the installed implementation on each call, so
 * a change takes effect at the next call; the default one forwards to free functions.
 */
#include "shell/ShellServices.h"

#include "shell/About.h"
#include "shell/BookToolDialogs.h"
#include "shell/CheckBookDlg.h"
#include "shell/EventSounds.h"
#include "shell/ExitDialog.h"
#include "shell/MainCtrl.h"
#include "shell/OpenBookUFM.h"
#include "shell/SettingUFM.h"
#include "store/Book.h"
#include "store/Exception.h"
#include "store/MessageBox.h"
#include "store/Settings.h"

namespace {

TDefaultShellServices defaults;

// The backup of the closed book; false with the reason in failure.
bool backUp(TBook &book, QString &failure)
{
    try {
        if (book.BackupBook(QString(), QString(), true))
            return true;
        // A refusal without a reason gets a general text, so the question to the user never ends
        // in a blank.
        failure = book.LastFailure().isEmpty() ? QStringLiteral("备份文件没有写成。") : book.LastFailure();
    } catch (const Exception &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    return false;
}

} // namespace

IShellServices &ShellServices()
{
    IShellServices *installed = TServiceSlot<IShellServices>::Get();
    return installed ? *installed : defaults;
}

// The leading "::" selects the free function of the same name. Without it the method would call
// itself endlessly, as would the forwarding methods below.
void TDefaultShellServices::ShowOpenBookDialog()
{
    ::ShowOpenBookDialog();
}

int TDefaultShellServices::ShowCompactBookDialog()
{
    return ::ShowCompactBookDialog();
}

void TDefaultShellServices::ShowBackupBookDialog()
{
    ::ShowBackupBookDialog();
}

void TDefaultShellServices::ShowRestoreBookDialog()
{
    ::ShowRestoreBookDialog();
}

void TDefaultShellServices::ShowPasswordDialog()
{
    ::ShowPasswordDialog();
}

void TDefaultShellServices::ShowCheckBookDialog()
{
    ::ShowCheckBookDialog();
}

int TDefaultShellServices::ShowExitDialog()
{
    return ::ShowExitDialog();
}

void TDefaultShellServices::ShowSettingDialog(int page)
{
    ::ShowSettingDialog(page);
}

void TDefaultShellServices::ShowAboutBox()
{
    ::ShowAboutBox();
}

void TDefaultShellServices::PlayEventSound(int index)
{
    ::PlayEventSound(index);
}

int CloseBookWithBackup()
{
    TMainCtrl *ctrl = MainCtrl();
    TBook *book = Book();
    if (!ctrl || !book || !book->IsOpen())
        return 0;
    // Copied while the book is open, because the question and the reopening need the path after
    // the unload.
    const QString path = book->BookFile;
    // If the unload is refused, the exit is cancelled before a backup is tried.
    if (!ctrl->UnloadBook())
        return 2;
    QString failure;
    if (backUp(*book, failure)) {
        book->DeleteTooMuchBackupFiles(Settings().ReserveBakFileNum());
        return 0;
    }
    if (AskYesNo(QStringLiteral("账簿 %1 备份失败：%2\n\n是否不备份直接退出？").arg(path, failure)))
        return 0;
    ctrl->LoadBook(path, false);
    return 2;
}
