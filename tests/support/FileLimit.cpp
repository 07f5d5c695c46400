/*
 * Caps the size of written files through RLIMIT_FSIZE, in a forked child or in this process. Both
 * ways ignore SIGXFSZ, whose default action would end the process before the write could report
 * its failure.
 */
#include "support/FileLimit.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

TChildResult RunWithFileLimit(rlim_t limit, const std::function<bool()> &work)
{
    int pipes[2];
    if (::pipe(pipes) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipes[1], 2);
        ::close(pipes[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &small);
        ::_exit(work() ? 1 : 0);
    }
    ::close(pipes[1]);
    // The pipe is read to its end before waitpid, since a child with much to say would otherwise
    // block on a full pipe.
    TChildResult result;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipes[0], buffer, sizeof buffer)) > 0;)
        result.stderrText.append(buffer, n);
    ::close(pipes[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal keeps the exit code -1.
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

TFileLimitHere::TFileLimitHere(rlim_t limit)
{
    ::getrlimit(RLIMIT_FSIZE, &m_former);
    m_formerHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = m_former;
    // Only the soft limit drops; the hard one stays, so the destructor may raise it again.
    small.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &small);
}

TFileLimitHere::~TFileLimitHere()
{
    ::setrlimit(RLIMIT_FSIZE, &m_former);
    std::signal(SIGXFSZ, m_formerHandler);
}
