// What the files of the book share (BookParts.h).
#include "store/BookParts.h"

#include "store/BusiSetting.h"
#include "store/DBConnect.h"
#include "store/ErrProcess.h"
#include "store/Exception.h"
#include "store/MessageBox.h"
#include "store/Settings.h"
#include "store/WriteScope.h"
#include "store/platform/AtomicFile.h"
#include "store/platform/BookLock.h"
#include "store/platform/Folders.h"
#include "store/platform/UserInterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Removes what SQLite may have left beside a database. A leftover journal belongs to the old
// content: if another file then takes the name, SQLite could roll the journal back into it and
// damage it. A name that is not there is passed over.
void removeStaleJournals(const QString &file)
{
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
}

} // namespace

namespace bookfile {

void showError(const QString &text, const char *id)
{
    ShowErrorMsg(text, QString::fromLatin1(id), QString(), MB_OK | MB_ICONERROR);
}

void removeUnlessInUse(const QString &file)
{
    // The file may be gone while its journal or lock file remains, so each of the three is looked
    // for. With none of them there is nothing to clean and no lock is taken.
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

void removeCopyLeftovers(const QString &folder, const QString &prefix)
{
    const QString copy = QStringLiteral(".~copy");
    QStringList scratch;
    // The lock files begin with a dot, so they are listed only because of QDir::Hidden.
    const QFileInfoList found = QDir(folder).entryInfoList(
        {QStringLiteral("*.~copy"), QStringLiteral("*.~copy-journal"), QStringLiteral(".*.~copy-lock")},
        QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &f : found) {
        // The three forms are cut back to the copy's own name: "a.db.~copy-journal" loses its last
        // 8 characters, ".a.db.~copy-lock" its dot and its last 5, and both give "a.db.~copy".
        QString name = f.fileName();
        if (name.endsWith(QLatin1String("-lock")))
            name = name.mid(1).chopped(5);
        else if (name.endsWith(QLatin1String("-journal")))
            name.chop(8);
        // The prefix is compared after the cut, because a lock file's dot would hide it. An empty
        // prefix matches every name.
        if (name.endsWith(copy) && !name.startsWith(QLatin1String("~$")) && name.startsWith(prefix, Qt::CaseInsensitive))
            scratch << PathJoin(folder, name);
    }
    // A copy found together with its journal and lock file is in the list up to three times.
    scratch.removeDuplicates();
    for (const QString &file : scratch)
        removeUnlessInUse(file);
}

QString targetRefusal(const QString &named)
{
    const QString target = WrittenFile(named);
    return IsReplaceableFile(target) ? QString() : NotRegularFileText(target);
}

bool replaceWithCopy(const QString &source, const QString &named, TCopyKind kind, QString *failure,
                     int *systemError)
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
    // Only the two engine copies can fill systemError; a Plain copy leaves the caller's value as
    // it was.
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
    // The check runs on the scratch file, while the target still has its old content. A Plain copy
    // need not be a database and is not checked. The check writes its cause straight into failure,
    // so error is not used here.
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

} // namespace bookfile
