#include "store/Book.h"

#include "store/BaseQuery.h"
#include "store/BookUpgrade.h"
#include "store/BusiSetting.h"
#include "store/Clock.h"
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

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTimer>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <map>

namespace {

TBook *processBook = nullptr;

const QString MustOpenFirst = QStringLiteral("你必须首先打开一个账薄！");
const QString SettlementMark = QStringLiteral("结算");
const QString WrongFormatText = QStringLiteral("不能打开账簿：文件格式不对！");

void showError(const QString &text, const char *id)
{
    ShowErrorMsg(text, QString::fromLatin1(id), QString(), MB_OK | MB_ICONERROR);
}

void removeStaleJournals(const QString &file)
{
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
}

// A scratch file of an ended program goes, with its journal and its lock file; one that a running
// program still writes is left alone.
void removeUnlessInUse(const QString &file)
{
    const bool traces = QFileInfo::exists(file) || QFileInfo::exists(file + QStringLiteral("-journal"))
                     || QFileInfo::exists(TBookLock::LockFileName(file));
    if (!traces)
        return;
    const TBookSoleUse use(file); // its lock file goes with it
    if (use.Held()) {
        QFile::remove(file);
        removeStaleJournals(file);
    }
}

// The copies that the program writes beside their targets (".~copy", with their journals and lock
// files) and that an ended program left in a folder, those whose names begin with Prefix when one
// is given. The snapshots ("~$" names) keep locks of their own and are left to the snapshot.
void removeCopyLeftovers(const QString &folder, const QString &prefix = QString())
{
    const QString copy = QStringLiteral(".~copy");
    QStringList scratch;
    const QFileInfoList found = QDir(folder).entryInfoList(
        {QStringLiteral("*.~copy"), QStringLiteral("*.~copy-journal"), QStringLiteral(".*.~copy-lock")},
        QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &f : found) {
        QString name = f.fileName();
        if (name.endsWith(QLatin1String("-lock")))
            name = name.mid(1).chopped(5);
        else if (name.endsWith(QLatin1String("-journal")))
            name.chop(8);
        if (name.endsWith(copy) && !name.startsWith(QLatin1String("~$")) && name.startsWith(prefix, Qt::CaseInsensitive))
            scratch << PathJoin(folder, name);
    }
    scratch.removeDuplicates();
    for (const QString &file : scratch)
        removeUnlessInUse(file);
}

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

enum class TCopyKind {
    Plain,  // a file copied as it is
    Backup, // a backup: a compacted copy, checked before it replaces anything
    Book,   // a book: checked, and replaced only while no other program has it open
};

// Whether a copy failed because another program kept the book past the wait.
bool inUse(const QString &failure)
{
    return failure == QString::fromUtf16(TDBConnect::BookInUse);
}

// Copies a file over another in one step: the copy is written beside the target (a consistent copy
// through the engine when the source is a database, compacted for a backup), checked when it is a
// book or a backup, and renamed over the target; the target is untouched when any step fails
// (Failure then names the cause). The scratch file is "<target>.~copy", which the next opening
// removes when a killed program left it.
// Why a copy cannot replace Target (a link: the file it names) at all: the words for a target that
// is no regular file; empty when it may be replaced.
QString targetRefusal(const QString &named)
{
    const QString target = WrittenFile(named);
    return IsReplaceableFile(target) ? QString() : NotRegularFileText(target);
}

bool replaceWithCopy(const QString &source, const QString &named, TCopyKind kind, QString *failure = nullptr,
                     int *systemError = nullptr)
{
    if (const QString refused = targetRefusal(named); !refused.isEmpty()) {
        if (failure)
            *failure = refused;
        return false;
    }
    // A link stays a link: the file it names is the one replaced.
    const QString target = WrittenFile(named);
    const QString scratch = target + QStringLiteral(".~copy");
    const TBookSoleUse writing(scratch); // tells a running copy from a leftover
    QFile::remove(scratch);
    QString error;
    const bool copied = kind == TCopyKind::Plain    ? CopyFileWhole(source, scratch, &error)
                      : kind == TCopyKind::Backup ? TDBConnect::CompactCopy(source, scratch, &error, systemError)
                                                  : TDBConnect::CopyDatabase(source, scratch, &error, systemError);
    if (!copied) {
        TErrProcess::WriteException(QStringLiteral("不能复制文件 %1：%2").arg(source, error), QStringLiteral("EFileError"), scratch);
        QFile::remove(scratch);
        if (failure)
            *failure = error;
        return false;
    }
    // A replaced file keeps its mode; a new one is the user's alone.
    QFile::setPermissions(scratch, QFileInfo::exists(target) ? QFile::permissions(target)
                                                             : QFile::ReadOwner | QFile::WriteOwner);
    if (kind != TCopyKind::Plain && !TDBConnect::QuickCheckNewCopy(scratch, failure)) {
        QFile::remove(scratch);
        return false;
    }
    bool replaced = false;
    if (kind == TCopyKind::Book) {
        replaced = TDBConnect::ReplaceBookFile(scratch, target, &error);
    } else {
        removeStaleJournals(target);
        replaced = ReplaceFileAtomically(scratch, target, &error);
    }
    if (!replaced) {
        QFile::remove(scratch);
        if (failure)
            *failure = error;
        return false;
    }
    return true;
}

// The book a backup file belongs to: its name before "_yyyy-mm-dd" (and a number in brackets);
// the whole name for a file not named that way.
QString bookOfBackup(const QString &fileName)
{
    static const QRegularExpression dated(QStringLiteral("^(.*)_\\d{4}-\\d{2}-\\d{2}(\\(\\d+\\))?\\.tb1k$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = dated.match(fileName);
    return m.hasMatch() ? m.captured(1).toLower() : fileName.toLower();
}

QFileInfoList backupFiles(const QString &folder, const QString &prefix)
{
    QFileInfoList out;
    const QFileInfoList all = QDir(folder).entryInfoList(QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo &f : all) {
        if (f.isHidden() || f.fileName().contains(SettlementMark))
            continue;
        if (!f.fileName().endsWith(QLatin1String(TBook::BackupExt), Qt::CaseInsensitive))
            continue;
        if (!prefix.isEmpty() && !f.fileName().startsWith(prefix, Qt::CaseInsensitive))
            continue;
        out << f;
    }
    return out; // oldest first
}

} // namespace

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

// --- The check before opening ------------------------------------------------------------------

int TBook::CanOpenBook(const QString &fileName, QString &hash)
{
    hash.clear();
    if (!Settings().AdoInstalled())
        return -6;
    const QFileInfo info(fileName);
    if (!info.exists()) {
        showError(QStringLiteral("不能打开账簿：文件 %1 不存在！").arg(fileName), "E_01308");
        return -1;
    }
    if (!MayWrite(fileName)) {
        showError(QStringLiteral("不能打开具有只读属性的账薄！"), "E_01309");
        return -2;
    }
    // The engine writes its journal beside the book, so the folder must be writable too.
    if (!MayWrite(info.absolutePath())) {
        showError(QStringLiteral("不能打开账簿：账簿所在的文件夹 %1 不能写入！").arg(QDir::toNativeSeparators(info.absolutePath())),
                  "E_01319");
        return -2;
    }
    if (info.suffix().compare(QLatin1String("tb1k"), Qt::CaseInsensitive) == 0) {
        showError(QStringLiteral("不能直接打开备份账簿，请先使用[账簿恢复]功能恢复此账簿！"), "E_01310");
        return -5;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        showError(QStringLiteral("不能打开账簿：%1").arg(file.errorString()), "E_01318");
        return -1;
    }
    const QByteArray header = file.read(100);
    file.close();
    // The database header: the magic text and a size above one page of 1024 bytes.
    if (info.size() <= 1024 || !header.startsWith(QByteArrayView("SQLite format 3\0", 16))) {
        showError(QStringLiteral("不能打开账簿：文件损坏或者格式不对！"), "E_01311");
        return -3;
    }
    // The file-format bytes (write and read version) are 1 or 2 in every database this engine reads.
    if (header.size() < 20 || header[18] == 0 || header[19] == 0) {
        showError(QStringLiteral("不能打开账簿：文件可能是低版本的账簿，请用相应的版本打开！"), "E_01312");
        return -4;
    }
    if (!QFileInfo::exists(Settings().GetWorkgroupFile())) {
        showError(QStringLiteral("不能打开账簿：系统文件丢失，您需要重新安装软件！"), "E_01313");
        return -3;
    }

    TDBConnect second;
    // Another program saving into the book holds it for moments: the check waits for it (and says
    // so) rather than calling a busy book damaged.
    second.SetBusyTimeout(OpenWaitMs);
    QString failure;
    try {
        second.SetDBFile(fileName);
        second.Open();
        // The engine opens lazily: reading the schema makes the opening real.
        if (!TBaseQuery(&second).OpenSQL(QStringLiteral("select count(*) from sqlite_master")))
            failure = second.ErrorMessage();
    } catch (const std::exception &e) {
        const auto *own = dynamic_cast<const Exception *>(&e);
        failure = own ? own->message() : QString::fromLocal8Bit(e.what());
    }
    second.EndWaitingNote();
    if (!failure.isNull()) {
        // The engine's words go to the log; the box says what it means in the program's own.
        TErrProcess::WriteLog(QStringLiteral("不能打开账簿 %1：%2").arg(fileName, failure));
        showError(QStringLiteral("不能打开账簿：%1").arg(failure == QString::fromUtf16(TDBConnect::BookInUse)
                                                          ? failure
                                                          : QStringLiteral("文件损坏或者格式不对！")),
                  "E_01314");
        return -1;
    }
    if (!second.TableExists(QStringLiteral("TbSystem")) || !second.TableExists(QStringLiteral("TBStdTransObject"))) {
        showError(WrongFormatText, "E_01315");
        return 1;
    }
    TBusiSetting settings(&second);
    const QString version = settings.ReadVersionSysValue();
    if (version.isEmpty()) {
        showError(QStringLiteral("无法识别的版本！"), "E_01316");
        return 2;
    }
    if (!version.startsWith(QLatin1Char('4'))) {
        showError(QStringLiteral("您打开的账薄的版本是%1，请用相应版本的软件打开！").arg(version), "E_01317");
        return 2;
    }
    // A book without a table or column the program reads would open as an empty book whose every
    // save fails: it is a file of another format.
    if (const QString missing = MissingBookStructure(second, version); !missing.isEmpty()) {
        TErrProcess::WriteLog(QStringLiteral("账簿 %1 缺少 %2").arg(fileName, missing));
        showError(WrongFormatText, "E_01315");
        return 1;
    }
    WarnWhenDamaged(fileName);
    return CheckPassword(fileName, settings, hash);
}

void TBook::WarnWhenDamaged(const QString &fileName)
{
    // The check reads the whole file: a large book, or one that another program holds now, is
    // checked in the background once it is open.
    if (QFileInfo(fileName).size() > QuickCheckLimit) {
        m_checkLater = fileName;
        return;
    }
    QString found;
    switch (TDBConnect::CheckFile(fileName, &found)) {
    case TDBConnect::TCheck::Passed:
        return;
    case TDBConnect::TCheck::Busy:
        m_checkLater = fileName;
        return;
    case TDBConnect::TCheck::Damaged:
        WarnDamaged(fileName, found);
    }
}

void TBook::WarnDamaged(const QString &fileName, const QString &found)
{
    TErrProcess::WriteLog(QStringLiteral("账簿 %1 检查未通过：%2").arg(fileName, found));
    ShowErrorMsg(QStringLiteral("账簿 %1 可能已经损坏。\n建议使用菜单[账簿文件]下的[账薄恢复]功能从备份恢复此账簿！")
                     .arg(QFileInfo(fileName).fileName()),
                 QStringLiteral("E_01320"), QString(), MB_OK | MB_ICONWARNING);
}

void TBook::StartBackgroundCheck()
{
    StopBackgroundCheck();
    if (m_checkLater.isEmpty() || !SamePath(m_checkLater, BookFile))
        return;
    const QString file = BookFile, snapshot = TempFile;
    m_checkLater.clear();
    m_checkRunning = true;
    m_checker = std::thread([this, file, snapshot] {
        // The check reads the whole file, under a read lock for as long as it runs: it reads the
        // opening's snapshot, the same content under a name no other program locks, so that their
        // saves never wait for it. Only without a snapshot of this program's is the book read.
        while (m_snapshot.Running() && !m_stopCheck)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const QString checked = m_snapshot.Complete() ? snapshot : file;
        QString found;
        TDBConnect::TCheck result = TDBConnect::TCheck::Busy;
        // Its own read connection; it waits while other programs hold the book, and gives way
        // when the book closes.
        for (int attempt = 0; attempt < 60 && !m_stopCheck && result == TDBConnect::TCheck::Busy; ++attempt)
            result = TDBConnect::CheckFile(checked, &found, 1000, &m_stopCheck);
        if (result == TDBConnect::TCheck::Damaged && !m_stopCheck)
            QMetaObject::invokeMethod(&m_quietMoment, [this, file, found] { WarnDamaged(file, found); },
                                      Qt::QueuedConnection);
        m_checkRunning = false;
    });
}

void TBook::StopBackgroundCheck()
{
    m_stopCheck = true;
    if (m_checker.joinable())
        m_checker.join();
    m_stopCheck = false;
}

bool TBook::BackgroundCheckRunning() const
{
    return m_checkRunning;
}

int TBook::CheckPassword(const QString &fileName, TBusiSetting &settings, QString &hash)
{
    const QString stored = settings.GetPasswordHash();
    if (stored.isEmpty())
        return 0;
    const QString bookName = QFileInfo(fileName).fileName();
    for (int attempt = 0; attempt < 3; ++attempt) {
        QString typed;
        if (UserInterface().promptPassword(bookName, typed) != 1)
            return 3;
        if (!PasswordDigest::Matches(typed, stored)) {
            if (attempt < 2)
                ShowMsgBox(QStringLiteral("密码错误，请重新输入。"), QString(), MB_OK | MB_ICONWARNING);
            continue;
        }
        hash = stored;
        // A book still holding the old unsalted digest gets the salted form now.
        if (PasswordDigest::IsLegacy(stored)) {
            const QString safe = PasswordDigest::Make(typed);
            if (!safe.isEmpty() && settings.SetPasswordHash(safe))
                hash = safe;
        }
        return 0;
    }
    ShowMsgBox(QStringLiteral("对不起，您的密码不正确，不能打开账簿 ") + fileName + QStringLiteral("！"), QString(),
               MB_OK | MB_ICONWARNING);
    return 4;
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

// --- Creating, backing up, restoring, compacting -----------------------------------------------

bool TBook::CreateBook(const QString &name)
{
    if (!QFileInfo::exists(TemplateFile)) {
        showError(QStringLiteral("无法找到账簿模板文件，请重新安装软件！"), "E_01305");
        return false;
    }
    QString file = name.trimmed();
    if (!file.contains(QLatin1Char('/'))) {
        // A bare name goes into the data folder, and it must stay there.
        if (!IsValidBookName(file))
            return false;
        file = Settings().GetDataPath() + file + QLatin1String(DefaultExt);
    } else if (QFileInfo(file).isRelative()) {
        return false;
    }
    if (QFileInfo::exists(file)) {
        const QString shown = QFileInfo(file).fileName();
        if (IsOpen() && SamePath(file, BookFile)) {
            showError(QStringLiteral("创建账簿失败：账簿 ") + shown + QStringLiteral(" 正在使用中！"), "E_01306");
            return false;
        }
        if (!AskYesNo(QStringLiteral("账簿 ") + shown + QStringLiteral(" 已经存在，是否覆盖？"), QString()))
            return false;
    }
    MakePrivatePath(QFileInfo(file).absolutePath());
    QString failure;
    if (replaceWithCopy(TemplateFile, file, TCopyKind::Book, &failure))
        return true;
    if (failure == QString::fromUtf16(TDBConnect::BookInUse))
        ShowInUse();
    return false;
}

bool TBook::IsValidBookName(const QString &name)
{
    constexpr qsizetype NameMaxBytes = 255;
    const bool control = std::any_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
    return IsValidFileName(name) && !control && name != QLatin1String(".") && name != QLatin1String("..")
        && QFile::encodeName(name + QLatin1String(DefaultExt)).size() <= NameMaxBytes;
}

QString TBook::GetBackupFileName(const QString &book) const
{
    QString name = QFileInfo(book).completeBaseName();
    if (name.startsWith(QLatin1String("~$")))
        name.remove(0, 2);
    return PathJoin(Settings().BackupPath(),
                    name + QLatin1Char('_') + Clock::today().toString(QLatin1String(DateFormat)) + QLatin1String(BackupExt));
}

bool TBook::BackupBook(const QString &source, const QString &target, bool overwrite)
{
    // The copy is checked as a whole: the background check of the book would only hold it meanwhile.
    StopBackgroundCheck();
    const QString from = source.isEmpty() ? BookFile : source;
    const QString to = target.isEmpty() ? GetBackupFileName(from) : target;
    m_failure.clear();
    const QString folder = QFileInfo(to).absolutePath();
    if (!MakePrivatePath(folder))
        throw Exception(QStringLiteral("创建目录 %1 失败！").arg(folder));
    // Copies of backups that an ended program left unfinished.
    removeCopyLeftovers(folder);
    if (QFileInfo::exists(to) && !overwrite
        && !AskYesNo(QStringLiteral("备份账簿 ") + QFileInfo(to).fileName() + QStringLiteral(" 已经存在，是否覆盖？"), QString()))
        return false;
    if (const QString refused = targetRefusal(to); !refused.isEmpty()) {
        m_failure = refused;
        return false;
    }
    bool ok = false;
    QString failure;
    int systemError = 0;
    {
        TBusyCursor busy;
        // The backup is a compacted copy, written by reading the book only (one that cannot be written
        // too): the book itself is neither compacted nor closed, so its connection stays open. The old
        // backup stays until the new one is complete and checked.
        ok = replaceWithCopy(from, to, TCopyKind::Backup, &failure, &systemError);
    }
    if (ok)
        NoteBackup(from);
    else
        m_failure = inUse(failure) ? failure : BackupFailureCause(from, folder, systemError);
    return ok;
}

QString TBook::BackupFailureCause(const QString &book, const QString &folder, int systemError) const
{
    if (!QFileInfo::exists(book))
        return QStringLiteral("账簿 %1 不存在！").arg(QDir::toNativeSeparators(book));
    QString found;
    if (!TDBConnect::QuickCheck(book, &found)) {
        TErrProcess::WriteLog(QStringLiteral("账簿 %1 检查未通过：%2").arg(book, found));
        return found == QString::fromUtf16(TDBConnect::BookInUse) ? found
                                                                 : QStringLiteral("账簿文件已经损坏，请从以前的备份恢复。");
    }
    return FolderFailure(QStringLiteral("备份文件夹"), folder, systemError, QFileInfo(book).size());
}

QString TBook::FolderFailure(const QString &kind, const QString &folder, int systemError, qint64 needed)
{
    int error = ProbeFolderWrite(folder);
    if (!error && (systemError == ENOSPC || systemError == EDQUOT || systemError == EFBIG || systemError == EACCES
                   || systemError == EPERM || systemError == EROFS))
        error = systemError;
    // A disk with room for a small file may still lack room for the whole file.
    const QStorageInfo disk(folder);
    if (!error && disk.isValid() && disk.bytesAvailable() < needed)
        error = ENOSPC;
    const QString shown = QDir::toNativeSeparators(folder);
    if (error)
        return QStringLiteral("%1 %2 不能写入（%3）。").arg(kind, shown, WriteFailureCause(folder, error));
    // The engine's words are in the log.
    return QStringLiteral("%1 %2 中的文件没有写成。").arg(kind, shown);
}

namespace {

const QString LastBackupSection = QStringLiteral("LastBackup");

// The ini key of a book's last backup: a digest of its full path (a path may hold any character).
QString lastBackupKey(const QString &book)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QFileInfo(book).absoluteFilePath().toUtf8(), QCryptographicHash::Md5).toHex());
}

} // namespace

void TBook::NoteBackup(const QString &book)
{
    Settings().IniFile().WriteDateTime(LastBackupSection, lastBackupKey(book), Clock::nowValue());
}

void TBook::DeleteTooMuchBackupFiles(int keep)
{
    // No number (0 or below) sets no limit.
    if (keep < 1)
        return;
    // Backups are counted per book: the open book's, or every book's when none was opened.
    const QString openBook = BookFile.isEmpty() ? QString() : QFileInfo(BookFile).completeBaseName().toLower();
    std::map<QString, QFileInfoList> byBook; // oldest first within each
    for (const QFileInfo &f : backupFiles(Settings().BackupPath(), QString())) {
        const QString owner = bookOfBackup(f.fileName());
        if (openBook.isEmpty() || owner == openBook)
            byBook[owner] << f;
    }
    // The backup of the open book made today is the one just made: it always stays.
    const QString justMade = BookFile.isEmpty() ? QString() : GetBackupFileName(BookFile);
    for (auto &[owner, files] : byBook) {
        const qsizetype before = files.size();
        files.erase(std::remove_if(files.begin(), files.end(),
                                   [&](const QFileInfo &f) { return SamePath(f.absoluteFilePath(), justMade); }),
                    files.end());
        const qsizetype others = files.size() == before ? keep : keep - 1;
        while (files.size() > others) {
            QFile::remove(files.front().absoluteFilePath());
            files.removeFirst();
        }
    }
}

TDateTime TBook::GetLastBackupDate() const
{
    const QString prefix = QFileInfo(BookFile).completeBaseName() + QLatin1Char('_');
    // Every backup this program made of the book counts, wherever it went; then the dated backups
    // of the backup folder (made by an earlier version, or copied there).
    TDateTime newest = std::max<TDateTime>(0, Settings().IniFile().ReadDate(LastBackupSection, lastBackupKey(BookFile), 0));
    for (const QFileInfo &f : backupFiles(Settings().BackupPath(), prefix))
        if (f.fileName().endsWith(QLatin1String(BackupExt))) // exactly ".tb1k"
            newest = std::max(newest, QDateTimeToDateTime(f.lastModified()));
    return newest;
}

bool TBook::RestoreBook(const QString &backup, const QString &target, bool askOverwrite)
{
    if (!QFileInfo::exists(backup))
        throw Exception(QStringLiteral("指定的文件 ") + backup + QStringLiteral(" 不存在！"));
    if (askOverwrite && QFileInfo::exists(target)
        && !AskYesNo(QStringLiteral("是否覆盖已存在的账薄 %1 ？").arg(QFileInfo(target).fileName()), QString()))
        return false;
    // The open book is closed before its file is replaced; the caller opens it again.
    if (IsOpen() && SamePath(target, BookFile))
        CloseBook();
    m_failure.clear();
    const QString folder = QFileInfo(target).absolutePath();
    MakePrivatePath(folder);
    removeCopyLeftovers(folder, QFileInfo(target).fileName() + QLatin1Char('.'));
    QString failure;
    int systemError = 0;
    if (replaceWithCopy(backup, target, TCopyKind::Book, &failure, &systemError))
        return true;
    if (failure == QString::fromUtf16(TDBConnect::BookInUse)) {
        m_failure = failure;
        ShowInUse();
    } else {
        m_failure = FolderFailure(QStringLiteral("账簿文件夹"), folder, systemError, QFileInfo(backup).size());
    }
    return false;
}

bool TBook::CompactBook(const QString &fileName, const QString &copyTo)
{
    bool ok = CompactInPlace(fileName);
    if (!ok && m_compactRefusedInUse)
        ShowInUse();
    if (ok && !copyTo.trimmed().isEmpty()) {
        QString failure;
        int systemError = 0;
        ok = replaceWithCopy(fileName.trimmed(), copyTo.trimmed(), TCopyKind::Backup, &failure, &systemError);
        if (!ok) {
            const QString refused = targetRefusal(copyTo.trimmed());
            m_failure = !refused.isEmpty() ? refused
                        : inUse(failure)    ? failure
                                            : BackupFailureCause(fileName.trimmed(), QFileInfo(copyTo.trimmed()).absolutePath(),
                                                                 systemError);
        }
    }
    return ok;
}

bool TBook::CompactBookIfAlone(const QString &fileName)
{
    return CompactInPlace(fileName);
}

void TBook::ShowInUse()
{
    ShowErrorMsg(QString::fromUtf16(TDBConnect::BookInUse), QString(), QString(), MB_OK | MB_ICONWARNING);
}

bool TBook::CompactInPlace(const QString &fileName)
{
    m_compactRefusedInUse = false;
    m_failure.clear();
    if (!Settings().JroInstalled())
        return false;
    if (fileName.contains(QLatin1String("~$"))) {
        showError(QStringLiteral("错误：不能压缩临时文件！"), "E_01304");
        return false;
    }
    const QString file = fileName.trimmed();
    StopBackgroundCheck();
    // The opening's snapshot copy still reading the book would count as another user of it.
    m_snapshot.WaitWhileRunning();
    const bool closedHere = IsOpen() && SamePath(file, BookFile);
    if (closedHere)
        m_connection.Close();
    bool ok = false;
    int systemError = 0;
    try {
        TDBConnect second;
        second.SetDBFile(file);
        ok = second.CompactDB();
        m_compactRefusedInUse = second.RefusedInUse();
        systemError = second.CompactSystemError();
    } catch (const std::exception &) {
        ok = false;
    }
    if (closedHere)
        Reconnect();
    if (!ok)
        m_failure = CompactFailureCause(file, systemError);
    return ok;
}

QString TBook::CompactFailureCause(const QString &file, int systemError) const
{
    if (m_compactRefusedInUse)
        return QString::fromUtf16(TDBConnect::BookInUse);
    if (!QFileInfo::exists(file))
        return QStringLiteral("账簿 %1 不存在！").arg(QDir::toNativeSeparators(file));
    if (!MayWrite(file))
        return QStringLiteral("账簿 %1 具有只读属性，不能整理。").arg(QDir::toNativeSeparators(file));
    QString found;
    if (!TDBConnect::QuickCheck(file, &found)) {
        TErrProcess::WriteLog(QStringLiteral("账簿 %1 检查未通过：%2").arg(file, found));
        return QStringLiteral("账簿文件已经损坏，请从以前的备份恢复。");
    }
    return FolderFailure(QStringLiteral("账簿文件夹"), QFileInfo(file).absolutePath(), systemError, QFileInfo(file).size());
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
    if (!m_connection.TableExists(QStringLiteral("TbLastRegisterAcct")))
        return {};
    TBaseQuery q(&m_connection);
    return q.GetSQLValue(QStringLiteral("select Acct from TbLastRegisterAcct"), QStringLiteral("Acct")).trimmed();
}

void TBook::SetLastRegisterAcct(const QString &text)
{
    CheckOpen();
    TBaseQuery q(&m_connection);
    WriteScope scope(&m_connection);
    if (!m_connection.TableExists(QStringLiteral("TbLastRegisterAcct"))
        && (!q.ExecSQL(QStringLiteral("create table TbLastRegisterAcct (Acct Text(50))"))
            || !q.ExecSQL(QStringLiteral("insert into TbLastRegisterAcct (Acct) values (?)"), {QStringLiteral(" ")})))
        return;
    if (q.ExecSQL(QStringLiteral("update TbLastRegisterAcct set Acct=?"), {CopyDBCS(text, 1, 50)}))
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
