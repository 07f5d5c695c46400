// The book-file dialogs driven as a user drives them: typed names and passwords, clicked buttons,
// then what the data and backup folders and the open book hold.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "MainCtrlTestSupport.h"
#include "MainFormTestSupport.h"
#include "ShellTestSupport.h"
#include "shell/BookToolDialogs.h"
#include "shell/CheckBookDlg.h"
#include "shell/UpgradeBetaBookUFM.h"
#include "controls/fqDatetimePicker.h"
#include "store/BaseObject.h"
#include "store/Clock.h"
#include <QProgressBar>
#include "shell/ExitDialog.h"
#include "shell/FileChooser.h"
#include "shell/OpenBookUFM.h"
#include "store/Exception.h"
#include "support/FileLimit.h"

#include <functional>
#include <optional>
#include <sqlite3.h>

namespace {

// Drives the shell's dialogs for opening, backing up, restoring, compacting, settling and
// protecting a book, and checks the files and the open book afterwards. Message boxes, file
// choosers and password prompts are replaced: a test queues the answers first, clicks, and then
// reads the recorded texts through Boxes() or Shown(). Many tests write a marker with
// SetLastRegisterAcct() and read it back to tell which state of the book is open. Dialogs that
// block their caller are handled by a WhenModal() callback, which has to be armed before the
// dialog is opened.
class BookDialogsTest : public ::testing::Test
{
protected:
    void TearDown() override { SetFileChooser({}); }

    QString OpenInShell(const QString &name = QStringLiteral("家庭"))
    {
        const QString path = f.books.createBook(name);
        EXPECT_TRUE(f.ctrl->LoadBook(path, false));
        // Drops the boxes that opening may have caused, so that Boxes() holds what the test itself
        // brings about.
        f.books.ui.boxes.clear();
        return path;
    }
    QStringList Boxes() const
    {
        QStringList texts;
        for (const auto &box : f.books.ui.boxes)
            texts << box.text;
        return texts;
    }
    // Searches all boxes since the last clear. A text that shows up twice in one test needs a
    // clear in between.
    bool Shown(const QString &part) const { return Boxes().join(u'\n').contains(part); }
    // Shows a dialog as the active window, so that focus moves as on screen.
    static void Open(QWidget &dialog)
    {
        dialog.show();
        // Focus moves between fields only inside the active window, so tests that check hasFocus()
        // depend on this.
        QApplication::setActiveWindow(&dialog);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    static void Click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    static void TypeOver(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        // Chinese text arrives as an input method commits it, in one piece.
        const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (ascii)
            QTest::keyClicks(edit, text);
        else
            edit->insert(text);
    }
    // Unlike TypeOver(), this does not clear the field: the text goes in at the cursor or replaces
    // a selection.
    static void Commit(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->insert(text);
    }
    // Looks in the backup folder of the settings, so backups written to a folder of the user's
    // choice are not counted.
    QStringList Backups() const
    {
        return QDir(f.books.settings.BackupPath()).entryList({QStringLiteral("*.tb1k")}, QDir::Files, QDir::Name);
    }

    CtrlFixture f;
};

// Returns the names in the order shown, so a comparison checks the sorting too.
QStringList listed(const QListWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

} // namespace

// --- 新建/打开账薄 --------------------------------------------------------------------------------

TEST_F(BookDialogsTest, TheBookListHoldsOnlyTheBooksOfTheDataFolder)
{
    const QString home = f.books.createBook(QStringLiteral("b"));
    f.books.createBook(QStringLiteral("a"));
    const QString data = f.books.settings.GetDataPath();
    // Of the files made here just C.TB1 belongs in the list, so the extension is matched without
    // regard to case. The backup extension, the "~$" and dot names and the folder must all be left
    // out.
    QFile::copy(home, data + QStringLiteral("C.TB1"));
    QFile::copy(home, data + QStringLiteral("c.tb1k"));
    QFile::copy(home, data + QStringLiteral("~$a.tb1"));
    QFile::copy(home, data + QStringLiteral(".hidden.tb1"));
    QDir(data).mkdir(QStringLiteral("x.tb1"));
    // The data folder comes with the sample book, which would otherwise be a fourth entry.
    QFile::remove(data + QStringLiteral("例子账簿.tb1"));
    f.books.settings.SetDefaultDB(home);

    TOpenBookFm form;
    form.show();
    // Names are shown without their extension and sorted without regard to case: by character
    // code, "C" would come before "a".
    EXPECT_EQ(listed(form.lbBookList), QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("C")}));
    EXPECT_EQ(form.lbBookList->currentItem()->text(), QStringLiteral("b"));
    EXPECT_TRUE(form.BtnOk->isEnabled());
    EXPECT_TRUE(form.btnDel->isEnabled());

    // A default book outside the data folder selects nothing: only a new book can be confirmed.
    f.books.settings.SetDefaultDB(QStringLiteral("/elsewhere/b.tb1"));
    form.ListBooks();
    EXPECT_EQ(form.lbBookList->currentRow(), -1);
    EXPECT_FALSE(form.BtnOk->isEnabled());
    EXPECT_FALSE(form.btnDel->isEnabled());
    // Choosing a new book enables OK without a selection in the list.
    QTest::mouseClick(form.r1, Qt::LeftButton);
    EXPECT_TRUE(form.BtnOk->isEnabled());
}

TEST_F(BookDialogsTest, ANewBookNameIsTrimmedAndCleanAndNeverTakesAnExistingBook)
{
    f.books.createBook(QStringLiteral("家庭"));
    TOpenBookFm form;
    Open(form);
    // The characters "/", "_" and ":" disappear while typing, but the blanks stay in the field;
    // ResultText() trims them later.
    TypeOver(form.edBookName, QStringLiteral("  a/b_c:d  "));
    EXPECT_TRUE(form.r1->isChecked()); // typing a name chooses "新建账薄"
    EXPECT_EQ(form.edBookName->text(), QStringLiteral("  abcd  "));
    Click(form.BtnOk);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.ResultText(), QStringLiteral("abcd"));

    TOpenBookFm again;
    Open(again);
    again.edBookName->setFocus();
    Commit(again.edBookName, QStringLiteral("家庭"));
    // A refused name must leave the dialog open with the focus back in the name field, so that the
    // user can go on typing.
    Click(again.BtnOk);
    EXPECT_TRUE(again.isVisible());
    EXPECT_TRUE(Shown(QStringLiteral("新建账簿失败：文件 ")));
    EXPECT_TRUE(again.edBookName->hasFocus());

    f.books.ui.boxes.clear();
    // Blanks alone are trimmed to nothing and count as no name.
    TypeOver(again.edBookName, QStringLiteral("   "));
    Click(again.BtnOk);
    EXPECT_EQ(Boxes(), QStringList{QStringLiteral("请输入账薄名！")});
}

TEST_F(BookDialogsTest, TheEntryFunctionMakesAndOpensANewBookAndCancelKeepsTheOpenOne)
{
    const QString open = OpenInShell();
    // Armed first, since ShowOpenBookDialog() does not return until its dialog is closed.
    WhenModal([](QWidget *w) {
        auto *form = qobject_cast<TOpenBookFm *>(w);
        ASSERT_NE(form, nullptr);
        Commit(form->edBookName, QStringLiteral("新账"));
        Click(form->BtnOk);
    });
    ShowOpenBookDialog();
    const QString made = f.books.settings.GetDataPath() + QStringLiteral("新账.tb1");
    EXPECT_TRUE(QFileInfo::exists(made));
    // Absolute paths are compared, so two spellings of the same path do not count as a difference.
    EXPECT_EQ(QFileInfo(f.books.book.BookFile).absoluteFilePath(), QFileInfo(made).absoluteFilePath());

    WhenModal([](QWidget *w) { Click(qobject_cast<TOpenBookFm *>(w)->BtnCancel); });
    ShowOpenBookDialog();
    EXPECT_EQ(QFileInfo(f.books.book.BookFile).absoluteFilePath(), QFileInfo(made).absoluteFilePath());
    // Switching to the new book must leave the file of the former one in place.
    EXPECT_TRUE(QFileInfo::exists(open));
}

TEST_F(BookDialogsTest, AnotherFileIsCheckedBeforeItIsChosen)
{
    OpenInShell();
    TOpenBookFm form;
    form.show();
    // The replaced chooser returns a path straight away, so the dialog's own check is what the
    // click runs into.
    SetFileChooser([](QWidget *, const TFileChoice &) { return QStringLiteral("/no/such/book.tb1"); });
    Click(form.btnOthers);
    EXPECT_TRUE(Shown(QStringLiteral("无法打开账簿：文件 /no/such/book.tb1 不存在！")));
    EXPECT_TRUE(form.isVisible());

    const QString temp = f.books.book.GetTempBookName();
    ASSERT_TRUE(f.books.book.TempBookReady(true)); // the snapshot may still be copied in the background
    ASSERT_TRUE(QFileInfo::exists(temp));
    // The snapshot exists and is a book file, so it is refused for being the open book's temporary
    // copy and not for being absent.
    SetFileChooser([temp](QWidget *, const TFileChoice &) { return temp; });
    Click(form.btnOthers);
    EXPECT_TRUE(Shown(QStringLiteral("您不能选择账簿的临时备份文件！")));
    // A refused file must not be left behind as the dialog's choice.
    EXPECT_TRUE(form.OtherFile().isEmpty());
}

TEST_F(BookDialogsTest, DeletingABookMovesItAndItsCompanionsToTheTrashButNeverTheOpenBook)
{
    QTemporaryDir trashHome;
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    // Sends the trash to a temporary folder, so the test does not fill that of the user running
    // it. The former value is put back at the end.
    qputenv("XDG_DATA_HOME", trashHome.path().toLocal8Bit());
    const QString open = OpenInShell();
    const QString other = f.books.createBook(QStringLiteral("旧账"));
    // A companion file is named after the whole book file: 旧账.tb1.RPTSet.
    TempRoot::writeBytes(other + QStringLiteral(".RPTSet"), "[x]\r\n");
    // With the sample book gone, the two books stand at rows 0 and 1, which the clicks below rely
    // on.
    QFile::remove(f.books.dataFile(QStringLiteral("例子账簿.tb1")));

    TOpenBookFm form;
    Open(form);
    ASSERT_EQ(listed(form.lbBookList), QStringList({QStringLiteral("家庭"), QStringLiteral("旧账")}));
    form.lbBookList->setFocus();
    // The item is clicked at its own rectangle in the viewport, so it is selected as a user would
    // do it.
    QTest::mouseClick(form.lbBookList->viewport(), Qt::LeftButton, {},
                      form.lbBookList->visualItemRect(form.lbBookList->item(0)).center());
    Click(form.btnDel);
    EXPECT_TRUE(Shown(QStringLiteral("不能删除当前打开的账薄！")));
    EXPECT_TRUE(QFileInfo::exists(open));

    f.books.ui.boxes.clear();
    // Queued for the question that the Delete key brings up. The refusal before it asked nothing
    // and so needed no answer.
    f.books.ui.boxAnswers = {IDYES};
    QTest::mouseClick(form.lbBookList->viewport(), Qt::LeftButton, {},
                      form.lbBookList->visualItemRect(form.lbBookList->item(1)).center());
    // The key must take the same way as the button, question included.
    QTest::keyClick(form.lbBookList, Qt::Key_Delete);
    EXPECT_TRUE(Shown(QStringLiteral("你确定要删除账薄 旧账.tb1 吗？")));
    EXPECT_FALSE(QFileInfo::exists(other));
    EXPECT_FALSE(QFileInfo::exists(other + QStringLiteral(".RPTSet")));
    EXPECT_EQ(listed(form.lbBookList), QStringList{QStringLiteral("家庭")});
    // The deletion leaves nothing selected, so there is nothing to delete next.
    EXPECT_FALSE(form.btnDel->isEnabled());
    qputenv("XDG_DATA_HOME", previous);
}

// --- 退出 ---------------------------------------------------------------------------------------

TEST_F(BookDialogsTest, TheExitDialogTellsTheLastBackupAndBacksUpBeforeLeaving)
{
    {
        // Without an open book there is no date to tell and nothing to back up.
        TExitDialogFm form;
        EXPECT_TRUE(form.lblLastBackupInfo->text().isEmpty());
        EXPECT_FALSE(form.btnBackup->isEnabled());
    }
    OpenInShell();
    {
        TExitDialogFm form;
        form.show();
        EXPECT_EQ(form.lblLastBackupInfo->text(), QStringLiteral("上次备份日期：未知"));
        Click(form.btnClose);
        // 1 means leave without a backup. The dialog just reports the choice, which is why the
        // book is still open.
        EXPECT_EQ(form.Answer(), 1);
        EXPECT_TRUE(f.books.book.IsOpen());
    }
    {
        TExitDialogFm form;
        form.show();
        QTest::keyClick(&form, Qt::Key_Escape);
        // Escape gives 2, an answer of its own, and does not count as leaving.
        EXPECT_EQ(form.Answer(), 2);
    }
    {
        // A backup to a file of the user's choice is the book's last backup too.
        QTemporaryDir elsewhere;
        TBackupBookFm backup;
        Open(backup);
        f.books.ui.boxes.clear();
        // Written outside the backup folder, so it does not appear in Backups() and the count at
        // the end stays at one.
        TypeOver(backup.edDBookName, elsewhere.filePath(QStringLiteral("U盘备份.tb1k")));
        Click(backup.BtnOk);
        ASSERT_EQ(Boxes(), QStringList{QStringLiteral("备份成功！")});
        const QDate today = Clock::today();
        TExitDialogFm form;
        form.show();
        // Month and day are printed without leading zeros, as in 2025年3月5日.
        EXPECT_EQ(form.lblLastBackupInfo->text(),
                  QStringLiteral("上次备份日期：%1年%2月%3日").arg(today.year()).arg(today.month()).arg(today.day()));
    }
    TExitDialogFm form;
    form.show();
    Click(form.btnBackup);
    // 0 means the backup was made. By then the dialog has also closed the book, unlike after
    // btnClose.
    EXPECT_EQ(form.Answer(), 0);
    EXPECT_FALSE(f.books.book.IsOpen());
    EXPECT_EQ(Backups().size(), 1);
}

// --- 账薄备份 -------------------------------------------------------------------------------------

TEST_F(BookDialogsTest, AFailedBackupOrRestoreNamesTheCauseAndTheFolder)
{
    const QString path = OpenInShell();
    f.books.settings.SetDefaultDB(path);
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("盘.tb1k"));
    {
        // The backup is first written under the target's name plus ".~copy". A folder of that name
        // with something in it cannot be replaced by a file, so the copy fails.
        QDir().mkpath(target + QStringLiteral(".~copy/keep")); // the copy cannot take its name
        TBackupBookFm form;
        Open(form);
        f.books.ui.boxes.clear();
        TypeOver(form.edDBookName, target);
        Click(form.BtnOk);
        ASSERT_EQ(Boxes().size(), 1);
        // The text names the folder of the chosen target and not the backup folder of the
        // settings.
        EXPECT_TRUE(Boxes().front().startsWith(QStringLiteral("备份失败！\n备份文件夹 ") + QDir::toNativeSeparators(elsewhere.path())))
            << Boxes().front().toStdString();
        QDir(target + QStringLiteral(".~copy")).removeRecursively();
    }
    // A good backup is needed now, so that the restore below fails at its own copy and not at its
    // source.
    ASSERT_TRUE(f.books.book.BackupBook(QString(), target, true));
    // The restore's copy cannot take its name beside the book: the book opens again as it was.
    f.books.book.SetLastRegisterAcct(QStringLiteral("原样"));
    QDir().mkpath(path + QStringLiteral(".~copy/keep"));
    SetFileChooser([target](QWidget *, const TFileChoice &) { return target; });
    TRestoreBookFm form;
    Open(form);
    f.books.ui.boxes.clear();
    f.books.ui.boxAnswers = {IDYES};
    Click(form.btnOther);
    // The first box is the question, the second the failure.
    ASSERT_EQ(Boxes().size(), 2);
    EXPECT_TRUE(Boxes().value(1).contains(QStringLiteral("恢复失败！")));
    EXPECT_TRUE(Boxes().value(1).contains(QStringLiteral("账簿文件夹 ") + QDir::toNativeSeparators(QFileInfo(path).absolutePath())))
        << Boxes().value(1).toStdString();
    // A failed restore has to hand the book back open, not merely leave its file in place.
    ASSERT_TRUE(f.books.book.IsOpen());
    EXPECT_EQ(f.books.book.GetLastRegisterAcct(), QStringLiteral("原样"));
    QDir(path + QStringLiteral(".~copy")).removeRecursively();
}

TEST_F(BookDialogsTest, TheBackupDialogChecksItsFilesThenBacksUpAndStaysOpen)
{
    const QString path = OpenInShell();
    f.books.settings.SetDefaultDB(path);
    TBackupBookFm form;
    form.show();
    const QString proposed = f.books.book.GetBackupFileName(path);
    EXPECT_EQ(form.edDBookName->text(), proposed);
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("家庭_") + QDate::currentDate().toString(u"yyyy-MM-dd") + ".tb1k"));

    // The same path in capitals still counts as the source, so the comparison ignores case. This
    // matters where two spellings name one file.
    TypeOver(form.edDBookName, path.toUpper());
    Click(form.BtnOk);
    EXPECT_TRUE(Shown(QStringLiteral("备份文件和源文件不能相同！")));
    // The target still holds the source's path from above, yet the box names the absent book.
    TypeOver(form.edSBookName, QStringLiteral("/no/such.tb1"));
    Click(form.BtnOk);
    EXPECT_TRUE(Shown(QStringLiteral("账薄 /no/such.tb1 不存在！")));
    // Neither refused attempt may have written anything.
    EXPECT_TRUE(Backups().isEmpty());

    // Choosing a source proposes that source's backup name.
    const QString other = f.books.createBook(QStringLiteral("旧账"));
    SetFileChooser([other](QWidget *, const TFileChoice &) { return other; });
    Click(form.BtnSBrowse);
    EXPECT_EQ(form.edDBookName->text(), f.books.book.GetBackupFileName(other));
    // Cleared so that the success must be the single box of the next click.
    f.books.ui.boxes.clear();
    Click(form.BtnOk);
    EXPECT_EQ(Boxes(), QStringList{QStringLiteral("备份成功！")});
    EXPECT_EQ(Backups(), QStringList{QFileInfo(f.books.book.GetBackupFileName(other)).fileName()});
    // The dialog stays open after a success, so callers that wait for it have to close it
    // themselves.
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.BtnOk->isEnabled());
}

// --- 账薄恢复 -------------------------------------------------------------------------------------

TEST_F(BookDialogsTest, ARestoredBackupReplacesTheOpenBookWhichOpensAgain)
{
    const QString path = OpenInShell();
    // The marker differs before and after the backup, so its value tells which state is open: 备份前
    // comes from the backup, 备份后 from the live book.
    f.books.book.SetLastRegisterAcct(QStringLiteral("备份前"));
    ASSERT_TRUE(f.books.book.BackupBook(QString(), QString(), true));
    f.books.book.SetLastRegisterAcct(QStringLiteral("备份后"));

    TRestoreBookFm form;
    form.show();
    ASSERT_EQ(listed(form.lbBookList).size(), 1);
    EXPECT_EQ(form.lbBookList->currentRow(), 0);
    // Answering no must leave the live book as it is.
    f.books.ui.boxAnswers = {IDNO};
    Click(form.BtnRestore);
    EXPECT_EQ(f.books.book.GetLastRegisterAcct(), QStringLiteral("备份后"));

    f.books.ui.boxes.clear();
    f.books.ui.boxAnswers = {IDYES};
    Click(form.BtnRestore);
    ASSERT_TRUE(f.books.book.IsOpen());
    // The backup's content goes into the file of the open book; the book does not move to the
    // backup's path.
    EXPECT_EQ(f.books.book.BookFile, path);
    EXPECT_EQ(f.books.book.GetLastRegisterAcct(), QStringLiteral("备份前"));
    EXPECT_EQ(Boxes().size(), 2); // the question, then the success
    EXPECT_TRUE(Boxes().value(1).endsWith(QStringLiteral(" 恢复成功！")));
}

TEST_F(BookDialogsTest, ADamagedOrForeignBackupNeverReplacesTheBook)
{
    OpenInShell();
    f.books.book.SetLastRegisterAcct(QStringLiteral("原样"));
    QTemporaryDir dir;
    const QString junk = dir.filePath(QStringLiteral("坏.tb1k"));
    // 4,096 bytes of "x" lack the header that an SQLite file begins with.
    TempRoot::writeBytes(junk, QByteArray(4096, 'x'));
    SetFileChooser([junk](QWidget *, const TFileChoice &) { return junk; });

    TRestoreBookFm form;
    form.show();
    EXPECT_FALSE(form.BtnRestore->isEnabled()); // an empty backup folder
    // The yes is ready in case the question comes; the single box below shows that it was not
    // asked.
    f.books.ui.boxAnswers = {IDYES};
    Click(form.btnOther);
    // The file is checked before the user is asked to give up the open book.
    ASSERT_EQ(Boxes().size(), 1);
    EXPECT_TRUE(Boxes().front().contains(QStringLiteral("不能恢复")));
    ASSERT_TRUE(f.books.book.IsOpen());
    EXPECT_EQ(f.books.book.GetLastRegisterAcct(), QStringLiteral("原样"));

    // Without an open book there is nothing to restore into.
    f.ctrl->UnloadBook();
    f.books.ui.boxes.clear();
    // Names its source file, as no book is open at this point.
    ASSERT_TRUE(f.books.book.BackupBook(f.books.dataFile(QStringLiteral("家庭.tb1")), dir.filePath(QStringLiteral("好.tb1k")), true));
    SetFileChooser([&dir](QWidget *, const TFileChoice &) { return dir.filePath(QStringLiteral("好.tb1k")); });
    Click(form.btnOther);
    EXPECT_EQ(Boxes(), QStringList{QStringLiteral("请打开一个账薄!")});
}

TEST_F(BookDialogsTest, ABackupThatWouldNotOpenIsRefusedWithTheOpeningsCause)
{
    const QString path = OpenInShell();
    f.books.book.SetLastRegisterAcct(QStringLiteral("原样"));
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("好.tb1k"));
    ASSERT_TRUE(f.books.book.BackupBook(QString(), good, true));
    // Each case is a sound backup changed by one SQL step: a newer version number, no version row,
    // and a view in place of a table. The restore must give the same cause and number as opening
    // such a file would.
    const struct {
        const char *name;
        const char *sql;
        QString cause; // the opening's own words for such a file
        const char *id;
    } cases[] = {
        {"新版.tb1k", "update TBSystem set SysValue='5.0' where ID=0", QStringLiteral("您打开的账薄的版本是5.0，请用相应版本的软件打开！"),
         "01317"},
        {"无版本.tb1k", "delete from TBSystem where ID=0", QStringLiteral("无法识别的版本！"), "01316"},
        {"视图.tb1k", "alter table TBStatement rename to Lines0; create view TBStatement as select * from Lines0",
         QStringLiteral("不能打开账簿：文件格式不对！"), "01315"},
    };
    TRestoreBookFm form;
    form.show();
    for (const auto &c : cases) {
        const QString backup = dir.filePath(QString::fromUtf8(c.name));
        // Each case starts from a fresh copy, so the changes do not add up.
        ASSERT_TRUE(QFile::copy(good, backup));
        sqlite3 *db = nullptr;
        // A plain connection changes the copy without passing through the program's own checks.
        ASSERT_EQ(sqlite3_open(QFile::encodeName(backup).constData(), &db), SQLITE_OK);
        // An EXPECT and not an ASSERT, so that the connection is closed in any case before the
        // dialog reads the file.
        EXPECT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
        SetFileChooser([backup](QWidget *, const TFileChoice &) { return backup; });
        f.books.ui.boxes.clear();
        f.books.ui.boxAnswers = {IDYES};
        Click(form.btnOther);
        // Refused before the user is asked to give the book up.
        ASSERT_EQ(Boxes().size(), 1) << c.name;
        // The number stands at the front and the cause at the end; the text between them is not
        // compared.
        EXPECT_TRUE(Boxes().front().startsWith(QStringLiteral("错误编号：") + QLatin1String(c.id))) << Boxes().front().toStdString();
        EXPECT_TRUE(Boxes().front().endsWith(QStringLiteral("备份账薄 %1 不能恢复！\n%2").arg(QString::fromUtf8(c.name), c.cause)))
            << Boxes().front().toStdString();
        ASSERT_TRUE(f.books.book.IsOpen());
        EXPECT_EQ(f.books.book.BookFile, path);
        EXPECT_EQ(f.books.book.GetLastRegisterAcct(), QStringLiteral("原样"));
    }
}

// --- 密码设置 -------------------------------------------------------------------------------------

TEST_F(BookDialogsTest, APasswordIsConfirmedStoredAsTypedAndRemovedByEmptyFields)
{
    // Without an open book the entry function throws and shows no dialog.
    EXPECT_THROW(ShowPasswordDialog(), Exception);
    const QString path = OpenInShell();
    {
        TPwdChangeFm form;
        form.show();
        // There is no password yet, so no old one can be asked for.
        EXPECT_FALSE(form.edOld->isEnabled());
        TypeOver(form.edNew1, QStringLiteral("abc1"));
        TypeOver(form.edNew2, QStringLiteral("abc2"));
        Click(form.BtnOk);
        EXPECT_EQ(Boxes(), QStringList{QStringLiteral("确认新密码和新密码不同！")});
        // Checked after each refusal: a password that is turned down must not be stored, not even
        // in part.
        EXPECT_TRUE(f.books.book.GetPasswordHash().isEmpty());

        // Blanks around a password could not be typed back at the prompt the same way.
        f.books.ui.boxes.clear();
        TypeOver(form.edNew1, QStringLiteral(" abc "));
        TypeOver(form.edNew2, QStringLiteral(" abc "));
        Click(form.BtnOk);
        EXPECT_EQ(Boxes(), QStringList{QStringLiteral("密码的开头和结尾不能是空格！")});
        EXPECT_TRUE(f.books.book.GetPasswordHash().isEmpty());

        // A character without a GBK form could never be told apart from "?" by the prompt.
        f.books.ui.boxes.clear();
        TypeOver(form.edNew1, QStringLiteral("ab😀"));
        TypeOver(form.edNew2, QStringLiteral("ab😀"));
        Click(form.BtnOk);
        EXPECT_EQ(Boxes(), QStringList{QString::fromUtf16(TBook::PasswordCharsRefused)});
        EXPECT_TRUE(f.books.book.GetPasswordHash().isEmpty());

        f.books.ui.boxes.clear();
        TypeOver(form.edNew1, QStringLiteral("Ab12"));
        TypeOver(form.edNew2, QStringLiteral("Ab12"));
        Click(form.BtnOk);
        EXPECT_EQ(Boxes(), QStringList{QStringLiteral("密码修改成功！")});
        EXPECT_FALSE(form.isVisible());
    }
    // The book now asks for it when it opens.
    f.ctrl->UnloadBook();
    // The answer has to be queued before LoadBook(), which prompts while it runs.
    f.books.ui.passwordAnswers = {QStringLiteral("Ab12")};
    ASSERT_TRUE(f.ctrl->LoadBook(path, false));
    EXPECT_EQ(f.books.ui.promptedBooks.size(), 1);

    f.books.ui.boxes.clear();
    TPwdChangeFm form;
    // Opened as the active window, since the focus in the old password field is checked.
    Open(form);
    EXPECT_TRUE(form.edOld->isEnabled());
    EXPECT_TRUE(form.edOld->hasFocus());
    // One try short of the limit, so the dialog is still open. "ab12" differs from "Ab12" by case
    // alone and must count as wrong.
    for (int i = 0; i < TPwdChangeFm::MaxWrongTries - 1; ++i) {
        TypeOver(form.edOld, QStringLiteral("ab12"));
        Click(form.BtnOk);
    }
    EXPECT_EQ(Boxes(), QStringList(TPwdChangeFm::MaxWrongTries - 1, QStringLiteral("旧密码不正确！")));
    // The right old password with both new fields left empty removes the password.
    TypeOver(form.edOld, QStringLiteral("Ab12"));
    // Wrong tries before it do not spoil the right one, as long as the limit was not reached.
    Click(form.BtnOk);
    EXPECT_TRUE(f.books.book.GetPasswordHash().isEmpty());

    TPwdChangeFm after;
    after.show();
    EXPECT_FALSE(after.edOld->isEnabled());
}

TEST_F(BookDialogsTest, TheSixthWrongOldPasswordClosesTheDialog)
{
    OpenInShell();
    ASSERT_TRUE(f.books.book.SetPassword(QStringLiteral("secret")));
    TPwdChangeFm form;
    form.show();
    // The new fields are empty throughout. With the right old password that would remove the
    // password, so a wrong one must end here without touching it.
    for (int i = 0; i < TPwdChangeFm::MaxWrongTries; ++i) {
        TypeOver(form.edOld, QStringLiteral("wrong"));
        Click(form.BtnOk);
    }
    EXPECT_EQ(Boxes().last(), QStringLiteral("密码校验失败！"));
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(f.books.book.CheckPassword(QStringLiteral("secret")));
}

// --- 账薄整理 -------------------------------------------------------------------------------------

TEST_F(BookDialogsTest, CompactionGoesOnWhenTodaysBackupIsKeptAndStopsWhenTheBackupFails)
{
    const QString path = OpenInShell();
    f.books.settings.SetDefaultDB(path);
    const QString today = f.books.book.GetBackupFileName(path);
    {
        // The backup fails: its copy cannot take its name. Nothing is compacted, and the cause names
        // the backup folder.
        QDir().mkpath(today + QStringLiteral(".~copy/keep"));
        // The folder made above blocks the copy's name, so the backup before the compaction cannot
        // be written.
        TCompactBookFm form;
        Open(form);
        EXPECT_EQ(form.edBookName->text(), path);
        EXPECT_TRUE(form.chkBackup->isChecked());
        f.books.ui.boxes.clear();
        Click(form.BtnOk);
        ASSERT_EQ(Boxes().size(), 1);
        EXPECT_TRUE(Boxes().front().startsWith(QStringLiteral("整理前的备份没有完成，账薄没有整理。")));
        EXPECT_TRUE(Boxes().front().contains(QDir::toNativeSeparators(f.books.settings.BackupPath()))) << Boxes().front().toStdString();
        EXPECT_TRUE(form.isVisible());
        QDir(today + QStringLiteral(".~copy")).removeRecursively();
    }
    // Today's backup now has the name the dialog will propose, which brings up the question about
    // overwriting.
    ASSERT_TRUE(f.books.book.BackupBook(QString(), QString(), true)); // today's backup exists
    // The bytes are kept to prove that the declined overwrite left the file alone.
    const QByteArray kept = TempRoot::readBytes(today);
    f.books.book.SetLastRegisterAcct(QStringLiteral("备份后"));

    TCompactBookFm form;
    Open(form);
    f.books.ui.boxes.clear();
    f.books.ui.boxAnswers = {IDNO}; // today's backup is kept as it is
    Click(form.BtnOk);
    // The question and then the success: a no to overwriting keeps the old backup and does not
    // cancel the compaction.
    EXPECT_EQ(Boxes().size(), 2);
    EXPECT_TRUE(Shown(QStringLiteral("已经存在，是否覆盖？")));
    EXPECT_EQ(Boxes().value(1), QStringLiteral("账薄整理成功！"));
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(TempRoot::readBytes(today), kept);
    ASSERT_TRUE(f.books.book.IsOpen());
    // The marker was set after the backup, so finding it shows that the compacted file is the live
    // book and not the backup.
    EXPECT_EQ(f.books.book.GetLastRegisterAcct(), QStringLiteral("备份后"));

    TCompactBookFm unchecked;
    Open(unchecked);
    f.books.ui.boxes.clear();
    // Clicks near the left edge, where the box itself is. The middle of a check box wider than its
    // text would not toggle it.
    QTest::mouseClick(unchecked.chkBackup, Qt::LeftButton, {}, QPoint(6, unchecked.chkBackup->height() / 2));
    ASSERT_FALSE(unchecked.chkBackup->isChecked());
    Click(unchecked.BtnOk);
    // A single box: without the backup there is no question about an existing file.
    EXPECT_EQ(Boxes(), QStringList{QStringLiteral("账薄整理成功！")});
    EXPECT_FALSE(unchecked.isVisible());
    EXPECT_TRUE(f.books.book.IsOpen());

    TCompactBookFm missing;
    missing.show();
    TypeOver(missing.edBookName, QStringLiteral("/no/such.tb1"));
    Click(missing.BtnOk);
    EXPECT_TRUE(Shown(QStringLiteral("账薄整理失败：账薄 /no/such.tb1 不存在！")));
}

// --- From the main window's menu ------------------------------------------------------------------

TEST(BookDialogsFlow, TheFileMenuBacksUpRestoresAndSetsAPasswordOnTheOpenBook)
{
    MainFormFixture f;
    // Without services set, the menu opens the real dialogs. The fixture's services are set again
    // at the end, before the fixture is destroyed.
    SetShellServices(nullptr); // the shell's own dialogs
    const QString path = f.OpenBook();
    f.books.settings.SetDefaultDB(path);
    // The ASSERT leaves the lambda when no action has that name, so trigger() is not called
    // through a null pointer.
    const auto trigger = [&f](const char *name) {
        QAction *action = f.form->Action(QLatin1String(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    };

    f.books.book.SetLastRegisterAcct(QStringLiteral("备份前"));
    WhenModal([](QWidget *w) {
        auto *dialog = qobject_cast<TBackupBookFm *>(w);
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->BtnOk, Qt::LeftButton);
        // The backup dialog stays open after its success, so it has to be closed here or the menu
        // action would not return.
        QTest::mouseClick(dialog->BtnCancel, Qt::LeftButton);
    });
    trigger("dxBBBackup");
    const QString backup = f.books.book.GetBackupFileName(path);
    ASSERT_TRUE(QFileInfo::exists(backup));

    f.books.book.SetLastRegisterAcct(QStringLiteral("备份后"));
    f.books.ui.boxAnswers = {IDYES};
    WhenModal([](QWidget *w) {
        auto *dialog = qobject_cast<TRestoreBookFm *>(w);
        ASSERT_NE(dialog, nullptr);
        // One click is enough: after a successful restore the dialog closes by itself.
        QTest::mouseClick(dialog->BtnRestore, Qt::LeftButton);
    });
    trigger("dxBBRestore");
    ASSERT_TRUE(f.books.book.IsOpen());
    EXPECT_EQ(f.books.book.GetLastRegisterAcct(), QStringLiteral("备份前"));

    WhenModal([](QWidget *w) {
        auto *dialog = qobject_cast<TPwdChangeFm *>(w);
        ASSERT_NE(dialog, nullptr);
        QTest::keyClicks(dialog->edNew1, QStringLiteral("pw42"));
        QTest::keyClicks(dialog->edNew2, QStringLiteral("pw42"));
        QTest::mouseClick(dialog->BtnOk, Qt::LeftButton);
    });
    trigger("dxBBPassword");
    // Asks the open book, so the password has been stored in it and not just accepted by the
    // dialog.
    EXPECT_TRUE(f.books.book.CheckPassword(QStringLiteral("pw42")));
    SetShellServices(&f.services);
}

// --- 账簿结算 -------------------------------------------------------------------------------------

namespace {

// Each account and trade object with its amount and cost over the whole book.
QStringList pairTotals()
{
    QStringList rows;
    TLbQuery q;
    // The fixed order makes two lists comparable as they are, and sums per pair stay equal when a
    // settlement replaces many lines by one. Lines without an account are left out.
    q.OpenSQL(QStringLiteral("select AcctID, TransObjectID, sum(Amount) as a, sum(Cost) as c from TBStatement "
                             "where AcctID > 0 group by AcctID, TransObjectID order by AcctID, TransObjectID"));
    for (; !q.Eof(); q.Next())
        rows << QStringLiteral("%1/%2: %3 %4").arg(q.FieldByName(QStringLiteral("AcctID"))->AsString(),
                                                  q.FieldByName(QStringLiteral("TransObjectID"))->AsString(),
                                                  q.FieldByName(QStringLiteral("a"))->AsString(),
                                                  q.FieldByName(QStringLiteral("c"))->AsString());
    return rows;
}

int transactionsBefore(const QString &day)
{
    // The comparison is strict, so transactions on the day itself are not counted. Dates written
    // as yyyy-MM-dd sort as text in calendar order.
    return TLbQuery().GetSQLValue(QStringLiteral("select count(*) as n from TBTransaction where TDate < ?"), QStringLiteral("n"), {day}).toInt();
}

} // namespace

TEST_F(BookDialogsTest, ASettlementKeepsEveryBalanceAndLeavesItsBackup)
{
    // The sample book, a family's months of entries, copied so that the shipped one stays.
    const QString sample = f.books.dataFile(QStringLiteral("例子账簿.tb1"));
    const QString book = f.books.dataFile(QStringLiteral("结算试验.tb1"));
    // The settlement rewrites its book, so the test works on a copy of its own.
    ASSERT_TRUE(QFile::copy(sample, book));
    ASSERT_TRUE(f.ctrl->LoadBook(book, false));
    const QDate day = Clock::today().addMonths(-3);
    const QString dayText = day.toString(u"yyyy-MM-dd");
    // Without older transactions there would be nothing to settle and the checks below would pass
    // idly.
    ASSERT_GT(transactionsBefore(dayText), 0);
    const QStringList before = pairTotals();

    // The records to settle: one per account and trade object with lines up to the day.
    TLbQuery pairs;
    // Counts distinct pairs and not lines: three lines of one account and object up to the day
    // make one record.
    ASSERT_TRUE(pairs.OpenSQL(QStringLiteral("select count(*) from (select distinct AcctID, TransObjectID from TBStatement "
                                             "where AcctID>0 and TransDate<=?)"), {day}));
    const int records = pairs.Fields(0)->AsInteger();
    // More than one record is needed for the bar to show any counting.
    ASSERT_GT(records, 1);

    TCheckBookDlg form;
    form.show();
    // The proposed name is read before the settlement, because the file is looked up after it.
    const QString backup = form.btnBakFile->text();
    EXPECT_TRUE(backup.endsWith(QStringLiteral(" 结算备份.tb1k")));
    // What the bar shows while the settlement runs: the records settled, out of all of them.
    QList<int> counted;
    QObject::connect(form.ProgressBar, &QProgressBar::valueChanged, [&](int value) {
        // Keeps values just while the bar is visible and its maximum is the number of records, so
        // changes from setting it up or hiding it do not count.
        if (form.ProgressBar->isVisible() && form.ProgressBar->maximum() == records)
            counted << value;
    });
    form.DateEdit->setFocus();
    QTest::keyClick(form.DateEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form.DateEdit, dayText);
    EXPECT_EQ(form.DateEdit->date(), day);
    f.books.ui.boxes.clear();
    QTest::mouseClick(form.RzButtonOk, Qt::LeftButton);

    EXPECT_EQ(Boxes(), QStringList{QStringLiteral("结算成功！")});
    QList<int> expected;
    for (int done = 1; done <= records; ++done)
        expected << done;
    // Expects 1, 2, 3 up to records, with no step skipped, repeated or reported out of order.
    EXPECT_EQ(counted, expected);
    ASSERT_TRUE(f.books.book.IsOpen());
    EXPECT_EQ(pairTotals(), before);
    // Only the adjustments, dated the day before, stand before the settlement day.
    EXPECT_EQ(transactionsBefore(day.addDays(-1).toString(u"yyyy-MM-dd")), 0);
    EXPECT_GT(transactionsBefore(dayText), 0);
    EXPECT_TRUE(QFileInfo::exists(backup));
    // A backup over the book itself is refused.
    TCheckBookDlg again;
    again.show();
    again.btnBakFile->setFocus();
    // With the whole name selected, insert() replaces it and does not add to it.
    again.btnBakFile->selectAll();
    again.btnBakFile->insert(book);
    f.books.ui.boxes.clear();
    QTest::mouseClick(again.RzButtonOk, Qt::LeftButton);
    EXPECT_EQ(Boxes(), QStringList{QStringLiteral("备份文件和源文件不能相同！")});
}

namespace {

// The transactions a book file holds, read on a connection of its own.
int transactionsIn(const QString &file)
{
    sqlite3 *db = nullptr;
    // Stays -1 when the file cannot be opened or read, so a failure is not mistaken for a book
    // with no transactions.
    int count = -1;
    // Opened read-only, so a wrong path fails here and does not create an empty file.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *q = nullptr;
        if (sqlite3_prepare_v2(db, "select count(*) from TBTransaction", -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
            count = sqlite3_column_int(q, 0);
        // Finalizing a null statement does nothing, so a failed prepare needs no branch of its
        // own.
        sqlite3_finalize(q);
    }
    // SQLite wants the handle closed even when opening failed, so this stands outside the if.
    sqlite3_close(db);
    return count;
}

// Settles the open book at Day through the dialog, by keys and a click; the backup name it offered.
QString settleByDialog(const QDate &day, const std::function<void()> &clearBoxes)
{
    TCheckBookDlg form;
    form.show();
    // The name is taken before the settlement, since a later dialog offers another one.
    const QString backup = form.btnBakFile->text();
    form.DateEdit->setFocus();
    QTest::keyClick(form.DateEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form.DateEdit, day.toString(u"yyyy-MM-dd"));
    // Cleared right before the click, so the caller finds just the boxes of this settlement.
    clearBoxes();
    QTest::mouseClick(form.RzButtonOk, Qt::LeftButton);
    return backup;
}

} // namespace

// A settlement date that is no date settles nothing: no day is taken in its place, no backup is
// written, and the book's file is byte for byte as it was.
TEST_F(BookDialogsTest, ASettlementDateThatIsNoDateIsRefused)
{
    const QString book = f.books.dataFile(QStringLiteral("结算日期.tb1"));
    ASSERT_TRUE(QFile::copy(f.books.dataFile(QStringLiteral("例子账簿.tb1")), book));
    ASSERT_TRUE(f.ctrl->LoadBook(book, false));
    // Hashes the file on disk, so even a change that no query would show is noticed.
    const auto bytes = [&book] { return QCryptographicHash::hash(TempRoot::readBytes(book), QCryptographicHash::Sha256); };
    // Two days their months do not have, a thirteenth month, and no date at all.
    for (const QString &typed : {QStringLiteral("2025-02-30"), QStringLiteral("2025-06-31"), QStringLiteral("2026-13-01"), QString()}) {
        SCOPED_TRACE(typed.toStdString());
        TCheckBookDlg form;
        form.show();
        const QString backup = form.btnBakFile->text();
        const QByteArray before = bytes();
        form.DateEdit->setFocus();
        QTest::keyClick(form.DateEdit, Qt::Key_A, Qt::ControlModifier);
        // Typing an empty text would leave the selected date in place, so it is deleted instead.
        if (typed.isEmpty())
            QTest::keyClick(form.DateEdit, Qt::Key_Delete);
        else
            QTest::keyClicks(form.DateEdit, typed);
        f.books.ui.boxes.clear();
        QTest::mouseClick(form.RzButtonOk, Qt::LeftButton);
        EXPECT_EQ(Boxes(), QStringList{QStringLiteral("请输入结算日期！")});
        EXPECT_TRUE(form.isVisible());
        // The text stays as typed: neither today nor the nearest valid day is put in its place.
        EXPECT_EQ(form.DateEdit->text().trimmed(), typed);
        EXPECT_FALSE(QFileInfo::exists(backup));
        EXPECT_EQ(bytes(), before);
    }
}

// A second settlement on the same day never writes over the first one's backup, the only copy of
// what the first took away: each backup holds the book as it stood before its own settlement.
TEST_F(BookDialogsTest, TwoSettlementsOnOneDayKeepBothBackupsWhole)
{
    const QString book = f.books.dataFile(QStringLiteral("两次结算.tb1"));
    ASSERT_TRUE(QFile::copy(f.books.dataFile(QStringLiteral("例子账簿.tb1")), book));
    ASSERT_TRUE(f.ctrl->LoadBook(book, false));
    const auto clear = [this] { f.books.ui.boxes.clear(); };
    // Counted before the first settlement, which is the state the first backup has to hold.
    const int whole = TLbQuery().GetSQLValue(QStringLiteral("select count(*) as n from TBTransaction"), QStringLiteral("n")).toInt();

    const QString first = settleByDialog(Clock::today().addMonths(-4), clear);
    EXPECT_EQ(Boxes(), QStringList{QStringLiteral("结算成功！")});
    const int afterFirst = TLbQuery().GetSQLValue(QStringLiteral("select count(*) as n from TBTransaction"), QStringLiteral("n")).toInt();
    // If the first settlement changed no count, the two backups could not be told apart below.
    ASSERT_NE(afterFirst, whole);

    const QString second = settleByDialog(Clock::today().addMonths(-2), clear);
    EXPECT_EQ(Boxes(), QStringList{QStringLiteral("结算成功！")});
    ASSERT_TRUE(first.endsWith(QStringLiteral(" 结算备份.tb1k"))) << first.toStdString();
    // The number goes before the extension: "结算备份.tb1k" is followed by "结算备份(2).tb1k".
    EXPECT_EQ(second, first.chopped(int(qstrlen(".tb1k"))) + QStringLiteral("(2).tb1k"));
    // Each backup is read from its own file: the first holds the untouched book, the second the
    // book as the first settlement left it.
    EXPECT_EQ(transactionsIn(first), whole);
    EXPECT_EQ(transactionsIn(second), afterFirst);
}

// The disk fills while the settlement writes, after its backup: the box says why, and the book keeps
// every transaction and balance.
TEST_F(BookDialogsTest, ASettlementThatMeetsAFullDiskSaysWhyAndKeepsTheBook)
{
    const QString book = f.books.dataFile(QStringLiteral("满盘结算.tb1"));
    ASSERT_TRUE(QFile::copy(f.books.dataFile(QStringLiteral("例子账簿.tb1")), book));
    ASSERT_TRUE(f.ctrl->LoadBook(book, false));
    const QDate day = Clock::today().addMonths(-3);
    const QString dayText = day.toString(u"yyyy-MM-dd");
    // Count and balances are taken beforehand and must come out the same after the failure.
    const int old = transactionsBefore(dayText);
    ASSERT_GT(old, 0);
    const QStringList before = pairTotals();

    TCheckBookDlg form;
    form.show();
    // The bar is set up once the old transactions are taken out, inside the settlement's write.
    std::optional<TFileLimitHere> full;
    // The first change of the bar sets the limit, so the backup is already written and the
    // settlement's write under way. The check for an existing value keeps later changes from
    // setting it again.
    QObject::connect(form.ProgressBar, &QProgressBar::valueChanged, [&full] {
        if (!full)
            full.emplace(1000);
    });
    form.DateEdit->setFocus();
    QTest::keyClick(form.DateEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form.DateEdit, dayText);
    f.books.ui.boxes.clear();
    QTest::mouseClick(form.RzButtonOk, Qt::LeftButton);
    // Noted before reset() empties the optional. The limit is lifted before the checks, so that
    // they run without it.
    const bool limited = full.has_value();
    full.reset();
    // If the bar never moved, no limit was set and the rest would prove nothing about a full disk.
    ASSERT_TRUE(limited);

    ASSERT_EQ(Boxes().size(), 1) << Boxes().join(u'|').toStdString();
    EXPECT_TRUE(Boxes().front().endsWith(QStringLiteral("账簿结算失败，账簿保持不变。\n文件“%1”无法写入：磁盘空间已满")
                                             .arg(QDir::toNativeSeparators(book))))
        << Boxes().front().toStdString();
    EXPECT_TRUE(form.isVisible());
    // The old transactions had been taken out when the disk filled up, so their return shows that
    // the whole write was undone.
    EXPECT_EQ(transactionsBefore(dayText), old);
    EXPECT_EQ(pairTotals(), before);
}

TEST(UpgradeWindow, NamesTheVersionAndTellsItsSteps)
{
    // The title depends on the version: 4.02 is announced as a 4.0 test version, 4.05 as plain
    // 4.0.
    TUpgradeBetaBookFm beta(nullptr, QStringLiteral("旧账.tb1"), QStringLiteral("4.02"));
    EXPECT_EQ(beta.windowTitle(), QStringLiteral("正在升级4.0测试版账簿 旧账.tb1"));
    TUpgradeBetaBookFm release(nullptr, QStringLiteral("旧账.tb1"), QStringLiteral("4.05"));
    EXPECT_EQ(release.windowTitle(), QStringLiteral("正在升级4.0账簿 旧账.tb1"));
    release.SetInfo(QStringLiteral("正在导出账簿数据"));
    // SetInfo() keeps the fixed request for patience and puts the current step on a line below it.
    EXPECT_EQ(release.lblInfo->text(), QStringLiteral("此操作可能会花费较长的时间，请耐心等待...\n正在导出账簿数据"));
    // Total and steps arrive as posted messages, so they take effect once DeliverPosted() runs, in
    // the order they were posted.
    PostMessage(&release, CM_PROGRESSTOTAL, 4, 0);
    PostMessage(&release, CM_PROGRESSSTEP, 0, 0);
    DeliverPosted();
    // One step came by message and two are added here, so the bar stands at 3 of 4.
    release.StepProgress(2);
    EXPECT_EQ(release.RzProgressBar->value(), 3);
    // -1 is no step backwards, which would give 2, but sets the bar back to its start.
    release.StepProgress(-1);
    EXPECT_EQ(release.RzProgressBar->value(), 0);
}
