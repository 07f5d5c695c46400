/*
 * Runs a probe in a forked child under another uid and carries its answer back in the exit code.
 * Start forks, Wait reaps the child and decodes the code, and Run joins the two. OpenParent
 * prepares folders which such a child can reach.
 */
#include "support/OtherUser.h"

#include <QFile>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace otheruser {

uid_t UnusedUid()
{
    uid_t uid = 54321;
    // The number must be free as a group too, because the child takes it for both.
    while (::getpwuid(uid) || ::getgrgid(gid_t(uid)))
        ++uid;
    return uid;
}

pid_t Start(const std::function<bool()> &probe)
{
    if (::geteuid() != 0)
        return -1;
    const uid_t uid = UnusedUid();
    const pid_t child = ::fork();
    if (child == 0) {
        // The groups change first, as the right to change them is gone after setuid. Exit code 2
        // sets a failed switch apart from the probe's 1 and 0, and Wait gives no answer for it.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid_t(uid)) != 0 || ::setuid(uid) != 0)
            ::_exit(2);
        ::_exit(probe() ? 1 : 0);
    }
    return child;
}

std::optional<bool> Run(const std::function<bool()> &probe)
{
    return Wait(Start(probe));
}

std::optional<bool> Wait(pid_t child)
{
    if (child <= 0)
        return std::nullopt;
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return std::nullopt;
    return WEXITSTATUS(status) == 1;
}

std::optional<bool> CanRead(const QString &path)
{
    // Encoded before the fork, so that the child need not allocate memory while another thread's
    // lock may be held.
    const QByteArray name = QFile::encodeName(path);
    return Run([&name] {
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    });
}

// QTemporaryDir makes its folder for the owner alone; mode 0755 lets the other user pass through.
OpenParent::OpenParent() : m_previousMask(::umask(022)), m_previousHome(qgetenv("TALLYBOOK_HOME"))
{
    ::chmod(QFile::encodeName(m_parent.path()).constData(), 0755);
}

OpenParent::~OpenParent()
{
    qputenv("TALLYBOOK_HOME", m_previousHome);
    ::umask(m_previousMask);
}

QString OpenParent::useRoot(const QString &name)
{
    const QString root = m_parent.path() + QLatin1Char('/') + name;
    qputenv("TALLYBOOK_HOME", QFile::encodeName(root));
    return root;
}

} // namespace otheruser
