/*
 * Converts an opened book below version 4.06 by exporting its data, building a fresh book beside
 * it and importing the data there. Run decides whether this is needed, shows the progress window
 * and turns any false result or exception from Convert into Fail. Convert's steps depend on their
 * order: Keep and Export read the old book while it is open, Backup needs it closed, and the later
 * steps work on the new book through the same m_book. m_newFile names the unfinished book and
 * tells Fail what to delete.
 */
#include "shell/OldBookUpgrade.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "shell/InterchangeServices.h"
#include "shell/MainCtrl.h"
#include "shell/MainHost.h"
#include "store/BaseObject.h"
#include "store/Book.h"
#include "store/BookUpgrade.h"
#include "store/BusiSetting.h"
#include "store/DBConnect.h"
#include "store/MessageBox.h"
#include "store/Settings.h"
#include "store/platform/AtomicFile.h"
#include "store/platform/Folders.h"

namespace {

// The export's file name inside the run's private folder.
const QString ExportFileName = QStringLiteral("~FQ265C.TMP");
// On the scale of versionNumber: 4.06 × 10000 = 40600, while 4.05 gives 40500 and is converted.
constexpr int ConvertBelow = 40600;

// A version text as a number × 10000; a text that is no number counts as 4.06.
int versionNumber(const QString &version)
{
    // A version text that cannot be parsed makes BookVersionX10000 throw. The fallback equals the
    // threshold, so Run's >= test leaves such a book unconverted.
    try {
        return BookVersionX10000(version);
    } catch (const std::exception &) {
        return ConvertBelow;
    }
}

// SQLite keeps these side files under the database's full name plus a suffix. They go together
// with a discarded book, so that none is left to be matched with a later file of that name.
void removeJournals(const QString &file)
{
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
}

// A name beside the book that no file carries yet.
QString freeSiblingName(const QString &bookFile)
{
    const QFileInfo info(bookFile);
    // Tries ~upgrade1, ~upgrade2 and so on. A name whose "-journal" file exists is passed over
    // too, because SQLite could take a leftover journal as belonging to the new database.
    for (int n = 1;; ++n) {
        const QString name = PathJoin(info.absolutePath(), QStringLiteral("%1.~upgrade%2%3")
                                                               .arg(info.completeBaseName())
                                                               .arg(n)
                                                               .arg(QLatin1String(TBook::DefaultExt)));
        if (!QFileInfo::exists(name) && !QFileInfo::exists(name + QStringLiteral("-journal")))
            return name;
    }
}

// The id of the first row whose text column equals a name; fallback when there is none.
int idOfName(const QString &sql, const QString &column, const QString &name, int fallback)
{
    if (name.isEmpty())
        return fallback;
    TLbQuery query;
    // Text that is not an integer, such as the result of a lookup without a match, clears isNumber
    // and selects the fallback.
    bool isNumber = false;
    const int id = query.GetSQLValue(sql, column, {name}).toInt(&isNumber);
    return isNumber ? id : fallback;
}

} // namespace

TOldBookUpgrade::TOldBookUpgrade(TMainCtrl &ctrl, IMainHost &host, TBook &book)
    : m_ctrl(ctrl), m_host(host), m_book(book)
{
}

QString TOldBookUpgrade::BackupNameFor(const TBook &book, const QString &bookFile, const QString &version)
{
    QString name = book.GetBackupFileName(bookFile);
    // The extension is cut off and added again so that the mark stands before it and the file
    // keeps its type.
    if (version.trimmed() != QLatin1String("4.05")) {
        name.chop(qsizetype(qstrlen(TBook::BackupExt)));
        name += QStringLiteral(" 测试版账簿") + QLatin1String(TBook::BackupExt);
    }
    return name;
}

bool TOldBookUpgrade::Run()
{
    m_bookFile = m_book.BookFile;
    m_version = m_book.GetBookVersion().trimmed();
    if (versionNumber(m_version) >= ConvertBelow)
        return true;

    bool converted = false;
    QTemporaryDir folder; // private to the user (0700): nobody else can plant or read the export
    if (folder.isValid()) {
        std::unique_ptr<IUpgradeProgress> progress = m_host.ShowUpgradeProgress(QFileInfo(m_bookFile).fileName());
        m_progress = progress.get();
        m_host.SetWindowEnabled(false);
        // Exceptions end here as a failed conversion, so the window is enabled again and Fail
        // still runs.
        try {
            converted = Convert(folder.filePath(ExportFileName));
        } catch (const std::exception &) {
            converted = false;
        }
        // Cleared before the window is destroyed, since Status and ProgressWindow test this
        // pointer before using it.
        m_progress = nullptr;
        progress.reset();
        m_host.SetWindowEnabled(true);
    }
    // The export is deleted before a message box can hold up the run.
    folder.remove();
    if (!converted) {
        Fail();
        return false;
    }
    ShowMsgBox(QStringLiteral("账簿升级完成！"), QString(), MB_OK | MB_ICONWARNING);
    return true;
}

bool TOldBookUpgrade::Convert(const QString &exportFile)
{
    Keep();
    Status(QStringLiteral("正在导出账簿数据"));
    if (!Export(exportFile))
        return false;
    if (m_progress)
        m_progress->StepProgress(-1);
    Status(QStringLiteral("正在备份账簿"));
    // The book is unloaded first, so the backup is taken from a closed file. From here on a
    // failure has no open old book to return to.
    if (!m_ctrl.UnloadBook(true) || !Backup())
        return false;
    Status(QStringLiteral("正在创建新账簿"));
    if (!CreateNewBook())
        return false;
    Status(QStringLiteral("正在导入账簿数据"));
    if (!Import(exportFile))
        return false;
    RestoreKept();
    return ReplaceOldBook();
}

// Must run while the old book is open. The currency and the budget are kept by name, not by ID,
// because RestoreKept looks up their IDs again in the new book.
void TOldBookUpgrade::Keep()
{
    TBusiSetting &settings = EnsureBusiSetting();
    m_kept.PasswordHash = settings.GetPasswordHash();
    m_kept.HasHomePage = settings.GetDefaultPage(m_kept.HomePage, m_kept.HomeId, m_kept.HomeIsRegister);
    settings.LoadBaseCurrency();
    m_kept.BaseCurrency = settings.BaseCurrencyName();
    TLbQuery query;
    m_kept.Budget = query.GetSQLValue(QStringLiteral("select Name from TBBudget where ID=?"), QStringLiteral("Name"),
                                      {settings.GetCurBudgetID()});
}

bool TOldBookUpgrade::Export(const QString &exportFile)
{
    IInterchangeServices *services = InterchangeServices();
    std::unique_ptr<IExport> exporter = services ? services->CreateExport() : nullptr;
    if (!exporter)
        return false;
    exporter->OptionSection.clear();
    exporter->SectionFlags = AllInterchangeSections;
    exporter->AcctFilter = 0;
    exporter->BeginDate = 0;
    exporter->EndDate = DateToDateTime(QDate(3000, 1, 1));
    exporter->SetSourceVersion(m_version);
    exporter->SetUpgradeMode(true);
    // A zero result alone is not enough: the file must also exist, since the import depends on it
    // after the old book has been closed.
    return exporter->ExportFile(exportFile, ProgressWindow()) == 0 && QFileInfo::exists(exportFile);
}

// The old book is closed; its backup must exist and pass the database check before the conversion
// goes on.
bool TOldBookUpgrade::Backup()
{
    const QString target = BackupNameFor(m_book, m_bookFile, m_version);
    try {
        if (!m_book.BackupBook(m_bookFile, target, true))
            return false;
    } catch (const std::exception &) {
        return false;
    }
    return TDBConnect::QuickCheck(target);
}

bool TOldBookUpgrade::CreateNewBook()
{
    // Set before the book is created, so that Fail can also remove a partly built file.
    m_newFile = freeSiblingName(m_bookFile);
    if (!m_book.CreateBook(m_newFile) || m_book.OpenBook(m_newFile, QString()) != 0)
        return false;
    return versionNumber(m_book.GetBookVersion()) > 40400;
}

bool TOldBookUpgrade::Import(const QString &exportFile)
{
    IInterchangeServices *services = InterchangeServices();
    std::unique_ptr<IImport> importer = services ? services->CreateImport() : nullptr;
    if (!importer)
        return false;
    importer->ClearBook();
    importer->OptionSection.clear();
    importer->SectionFlags = AllInterchangeSections;
    return importer->ImportFile(exportFile, ProgressWindow()) == 0;
}

// The kept values go into the new book; names are looked up as bound values.
void TOldBookUpgrade::RestoreKept()
{
    TBusiSetting &settings = EnsureBusiSetting();
    if (!m_kept.PasswordHash.isEmpty())
        settings.SetPasswordHash(m_kept.PasswordHash);
    if (m_kept.HasHomePage)
        settings.SetDefaultPage(m_kept.HomePage, m_kept.HomeId, m_kept.HomeIsRegister);
    // A currency or budget that is unnamed or not found in the new book falls back to ID 1.
    settings.SetBaseCurrency(idOfName(QStringLiteral("select TransObjID from TBCurrency where ChineseName=?"),
                                      QStringLiteral("TransObjID"), m_kept.BaseCurrency, 1));
    settings.SetCurBudgetID(
        idOfName(QStringLiteral("select ID from TBBudget where Name=?"), QStringLiteral("ID"), m_kept.Budget, 1));
}

// The new book takes the old one's place in one rename and is opened there.
bool TOldBookUpgrade::ReplaceOldBook()
{
    // The new book must be closed before its file can be renamed over the old one.
    m_book.CloseBook();
    // Only while no other program has the old book open.
    QString failure;
    if (!TDBConnect::ReplaceBookFile(m_newFile, m_bookFile, &failure)) {
        // Only the "in use" reason gets its own message; Fail then shows the general error as
        // well.
        if (failure == QString::fromUtf16(TDBConnect::BookInUse))
            ShowMsgBox(failure, QString(), MB_OK | MB_ICONWARNING);
        return false;
    }
    // After the rename nothing remains under the temporary name. With the name cleared, Fail has
    // no file to delete even if the open below fails.
    m_newFile.clear();
    // Opened with the old password hash, which RestoreKept has already written into the new book.
    return m_book.OpenBook(m_bookFile, m_kept.PasswordHash) == 0;
}

// Closes whichever book is open before deleting the unfinished one, then makes the original path
// the default book again.
void TOldBookUpgrade::Fail()
{
    if (m_book.IsOpen())
        m_book.CloseBook();
    if (!m_newFile.isEmpty()) {
        QFile::remove(m_newFile);
        removeJournals(m_newFile);
    }
    if (SettingsExist())
        Settings().SetDefaultDB(m_bookFile);
    ShowErrorMsg(QStringLiteral("账簿升级失败！"), QStringLiteral("E_00002"));
}

void TOldBookUpgrade::Status(const QString &text)
{
    if (m_progress)
        m_progress->SetInfo(text);
}

QObject *TOldBookUpgrade::ProgressWindow() const
{
    return m_progress ? m_progress->Window() : nullptr;
}
