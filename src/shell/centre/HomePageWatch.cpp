/*
 * Two probes for timing the program: an application-wide event filter that reports the first paint
 * inside a page whose figures are ready, and a timer that measures the gaps between its own beats.
 * Either takes a callback, or comes from a factory that installs a report to stderr and returns
 * null when its environment variable is unset or empty. The filter only observes, returning false
 * so that the paint still reaches its widget.
 */
#include "shell/centre/HomePageWatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <cstdio>

#include "shell/centre/FinanceCenter.h"

THomePageWatch::THomePageWatch(std::function<void()> painted) : m_onPainted(std::move(painted))
{
    qApp->installEventFilter(this);
}

THomePageWatch::~THomePageWatch() { qApp->removeEventFilter(this); }

std::unique_ptr<THomePageWatch> THomePageWatch::ReportToStderrWhenAsked()
{
    if (qEnvironmentVariableIsEmpty("TALLYBOOK_REPORT_HOME_PAINTED"))
        return nullptr;
    return std::make_unique<THomePageWatch>([] {
        std::fputs("home page painted\n", stderr);
        std::fflush(stderr);
    });
}

bool THomePageWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (m_painted || event->type() != QEvent::Paint || !watched->isWidgetType())
        return false;
    for (QObject *o = watched; o; o = o->parent()) {
        if (auto *page = qobject_cast<TFinanceCenterFm *>(o); page && page->FiguresShown()) {
            // Set before the callback runs, so paints it may cause cannot report a second time.
            m_painted = true;
            if (m_onPainted)
                m_onPainted();
            break;
        }
    }
    return false;
}

TBlockWatch::TBlockWatch(std::function<void(double)> grown) : m_grown(std::move(grown))
{
    m_timer.setInterval(IntervalMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        const auto now = Clock::now();
        const double since = std::chrono::duration<double>(now - m_last).count();
        m_last = now;
        // After Start, gaps of 5, 12, 9 and 40 ms call m_grown for 5, 12 and 40.
        if (since > m_longest) {
            m_longest = since;
            if (m_grown)
                m_grown(since);
        }
    });
}

void TBlockWatch::Start()
{
    m_last = Clock::now();
    m_longest = 0;
    m_timer.start();
}

std::unique_ptr<TBlockWatch> TBlockWatch::ReportToStderrWhenAsked()
{
    if (qEnvironmentVariableIsEmpty("TALLYBOOK_REPORT_BLOCKS"))
        return nullptr;
    auto watch = std::make_unique<TBlockWatch>([](double seconds) {
        std::fprintf(stderr, "longest block %.0f ms\n", seconds * 1e3);
        std::fflush(stderr);
    });
    watch->Start();
    return watch;
}
