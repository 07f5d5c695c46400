#pragma once
// SIGTERM and SIGHUP (the desktop logging out, the terminal closing) as a request to leave: the
// signal handler only writes a byte into a socket pair; the UI thread reads it at its next turn and
// runs the handler given here, which closes the book and quits the application the normal way.

#include <QObject>
#include <functional>

class QSocketNotifier;

class TQuitSignals final : public QObject
{
public:
    explicit TQuitSignals(std::function<void()> onQuit);
    ~TQuitSignals() override; // the signals go back to their default handling

    TQuitSignals(const TQuitSignals &) = delete;
    TQuitSignals &operator=(const TQuitSignals &) = delete;

private:
    void Arrived();

    std::function<void()> m_onQuit;
    QSocketNotifier *m_notifier = nullptr;
};
