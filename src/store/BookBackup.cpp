// The book's files made from others: new books from the template, backups and their pruning,
// restores and compaction.
#include "store/Book.h"
#include "store/BookCheck.h"

#include "store/BookParts.h"
#include "store/BookUpgrade.h"
#include "store/BusiSetting.h"
#include "store/Clock.h"
#include "store/DBConnect.h"
#include "store/ErrProcess.h"
#include "store/Exception.h"
#include "store/MessageBox.h"
#include "store/Settings.h"
#include "store/Utils.h"
#include "store/WriteScope.h"
#include "store/platform/Folders.h"
#include "store/platform/UserInterface.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <cerrno>
#include <algorithm>
#include <map>

namespace {

const QString SettlementMark = QStringLiteral("结算");

// Whether a copy failed because another program kept the book past the wait.
bool inUse(const QString &failure)
{
    return failure == QString::fromUtf16(TDBConnect::BookInUse);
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

using namespace bookfile;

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
    // The backup holds the last register visited too, when it still waits to be written.
    if (IsOpen())
        WritePendingLastRegisterAcct();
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
    // Only a backup that would open as a book takes a book's place.
    if (const TBookRefusal refusal = BackupRefusal(backup)) {
        m_failure = refusal.Text;
        return false;
    }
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
