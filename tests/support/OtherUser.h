#pragma once
// Another local user for the tests of what the program keeps private: a child process that gives up
// root for an unused uid and runs a probe there. The probe runs in a forked child of a threaded
// program, so it keeps to plain system calls (open, read, connect, bind) and returns at once.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <sys/types.h>

namespace otheruser {

// A uid that no account of the system uses.
uid_t UnusedUid();
// The probe's answer as that user; nothing when the tests cannot change user (they do not run as
// root), so that the caller skips.
std::optional<bool> Run(const std::function<bool()> &probe);
// The same, started without waiting: the child's pid (-1 when the tests cannot change user), and
// its answer once it ends.
pid_t Start(const std::function<bool()> &probe);
std::optional<bool> Wait(pid_t child);
// Whether that user can open the file for reading.
std::optional<bool> CanRead(const QString &path);

// User roots that the program makes itself below a folder that everybody may enter, under umask
// 022: the situation of ~/.local/share/tallybook on a usual system, where another user reaches
// whatever the program leaves open. TALLYBOOK_HOME and the umask are restored at the end.
class OpenParent
{
public:
    OpenParent();
    ~OpenParent();
    OpenParent(const OpenParent &) = delete;
    OpenParent &operator=(const OpenParent &) = delete;

    // Points TALLYBOOK_HOME at a root of that name below the folder (not made yet); its path.
    QString useRoot(const QString &name = QStringLiteral("tallybook"));
    QString path() const { return m_parent.path(); }

private:
    QTemporaryDir m_parent;
    mode_t m_previousMask;
    QByteArray m_previousHome;
};

} // namespace otheruser
