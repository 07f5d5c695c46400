#include "store/platform/BookLock.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <map>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int ShareWaitMs = 5000;

struct Holding {
    int fd = -1;
    int shares = 0;
};

QMutex holdingsMutex;
std::map<QString, Holding> holdings; // by the book's absolute path

QString keyOf(const QString &book)
{
    return QFileInfo(book).absoluteFilePath();
}

bool stillNamed(int fd, const QByteArray &name)
{
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::stat(name.constData(), &named) == 0 && open.st_dev == named.st_dev
        && open.st_ino == named.st_ino;
}

// Opens the lock file and locks it (shared or exclusive, not waiting); -1 when that cannot be done.
// A file that its last holder removed meanwhile is opened again under its name.
int lockFile(const QString &book, int mode, bool *noFile = nullptr)
{
    const QByteArray name = QFile::encodeName(TBookLock::LockFileName(book));
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (noFile)
                *noFile = true;
            return -1;
        }
        if (::flock(fd, mode | LOCK_NB) != 0) {
            ::close(fd);
            return -1;
        }
        if (stillNamed(fd, name))
            return fd;
        ::close(fd);
    }
    return -1;
}

// Gives up a lock; the last holder removes the file.
void unlockFile(const QString &book, int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        const QByteArray name = QFile::encodeName(TBookLock::LockFileName(book));
        if (stillNamed(fd, name))
            ::unlink(name.constData());
    }
    ::close(fd);
}

bool reshare(int fd)
{
    for (int waited = 0; waited < ShareWaitMs; waited += 10) {
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0)
            return true;
        ::usleep(10000);
    }
    return false;
}

} // namespace

QString TBookLock::LockFileName(const QString &book)
{
    const QFileInfo info(book);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral("-lock");
}

bool TBookLock::Share(const QString &book)
{
    QMutexLocker lock(&holdingsMutex);
    Holding &h = holdings[keyOf(book)];
    if (h.shares > 0) {
        ++h.shares;
        return true;
    }
    // A program replacing the book holds the lock exclusively for a moment: the opening waits.
    for (int waited = 0; waited < ShareWaitMs; waited += 10) {
        bool noFile = false;
        h.fd = lockFile(book, LOCK_SH, &noFile);
        if (h.fd >= 0 || noFile)
            break;
        ::usleep(10000);
    }
    if (h.fd < 0) {
        holdings.erase(keyOf(book));
        return false;
    }
    h.shares = 1;
    return true;
}

void TBookLock::Unshare(const QString &book)
{
    QMutexLocker lock(&holdingsMutex);
    const auto it = holdings.find(keyOf(book));
    if (it == holdings.end())
        return;
    if (--it->second.shares > 0)
        return;
    unlockFile(book, it->second.fd);
    holdings.erase(it);
}

bool TBookLock::OthersHold(const QString &book)
{
    TBookSoleUse sole(book);
    return !sole.Held();
}

bool TBookLock::OpenElsewhere(const QString &book)
{
    struct stat wanted {};
    if (::stat(QFile::encodeName(book).constData(), &wanted) != 0)
        return false;
    DIR *processes = ::opendir("/proc");
    if (!processes)
        return false;
    const QByteArray self = QByteArray::number(::getpid());
    bool found = false;
    while (const dirent *process = found ? nullptr : ::readdir(processes)) {
        const QByteArray pid(process->d_name);
        if (pid.isEmpty() || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }) || pid == self)
            continue;
        // The open files of a program of another user cannot be read: none of them may write the book.
        DIR *files = ::opendir(("/proc/" + pid + "/fd").constData());
        if (!files)
            continue;
        while (const dirent *file = found ? nullptr : ::readdir(files)) {
            struct stat open {};
            if (file->d_name[0] != '.' && ::fstatat(::dirfd(files), file->d_name, &open, 0) == 0)
                found = open.st_dev == wanted.st_dev && open.st_ino == wanted.st_ino;
        }
        ::closedir(files);
    }
    ::closedir(processes);
    return found;
}

TBookSoleUse::TBookSoleUse(const QString &book)
    : m_book(keyOf(book))
{
    QMutexLocker lock(&holdingsMutex);
    const auto it = holdings.find(m_book);
    if (it != holdings.end()) {
        m_upgraded = ::flock(it->second.fd, LOCK_EX | LOCK_NB) == 0;
        // A refused change of the lock may have dropped the shared one: it is taken again.
        if (!m_upgraded)
            reshare(it->second.fd);
        m_held = m_upgraded;
        return;
    }
    bool noFile = false;
    m_fd = lockFile(m_book, LOCK_EX, &noFile);
    // Where no lock file can be made no program can have the book open for writing either.
    m_held = m_fd >= 0 || (noFile && !QFileInfo::exists(TBookLock::LockFileName(m_book)));
}

TBookSoleUse::~TBookSoleUse()
{
    QMutexLocker lock(&holdingsMutex);
    if (m_upgraded) {
        const auto it = holdings.find(m_book);
        if (it != holdings.end())
            reshare(it->second.fd);
    }
    if (m_fd >= 0)
        unlockFile(m_book, m_fd);
}
