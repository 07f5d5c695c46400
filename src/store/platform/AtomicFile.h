#pragma once
// Replacing a file in one step, so that a crash or a full disk never leaves it half written.

#include <QString>

// Flushes Source to disk, renames it over Target (both in one folder) and flushes the folder, so the
// new name survives a crash. On failure Target is untouched, Source stays, and Error (when given)
// holds the system's message.
bool ReplaceFileAtomically(const QString &source, const QString &target, QString *error = nullptr);
