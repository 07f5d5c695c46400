#pragma once
// Runs an action once, as soon as a condition holds: the condition is polled every 10 ms on the
// test's thread, also inside the event loop of a fetch that waits, so that a test acts on the event
// it needs (a request the server received, a run under way) and never after a guessed time.

#include <QObject>
#include <QTimer>
#include <functional>

inline void WhenTrue(QObject *context, std::function<bool()> condition, std::function<void()> action)
{
    auto *poll = new QTimer(context);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, context, [poll, condition = std::move(condition), action = std::move(action)] {
        if (!condition())
            return;
        poll->stop();
        poll->deleteLater();
        action();
    });
    poll->start();
}
