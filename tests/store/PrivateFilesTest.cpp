// What the program makes in the user root is the user's alone, whatever the umask: folders 0700,
// files 0600, and another local user can read none of it.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "store/Book.h"
#include "store/ErrProcess.h"
#include "store/LBIniFile.h"
#include "store/Settings.h"
#include "support/OtherUser.h"
#include "support/RecordingUserInterface.h"
#include "support/TempRoot.h"

#include <sys/stat.h>

namespace {

// Returns the permission bits of the entry itself, since lstat does not follow a link. A path that
// cannot be examined answers 07777, every bit set, so it fails the checks below instead of passing
// as private.
mode_t modeOf(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 07777;
}

} // namespace

TEST(PrivateFiles, NothingTheProgramMakesInTheUserRootIsOpenToOthers)
{
    otheruser::OpenParent parent;
    const QString home = parent.useRoot();
    RecordingUserInterface ui;
    {
        TSettings settings;
        TBook book(settings.DBConnect());
        SetBook(&book);
        ASSERT_TRUE(book.CreateBook(QStringLiteral("家庭")));
        const QString file = settings.GetDataPath() + QStringLiteral("家庭.tb1");
        QString hash;
        ASSERT_EQ(book.CanOpenBook(file, hash), 0);
        ASSERT_EQ(book.OpenBook(file, hash), 0);
        ASSERT_TRUE(book.TempBookReady(true));
        settings.SetBackupPath(settings.BackupPath()); // the registry written
        TLBIniFile(settings.GetSettingsFile()).WriteString(QStringLiteral("Test"), QStringLiteral("Key"), QStringLiteral("1"));
        TErrProcess::WriteLog(QStringLiteral("一条记录"));
        ASSERT_TRUE(book.BackupBook(QString(), QString(), true));

        QStringList files;
        // Hidden entries are asked for explicitly, because QDirIterator would otherwise pass over
        // names that begin with a dot.
        QDirIterator it(home, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info(path);
            // The mask 077 keeps the group and other bits: 0600 leaves 0, while 0644 would leave
            // 044 and fail.
            EXPECT_EQ(modeOf(path) & 077, 0u) << path.toStdString() << " " << std::oct << modeOf(path);
            if (info.isFile())
                files << path;
        }
        EXPECT_EQ(modeOf(home), 0700u);
        // Proves that the walk met the book, its working copy, the backup and the log. Without
        // this a walk that found nothing would pass every check in the loop.
        for (const QString &made : {file, book.TempFile, book.GetBackupFileName(file), TErrProcess::LogFileName()})
            EXPECT_TRUE(files.contains(made)) << made.toStdString();

        for (const QString &path : files) {
            // An empty result means that the other user could not be tried at all, which is
            // different from a refused read. The mode checks above have already run by then, so a
            // skip gives up just this second proof.
            const std::optional<bool> read = otheruser::CanRead(path);
            if (!read)
                GTEST_SKIP() << "the tests cannot act as another user here";
            EXPECT_FALSE(*read) << path.toStdString();
        }
        book.CloseBook();
        SetBook(nullptr);
    }
}
