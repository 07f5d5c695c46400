#pragma once
// The program's date and time value: days counted from 1899-12-30, the time of day as the fraction.
// Book columns hold dates as "yyyy-MM-dd" texts and timestamps as "yyyy-MM-dd HH:mm:ss".

#include <QDate>
#include <QDateTime>
#include <QString>

using TDateTime = double;

inline constexpr const char *DateFormat = "yyyy-MM-dd";
inline constexpr const char *DateTimeFormat = "yyyy-MM-dd HH:mm:ss";

QDate DateZero(); // 1899-12-30, day number 0

TDateTime DateToDateTime(const QDate &date);       // an invalid date gives 0
TDateTime QDateTimeToDateTime(const QDateTime &dt); // an invalid value gives 0
QDate DateTimeToDate(TDateTime value);              // the date part, time dropped
QDateTime DateTimeToQDateTime(TDateTime value);

// The whole days of a value (the date without its time of day).
inline TDateTime DatePart(TDateTime value) { return value < 0 ? -double(qint64(-value)) : double(qint64(value)); }

QString DateToText(TDateTime value);     // "yyyy-MM-dd"; "" for day 0 or less
QString DateTimeToText(TDateTime value); // "yyyy-MM-dd HH:mm:ss"
// "yyyy-MM-dd" (optionally followed by a blank and "HH:mm:ss" or "HH:mm") to a value; false when it
// is no date.
bool TextToDateTime(const QString &text, TDateTime &out);
