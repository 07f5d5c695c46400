/*
 * Exercises a book object against real SQLite files in a temporary folder: checking, opening,
 * password, snapshot, backup, restore, compaction and closing. Most tests follow one path: a
 * helper creates or opens a book, CanOpenBook gives a code and a password hash, OpenBook takes
 * that hash and starts a background snapshot copy, and TempBookReady(true) waits for it before the
 * snapshot is looked at. Message boxes, their answers and the typed passwords go through the
 * shared `ui` object, so a test queues answers beforehand and reads the recorded boxes afterwards.
 * Ends of a program without closing are imitated by writing a snapshot back after CloseBook, or by
 * a forked child that exits with the book open. Files are compared byte for byte wherever a failed
 * step must leave them as they were.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QTemporaryDir>

#include "store/BaseQuery.h"
#include "store/BusiSetting.h"
#include "store/ChangeCount.h"
#include "store/Clock.h"
#include "store/Exception.h"
#include "store/PasswordDigest.h"
#include "store/WriteScope.h"
#include "store/platform/BookLock.h"
#include "store/platform/Folders.h"
#include "support/BookFixture.h"
#include "support/FileLimit.h"
#include "support/ForkedChild.h"
#include "support/OtherUser.h"
#include "support/SnapshotCopyHold.h"

#include <cerrno>
#include <functional>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Shared state of the tests: the fixture brings the book, the settings with their connection, the
// recorded user interface and the temporary root, and this class adds the fixed clock and a few
// short readers.
class BookTest : public ::testing::Test, public BookFixture
{
protected:
    // Backup names carry the day, so the clock stands at 2006-03-08 and a test can expect a name
    // such as 家庭_2006-03-08.tb1k. File times still come from the real system clock unless a test
    // sets them.
    void SetUp() override { Clock::setFixed(QDateTime(QDate(2006, 3, 8), QTime(9, 0))); }
    void TearDown() override { Clock::reset(); }

    // Gives an empty text when no box was shown, so a check on the text fails instead of reading
    // past an empty list.
    QString lastBoxText() const { return ui.boxes.empty() ? QString() : ui.boxes.back().text; }
    // Runs only the check and drops the password hash it hands out; tests that go on to open the
    // book call CanOpenBook themselves and keep the hash.
    int check(const QString &file)
    {
        QString hash;
        return book.CanOpenBook(file, hash);
    }
    QString scalar(const QString &sql)
    {
        TBaseQuery q(&settings.DBConnect());
        return q.OpenSQL(sql) && q.RecordCount() > 0 ? q.Fields(0)->AsString() : QStringLiteral("<none>");
    }
    // Changes the version stored in a book that is not open, on a connection of its own that ends
    // with the function, so the following check finds the file without another user.
    void setVersionRow(const QString &file, const QString &version)
    {
        TDBConnect c;
        c.SetDBFile(file);
        c.Open();
        TBaseQuery(&c).ExecSQL(QStringLiteral("update TBSystem set SysValue=? where ID=0"), {version});
    }
};

} // namespace

// Each file is wrong in one way, and the table further down pairs it with the expected return code
// and the error number at the start of the box. The files are copies of one good book, so a
// refusal can only come from the change made to the copy.
TEST_F(BookTest, CheckRefusesWhatIsNoBookWithItsCodeAndErrorId)
{
    const QString good = createBook();
    const QString missing = dataFile(QStringLiteral("missing.tb1"));
    const QString backup = dataFile(QStringLiteral("x.TB1K"));
    // The content is a good book; only the extension differs, so code -5 has to come from the
    // name.
    QFile::copy(good, backup);
    const QString small = dataFile(QStringLiteral("small.tb1"));
    TempRoot::writeBytes(small, QByteArray(1024, 'S'));
    const QString random = dataFile(QStringLiteral("random.tb1"));
    // Four times the size of the small file but without a database header, so the refusal rests on
    // the content and not on the length alone.
    QByteArray noise(4096, '\0');
    for (char &c : noise)
        c = char(QRandomGenerator::global()->bounded(256));
    TempRoot::writeBytes(random, noise);
    const QString plain = dataFile(QStringLiteral("plain.tb1"));
    {
        // The inner scope ends the connection before the file is checked.
        QFile::copy(good, plain);
        TDBConnect c;
        c.SetDBFile(plain);
        c.Open();
        TBaseQuery(&c).ExecSQL(QStringLiteral("drop table TBSystem"));
    }
    const QString blank = dataFile(QStringLiteral("blank.tb1"));
    QFile::copy(good, blank);
    setVersionRow(blank, QStringLiteral("  "));
    const QString old = dataFile(QStringLiteral("old.tb1"));
    QFile::copy(good, old);
    setVersionRow(old, QStringLiteral("3.5"));
    // Books without a table or a column the program reads, and a file of another program that
    // happens to hold the two tables looked for first.
    const auto copyChanged = [&](const char *name, const QString &sql) {
        // Copies the good book under a new name, runs the statements on the copy and returns its
        // path. The statements are split at a semicolon followed by a space, so that pair of
        // characters must not occur inside a single statement.
        const QString file = dataFile(QString::fromLatin1(name));
        QFile::copy(good, file);
        TDBConnect c;
        c.SetDBFile(file);
        c.Open();
        for (const QString &statement : sql.split(QStringLiteral("; ")))
            EXPECT_TRUE(TBaseQuery(&c).ExecSQL(statement)) << name;
        return file;
    };
    const QString noLines = copyChanged("nolines.tb1", QStringLiteral("drop table TBStatement"));
    const QString noColumn = copyChanged("nocolumn.tb1", QStringLiteral("alter table TBStdAcct drop column WriteOff"));
    // A 4.05 book has no write-off column yet: its opening adds it.
    const QString before406 = copyChanged("before406.tb1", QStringLiteral("alter table TBStdAcct drop column WriteOff"));
    // The same missing column is refused at the current version and accepted at 4.05, so the
    // version row has to be changed after the column is dropped to make the two cases differ.
    setVersionRow(before406, QStringLiteral("4.05"));
    // Views in the tables' places answer reads but take no save.
    const QString viewLines = copyChanged("viewlines.tb1", QStringLiteral("alter table TBStatement rename to Lines0; "
                                                                          "create view TBStatement as select * from Lines0"));
    const QString viewSystem = copyChanged("viewsystem.tb1", QStringLiteral("alter table TBSystem rename to System0; "
                                                                            "create view TBSystem as select * from System0"));
    const QString foreign = dataFile(QStringLiteral("foreign.tb1"));
    {
        // Built with the plain engine interface so that nothing of a real book gets in. SQLite
        // compares table names without regard to case, so TbSystem here answers to TBSystem as
        // well, and the version 4.1 is a current one; the refusal must come from what else is
        // absent.
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(foreign).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db,
                               "create table TbSystem (ID integer primary key, NameValue text, SysValue text);"
                               "insert into TbSystem values (0, '4.1', '4.1');"
                               "create table TBStdTransObject (TransObjID integer primary key, ObjName text);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }

    // A null id stands for a file that must pass without any box.
    struct Case { QString file; int code; const char *id; };
    const Case cases[] = {
        {missing, -1, "01308"}, {backup, -5, "01310"}, {small, -3, "01311"},   {random, -3, "01311"},
        {plain, 1, "01315"},    {blank, 2, "01316"},   {old, 2, "01317"},      {noLines, 1, "01315"},
        {noColumn, 1, "01315"}, {foreign, 1, "01315"}, {before406, 0, nullptr}, {good, 0, nullptr},
        {viewLines, 1, "01315"}, {viewSystem, 1, "01315"},
    };
    for (const Case &c : cases) {
        // Boxes pile up over the calls, so the list is emptied for each file; otherwise the count
        // of exactly one box would include earlier refusals.
        ui.boxes.clear();
        EXPECT_EQ(check(c.file), c.code) << c.file.toStdString();
        if (c.id) {
            ASSERT_EQ(ui.boxes.size(), 1u) << c.file.toStdString();
            EXPECT_TRUE(lastBoxText().startsWith(QStringLiteral("错误编号：") + QLatin1String(c.id))) << lastBoxText().toStdString();
            // Code 1 covers several different defects of structure, and they share one closing
            // sentence whichever table or column is at fault.
            if (c.code == 1) {
                EXPECT_TRUE(lastBoxText().endsWith(QStringLiteral("不能打开账簿：文件格式不对！"))) << lastBoxText().toStdString();
            }
        } else {
            EXPECT_TRUE(ui.boxes.empty());
        }
    }
}

TEST_F(BookTest, CheckRefusesAReadOnlyBook)
{
    // The book is good in every other way, so code -2 and error 01309 can only come from the
    // missing write permission.
    const QString readOnly = createBook();
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
    EXPECT_EQ(check(readOnly), -2);
    EXPECT_TRUE(lastBoxText().startsWith(QStringLiteral("错误编号：01309")));
}

TEST_F(BookTest, PasswordIsAskedThreeTimesAtMost)
{
    // The password mixes a Chinese character with letters of both cases, so the wrong answers
    // below can differ from it by case alone or by one trailing space.
    const QString file = openNewBook();
    ASSERT_TRUE(book.SetPassword(QStringLiteral("家Abc")));
    book.CloseBook();

    // Two answers for up to three questions: once the queue is empty the third question counts as
    // cancelled. That gives code 3 with three prompts but only two boxes, since a cancel is not
    // called a wrong password.
    ui.passwordAnswers = {QStringLiteral("家abc"), QStringLiteral("家Abc ")};
    QString hash;
    EXPECT_EQ(book.CanOpenBook(file, hash), 3); // two wrong, each said so, then cancel
    EXPECT_EQ(ui.promptedBooks.size(), 3);
    EXPECT_EQ(ui.promptedBooks.front(), QStringLiteral("家庭.tb1"));
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, QStringLiteral("密码错误，请重新输入。"));
    EXPECT_EQ(ui.boxes[1].text, QStringLiteral("密码错误，请重新输入。"));

    ui.boxes.clear();
    // Three wrong answers give code 4. The first two each bring the retry text and the third
    // brings the final refusal naming the file, which makes three boxes.
    ui.passwordAnswers = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
    EXPECT_EQ(book.CanOpenBook(file, hash), 4);
    ASSERT_EQ(ui.boxes.size(), 3u) << "two retries, then the refusal";
    EXPECT_EQ(ui.boxes[1].text, QStringLiteral("密码错误，请重新输入。"));
    EXPECT_EQ(lastBoxText(), QStringLiteral("对不起，您的密码不正确，不能打开账簿 ") + file + QStringLiteral("！"));

    // One wrong answer does not spoil the later right one, and the hash handed back is one the
    // typed password matches, so it can be passed straight on to OpenBook.
    ui.passwordAnswers = {QStringLiteral("wrong"), QStringLiteral("家Abc")};
    EXPECT_EQ(book.CanOpenBook(file, hash), 0);
    EXPECT_TRUE(PasswordDigest::Matches(QStringLiteral("家Abc"), hash));
    ASSERT_EQ(book.OpenBook(file, hash), 0);
    EXPECT_TRUE(book.CheckPassword(QStringLiteral("家Abc")));

    // An empty password removes it: the next check asks nothing.
    ASSERT_TRUE(book.SetPassword(QString()));
    book.CloseBook();
    ui.promptedBooks.clear();
    EXPECT_EQ(book.CanOpenBook(file, hash), 0);
    EXPECT_TRUE(ui.promptedBooks.isEmpty());
}

TEST_F(BookTest, OlderUnsaltedDigestOpensAndIsReplacedByTheSaltedForm)
{
    const QString file = openNewBook();
    // Stores the unsalted form directly, as SetPassword would already write the salted one.
    BusiSetting()->SetPasswordHash(PasswordDigest::LegacyMD5(QStringLiteral("密码")));
    book.CloseBook();
    ui.passwordAnswers = {QStringLiteral("密码")};
    QString hash;
    ASSERT_EQ(book.CanOpenBook(file, hash), 0);
    // The replacement happens in two steps: CanOpenBook, which alone sees the typed password,
    // returns a salted hash, and OpenBook writes that hash into the book. Passing on some other
    // hash would break the chain.
    EXPECT_FALSE(PasswordDigest::IsLegacy(hash));
    ASSERT_EQ(book.OpenBook(file, hash), 0);
    EXPECT_EQ(BusiSetting()->GetPasswordHash(), hash);
}

TEST_F(BookTest, LifeOfABookFromCreationToClose)
{
    // A count left from earlier work: creating and opening a book must start it afresh, so 1 is
    // expected and not 58.
    SetChangeCount(57);
    const QString file = openNewBook();
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(book.IsOpen());
    EXPECT_EQ(ChangeCount(), 1);
    EXPECT_EQ(book.GetBookVersion(), QStringLiteral("4.1"));
    EXPECT_EQ(settings.DefaultDB(), file);
    // The snapshot is copied in the background after the opening, so its file may be looked at
    // only after this wait. Its name is the book's name without extension behind "~$".
    ASSERT_TRUE(book.TempBookReady(true));
    EXPECT_TRUE(QFileInfo::exists(book.TempFile));
    EXPECT_EQ(QFileInfo(book.TempFile).fileName(), QStringLiteral("~$家庭"));
    // The common tables are reachable from the book.
    EXPECT_NE(scalar(QStringLiteral("select count(*) from HbRate")), QStringLiteral("<none>"));

    // Both values are written through the open book and read again after a close and a second
    // opening, which shows that they come from the file and not from memory.
    book.SaveHistory({{QStringLiteral("TFinanceCenterFm"), 0}, {QStringLiteral("TCashRegisterFm"), 12}});
    book.SetLastRegisterAcct(QStringLiteral("TCashRegisterFm|12"));
    book.CloseBook();
    EXPECT_FALSE(book.IsOpen());
    // A regular close removes the snapshot; this is what lets the next opening take a remaining
    // one as the sign of an abnormal end.
    EXPECT_FALSE(QFileInfo::exists(book.TempFile));
    EXPECT_THROW(book.SetLastRegisterAcct(QStringLiteral("x")), Exception);

    QString hash;
    ASSERT_EQ(book.CanOpenBook(file, hash), 0);
    ASSERT_EQ(book.OpenBook(file, hash), 0);
    THistoryList pages;
    EXPECT_EQ(book.LoadHistory(pages), 2);
    EXPECT_EQ(pages, (THistoryList{{QStringLiteral("TFinanceCenterFm"), 0}, {QStringLiteral("TCashRegisterFm"), 12}}));
    EXPECT_EQ(book.GetLastRegisterAcct(), QStringLiteral("TCashRegisterFm|12"));
}

namespace {

// The last register as the book file holds it, read on a connection of its own.
QString storedLastRegister(const QString &file)
{
    // Any step that fails leaves the text empty, as does a table without rows. White space around
    // the stored text is dropped before it is compared.
    sqlite3 *db = nullptr;
    sqlite3_stmt *stmt = nullptr;
    QString text;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, "select Acct from TbLastRegisterAcct", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))).trimmed();
    // The statement goes before the connection, since sqlite3_close refuses to close while a
    // statement is left. Both calls accept null, so the path of a failed open needs no branch.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return text;
}

} // namespace

// Remembering the last register writes nothing while the book is open, whether the copy the
// opening makes in the background still runs or has ended: the text waits in memory, is in the file
// once the book is closed, and the next opening reads it.
TEST_F(BookTest, TheLastRegisterWaitsInMemoryAndIsWrittenWhenTheBookCloses)
{
    const QString file = createBook();
    QString hash;
    // The rounds use different texts on purpose: in the second the file still holds the ending 7
    // of the first, so finding no 8 there shows that nothing was written yet.
    for (const bool copyRuns : {true, false}) {
        SCOPED_TRACE(copyRuns ? "while the copy runs" : "after the copy");
        const QString text = copyRuns ? QStringLiteral("TCashRegisterFm|7") : QStringLiteral("TCashRegisterFm|8");
        // Holds the background copy back until Release, which makes "the copy still runs" a
        // certain state and not a matter of timing. In the second round it is released at once and
        // the copy awaited.
        TSnapshotCopyHold hold;
        ASSERT_EQ(book.OpenBook(file, hash), 0);
        if (!copyRuns) {
            hold.Release();
            ASSERT_TRUE(book.TempBookReady(true));
        }
        book.SetLastRegisterAcct(text);
        EXPECT_EQ(book.GetLastRegisterAcct(), text);
        EXPECT_TRUE(book.LastRegisterAcctPending());
        EXPECT_NE(storedLastRegister(file), text) << "nothing is written while the book is open";
        // Released before the close in both rounds, so the close meets a copy that is free to
        // finish. In the second round this is a repeated call.
        hold.Release();
        book.CloseBook();
        EXPECT_EQ(storedLastRegister(file), text);
        ASSERT_EQ(book.OpenBook(file, hash), 0);
        EXPECT_EQ(book.GetLastRegisterAcct(), text);
        book.CloseBook();
    }

    // A text longer than the column's 50 bytes reads the same while it waits as once written.
    const QString longText = QStringLiteral("TCashRegisterFm|") + QString(20, QChar(0x5DE5)); // 16 + 40 bytes
    const QString held = QStringLiteral("TCashRegisterFm|") + QString(17, QChar(0x5DE5));  // 16 + 34 bytes
    ASSERT_EQ(book.OpenBook(file, hash), 0);
    book.SetLastRegisterAcct(longText);
    // The limit counts two bytes for each of these characters, as GBK does: 50 - 16 leaves 34
    // bytes, which is 17 characters. The getter must cut the waiting text in the same way, or the
    // value would change when the book is closed and opened again.
    EXPECT_EQ(book.GetLastRegisterAcct(), held);
    book.CloseBook();
    EXPECT_EQ(storedLastRegister(file), held);
}

TEST_F(BookTest, CreateBookStaysInTheDataFolderAndSparesTheOpenBook)
{
    const QString file = openNewBook();
    // The name of the open book is refused with an error, without the offer to overwrite that
    // another existing book gets below.
    EXPECT_FALSE(book.CreateBook(QStringLiteral("家庭")));
    EXPECT_TRUE(lastBoxText().startsWith(QStringLiteral("错误编号：01306")));
    // With the folder prefix accepted, the file would land one level above the data folder, which
    // is the place looked at two lines further on.
    EXPECT_FALSE(book.CreateBook(QStringLiteral("../escape")));
    EXPECT_FALSE(book.CreateBook(QStringLiteral("a:b")));
    EXPECT_FALSE(QFileInfo::exists(root.file(QStringLiteral("escape.tb1"))));

    createBook(QStringLiteral("其他"));
    // Here the file exists but is not the open book, so the user is asked; a No must leave the
    // book that is open untouched.
    ui.boxAnswers = {IDNO};
    EXPECT_FALSE(book.CreateBook(QStringLiteral("其他")));
    EXPECT_TRUE(lastBoxText().contains(QStringLiteral("已经存在，是否覆盖？")));
    EXPECT_TRUE(book.IsOpen());
}

TEST_F(BookTest, NamesWithControlCharactersOrOver255BytesAndPasswordsOutsideGbkAreRefused)
{
    // The length limit is in UTF-8 bytes of the whole file name. With the 4 bytes of the
    // extension, 251 letters give 255 and pass, while 252 give 256; 84 characters of 3 bytes give
    // 252 + 4 = 256 and fail although they are far fewer characters.
    const std::pair<QString, bool> names[] = {
        {QStringLiteral("家庭"), true},
        {QString(251, QLatin1Char('a')), true},                   // 255 bytes with ".tb1"
        {QString(252, QLatin1Char('a')), false},
        {QString(82, QChar(u'家')) + QStringLiteral("a"), true},  // 3 bytes each: 247 + 4
        {QString(84, QChar(u'家')), false},
        {QStringLiteral("a\nb"), false},
        {QStringLiteral("a\tb"), false},
        {QStringLiteral("a") + QChar(0x7f), false},
        {QStringLiteral("a") + QChar(0x85), false},
        {QStringLiteral(".."), false},
    };
    for (const auto &[name, valid] : names)
        EXPECT_EQ(TBook::IsValidBookName(name), valid) << name.toStdString();
    // The same rules must hold where a book is made, not just in the name check, and the folder
    // listing shows that no file was left by the two refusals.
    EXPECT_FALSE(book.CreateBook(QStringLiteral("x\ny")));
    EXPECT_FALSE(book.CreateBook(QString(252, QLatin1Char('a'))));
    EXPECT_TRUE(QDir(settings.GetDataPath()).entryList({QStringLiteral("x*"), QStringLiteral("aaa*")}, QDir::Files).isEmpty());

    openNewBook();
    // The chosen password ends in a question mark because that is what a lossy conversion commonly
    // puts for a character without a GBK form. If the emoji were converted that way, the second
    // password would count as this one.
    ASSERT_TRUE(book.SetPassword(QStringLiteral("ab?")));
    const QString verifier = book.GetPasswordHash();
    ui.boxes.clear();
    EXPECT_FALSE(book.SetPassword(QStringLiteral("ab") + QString::fromUcs4(U"\U0001F600")));
    EXPECT_EQ(lastBoxText(), QString::fromUtf16(TBook::PasswordCharsRefused));
    // The refused change must leave the verifier alone both as the book object gives it and as the
    // settings of the open book give it.
    EXPECT_EQ(book.GetPasswordHash(), verifier);
    EXPECT_EQ(BusiSetting()->GetPasswordHash(), verifier);
}

TEST_F(BookTest, AbnormalEndTurnsTheSnapshotIntoABackupWithoutOverwritingOne)
{
    const QString file = openNewBook();
    ASSERT_TRUE(book.TempBookReady(true));
    const QString snapshot = book.TempFile;
    // Taken before the close, because the close deletes the snapshot.
    const QByteArray snapshotBytes = TempRoot::readBytes(snapshot);
    // The program ended without closing: its snapshot stays, with no program holding it.
    book.CloseBook();
    TempRoot::writeBytes(snapshot, snapshotBytes);
    const QString todays = book.GetBackupFileName(file);
    EXPECT_TRUE(todays.endsWith(QStringLiteral("/Backup/家庭_2006-03-08.tb1k")));
    // Occupies the name the recovered snapshot would normally get. The recovery must therefore
    // take the next free one, with "(2)" after the date, and leave this file's bytes alone.
    TempRoot::writeBytes(todays, "a real backup made this morning");

    QString hash;
    ASSERT_EQ(book.CanOpenBook(file, hash), 0);
    ASSERT_EQ(book.OpenBook(file, hash), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(lastBoxText().startsWith(QStringLiteral("错误编号：01301")));
    EXPECT_EQ(TempRoot::readBytes(todays), QByteArray("a real backup made this morning"));
    const QString recovered = settings.BackupPath() + QStringLiteral("/家庭_2006-03-08(2).tb1k");
    EXPECT_EQ(TempRoot::readBytes(recovered), snapshotBytes);
    EXPECT_TRUE(lastBoxText().contains(recovered));
    ASSERT_TRUE(book.TempBookReady(true));
    EXPECT_TRUE(QFileInfo::exists(book.TempFile)); // a fresh snapshot of this opening
}

TEST_F(BookTest, OnlyTheUsersOwnSnapshotOfTheBookIsTakenForACrash)
{
    const QString file = openNewBook();
    ASSERT_TRUE(book.TempBookReady(true));
    const QString snapshot = book.TempFile;
    // A genuine snapshot's bytes, kept to be planted with a foreign owner or a loose mode. The
    // bytes alone must not be enough for a recovery.
    const QByteArray marked = TempRoot::readBytes(snapshot);
    book.CloseBook();
    const QString other = createBook(QStringLiteral("别的"));
    struct Planted {
        const char *what;
        QByteArray bytes;
        uid_t owner;
        QFileDevice::Permissions mode;
    };
    const QFileDevice::Permissions own = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The first two cases have the right owner and mode but the wrong content, the last two the
    // right content but a wrong mode or owner. Each row fails a single condition, so a dropped
    // condition shows up under its own name.
    const Planted cases[] = {
        {"a plain copy of the book", TempRoot::readBytes(file), ::geteuid(), own},
        {"a snapshot made for another book", TempRoot::readBytes(other), ::geteuid(), own},
        {"the book's snapshot, writable by others", marked, ::geteuid(), own | QFileDevice::WriteOther},
        {"the book's snapshot, of another user", marked, otheruser::UnusedUid(), own},
    };
    for (const Planted &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.owner != ::geteuid() && ::geteuid() != 0)
            continue; // only root can give a file away
        // Content first, then mode, then owner. The group argument -1 leaves the group as it is,
        // and for files of the current user the chown changes nothing.
        TempRoot::writeBytes(snapshot, c.bytes);
        QFile::setPermissions(snapshot, c.mode);
        ASSERT_EQ(::chown(QFile::encodeName(snapshot).constData(), c.owner, gid_t(-1)), 0);
        ui.boxes.clear();
        QString hash;
        ASSERT_EQ(book.OpenBook(file, hash), 0);
        // An opening that takes the planted file for a crash would show error 01301 and put a file
        // into the backup folder; neither may happen, and the opening itself must still succeed.
        EXPECT_TRUE(ui.boxes.empty()) << lastBoxText().toStdString();
        EXPECT_TRUE(QDir(settings.BackupPath()).entryList(QDir::Files).isEmpty());
        book.CloseBook();
        // Clears the name so that the next case starts without remains of this one.
        QFile::remove(snapshot);
    }
}

TEST_F(BookTest, ASnapshotNameTakenByAnotherUserInASharedFolderStillLeavesASnapshotToRecoverFrom)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file away";
    QTemporaryDir shared;
    // Everybody may create files here, but the sticky bit lets just a file's owner, the folder's
    // owner or root remove or rename it, as in a system's common temporary folder.
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    const QString file = QDir(shared.path()).filePath(QStringLiteral("家庭.tb1"));
    ASSERT_TRUE(QFile::copy(createBook(), file));
    // Takes the ordinary snapshot name beside the book before the book is opened.
    const QString planted = QDir(shared.path()).filePath(QStringLiteral("~$家庭"));
    TempRoot::writeBytes(planted, "planted");
    ASSERT_EQ(::chown(QFile::encodeName(planted).constData(), otheruser::UnusedUid(), gid_t(-1)), 0);

    QString hash;
    ASSERT_EQ(book.CanOpenBook(file, hash), 0);
    ASSERT_EQ(book.OpenBook(file, hash), 0);
    ASSERT_TRUE(book.TempBookReady(true));
    // With the usual name taken, the snapshot goes to a private name inside the test's own root,
    // and TempFile tells which of the two is in use. The planted file keeps its content.
    EXPECT_EQ(book.TempFile, TBook::PrivateTempBookName(file));
    EXPECT_TRUE(book.TempFile.startsWith(root.path()));
    EXPECT_EQ(TempRoot::readBytes(planted), QByteArray("planted"));
    const QByteArray snapshotBytes = TempRoot::readBytes(book.TempFile);
    book.CloseBook();
    EXPECT_FALSE(QFileInfo::exists(TBook::PrivateTempBookName(file)));

    // The program ended without closing the book: the next opening recovers from that snapshot.
    TempRoot::writeBytes(TBook::PrivateTempBookName(file), snapshotBytes);
    ui.boxes.clear();
    ASSERT_EQ(book.OpenBook(file, hash), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(lastBoxText().startsWith(QStringLiteral("错误编号：01301")));
    EXPECT_EQ(TempRoot::readBytes(settings.BackupPath() + QStringLiteral("/家庭_2006-03-08.tb1k")), snapshotBytes);
    EXPECT_EQ(TempRoot::readBytes(planted), QByteArray("planted"));
}

TEST_F(BookTest, BackupAsksBeforeReplacingAndPruningSparesSettlementBackups)
{
    const QString file = openNewBook();
    // Two empty names stand for the open book and its backup file of the day. The last argument
    // tells whether an existing backup may be replaced without asking; false is enough here since
    // none exists yet.
    ASSERT_TRUE(book.BackupBook(QString(), QString(), false));
    const QString backup = book.GetBackupFileName(file);
    EXPECT_TRUE(QFileInfo::exists(backup));
    EXPECT_TRUE(book.IsOpen());
    EXPECT_GT(book.GetLastBackupDate(), 0);

    TempRoot::writeBytes(backup, "older backup");
    // The answer No makes the call fail and keeps the old bytes, whereas the call with true
    // replaces the file and needs no answer.
    ui.boxAnswers = {IDNO};
    EXPECT_FALSE(book.BackupBook(QString(), QString(), false));
    EXPECT_EQ(TempRoot::readBytes(backup), QByteArray("older backup"));
    EXPECT_TRUE(book.BackupBook(QString(), QString(), true));
    EXPECT_NE(TempRoot::readBytes(backup), QByteArray("older backup"));

    // Twelve ordinary backups of two books and three settlement backups; leaving 甲 with two kept
    // prunes 甲's four oldest and nothing of 乙.
    QDir(settings.BackupPath()).removeRecursively();
    QDir().mkpath(settings.BackupPath());
    QStringList ordinary;
    for (int i = 0; i < 12; ++i) {
        // Odd numbers belong to 甲 and even ones to 乙, six each, with days 10 to 21 in the names.
        const QString f = settings.BackupPath() + QStringLiteral("/%1_2006-01-%2.tb1k").arg(i % 2 ? QStringLiteral("甲") : QStringLiteral("乙")).arg(i + 10);
        TempRoot::writeBytes(f, "b");
        QFile h(f);
        h.open(QIODevice::ReadWrite);
        // The files are written within moments of each other, so their times are set one day apart
        // to give the pruning a definite order from oldest to newest.
        h.setFileTime(QDateTime(QDate(2006, 1, 1).addDays(i), QTime(8, 0)), QFileDevice::FileModificationTime);
        ordinary << f;
    }
    for (int i = 0; i < 3; ++i)
        TempRoot::writeBytes(settings.BackupPath() + QStringLiteral("/甲 %1 结算备份.tb1k").arg(i), "s");
    // Pruning works for the open book, so 甲 has to be the open one.
    openNewBook(QStringLiteral("甲"));
    book.DeleteTooMuchBackupFiles(2);
    for (int i = 0; i < 12; ++i) {
        // 甲 owns 1, 3, 5, 7, 9 and 11. With two kept, 9 and 11 stay, and 1, 3, 5 and 7 are the odd
        // numbers below 9 that go.
        const bool pruned = i % 2 == 1 && i < 9;
        EXPECT_EQ(QFileInfo::exists(ordinary[i]), !pruned) << ordinary[i].toStdString();
    }
    EXPECT_EQ(QDir(settings.BackupPath()).entryList({QStringLiteral("*结算*")}, QDir::Files).size(), 3);
}

TEST_F(BookTest, NoBackupNumberKeepsEveryBackupAndPruningKeepsTheOneJustMade)
{
    const QString file = openNewBook();
    ASSERT_TRUE(book.BackupBook(QString(), QString(), true));
    const QString justMade = book.GetBackupFileName(file);
    // Earlier backups of the book, all newer by their time than the one just made, and one of another book.
    const QString otherBook = settings.BackupPath() + QStringLiteral("/其他_2006-01-10.tb1k");
    TempRoot::writeBytes(otherBook, "o");
    QStringList others;
    for (int i = 0; i < 3; ++i) {
        const QString f = settings.BackupPath() + QStringLiteral("/家庭_2006-01-1%1.tb1k").arg(i);
        TempRoot::writeBytes(f, "b");
        QFile h(f);
        h.open(QIODevice::ReadWrite);
        // Times one to three days in the future make the backup just made the oldest by file time,
        // so a pruning by time alone would delete it first.
        h.setFileTime(QDateTime::currentDateTime().addDays(1 + i), QFileDevice::FileModificationTime);
        others << f;
    }
    // Zero stands for no limit, not for keeping none: every file must survive this call.
    settings.SetReserveBakFileNum(0);
    book.DeleteTooMuchBackupFiles(settings.ReserveBakFileNum());
    EXPECT_TRUE(QFileInfo::exists(justMade));
    for (const QString &f : others)
        EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();

    // The backup just made takes one of the two places, and the other goes to the newest of the
    // rest, others[2] with its time three days ahead. others[0] and others[1] are deleted.
    book.DeleteTooMuchBackupFiles(2);
    EXPECT_TRUE(QFileInfo::exists(justMade));
    EXPECT_FALSE(QFileInfo::exists(others[0]));
    EXPECT_FALSE(QFileInfo::exists(others[1]));
    EXPECT_TRUE(QFileInfo::exists(others[2]));
    EXPECT_TRUE(QFileInfo::exists(otherBook)) << "another book's backup was counted with this book's";
}

TEST_F(BookTest, RestoreOverTheOpenBookClosesItFirstAndTakesOnlyAGoodBackup)
{
    const QString file = openNewBook();
    ASSERT_TRUE(book.BackupBook(QString(), QString(), true));
    const QString backup = book.GetBackupFileName(file);
    // Written after the backup, so the count of diary rows tells the two states apart: 1 in the
    // present book, 0 once the backup is in place.
    TBaseQuery(&settings.DBConnect()).ExecSQL(QStringLiteral("insert into TBDiary (Content, TheDate) values ('after', '2006-03-08')"));

    const QString broken = settings.BackupPath() + QStringLiteral("/broken.tb1k");
    // Long enough for a database but without its header. The restore must judge the backup before
    // it touches the book, which is why the book's bytes are compared.
    TempRoot::writeBytes(broken, QByteArray(8192, 'x'));
    const QByteArray before = TempRoot::readBytes(file);
    EXPECT_FALSE(book.RestoreBook(broken, file));
    EXPECT_EQ(TempRoot::readBytes(file), before);

    EXPECT_TRUE(book.RestoreBook(backup, file));
    EXPECT_FALSE(book.IsOpen());
    // A journal left beside a replaced file would be dangerous, because SQLite could roll its old
    // pages back into the new content at the next opening.
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-journal")));
    QString hash;
    ASSERT_EQ(book.CanOpenBook(file, hash), 0);
    ASSERT_EQ(book.OpenBook(file, hash), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TBDiary")), QStringLiteral("0"));
    // A missing backup is reported by an exception and not by false, so a caller has to be ready
    // for both.
    EXPECT_THROW(book.RestoreBook(settings.BackupPath() + QStringLiteral("/none.tb1k"), file), Exception);
}

TEST_F(BookTest, ABackupThatWouldNotOpenNeverReplacesTheBook)
{
    const QString file = openNewBook();
    ASSERT_TRUE(book.BackupBook(QString(), QString(), true));
    const QString good = book.GetBackupFileName(file);
    // Makes a changed copy of the good backup with the plain engine interface, which leaves the
    // open book's connection out of it, and returns the path.
    const auto alteredBackup = [&](const char *name, const char *sql) {
        const QString backup = settings.BackupPath() + QLatin1Char('/') + QLatin1String(name);
        EXPECT_TRUE(QFile::copy(good, backup));
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open(QFile::encodeName(backup).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
        return backup;
    };
    // The expected cause is compared as a whole, since the restore must give the same reason as an
    // attempt to open the file would.
    struct Case {
        QString backup;
        QString cause; // what the opening says of such a file
    };
    const Case cases[] = {
        {alteredBackup("newer.tb1k", "update TBSystem set SysValue='5.0' where ID=0"),
         QStringLiteral("您打开的账薄的版本是5.0，请用相应版本的软件打开！")},
        {alteredBackup("noversion.tb1k", "delete from TBSystem where ID=0"), QStringLiteral("无法识别的版本！")},
        {alteredBackup("view.tb1k", "alter table TBStatement rename to Lines0; create view TBStatement as select * from Lines0"),
         QStringLiteral("不能打开账簿：文件格式不对！")},
    };
    // Marks the present book: if one of the backups did replace it, this row would be gone at the
    // end.
    TBaseQuery(&settings.DBConnect()).ExecSQL(QStringLiteral("insert into TBDiary (Content, TheDate) values ('kept', '2006-03-08')"));
    // Closed before the bytes are read, so that they include what closing writes. The same is done
    // after the loop, which makes the two readings comparable.
    book.CloseBook();
    const QByteArray before = TempRoot::readBytes(file);
    ASSERT_EQ(book.OpenBook(file, QString()), 0);
    for (const Case &c : cases) {
        ui.boxes.clear();
        EXPECT_FALSE(book.RestoreBook(c.backup, file)) << c.backup.toStdString();
        // The cause is fetched from the object and no box is shown. The open book must not be
        // closed for a restore that cannot succeed, so it is still open after each round.
        EXPECT_EQ(book.LastFailure(), c.cause);
        EXPECT_TRUE(ui.boxes.empty()) << "asked to give the book up for a backup that would not open";
        EXPECT_TRUE(book.IsOpen());
    }
    book.CloseBook();
    EXPECT_EQ(TempRoot::readBytes(file), before);
    ASSERT_EQ(check(file), 0);
    ASSERT_EQ(book.OpenBook(file, QString()), 0);
    EXPECT_EQ(scalar(QStringLiteral("select Content from TBDiary")), QStringLiteral("kept"));
}

TEST_F(BookTest, CompactionKeepsTheDataAndRefusesTheSnapshot)
{
    const QString file = openNewBook();
    const QString rates = scalar(QStringLiteral("select count(*) from TBTransType"));
    EXPECT_TRUE(book.CompactBook(file, QString()));
    // The compaction is asked for while the book is open and leaves it open. The two queries below
    // show that its own data and the common tables can both be reached afterwards.
    EXPECT_TRUE(book.IsOpen());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TBTransType")), rates);
    EXPECT_NE(scalar(QStringLiteral("select count(*) from HbRate")), QStringLiteral("<none>"));
    ASSERT_TRUE(book.TempBookReady(true));
    const QByteArray snapshot = TempRoot::readBytes(book.TempFile);
    // The snapshot must stay as it was made at the opening, since recovery relies on its bytes;
    // compacting it is refused with error 01304.
    EXPECT_FALSE(book.CompactBook(book.TempFile, QString()));
    EXPECT_TRUE(lastBoxText().startsWith(QStringLiteral("错误编号：01304")));
    EXPECT_EQ(TempRoot::readBytes(book.TempFile), snapshot);
}

namespace {

// A number a PRAGMA answers on a connection of its own.
int pragmaOf(const QString &file, const char *pragma)
{
    TDBConnect c;
    c.SetDBFile(file);
    c.Open();
    TBaseQuery q(&c);
    return q.OpenSQL(QStringLiteral("PRAGMA ") + QLatin1String(pragma)) ? q.Fields(0)->AsInteger() : -1;
}

// Leaves free pages in a closed book: a table of a thousand rows of 1,000 bytes, dropped again.
void leaveFreePages(const QString &file)
{
    // SQLite puts the pages of a dropped table on its free list and does not shorten the file,
    // which is the state a compaction is there to remove. A failed ASSERT leaves just this
    // function, not the calling test.
    TDBConnect c;
    c.SetDBFile(file);
    c.Open();
    TBaseQuery q(&c);
    ASSERT_TRUE(q.ExecSQL(QStringLiteral("create table Scratch (Junk)")));
    // About 1,000,000 bytes of content fill at least 244 pages of 4096 bytes, and this is the
    // lower bound the test sets for the free pages.
    ASSERT_TRUE(q.ExecSQL(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<1000) "
                                         "insert into Scratch select randomblob(1000) from n")));
    ASSERT_TRUE(q.ExecSQL(QStringLiteral("drop table Scratch")));
}

} // namespace

// The engine's own compacted copy of a database file (VACUUM INTO on a read-only connection).
QString vacuumedCopy(const QString &file, const QString &target)
{
    sqlite3 *db = nullptr;
    // Serves as an independent measure of how small the file can get. The target path goes into
    // the statement between single quotes, so it must not contain one, and VACUUM INTO needs a
    // target that does not exist or is empty. An empty result means failure.
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray sql = "VACUUM INTO '" + QFile::encodeName(target) + "'";
    const bool ok = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok ? target : QString();
}

TEST_F(BookTest, ABackupIsACompactedCopyAndOnlyTheCompactionCompactsTheBook)
{
    const QString file = createBook();
    leaveFreePages(file);
    const int freePages = pragmaOf(file, "freelist_count");
    ASSERT_GE(freePages, 1000 * 1000 / 4096);
    const int bookPages = pragmaOf(file, "page_count");
    const QByteArray bookBytes = TempRoot::readBytes(file);
    const QString backup = settings.BackupPath() + QStringLiteral("/压缩.tb1k");
    ASSERT_TRUE(book.BackupBook(file, backup, true));
    EXPECT_EQ(TempRoot::readBytes(file), bookBytes) << "a backup changed the book";
    EXPECT_EQ(pragmaOf(backup, "freelist_count"), 0);
    const QString vacuumed = vacuumedCopy(file, dataFile(QStringLiteral("vacuumed.db")));
    ASSERT_FALSE(vacuumed.isEmpty());
    EXPECT_EQ(pragmaOf(backup, "page_count"), pragmaOf(vacuumed, "page_count"));
    // Exactly the free pages disappear: a book of 300 pages with 245 free ones would give a backup
    // of 55. The book itself must still have its old bytes, as a backup only reads it.
    EXPECT_EQ(pragmaOf(backup, "page_count"), bookPages - freePages);
    EXPECT_FALSE(QFileInfo::exists(backup + QStringLiteral(".~copy")));

    // A book that cannot be written is backed up all the same, and refused for compaction with the
    // cause.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup);
    // A backup needs no more than reading the book, so the missing write permission must not stop
    // it, while the compaction has to replace the file and is refused.
    const QString readOnlyBackup = settings.BackupPath() + QStringLiteral("/只读.tb1k");
    ASSERT_TRUE(book.BackupBook(file, readOnlyBackup, true)) << book.LastFailure().toStdString();
    EXPECT_EQ(pragmaOf(readOnlyBackup, "page_count"), bookPages - freePages);
    EXPECT_FALSE(book.CompactBook(file, QString()));
    EXPECT_TRUE(book.LastFailure().contains(QStringLiteral("具有只读属性"))) << book.LastFailure().toStdString();
    EXPECT_EQ(TempRoot::readBytes(file), bookBytes);

    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(book.CompactBook(file, QString()));
    // A success clears the cause left by the refusal before it, so LastFailure speaks of the
    // latest step.
    EXPECT_TRUE(book.LastFailure().isEmpty());
    EXPECT_EQ(pragmaOf(file, "freelist_count"), 0);
    EXPECT_EQ(pragmaOf(file, "page_count"), bookPages - freePages);
    const QString folder = QFileInfo(file).absolutePath();
    for (const QString &left : {QStringLiteral("~$TMP_DB.$$$"), QStringLiteral("~$TMP_DB.$$$-journal")})
        EXPECT_FALSE(QFileInfo::exists(PathJoin(folder, left))) << left.toStdString();

    // The open book's backup leaves it open, its file as it was.
    QString hash;
    ASSERT_EQ(book.OpenBook(file, hash), 0);
    // Waits for the snapshot copy so that it is finished before the bytes of the open file are
    // taken.
    ASSERT_TRUE(book.TempBookReady(true));
    const QByteArray openBytes = TempRoot::readBytes(file);
    ASSERT_TRUE(book.BackupBook(QString(), QString(), true)) << book.LastFailure().toStdString();
    EXPECT_TRUE(book.IsOpen());
    EXPECT_EQ(TempRoot::readBytes(file), openBytes);
    EXPECT_EQ(pragmaOf(book.GetBackupFileName(file), "freelist_count"), 0);
}

TEST_F(BookTest, ASaveIntoABookMadeReadOnlyWhileOpenIsRefusedWithTheCause)
{
    const QString file = openNewBook();
    ASSERT_TRUE(book.TempBookReady(true));
    const THistoryList writable = {{QStringLiteral("TCashRegisterFm"), 1}};
    book.SaveHistory(writable);
    // On POSIX systems permissions are checked when a file is opened, and a descriptor opened
    // earlier keeps its write access. The refusal therefore has to come from looking at the file's
    // mode at the time of the save.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup);
    book.SaveHistory({{QStringLiteral("TCashRegisterFm"), 2}});
    // The cause is read while the file is still read-only and before another save; after a later
    // success the same call gives just the general sentence, as the last line shows.
    const QString said = SaveFailedText(&settings.DBConnect());
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    THistoryList stored;
    // SaveHistory reports nothing here, so the stored list is read back: it must still be the
    // first one and not the refused second.
    book.LoadHistory(stored);
    EXPECT_EQ(stored, writable);
    EXPECT_TRUE(said.contains(QStringLiteral("具有只读属性")) && said.contains(QDir::toNativeSeparators(file)))
        << said.toStdString();
    const THistoryList again = {{QStringLiteral("TCashRegisterFm"), 3}};
    book.SaveHistory(again);
    book.LoadHistory(stored);
    EXPECT_EQ(stored, again);
    EXPECT_EQ(SaveFailedText(&settings.DBConnect()), QStringLiteral("保存失败"));
}

TEST_F(BookTest, TheNextOpeningRemovesWhatEndedProgramsLeftOfTheirOwnFiles)
{
    const QString file = createBook(QStringLiteral("R"));
    const QString data = QFileInfo(file).absolutePath();
    const QString backups = settings.BackupPath();
    QDir().mkpath(backups);
    // Scratch copies, their journals and their locks, in the backup folder and in the data folder,
    // for this book and for others. No program holds them, and that is what makes them removable.
    const QStringList leftovers = {
        PathJoin(backups, QStringLiteral(".R_2006-03-08 结算备份.tb1k.~copy-lock")), // a settlement killed
        PathJoin(backups, QStringLiteral("R_2006-03-08 结算备份.tb1k.~copy-journal")),
        PathJoin(backups, QStringLiteral("R_2006-03-08 结算备份.tb1k.~copy")),
        PathJoin(backups, QStringLiteral("别的账簿_2006-03-01.tb1k.~copy")), // a backup of another book killed
        PathJoin(backups, QStringLiteral("U盘备份.tb1k.~copy")),            // one to a name the user chose
        PathJoin(backups, QStringLiteral(".U盘备份.tb1k.~copy-lock")),
        PathJoin(data, QStringLiteral(".R.tb1.~copy-lock")),       // a restore killed
        PathJoin(data, QStringLiteral("R.tb1.~copy-journal")),     // a restore refused by a full disk
        PathJoin(data, QStringLiteral("R.tb1.~copy")),
        PathJoin(data, QStringLiteral("~$TMP_DB.$$$-journal")),    // a compaction refused by a full disk
        PathJoin(data, QStringLiteral(".S.tb1-lock")),             // the lock of a book that is gone
    };
    for (const QString &left : leftovers)
        TempRoot::writeBytes(left, "left");
    // What a running program writes now, and the lock of a book that exists, stay.
    const QString running = PathJoin(data, QStringLiteral("W.tb1.~copy"));
    TempRoot::writeBytes(running, "being written");
    // Holding the sole use marks the copy as being written. The object has to live until the
    // checks below, because its end would turn the file into an ordinary leftover.
    const TBookSoleUse writing(running);
    ASSERT_TRUE(writing.Held());
    const QString backingUp = PathJoin(backups, QStringLiteral("正在写_2006-03-08.tb1k.~copy"));
    TempRoot::writeBytes(backingUp, "being written");
    const TBookSoleUse backupWriting(backingUp);
    ASSERT_TRUE(backupWriting.Held());
    const QString other = createBook(QStringLiteral("T"));
    // Gives the existing book T a lock file in use, the counterpart of the lock for S, whose book
    // is gone.
    ASSERT_TRUE(TBookLock::Share(other));

    QString hash;
    ASSERT_EQ(book.CanOpenBook(file, hash), 0);
    ASSERT_EQ(book.OpenBook(file, hash), 0);
    for (const QString &left : leftovers)
        EXPECT_FALSE(QFileInfo::exists(left)) << left.toStdString();
    EXPECT_TRUE(QFileInfo::exists(running));
    EXPECT_TRUE(QFileInfo::exists(backingUp));
    EXPECT_TRUE(QFileInfo::exists(TBookLock::LockFileName(other)));
    // Shared by hand above, so it is given back by hand at the end.
    TBookLock::Unshare(other);
}

TEST_F(BookTest, ABackupToAChosenFileIsTheBooksLastBackup)
{
    const QString file = openNewBook();
    EXPECT_EQ(book.GetLastBackupDate(), 0);
    QTemporaryDir elsewhere;
    // The file lies outside the backup folder, so a search of that folder could not find it; the
    // date must have been recorded with the backup. It is the day of the fixed clock, and 0 means
    // no backup at all.
    ASSERT_TRUE(book.BackupBook(QString(), elsewhere.filePath(QStringLiteral("U盘.tb1k")), true));
    EXPECT_EQ(DateToText(book.GetLastBackupDate()), QStringLiteral("2006-03-08"));
    // Only this book's: another book has none.
    book.CloseBook();
    const QString other = openNewBook(QStringLiteral("其他"));
    EXPECT_EQ(book.GetLastBackupDate(), 0);
    EXPECT_NE(other, file);
}

TEST_F(BookTest, OnAFullDiskBackupCompactionAndRestoreNameTheCauseAndTheFolder)
{
    const QString file = createBook();
    const QString backup = settings.BackupPath() + QStringLiteral("/满.tb1k");
    ASSERT_TRUE(book.BackupBook(file, backup, true));
    const QByteArray bookBytes = TempRoot::readBytes(file);
    const QString data = QFileInfo(file).absolutePath();
    const QString backups = QFileInfo(backup).absolutePath();
    // The child may not write a file beyond 16384 bytes. A book no larger than that would be
    // copied without trouble and the test would show nothing.
    ASSERT_GT(bookBytes.size(), 16384);
    // The text is also printed so that it reaches the captured output of the child, which the
    // parent shows when the expectation fails.
    const auto names = [](const QString &said, const QString &folder) {
        std::fprintf(stderr, "%s\n", qPrintable(said));
        return said.contains(QStringLiteral("%1 不能写入（磁盘空间已满").arg(QDir::toNativeSeparators(folder)));
    };
    // The limit applies to a child process, so the parent can still read the files and write its
    // own afterwards. Each cause is examined before the next step replaces it: the backup names
    // the backup folder, and compaction and restore name the data folder.
    const TChildResult child = RunWithFileLimit(16384, [&] {
        const bool backedUp = book.BackupBook(file, settings.BackupPath() + QStringLiteral("/新.tb1k"), true);
        const bool backupSaid = names(book.LastFailure(), backups);
        const bool compacted = book.CompactBook(file, QString());
        const bool compactSaid = names(book.LastFailure(), data);
        const bool restored = book.RestoreBook(backup, file, false);
        const bool restoreSaid = names(book.LastFailure(), data);
        return !backedUp && backupSaid && !compacted && compactSaid && !restored && restoreSaid;
    });
    // The block returns true when all three steps failed with the right text, and that arrives
    // here as exit code 1.
    EXPECT_EQ(child.exitCode, 1) << child.stderrText.toStdString();
    EXPECT_EQ(TempRoot::readBytes(file), bookBytes);
    // Nothing of the failed copies is left beside the book or in the backup folder.
    EXPECT_EQ(QDir(data).entryList({QStringLiteral("*~*")}, QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(QDir(backups).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("满.tb1k")});
}

TEST_F(BookTest, ReadOnlyCommonDatabaseStopsTheOpeningCleanly)
{
    const QString file = createBook();
    const QString common = dataFile(QStringLiteral("lblink.mdb"));
    // The check passes because it concerns the book itself; the common database matters first at
    // the opening, which gives -1 with error 01302 and leaves neither an open book nor a snapshot
    // behind.
    QFile::setPermissions(common, QFileDevice::ReadOwner);
    QString hash;
    ASSERT_EQ(book.CanOpenBook(file, hash), 0);
    EXPECT_EQ(book.OpenBook(file, hash), -1);
    EXPECT_TRUE(lastBoxText().startsWith(QStringLiteral("错误编号：01302")));
    EXPECT_FALSE(book.IsOpen());
    EXPECT_FALSE(QFileInfo::exists(book.TempFile));
}

namespace {

// Occupies a scratch name with a folder that holds a file, so that neither a copy nor a removal can
// take the name: the step that needs it fails as a full disk would.
void blockScratch(const QString &path)
{
    // Creating the folder also creates missing parents. The file inside is what resists a simple
    // removal, since a folder that is not empty cannot be removed in one call.
    QDir().mkpath(path);
    TempRoot::writeBytes(path + QStringLiteral("/keep"), "x");
}

} // namespace

TEST_F(BookTest, FailedStepsLeaveBooksAndBackupsAsTheyWere)
{
    const QString file = openNewBook();
    const QString backup = book.GetBackupFileName(file);
    TempRoot::writeBytes(backup, "older backup");

    // The backup's copy fails: no new backup, the old one and the book untouched.
    book.CloseBook();
    const QByteArray bookBytes = TempRoot::readBytes(file);
    blockScratch(backup + QStringLiteral(".~copy"));
    EXPECT_FALSE(book.BackupBook(file, backup, true));
    EXPECT_EQ(TempRoot::readBytes(backup), QByteArray("older backup"));
    EXPECT_EQ(TempRoot::readBytes(file), bookBytes);
    // The way is freed again, so the failure of the next step can only come from its own blocked
    // name.
    QDir(backup + QStringLiteral(".~copy")).removeRecursively();

    // The compaction's scratch cannot be written: the book stays, and the failure names its folder.
    blockScratch(QFileInfo(file).absolutePath() + QStringLiteral("/~$TMP_DB.$$$"));
    EXPECT_FALSE(book.CompactBook(file, QString()));
    EXPECT_EQ(TempRoot::readBytes(file), bookBytes);
    EXPECT_TRUE(book.LastFailure().contains(QDir::toNativeSeparators(QFileInfo(file).absolutePath())))
        << book.LastFailure().toStdString();
    QDir(QFileInfo(file).absolutePath() + QStringLiteral("/~$TMP_DB.$$$")).removeRecursively();

    // The copy of a restore fails: the book stays as it was.
    ASSERT_TRUE(book.BackupBook(file, backup, true));
    const QByteArray before = TempRoot::readBytes(file);
    blockScratch(file + QStringLiteral(".~copy"));
    EXPECT_FALSE(book.RestoreBook(backup, file));
    EXPECT_EQ(TempRoot::readBytes(file), before);

    // Overwriting a book with the template fails the same way: the book stays.
    EXPECT_FALSE(book.CreateBook(QStringLiteral("家庭")));
    EXPECT_EQ(TempRoot::readBytes(file), before);
}

TEST_F(BookTest, LastBackupDateIsTheNewestOrdinaryBackupOfTheOpenBook)
{
    const QString file = openNewBook();
    EXPECT_EQ(book.GetLastBackupDate(), 0);
    const QString dir = settings.BackupPath() + QLatin1Char('/');
    // Writes a file and gives it the wanted modification time; the file has to be open for
    // setFileTime to work.
    auto backupAt = [&](const QString &name, const QDateTime &when) {
        TempRoot::writeBytes(dir + name, "b");
        QFile f(dir + name);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(when, QFileDevice::FileModificationTime);
    };
    const QDateTime newest(QDate(2006, 3, 1), QTime(10, 0));
    backupAt(QStringLiteral("家庭_2006-02-01.tb1k"), QDateTime(QDate(2006, 2, 1), QTime(10, 0)));
    backupAt(QStringLiteral("家庭_2006-03-01.tb1k"), newest);
    // This one and the next are newer than 2006-03-01, but one is a settlement backup and the
    // other belongs to another book, so a date of the 5th or the 6th would show which of them was
    // wrongly counted.
    backupAt(QStringLiteral("家庭_2006-03-05 结算备份.tb1k"), QDateTime(QDate(2006, 3, 5), QTime(10, 0)));
    backupAt(QStringLiteral("其他_2006-03-06.tb1k"), QDateTime(QDate(2006, 3, 6), QTime(10, 0)));
    EXPECT_EQ(DateToText(book.GetLastBackupDate()), QStringLiteral("2006-03-01"));
    EXPECT_TRUE(file.endsWith(QStringLiteral("家庭.tb1")));
}

namespace {

// A second program: a child that opens the book, says so, and ends when told, without closing it
// (or with the object, when the test ends first).
class SecondProgram
{
public:
    // Forks a copy of this process that opens the book. One pipe carries the child's report to the
    // parent, the other the parent's order to end. If a pipe cannot be made there is no child, and
    // waitUntilOpen returns false.
    SecondProgram(TBook &book, const QString &file)
    {
        if (::pipe(m_ready) != 0 || ::pipe(m_end) != 0)
            return;
        const pid_t pid = ::fork();
        m_child = pid;
        if (pid == 0) {
            QString hash;
            const bool opened = book.OpenBook(file, hash) == 0 && book.TempBookReady(true);
            char c = opened ? 'y' : 'n';
            // After its report the child blocks in read and keeps the book open until a byte
            // arrives. It leaves by _exit, which runs no destructors, so neither the book nor the
            // fixture's folder is tidied up by the child.
            if (::write(m_ready[1], &c, 1) == 1)
                static_cast<void>(::read(m_end[0], &c, 1));
            ::_exit(0); // an end without closing the book
        }
    }
    ~SecondProgram()
    {
        // Killed before the pipes are closed. The child has its own copy of the writing end, so
        // closing the parent's end would not wake it from its read.
        m_child.Kill();
        for (int fd : {m_ready[0], m_ready[1], m_end[0], m_end[1]})
            if (fd >= 0)
                ::close(fd);
    }
    bool waitUntilOpen()
    {
        // Blocks until the child has written its byte, which happens after its snapshot is
        // complete; 'n' tells that the opening or the snapshot failed.
        char c = 0;
        return m_child.Running() && ::read(m_ready[0], &c, 1) == 1 && c == 'y';
    }
    void endAbnormally()
    {
        // Waits for the child's end after the order, so that on return its hold on the files is
        // gone and its snapshot counts as abandoned.
        const char c = 'x';
        if (::write(m_end[1], &c, 1) == 1)
            m_child.Wait();
    }

private:
    // A value of -1 marks an end that was never opened, which the destructor leaves out.
    int m_ready[2] = {-1, -1};
    int m_end[2] = {-1, -1};
    TForkedChild m_child;
};

} // namespace

TEST_F(BookTest, AnotherProgramsOpenSnapshotIsNoAbnormalEndUntilThatProgramEnds)
{
    const QString file = createBook();
    // Forked while the book object has nothing open, so parent and child share no database
    // connection.
    SecondProgram other(book, file);
    ASSERT_TRUE(other.waitUntilOpen());
    const QString snapshot = book.GetTempBookName(file);
    const QByteArray theirs = TempRoot::readBytes(snapshot);
    ASSERT_FALSE(theirs.isEmpty());

    QString hash;
    // First opening while the child lives: its snapshot is in use, so there is no box, no recovery
    // backup, and the bytes stay the same even after this program's own close.
    ASSERT_EQ(book.OpenBook(file, hash), 0);
    EXPECT_TRUE(ui.boxes.empty()) << lastBoxText().toStdString();
    book.TempBookReady(true);
    book.CloseBook();
    EXPECT_EQ(TempRoot::readBytes(snapshot), theirs) << "the other program's snapshot was taken or replaced";
    EXPECT_TRUE(QDir(settings.BackupPath()).entryList(QDir::Files).isEmpty());

    other.endAbnormally();
    // Second opening after the child's end: the same file is now taken for an abnormal end and
    // arrives unchanged in the backup of the day.
    ASSERT_EQ(book.OpenBook(file, hash), 0);
    EXPECT_TRUE(lastBoxText().startsWith(QStringLiteral("错误编号：01301")));
    EXPECT_EQ(TempRoot::readBytes(book.GetBackupFileName(file)), theirs);
}

TEST_F(BookTest, ASaveWaitsForTheSnapshotCopyAndTheSnapshotKeepsTheBookAsOpened)
{
    const QString file = openNewBook();
    // A save at once after opening, while the copy may still run.
    TBaseQuery(&settings.DBConnect()).ExecSQL(QStringLiteral("insert into TBDiary (Content, TheDate) values ('after', '2006-03-08')"));
    ASSERT_TRUE(book.TempBookReady(true));
    TDBConnect snapshot;
    snapshot.SetDBFile(book.TempFile);
    snapshot.Open();
    EXPECT_EQ(TBaseQuery(&snapshot).GetSQLValue(QStringLiteral("select count(*) as n from TBDiary"), QStringLiteral("n")),
              QStringLiteral("0"));
    // Closed before the book is, because CloseBook deletes this file.
    snapshot.Close();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TBDiary")), QStringLiteral("1"));
    book.CloseBook();
    EXPECT_FALSE(QFileInfo::exists(book.TempFile));
    // The copy is written under a name of its own, and that name must be gone as well as the
    // finished snapshot's.
    EXPECT_FALSE(QFileInfo::exists(TBookSnapshot::CopyName(book.TempFile)));
}

TEST_F(BookTest, LeftoverCopiesGoAndAReadOnlyBookIsNeitherCompactedNorGivenAnotherMode)
{
    const QString file = openNewBook();
    // A half-written backup of another day of the same book; a successful new backup clears it
    // away.
    const QString leftBackup = settings.BackupPath() + QStringLiteral("/家庭_2006-01-02.tb1k.~copy");
    TempRoot::writeBytes(leftBackup, "half a backup");
    ASSERT_TRUE(book.BackupBook(QString(), QString(), true));
    EXPECT_FALSE(QFileInfo::exists(leftBackup));
    book.CloseBook();

    const QString leftCopy = file + QStringLiteral(".~copy");
    // The counterpart beside the book, which the next opening removes.
    TempRoot::writeBytes(leftCopy, "half a restore");
    QString hash;
    ASSERT_EQ(book.OpenBook(file, hash), 0);
    EXPECT_FALSE(QFileInfo::exists(leftCopy));
    book.CloseBook();

    // A restore keeps the book's mode.
    const QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QFile::setPermissions(file, mode);
    ui.boxAnswers = {IDYES};
    ASSERT_TRUE(book.RestoreBook(book.GetBackupFileName(file), file));
    // The mask keeps the bits for owner, group and others and drops 0x0700, which Qt reports for
    // the current user and which would vary with who runs the test. The mode set above is 0x4000 +
    // 0x2000 + 0x0040 = 0x6040.
    EXPECT_EQ(QFile::permissions(file) & 0x7077, mode & 0x7077);

    // The refusal must leave both the bytes and the mode alone: making the file writable for the
    // compaction would change a permission the user set.
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    const QByteArray before = TempRoot::readBytes(file);
    EXPECT_FALSE(book.CompactBook(file, QString()));
    EXPECT_EQ(TempRoot::readBytes(file), before);
    EXPECT_EQ(QFile::permissions(file) & 0x7077, QFileDevice::ReadOwner);
}

TEST_F(BookTest, ADamagedSmallBookOpensAfterAWarning)
{
    const QString file = createBook();
    // A first check of the sound file without a box shows that the later warning comes from the
    // changed bytes.
    EXPECT_EQ(check(file), 0);
    EXPECT_TRUE(ui.boxes.empty());
    // The header counts five free pages, and the book has none.
    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    // In the SQLite file header the four bytes from offset 36 hold the number of free pages,
    // highest byte first. The length is given because the text starts with zero bytes and would
    // otherwise end at once.
    damaged.seek(36);
    damaged.write(QByteArray("\0\0\0\5", 4));
    damaged.close();
    // The code stays 0 although a box appears: damage of this kind is a warning and does not keep
    // the user from the data.
    EXPECT_EQ(check(file), 0);
    EXPECT_TRUE(lastBoxText().startsWith(QStringLiteral("错误编号：01320"))) << lastBoxText().toStdString();
    EXPECT_TRUE(lastBoxText().contains(QStringLiteral("可能已经损坏")));
}

TEST_F(BookTest, AFailedBackupNamesItsCause)
{
    const QString file = createBook();
    // Every page from the second on overwritten by random bytes.
    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    // The header holds the page size in two bytes at offset 16, highest byte first: 0x10 and 0x00
    // give 16 * 256 = 4096.
    damaged.seek(16);
    const QByteArray sizeBytes = damaged.read(2);
    const int pageSize = (uchar(sizeBytes[0]) << 8) | uchar(sizeBytes[1]);
    ASSERT_GT(damaged.size(), 2 * pageSize);
    QByteArray noise(int(damaged.size()) - pageSize, Qt::Uninitialized);
    for (char &c : noise)
        c = char(QRandomGenerator::global()->bounded(256));
    // The first page stays whole, so the file still starts as a proper database and the damage
    // shows up when later pages are read.
    damaged.seek(pageSize);
    damaged.write(noise);
    damaged.close();
    EXPECT_FALSE(book.BackupBook(file, QString(), true));
    EXPECT_TRUE(book.LastFailure().contains(QStringLiteral("损坏"))) << book.LastFailure().toStdString();
    EXPECT_FALSE(book.LastFailure().contains(QStringLiteral("freelist"))) << "the engine's words are for the log";

    // A full disk is named, where the system tells which disk it is (a changed root may not).
    const QString folder = settings.BackupPath();
    // The error number is passed in directly, so the wording can be checked without filling a
    // disk.
    const QString cause = WriteFailureCause(folder, ENOSPC);
    EXPECT_TRUE(cause.startsWith(QStringLiteral("磁盘空间已满"))) << cause.toStdString();
    const QStorageInfo disk(folder);
    if (disk.isValid() && !disk.rootPath().isEmpty()) {
        EXPECT_EQ(cause, QStringLiteral("磁盘空间已满：") + QDir::toNativeSeparators(disk.rootPath()));
    }
}

TEST_F(BookTest, ClosingKeepsTheStatisticsOfWhatThePlannerMet)
{
    const QString file = openNewBook();
    TBaseQuery q(&settings.DBConnect());
    {
        // The twenty inserts form one unit that counts with the commit. The account numbers run 0,
        // 1, 2, so an account matches about seven rows and a TransID just one, which gives the two
        // indexes different worth.
        WriteScope scope(&settings.DBConnect());
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(q.ExecSQL(QStringLiteral("insert into TBStatement (TransID, AcctID, TransObjectID, Amount, TransDate)"
                                                 " values (?, ?, 1, 100, '2006-03-01')"),
                                  {i, i % 3}));
        ASSERT_TRUE(scope.commit());
    }
    // A query that chooses between the lines' indexes.
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select sum(Amount) as s from TBStatement where AcctID = ? and TransID = ?"), {1, 4}));
    // Queries are closed before the book, so that no statement is still reading when closing
    // gathers the statistics.
    q.Close();
    book.CloseBook();

    // A connection without the book object shows what really reached the file. SQLite keeps the
    // planner's statistics in sqlite_stat1, with the table's name in tbl.
    TDBConnect raw;
    raw.SetDBFile(file);
    raw.Open();
    TBaseQuery stats(&raw);
    ASSERT_TRUE(stats.OpenSQL(QStringLiteral("select count(*) as n from sqlite_stat1 where tbl = 'TBStatement'")));
    EXPECT_GT(stats.Fields(0)->AsInteger(), 0);
    stats.Close();
    raw.Close();

    // Closing again after queries of the same table and of an empty one (whose indexes never get
    // statistics) writes nothing: the file is byte for byte as it was.
    QString hash;
    ASSERT_EQ(book.OpenBook(file, hash), 0);
    // The query object still refers to the settings' connection, which the second opening has put
    // to use again, so it can be used as before.
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select sum(Amount) as s from TBStatement where AcctID = ? and TransID = ?"), {1, 4}));
    q.Close();
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select count(*) from TBRollOver where TransID = ?"), {4}));
    q.Close();
    ASSERT_EQ(scalar(QStringLiteral("select count(*) from TBRollOver")), QStringLiteral("0"));
    // Read after the queries and just before the close, so that a difference could come from
    // nothing but the close itself.
    const QByteArray before = TempRoot::readBytes(file);
    book.CloseBook();
    EXPECT_EQ(TempRoot::readBytes(file), before);
}
