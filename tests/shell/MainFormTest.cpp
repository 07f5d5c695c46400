// The main window's frame: closing with each exit kind, the lock while minimised, the hand-over of
// a second start, the first book at start-up, the layout and the recent-books list.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <csignal>
#include <QFileInfo>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QAbstractButton>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

#include "MainFormTestSupport.h"
#include "controls/ViewBarList.h"
#include "model/DicTableUT.h"
#include "shell/ExitDialog.h"
#include "shell/platform/QuitSignals.h"
#include "shell/platform/SingleInstance.h"
#include "store/BusiSetting.h"
#include "store/DBConnect.h"

namespace {

// Leaves free pages in the open book, so that a later compaction shows (freelist back to 0).
void LeaveFreePages()
{
    // The blob is large enough to need many pages of its own. Dropping the table hands them to
    // SQLite's freelist instead of shrinking the file, as long as auto_vacuum is off. The ASSERT
    // macros leave only this helper, so a failing statement does not stop the calling test.
    TLbQuery query;
    ASSERT_TRUE(query.ExecSQL(QStringLiteral("create table Junk(x blob)")));
    ASSERT_TRUE(query.ExecSQL(QStringLiteral("insert into Junk values(randomblob(300000))")));
    ASSERT_TRUE(query.ExecSQL(QStringLiteral("drop table Junk")));
}

// Reads SQLite's own count over a separate connection, so it works from the file and not from the
// shell's book object. The exit test calls it only once the book is closed. 0 means that no page
// is left for a vacuum to give back.
int FreePages(const QString &bookFile)
{
    TDBConnect connection;
    connection.SetDBFile(bookFile);
    connection.Open();
    const int pages = TBaseQuery(&connection).GetSQLValue(QStringLiteral("pragma freelist_count"), QStringLiteral("freelist_count")).toInt();
    connection.Close();
    return pages;
}

// Counts used and free pages together, so the number falls when a vacuum removes free ones. With
// compactFirst the file itself is rewritten before the count, which is why that flag is passed for
// a copy and not for the book under test.
int PageCount(const QString &bookFile, bool compactFirst = false)
{
    TDBConnect connection;
    connection.SetDBFile(bookFile);
    connection.Open();
    TBaseQuery query(&connection);
    if (compactFirst) {
        EXPECT_TRUE(query.ExecSQL(QStringLiteral("vacuum")));
    }
    const int pages = query.GetSQLValue(QStringLiteral("pragma page_count"), QStringLiteral("page_count")).toInt();
    connection.Close();
    return pages;
}

// The pages of a copy of the book once SQLite has compacted the copy itself.
int CompactedPageCount(const QString &bookFile, const QString &copy)
{
    // QFile::copy does not overwrite. Without this removal a second call with the same copy name
    // would fail and measure the old copy.
    QFile::remove(copy);
    EXPECT_TRUE(QFile::copy(bookFile, copy));
    return PageCount(copy, true);
}

// One way of leaving: the exit kind and the state before it, then what must be seen afterwards.
// The backedUp flag covers only what CloseQuery writes by itself: the fake dialog makes no backup,
// so the row DialogBackedUp expects none although answer 0 stands for a backup made in the dialog.
struct ExitRow {
    const char *name;
    int exitKind;
    bool bookOpen;
    // Handed out by the fake dialog: 0 and 1 let the window close, 2 refuses. Rows that must not
    // ask carry 2, so a dialog shown by mistake would also turn the expected permission into a
    // refusal.
    int dialogAnswer;
    bool allowed;
    bool dialogAsked;
    bool backedUp;
    bool compacted; // the book file has no free pages afterwards
};

class MainFormExitTest : public ::testing::TestWithParam<ExitRow>
{
};

TEST_P(MainFormExitTest, ExitKindDecidesBackupAndCompaction)
{
    const ExitRow &row = GetParam();
    MainFormFixture f;
    // Both settings have to stand before CloseQuery, which runs once per row; the checks below
    // look at the state it left behind. Kind1Compacts, for example, must give permission without
    // an "Exit" call or a backup file, and with a freelist of 0.
    f.books.settings.SetExitKind(row.exitKind);
    f.services.exitAnswer = row.dialogAnswer;
    QString path;
    if (row.bookOpen) {
        path = f.OpenBook();
        ASSERT_TRUE(f.books.book.IsOpen());
        LeaveFreePages();
    }

    EXPECT_EQ(f.form->CloseQuery(), row.allowed);
    EXPECT_EQ(f.services.calls.contains(QStringLiteral("Exit")), row.dialogAsked);
    EXPECT_EQ(!MainFormFixture::Backups().isEmpty(), row.backedUp) << MainFormFixture::Backups().join(u',').toStdString();
    if (row.bookOpen) {
        EXPECT_EQ(f.books.book.IsOpen(), !row.allowed);
        // The free pages are counted only in a closed book. In the row DialogCancel the book stays
        // open, so the compacted flag of that row is not looked at.
        if (!f.books.book.IsOpen()) {
            EXPECT_EQ(FreePages(path) == 0, row.compacted);
        }
    }
    // Sound 4 goes with a permitted exit and must be absent from a refused one, so the list of
    // sounds mirrors the return value.
    EXPECT_EQ(f.services.sounds.contains(4), row.allowed);
}

// Kinds 0, 1 and 7 leave without a question, and of these only 0 writes a backup. Kind 2 asks, but
// only while a book is open: NoBookKind2 closes with no dialog even though its prepared answer is
// the refusing one.
INSTANTIATE_TEST_SUITE_P(
    Rows, MainFormExitTest,
    ::testing::Values(ExitRow{"Kind0BacksUp", 0, true, 2, true, false, true, true},
                      ExitRow{"Kind1Compacts", 1, true, 2, true, false, false, true},
                      ExitRow{"Kind7Compacts", 7, true, 2, true, false, false, true},
                      ExitRow{"DialogBackedUp", 2, true, 0, true, true, false, true},
                      ExitRow{"DialogCloseCompact", 2, true, 1, true, true, false, true},
                      ExitRow{"DialogCancel", 2, true, 2, false, true, false, false},
                      ExitRow{"NoBookKind0", 0, false, 2, true, false, false, false},
                      ExitRow{"NoBookKind2", 2, false, 2, true, false, false, false}),
    [](const ::testing::TestParamInfo<ExitRow> &info) { return std::string(info.param.name); });

// The desktop logging out: the book closes as 退出 closes it, without the exit dialog or a backup,
// and the next opening finds no trace of an abnormal end.
TEST(MainFormExit, TermSignalClosesTheBookWithoutAskingAndTheNextOpeningShowsNoRecovery)
{
    // Each signal gets a fixture of its own, so the second round does not start from a book or
    // settings that the first one left.
    for (const int signal : {SIGTERM, SIGHUP}) {
        MainFormFixture f;
        // Kind 0 backs up on an ordinary exit, as the row Kind0BacksUp shows. The empty backup
        // folder below therefore proves that the signal takes another way out.
        f.books.settings.SetExitKind(0);
        const QString path = f.OpenBook();
        ASSERT_TRUE(f.books.book.TempBookReady(true));
        // The name is copied while the book is open, so that the file can still be looked for
        // after the closing.
        const QString snapshot = f.books.book.TempFile;
        // This object must exist before the signal is raised. With no handler installed, the
        // default action of SIGTERM and SIGHUP would end the whole test process.
        TQuitSignals quitSignals([&f] { f.form->LeaveOnSignal(); });
        ASSERT_EQ(::raise(signal), 0);
        QElapsedTimer waited;
        waited.start();
        // The closing is awaited by turning the event loop, since the callback need not have run
        // when raise returns. After five seconds the loop gives up, so a signal that gets lost
        // shows as a failed check and not as a hang.
        while (f.books.book.IsOpen() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_FALSE(f.books.book.IsOpen());
        EXPECT_FALSE(QFileInfo::exists(snapshot));
        EXPECT_FALSE(f.services.calls.contains(QStringLiteral("Exit")));
        EXPECT_TRUE(MainFormFixture::Backups().isEmpty());

        // From here on the list holds only what the reopening reports. OpenBook answers 0 for
        // success, and a recovery message would appear as a box. The streamed text is evaluated
        // only when the check fails, so front() is not called on an empty list.
        f.books.ui.boxes.clear();
        QString hash;
        ASSERT_EQ(f.books.book.OpenBook(path, hash), 0);
        EXPECT_TRUE(f.books.ui.boxes.empty()) << f.books.ui.boxes.front().text.toStdString();
        f.books.book.CloseBook();
    }
}

TEST(MainFormExit, RefusedWhileBusyOrWhenThePageCannotClose)
{
    MainFormFixture f;
    f.books.settings.SetExitKind(1);
    f.OpenBook();
    CtrlTestPage *page = f.Current();
    ASSERT_NE(page, nullptr);

    // An answer of 1 makes the page object to being closed, and CloseQuery has to pass that on. It
    // goes back to 0 afterwards, so that the second refusal can come only from the controller
    // being busy.
    page->AskCloseAnswer = 1;
    EXPECT_FALSE(f.form->CloseQuery());
    page->AskCloseAnswer = 0;

    // A close asked while the controller shows a page (a message pumped inside a refresh).
    bool allowedWhileBusy = true;
    // Replaces the fixture's factory for this class. CloseQuery is called from inside the refresh,
    // while ShowPage is still on the stack. The flag starts as true, so the test also fails when
    // the refresh does not happen at all.
    f.form->Ctrl().SetPageFactory(QStringLiteral("TCategoryListFm"), [&]() -> TChildForm * {
        auto *list = new CtrlTestPage(QStringLiteral("收支分类"));
        list->OnRefresh = [&] { allowedWhileBusy = f.form->CloseQuery(); };
        // This page is not entered in f.pageClass, so CurrentClass() would throw while it is the
        // current page. The test does not call it.
        return list;
    });
    ASSERT_TRUE(f.form->Ctrl().ShowPage(QStringLiteral("TCategoryListFm"), 0));
    EXPECT_FALSE(allowedWhileBusy);
    EXPECT_TRUE(f.books.book.IsOpen());
}

// The exit backup is checked: a backup that cannot be written asks before the program leaves.
TEST(MainFormExit, FailedBackupIsNeverPassedSilently)
{
    // The same failed backup is answered both ways: IDNO stays in the program with the book open,
    // IDYES leaves without a backup.
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        MainFormFixture f;
        f.books.settings.SetExitKind(0);
        // A plain file stands where the backup path needs a folder. "Backup" cannot be created
        // below it, so the backup fails whatever rights the test runs with.
        const QString blocker = PathJoin(f.books.root.path(), QStringLiteral("不是目录"));
        TempRoot::writeBytes(blocker, "x");
        f.books.settings.SetBackupPath(PathJoin(blocker, QStringLiteral("Backup")));
        const QString path = f.OpenBook();
        // Messages from the opening are dropped, and the answer is queued only now, so it is the
        // question about the failed backup that uses it up.
        f.books.ui.boxes.clear();
        f.books.ui.boxAnswers = {answer};

        const bool allowed = f.form->CloseQuery();

        // A fatal check, because back() on an empty list is undefined.
        ASSERT_FALSE(f.books.ui.boxes.empty());
        EXPECT_TRUE(f.books.ui.boxes.back().text.contains(QStringLiteral("备份失败")));
        EXPECT_EQ(allowed, answer == IDYES);
        // Staying opens the book again.
        EXPECT_EQ(f.books.book.IsOpen(), answer == IDNO);
        // Whether the user stays or leaves, the failed backup must not cost the book file itself.
        EXPECT_TRUE(QFileInfo::exists(path));
    }
}

// The exit dialog's "备份后退出" backs the book up before the program closes, then leaves the book
// compacted: as small as SQLite makes a copy of it.
TEST(MainFormExit, TheExitDialogBacksUpAndLeavesTheBookCompacted)
{
    MainFormFixture f;
    // Takes the fake away, so that CloseQuery brings up the real TExitDialogFm, which does the
    // backup itself.
    SetShellServices(nullptr);
    f.books.settings.SetExitKind(2);
    const QString path = f.OpenBook();
    LeaveFreePages();
    const QString copy = f.books.root.file(QStringLiteral("副本.tb1"));
    // Counted before the closing, with the junk pages still in the file. The following check makes
    // sure that a vacuum would really shrink it; otherwise the later comparison could pass without
    // any compaction having happened.
    const int pagesBefore = PageCount(path);
    ASSERT_LT(CompactedPageCount(path, copy), pagesBefore);
    // Has to be set up before CloseQuery, because the modal dialog keeps that call from returning
    // until a button is pressed. The ASSERT inside leaves only the lambda.
    WhenModal([](QWidget *w) {
        auto *dialog = qobject_cast<TExitDialogFm *>(w);
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->btnBackup, Qt::LeftButton);
    });
    EXPECT_TRUE(f.form->CloseQuery());
    EXPECT_FALSE(f.books.book.IsOpen());
    EXPECT_EQ(MainFormFixture::Backups().size(), 1);
    EXPECT_LT(PageCount(path), pagesBefore);
    // Being smaller than before would also hold for a partial clean-up. Equality with a freshly
    // vacuumed copy shows that no spare page is left.
    EXPECT_EQ(PageCount(path), CompactedPageCount(path, copy));
    // The fake returns while the window still exists, so the form is destroyed with the same
    // services it was created with.
    SetShellServices(&f.services);
}

// --- The lock while minimised --------------------------------------------------------------------

class MainFormLockTest : public ::testing::Test
{
protected:
    // Brings every test of this class to a locked window. The lock needs both the protection
    // setting and a password, and the password can be set only with the book open, hence the
    // order. A fatal failure in here makes gtest skip the test body.
    void SetUp() override
    {
        f.books.settings.SetPasswordProtect(true);
        path = f.OpenBook();
        ASSERT_TRUE(f.books.book.SetPassword(QStringLiteral("芝麻开门")));
        f.form->MinimizeLock();
        ASSERT_FALSE(f.form->Valid());
        f.books.ui.boxes.clear();
    }

    MainFormFixture f;
    QString path;
};

TEST_F(MainFormLockTest, RightPasswordOnTheSecondTryUnlocks)
{
    // The answers are used up in order, one per prompt. The wrong one costs one message and a
    // second prompt, the right one ends the loop: two prompts and one box. The prompt is given the
    // file name of the book without its folder.
    f.books.ui.passwordAnswers = {QStringLiteral("错"), QStringLiteral("芝麻开门")};
    f.form->RestoreUnlock();
    EXPECT_TRUE(f.form->Valid());
    EXPECT_TRUE(f.books.book.IsOpen());
    EXPECT_EQ(f.books.ui.promptedBooks, QStringList({QStringLiteral("家庭.tb1"), QStringLiteral("家庭.tb1")}));
    ASSERT_EQ(f.books.ui.boxes.size(), 1u);
    EXPECT_EQ(f.books.ui.boxes[0].text, QStringLiteral("密码错误，请重新输入。"));
}

TEST_F(MainFormLockTest, ThreeWrongPasswordsCloseTheBook)
{
    // The fourth answer is the right one and must stay unused. It would open the book if a fourth
    // prompt came, so the closed book and the count of 3 together fix the limit.
    f.books.ui.passwordAnswers = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("芝麻开门")};
    f.form->RestoreUnlock();
    EXPECT_FALSE(f.books.book.IsOpen());
    EXPECT_FALSE(f.form->Valid());
    EXPECT_EQ(f.books.ui.promptedBooks.size(), 3);
    ASSERT_EQ(f.books.ui.boxes.size(), 3u) << "two retries, then the refusal";
    EXPECT_EQ(f.books.ui.boxes[0].text, QStringLiteral("密码错误，请重新输入。"));
    // The last message replaces the retry text and names the book by its full path, unlike the
    // prompt.
    EXPECT_EQ(f.books.ui.boxes[2].text, QStringLiteral("对不起，您的密码不正确，不能打开账簿 ") + path + QStringLiteral("！"));
}

TEST_F(MainFormLockTest, CancelClosesTheBookWithoutAMessage)
{
    f.form->RestoreUnlock(); // no answer queued: the prompt is cancelled
    EXPECT_FALSE(f.books.book.IsOpen());
    // A cancelled prompt is not treated as a wrong password: there is no retry and no message, and
    // the book closes after the first prompt.
    EXPECT_EQ(f.books.ui.promptedBooks.size(), 1);
    EXPECT_TRUE(f.books.ui.boxes.empty());
}

TEST_F(MainFormLockTest, WindowStateChangesLockAndAsk)
{
    f.books.ui.passwordAnswers = {QStringLiteral("芝麻开门")};
    // SetUp locked the window by a direct call. It is unlocked first, so that the lock below can
    // come only from the change of the window state.
    f.form->RestoreUnlock();
    ASSERT_TRUE(f.form->Valid());
    f.books.ui.promptedBooks.clear();

    f.form->setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(f.form->Valid());
    // The earlier answer was used by the first unlocking. Without a new one the prompt would count
    // as cancelled and the book would close.
    f.books.ui.passwordAnswers = {QStringLiteral("芝麻开门")};
    f.form->setWindowState(Qt::WindowNoState);
    EXPECT_EQ(f.books.ui.promptedBooks.size(), 1);
    EXPECT_TRUE(f.form->Valid());
}

TEST(MainFormLock, NothingWithoutProtectionOrPassword)
{
    MainFormFixture f;
    f.OpenBook();
    // A password alone does not lock. The window stays valid after MinimizeLock, and RestoreUnlock
    // then has nothing to ask, which the empty list of prompts shows.
    ASSERT_TRUE(f.books.book.SetPassword(QStringLiteral("abc")));
    f.form->MinimizeLock(); // PasswordProtect is off
    f.form->RestoreUnlock();
    EXPECT_TRUE(f.form->Valid());
    EXPECT_TRUE(f.books.ui.promptedBooks.isEmpty());
}

// --- The hand-over -----------------------------------------------------------------------------

TEST(MainFormHandOver, SecondStartOpensItsBookInTheFirst)
{
    MainFormFixture f;
    TSingleInstance primary;
    // The window must be listening as the first instance before the second start tries to reach
    // it.
    ASSERT_TRUE(primary.TryBecomePrimary());
    f.form->ConnectInstance(primary);
    // A long Chinese path with blanks.
    QString folder = f.books.root.path();
    // Each level takes 47 bytes in UTF-8: 14 Chinese characters of 3 bytes, 4 blanks and a digit.
    // With separators, six levels come to 288 bytes, so the path is over 255 before the root and
    // the file name are added.
    for (int i = 0; i < 6; ++i)
        folder = PathJoin(folder, QStringLiteral("我的 账簿 文件夹 第%1层 长长的名字").arg(i));
    QDir().mkpath(folder);
    const QString path = PathJoin(folder, QStringLiteral("家庭 账本.tb1"));
    ASSERT_TRUE(f.books.book.CreateBook(path));
    ASSERT_GT(path.toUtf8().size(), 255);

    f.form->show();
    // Starting minimised makes the hand-over prove two things: that the book opens and that the
    // window comes back up.
    f.form->setWindowState(Qt::WindowMinimized);

    // The second start runs where it would in a process of its own, while this one answers it.
    std::atomic<bool> handed {false};
    // The flag is atomic because the thread writes it while the test owns it. Two names are handed
    // over, and only the first is expected to open.
    std::unique_ptr<QThread> start(QThread::create([&] { handed = TSingleInstance::HandOver({path, QStringLiteral("other.tb1")}); }));
    start->start();
    // qWaitFor keeps the event loop turning, so this thread can answer the other one. Waiting with
    // start->wait() alone would block the side that has to reply.
    ASSERT_TRUE(QTest::qWaitFor([&] { return start->isFinished(); }, 30000));
    // Joins the thread before the flag is read and before the QThread object is destroyed.
    start->wait();
    ASSERT_TRUE(handed);

    // A successful hand-over says only that the message arrived. The opening and the restoring may
    // follow in later turns of the loop, so both are awaited.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.books.book.IsOpen() && !(f.form->windowState() & Qt::WindowMinimized); }, 30000));
    EXPECT_FALSE(f.form->windowState() & Qt::WindowMinimized);
    EXPECT_EQ(f.books.book.BookFile, QFileInfo(path).absoluteFilePath());
    EXPECT_TRUE(f.form->Valid());
    EXPECT_FALSE(f.services.calls.contains(QStringLiteral("OpenBook")));
}

TEST(MainFormHandOver, OpenBookWithoutParametersRunsTheOpenBookDialog)
{
    MainFormFixture f;
    PostMessage(f.form.get(), CM_OPENBOOK, 0, 0);
    DeliverPosted();
    // Comparing the whole list shows that the dialog was asked for exactly once and that nothing
    // else was called.
    EXPECT_EQ(f.services.calls, QStringList{QStringLiteral("OpenBook")});
    EXPECT_FALSE(f.books.book.IsOpen());
}

// --- Start-up ----------------------------------------------------------------------------------

TEST(MainFormStartUp, FirstRunCreatesAndOpensMyHome)
{
    MainFormFixture f;
    ASSERT_TRUE(f.books.settings.IsFirstRun());
    // Called directly, so the test does not depend on a timer running out. The book is open and
    // the title set by the time it returns; only the home page comes later.
    f.form->StartUpTimer();
    const QString path = f.books.dataFile(QStringLiteral("我的家.tb1"));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(f.books.book.IsOpen());
    EXPECT_EQ(f.books.book.BookFile, path);
    EXPECT_TRUE(f.form->Valid());
    EXPECT_TRUE(f.form->windowTitle().contains(QStringLiteral("我的家")));
    // The home page follows in a later turn of the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.CurrentClass() == QStringLiteral("TFinanceCenterFm"); }));
    EXPECT_TRUE(f.form->windowTitle().contains(QStringLiteral("我的家")));
}

// The home pages that exist, shown or only made ahead of showing.
int homePagesMade(const MainFormFixture &f)
{
    int made = 0;
    // Goes through the living widgets and not through pageClass, whose entries stay after a page
    // is destroyed. allWidgets also returns hidden ones, so a page made but not yet shown is
    // counted. The count() check keeps at() from throwing for a page unknown to the map.
    for (QWidget *w : QApplication::allWidgets())
        if (auto *page = qobject_cast<CtrlTestPage *>(w); page && f.pageClass.count(page)
                                                          && f.pageClass.at(page) == QLatin1String("TFinanceCenterFm"))
            ++made;
    return made;
}

// What the user does between the opening at the start and its home page holds: the home page comes
// only for the book still open, over no page the user opened (also once it was made, before it was
// shown: it goes then), and a window that is gone meanwhile leaves nothing to run.
TEST(MainFormStartUp, TheHomePageAfterTheOpeningYieldsToWhatTheUserDidMeanwhile)
{
    struct Case {
        const char *name;
        // Runs after StartUpTimer has opened the book and before the test waits for the queued
        // home page, so it acts exactly in the gap between the two.
        std::function<void(MainFormFixture &)> meanwhile;
        QString bookTitle; // the book the title names at the end; empty: no book open
        QString page;      // the class of the page shown at the end
    };
    const QList<Case> cases = {
        {"nothing", [](MainFormFixture &) {}, QStringLiteral("上次"), QStringLiteral("TFinanceCenterFm")},
        {"another book opened", [](MainFormFixture &f) { f.OpenBook(QStringLiteral("别的")); }, QStringLiteral("别的"),
         QStringLiteral("TFinanceCenterFm")},
        {"another page shown",
         [](MainFormFixture &f) { f.form->Ctrl().ShowPage(QStringLiteral("TCategoryListFm"), 0, 0); },
         QStringLiteral("上次"), QStringLiteral("TCategoryListFm")},
        {"another page shown once the home page was made",
         [](MainFormFixture &f) {
             // Catches the moment when the home page exists but is not current. The user's page
             // then wins, and the count has to fall from 1 back to 0 by the end of the case.
             ASSERT_TRUE(QTest::qWaitFor([&f] { return homePagesMade(f) == 1; }));
             ASSERT_TRUE(f.CurrentClass().isEmpty());
             f.form->Ctrl().ShowPage(QStringLiteral("TCategoryListFm"), 0, 0);
         },
         QStringLiteral("上次"), QStringLiteral("TCategoryListFm")},
        {"the book closed", [](MainFormFixture &f) { f.form->Ctrl().UnloadBook(); }, QString(), QString()},
        {"the window gone", [](MainFormFixture &f) { f.form.reset(); }, QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MainFormFixture f;
        // A used count above zero makes this a later run, so the default book "上次" is opened and
        // no first book is created.
        f.books.settings.SetUsedTimes(5);
        f.books.settings.SetDefaultDB(f.books.createBook(QStringLiteral("上次")));
        f.form->show();
        f.form->StartUpTimer();
        ASSERT_TRUE(f.books.book.IsOpen());
        ASSERT_TRUE(f.form->Valid());
        c.meanwhile(f);
        // The form is tested first because one case destroys it; asking the controller then would
        // go through a null pointer.
        ASSERT_TRUE(QTest::qWaitFor([&f] { return !f.form || !f.form->Ctrl().HomePageQueued(); }));
        if (!f.form) {
            // Entries are not taken out of this map when a page dies, so an empty map means that
            // no page factory ran at all.
            EXPECT_TRUE(f.pageClass.empty());
            continue;
        }
        EXPECT_EQ(f.CurrentClass().toStdString(), c.page.toStdString());
        // The home page must be there once when it is the page shown, and must not linger unseen
        // in the other cases.
        EXPECT_EQ(homePagesMade(f), c.page == QLatin1String("TFinanceCenterFm") ? 1 : 0);
        if (c.bookTitle.isEmpty())
            EXPECT_FALSE(f.books.book.IsOpen());
        else
            EXPECT_TRUE(f.form->windowTitle().contains(c.bookTitle)) << f.form->windowTitle().toStdString();
    }
}

TEST(MainFormStartUp, FirstRunOpensTheBookOfTheCommandLineAndStillMakesMyHome)
{
    MainFormFixture f;
    ASSERT_TRUE(f.books.settings.IsFirstRun());
    const QString other = PathJoin(f.books.root.path(), QStringLiteral("外面/带来的账簿.TB1"));
    QDir().mkpath(QFileInfo(other).absolutePath());
    ASSERT_TRUE(f.books.book.CreateBook(other));
    // Only the first parameter counts. Its extension is in capitals, which must not keep the book
    // from opening.
    f.form->SetCommandLine({other, QStringLiteral("别的.tb1")});
    f.form->StartUpTimer();
    EXPECT_TRUE(QFileInfo::exists(f.books.dataFile(QStringLiteral("我的家.tb1"))));
    ASSERT_TRUE(f.books.book.IsOpen());
    EXPECT_EQ(f.books.book.BookFile, other);
    // The book from the command line becomes the default for the next start, although the
    // first-run book was created as well.
    EXPECT_EQ(f.books.settings.DefaultDB(), other);
    EXPECT_TRUE(f.form->windowTitle().contains(QStringLiteral("带来的账簿")));
    EXPECT_TRUE(f.services.calls.isEmpty());
}

TEST(MainFormStartUp, LaterRunOpensTheDefaultBookOrTheDialog)
{
    MainFormFixture f;
    f.books.settings.SetUsedTimes(5);
    const QString path = f.books.createBook(QStringLiteral("上次"));
    f.books.settings.SetDefaultDB(path);
    f.form->StartUpTimer();
    EXPECT_EQ(f.books.book.BookFile, path);
    EXPECT_TRUE(f.services.calls.isEmpty());

    // The book is closed before its file is deleted. The second start then finds a default book
    // that no longer exists and has to ask, without falling back to creating the first-run book.
    f.form->Ctrl().UnloadBook();
    QFile::remove(path);
    f.form->StartUpTimer();
    EXPECT_EQ(f.services.calls.back(), QStringLiteral("OpenBook"));
    EXPECT_FALSE(QFileInfo::exists(f.books.dataFile(QStringLiteral("我的家.tb1"))));
}

// --- The registers of the navigation bar across starts ------------------------------------------

// The main window's registers titled by their account, as the real ones are.
void TitleRegistersByAccount(MainFormFixture &f)
{
    // Factories belong to the controller of one form, so this has to be repeated after each
    // CreateForm. With TitleFromId the page of account 11 is titled "账户11", whatever the account
    // is called.
    f.form->Ctrl().SetPageFactory(QStringLiteral("TCashRegisterFm"), [&f]() -> TChildForm * {
        auto *page = new CtrlTestPage(QString());
        page->IsRegister = true;
        page->TitleFromId = true;
        f.pageClass[page] = QStringLiteral("TCashRegisterFm");
        return page;
    });
}

// The captions of the register bars under "记账", from the top.
QStringList RegisterBars(MainFormFixture &f)
{
    QStringList captions;
    TViewBarList *bar = f.form->ViewBar();
    // The bar list mixes several groups, and BarNo 22 picks the one wanted here. Captions are
    // trimmed so that blanks around them do not count in comparisons.
    for (int i = 0; i < bar->Count(); ++i)
        if (bar->GetBarNode(i).BarNo == 22)
            captions << bar->ItemText(i).trimmed();
    return captions;
}

// Picks "记账" -> "收支记账" -> the account of the caption.
void OpenRegisterFromMenu(MainFormFixture &f, const QString &caption)
{
    QMenu *cash = f.form->Menu(QStringLiteral("mnuCashRegister"));
    // Sends the signal that showing the menu would send, so that accounts added since the form was
    // made can appear among the items.
    Q_EMIT cash->aboutToShow();
    for (QAction *item : cash->actions())
        if (item->text() == caption) {
            item->trigger();
            return;
        }
    ADD_FAILURE() << "no menu item " << caption.toStdString();
}

void ClickBar(MainFormFixture &f, const QString &caption)
{
    TViewBarList *bar = f.form->ViewBar();
    for (int i = 0; i < bar->Count(); ++i)
        if (bar->ItemText(i).trimmed() == caption) {
            // The click goes to the viewport, since that is the widget of a scrolling view that
            // receives mouse events, and the item's rectangle is used in its coordinates.
            QTest::mouseClick(bar->viewport(), Qt::LeftButton, {}, bar->ItemRect(i).center());
            return;
        }
    ADD_FAILURE() << "no bar " << caption.toStdString();
}

// Leaves through "退出(&X)" and starts again on the book opened last.
void Restart(MainFormFixture &f)
{
    // Expects an exit kind that does not ask, and a used count above zero so that the start takes
    // the default book. The factory is set before StartUpTimer, because registers restored at the
    // opening are made by it.
    f.form->Action(QStringLiteral("dxBBExit"))->trigger();
    ASSERT_FALSE(f.books.book.IsOpen());
    f.CreateForm();
    TitleRegistersByAccount(f);
    f.form->show();
    f.form->StartUpTimer();
    ASSERT_TRUE(f.books.book.IsOpen());
}

TEST(MainFormRegisters, TheNavigationBarKeepsItsRegistersInOneOrderAtEveryStart)
{
    MainFormFixture f;
    f.books.settings.SetExitKind(1);
    f.books.settings.SetUsedTimes(5);
    TitleRegistersByAccount(f);
    f.form->show();
    const QString path = f.OpenBook();
    TAcctDicTable &accounts = DicTableList()->GetAcctDicTable();
    accounts.AddAcct(QStringLiteral("现金"), 11, false, QStringLiteral("1"), QStringLiteral("1"), false, true);
    accounts.AddAcct(QStringLiteral("活期"), 12, false, QStringLiteral("2"), QStringLiteral("1"), false, true);
    accounts.AddAcct(QStringLiteral("信用卡"), 13, false, QStringLiteral("3"), QStringLiteral("1"), false, true);
    for (const char *name : {"现金", "活期", "信用卡"})
        OpenRegisterFromMenu(f, QString::fromUtf8(name));
    const QStringList order = {QStringLiteral("账户11"), QStringLiteral("账户12"), QStringLiteral("账户13")};
    ASSERT_EQ(RegisterBars(f), order);

    // Going back to the first register, then to the second, changes nothing of the order.
    for (const QString &again : {QStringLiteral("账户11"), QStringLiteral("账户12")}) {
        ClickBar(f, again);
        // mid(2) drops the two characters of "账户", so "账户11" gives 11, the id of the page that the
        // click must have brought up.
        ASSERT_EQ(f.Current()->PageId, again.mid(2).toInt());
        Restart(f);
        EXPECT_EQ(f.books.book.BookFile, path);
        EXPECT_EQ(RegisterBars(f), order) << "after going back to " << again.toStdString();
        THistoryList stored;
        f.books.book.LoadHistory(stored);
        // The stored history follows the bars and not the last use. After 11, 12, 13 and a return
        // to 11, an order by use would be 12, 13, 11; it must still read 11, 12, 13. The class
        // names are stored in capitals.
        EXPECT_EQ(stored, (THistoryList{{QStringLiteral("TCASHREGISTERFM"), 11},
                                        {QStringLiteral("TCASHREGISTERFM"), 12},
                                        {QStringLiteral("TCASHREGISTERFM"), 13}}));
    }
}

TEST(MainFormTitle, TheCaptionNamesTheBookAsSoonAsItIsOpen)
{
    MainFormFixture f;
    // A home page that is not there to show: the book is open all the same.
    f.form->Ctrl().SetPageFactory(QStringLiteral("TFinanceCenterFm"), []() -> TChildForm * { return nullptr; });
    TitleRegistersByAccount(f);
    f.form->show();
    const QString path = f.books.createBook(QStringLiteral("家庭"));
    f.form->AddRecentBook(path);
    f.form->Action(QStringLiteral("dxBBMRU1"))->trigger();
    ASSERT_TRUE(f.books.book.IsOpen());
    EXPECT_EQ(f.form->Ctrl().CurrentPage(), nullptr);
    // The brackets hold the title of the current page and stay empty without one. Opening a
    // register later fills them while the book's name stays.
    EXPECT_EQ(f.form->windowTitle(), QStringLiteral("岚澄记账本－－澜桥银行客户专用版 - 家庭 - []"));

    DicTableList()->GetAcctDicTable().AddAcct(QStringLiteral("现金"), 11, false, QStringLiteral("1"), QStringLiteral("1"),
                                              false, true);
    OpenRegisterFromMenu(f, QStringLiteral("现金"));
    EXPECT_EQ(f.form->windowTitle(), QStringLiteral("岚澄记账本－－澜桥银行客户专用版 - 家庭 - [账户11]"));
}

// --- Layout and recent books -------------------------------------------------------------------

TEST(MainFormLayout, RoundTripAndNavigationPanelLimits)
{
    MainFormFixture f;
    f.form->setWindowState(Qt::WindowMaximized);
    // A width of 10 hides the panel and leaves the stored width at 160. 300 also leaves 160, while
    // 120 is taken, and that is the value the next form must read back.
    f.form->SetNavWidth(10);
    EXPECT_FALSE(f.form->NavVisible());
    EXPECT_EQ(f.form->NavWidth(), 160);
    f.form->SetNavVisible(true);
    f.form->SetNavWidth(300);
    EXPECT_EQ(f.form->NavWidth(), 160);
    f.form->SetNavWidth(120);
    f.form->SetNavAlignRight(false);
    f.form->SaveLayout();

    TLBIniFile &ini = Settings().IniFile();
    // The default is -1, so reading 0 proves that the keys were written. A maximised window stores
    // zeros and not its screen-filling size.
    for (const char *key : {"Width", "Height", "Left", "Top"})
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("MainForm"), QLatin1String(key), -1), 0) << key;

    f.CreateForm();
    EXPECT_TRUE(f.form->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(f.form->NavWidth(), 120);
    EXPECT_FALSE(f.form->NavAlignRight());
    // isHidden is used because the form is not shown here: isVisible would be false for both
    // shapes and could not tell them apart.
    EXPECT_FALSE(f.form->Component(QStringLiteral("RzShapeL"))->isHidden());
    EXPECT_TRUE(f.form->Component(QStringLiteral("RzShapeR"))->isHidden());

    f.form->setWindowState(Qt::WindowNoState);
    f.form->setGeometry(30, 40, 700, 500);
    f.form->SaveLayout();
    f.CreateForm();
    EXPECT_FALSE(f.form->windowState() & Qt::WindowMaximized);
    // Only the size is compared; the position is left out of the check.
    EXPECT_EQ(f.form->geometry().size(), QSize(700, 500));
}

TEST(MainFormLayout, NavigationPanelMenuAndColourSchemes)
{
    MainFormFixture f;
    QMenu *menu = f.form->Menu(QStringLiteral("ViewBarMenu"));
    QAction *side = f.form->Action(QStringLiteral("mnuViewBarSide"));
    QAction *visible = f.form->Action(QStringLiteral("mnuViewBarVisible"));
    Q_EMIT menu->aboutToShow();
    // The captions name what a click would do, not the present state: "靠左" is offered while the
    // panel is on the right. They are renewed by aboutToShow, which is why the signal is sent
    // again after the two clicks.
    EXPECT_EQ(side->text(), QStringLiteral("区域靠左显示"));
    EXPECT_EQ(visible->text(), QStringLiteral("区域最小化"));
    side->trigger();
    visible->trigger();
    Q_EMIT menu->aboutToShow();
    EXPECT_FALSE(f.form->NavAlignRight());
    EXPECT_EQ(side->text(), QStringLiteral("区域靠右显示"));
    EXPECT_EQ(visible->text(), QStringLiteral("区域恢复"));
    static_cast<QAbstractButton *>(f.form->Component(QStringLiteral("RzShapeL")))->click();
    EXPECT_TRUE(f.form->NavVisible());

    // The shipped schemes follow "默认"; choosing one checks it alone and stores it.
    QStringList schemes;
    QList<QAction *> items;
    for (QAction *item : menu->actions())
        if (item->text().startsWith(QStringLiteral("配色方案 - "))) {
            schemes << item->text();
            items << item;
        }
    // Guards the indexes 0 to 2 used below.
    ASSERT_GE(items.size(), 3);
    EXPECT_EQ(schemes.front(), QStringLiteral("配色方案 - 默认"));
    EXPECT_TRUE(items.front()->isChecked() || Settings().SchemeFile().isEmpty());
    items[1]->trigger();
    // The action's data carries the scheme file, and choosing the item must store that same value.
    EXPECT_EQ(Settings().SchemeFile(), items[1]->data().toString());
    EXPECT_TRUE(items[1]->isChecked());
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_FALSE(items[2]->isChecked());
}

struct RecentItem {
    QString caption;
    QString hint;
    bool checked;
};

QList<RecentItem> ShownRecentItems(TMainForm &form)
{
    QList<RecentItem> items;
    // The menu has five fixed actions, dxBBMRU1 to dxBBMRU5. Those without a book are hidden, so
    // the visible ones give the length and order of the list.
    for (int k = 1; k <= 5; ++k)
        if (QAction *item = form.Action(QStringLiteral("dxBBMRU%1").arg(k)); item->isVisible())
            items.push_back({item->text(), item->statusTip(), item->isChecked()});
    return items;
}

TEST(MainFormRecentBooks, MenuItemsFollowTheList)
{
    MainFormFixture f;
    const QString data = f.books.settings.GetDataPath();
    const QString outside = QStringLiteral("/媒体/外部磁盘/很长很长的文件夹名字/再来一层很长的文件夹/家庭账簿备份/旧账.tb1");
    f.form->AddRecentBook(data + QStringLiteral("a.tb1"));
    f.form->AddRecentBook(outside);
    f.form->AddRecentBook(data + QStringLiteral("A.TB1")); // the same book in another case moves up
    QList<RecentItem> items = ShownRecentItems(*f.form);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].caption, QStringLiteral("&1 A.TB1"));
    // A book in the data folder is shown by its file name alone, one elsewhere by its path
    // shortened to 50. The hint keeps the full path.
    EXPECT_EQ(items[1].caption, QStringLiteral("&2 ") + ShortenPath(outside, 50));
    EXPECT_EQ(items[1].hint, outside);

    for (const char *name : {"b", "c", "d", "e"})
        f.form->AddRecentBook(data + QLatin1String(name) + QStringLiteral(".tb1"));
    items = ShownRecentItems(*f.form);
    // Two books and four new ones make six for five places. The list is now e, d, c, b, A, and the
    // outside book, the oldest, has dropped out.
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0].caption, QStringLiteral("&1 e.tb1"));
    EXPECT_EQ(items[4].caption, QStringLiteral("&5 A.TB1"));

    // Opening a book puts it first with the check mark; the file menu enables existing files only.
    const QString opened = f.OpenBook(QStringLiteral("家庭"));
    items = ShownRecentItems(*f.form);
    EXPECT_EQ(items[0].caption, QStringLiteral("&1 家庭.tb1"));
    EXPECT_TRUE(items[0].checked);
    EXPECT_FALSE(items[1].checked);
    Q_EMIT f.form->Menu(QStringLiteral("mnuFile"))->aboutToShow();
    EXPECT_TRUE(f.form->Action(QStringLiteral("dxBBMRU1"))->isEnabled());
    // The second place is e.tb1, which was only added to the list and has no file, so its item is
    // disabled once the file menu is about to open.
    EXPECT_FALSE(f.form->Action(QStringLiteral("dxBBMRU2"))->isEnabled());

    // Five keys are written and read back in order.
    f.form->SaveLayout();
    TLBIniFile &ini = Settings().IniFile();
    // Kept relative to the user root.
    EXPECT_EQ(ini.ReadStringNoDef(QStringLiteral("Recent File List"), QStringLiteral("File1")), QStringLiteral("Data/家庭.tb1"));
    EXPECT_TRUE(ini.ReadStringNoDef(QStringLiteral("Recent File List"), QStringLiteral("File6")).isEmpty());
    f.CreateForm();
    // The entry was stored in relative form and must come back as the full path.
    EXPECT_EQ(ShownRecentItems(*f.form)[0].hint, opened);
    EXPECT_EQ(ShownRecentItems(*f.form).size(), 5);
}

TEST(MainFormRecentBooks, LoadWithGapsKeepsTheOrder)
{
    MainFormFixture f;
    f.form.reset(); // it would write its own list when it goes
    TLBIniFile &ini = Settings().IniFile();
    ini.EraseSection(QStringLiteral("Recent File List"));
    ini.WriteString(QStringLiteral("Recent File List"), QStringLiteral("File1"), QStringLiteral("/x/one.tb1"));
    // "File2" is left out on purpose. Loading must read on past the gap and close it up, giving
    // two paths and no empty one between them.
    ini.WriteString(QStringLiteral("Recent File List"), QStringLiteral("File3"), QStringLiteral("/x/three.tb1"));
    f.CreateForm();
    EXPECT_EQ(f.form->RecentBooks().Paths(), QStringList({QStringLiteral("/x/one.tb1"), QStringLiteral("/x/three.tb1")}));
}

TEST(MainFormRecentBooks, ItemOpensItsBook)
{
    MainFormFixture f;
    const QString path = f.books.createBook(QStringLiteral("最近"));
    f.form->AddRecentBook(path);
    f.form->Action(QStringLiteral("dxBBMRU1"))->trigger();
    EXPECT_EQ(f.books.book.BookFile, path);
}

} // namespace
