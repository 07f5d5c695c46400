#pragma once
// Starting another program: the program and its arguments, never a shell command line.

#include <QString>
#include <QStringList>

// Starts the program detached; false when it could not be started.
bool StartProgram(const QString &program, const QStringList &arguments = {});
