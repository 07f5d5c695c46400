// The book object, its opening and closing, the shell's tables in the book and the book password.
// BookCheck.cpp checks a file before it is opened, BookBackup.cpp makes books from the template,
// backs them up, restores and compacts them, and BookParts.cpp holds the file steps they share.
#include "store/Book.h"

#include "store/BookParts.h"
#include "store/BookUpgrade.h"
#include "store/BusiSetting.h"
#include "store/DBConnect.h"
#include "store/ErrProcess.h"
#include "store/Exception.h"
#include "store/GbkText.h"
#include "store/MessageBox.h"
#include "store/PasswordDigest.h"
#include "store/Settings.h"
#include "store/Utils.h"
#include "store/WriteScope.h"
#include "store/platform/AtomicFile.h"
#include "store/platform/BookLock.h"
#include "store/platform/Folders.h"
#include "store/platform/UserInterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TBook *processBook = nullptr;

const QString MustOpenFirst = QStringLiteral("你必须首先打开一个账薄！");

// The lock files of books that no longer exist, once no program holds them.
void removeOrphanLocks(const QString &folder)
{
    const QFileInfoList found = QDir(folder).entryInfoList({QStringLiteral(".*-lock")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &f : found) {
        const QString book = PathJoin(folder, f.fileName().mid(1).chopped(5));
        if (!book.endsWith(QLatin1String(".~copy")) && !QFileInfo::exists(book)) {
            const TBookSoleUse use(book); // the last holder's release removes the lock file
        }
    }
}

} // namespace

using namespace bookfile;

TBook *Book()
{
    return processBook;
}

void SetBook(TBook *book)
{
    processBook = book;
}

void ClearBookRecList(TBookRecList &list)
{
    list.clear();
}

QString GetBookRecFileName(const TBookRecList &list, int index)
{
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)].FileName : QString();
}

TBook::TBook(TDBConnect &connection)
    : TemplateFile(Settings().GetDataPath() + QStringLiteral("blank4"))
    , m_connection(connection)
{
    // A commit that finds the book held by the snapshot copy waits for the copy to end, and one held
    // by a read begun ahead of the opening ends that read.
    m_connection.SetBusyWait(
        [this] { return m_snapshot.WaitWhileRunning() || (m_endEarlyReads && m_endEarlyReads()); });
    // A save that found the book replaced by another program: the book is opened again on the new
    // file, at the next quiet moment. A book whose file was deleted is written out at once, before
    // anything can close it (the snapshot would go with it), and closed at the quiet moment.
    m_connection.SetReplacedHandler([this] {
        if (m_connection.FileState() == TDBConnect::TFileState::Deleted)
            KeepDeletedBook();
        QMetaObject::invokeMethod(&m_quietMoment, [this] { ReopenReplacedBook(); }, Qt::QueuedConnection);
    });
}

void TBook::ReopenReplacedBook()
{
    if (!IsOpen()) {
        m_deletedCopy.clear();
        return;
    }
    // A box or dialog still open belongs to a step of a page or dialog of this book (the box of the
    // save that failed, say): the book waits until it has ended.
    if (m_quiet && !m_quiet()) {
        QTimer::singleShot(QuietRetryMs, &m_quietMoment, [this] { ReopenReplacedBook(); });
        return;
    }
    switch (m_connection.FileState()) {
    case TDBConnect::TFileState::Same:
        return;
    case TDBConnect::TFileState::Deleted:
        // Closed only once its content is kept (at the save that found it deleted); otherwise it
        // stays open, and the next save tries again.
        if (m_deletedCopy.isEmpty())
            return;
        if (m_onDeleted)
            m_onDeleted();
        if (IsOpen())
            CloseBook();
        m_deletedCopy.clear();
        return;
    case TDBConnect::TFileState::Replaced:
        break;
    }
    ShowMsgBox(QStringLiteral("账簿 %1 的文件已经被其他程序替换，系统将重新打开此账簿。\n刚才的修改没有保存，请重新输入。")
                   .arg(QFileInfo(BookFile).fileName()),
               QString(), MB_OK | MB_ICONWARNING);
    m_connection.Close();
    DeleteTempBook();
    CreateTempBook();
    m_connection.Open();
    for (TBookHook hook : {TBookHook::FreeDictionaries, TBookHook::FreeBalances, TBookHook::ClearPriceCache,
                           TBookHook::LoadPriceCache, TBookHook::LoadBalances, TBookHook::LoadDictionaries})
        RunHook(hook);
    IncChangeCount();
}

bool TBook::KeepDeletedBook()
{
    if (!m_deletedCopy.isEmpty())
        return true;
    // Beside where the book was, else (its folder went too, or is full) in the backup folder.
    const QFileInfo book(BookFile);
    const QString bookFolder = book.absolutePath(), backupFolder = Settings().BackupPath();
    QString copy;
    for (const QString &folder : {bookFolder, backupFolder}) {
        if (folder == bookFolder ? !QFileInfo(folder).isDir() : !MakePrivatePath(folder))
            continue;
        copy = PathJoin(folder, book.completeBaseName() + QStringLiteral("_恢复") + QLatin1String(DefaultExt));
        for (int n = 2; QFileInfo::exists(copy); ++n)
            copy = PathJoin(folder, QStringLiteral("%1_恢复(%2)%3").arg(book.completeBaseName()).arg(n).arg(QLatin1String(DefaultExt)));
        if (m_connection.CopyOpenDatabase(copy)) {
            m_deletedCopy = copy;
            ShowMsgBox(QStringLiteral("账簿文件已被删除：%1\n打开中的账簿（其中有已经保存的全部记录）已另存为：%2\n"
                                      "此账簿现在关闭，请使用菜单[账簿文件]下的[新建/打开账簿]打开另存的文件继续使用。")
                           .arg(QDir::toNativeSeparators(BookFile), QDir::toNativeSeparators(copy)),
                       QString(), MB_OK | MB_ICONWARNING);
            return true;
        }
    }
    ShowMsgBox(QStringLiteral("账簿文件已被删除：%1\n打开中的账簿没有能够另存（%2）。\n账簿保持打开，请释放磁盘空间后再保存一次。")
                   .arg(QDir::toNativeSeparators(BookFile), FileNotWrittenText(copy.isEmpty() ? BookFile : copy, 0)),
               QString(), MB_OK | MB_ICONERROR);
    return false;
}

TBook::~TBook()
{
    StopBackgroundCheck();
    if (IsOpen())
        CloseBook();
    DeleteTempBook();
    m_connection.SetBusyWait(nullptr);
    m_connection.SetReplacedHandler(nullptr);
    RunHook(TBookHook::FreeCaches);
    FreeBusiSetting();
}

void TBook::SetHook(TBookHook hook, std::function<void()> run)
{
    for (auto &[kind, fn] : m_hooks)
        if (kind == hook) {
            fn = std::move(run);
            return;
        }
    m_hooks.emplace_back(hook, std::move(run));
}

void TBook::RunHook(TBookHook hook)
{
    for (auto &[kind, fn] : m_hooks)
        if (kind == hook && fn)
            fn();
}

bool TBook::IsOpen() const
{
    return m_connection.GetConnected();
}

void TBook::CheckOpen() const
{
    if (!IsOpen())
        throw Exception(MustOpenFirst);
}

void TBook::Reconnect()
{
    m_connection.Open();
    IncChangeCount();
}

QString TBook::CommonDBFile() const
{
    return Settings().GetDataPath() + QStringLiteral("lblink.mdb");
}

// --- Opening and closing -----------------------------------------------------------------------

int TBook::OpenBook(const QString &fileName, const QString &hash)
{
    if (IsOpen())
        CloseBook();
    SetChangeCount(1);
    BookFile = QFileInfo(fileName).absoluteFilePath();
    TempFile = SnapshotNameFor(BookFile);
    // What a killed program left beside the book goes, once no other program has the book open.
    const bool alone = !TBookLock::OthersHold(BookFile);
    if (alone)
        RemoveLeftovers();
    // The scratch copies of every backup and settlement that an ended program left in the backup
    // folder, whichever book they were of and whatever file they were to become: each running copy
    // holds its own lock, so only those of ended programs go.
    removeCopyLeftovers(Settings().BackupPath());
    m_shared = TBookLock::Share(BookFile);
    RecoverFromAbnormalEnd();
    CreateTempBook();
    try {
        m_connection.SetDBFile(BookFile);
        m_connection.Open();
        if (alone)
            RemoveSuperJournals();
        EnsureBusiSetting().LoadBaseCurrency();
        RunHook(TBookHook::ResetReminders);
        Version = ReadBookVersion();
        if (SetLinkDB() == -2) {
            showError(QStringLiteral("无法打开公共数据库：lblink.mdb 具有只读属性！"), "E_01302");
            m_connection.Close();
            DeleteTempBook();
            ReleaseBookLock();
            return -1;
        }
        Upgrade406BookStructure(*this);
        Upgrade41BookStructure(*this);
        ResetFixedDepositCAcct(*this);
        RenewStatementIndexes(*this);
        Settings().SetDefaultDB(BookFile);
        RunHook(TBookHook::CreatePriceCache);
        RunHook(TBookHook::ResetFeeTable);
        RunHook(TBookHook::LoadPriceCache);
        RunHook(TBookHook::LoadBalances);
        RunHook(TBookHook::LoadDictionaries);
        if (BusiSetting()->GetCurBudgetID() < 1)
            RunHook(TBookHook::CreateDefaultBudget);
        if (!hash.isEmpty())
            PasswordHash = hash;
        m_connection.EndWaitingNote();
        StartBackgroundCheck();
    } catch (const std::exception &e) {
        // A failed opening is no abnormal end: the book is closed and its snapshot removed.
        const auto *own = dynamic_cast<const Exception *>(&e);
        QString message = own ? own->message() : QString::fromLocal8Bit(e.what());
        // The engine's words go to the log; the caller shows the program's own.
        if (dynamic_cast<const ESqlError *>(&e) && message != QString::fromUtf16(TDBConnect::BookInUse)) {
            TErrProcess::WriteException(message, QStringLiteral("ESqlError"), BookFile);
            message = QStringLiteral("文件损坏或者格式不对！");
        }
        m_connection.Close();
        DeleteTempBook();
        ReleaseBookLock();
        throw Exception(message);
    }
    return 0;
}

void TBook::ReleaseBookLock()
{
    if (m_shared)
        TBookLock::Unshare(BookFile);
    m_shared = false;
}

void TBook::RemoveLeftovers()
{
    const QFileInfo book(BookFile);
    const QString folder = book.absolutePath();
    // Unfinished restore and upgrade copies over the book, the compaction's scratch file, and the
    // lock files of books that are gone.
    removeCopyLeftovers(folder, book.fileName() + QLatin1Char('.'));
    removeUnlessInUse(PathJoin(folder, QLatin1String(TDBConnect::CompactScratchName)));
    removeOrphanLocks(folder);
}

void TBook::RemoveSuperJournals()
{
    // The engine has rolled back the book's and the common database's hot journals by now (the
    // opening read both): a super-journal still there belongs to no transaction.
    const QFileInfo book(BookFile);
    for (const QFileInfo &left : QDir(book.absolutePath()).entryInfoList({book.fileName() + QStringLiteral("-mj*")}, QDir::Files | QDir::Hidden))
        QFile::remove(left.absoluteFilePath());
}

void TBook::CloseBook()
{
    StopBackgroundCheck();
    WritePendingLastRegisterAcct();
    m_connection.Optimize();
    m_connection.Close();
    PasswordHash.clear();
    RunHook(TBookHook::FreeDictionaries);
    DeleteTempBook();
    ReleaseBookLock();
    RunHook(TBookHook::ClearPriceCache);
    RunHook(TBookHook::FreeBalances);
    RunHook(TBookHook::ClearClipboard);
}

QString TBook::ReadBookVersion()
{
    TBusiSetting settings(&m_connection);
    return settings.ReadVersionSysValue();
}

void TBook::RecoverFromAbnormalEnd()
{
    for (const QString &snapshot : {GetTempBookName(BookFile), PrivateTempBookName(BookFile)})
        RecoverFromSnapshot(snapshot);
}

void TBook::RecoverFromSnapshot(const QString &snapshot)
{
    // A snapshot another program keeps while it has the book open is no abnormal end.
    if (TBookSnapshot::Inspect(snapshot) != TBookSnapshot::TFound::Left)
        return;
    // Nor is a file at its name that this program did not make for this book (planted by another
    // user, or copied there): it never goes into the user's backups.
    if (!TBookSnapshot::IsOwnTrace(snapshot, BookFile)) {
        TErrProcess::WriteLog(QStringLiteral("文件 %1 不是本程序为账簿 %2 留下的快照，没有用作备份。").arg(snapshot, BookFile));
        return;
    }
    // Never over a real backup made earlier today: the snapshot gets a name of its own then.
    const QString backup = FreeFileName(GetBackupFileName(BookFile));
    MakePrivatePath(QFileInfo(backup).absolutePath());
    if (replaceWithCopy(snapshot, backup, TCopyKind::Plain)) {
        showError(QStringLiteral("该账薄上次打开后未正常关闭，系统已经自动将其上次打开前的备份文件复制到目录 ")
                      + QFileInfo(backup).absolutePath() + QStringLiteral(" ，") + QStringLiteral("并更名为 ") + backup
                      + QStringLiteral(" 。\n如果您发现该账薄损坏，可以使用菜单[账簿文件]下的[账薄恢复]功能将其恢复！"),
                  "E_01301");
        QFile::remove(snapshot);
    }
}

bool TBook::CreateTempBook()
{
    // A journal left by a crash must be rolled back into the book before it is copied.
    if (QFileInfo::exists(BookFile + QStringLiteral("-journal")) || QFileInfo::exists(BookFile + QStringLiteral("-wal"))) {
        TDBConnect recover;
        try {
            recover.SetDBFile(BookFile);
            recover.Open();
            recover.TableExists(QString());
        } catch (const std::exception &) {
        }
    }
    // Another program with this book open keeps its own snapshot: it is left alone.
    return m_snapshot.Begin(BookFile, TempFile);
}

void TBook::DeleteTempBook()
{
    m_snapshot.End();
}

bool TBook::TempBookReady(bool wait)
{
    if (wait)
        m_snapshot.WaitWhileRunning();
    return m_snapshot.Complete();
}

QString TBook::GetTempBookName(const QString &book) const
{
    const QFileInfo info(book.isEmpty() ? BookFile : book);
    return PathJoin(info.absolutePath(), QStringLiteral("~$") + info.completeBaseName());
}

QString TBook::PrivateTempBookName(const QString &book)
{
    const QFileInfo info(book);
    return PathJoin({UserRoot(), QStringLiteral("Snapshot"),
                     QStringLiteral("~$%1-%2").arg(info.completeBaseName()).arg(TBookSnapshot::MarkOf(book), 8, 16, QLatin1Char('0'))});
}

namespace {

// Whether a name is taken by a file (or a link) of another user: planted in a folder shared with
// others, it may be neither replaced nor removed by this user.
bool takenByOther(const QString &file)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(file).constData(), &info) == 0 && info.st_uid != ::geteuid();
}

} // namespace

QString TBook::SnapshotNameFor(const QString &book) const
{
    const QString beside = GetTempBookName(book);
    if (!takenByOther(beside) && !takenByOther(TBookSnapshot::CopyName(beside)))
        return beside;
    // The snapshot goes to the user's own folder then, where nobody else can take its name.
    TErrProcess::WriteLog(QStringLiteral("快照的文件名 %1 已经被其他用户的文件占用，快照保存在用户文件夹中。").arg(beside));
    const QString own = PrivateTempBookName(book);
    MakePrivatePath(QFileInfo(own).absolutePath());
    return own;
}

int TBook::SetLinkDB()
{
    const QString common = CommonDBFile();
    for (const QString &f : {BookFile, common})
        if (!QFileInfo::exists(f))
            throw Exception(QStringLiteral("指定的文件 ") + f + QStringLiteral(" 不存在！"));
    if (!MayWrite(common))
        return -2;
    // An open connection attaches the common database at once (an unchanged one stays attached).
    m_connection.SetCommonDBFile(common);
    return 0;
}

// --- The shell's tables ------------------------------------------------------------------------

int TBook::LoadHistory(THistoryList &list)
{
    CheckOpen();
    list.clear();
    TBaseQuery q(&m_connection);
    if (q.OpenSQL(QStringLiteral("select * from TbHistory order by ID"))) {
        for (; !q.Eof(); q.Next())
            list.emplace_back(q.FieldByName(QStringLiteral("ClassName"))->AsString(),
                              q.FieldByName(QStringLiteral("InnerNumber"))->AsInteger());
    }
    return int(list.size());
}

void TBook::SaveHistory(const THistoryList &list)
{
    CheckOpen();
    TBaseQuery q(&m_connection);
    WriteScope scope(&m_connection);
    if (!q.ExecSQL(QStringLiteral("delete from TbHistory")))
        return;
    for (const auto &[className, id] : list)
        if (!q.ExecSQL(QStringLiteral("insert into TbHistory (ClassName, InnerNumber) values (?, ?)"),
                       {CopyDBCS(className, 1, 50), id}))
            return;
    scope.commit();
}

QString TBook::GetLastRegisterAcct()
{
    CheckOpen();
    if (m_lastRegisterPending)
        return m_lastRegister.trimmed();
    if (!m_connection.TableExists(QStringLiteral("TbLastRegisterAcct")))
        return {};
    TBaseQuery q(&m_connection);
    return q.GetSQLValue(QStringLiteral("select Acct from TbLastRegisterAcct"), QStringLiteral("Acct")).trimmed();
}

void TBook::SetLastRegisterAcct(const QString &text)
{
    CheckOpen();
    m_lastRegister = CopyDBCS(text, 1, 50); // as the column holds it, so that a read gives the same
    m_lastRegisterPending = true;
}

void TBook::WritePendingLastRegisterAcct()
{
    if (!std::exchange(m_lastRegisterPending, false) || !IsOpen())
        return;
    TBaseQuery q(&m_connection);
    WriteScope scope(&m_connection);
    if (!m_connection.TableExists(QStringLiteral("TbLastRegisterAcct"))
        && (!q.ExecSQL(QStringLiteral("create table TbLastRegisterAcct (Acct Text(50))"))
            || !q.ExecSQL(QStringLiteral("insert into TbLastRegisterAcct (Acct) values (?)"), {QStringLiteral(" ")})))
        return;
    if (q.ExecSQL(QStringLiteral("update TbLastRegisterAcct set Acct=?"), {m_lastRegister}))
        scope.commit();
}

// --- The password ------------------------------------------------------------------------------

QString TBook::HashPassword(const QString &text)
{
    return PasswordDigest::Make(text);
}

bool TBook::SetPassword(const QString &text)
{
    CheckOpen();
    if (!PasswordDigest::CanBePassword(text)) {
        ShowMsgBox(QString::fromUtf16(PasswordCharsRefused), QString(), MB_OK | MB_ICONWARNING);
        return false;
    }
    const QString verifier = HashPassword(text);
    if (!BusiSetting()->SetPasswordHash(verifier))
        return false;
    PasswordHash = verifier;
    return true;
}

bool TBook::CheckPassword(const QString &typed) const
{
    return PasswordDigest::Matches(typed, PasswordHash);
}
