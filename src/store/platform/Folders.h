#pragma once
// Where the program's files live. The installed resources are read-only; everything the program
// writes goes below the user root, which has the installation folder's layout (Data, Backup, ...).

#include <QString>
#include <QStringList>

// The shipped, read-only resource root: $TALLYBOOK_RESOURCE_ROOT when set, else
// <folder of the executable>/../share/tallybook.
QString ResourceRoot();
// The writable user root: $TALLYBOOK_HOME when set, else $XDG_DATA_HOME/tallybook
// (~/.local/share/tallybook). Created when missing, and kept private to the user (0700).
QString UserRoot();

// Makes a folder with every missing level, each new level private to the user (0700), whatever the
// umask; true when the folder exists afterwards.
bool MakePrivatePath(const QString &folder);
// The modes of what the program makes: folders 0700, files 0600.
inline constexpr unsigned PrivateFolderMode = 0700;
inline constexpr unsigned PrivateFileMode = 0600;

// Joins path pieces with single "/" separators; a piece may itself hold "/" or "\" separators.
QString PathJoin(const QStringList &pieces);
inline QString PathJoin(const QString &a, const QString &b) { return PathJoin(QStringList{a, b}); }

// Resolves a relative program path below a root: "\" becomes "/", and each segment is matched
// without regard to case against what exists. Segments that do not exist are kept as written.
QString ResolvePathNoCase(const QString &root, const QString &relative);

// Whether the program may write a file or folder: it has a write permission bit (the counterpart of
// the read-only attribute, which holds for every user, root included) and this user may write it.
bool MayWrite(const QString &path);

// Tries to write a small file in a folder (made when missing) and removes it: 0 when that works,
// else the system's error number (no write permission, a full disk, ...).
int ProbeFolderWrite(const QString &folder);
// The likely cause of a write in a folder that failed without telling why: ProbeFolderWrite's, or
// ENOSPC when the probe fits but the disk has next to no room left; 0 when none is found.
int ProbeWriteFailure(const QString &folder);
// The cause of a failed write in a folder, in the program's words: a full disk names the disk.
QString WriteFailureCause(const QString &folder, int errorNumber);
// The box text for a folder of the user's that cannot be written, naming it and the cause.
QString FolderNotWritableText(const QString &folder, int errorNumber);

// Removes the folder and everything below it, whatever rights its folders were left with: each
// folder of the user's gets the owner's rights back before it is emptied. Symbolic links are
// removed, never followed. Any depth is removed: the walk holds one descriptor at a time. False when something stays, with the first entry that could not be
// removed and the system's error number.
bool RemoveFolderTree(const QString &folder, QString *failedEntry = nullptr, int *errorNumber = nullptr);
