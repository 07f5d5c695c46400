/*
 * Tests opening, switching and closing books through the page controller, and the conversion of
 * books from older versions. A successful load leaves the bar built, the stored pages cached but
 * hidden and the home page on show; a refused or failed one must leave either the former book
 * intact or the shell locked without a book. The host's lock, title, recent list and bar are
 * compared after each outcome. For old books a fake interchange service takes the place of export
 * and import, while backup and creation work on real files.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "MainCtrlTestSupport.h"
#include "shell/OldBookUpgrade.h"
#include "store/BaseObject.h"
#include "store/BusiSetting.h"
#include "store/DBConnect.h"
#include "store/ChangeCount.h"
#include "store/MessageBox.h"
#include "store/PasswordDigest.h"
#include "store/Utils.h"
#include "store/WriteScope.h"

using namespace pages;

namespace {

// Both names hold a double quote, so a conversion that pasted them into quoted SQL text would fail
// to find the rows by name.
const QString QuotedCurrency = QStringLiteral("美\"元甲");
const QString QuotedBudget = QStringLiteral("预算\"乙");

class LoadBookTest : public ::testing::Test
{
protected:
    void SetUp() override { LastNavigation.clear(); }
    void TearDown() override
    {
        LastNavigation.clear();
        SetChangeCount(0);
    }

    bool Load(const QString &path, bool skipCheck = false) { return f.ctrl->LoadBook(path, skipCheck); }
    bool Show(const QString &className, int id = 0, int page = -1)
    {
        return f.ctrl->ShowPage(className, id, page, false);
    }
    // Searches the whole list of boxes collected so far, not just the latest, so a test that needs
    // a fresh start has to clear the list first.
    bool BoxShown(const QString &part) const
    {
        for (const auto &box : f.books.ui.boxes)
            if (box.text.contains(part))
                return true;
        return false;
    }

    CtrlFixture f;
};

} // namespace

TEST_F(LoadBookTest, LoadingABookBuildsTheBarAndShowsTheHomePage)
{
    const QString path = f.books.createBook(QStringLiteral("家庭"));
    ASSERT_TRUE(Load(path));
    EXPECT_TRUE(f.books.book.IsOpen());
    EXPECT_FALSE(f.host.locked);
    EXPECT_FALSE(f.host.bar->Lock());
    EXPECT_EQ(f.host.recent.value(0), path);
    // A book without open account pages has 15 bar entries; an open register adds one, which is
    // the 16 of the refusal test below.
    EXPECT_EQ(f.host.bar->Count(), 15);
    EXPECT_EQ(f.ctrl->CurrentPage(), f.Last(FinanceCenter));
    EXPECT_TRUE(f.Last(FinanceCenter)->isVisible());
    EXPECT_EQ(f.SelectedBar().BarNo, 1);
    EXPECT_EQ(f.host.title, ProductCaption.toString() + QStringLiteral(" - 家庭 - [我的账务中心]"));
    EXPECT_EQ(f.books.ui.busyDepth, 0);

    // The book that is open already, even spelt in another case: nothing happens.
    const int locks = f.host.lockCalls;
    CtrlTestPage *centre = f.Last(FinanceCenter);
    // The lock count and the current page were noted beforehand. Neither changes, so the load ends
    // before it locks the shell or replaces a page. The upper-case spelling shows that paths are
    // compared without case.
    EXPECT_TRUE(Load(path.toUpper()));
    EXPECT_EQ(f.host.lockCalls, locks);
    EXPECT_EQ(f.ctrl->CurrentPage(), centre);
    EXPECT_TRUE(f.books.ui.promptedBooks.isEmpty());
}

TEST_F(LoadBookTest, TheHomePageIsShownUnlessItsAccountIsGone)
{
    const QString path = f.books.createBook(QStringLiteral("家庭"));
    const QString other = f.books.createBook(QStringLiteral("公司"));
    // The home page is stored in the book, so the book has to be open while it is set. It is
    // closed again so that the load below really opens it instead of finding it open already.
    ASSERT_EQ(f.books.book.OpenBook(path, QString()), 0);
    EnsureBusiSetting().SetDefaultPage(CashRegister, 7, true);
    f.books.book.CloseBook();

    ASSERT_TRUE(Load(path));
    EXPECT_EQ(f.ctrl->CurrentPage(), f.Last(FinanceCenter)); // no account 7
    TLbQuery q;
    ASSERT_TRUE(q.ExecSQL(QStringLiteral("insert into TBStdAcct (ID, Name, AcctType) values (7, ?, 1)"),
                          {QStringLiteral("钱包")}));
    // The other book is loaded in between because loading the book that is already open does
    // nothing, and the home page would not be chosen anew.
    ASSERT_TRUE(Load(other));
    ASSERT_TRUE(Load(path));
    EXPECT_EQ(f.ctrl->CurrentPage(), f.Last(CashRegister));
    EXPECT_EQ(f.Last(CashRegister)->PageId, 7);
    EXPECT_EQ(f.SelectedBar().InnerNum, 7);
}

TEST_F(LoadBookTest, TheTitleNamesABookOutsideTheDataFolderByItsPath)
{
    const QString inData = f.books.createBook(QStringLiteral("家庭"));
    // The copy lies below the test root but outside the data folder, so the title carries its full
    // path where a book in the data folder shows just its base name.
    const QString outside = f.books.root.file(QStringLiteral("别处/外部.tb1"));
    QDir().mkpath(QFileInfo(outside).absolutePath());
    ASSERT_TRUE(QFile::copy(inData, outside));
    ASSERT_TRUE(Load(outside));
    EXPECT_EQ(f.host.title, ProductCaption.toString() + QStringLiteral(" - ") + outside + QStringLiteral(" - [我的账务中心]"));
    f.ctrl->UpdateTitle(QStringLiteral("另一页"));
    EXPECT_TRUE(f.host.title.endsWith(QStringLiteral("[另一页]")));
    ASSERT_TRUE(f.ctrl->UnloadBook());
    EXPECT_EQ(f.host.title, ProductCaption.toString());
}

TEST_F(LoadBookTest, TheOpenPagesComeBackWhenTheBookIsOpenedAgain)
{
    const QString first = f.books.createBook(QStringLiteral("家庭"));
    const QString second = f.books.createBook(QStringLiteral("公司"));
    f.Register(Calendar, QStringLiteral("日历日记"), [](CtrlTestPage &p) { p.IsPinned = true; });
    ASSERT_TRUE(Load(first));
    ASSERT_TRUE(Show(Calendar)); // pinned: not stored, and its trail entry is no closed page's
    ASSERT_TRUE(Show(CashRegister, 5, 2));
    ASSERT_TRUE(Show(CategoryList));
    // The four entries are the home page shown by the load and the three visits above.
    EXPECT_EQ(f.ctrl->Trail().Count(), 4);

    // Switching books stores the open pages in the first book and closes them, so the register and
    // its bar entry have to be gone.
    ASSERT_TRUE(Load(second));
    CtrlFixture::FlushDeletes();
    EXPECT_EQ(f.Last(CashRegister), nullptr);
    EXPECT_EQ(f.host.bar->FindBar(22, 5, false), -1);
    // The trail of the first book is gone: going back cannot reach its pages.
    EXPECT_EQ(f.ctrl->Trail().Count(), 1);
    EXPECT_FALSE(f.host.back.isEnabled());

    ASSERT_TRUE(Load(first));
    CtrlTestPage *cash = f.Last(CashRegister);
    ASSERT_NE(cash, nullptr);
    EXPECT_EQ(cash->PageId, 5);
    EXPECT_EQ(cash->SubPage, 2);
    // The restored register waits hidden in the cache; the page on show is the home page.
    EXPECT_FALSE(cash->isVisible());
    EXPECT_NE(f.host.bar->FindBar(22, 5, false), -1);
    ASSERT_NE(f.Last(CategoryList), nullptr);
    EXPECT_EQ(f.ctrl->CurrentPage(), f.Last(FinanceCenter));
    EXPECT_EQ(f.SelectedBar().BarNo, 1);
    // Three pages are cached: the home page, the register and the category list. The pinned
    // calendar was not stored, so it does not come back.
    EXPECT_EQ(f.ctrl->PageCache().Count(), 3);
    EXPECT_EQ(LastNavigation, QStringLiteral("TCashRegisterFm|5"));

    // Without "KeepOpenWindows" nothing comes back.
    f.books.settings.SetKeepOpenWindows(false);
    // With the setting off, the one page cached at the end is the home page.
    ASSERT_TRUE(Load(second));
    ASSERT_TRUE(Load(first));
    EXPECT_EQ(f.ctrl->PageCache().Count(), 1);
}

TEST_F(LoadBookTest, APageThatRefusesToCloseKeepsItsBookOpen)
{
    const QString first = f.books.createBook(QStringLiteral("家庭"));
    const QString second = f.books.createBook(QStringLiteral("公司"));
    ASSERT_TRUE(Load(first));
    ASSERT_TRUE(Show(CashRegister, 5));
    // The refusal has to stop both the switch and the plain close before anything changes: two
    // pages stay cached, the bar keeps its 16 entries, the shell is unlocked and the recent list
    // still begins with the first book.
    f.Current()->AskCloseAnswer = 1;

    EXPECT_FALSE(Load(second));
    EXPECT_FALSE(f.ctrl->UnloadBook());
    EXPECT_TRUE(f.books.book.IsOpen());
    EXPECT_EQ(QFileInfo(f.books.book.BookFile).fileName(), QStringLiteral("家庭.tb1"));
    EXPECT_EQ(f.ctrl->CurrentPage(), f.Last(CashRegister));
    EXPECT_EQ(f.ctrl->PageCache().Count(), 2);
    EXPECT_FALSE(f.host.locked);
    EXPECT_FALSE(f.host.bar->Lock());
    EXPECT_EQ(f.host.bar->Count(), 16);
    EXPECT_EQ(f.host.recent.value(0), first);

    // A forced close does not ask.
    EXPECT_TRUE(f.ctrl->UnloadBook(true));
    EXPECT_FALSE(f.books.book.IsOpen());
    EXPECT_TRUE(f.host.locked);
    EXPECT_EQ(f.host.bar->Count(), 0);
    EXPECT_EQ(f.ctrl->Trail().Count(), 0);
}

// The book's file deleted while it is open with pages: the save that finds it so keeps the book in
// a new file, then the shell closes the pages and the book, as a forced close does.
TEST_F(LoadBookTest, ABookDeletedWhileOpenIsKeptAndClosedWithItsPages)
{
    const QString path = f.books.createBook(QStringLiteral("家庭"));
    ASSERT_TRUE(Load(path));
    ASSERT_TRUE(Show(CashRegister, 5));
    // The snapshot of the open book has to be there before its file is deleted.
    f.books.book.TempBookReady(true);
    ASSERT_TRUE(QFile::remove(path));
    {
        // The block ends the write scope before events are processed. The commit is tried only if
        // the insert succeeded, so it does not matter which of the two finds the file gone; they
        // just must not both succeed.
        WriteScope scope;
        EXPECT_FALSE(TLbQuery().ExecSQL(QStringLiteral("insert into TBDiary (Content, TheDate) values ('x', '2006-03-08')"))
                     && scope.commit());
    }
    // The pages are closed while events run, and their deletes are flushed after that; in the
    // other order the register could still exist when it is looked up.
    QCoreApplication::processEvents();
    CtrlFixture::FlushDeletes();
    EXPECT_TRUE(BoxShown(QStringLiteral("账簿文件已被删除")));
    EXPECT_FALSE(BoxShown(QStringLiteral("数据库不存在")));
    EXPECT_FALSE(f.books.book.IsOpen());
    EXPECT_EQ(f.Last(CashRegister), nullptr);
    EXPECT_TRUE(f.host.locked);
    EXPECT_EQ(f.host.bar->Count(), 0);
    // The data is kept under the old name with 恢复 appended, and the deleted file is not created
    // again.
    EXPECT_TRUE(QFileInfo::exists(f.books.dataFile(QStringLiteral("家庭_恢复.tb1"))));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(LoadBookTest, AFailedCheckLeavesTheOpenBookInTheShell)
{
    const QString path = f.books.createBook(QStringLiteral("家庭"));
    ASSERT_TRUE(Load(path));
    const int clears = f.host.recentMarkClears;
    // A missing file is caught by the check, before the open book is touched. The shell therefore
    // stays as it was, apart from the mark in the recent list being cleared again.
    EXPECT_FALSE(Load(f.books.dataFile(QStringLiteral("没有.tb1"))));
    EXPECT_TRUE(BoxShown(QStringLiteral("不存在")));
    EXPECT_TRUE(f.books.book.IsOpen());
    EXPECT_FALSE(f.host.locked);
    EXPECT_GT(f.host.recentMarkClears, clears);
    EXPECT_EQ(f.host.recent.value(0), path);
    EXPECT_EQ(f.ctrl->CurrentPage(), f.Last(FinanceCenter));
}

TEST_F(LoadBookTest, ABookThatFailsToOpenLeavesTheShellLockedWithoutABook)
{
    const QString path = f.books.createBook(QStringLiteral("家庭"));
    ASSERT_TRUE(Load(path));
    // Passing true skips the check that stopped the load in the test above, so the missing file is
    // noticed only when it is opened. By then the former book is closed, and the shell ends
    // locked, with an empty bar and no page.
    EXPECT_FALSE(Load(f.books.dataFile(QStringLiteral("没有.tb1")), true));
    EXPECT_TRUE(BoxShown(QStringLiteral("错误编号：00001")));
    EXPECT_TRUE(BoxShown(QStringLiteral("不能打开账簿：")));
    EXPECT_FALSE(f.books.book.IsOpen());
    EXPECT_TRUE(f.host.locked);
    EXPECT_EQ(f.host.bar->Count(), 0);
    EXPECT_FALSE(f.host.bar->Lock());
    EXPECT_EQ(f.ctrl->CurrentPage(), nullptr);
    EXPECT_EQ(f.books.ui.busyDepth, 0);
}

// --- Books of versions below 4.06 ------------------------------------------------------------

namespace {

// Where the conversion is made to fail.
enum class Failure { None, Export, Backup, Create, Import };

// Installs itself as the interchange service for as long as it lives. The exporters and importers
// it hands out keep a reference to it and record in its fields what they were asked, so the fake
// has to outlive them, and the tests can read the fields after a conversion has released them.
class FakeInterchange final : public IInterchangeServices
{
public:
    class Export final : public IExport
    {
    public:
        explicit Export(FakeInterchange &owner) : m_owner(owner) {}
        void SetSourceVersion(const QString &version) override { m_owner.sourceVersion = version; }
        void SetUpgradeMode(bool on) override { m_owner.upgradeMode = on; }
        int ExportFile(const QString &fileName, QObject *progress) override
        {
            // The request is recorded before a failure is returned, so a test can tell that the
            // export was reached. Zero means success, and the small document written then is what
            // the importer reads back.
            m_owner.exportFile = fileName;
            m_owner.exportProgress = progress;
            m_owner.exportFlags = SectionFlags;
            if (m_owner.failure == Failure::Export)
                return 254;
            QFile file(fileName);
            if (!file.open(QIODevice::WriteOnly))
                return 254;
            file.write("<TallybookData/>");
            return 0;
        }

    private:
        FakeInterchange &m_owner;
    };

    // Stands for the data of the document: a renamed currency and two budgets.
    class Import final : public IImport
    {
    public:
        explicit Import(FakeInterchange &owner) : m_owner(owner) {}
        void ClearBook() override { m_owner.cleared = true; }
        int ImportFile(const QString &fileName, QObject *) override
        {
            // The document is read during the call because the conversion removes the file
            // afterwards. The path of the book open at this moment shows where the import goes.
            m_owner.importedFrom = TempRoot::readBytes(fileName);
            m_owner.importBook = Book()->BookFile;
            if (m_owner.failure == Failure::Import)
                return -1;
            TLbQuery q;
            // The names land on other ids than in the old book: the currency moves from 3 to 5,
            // and the budget comes second after another one, so it moves from 1 to 2. A conversion
            // that copied ids would pick the wrong rows.
            q.ExecSQL(QStringLiteral("update TBCurrency set ChineseName=? where TransObjID=5"), {QuotedCurrency});
            q.ExecSQL(QStringLiteral("insert into TBBudget (Name) values (?)"), {QStringLiteral("其他")});
            q.ExecSQL(QStringLiteral("insert into TBBudget (Name) values (?)"), {QuotedBudget});
            return 0;
        }

    private:
        FakeInterchange &m_owner;
    };

    FakeInterchange() { SetInterchangeServices(this); }
    ~FakeInterchange() override { SetInterchangeServices(nullptr); }
    std::unique_ptr<IExport> CreateExport() override { return std::make_unique<Export>(*this); }
    std::unique_ptr<IImport> CreateImport() override { return std::make_unique<Import>(*this); }
    void ExportData() override {}
    void ImportData() override {}

    Failure failure = Failure::None;
    QString sourceVersion;
    bool upgradeMode = false;
    QString exportFile;
    QObject *exportProgress = nullptr;
    uint16_t exportFlags = 0;
    bool cleared = false;
    QByteArray importedFrom;
    QString importBook;
};

class OldBookTest : public LoadBookTest
{
protected:
    // A book of an older version with a password, a home page, a base currency and a budget whose
    // names hold a double quote.
    QString MakeOldBook(const QString &version)
    {
        const QString path = f.books.createBook(QStringLiteral("旧账"));
        TBook &book = f.books.book;
        // The book is created like any other and becomes an old one only through the version
        // written to its settings, which is done last before it is closed.
        EXPECT_EQ(book.OpenBook(path, QString()), 0);
        TBusiSetting &settings = EnsureBusiSetting();
        TLbQuery q;
        q.ExecSQL(QStringLiteral("update TBCurrency set ChineseName=? where TransObjID=3"), {QuotedCurrency});
        settings.SetBaseCurrency(3);
        q.ExecSQL(QStringLiteral("insert into TBBudget (Name) values (?)"), {QuotedBudget});
        settings.SetCurBudgetID(1);
        settings.SetDefaultPage(CategoryList, 0, false);
        settings.SetPasswordHash(TBook::HashPassword(QStringLiteral("pw")));
        settings.SetVersion(version);
        book.CloseBook();
        // One password answer is queued for the prompt of the load that follows, so each call of
        // this method provides for one load.
        f.books.ui.passwordAnswers.push_back(QStringLiteral("pw"));
        return path;
    }

    // The stored version and the current budget of a book file, read on a connection of its own.
    static QString StoredVersion(const QString &path)
    {
        // Reading through a separate connection does not make the file the program's book, so it
        // starts no conversion and no password prompt and leaves the book under test alone.
        TDBConnect connection;
        connection.SetDBFile(path);
        connection.Open();
        return TBusiSetting(&connection).ReadVersionSysValue();
    }

    // The files of the book's folder that carry its name.
    static QStringList FilesBeside(const QString &path)
    {
        // Hidden files are included because the lock file begins with a dot. The filter matches
        // anywhere in the name, so 旧账 also finds "~$旧账" and ".旧账.tb1-lock"; the sorting makes the
        // list comparable as a whole.
        const QString name = QFileInfo(path).completeBaseName();
        return QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden, QDir::Name).filter(name);
    }

    FakeInterchange interchange;
};

} // namespace

TEST_F(OldBookTest, AConvertedBookKeepsItsSettingsByName)
{
    const QString path = MakeOldBook(QStringLiteral("4.05"));
    ASSERT_TRUE(Load(path));

    EXPECT_EQ(interchange.sourceVersion, QStringLiteral("4.05"));
    EXPECT_TRUE(interchange.upgradeMode);
    EXPECT_EQ(interchange.exportFlags, AllInterchangeSections);
    EXPECT_TRUE(interchange.cleared);
    EXPECT_EQ(interchange.importedFrom, QByteArray("<TallybookData/>"));
    EXPECT_NE(interchange.importBook, path); // the new book is built beside the old one
    // The document goes to a temporary folder of its own, and both the file and that folder have
    // to be gone after the conversion.
    EXPECT_FALSE(QFileInfo::exists(interchange.exportFile));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(interchange.exportFile).absolutePath()));

    TBook &book = f.books.book;
    ASSERT_TRUE(book.IsOpen());
    // Although the new book was built under another name, it ends up at the path of the old one.
    EXPECT_EQ(book.BookFile, path);
    EXPECT_EQ(book.GetBookVersion(), QStringLiteral("4.1"));
    TBusiSetting &settings = *BusiSetting();
    EXPECT_TRUE(book.CheckPassword(QStringLiteral("pw")));
    EXPECT_TRUE(PasswordDigest::Matches(QStringLiteral("pw"), settings.GetPasswordHash()));
    // The old ids were 3 and 1. The same names sit at 5 and 2 in the imported data, and the
    // settings have to follow the names.
    EXPECT_EQ(settings.GetBaseCurrency(), 5);
    EXPECT_EQ(settings.BaseCurrencyName(), QuotedCurrency);
    EXPECT_EQ(settings.GetCurBudgetID(), 2);
    QString home;
    int homeId = -1;
    bool isRegister = true;
    ASSERT_TRUE(settings.GetDefaultPage(home, homeId, isRegister));
    EXPECT_EQ(home, CategoryList);
    EXPECT_EQ(f.ctrl->CurrentPage(), f.Last(CategoryList));

    const QString backup = book.GetBackupFileName(path);
    EXPECT_TRUE(QFileInfo::exists(backup));
    // The backup still says 4.05, so it holds the old book and not the converted one.
    EXPECT_EQ(StoredVersion(backup), QStringLiteral("4.05"));
    EXPECT_TRUE(BoxShown(QStringLiteral("账簿升级完成！")));
    EXPECT_FALSE(f.host.progressOpen);
    EXPECT_EQ(f.host.progressBook, QStringLiteral("旧账.tb1"));
    EXPECT_TRUE(f.host.windowEnabled);
    // The snapshot is one of the files expected in the listing below, so it has to be ready first.
    ASSERT_TRUE(book.TempBookReady(true));
    // The open book: its snapshot and this program's open-book lock.
    EXPECT_EQ(FilesBeside(path), QStringList({QStringLiteral(".旧账.tb1-lock"), QStringLiteral("~$旧账"), QStringLiteral("旧账.tb1")}));
}

TEST_F(OldBookTest, ABetaBookIsBackedUpUnderTheBetaName)
{
    const QString path = MakeOldBook(QStringLiteral("4.03"));
    ASSERT_TRUE(Load(path));
    QString backup = f.books.book.GetBackupFileName(path);
    // Five characters are the length of ".tb1k". The ending is cut off and comes back after the
    // label that marks a beta book.
    backup.chop(5);
    backup += QStringLiteral(" 测试版账簿.tb1k");
    EXPECT_TRUE(QFileInfo::exists(backup)) << backup.toStdString();
    EXPECT_FALSE(QFileInfo::exists(f.books.book.GetBackupFileName(path)));
    // Version 4.04 gets the beta name just as 4.03 does, while 4.05 in the test above was saved
    // under the regular one.
    EXPECT_EQ(TOldBookUpgrade::BackupNameFor(f.books.book, path, QStringLiteral("4.04")), backup);
}

TEST_F(OldBookTest, AFailedConversionLeavesTheOldBookAsItWas)
{
    for (Failure failure : {Failure::Export, Failure::Backup, Failure::Create, Failure::Import}) {
        SCOPED_TRACE(int(failure));
        const QString path = MakeOldBook(QStringLiteral("4.05"));
        // The backup folder and the template are changed in some rounds, so their values are kept
        // here and put back at the end; otherwise one round's obstacle would make the next fail at
        // the wrong stage.
        const QString backupFolder = f.books.settings.BackupPath();
        const QString templateFile = f.books.book.TemplateFile;
        interchange.failure = failure;
        if (failure == Failure::Backup) {
            // The backup folder cannot be made: a file stands where it should be.
            f.books.settings.SetBackupPath(f.books.root.file(QStringLiteral("不是目录/备份")));
            TempRoot::writeBytes(f.books.root.file(QStringLiteral("不是目录")), "x");
        }
        // A new book is made from the template, so pointing to a missing one makes the creation
        // fail.
        if (failure == Failure::Create)
            f.books.book.TemplateFile = f.books.root.file(QStringLiteral("没有模板"));
        // The boxes and recorded paths of the previous round are cleared, because the checks below
        // take an empty path to mean that a stage was not reached.
        f.books.ui.boxes.clear();
        interchange.exportFile.clear();
        interchange.importBook.clear();
        const QString backup = f.books.book.GetBackupFileName(path);
        // A backup left by an earlier round would look like one made in this round. The name is
        // asked for only after the backup folder has been set.
        QFile::remove(backup);

        EXPECT_FALSE(Load(path));
        // Each failure struck where it was meant to.
        EXPECT_FALSE(interchange.exportFile.isEmpty());
        // The stages run as export, backup, creation, import. A backup therefore exists only when
        // a later stage failed, and a book is recorded by the importer only when the import itself
        // was reached.
        EXPECT_EQ(QFileInfo::exists(backup), failure == Failure::Create || failure == Failure::Import);
        EXPECT_EQ(interchange.importBook.isEmpty(), failure != Failure::Import);
        EXPECT_TRUE(BoxShown(QStringLiteral("账簿升级失败！")));
        EXPECT_TRUE(BoxShown(QStringLiteral("00002")));
        EXPECT_FALSE(f.books.book.IsOpen());
        EXPECT_TRUE(f.host.locked);
        EXPECT_TRUE(f.host.windowEnabled);
        EXPECT_FALSE(f.host.progressOpen);
        EXPECT_EQ(StoredVersion(path), QStringLiteral("4.05"));
        // The old book stands alone in its folder: no half-built new book, lock file or snapshot
        // is left beside it.
        EXPECT_EQ(FilesBeside(path), QStringList({QStringLiteral("旧账.tb1")}));
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(interchange.exportFile).absolutePath()));
        EXPECT_EQ(f.books.settings.DefaultDB(), path);

        // Undoes this round's obstacles, including the file that stood in the way of the backup
        // folder. Password answers still queued are dropped, so the next round starts with just
        // the one that MakeOldBook adds.
        f.books.settings.SetBackupPath(backupFolder);
        f.books.book.TemplateFile = templateFile;
        QFile::remove(f.books.root.file(QStringLiteral("不是目录")));
        f.books.ui.passwordAnswers.clear();
    }
}
