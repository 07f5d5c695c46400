// The book's files under what other programs and the system do to them: a restore or compaction is refused while another
// program (one that takes no lock of ours) has the book open; a file written through a
// symbolic link replaces the file the link names, and a target that is no regular file is refused.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QProcess>

#include "store/BaseObject.h"
#include "store/BaseQuery.h"
#include "store/Clock.h"
#include "store/WriteScope.h"
#include "store/platform/AtomicFile.h"
#include "store/platform/BookLock.h"
#include "store/platform/Folders.h"
#include "support/BookFixture.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class BookFilesTest : public ::testing::Test, public BookFixture
{
protected:
    void SetUp() override { Clock::setFixed(QDateTime(QDate(2006, 3, 8), QTime(9, 0))); }
    void TearDown() override { Clock::reset(); }

    static sqlite3 *openRaw(const QString &file, int flags = SQLITE_OPEN_READWRITE)
    {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db, flags, nullptr);
        sqlite3_busy_timeout(db, 5000);
        return db;
    }
    static qint64 number(sqlite3 *db, const char *sql)
    {
        sqlite3_stmt *q = nullptr;
        qint64 value = -1;
        if (sqlite3_prepare_v2(db, sql, -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
            value = sqlite3_column_int64(q, 0);
        sqlite3_finalize(q);
        return value;
    }
    static qint64 numberIn(const QString &file, const char *sql)
    {
        sqlite3 *db = openRaw(file, SQLITE_OPEN_READONLY);
        const qint64 value = number(db, sql);
        sqlite3_close(db);
        return value;
    }
    static QByteArray digest(const QString &file)
    {
        return QCryptographicHash::hash(TempRoot::readBytes(file), QCryptographicHash::Sha256);
    }
};

} // namespace

// The sqlite3 program (no lock of this program's) holds the book open and writes into it.
TEST_F(BookFilesTest, ARestoreOrCompactionIsRefusedWhileAnotherProgramHoldsTheBook)
{
    const QString file = openNewBook();
    ASSERT_TRUE(book.BackupBook(QString(), QString(), true));
    const QString backup = book.GetBackupFileName(file);
    book.CloseBook();

    QProcess other;
    other.start(QStringLiteral("sqlite3"), {file});
    ASSERT_TRUE(other.waitForStarted(30000)) << "the sqlite3 program is needed";
    const auto write = [&other](const char *text) {
        other.write(QByteArray(".timeout 10000\ninsert into TBDiary (Content, TheDate) values ('") + text
                    + "', '2006-03-08');\nselect 'written ' || count(*) from TBDiary;\n");
        // Its answer, waited for as long as a busy machine needs.
        const QDeadlineTimer deadline(60000);
        while (!other.peek(4096).contains("written") && !deadline.hasExpired())
            other.waitForReadyRead(200);
        return QString::fromUtf8(other.readAll()).trimmed();
    };
    ASSERT_EQ(write("其他程序"), QStringLiteral("written 1"));
    ASSERT_TRUE(TBookLock::OpenElsewhere(file));
    const QByteArray before = digest(file);
    EXPECT_FALSE(book.RestoreBook(backup, file, false));
    EXPECT_EQ(book.LastFailure(), QString::fromUtf16(TDBConnect::BookInUse));
    EXPECT_FALSE(book.CompactBook(file, QString()));
    EXPECT_EQ(book.LastFailure(), QString::fromUtf16(TDBConnect::BookInUse));
    EXPECT_EQ(digest(file), before);
    // The other program goes on writing into the book.
    EXPECT_EQ(write("又一次"), QStringLiteral("written 2"));
    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished(30000));
    EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
    EXPECT_EQ(numberIn(file, "select count(*) from TBDiary"), 2);

    // Once it has closed the book, both are done.
    EXPECT_FALSE(TBookLock::OpenElsewhere(file));
    ASSERT_TRUE(book.RestoreBook(backup, file, false)) << book.LastFailure().toStdString();
    EXPECT_EQ(numberIn(file, "select count(*) from TBDiary"), 0);
    EXPECT_TRUE(book.CompactBook(file, QString())) << book.LastFailure().toStdString();
}

TEST_F(BookFilesTest, AFileWrittenThroughALinkReplacesTheLinkedFileAndTheLinkStays)
{
    const QString elsewhere = dataFile(QStringLiteral("真的/报表.txt"));
    QDir().mkpath(QFileInfo(elsewhere).absolutePath());
    TempRoot::writeBytes(elsewhere, "old");
    const QString link = dataFile(QStringLiteral("链接.txt"));
    ASSERT_EQ(::symlink("真的/报表.txt", QFile::encodeName(link).constData()), 0);
    const QString chain = dataFile(QStringLiteral("链接的链接.txt"));
    ASSERT_EQ(::symlink(QFile::encodeName(link).constData(), QFile::encodeName(chain).constData()), 0);

    QString error;
    ASSERT_TRUE(WriteFileAtomically(chain, "new", &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo(chain).isSymLink());
    EXPECT_EQ(TempRoot::readBytes(elsewhere), QByteArray("new"));
    EXPECT_TRUE(QDir(QFileInfo(elsewhere).absolutePath()).entryList(QDir::Files | QDir::Hidden).size() == 1);

    // A link to a file not made yet makes it.
    const QString dangling = dataFile(QStringLiteral("悬空.txt"));
    ASSERT_EQ(::symlink("真的/新.txt", QFile::encodeName(dangling).constData()), 0);
    ASSERT_TRUE(WriteFileAtomically(dangling, "made", &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    EXPECT_EQ(TempRoot::readBytes(dataFile(QStringLiteral("真的/新.txt"))), QByteArray("made"));
}

TEST_F(BookFilesTest, ATargetThatIsNoRegularFileIsRefusedWithTheCause)
{
    const QString pipe = dataFile(QStringLiteral("管道"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString linkToPipe = dataFile(QStringLiteral("管道链接"));
    ASSERT_EQ(::symlink(QFile::encodeName(pipe).constData(), QFile::encodeName(linkToPipe).constData()), 0);
    for (const QString &target : {pipe, linkToPipe}) {
        TFileReplacement file(target);
        EXPECT_FALSE(file.Write("x") && file.Commit()) << target.toStdString();
        EXPECT_EQ(file.FailureText(), QStringLiteral("文件“%1”不是普通文件，不能写入！").arg(QDir::toNativeSeparators(pipe)));
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(pipe).constData(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe stays";
    }
    EXPECT_TRUE(QFileInfo(linkToPipe).isSymLink());
    EXPECT_EQ(QDir(QFileInfo(pipe).absolutePath()).entryList({QStringLiteral("管道*")}, QDir::AllEntries | QDir::System).size(), 2);

    // A backup to it is refused with the same words, and nothing is left beside it.
    const QString file = openNewBook();
    EXPECT_FALSE(book.BackupBook(QString(), pipe, true));
    EXPECT_EQ(book.LastFailure(), QStringLiteral("文件“%1”不是普通文件，不能写入！").arg(QDir::toNativeSeparators(pipe)));
    EXPECT_FALSE(QFileInfo::exists(pipe + QStringLiteral(".~copy")));
    EXPECT_TRUE(book.IsOpen());

    // So is the copy that a compaction writes after it.
    book.CloseBook();
    EXPECT_FALSE(book.CompactBook(file, pipe));
    EXPECT_EQ(book.LastFailure(), QStringLiteral("文件“%1”不是普通文件，不能写入！").arg(QDir::toNativeSeparators(pipe)));
    EXPECT_FALSE(QFileInfo::exists(pipe + QStringLiteral(".~copy")));
}

// The exit backup of a book whose file was deleted while it was open names that cause.
TEST_F(BookFilesTest, ABackupOfADeletedBookSaysTheBookIsMissing)
{
    const QString file = openNewBook();
    ASSERT_TRUE(book.TempBookReady(true));
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_FALSE(book.BackupBook(QString(), QString(), true));
    EXPECT_EQ(book.LastFailure(), QStringLiteral("账簿 %1 不存在！").arg(QDir::toNativeSeparators(file)));
    // A save names it too.
    book.SaveHistory({{QStringLiteral("TCashRegisterFm"), 1}});
    EXPECT_EQ(SaveFailedText(&settings.DBConnect()),
              QStringLiteral("账簿文件 %1 已被删除，修改没有保存。").arg(QDir::toNativeSeparators(file)));
}
