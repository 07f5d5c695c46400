/*
 * Launches a program detached; an empty name returns false before Qt is asked.
 */
#include "shell/platform/ProgramStarter.h"

#include <QProcess>

bool StartProgram(const QString &program, const QStringList &arguments)
{
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, arguments);
}
