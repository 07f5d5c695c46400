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
#include "store/platform/Folders.h"
#include "store/platform/UserInterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

TBook *processBook = nullptr;

const QString MustOpenFirst = QStringLiteral("你必须首先打开一个账薄！");
const QString SettlementMark = QStringLiteral("结算");

void showError(const QString &text, const char *id)
{
    ShowErrorMsg(text, QString::fromLatin1(id), QString(), MB_OK | MB_ICONERROR);
}

bool samePath(const QString &a, const QString &b)
{
    return !a.isEmpty() && QFileInfo(a).absoluteFilePath().compare(QFileInfo(b).absoluteFilePath(), Qt::CaseInsensitive) == 0;
}

void removeStaleJournals(const QString &file)
{
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
}

// Copies a file over another in one step: the copy is written beside the target, checked when it is
// a book, and renamed over the target; the target is untouched when any step fails.
bool replaceWithCopy(const QString &source, const QString &target, bool checkBook)
{
    const QString scratch = target + QStringLiteral(".~copy");
    QFile::remove(scratch);
    QString error;
    if (!CopyFileWhole(source, scratch, &error)) {
        TErrProcess::WriteException(QStringLiteral("不能复制文件 %1：%2").arg(source, error), QStringLiteral("EFileError"), scratch);
        return false;
    }
    // A replaced file keeps its mode; a new one is the user's to write.
    QFile::setPermissions(scratch, QFileInfo::exists(target) ? QFile::permissions(target)
                                                             : QFile::permissions(source) | QFileDevice::WriteOwner);
    if (checkBook && !TDBConnect::QuickCheck(scratch)) {
        QFile::remove(scratch);
        return false;
    }
    removeStaleJournals(target);
    if (!ReplaceFileAtomically(scratch, target)) {
        QFile::remove(scratch);
        return false;
    }
    return true;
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
    // A commit that finds the book held by the snapshot copy waits for the copy to end.
    m_connection.SetBusyWait([this] { return m_snapshot.WaitWhileRunning(); });
}

TBook::~TBook()
{
    if (IsOpen())
        CloseBook();
    DeleteTempBook();
    m_connection.SetBusyWait(nullptr);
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
    if (!failure.isNull()) {
        showError(QStringLiteral("不能打开账簿：%1").arg(failure), "E_01314");
        return -1;
    }
    if (!second.TableExists(QStringLiteral("TbSystem")) || !second.TableExists(QStringLiteral("TBStdTransObject"))) {
        showError(QStringLiteral("不能打开账簿：文件格式不对！"), "E_01315");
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
    WarnWhenDamaged(fileName);
    return CheckPassword(fileName, settings, hash);
}

void TBook::WarnWhenDamaged(const QString &fileName)
{
    // The check reads the whole file: only books small enough for it to cost little are checked.
    if (QFileInfo(fileName).size() > QuickCheckLimit)
        return;
    QString found;
    if (TDBConnect::QuickCheck(fileName, &found))
        return;
    ShowErrorMsg(QStringLiteral("账簿 %1 可能已经损坏（%2）。\n建议使用菜单[账簿文件]下的[账薄恢复]功能从备份恢复此账簿！")
                     .arg(QFileInfo(fileName).fileName(), found.left(200)),
                 QStringLiteral("E_01320"), QString(), MB_OK | MB_ICONWARNING);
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
        if (!PasswordDigest::Matches(typed, stored))
            continue;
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
    TempFile = GetTempBookName(BookFile);
    // A copy over the book that an ended program left unfinished.
    QFile::remove(BookFile + QStringLiteral(".~copy"));
    RecoverFromAbnormalEnd();
    CreateTempBook();
    try {
        m_connection.SetDBFile(BookFile);
        m_connection.Open();
        EnsureBusiSetting().LoadBaseCurrency();
        RunHook(TBookHook::ResetReminders);
        Version = ReadBookVersion();
        if (SetLinkDB() == -2) {
            showError(QStringLiteral("无法打开公共数据库：lblink.mdb 具有只读属性！"), "E_01302");
            m_connection.Close();
            DeleteTempBook();
            return -1;
        }
        Upgrade406BookStructure(*this);
        Upgrade41BookStructure(*this);
        ResetFixedDepositCAcct(*this);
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
    } catch (const std::exception &e) {
        // A failed opening is no abnormal end: the book is closed and its snapshot removed.
        const auto *own = dynamic_cast<const Exception *>(&e);
        const QString message = own ? own->message() : QString::fromLocal8Bit(e.what());
        m_connection.Close();
        DeleteTempBook();
        throw Exception(message);
    }
    return 0;
}

void TBook::CloseBook()
{
    m_connection.Optimize();
    m_connection.Close();
    PasswordHash.clear();
    RunHook(TBookHook::FreeDictionaries);
    DeleteTempBook();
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
    // A snapshot another program keeps while it has the book open is no abnormal end.
    if (TBookSnapshot::Inspect(TempFile) != TBookSnapshot::TFound::Left)
        return;
    // Never over a real backup made earlier today: the snapshot gets a name of its own then.
    const QString backup = FreeBackupName(GetBackupFileName(BookFile));
    QDir().mkpath(QFileInfo(backup).absolutePath());
    if (replaceWithCopy(TempFile, backup, false)) {
        showError(QStringLiteral("该账薄上次打开后未正常关闭，系统已经自动将其上次打开前的备份文件复制到目录 ")
                      + QFileInfo(backup).absolutePath() + QStringLiteral(" ，") + QStringLiteral("并更名为 ") + backup
                      + QStringLiteral(" 。\n如果您发现该账薄损坏，可以使用菜单[账簿文件]下的[账薄恢复]功能将其恢复！"),
                  "E_01301");
        QFile::remove(TempFile);
    }
}

QString TBook::FreeBackupName(const QString &wanted) const
{
    if (!QFileInfo::exists(wanted))
        return wanted;
    const QFileInfo info(wanted);
    const QString stem = PathJoin(info.absolutePath(), info.completeBaseName());
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1(%2)%3").arg(stem).arg(n).arg(QLatin1String(BackupExt));
        if (!QFileInfo::exists(candidate))
            return candidate;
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

int TBook::SetLinkDB()
{
    const bool wasOpen = m_connection.GetConnected();
    m_connection.Close();
    const QString common = CommonDBFile();
    for (const QString &f : {BookFile, common})
        if (!QFileInfo::exists(f))
            throw Exception(QStringLiteral("指定的文件 ") + f + QStringLiteral(" 不存在！"));
    if (!MayWrite(common))
        return -2;
    m_connection.SetCommonDBFile(common);
    if (wasOpen)
        m_connection.Open();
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
        if (!IsValidFileName(file) || file == QLatin1String(".") || file == QLatin1String(".."))
            return false;
        file = Settings().GetDataPath() + file + QLatin1String(DefaultExt);
    } else if (QFileInfo(file).isRelative()) {
        return false;
    }
    if (QFileInfo::exists(file)) {
        const QString shown = QFileInfo(file).fileName();
        if (IsOpen() && samePath(file, BookFile)) {
            showError(QStringLiteral("创建账簿失败：账簿 ") + shown + QStringLiteral(" 正在使用中！"), "E_01306");
            return false;
        }
        if (!AskYesNo(QStringLiteral("账簿 ") + shown + QStringLiteral(" 已经存在，是否覆盖？"), QString()))
            return false;
    }
    QDir().mkpath(QFileInfo(file).absolutePath());
    return replaceWithCopy(TemplateFile, file, true);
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
    const bool wasOpen = IsOpen();
    if (wasOpen)
        m_connection.Close();
    const QString from = source.isEmpty() ? BookFile : source;
    const QString to = target.isEmpty() ? GetBackupFileName(from) : target;
    auto finish = [&](bool result) {
        if (wasOpen)
            Reconnect();
        return result;
    };
    const QString folder = QFileInfo(to).absolutePath();
    if (!QDir().mkpath(folder)) {
        finish(false);
        throw Exception(QStringLiteral("创建目录 %1 失败！").arg(folder));
    }
    // Copies of backups that an ended program left unfinished (one program per user root writes here).
    for (const QFileInfo &left : QDir(folder).entryInfoList({QStringLiteral("*.tb1k.~copy")}, QDir::Files | QDir::Hidden))
        QFile::remove(left.absoluteFilePath());
    if (QFileInfo::exists(to) && !overwrite
        && !AskYesNo(QStringLiteral("备份账簿 ") + QFileInfo(to).fileName() + QStringLiteral(" 已经存在，是否覆盖？"), QString()))
        return finish(false);
    bool ok = false;
    {
        TBusyCursor busy;
        // The old backup stays until the new one is complete and checked.
        ok = CompactBook(from, QString()) && replaceWithCopy(from, to, true);
    }
    return finish(ok);
}

void TBook::DeleteTooMuchBackupFiles(int keep)
{
    // No number (0 or below) sets no limit.
    if (keep < 1)
        return;
    QFileInfoList files = backupFiles(Settings().BackupPath(), QString());
    // The backup of the open book made today is the one just made: it always stays.
    const QString justMade = BookFile.isEmpty() ? QString() : GetBackupFileName(BookFile);
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&](const QFileInfo &f) { return samePath(f.absoluteFilePath(), justMade); }),
                files.end());
    const qsizetype others = justMade.isEmpty() || !QFileInfo::exists(justMade) ? keep : keep - 1;
    while (files.size() > others) {
        QFile::remove(files.front().absoluteFilePath());
        files.removeFirst();
    }
}

TDateTime TBook::GetLastBackupDate() const
{
    const QString prefix = QFileInfo(BookFile).completeBaseName() + QLatin1Char('_');
    TDateTime newest = 0;
    for (const QFileInfo &f : backupFiles(Settings().BackupPath(), prefix))
        if (f.fileName().endsWith(QLatin1String(BackupExt))) // exactly ".tb1k"
            newest = std::max(newest, QDateTimeToDateTime(f.lastModified()));
    return newest;
}

bool TBook::RestoreBook(const QString &backup, const QString &target)
{
    if (!QFileInfo::exists(backup))
        throw Exception(QStringLiteral("指定的文件 ") + backup + QStringLiteral(" 不存在！"));
    if (QFileInfo::exists(target)
        && !AskYesNo(QStringLiteral("是否覆盖已存在的账薄 %1 ？").arg(QFileInfo(target).fileName()), QString()))
        return false;
    // The open book is closed before its file is replaced; the caller opens it again.
    if (IsOpen() && samePath(target, BookFile))
        CloseBook();
    QDir().mkpath(QFileInfo(target).absolutePath());
    return replaceWithCopy(backup, target, true);
}

bool TBook::CompactBook(const QString &fileName, const QString &copyTo)
{
    if (!Settings().JroInstalled())
        return false;
    if (fileName.contains(QLatin1String("~$"))) {
        showError(QStringLiteral("错误：不能压缩临时文件！"), "E_01304");
        return false;
    }
    const QString file = fileName.trimmed();
    const QString copy = copyTo.trimmed();
    const bool closedHere = IsOpen() && samePath(file, BookFile);
    if (closedHere)
        m_connection.Close();
    bool ok = false;
    try {
        TDBConnect second;
        second.SetDBFile(file);
        ok = second.CompactDB();
    } catch (const std::exception &) {
        ok = false;
    }
    if (ok && !copy.isEmpty())
        ok = replaceWithCopy(file, copy, true);
    if (closedHere)
        Reconnect();
    return ok;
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
