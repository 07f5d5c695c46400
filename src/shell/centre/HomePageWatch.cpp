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
            m_painted = true;
            if (m_onPainted)
                m_onPainted();
            break;
        }
    }
    return false;
}
