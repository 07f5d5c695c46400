#pragma once
// The constant tables of the Chinese lunar calendar, lunar years 1901 to 2050, indexed by year − 1901.
//  LunarMonthTable: a set bit is a month of 30 days; month m uses bit 16 − m, and with leap month L
//    the leap month takes bit 15 − L and every later month moves down one bit.
//  LeapMonthTable: one nibble per year, the even offset in the high nibble; 0 = no leap month.
//  SolarTermTable: one byte per Gregorian month; first term on day 15 − high nibble, second on
//    day 15 + low nibble.

#include <QtGlobal>
#include <array>

namespace ChineseCalendarData {

inline constexpr int FirstYear = 1901;
inline constexpr int LastYear = 2050;
inline constexpr int YearCount = LastYear - FirstYear + 1;

extern const std::array<quint16, YearCount> LunarMonthTable;
extern const std::array<quint8, YearCount / 2> LeapMonthTable;
extern const std::array<quint8, YearCount * 12> SolarTermTable;

} // namespace ChineseCalendarData
