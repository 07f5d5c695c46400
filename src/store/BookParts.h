#pragma once
// What the files of the book share: the book's error box and the file steps of its opening and its
// backups (the leftovers of an ended program, the replacement of a file by a checked copy).

#include <QString>

namespace bookfile {

void showError(const QString &text, const char *id);

// A scratch file of an ended program goes, with its journal and its lock file; one that a running
// program still writes is left alone.
void removeUnlessInUse(const QString &file);

// The copies that the program writes beside their targets (".~copy", with their journals and lock
// files) and that an ended program left in a folder, those whose names begin with Prefix when one
// is given. The snapshots ("~$" names) keep locks of their own and are left to the snapshot.
void removeCopyLeftovers(const QString &folder, const QString &prefix = QString());

enum class TCopyKind {
    Plain,  // a file copied as it is
    Backup, // a backup: a compacted copy, checked before it replaces anything
    Book,   // a book: checked, and replaced only while no other program has it open
};

// Why a copy cannot replace Target (a link: the file it names) at all: the words for a target that
// is no regular file; empty when it may be replaced.
QString targetRefusal(const QString &named);

// Copies a file over another in one step: the copy is written beside the target (a consistent copy
// through the engine when the source is a database, compacted for a backup), checked when it is a
// book or a backup, and renamed over the target; the target is untouched when any step fails
// (Failure then names the cause). The scratch file is "<target>.~copy", which the next opening
// removes when a killed program left it.
bool replaceWithCopy(const QString &source, const QString &named, TCopyKind kind, QString *failure = nullptr,
                     int *systemError = nullptr);

} // namespace bookfile
