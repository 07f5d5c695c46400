/*
 * Moves a signal out of handler context: the handler writes to end 0 of a socket pair, and a
 * notifier on end 1 has the event loop run the callback. The descriptors are global because a
 * signal handler receives no object, so one instance at a time can use them.
 */
#include "shell/platform/QuitSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int wakeFds[2] = {-1, -1};

void onSignal(int)
{
    const char c = 'q';
    // Only what is safe in a signal handler: one write.
    [[maybe_unused]] const ssize_t written = ::write(wakeFds[0], &c, 1);
}

void handle(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

} // namespace

TQuitSignals::TQuitSignals(std::function<void()> onQuit)
    : m_onQuit(std::move(onQuit))
{
    // Without a pair the signals keep their previous handling and m_notifier stays null.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, wakeFds) != 0)
        return;
    m_notifier = new QSocketNotifier(wakeFds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TQuitSignals::Arrived);
    handle(SIGTERM, onSignal);
    handle(SIGHUP, onSignal);
}

TQuitSignals::~TQuitSignals()
{
    // Default handling returns first, so that no later signal writes to a closed descriptor; the
    // notifier goes before the descriptor it watches.
    handle(SIGTERM, SIG_DFL);
    handle(SIGHUP, SIG_DFL);
    delete m_notifier;
    for (int &fd : wakeFds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void TQuitSignals::Arrived()
{
    char c;
    // Takes one byte per activation, so two queued signals can run the callback twice.
    [[maybe_unused]] const ssize_t got = ::read(wakeFds[1], &c, 1);
    if (m_onQuit)
        m_onQuit();
}
