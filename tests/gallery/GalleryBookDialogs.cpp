// The book-file dialogs on the sample book: open, exit, compaction, backup, restore and password.
#include "Gallery.h"
#include "shell/BookToolDialogs.h"
#include "shell/ExitDialog.h"
#include "shell/OpenBookUFM.h"

namespace {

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

const GalleryTable bookDialogs({
    {QStringLiteral("TOpenBookFm"), openBook},
    {QStringLiteral("TExitDialogFm"), plain<TExitDialogFm>},
    {QStringLiteral("TCompactBookFm"), plain<TCompactBookFm>},
    {QStringLiteral("TBackupBookFm"), plain<TBackupBookFm>},
    {QStringLiteral("TRestoreBookFm"), plain<TRestoreBookFm>},
    {QStringLiteral("TPwdChangeFm"), plain<TPwdChangeFm>},
});

} // namespace
