#pragma once
// The one source of "today" and "now". Tests set it; the program reads the system clock.

#include <QDate>
#include <QDateTime>

#include "store/DateTime.h"

class Clock
{
public:
    // The fixed moment, else the local time: the offset of the system time zone is read again when
    // it changes next, at least every ten minutes, and after setFixed.
    static QDateTime now();
    static QDate today() { return now().date(); }
    static TDateTime nowValue() { return QDateTimeToDateTime(now()); }
    static TDateTime todayValue() { return DateToDateTime(today()); }

    // Fixes the clock at a moment (tests); an invalid value returns to the system clock.
    static void setFixed(const QDateTime &moment);
    static void reset() { setFixed(QDateTime()); }
};
