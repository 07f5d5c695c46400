#include "store/Clock.h"

#include <QMutex>

namespace {
QMutex clockMutex;
QDateTime fixedMoment;
}

QDateTime Clock::now()
{
    QMutexLocker lock(&clockMutex);
    return fixedMoment.isValid() ? fixedMoment : QDateTime::currentDateTime();
}

void Clock::setFixed(const QDateTime &moment)
{
    QMutexLocker lock(&clockMutex);
    fixedMoment = moment;
}
