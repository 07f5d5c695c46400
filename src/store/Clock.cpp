#include "store/Clock.h"

#include <QMutex>
#include <QTimeZone>
#include <algorithm>

namespace {

QMutex clockMutex;
QDateTime fixedMoment;

// The local offset from UTC, read from the system's time zone only when the time of its next change
// has come, and at least every ten minutes (the user may pick another zone): reading the zone goes
// to its file, and a save reads the clock.
constexpr qint64 ZoneRereadMs = 10 * 60 * 1000;
int localOffset = 0;
qint64 offsetValidUntil = 0; // UTC milliseconds

int offsetAt(const QDateTime &utc)
{
    const qint64 ms = utc.toMSecsSinceEpoch();
    if (ms >= offsetValidUntil || ms < offsetValidUntil - 2 * ZoneRereadMs) {
        const QTimeZone zone = QTimeZone::systemTimeZone();
        localOffset = zone.offsetFromUtc(utc);
        offsetValidUntil = ms + ZoneRereadMs;
        if (zone.hasTransitions()) {
            const QTimeZone::OffsetData next = zone.nextTransition(utc);
            if (next.atUtc.isValid())
                offsetValidUntil = std::min(offsetValidUntil, next.atUtc.toMSecsSinceEpoch());
        }
    }
    return localOffset;
}

} // namespace

QDateTime Clock::now()
{
    QMutexLocker lock(&clockMutex);
    if (fixedMoment.isValid())
        return fixedMoment;
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    return utc.toOffsetFromUtc(offsetAt(utc));
}

void Clock::setFixed(const QDateTime &moment)
{
    QMutexLocker lock(&clockMutex);
    fixedMoment = moment;
    offsetValidUntil = 0; // the system clock's zone is read again at its next use
}
