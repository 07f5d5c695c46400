// The book-file dialogs on the sample book: open, exit, compaction, backup, restore and password;
// settlement; the settings dialog, the about box and a crash report.
#include "Gallery.h"
#include "shell/About.h"
#include "shell/BookToolDialogs.h"
#include "shell/CheckBookDlg.h"
#include "shell/ExternalException.h"
#include "shell/SettingUFM.h"
#include "shell/platform/CrashReport.h"
#include "shell/ExitDialog.h"
#include "shell/OpenBookUFM.h"

namespace {

// Covers the dialogs that need no preparation beyond their default constructor. The unused context
// parameter keeps each instantiation in line with the Build signature of GalleryEntry, so it can
// stand in the table directly.
template <typename Dialog>
std::unique_ptr<QWidget> plain(GalleryContext &)
{
    return std::make_unique<Dialog>();
}

std::unique_ptr<QWidget> openBook(GalleryContext &)
{
    auto dialog = std::make_unique<TOpenBookFm>();
    dialog->ListBooks();
    return dialog;
}

// Pictures the same class as the plain TSettingFm entry, so its row needs a name of its own:
// pictures are written under the entry's name.
std::unique_ptr<QWidget> soundPage(GalleryContext &)
{
    auto dialog = std::make_unique<TSettingFm>();
    dialog->ShowPage(2);
    dialog->PickSoundEvent(3);
    return dialog;
}

// The report text is composed from fixed strings, so the dialog can be pictured without any crash
// having happened.
std::unique_ptr<QWidget> crashReport(GalleryContext &)
{
    return std::make_unique<TExternalExceptionFm>(
        CrashReportText(QStringLiteral("SIGSEGV (内存访问错误)"), QStringLiteral("程序意外终止"),
                        QStringLiteral("TCashRegisterFm - 钱包")));
}

// The constructor of this namespace-scope object hands the rows to the shared list. It only stores
// the builders; no dialog is created until a Build is called.
const GalleryTable bookDialogs({
    {QStringLiteral("TOpenBookFm"), openBook},
    {QStringLiteral("TExitDialogFm"), plain<TExitDialogFm>},
    {QStringLiteral("TCompactBookFm"), plain<TCompactBookFm>},
    {QStringLiteral("TBackupBookFm"), plain<TBackupBookFm>},
    {QStringLiteral("TRestoreBookFm"), plain<TRestoreBookFm>},
    {QStringLiteral("TPwdChangeFm"), plain<TPwdChangeFm>},
    {QStringLiteral("TCheckBookDlg"), plain<TCheckBookDlg>},
    {QStringLiteral("TSettingFm"), plain<TSettingFm>},
    {QStringLiteral("TSettingFm_Sounds"), soundPage},
    {QStringLiteral("TAboutForm"), plain<TAboutForm>},
    {QStringLiteral("TExternalExceptionFm"), crashReport},
});

} // namespace
