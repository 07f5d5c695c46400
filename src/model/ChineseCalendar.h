#pragma once
// The Chinese lunar calendar for the lunar years 1901 to 2050: Gregorian dates to lunar dates, the
// 24 solar terms, and the names of lunar years, months and days. Plain functions without state.
// A day of a leap month has the number of the month it repeats; the forms with a leap flag tell
// that month apart, and every text naming a lunar month marks it "闰".
// Years outside 1901-2050 give neutral results (0, empty text, a month of 30 days).

#include <QString>
#include <QtGlobal>

#include "store/DateTime.h"

// The repeated month of the year (0 = none).
quint16 GetLeapMonth(quint16 year);
// Low half: the month's length; high half: the length of its leap month (0 unless month is the leap month).
quint32 GetLunarMonthDays(quint16 year, quint16 month);
quint16 GetLunarYearDays(quint16 year);

// The lunar date of a day; dates before 1901-01-01 or after lunar 2050 (2051-02-10) give 0, 0, 0.
void SolarToLunar(TDateTime date, quint16 &year, quint16 &month, quint16 &day);
// The same; leap is set when the day lies in the year's leap month.
void SolarToLunar(TDateTime date, quint16 &year, quint16 &month, quint16 &day, bool &leap);
// The same for a Gregorian year, month and day; returns the day's solar term (0 = none). A year
// outside 1901-2050 returns 0 and leaves the outputs as they are.
quint16 SolarToLunarYMD(quint16 year, quint16 month, quint16 day, quint16 &lunarYear, quint16 &lunarMonth,
                        quint16 &lunarDay);
quint16 SolarToLunarYMD(quint16 year, quint16 month, quint16 day, quint16 &lunarYear, quint16 &lunarMonth,
                        quint16 &lunarDay, bool &leap);
// The core: the day lying the given number of days after 1901-01-01.
void DaysToLunar(int days, quint16 &year, quint16 &month, quint16 &day);
void DaysToLunar(int days, quint16 &year, quint16 &month, quint16 &day, bool &leap);

// 1 "小寒" .. 24 "冬至" (2m − 1 the first term of Gregorian month m, 2m the second); 0 = none.
quint16 GetSolarTermIndex(quint16 year, quint16 month, quint16 day);
QString GetSolarTermName(quint16 index);
QString GetSolarTerm(TDateTime date);
QString GetSolarTermYMD(quint16 year, quint16 month, quint16 day);

// "甲申年(猴)"; empty outside 1901-2050 (so the days up to 1901-02-18, of lunar 1900, have none).
QString GetLunarYearName(quint16 year);
// Traditional: "正月", "冬月", "腊月"; otherwise "一月", "十一月", "十二月".
QString GetLunarMonthName(quint16 month, bool traditional);
// The same, "闰" before the name of a leap month ("闰四月", "闰冬月").
QString GetLunarMonthName(quint16 month, bool traditional, bool leap);
// The full lunar date of a day, "庚子年(鼠)闰四月初一"; empty where the table ends.
QString GetLunarDateName(TDateTime date);
// "初一" .. "三十".
QString GetLunarDayName(quint16 day);
// "%d年%d月%d日".
QString FormatChineseDate(TDateTime date);
// "星期日" .. "星期六".
QString GetChineseWeekday(TDateTime date);
