#pragma once
// Writing files whole or not at all, so that a crash or a full disk never leaves one half written:
// every write and the flush are checked, and a failure keeps the former file. A file made new is the
// user's alone (0600), whatever the umask.

#include <QByteArray>
#include <QString>

// Flushes Source to disk, renames it over Target (both in one folder) and flushes the folder, so the
// new name survives a crash. On failure Target is untouched, Source stays, and Error (when given)
// holds the system's message.
bool ReplaceFileAtomically(const QString &source, const QString &target, QString *error = nullptr);

// Replaces Target by Bytes: a new file beside it (keeping its permissions), flushed, then renamed
// over it. On failure Target is as it was and nothing is left beside it.
bool WriteFileAtomically(const QString &target, const QByteArray &bytes, QString *error = nullptr);

// Appends Bytes to File (made when missing) in one piece: when any of it cannot be written, the
// file is cut back to its former length.
bool AppendFileWhole(const QString &file, const QByteArray &bytes, QString *error = nullptr);

// Makes Target (which must not exist) a flushed copy of Source: a clone sharing the source's blocks
// where the file system makes one, else a checked copy. On failure no Target is left.
bool CopyFileWhole(const QString &source, const QString &target, QString *error = nullptr);
