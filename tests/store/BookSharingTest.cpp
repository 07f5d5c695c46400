// Two programs on one book: one saves one transaction after another while the other compacts,
// backs up or restores it. Every save reported committed stays in the book.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "store/BaseQuery.h"
#include "store/Clock.h"
#include "store/WriteScope.h"
#include "store/platform/BookLock.h"
#include "support/BookFixture.h"
#include "support/ForkedChild.h"

#include <csignal>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString InUse = QString::fromUtf16(TDBConnect::BookInUse);

bool saveDiary(TDBConnect &connection, const QString &text)
{
    WriteScope scope(&connection);
    return TBaseQuery(&connection).ExecSQL(QStringLiteral("insert into TBDiary (Content, TheDate) values (?, '2006-03-08')"), {text})
        && scope.commit();
}

QStringList diaries(const QString &file)
{
    TDBConnect fresh;
    fresh.SetDBFile(file);
    fresh.Open();
    TBaseQuery q(&fresh);
    QStringList out;
    if (q.OpenSQL(QStringLiteral("select Content from TBDiary order by ID")))
        for (; !q.Eof(); q.Next())
            out << q.FieldByName(QStringLiteral("Content"))->AsString();
    return out;
}

// Another program with the book open, saving diary entries until told to stop; it reports each
// save that its commit answered done, closes the book and ends. Forked before this program takes
// any lock, so that it shares none of them. A test that ends before it stops the program (a failed
// check) ends it with the object.
class SavingProgram
{
public:
    SavingProgram(TBook &book, const QString &file)
    {
        if (::pipe(m_reports) != 0 || ::pipe(m_stop) != 0)
            return;
        const pid_t pid = ::fork();
        if (pid != 0) {
            m_child = pid;
            ::close(std::exchange(m_reports[1], -1));
            ::close(std::exchange(m_stop[0], -1));
            return;
        }
        ::close(m_reports[0]);
        ::fcntl(m_stop[0], F_SETFL, O_NONBLOCK);
        QString hash;
        if (book.OpenBook(file, hash) == 0) {
            report("open");
            char c;
            for (int n = 0; ::read(m_stop[0], &c, 1) != 1 && n < 100000; ++n) {
                const QString text = QStringLiteral("save%1").arg(n);
                if (saveDiary(*SharedConnection(), text))
                    report(text);
                ::usleep(2000);
            }
            book.CloseBook();
        }
        ::_exit(0);
    }
    ~SavingProgram()
    {
        m_child.Kill();
        for (int fd : {m_reports[0], m_reports[1], m_stop[0], m_stop[1]})
            if (fd >= 0)
                ::close(fd);
    }
    // The first report: the book is open there.
    bool waitUntilOpen() { return readLine() == QByteArray("open"); }
    // Stops it; the saves it reported done.
    QStringList stop()
    {
        const char c = 's';
        if (::write(m_stop[1], &c, 1) != 1)
            return {};
        QStringList saved;
        for (QByteArray line; !(line = readLine()).isEmpty();)
            saved << QString::fromUtf8(line);
        m_child.Wait();
        return saved;
    }

private:
    void report(const QString &text)
    {
        const QByteArray line = text.toUtf8() + '\n';
        if (::write(m_reports[1], line.constData(), size_t(line.size())) != line.size())
            ::_exit(1);
    }
    QByteArray readLine()
    {
        QByteArray line;
        for (char c; ::read(m_reports[0], &c, 1) == 1 && c != '\n';)
            line += c;
        return line;
    }

    int m_reports[2] = {-1, -1};
    int m_stop[2] = {-1, -1};
    TForkedChild m_child;
};

class BookSharingTest : public ::testing::Test, public BookFixture
{
protected:
    void SetUp() override { Clock::setFixed(QDateTime(QDate(2006, 3, 8), QTime(9, 0))); }
    void TearDown() override { Clock::reset(); }

    void expectEverySaveKept(const QStringList &reported, const QString &file)
    {
        ASSERT_GT(reported.size(), 0);
        const QStringList stored = diaries(file);
        for (const QString &text : reported)
            EXPECT_TRUE(stored.contains(text)) << text.toStdString() << " was reported saved and is missing";
    }
    bool saidInUse() const
    {
        for (const auto &box : ui.boxes)
            if (box.text.contains(InUse))
                return true;
        return false;
    }
};

// Another program holds the book locked: a child process begins an exclusive write (a diary
// "theirs"), keeps it for holdMs and commits. Returns the child once its write has begun, else -1.
pid_t holdBookLocked(const QString &file, int holdMs)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t holder = ::fork();
    if (holder == 0) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        const char c = sqlite3_exec(db, "BEGIN EXCLUSIVE; insert into TBDiary (Content, TheDate) values ('theirs', '2006-03-08')",
                                    nullptr, nullptr, nullptr) == SQLITE_OK ? 'y' : 'n';
        if (::write(ready[1], &c, 1) == 1)
            ::usleep(useconds_t(holdMs) * 1000);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        ::_exit(0);
    }
    char c = 0;
    const bool begun = holder > 0 && ::read(ready[0], &c, 1) == 1 && c == 'y';
    ::close(ready[0]);
    ::close(ready[1]);
    return begun ? holder : -1;
}

} // namespace

TEST_F(BookSharingTest, AnotherProgramsCompactionBackupAndRestoreLoseNoSave)
{
    const QString file = createBook();
    ui.boxAnswers = {IDYES};
    ASSERT_TRUE(book.BackupBook(file, QString(), true));
    const QString backup = book.GetBackupFileName(file);

    SavingProgram other(book, file);
    ASSERT_TRUE(other.waitUntilOpen());
    EXPECT_TRUE(TBookLock::OthersHold(file));

    EXPECT_FALSE(book.CompactBook(file, QString())) << "a book another program has open was replaced";
    EXPECT_TRUE(saidInUse());

    // The exit backup of a book open elsewhere: made without compaction, and complete.
    ui.boxes.clear();
    ASSERT_TRUE(book.BackupBook(file, QString(), true));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(TDBConnect::QuickCheck(backup), true);

    ui.boxAnswers = {IDYES};
    EXPECT_FALSE(book.RestoreBook(backup, file));
    EXPECT_TRUE(saidInUse());

    const QStringList reported = other.stop();
    expectEverySaveKept(reported, file);
    EXPECT_EQ(diaries(file).size(), reported.size()) << "a save reported failed was kept";

    // Alone again: compaction and restore go ahead.
    EXPECT_FALSE(TBookLock::OthersHold(file));
    EXPECT_TRUE(book.CompactBook(file, QString()));
    EXPECT_EQ(diaries(file), reported);
    ui.boxAnswers = {IDYES};
    EXPECT_TRUE(book.RestoreBook(backup, file));
    EXPECT_FALSE(QFileInfo::exists(TBookLock::LockFileName(file)));
}

// A backup while another program saves one transaction after another waits for each of its saves
// as a save of this program would, and is made every time: a checked copy of the book.
TEST_F(BookSharingTest, ABackupBesideAnotherProgramsSavesWaitsForThemAndIsMade)
{
    const QString file = createBook();
    const QString backup = settings.BackupPath() + QStringLiteral("/旁边.tb1k");
    SavingProgram other(book, file);
    ASSERT_TRUE(other.waitUntilOpen());
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(book.BackupBook(file, backup, true)) << "backup " << i << ": " << book.LastFailure().toStdString();
        EXPECT_TRUE(TDBConnect::QuickCheck(backup)) << "backup " << i;
    }
    const QStringList reported = other.stop();
    expectEverySaveKept(reported, file);
    EXPECT_TRUE(ui.boxes.empty());
    // The last backup holds what the book held at one moment: saves up to one of them, in order.
    const QStringList backedUp = diaries(backup);
    EXPECT_EQ(backedUp, reported.mid(0, backedUp.size()));
}

// Another program that keeps the book past the wait: the backup says so, while it waits and at the
// end, and leaves no file.
TEST_F(BookSharingTest, ABackupOfABookAnotherProgramHoldsPastTheWaitSaysItIsInUse)
{
    const QString file = createBook();
    const QString backup = settings.BackupPath() + QStringLiteral("/占用.tb1k");
    const pid_t holder = holdBookLocked(file, 4 * TDBConnect::BusyTimeoutMs);
    ASSERT_GT(holder, 0);
    ui.waitingNotes.clear();
    EXPECT_FALSE(book.BackupBook(file, backup, true));
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(book.LastFailure(), InUse);
    EXPECT_FALSE(QFileInfo::exists(backup));
    EXPECT_EQ(ui.waitingNotes, QStringList({QString::fromUtf16(TDBConnect::WaitingForBook), QString()}));
}

TEST_F(BookSharingTest, ABookReplacedUnderTheProgramIsSaidAndOpenedAgainWithoutLosingASave)
{
    const QString file = openNewBook();
    TDBConnect &connection = settings.DBConnect();
    ASSERT_TRUE(saveDiary(connection, QStringLiteral("before")));

    // Another program that knows no lock puts a copy with one more entry in the book's place.
    const QString copy = file + QStringLiteral(".other");
    ASSERT_TRUE(TDBConnect::CopyDatabase(file, copy));
    {
        TDBConnect theirs;
        theirs.SetDBFile(copy);
        theirs.Open();
        ASSERT_TRUE(saveDiary(theirs, QStringLiteral("theirs")));
    }
    ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()), 0);

    EXPECT_FALSE(saveDiary(connection, QStringLiteral("into the old file"))) << "a save went into the replaced file";
    EXPECT_TRUE(ui.boxes.empty());
    QCoreApplication::processEvents();
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_TRUE(ui.boxes.back().text.contains(QStringLiteral("已经被其他程序替换")));
    ASSERT_TRUE(saveDiary(connection, QStringLiteral("after")));
    book.CloseBook();
    EXPECT_EQ(diaries(file), QStringList({QStringLiteral("before"), QStringLiteral("theirs"), QStringLiteral("after")}));
}

TEST_F(BookSharingTest, AnOpenWhileAnotherProgramHoldsTheBookWaitsAndSaysSoNeverCallingItDamaged)
{
    const QString file = createBook();
    // Another program keeps the book locked for longer than a statement's usual wait.
    const pid_t holder = holdBookLocked(file, TDBConnect::BusyTimeoutMs + 1000);
    ASSERT_GT(holder, 0);

    QString hash;
    EXPECT_EQ(book.CanOpenBook(file, hash), 0);
    ::waitpid(holder, nullptr, 0);
    for (const auto &box : ui.boxes)
        ADD_FAILURE() << box.text.toStdString();
    EXPECT_TRUE(ui.waitingNotes.contains(QString::fromUtf16(TDBConnect::WaitingForBook)));
    EXPECT_EQ(ui.waitingNotes.last(), QString()) << "the waiting note stayed";
    ASSERT_EQ(book.OpenBook(file, hash), 0);
    EXPECT_EQ(diaries(file), QStringList{QStringLiteral("theirs")});
}

TEST_F(BookSharingTest, ALargeDamagedBookIsCheckedInTheBackgroundAndWarns)
{
    const QString file = createBook();
    // The header counts five free pages, and the book has none.
    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    damaged.seek(36);
    damaged.write(QByteArray("\0\0\0\5", 4));
    damaged.close();

    const qint64 limit = TBook::QuickCheckLimit;
    TBook::QuickCheckLimit = 0; // every book counts as large
    QString hash;
    EXPECT_EQ(book.CanOpenBook(file, hash), 0);
    EXPECT_TRUE(ui.boxes.empty()) << "the large book was checked before it was opened";
    ASSERT_EQ(book.OpenBook(file, hash), 0);
    while (book.BackgroundCheckRunning())
        QThread::msleep(10);
    QCoreApplication::processEvents();
    TBook::QuickCheckLimit = limit;
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes.back().text.startsWith(QStringLiteral("错误编号：01320"))) << ui.boxes.back().text.toStdString();
    EXPECT_TRUE(ui.boxes.back().text.contains(QStringLiteral("可能已经损坏")));
}

// The book's file deleted while it is open (by itself, or with its folder): the save that finds it
// so is refused, the open book with every save before it goes into a new file that the user is told
// of, and the book closes; nothing is made again under the deleted name.
TEST_F(BookSharingTest, ABookDeletedUnderTheProgramIsKeptInANewFileWithEverySaveAndClosed)
{
    struct Case {
        const char *name;
        bool withFolder;
    };
    for (const Case c : {Case{"the file", false}, Case{"its folder", true}}) {
        const QString folder = root.file(QStringLiteral("Elsewhere"));
        QDir().mkpath(folder);
        const QString file = folder + QStringLiteral("/家庭.tb1");
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(createBook(), file));
        QString hash;
        ASSERT_EQ(book.CanOpenBook(file, hash), 0);
        ASSERT_EQ(book.OpenBook(file, hash), 0);
        book.TempBookReady(true);
        TDBConnect &connection = settings.DBConnect();
        ASSERT_TRUE(saveDiary(connection, QStringLiteral("one")));
        ASSERT_TRUE(saveDiary(connection, QStringLiteral("two")));
        ASSERT_TRUE(c.withFolder ? QDir(folder).removeRecursively() : QFile::remove(file)) << c.name;
        ui.boxes.clear();

        EXPECT_FALSE(saveDiary(connection, QStringLiteral("into the deleted file"))) << c.name;
        const QString copy = (c.withFolder ? settings.BackupPath() : folder) + QStringLiteral("/家庭_恢复.tb1");
        for (size_t b = 1; b < ui.boxes.size(); ++b)
            ADD_FAILURE() << c.name << ": " << ui.boxes[b].text.toStdString();
        ASSERT_FALSE(ui.boxes.empty()) << c.name;
        EXPECT_TRUE(ui.boxes[0].text.startsWith(QStringLiteral("账簿文件已被删除："))) << ui.boxes[0].text.toStdString();
        EXPECT_TRUE(ui.boxes[0].text.contains(QDir::toNativeSeparators(copy))) << ui.boxes[0].text.toStdString();
        EXPECT_EQ(diaries(copy), QStringList({QStringLiteral("one"), QStringLiteral("two")})) << c.name;
        EXPECT_TRUE(TDBConnect::QuickCheck(copy)) << c.name;

        // At the next quiet moment the book closes, without another word.
        QCoreApplication::processEvents();
        EXPECT_FALSE(book.IsOpen()) << c.name;
        EXPECT_EQ(ui.boxes.size(), 1u) << ui.boxes.front().text.toStdString() << "\n" << ui.boxes.back().text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(file)) << c.name << ": the deleted book was made again";
        EXPECT_FALSE(QFileInfo::exists(TBookLock::LockFileName(file))) << c.name;
        // The kept copy is a book like any other.
        ASSERT_EQ(book.CanOpenBook(copy, hash), 0) << c.name;
        ASSERT_EQ(book.OpenBook(copy, hash), 0) << c.name;
        EXPECT_TRUE(saveDiary(connection, QStringLiteral("three")));
        book.CloseBook();
        QFile::remove(copy);
    }
}

// A large book is checked in the background on the opening's snapshot: another program saves into
// the book at once (without any wait) for as long as the check runs.
TEST_F(BookSharingTest, TheBackgroundCheckOfALargeBookLetsAnotherProgramSaveAtOnce)
{
    const QString file = createBook();
    {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        ASSERT_EQ(sqlite3_exec(db, "BEGIN; with recursive n(i) as (select 1 union all select i + 1 from n where i < 200000) "
                                   "insert into TBDiary (Content, TheDate) select printf('%080d', i), '2006-03-08' from n; COMMIT",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close_v2(db);
    }
    const qint64 limit = TBook::QuickCheckLimit;
    TBook::QuickCheckLimit = 0; // every book counts as large
    QString hash;
    ASSERT_EQ(book.CanOpenBook(file, hash), 0);
    ASSERT_EQ(book.OpenBook(file, hash), 0);
    TBook::QuickCheckLimit = limit;
    book.TempBookReady(true);
    sqlite3 *other = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &other, SQLITE_OPEN_READWRITE, nullptr);
    int saves = 0;
    while (book.BackgroundCheckRunning()) {
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; insert into TBDiary (Content, TheDate) values ('theirs', '2006-03-08'); COMMIT",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << "a save of another program waited for the check: " << sqlite3_errmsg(other);
        ++saves;
    }
    sqlite3_close_v2(other);
    EXPECT_GT(saves, 0) << "the check ended before anything could be saved beside it";
    QCoreApplication::processEvents();
    EXPECT_TRUE(ui.boxes.empty()) << "the book passed the check";
}

// A read that waited for another program's hold says so while it waits and takes the note away
// when it ends, outside any save.
TEST_F(BookSharingTest, AReadThatWaitedForAnotherProgramTakesItsNoteAway)
{
    const QString file = openNewBook();
    book.TempBookReady(true);
    const pid_t holder = holdBookLocked(file, 800);
    ASSERT_GT(holder, 0);
    ui.waitingNotes.clear();
    TBaseQuery q(&settings.DBConnect());
    EXPECT_FALSE(q.GetSQLValue(QStringLiteral("select count(*) as n from TBDiary"), QStringLiteral("n")).isEmpty());
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(ui.waitingNotes, QStringList({QString::fromUtf16(TDBConnect::WaitingForBook), QString()}));
}

TEST_F(BookSharingTest, LeftoversOfAKilledProgramGoAtTheNextOpeningOnceNoOtherProgramHasTheBook)
{
    const QString file = createBook();
    const QString folder = QFileInfo(file).absolutePath();
    const QStringList leftovers = {folder + QStringLiteral("/~$TMP_DB.$$$"), file + QStringLiteral(".~copy"),
                                   file + QStringLiteral("-mj5A3C0F12")};
    // The scratch copies of killed backups in the backup folder, of this book and another: each
    // running copy holds a lock of its own, so these go at any opening.
    const QStringList backupCopies = {settings.BackupPath() + QStringLiteral("/家庭_2006-03-01.tb1k.~copy"),
                                      settings.BackupPath() + QStringLiteral("/别的_2006-03-01.tb1k.~copy")};
    {
        SavingProgram other(book, file);
        ASSERT_TRUE(other.waitUntilOpen());
        for (const QString &f : leftovers + backupCopies)
            TempRoot::writeBytes(f, "left by a killed program");
        QString hash;
        ASSERT_EQ(book.OpenBook(file, hash), 0);
        book.CloseBook();
        for (const QString &f : leftovers)
            EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString() << " went while another program had the book open";
        for (const QString &f : backupCopies)
            EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
        other.stop();
    }

    QString hash;
    ASSERT_EQ(book.OpenBook(file, hash), 0);
    for (const QString &f : leftovers)
        EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
}
