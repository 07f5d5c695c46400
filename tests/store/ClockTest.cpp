#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "store/Clock.h"

namespace {

// The local clock face of a moment, without its zone.
QDateTime face(const QDateTime &moment)
{
    return QDateTime(moment.date(), moment.time(), Qt::UTC);
}

} // namespace

// The system clock shows the local time of the system's zone, also after the zone changed.
TEST(Clock, ShowsTheLocalTimeOfTheSystemZone)
{
    const QByteArray saved = qgetenv("TZ");
    for (const char *zone : {"Asia/Shanghai", "America/New_York", "UTC"}) {
        qputenv("TZ", zone);
        tzset();
        Clock::reset();
        const QDateTime shown = Clock::now();
        const QDateTime local = QDateTime::currentDateTime();
        EXPECT_LE(std::abs(face(shown).secsTo(face(local))), 2) << zone;
        EXPECT_EQ(shown.offsetFromUtc(), local.offsetFromUtc()) << zone;
    }
    saved.isNull() ? qunsetenv("TZ") : qputenv("TZ", saved);
    tzset();
    Clock::reset();
}

TEST(Clock, AFixedMomentHoldsUntilReset)
{
    const QDateTime moment(QDate(2005, 3, 7), QTime(8, 30));
    Clock::setFixed(moment);
    EXPECT_EQ(Clock::now(), moment);
    EXPECT_EQ(Clock::today(), QDate(2005, 3, 7));
    Clock::reset();
    EXPECT_NE(Clock::today(), QDate(2005, 3, 7));
}
