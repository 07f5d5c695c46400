#include "store/platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString ResourceRoot()
{
    const QString env = qEnvironmentVariable("TALLYBOOK_RESOURCE_ROOT");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                        : QDir::currentPath();
    return QDir::cleanPath(exeDir + QStringLiteral("/../share/tallybook"));
}

QString UserRoot()
{
    QString root = qEnvironmentVariable("TALLYBOOK_HOME");
    if (root.isEmpty()) {
        QString data = qEnvironmentVariable("XDG_DATA_HOME");
        if (data.isEmpty())
            data = QDir::homePath() + QStringLiteral("/.local/share");
        root = data + QStringLiteral("/tallybook");
    }
    root = QDir::cleanPath(root);
    // Books, backups, the log and the key of the sealed passwords live here: nobody else may look
    // in. A root of another owner (a shared folder named on purpose) is left as it is.
    thread_local QString madePrivate;
    if (root != madePrivate && MakePrivatePath(root)) {
        const QByteArray name = QFile::encodeName(root);
        struct stat info {};
        if (::stat(name.constData(), &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & 077) != 0)
            ::chmod(name.constData(), PrivateFolderMode);
        madePrivate = root;
    }
    return root;
}

bool MakePrivatePath(const QString &folder)
{
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).absolutePath();
    if (parent != clean && !MakePrivatePath(parent))
        return false;
    const QByteArray name = QFile::encodeName(clean);
    if (::mkdir(name.constData(), PrivateFolderMode) == 0)
        ::chmod(name.constData(), PrivateFolderMode); // the umask narrows the mode only
    else if (errno != EEXIST)
        return false;
    return QFileInfo(clean).isDir();
}

QString PathJoin(const QStringList &pieces)
{
    QString out;
    for (QString p : pieces) {
        p.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (p.isEmpty())
            continue;
        if (out.isEmpty()) {
            out = p;
            continue;
        }
        while (out.endsWith(QLatin1Char('/')) && out.size() > 1)
            out.chop(1);
        while (p.startsWith(QLatin1Char('/')))
            p.remove(0, 1);
        out += QLatin1Char('/') + p;
    }
    return out;
}

QString ResolvePathNoCase(const QString &root, const QString &relative)
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString current = root;
    bool exists = QFileInfo(root).isDir();
    for (const QString &seg : rel.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (seg == QLatin1String("."))
            continue;
        QString match = seg;
        if (exists && seg != QLatin1String("..")) {
            const QDir dir(current);
            if (!dir.exists(seg)) {
                const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
                for (const QString &e : entries)
                    if (e.compare(seg, Qt::CaseInsensitive) == 0) { match = e; break; }
            }
        }
        current = PathJoin(current, match);
        exists = exists && QFileInfo::exists(current);
    }
    return current;
}

bool MayWrite(const QString &path)
{
    const QFileInfo info(path);
    const QFileDevice::Permissions anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return info.exists() && (info.permissions() & anyWrite) && info.isWritable();
}

int ProbeFolderWrite(const QString &folder)
{
    if (!MakePrivatePath(folder))
        return QFileInfo(QFileInfo(folder).absolutePath()).isDir() ? EACCES : ENOENT;
    // The permission bits count for every user, as the read-only attribute does.
    if (!MayWrite(folder))
        return EACCES;
    const QByteArray probe = QFile::encodeName(PathJoin(folder, QStringLiteral("~$write.probe")));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    const QByteArray bytes(4096, '\0');
    const ssize_t written = ::write(fd, bytes.constData(), size_t(bytes.size()));
    int error = written == bytes.size() ? 0 : (written < 0 ? errno : ENOSPC);
    if (!error && ::fsync(fd) != 0)
        error = errno;
    ::close(fd);
    ::unlink(probe.constData());
    return error;
}

int ProbeWriteFailure(const QString &folder)
{
    constexpr qint64 NextToNothing = 1024 * 1024;
    if (const int error = ProbeFolderWrite(folder))
        return error;
    const QStorageInfo disk(folder);
    return disk.isValid() && disk.bytesAvailable() < NextToNothing ? ENOSPC : 0;
}

QString WriteFailureCause(const QString &folder, int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: {
        const QStorageInfo disk(QFileInfo(folder).isDir() ? folder : QFileInfo(folder).absolutePath());
        return disk.isValid() ? QStringLiteral("磁盘空间已满：%1").arg(QDir::toNativeSeparators(disk.rootPath()))
                              : QStringLiteral("磁盘空间已满");
    }
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("没有写入权限");
    default:
        return errorNumber ? QString::fromLocal8Bit(std::strerror(errorNumber)) : QStringLiteral("写入失败");
    }
}

QString FolderNotWritableText(const QString &folder, int errorNumber)
{
    const QString cause = WriteFailureCause(folder, errorNumber);
    return QStringLiteral("无法写入用户文件夹 %1（%2）！\n本软件的账簿、备份和设置都保存在此文件夹中，请释放磁盘空间或检查文件夹的权限后重新启动本软件。")
        .arg(QDir::toNativeSeparators(folder), cause);
}

namespace {

// The first entry that stayed, with the system's error number.
struct RemovalFailure
{
    QByteArray entry;
    int error = 0;
    // Notes the entry and errno when it is the first; false.
    bool Note(const QByteArray &stayed)
    {
        if (entry.isEmpty()) {
            entry = stayed;
            error = errno;
        }
        return false;
    }
};

// A folder on the way down the tree: what it is (to know it again from below), its name in the
// folder above (the top's: its path), and the folders in it still to be removed.
struct TreeLevel
{
    dev_t device = 0;
    ino_t inode = 0;
    QByteArray name;
    QList<QByteArray> folders;
};

// The path of an entry of the lowest folder (of that folder itself without a name), for a failure.
QByteArray pathBelow(const QList<TreeLevel> &levels, const QByteArray &entry = {})
{
    QByteArray path;
    for (const TreeLevel &level : levels)
        path += (path.isEmpty() ? QByteArray() : QByteArray("/")) + level.name;
    return entry.isEmpty() ? path : path + '/' + entry;
}

bool sameFolder(int fd, const TreeLevel &level)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 && info.st_dev == level.device && info.st_ino == level.inode;
}

// The folder entry of the folder open as parentFd, open: its owner's rights given back first when
// they were taken (a folder without them cannot be listed or emptied), and checked to be the folder
// looked at, not what a link put in its place meanwhile. −1 on failure.
int openFolderEntry(int parentFd, const QByteArray &name, const struct stat &info)
{
    if ((info.st_mode & S_IRWXU) != S_IRWXU && info.st_uid == ::geteuid())
        ::fchmodat(parentFd, name.constData(), S_IRWXU, 0);
    const int fd = ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat opened {};
    if (fd >= 0 && (::fstat(fd, &opened) != 0 || opened.st_dev != info.st_dev || opened.st_ino != info.st_ino)) {
        ::close(fd);
        errno = EBUSY;
        return -1;
    }
    return fd;
}

// Removes every entry of the open lowest folder that is no folder, and lists its folders in its level.
bool emptyOfFiles(int fd, QList<TreeLevel> &levels, RemovalFailure &failure)
{
    TreeLevel &level = levels.last();
    const auto fail = [&](const QByteArray &entry) { return failure.Note(entry); };
    DIR *listing = ::fdopendir(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (!listing)
        return fail(pathBelow(levels));
    bool emptied = true;
    while (const dirent *child = ::readdir(listing)) {
        const QByteArray name(child->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat info {};
        if (::fstatat(fd, child->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            emptied = (errno == ENOENT || fail(pathBelow(levels, name))) && emptied;
            continue;
        }
        if (S_ISDIR(info.st_mode))
            level.folders.append(name);
        else if (::unlinkat(fd, child->d_name, 0) != 0 && errno != ENOENT)
            emptied = fail(pathBelow(levels, name)) && emptied;
    }
    ::closedir(listing);
    return emptied;
}

// Removes the folder entry of the folder open as parentFd (its path for the failure) with all it
// holds, at any depth: the walk holds one descriptor at a time, going down into a folder and back
// up through "..", which must be the folder it came from. An entry that is gone already counts as
// removed.
bool removeEntry(int parentFd, const QByteArray &name, const QByteArray &path, RemovalFailure &failure)
{
    const auto fail = [&](const QByteArray &entry) { return failure.Note(entry); };
    struct stat info {};
    if (::fstatat(parentFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT || fail(path);
    if (!S_ISDIR(info.st_mode))
        return ::unlinkat(parentFd, name.constData(), 0) == 0 || errno == ENOENT || fail(path);
    int fd = openFolderEntry(parentFd, name, info);
    if (fd < 0)
        return fail(path);
    QList<TreeLevel> levels{{info.st_dev, info.st_ino, path, {}}};
    bool emptied = emptyOfFiles(fd, levels, failure);
    while (levels.size() > 1 || !levels.last().folders.isEmpty()) {
        TreeLevel &here = levels.last();
        if (!here.folders.isEmpty()) {
            const QByteArray child = here.folders.takeLast();
            struct stat childInfo {};
            if (::fstatat(fd, child.constData(), &childInfo, AT_SYMLINK_NOFOLLOW) != 0) {
                emptied = (errno == ENOENT || fail(pathBelow(levels, child))) && emptied;
                continue;
            }
            if (!S_ISDIR(childInfo.st_mode)) {
                emptied = (::unlinkat(fd, child.constData(), 0) == 0 || errno == ENOENT || fail(pathBelow(levels, child)))
                       && emptied;
                continue;
            }
            const int below = openFolderEntry(fd, child, childInfo);
            if (below < 0) {
                emptied = fail(pathBelow(levels, child));
                continue;
            }
            ::close(fd);
            fd = below;
            levels.append({childInfo.st_dev, childInfo.st_ino, child, {}});
            emptied = emptyOfFiles(fd, levels, failure) && emptied;
            continue;
        }
        // Emptied as far as it goes: back up, and the folder goes.
        const int above = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = above;
        if (fd < 0 || !sameFolder(fd, levels[levels.size() - 2])) {
            if (fd >= 0) {
                ::close(fd);
                errno = EBUSY;
            }
            return fail(pathBelow(levels));
        }
        const TreeLevel done = levels.takeLast();
        if (::unlinkat(fd, done.name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            emptied = fail(pathBelow(levels, done.name));
    }
    ::close(fd);
    return emptied && (::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT || fail(path));
}

} // namespace

bool RemoveFolderTree(const QString &folder, QString *failedEntry, int *errorNumber)
{
    const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
    RemovalFailure failure;
    const bool removed = removeEntry(AT_FDCWD, path, path, failure);
    if (!removed) {
        if (failedEntry)
            *failedEntry = QFile::decodeName(failure.entry);
        if (errorNumber)
            *errorNumber = failure.error;
    }
    return removed;
}
