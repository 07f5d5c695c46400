/*
 * Converts between Qt dates and times, day-count doubles and their texts. The whole part of a
 * value is a signed day number and the size of its fraction is the time of day, so decoding splits
 * the two with DatePart before it builds a date.
 */
#include "store/DateTime.h"

#include <cmath>

namespace {
constexpr double MsPerDay = 86400000.0;
}

QDate DateZero()
{
    return QDate(1899, 12, 30);
}

TDateTime DateToDateTime(const QDate &date)
{
    return date.isValid() ? double(DateZero().daysTo(date)) : 0.0;
}

TDateTime QDateTimeToDateTime(const QDateTime &dt)
{
    if (!dt.isValid())
        return 0.0;
    const double days = DateToDateTime(dt.date());
    const double frac = dt.time().msecsSinceStartOfDay() / MsPerDay;
    // A negative value keeps its time of day as a positive fraction (-1.25 is 1899-12-29 06:00).
    return days < 0 ? days - frac : days + frac;
}

QDate DateTimeToDate(TDateTime value)
{
    return DateZero().addDays(qint64(DatePart(value)));
}

QDateTime DateTimeToQDateTime(TDateTime value)
{
    const double frac = std::fabs(value - DatePart(value));
    qint64 ms = qint64(std::llround(frac * MsPerDay));
    QDate d = DateTimeToDate(value);
    // Rounding can reach a full 86400000 ms, which is no valid time of day: 1.9999999999 becomes
    // midnight of day 2.
    if (ms >= qint64(MsPerDay)) {
        ms -= qint64(MsPerDay);
        d = d.addDays(1);
    }
    return QDateTime(d, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QString DateToText(TDateTime value)
{
    return value <= 0 ? QString() : DateTimeToDate(value).toString(QLatin1String(DateFormat));
}

QString DateTimeToText(TDateTime value)
{
    return DateTimeToQDateTime(value).toString(QLatin1String(DateTimeFormat));
}

// The output is assigned only on success, so a caller's preset value survives a false result.
bool TextToDateTime(const QString &text, TDateTime &out)
{
    const QString t = text.trimmed();
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    const QString datePart = blank < 0 ? t : t.left(blank);
    const QDate d = QDate::fromString(datePart, QLatin1String(DateFormat));
    if (!d.isValid())
        return false;
    double value = DateToDateTime(d);
    if (blank >= 0) {
        const QString timePart = t.mid(blank + 1).trimmed();
        QTime tm = QTime::fromString(timePart, QStringLiteral("HH:mm:ss"));
        if (!tm.isValid())
            tm = QTime::fromString(timePart, QStringLiteral("HH:mm"));
        if (!tm.isValid())
            return false;
        value += tm.msecsSinceStartOfDay() / MsPerDay;
    }
    out = value;
    return true;
}
