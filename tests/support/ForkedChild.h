#pragma once
// A process a test forked, stopped on every way out of the test: a child not waited for by the time
// the object goes (the test failed or returned early) is killed and reaped, so that it neither runs
// on nor keeps the test's output open.

#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <utility>

class TForkedChild
{
public:
    TForkedChild() = default;
    explicit TForkedChild(pid_t pid) : m_pid(pid) {}
    ~TForkedChild() { Kill(); }
    TForkedChild(const TForkedChild &) = delete;
    TForkedChild &operator=(const TForkedChild &) = delete;
    TForkedChild &operator=(pid_t pid)
    {
        Kill();
        m_pid = pid;
        return *this;
    }

    pid_t Pid() const { return m_pid; }
    bool Running() const { return m_pid > 0; }
    // Waits for the child's end; its wait status (−1 without a child).
    int Wait()
    {
        int status = -1;
        if (m_pid > 0)
            ::waitpid(std::exchange(m_pid, -1), &status, 0);
        return status;
    }
    // Ends the child at once and reaps it.
    void Kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        Wait();
    }

private:
    pid_t m_pid = -1;
};
