/*
 * Makes a private, locked copy of a book and removes it again when the book closes. Begin creates
 * the copy's file and locks it, then fills it by a block clone or, failing that, on a worker
 * thread through SQLite's backup; both ways end in MarkAndPublish, which marks the file and
 * renames it to the snapshot's name. One descriptor, m_lockFd, holds the lock from creation to
 * End, through the rename. Atomic flags tell other threads how far the copy is, and End joins the
 * worker before it touches the descriptor.
 */
#include "store/BookSnapshot.h"

#include "store/DBConnect.h"
#include "store/ErrProcess.h"
#include "store/platform/AtomicFile.h"
#include "store/platform/Folders.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The cancel flag is read between steps, so End waits for one step at most: with pages of 4096
// bytes that is 4 MiB of copying.
constexpr int PagesPerStep = 1024;

QByteArray nameOf(const QString &file)
{
    return QFile::encodeName(file);
}

// A read-only connection on the book that holds a read lock until it is closed: no commit of any
// connection can change the file meanwhile.
sqlite3 *openUnderReadLock(const QString &book)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(nameOf(book).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        TDBConnect::ConfigureHandle(db);
        // BEGIN alone locks nothing in SQLite; the read that follows it takes the shared lock, and
        // the open transaction keeps it.
        if (sqlite3_exec(db, "BEGIN; select count(*) from sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK)
            return db;
    }
    // SQLite can hand back a handle even when opening fails, so both failures read the message
    // from it and then close it.
    TErrProcess::WriteException(QString::fromUtf8(sqlite3_errmsg(db)), QStringLiteral("ESqlError"), book);
    sqlite3_close_v2(db);
    return nullptr;
}

void closeReadLock(sqlite3 *db)
{
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
}

bool sameFile(int fd, const QString &file)
{
    // Device and inode together identify a file, so a name that now leads to another program's
    // file is not taken for the one held open.
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::stat(nameOf(file).constData(), &named) == 0 && open.st_dev == named.st_dev
        && open.st_ino == named.st_ino;
}

// The header field that holds the mark: the user version, which the program does not use otherwise.
constexpr off_t MarkOffset = 60;

} // namespace

TBookSnapshot::~TBookSnapshot()
{
    End();
}

QString TBookSnapshot::CopyName(const QString &snapshot)
{
    return snapshot + QStringLiteral(".~copy");
}

quint32 TBookSnapshot::MarkOf(const QString &book)
{
    // The absolute path makes the mark independent of the working directory. A book that is moved
    // or renamed gets another mark.
    const QByteArray digest = QCryptographicHash::hash("tallybook snapshot\n" + QFileInfo(book).absoluteFilePath().toUtf8(),
                                                       QCryptographicHash::Sha256);
    return qFromBigEndian<quint32>(digest.constData());
}

bool TBookSnapshot::IsOwnTrace(const QString &snapshot, const QString &book)
{
    const int fd = ::open(nameOf(snapshot).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    // 64 bytes, just enough to reach the end of the mark; a shorter file fails the read below and
    // is not accepted.
    char header[MarkOffset + 4] = {};
    const bool own = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
                  && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0
                  && ::pread(fd, header, sizeof header, 0) == ssize_t(sizeof header);
    ::close(fd);
    // The 16 bytes compared include the zero that ends the literal, which is part of SQLite's
    // magic text.
    return own && std::memcmp(header, "SQLite format 3", 16) == 0
        && qFromBigEndian<quint32>(header + MarkOffset) == MarkOf(book);
}

TBookSnapshot::TFound TBookSnapshot::Inspect(const QString &file)
{
    const int fd = ::open(nameOf(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return TFound::None;
    // The lock is only tried: if it is granted, closing the descriptor gives it back. Only
    // EWOULDBLOCK counts as held by someone; after any other failure the file is reported as Left.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked ? TFound::Live : TFound::Left;
}

bool TBookSnapshot::Begin(const QString &book, const QString &snapshot)
{
    // An earlier snapshot of this object must go first, since its own lock would make Inspect
    // answer Live.
    End();
    if (Inspect(snapshot) == TFound::Live || Inspect(CopyName(snapshot)) == TFound::Live)
        return false;
    m_book = book;
    m_snapshot = snapshot;
    m_copy = CopyName(snapshot);
    QFile::remove(m_copy); // a copy an ended program left unfinished
    // O_EXCL makes sure that the file locked here is a new one, not one that another program
    // created in the meantime.
    m_lockFd = ::open(nameOf(m_copy).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, PrivateFileMode);
    if (m_lockFd < 0 || ::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        Discard();
        return false;
    }
    if (CloneUnderReadLock(book)) {
        if (MarkAndPublish())
            return true;
        Discard();
        return false;
    }
    // The copy's thread gets connections of its own (this one, and its target's): the book's
    // connection is never used off the thread that opened it.
    sqlite3 *source = openUnderReadLock(book);
    if (!source) {
        Discard();
        return false;
    }
    m_cancel = false;
    // Set before the thread starts, so that a caller of Running never sees a copy that has begun
    // as already over.
    m_running = true;
    m_worker = std::thread([this, source] { CopyInBackground(source); });
    return true;
}

bool TBookSnapshot::CloneUnderReadLock(const QString &book)
{
    sqlite3 *lock = openUnderReadLock(book);
    if (!lock)
        return false;
    const int from = ::open(nameOf(book).constData(), O_RDONLY | O_CLOEXEC);
    // FICLONE shares the blocks instead of copying them. It fails where the file system cannot do
    // this, and Begin then takes the background way with the file still empty.
    const bool cloned = from >= 0 && ::ioctl(m_lockFd, FICLONE, from) == 0;
    if (from >= 0)
        ::close(from);
    closeReadLock(lock);
    return cloned;
}

void TBookSnapshot::CopyInBackground(sqlite3 *source)
{
    sqlite3 *target = nullptr;
    // Opened without SQLITE_OPEN_CREATE, so the backup writes into the very file that m_lockFd has
    // locked. The target needs no journal or syncing of its own: an unfinished copy is thrown
    // away, and MarkAndPublish syncs a finished one.
    bool ok = sqlite3_open_v2(nameOf(m_copy).constData(), &target, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
           && sqlite3_exec(target, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_backup *backup = ok ? sqlite3_backup_init(target, "main", source, "main") : nullptr;
    int rc = backup ? SQLITE_OK : SQLITE_ERROR;
    while (backup && !m_cancel && (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED)) {
        if (BeforeCopyStep)
            BeforeCopyStep();
        rc = sqlite3_backup_step(backup, PagesPerStep);
    }
    if (backup)
        sqlite3_backup_finish(backup);
    // Leaving the loop is not enough: a cancelled copy can stop with SQLITE_OK, and a cancel may
    // come during the last step.
    ok = rc == SQLITE_DONE && !m_cancel;
    if (!ok && !m_cancel)
        TErrProcess::WriteException(QString::fromUtf8(sqlite3_errmsg(target ? target : source)), QStringLiteral("ESqlError"),
                                    m_copy);
    sqlite3_close_v2(target);
    // The read lock goes before the sync and the rename, so that commits to the book do not wait
    // for these too.
    closeReadLock(source);
    if (ok)
        ok = MarkAndPublish();
    if (!ok)
        ::unlink(nameOf(m_copy).constData());
    // Cleared last: whoever sees the copy as no longer running can rely on Complete.
    m_running = false;
}

bool TBookSnapshot::MarkAndPublish()
{
    uchar mark[4];
    qToBigEndian(MarkOf(m_book), mark);
    // The mark can only follow the copying, which overwrites the header with the book's own. The
    // sync comes before the rename, so the snapshot's name is not given to data still unwritten.
    if (::pwrite(m_lockFd, mark, sizeof mark, MarkOffset) != ssize_t(sizeof mark) || ::fsync(m_lockFd) != 0)
        return false;
    if (std::rename(nameOf(m_copy).constData(), nameOf(m_snapshot).constData()) != 0)
        return false;
    m_complete = true;
    return true;
}

bool TBookSnapshot::WaitWhileRunning()
{
    // A worker that has already finished is left for End to join.
    if (!m_worker.joinable() || !m_running)
        return false;
    m_worker.join();
    return true;
}

void TBookSnapshot::Discard()
{
    if (m_lockFd >= 0) {
        // Unlinked while the lock is still held, and only if the name still leads to this file.
        if (sameFile(m_lockFd, m_copy))
            ::unlink(nameOf(m_copy).constData());
        ::close(m_lockFd);
    }
    m_lockFd = -1;
    m_complete = false;
}

void TBookSnapshot::End()
{
    m_cancel = true;
    if (m_worker.joinable())
        m_worker.join();
    if (m_lockFd < 0)
        return;
    // Only the name goes now (and only while it is still this program's file); the blocks are
    // freed when the last descriptor closes, in the background.
    for (const QString &name : {m_snapshot, m_copy})
        if (sameFile(m_lockFd, name))
            ::unlink(nameOf(name).constData());
    // The descriptor is passed by value because the member is reset at once. The lock lasts until
    // this close, but the names are already gone, so a following Begin does not meet it.
    std::thread([fd = m_lockFd] { ::close(fd); }).detach();
    m_lockFd = -1;
    m_complete = false;
}
