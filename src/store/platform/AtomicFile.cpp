#include "store/platform/AtomicFile.h"

#include "store/platform/Folders.h"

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
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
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

bool ReplaceFileAtomically(const QString &source, const QString &target, QString *error)
{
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
    QByteArray scratch = QFile::encodeName(target) + ".XXXXXX";
    const int fd = ::mkstemp(scratch.data());
    if (fd < 0)
        return fail(error);
    struct stat former {};
    const mode_t mode = ::stat(QFile::encodeName(target).constData(), &former) == 0 ? former.st_mode & 07777 : PrivateFileMode;
    const bool written = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes.constData(), bytes.size()) && ::fsync(fd) == 0;
    if (!written) {
        closeKeepingErrno(fd);
        ::unlink(scratch.constData());
        return fail(error);
    }
    if (::close(fd) != 0 || std::rename(scratch.constData(), QFile::encodeName(target).constData()) != 0) {
        const int saved = errno;
        ::unlink(scratch.constData());
        errno = saved;
        return fail(error);
    }
    syncPath(QFileInfo(target).absolutePath(), O_RDONLY | O_DIRECTORY);
    return true;
}

bool AppendFileWhole(const QString &file, const QByteArray &bytes, QString *error)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, PrivateFileMode);
    if (fd < 0)
        return fail(error);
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
    const int to = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, PrivateFileMode);
    if (to < 0) {
        closeKeepingErrno(from);
        return fail(error);
    }
    bool ok = copyContents(from, to) && ::fsync(to) == 0;
    closeKeepingErrno(from);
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
