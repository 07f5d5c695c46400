/*
 * Checks the conversion of solar dates to lunar year, month and day, the solar terms and the
 * Chinese date names against fixed almanac dates. Expected values are written out as literals, so
 * the tests do not depend on the conversion they check. Dates pass through DateToDateTime before
 * most calls, while a few lower-level functions take plain numbers or a day count. The tests share
 * no state and can run in any order. Together they cover the tables from lunar 1901 to lunar 2050,
 * the days of lunar 1900 that fall in solar 1901, and what comes back beyond the end.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "model/ChineseCalendar.h"
#include "model/ChineseCalendarTables.h"

namespace {

struct Lunar
{
    int year, month, day;
};

Lunar lunarOf(const QDate &date)
{
    // The outputs start at 99, which is neither a valid month nor a valid day, so a conversion
    // that leaves them unwritten cannot pass by luck.
    quint16 y = 99, m = 99, d = 99;
    SolarToLunar(DateToDateTime(date), y, m, d);
    return {y, m, d};
}

// Compares field by field with non-fatal checks, so one wrong date reports its year, month and day
// together and the caller's loop goes on to the next date.
void expectLunar(const QDate &date, Lunar expected)
{
    const Lunar got = lunarOf(date);
    EXPECT_EQ(got.year, expected.year) << date.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(got.month, expected.month) << date.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(got.day, expected.day) << date.toString(Qt::ISODate).toStdString();
}

} // namespace

// Spring Festival dates as printed in Chinese almanacs: each is lunar 1/1, and the day before is
// the last day of the 12th month of the year before.
TEST(ChineseCalendar, SpringFestivalsAcrossTheRange)
{
    const QDate festivals[] = {{1901, 2, 19}, {1912, 2, 18}, {1949, 1, 29}, {1950, 2, 17}, {1976, 1, 31},
                               {1980, 2, 16}, {1990, 1, 27}, {2000, 2, 5},  {2008, 2, 7},  {2010, 2, 14},
                               {2015, 2, 19}, {2020, 1, 25}, {2023, 1, 22}, {2024, 2, 10}, {2025, 1, 29},
                               {2026, 2, 17}, {2050, 1, 23}};
    for (const QDate &day : festivals) {
        expectLunar(day, {day.year(), 1, 1});
        // The eve is converted on its own instead of being derived from the festival. It must step
        // back over the year boundary: 2024-02-09 has to give year 2023, month 12. A 12th month
        // has 29 or 30 days, so either last day is accepted. For 1901-02-19 the eve already lies
        // in lunar 1900.
        const Lunar eve = lunarOf(day.addDays(-1));
        EXPECT_EQ(eve.year, day.year() - 1);
        EXPECT_EQ(eve.month, 12);
        EXPECT_TRUE(eve.day == 29 || eve.day == 30) << day.toString(Qt::ISODate).toStdString();
    }
}

// Other feast days and the first days of known leap months (a leap day keeps the repeated
// month's number), plus the ends of the range.
TEST(ChineseCalendar, KnownLunarDates)
{
    // leapMonth is the number of the month that the lunar year repeats, or 0 when it repeats none.
    // It belongs to the lunar year, not to the date: 2025-10-06 is in the 8th month and still
    // expects 6.
    struct Case
    {
        QDate date;
        Lunar lunar;
        int leapMonth;
    } cases[] = {
        {{1901, 1, 1}, {1900, 11, 11}, 0},  {{1901, 2, 18}, {1900, 12, 30}, 0},
        {{2004, 1, 21}, {2003, 12, 30}, 0}, {{2001, 5, 22}, {2001, 4, 30}, 4},
        {{2001, 5, 23}, {2001, 4, 1}, 4},   {{2001, 6, 21}, {2001, 5, 1}, 4},
        {{2023, 3, 21}, {2023, 2, 30}, 2},  {{2023, 3, 22}, {2023, 2, 1}, 2},
        {{2023, 4, 20}, {2023, 3, 1}, 2},   {{2025, 7, 25}, {2025, 6, 1}, 6},
        {{2025, 8, 23}, {2025, 7, 1}, 6},   {{2025, 10, 6}, {2025, 8, 15}, 6},
        {{2024, 9, 17}, {2024, 8, 15}, 0},  {{2024, 6, 10}, {2024, 5, 5}, 0},
        {{2020, 5, 23}, {2020, 4, 1}, 4},   {{2017, 7, 23}, {2017, 6, 1}, 6},
        {{2014, 10, 24}, {2014, 9, 1}, 9},  {{1984, 11, 23}, {1984, 10, 1}, 10},
        {{2033, 12, 22}, {2033, 11, 1}, 11}, {{2050, 12, 31}, {2050, 11, 18}, 3},
        {{2051, 2, 10}, {2050, 12, 29}, 3},
    };
    for (const Case &c : cases) {
        expectLunar(c.date, c.lunar);
        // The first two rows convert to lunar 1900, which lies before the tables, so their leap
        // month is not compared.
        if (c.lunar.year >= 1901) {
            EXPECT_EQ(GetLeapMonth(c.lunar.year), c.leapMonth) << c.lunar.year;
        }
    }
}

// GetLunarMonthDays packs two lengths into one number: the ordinary month in the low 16 bits and
// its leap repetition in the high 16. For month 2 of 2023 that is 30 and 29; month 3 is not
// repeated, so its high half is 0.
TEST(ChineseCalendar, MonthAndYearLengths)
{
    // 2023: leap 2nd month of 29 days (3-22 .. 4-19); 2001: leap 4th of 29 days.
    EXPECT_EQ(GetLunarMonthDays(2023, 2) >> 16, 29u);
    EXPECT_EQ(GetLunarMonthDays(2023, 2) & 0xFFFF, 30u);
    EXPECT_EQ(GetLunarMonthDays(2023, 3) >> 16, 0u);
    EXPECT_EQ(GetLunarYearDays(1901), 354);
    EXPECT_EQ(GetLunarYearDays(2001), 384);
    EXPECT_EQ(GetLunarYearDays(2023), 384); // 2023-01-22 .. 2024-02-09
    EXPECT_EQ(GetLunarYearDays(2024), 354); // 2024-02-10 .. 2025-01-28
    EXPECT_EQ(GetLunarYearDays(2025), 384); // 2025-01-29 .. 2026-02-16

    // The whole range: lunar 1901 starts 1901-02-19 and lunar 2050 ends 2051-02-10.
    int total = 0;
    // Twelve lunar months give 353 to 355 days and thirteen give 383 to 385, so a length above 355
    // must go together with a leap month. This catches a year whose length and leap month disagree
    // even when the grand total still fits.
    for (int year = 1901; year <= 2050; ++year) {
        const int days = GetLunarYearDays(year);
        EXPECT_TRUE(days == 353 || days == 354 || days == 355 || days == 383 || days == 384 || days == 385) << year;
        EXPECT_EQ(days > 355, GetLeapMonth(year) > 0) << year;
        total += days;
    }
    // daysTo leaves out its end date, so the end is 2051-02-11, the day after the last day of
    // lunar 2050.
    EXPECT_EQ(total, QDate(1901, 2, 19).daysTo(QDate(2051, 2, 11)));
}

// The same term can move by a day between years, so some appear twice: 立春 is on February 4 in 2024
// and on February 3 in 2025. The last three rows are days on which no term begins, two of them
// right after a term.
TEST(ChineseCalendar, SolarTerms)
{
    struct Case
    {
        QDate date;
        const char *name;
    } cases[] = {
        {{1901, 1, 6}, "小寒"},  {{1901, 1, 21}, "大寒"}, {{1901, 2, 19}, "雨水"}, {{2004, 1, 21}, "大寒"},
        {{2001, 6, 21}, "夏至"}, {{2008, 4, 4}, "清明"},  {{2024, 2, 4}, "立春"},  {{2025, 2, 3}, "立春"},
        {{2019, 6, 21}, "夏至"}, {{2023, 12, 22}, "冬至"}, {{2021, 12, 21}, "冬至"}, {{2024, 3, 20}, "春分"},
        {{2008, 8, 7}, "立秋"},  {{2024, 2, 5}, ""},      {{2025, 2, 4}, ""},       {{1901, 1, 15}, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetSolarTerm(DateToDateTime(c.date)), QString::fromUtf8(c.name)) << c.date.toString(Qt::ISODate).toStdString();

    // The return value is the number of the solar term beginning that day, counted from 1 at 小寒 in
    // January: 大寒 is 2, 立春 3 and 雨水 4. A result of 0 means no term.
    quint16 y = 0, m = 0, d = 0;
    EXPECT_EQ(SolarToLunarYMD(1901, 2, 19, y, m, d), 4);
    EXPECT_EQ(SolarToLunarYMD(2004, 1, 21, y, m, d), 2);

    // No term falls on the 15th: first terms from the 3rd to the 9th, second ones from the 18th to the 24th.
    for (quint8 terms : ChineseCalendarData::SolarTermTable) {
        // One byte holds both terms of a month as distances from the 15th. The high half counts
        // back, so 6 to 12 gives the 9th to the 3rd; the low half counts forward, so 3 to 9 gives
        // the 18th to the 24th.
        EXPECT_GE(terms >> 4, 6);
        EXPECT_LE(terms >> 4, 12);
        EXPECT_GE(terms & 0x0F, 3);
        EXPECT_LE(terms & 0x0F, 9);
    }
}

TEST(ChineseCalendar, Names)
{
    // Year names repeat every 60 years, with 1984 opening a cycle. 2050 is 66 years later: 66 mod
    // 10 is 6, the stem 庚, and 66 mod 12 is 6, the branch 午. 1901 comes before 1984, so it also
    // covers a negative distance from that year.
    EXPECT_EQ(GetLunarYearName(1984), QStringLiteral("甲子年(鼠)"));
    EXPECT_EQ(GetLunarYearName(2004), QStringLiteral("甲申年(猴)"));
    EXPECT_EQ(GetLunarYearName(2024), QStringLiteral("甲辰年(龙)"));
    EXPECT_EQ(GetLunarYearName(2050), QStringLiteral("庚午年(马)"));
    EXPECT_EQ(GetLunarYearName(1901), QStringLiteral("辛丑年(牛)"));
    // Lunar 1900 lies before the tables: its days up to 1901-02-18 carry no year name.
    EXPECT_EQ(GetLunarYearName(1900), QString());
    EXPECT_EQ(GetLunarYearName(2051), QString());
    EXPECT_EQ(GetLunarDateName(DateToDateTime(QDate(1901, 1, 1))), QStringLiteral("冬月十一"));
    EXPECT_EQ(GetLunarDateName(DateToDateTime(QDate(1901, 2, 18))), QStringLiteral("腊月三十"));
    EXPECT_EQ(GetLunarDateName(DateToDateTime(QDate(1901, 2, 19))), QStringLiteral("辛丑年(牛)正月初一"));

    // The second argument chooses between the traditional names and plain numerals, which differ
    // here for months 1, 11 and 12.
    EXPECT_EQ(GetLunarMonthName(1, true), QStringLiteral("正月"));
    EXPECT_EQ(GetLunarMonthName(1, false), QStringLiteral("一月"));
    EXPECT_EQ(GetLunarMonthName(5, false), QStringLiteral("五月"));
    EXPECT_EQ(GetLunarMonthName(11, true), QStringLiteral("冬月"));
    EXPECT_EQ(GetLunarMonthName(11, false), QStringLiteral("十一月"));
    EXPECT_EQ(GetLunarMonthName(12, true), QStringLiteral("腊月"));
    EXPECT_EQ(GetLunarMonthName(12, false), QStringLiteral("十二月"));

    // The days sit where the wording changes: 初 up to 10, 十 from 11 to 19, 廿 from 21 to 29, with
    // 20 and 30 written in their own way.
    const struct
    {
        int day;
        const char *name;
    } days[] = {{1, "初一"}, {10, "初十"}, {11, "十一"}, {19, "十九"}, {20, "二十"}, {21, "廿一"}, {29, "廿九"}, {30, "三十"}};
    for (const auto &d : days)
        EXPECT_EQ(GetLunarDayName(d.day), QString::fromUtf8(d.name));

    // Month and day are written without leading zeros.
    EXPECT_EQ(FormatChineseDate(DateToDateTime({2007, 7, 1})), QStringLiteral("2007年7月1日"));
    EXPECT_EQ(GetChineseWeekday(DateToDateTime({2007, 7, 1})), QStringLiteral("星期日"));
    EXPECT_EQ(GetChineseWeekday(DateToDateTime({2024, 2, 10})), QStringLiteral("星期六"));
}

// Leap months after an almanac: 2020 repeats the fourth month, 2023 the second, 2025 the sixth and
// 2033 the eleventh; the first and last day of each leap month and the months on either side.
TEST(ChineseCalendar, LeapMonthsAreMarked)
{
    // An ordinary month and its repetition share a number, so 2020-04-23 and 2020-05-23 both give
    // 4/1 and only the flag tells them apart. The repeated 11th month of 2033 runs into January
    // 2034 while the lunar year stays 2033.
    struct Case
    {
        QDate date;
        quint16 month, day;
        bool leap;
        const char *name;
    } cases[] = {
        {{2020, 4, 23}, 4, 1, false, "庚子年(鼠)四月初一"},   {{2020, 5, 22}, 4, 30, false, "庚子年(鼠)四月三十"},
        {{2020, 5, 23}, 4, 1, true, "庚子年(鼠)闰四月初一"},  {{2020, 6, 20}, 4, 29, true, "庚子年(鼠)闰四月廿九"},
        {{2020, 6, 21}, 5, 1, false, "庚子年(鼠)五月初一"},   {{2023, 2, 20}, 2, 1, false, "癸卯年(兔)二月初一"},
        {{2023, 3, 22}, 2, 1, true, "癸卯年(兔)闰二月初一"},  {{2023, 4, 19}, 2, 29, true, "癸卯年(兔)闰二月廿九"},
        {{2023, 4, 20}, 3, 1, false, "癸卯年(兔)三月初一"},   {{2025, 6, 25}, 6, 1, false, "乙巳年(蛇)六月初一"},
        {{2025, 7, 25}, 6, 1, true, "乙巳年(蛇)闰六月初一"},  {{2025, 8, 22}, 6, 29, true, "乙巳年(蛇)闰六月廿九"},
        {{2025, 8, 23}, 7, 1, false, "乙巳年(蛇)七月初一"},   {{2033, 11, 22}, 11, 1, false, "癸丑年(牛)冬月初一"},
        {{2033, 12, 22}, 11, 1, true, "癸丑年(牛)闰冬月初一"}, {{2034, 1, 19}, 11, 29, true, "癸丑年(牛)闰冬月廿九"},
        {{2034, 1, 20}, 12, 1, false, "癸丑年(牛)腊月初一"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        quint16 year = 0, month = 0, day = 0;
        // Starts as the opposite of the expected value, so a conversion that never writes the flag
        // fails in both directions.
        bool leap = !c.leap;
        SolarToLunar(DateToDateTime(c.date), year, month, day, leap);
        EXPECT_EQ(month, c.month);
        EXPECT_EQ(day, c.day);
        EXPECT_EQ(leap, c.leap);
        EXPECT_EQ(GetLunarDateName(DateToDateTime(c.date)), QString::fromUtf8(c.name));
    }
    EXPECT_EQ(GetLunarMonthName(4, true, true), QStringLiteral("闰四月"));
    EXPECT_EQ(GetLunarMonthName(11, false, true), QStringLiteral("闰十一月"));
    // An invalid month yields no name at all, not a lone 闰 prefix.
    EXPECT_EQ(GetLunarMonthName(13, true, true), QString());
}

TEST(ChineseCalendar, OutsideTheRangeIsNeutral)
{
    EXPECT_EQ(GetLeapMonth(2051), 0);
    // Month lengths do not fall back to 0 outside the tables: the answer is an ordinary month of
    // 30 days with no leap part.
    EXPECT_EQ(GetLunarMonthDays(1900, 1), 30u);
    EXPECT_EQ(GetLunarYearDays(2051), 0);
    EXPECT_EQ(GetSolarTermIndex(2051, 1, 6), 0);
    // The two conversions treat a date past the end differently. SolarToLunarYMD returns 0 and
    // leaves the caller's year at 7, while DaysToLunar overwrites the year with 0. A caller has to
    // check the result that belongs to the function it uses.
    quint16 y = 7, m = 7, d = 7;
    EXPECT_EQ(SolarToLunarYMD(2051, 3, 1, y, m, d), 0);
    EXPECT_EQ(y, 7);
    // The day count starts from 1901-01-01, and this is the first day after lunar 2050, so it
    // tests the exact upper edge; the next call lies far beyond it.
    DaysToLunar(QDate(1901, 1, 1).daysTo(QDate(2051, 2, 11)), y, m, d);
    EXPECT_EQ(y, 0);
    DaysToLunar(1000000, y, m, d);
    EXPECT_EQ(y, 0);
}
