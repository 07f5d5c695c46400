#pragma once
// Writing files whole or not at all, so that a crash or a full disk never leaves one half written:
// every write and the flush are checked, and a failure keeps the former file. A file made new is the
// user's alone (0600), whatever the umask.

#include <QByteArray>
#include <QString>

// The file that a write to Path replaces: the last target of a symbolic link (of a chain of them,
// a relative one read from the link's folder), so that the link stays and the file it names gets
// the new content; Path itself when it is no link.
QString WrittenFile(const QString &path);
// Whether Path names a file that a write may replace: none yet, or a regular file (a device, a pipe
// or a folder never is).
bool IsReplaceableFile(const QString &path);
// The words for a target that is no regular file: "文件“<path>”不是普通文件，不能写入！".
QString NotRegularFileText(const QString &path);

// Flushes a file to the disk; false, with the system's message in Error (when given), when it fails.
bool FlushFile(const QString &path, QString *error = nullptr);

// Flushes Source to disk, renames it over Target (both in one folder) and flushes the folder, so the
// new name survives a crash. On failure Target is untouched, Source stays, and Error (when given)
// holds the system's message.
bool ReplaceFileAtomically(const QString &source, const QString &target, QString *error = nullptr);

// Replaces Target by Bytes: a new file beside it (keeping its permissions), flushed, then renamed
// over it. On failure Target is as it was and nothing is left beside it.
bool WriteFileAtomically(const QString &target, const QByteArray &bytes, QString *error = nullptr);

// Why a file of the user's could not be written, for a message box: "文件“<path>”无法写入：磁盘空间已满"
// (a full disk, a quota or a file-size limit), "…：没有写入权限", else the system's own words. An
// error number of 0 (a writer that gave none) is found by a probe of the file's folder.
QString FileNotWrittenText(const QString &file, int errorNumber);

// A file written beside its target and put in its place only when whole. A target that is a
// symbolic link stands for the file it names (WrittenFile): the scratch goes beside that file and
// replaces it, and the link stays; a target that is no regular file (a device) is refused
// (FailureText then says so). The scratch file
// ("<target>.XXXXXX" in the target's folder, with the target's mode, else the user's alone) is
// filled by Write, or by a writer of its own given ScratchName (a library that writes to a path,
// which then reports its failure through Abandon). Commit flushes it and renames it over the target.
// Any failure, and the end without Commit, removes the scratch file and keeps the target as it was;
// FailureText then says why (FileNotWrittenText).
class TFileReplacement
{
public:
    explicit TFileReplacement(const QString &target);
    ~TFileReplacement();
    TFileReplacement(const TFileReplacement &) = delete;
    TFileReplacement &operator=(const TFileReplacement &) = delete;

    // Makes the scratch file (Write makes it when needed); false when it cannot be made.
    bool Begin();
    const QString &ScratchName() const { return m_scratch; }
    // Appends bytes to the scratch file; false when they are not all written.
    bool Write(const QByteArray &bytes);
    // The writer of the scratch file failed, with its error number (0 when it gave none).
    void Abandon(int errorNumber);
    bool Commit();

    bool Failed() const { return m_failed; }
    int ErrorNumber() const { return m_errno; }
    // The system's words for the failure (empty while none).
    QString SystemMessage() const;
    QString FailureText() const;

private:
    bool Fail(int errorNumber);
    void Discard();

    QString m_target;
    QString m_scratch;
    int m_fd = -1;
    int m_errno = 0;
    bool m_failed = false;
    bool m_committed = false;
    bool m_notRegular = false;
};

// Appends Bytes to File (made when missing) in one piece: when any of it cannot be written, the
// file is cut back to its former length.
bool AppendFileWhole(const QString &file, const QByteArray &bytes, QString *error = nullptr);

// Makes Target (which must not exist) a flushed copy of Source: a clone sharing the source's blocks
// where the file system makes one, else a checked copy. On failure no Target is left.
bool CopyFileWhole(const QString &source, const QString &target, QString *error = nullptr);
