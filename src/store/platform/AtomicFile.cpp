/*
 * Replaces, appends to and copies files through Linux system calls, and turns a failed call into
 * words for the user. A replacement runs through TFileReplacement: the target's links are
 * resolved, a scratch file is made beside it, filled, flushed and closed, and a rename then puts
 * it in place. The free functions share the small helpers at the top, which report failure by
 * their result and leave the cause in errno. TFileReplacement keeps the first cause in m_errno
 * instead, because its cleanup makes system calls of its own.
 */
#include "store/platform/AtomicFile.h"

#include "store/platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

bool syncPath(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Returns false in every case so that a caller can end with it. The words come from errno as it
// stands at this call, which is why the append and the copy below restore it after their cleanup.
bool fail(QString *error)
{
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

// Writes every byte, or fails (a full disk, a file-size limit) with errno set.
bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes nothing sets no errno, so the caller would otherwise report a
            // stale cause.
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        // The system may take only part: of 100 bytes with 60 taken, the next round offers the
        // remaining 40.
        data += n;
        size -= n;
    }
    return true;
}

// Closes a descriptor keeping the errno of an earlier failure.
void closeKeepingErrno(int fd)
{
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

bool copyContents(int from, int to)
{
    // A refused clone (no support, or two file systems) is no failure: the loop below copies the
    // bytes instead.
    if (::ioctl(to, FICLONE, from) == 0)
        return true;
    char buffer[1 << 16];
    while (true) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!writeAll(to, buffer, n))
            return false;
    }
}

} // namespace

QString WrittenFile(const QString &path)
{
    QString file = path;
    // As the system does, a chain of more than 40 links ends the walk (the open then fails on it).
    for (int depth = 0; depth < 40; ++depth) {
        const QByteArray name = QFile::encodeName(file);
        struct stat info {};
        // A name that does not exist also ends the walk, so a dangling link yields the file it
        // points to, which can then be made.
        if (::lstat(name.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            break;
        QByteArray target(4096, '\0');
        const ssize_t n = ::readlink(name.constData(), target.data(), size_t(target.size()));
        // readlink cuts a long target without an error, so a filled buffer may hold half a path;
        // the walk then stays at the link.
        if (n <= 0 || n >= target.size())
            break;
        target.truncate(n);
        const QString next = QFile::decodeName(target);
        // A link /a/b/book to ../c/book gives /a/b/../c/book here, which cleanPath at the end
        // shortens to /a/c/book.
        file = QFileInfo(next).isAbsolute() ? next : QFileInfo(file).absolutePath() + QLatin1Char('/') + next;
    }
    return QDir::cleanPath(file);
}

bool IsReplaceableFile(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT;
    return S_ISREG(info.st_mode);
}

QString NotRegularFileText(const QString &path)
{
    return QStringLiteral("文件“%1”不是普通文件，不能写入！").arg(QDir::toNativeSeparators(path));
}

bool FlushFile(const QString &path, QString *error)
{
    return syncPath(path, O_RDONLY) || fail(error);
}

bool ReplaceFileAtomically(const QString &source, const QString &target, QString *error)
{
    // The contents must reach the disk before the name does, or a crash after the rename could
    // leave the target empty or partial.
    if (!syncPath(source, O_RDONLY))
        return fail(error);
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(error);
    // The rename is done; a folder that cannot be flushed only weakens the crash guarantee.
    syncPath(QFileInfo(target).absolutePath(), O_RDONLY | O_DIRECTORY);
    return true;
}

bool WriteFileAtomically(const QString &target, const QByteArray &bytes, QString *error)
{
    TFileReplacement file(target);
    if (file.Write(bytes) && file.Commit())
        return true;
    if (error)
        *error = file.SystemMessage();
    return false;
}

QString FileNotWrittenText(const QString &file, int errorNumber)
{
    const QString folder = QFileInfo(file).absolutePath();
    // The probe may find no cause either; the number then stays 0 and the text names only the
    // file.
    if (!errorNumber)
        errorNumber = ProbeWriteFailure(folder);
    const QString shown = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
    if (!errorNumber)
        return QStringLiteral("文件“%1”无法写入！").arg(shown);
    const bool full = errorNumber == ENOSPC || errorNumber == EDQUOT || errorNumber == EFBIG;
    return QStringLiteral("文件“%1”无法写入：%2")
        .arg(shown, full ? QStringLiteral("磁盘空间已满") : WriteFailureCause(folder, errorNumber));
}

TFileReplacement::TFileReplacement(const QString &target)
    : m_target(WrittenFile(target))
{
}

TFileReplacement::~TFileReplacement()
{
    // After the rename m_scratch still holds the old scratch name, which is no longer this
    // object's to remove.
    if (!m_committed)
        Discard();
}

bool TFileReplacement::Begin()
{
    // Tested before the descriptor: a failure has closed it, and a further Write would otherwise
    // start a new scratch file lacking the earlier bytes.
    if (m_failed)
        return false;
    if (m_fd >= 0)
        return true;
    if (!IsReplaceableFile(m_target)) {
        m_notRegular = true;
        return Fail(EINVAL);
    }
    // mkstemp writes the chosen name into this buffer, so m_scratch is taken from it only
    // afterwards. The scratch shares the target's folder because rename cannot cross file systems.
    QByteArray scratch = QFile::encodeName(m_target) + ".XXXXXX";
    m_fd = ::mkstemp(scratch.data());
    if (m_fd < 0)
        return Fail(errno);
    m_scratch = QFile::decodeName(scratch);
    // A replaced file keeps its mode; a new one is the user's alone.
    struct stat former {};
    // The mask drops the file type: 0100644 becomes 0644. fchmod then sets the mode regardless of
    // the umask.
    const mode_t mode = ::stat(QFile::encodeName(m_target).constData(), &former) == 0 ? former.st_mode & 07777 : PrivateFileMode;
    return ::fchmod(m_fd, mode) == 0 || Fail(errno);
}

bool TFileReplacement::Write(const QByteArray &bytes)
{
    return Begin() && (writeAll(m_fd, bytes.constData(), bytes.size()) || Fail(errno));
}

void TFileReplacement::Abandon(int errorNumber)
{
    // The first failure stands. The probe runs before Fail discards the scratch file, thus while
    // that still takes up its room.
    if (!m_failed)
        Fail(errorNumber ? errorNumber : ProbeWriteFailure(QFileInfo(m_target).absolutePath()));
}

bool TFileReplacement::Commit()
{
    // Without an earlier Write this makes an empty scratch file, so the target becomes empty.
    if (!Begin())
        return false;
    // The flush finds what a full disk refused late (a write the system had taken into its cache).
    if (::fsync(m_fd) != 0)
        return Fail(errno);
    // The member is cleared before the close, so that Discard cannot close the same number again
    // after a failed close.
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0)
        return Fail(errno);
    if (std::rename(QFile::encodeName(m_scratch).constData(), QFile::encodeName(m_target).constData()) != 0)
        return Fail(errno);
    m_committed = true;
    syncPath(QFileInfo(m_target).absolutePath(), O_RDONLY | O_DIRECTORY);
    return true;
}

QString TFileReplacement::SystemMessage() const
{
    if (m_notRegular)
        return QStringLiteral("不是普通文件");
    // A failure whose cause stayed 0 is shown as an I/O error, since the system's words for 0
    // would speak of success.
    return m_failed ? QString::fromLocal8Bit(std::strerror(m_errno ? m_errno : EIO)) : QString();
}

QString TFileReplacement::FailureText() const
{
    return m_notRegular ? NotRegularFileText(m_target) : FileNotWrittenText(m_target, m_errno);
}

bool TFileReplacement::Fail(int errorNumber)
{
    m_failed = true;
    // Kept before Discard, whose close and unlink may change errno.
    m_errno = errorNumber;
    Discard();
    return false;
}

void TFileReplacement::Discard()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_scratch.isEmpty())
        ::unlink(QFile::encodeName(m_scratch).constData());
    m_scratch.clear();
}

bool AppendFileWhole(const QString &file, const QByteArray &bytes, QString *error)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, PrivateFileMode);
    if (fd < 0)
        return fail(error);
    // The length to return to: if 120 of 300 bytes reach a file of 1000, it is cut back to 1000.
    // Where no position can be had, nothing is written.
    const off_t former = ::lseek(fd, 0, SEEK_END);
    if (former < 0 || !writeAll(fd, bytes.constData(), bytes.size())) {
        const int saved = errno;
        if (former >= 0 && ::ftruncate(fd, former) != 0) {
            // The cut failed too: what was written stays, the caller is told all the same.
        }
        ::close(fd);
        errno = saved;
        return fail(error);
    }
    return ::close(fd) == 0 || fail(error);
}

bool CopyFileWhole(const QString &source, const QString &target, QString *error)
{
    const int from = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return fail(error);
    // O_EXCL refuses an existing target, so the unlink after a failure only concerns a file made
    // by this call.
    const int to = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, PrivateFileMode);
    if (to < 0) {
        closeKeepingErrno(from);
        return fail(error);
    }
    bool ok = copyContents(from, to) && ::fsync(to) == 0;
    closeKeepingErrno(from);
    // A close can still report a failed write, so its result counts after a good copy; after a bad
    // one the earlier errno matters more.
    if (ok)
        ok = ::close(to) == 0;
    else
        closeKeepingErrno(to);
    if (!ok) {
        const int saved = errno;
        ::unlink(QFile::encodeName(target).constData());
        errno = saved;
        return fail(error);
    }
    return true;
}
