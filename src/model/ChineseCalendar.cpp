/*
 * Turns a date into a count of days from 1901-01-01 and spends that count on the lunar tables,
 * whole years first and then months, until what is left falls inside one month. The SolarToLunar
 * forms end in the DaysToLunar that has the leap flag. Solar terms take another path, one table
 * byte per Gregorian month with no day counting. The text functions turn the resulting numbers
 * into names. Nothing is kept between calls.
 */
#include "model/ChineseCalendar.h"

#include "model/ChineseCalendarTables.h"

using namespace ChineseCalendarData;

namespace {

bool inRange(int year) { return year >= FirstYear && year <= LastYear; }

// 1901-01-01 as a day number of TDateTime.
constexpr int Day1901 = 367;

// Days from 1901-01-01 to the lunar new year of 1901 (1901-02-19).
constexpr int DaysBeforeLunar1901 = 49;

const char16_t Stems[] = u"甲乙丙丁戊己庚辛壬癸";
const char16_t Branches[] = u"子丑寅卯辰巳午未申酉戌亥";
const char16_t Animals[] = u"鼠牛虎兔龙蛇马羊猴鸡狗猪";
const char16_t MonthNumerals[] = u"正二三四五六七八九十";
const char16_t DayPrefixes[] = u"初十廿三";
const char16_t DayNumerals[] = u"一二三四五六七八九十";

const char16_t *const TermNames[] = {u"小寒", u"大寒", u"立春", u"雨水", u"惊蛰", u"春分", u"清明", u"谷雨",
                                     u"立夏", u"小满", u"芒种", u"夏至", u"小暑", u"大暑", u"立秋", u"处暑",
                                     u"白露", u"秋分", u"寒露", u"霜降", u"立冬", u"小雪", u"大雪", u"冬至"};
const char16_t *const WeekdayNames[] = {u"星期日", u"星期一", u"星期二", u"星期三",
                                        u"星期四", u"星期五", u"星期六"};

QString charAt(const char16_t *text, int index) { return QString(QChar(text[index])); }

} // namespace

quint16 GetLeapMonth(quint16 year)
{
    if (!inRange(year))
        return 0;
    const int offset = year - FirstYear;
    const quint8 pair = LeapMonthTable[offset / 2];
    return offset % 2 == 0 ? pair >> 4 : pair & 0x0F;
}

quint32 GetLunarMonthDays(quint16 year, quint16 month)
{
    if (!inRange(year))
        return 30;
    const quint16 word = LunarMonthTable[year - FirstYear];
    const int leap = GetLeapMonth(year);
    // Month 1 sits in bit 15. With leap month 4, month 4 uses bit 12, the leap month bit 11, and
    // month 5 moves from bit 11 to bit 10.
    int bit = 16 - month;
    if (leap > 0 && month > leap)
        --bit;
    const quint32 length = (word >> bit) & 1 ? 30 : 29;
    quint32 leapLength = 0;
    if (month == leap)
        leapLength = (word >> (bit - 1)) & 1 ? 30 : 29;
    return length | (leapLength << 16);
}

quint16 GetLunarYearDays(quint16 year)
{
    if (!inRange(year))
        return 0;
    quint16 total = 0;
    for (quint16 month = 1; month <= 12; ++month) {
        const quint32 days = GetLunarMonthDays(year, month);
        total += quint16(days & 0xFFFF) + quint16(days >> 16);
    }
    return total;
}

void DaysToLunar(int days, quint16 &year, quint16 &month, quint16 &day)
{
    bool leap = false;
    DaysToLunar(days, year, month, day, leap);
}

void DaysToLunar(int days, quint16 &year, quint16 &month, quint16 &day, bool &leap)
{
    leap = false;
    if (days < 0) {
        year = month = day = 0;
        return;
    }
    // These days belong to lunar 1900, which the tables lack: day 0 is the 11th of month 11, day
    // 18 its 29th, day 19 the 1st of month 12 and day 48 its 30th.
    if (days < DaysBeforeLunar1901) {
        year = 1900;
        month = days < 19 ? 11 : 12;
        day = days < 19 ? days + 11 : days - 18;
        return;
    }
    int d = days - DaysBeforeLunar1901;
    int y = FirstYear;
    // The year test must come first: past LastYear GetLunarYearDays gives 0, which is never
    // greater than d, so the loop would not stop there.
    while (y <= LastYear && GetLunarYearDays(y) <= d)
        d -= GetLunarYearDays(y++);
    if (y > LastYear) { // beyond lunar 2050
        year = month = day = 0;
        return;
    }
    const int leapMonth = GetLeapMonth(y);
    int m = 1;
    // No upper bound is needed, since d is already less than the year's total and so runs out by
    // month 12.
    for (;; ++m) {
        const quint32 lengths = GetLunarMonthDays(y, m);
        const int length = int(lengths & 0xFFFF);
        if (d < length)
            break;
        d -= length;
        // The leap month follows the month it repeats. If month 4 has 30 days and is repeated, d =
        // 35 leaves 5 after the subtraction, which gives day 6 of the leap month.
        if (m == leapMonth) {
            const int leapLength = int(lengths >> 16);
            if (d < leapLength) {
                leap = true;
                break;
            }
            d -= leapLength;
        }
    }
    year = y;
    month = m;
    day = d + 1;
}

void SolarToLunar(TDateTime date, quint16 &year, quint16 &month, quint16 &day)
{
    DaysToLunar(int(DatePart(date)) - Day1901, year, month, day);
}

void SolarToLunar(TDateTime date, quint16 &year, quint16 &month, quint16 &day, bool &leap)
{
    DaysToLunar(int(DatePart(date)) - Day1901, year, month, day, leap);
}

quint16 SolarToLunarYMD(quint16 year, quint16 month, quint16 day, quint16 &lunarYear, quint16 &lunarMonth,
                        quint16 &lunarDay)
{
    bool leap = false;
    return SolarToLunarYMD(year, month, day, lunarYear, lunarMonth, lunarDay, leap);
}

quint16 SolarToLunarYMD(quint16 year, quint16 month, quint16 day, quint16 &lunarYear, quint16 &lunarMonth,
                        quint16 &lunarDay, bool &leap)
{
    const QDate date(year, month, day);
    // A refused date leaves the outputs alone, but its 0 looks the same as a day without a solar
    // term.
    if (!inRange(year) || !date.isValid())
        return 0;
    SolarToLunar(DateToDateTime(date), lunarYear, lunarMonth, lunarDay, leap);
    return GetSolarTermIndex(year, month, day);
}

quint16 GetSolarTermIndex(quint16 year, quint16 month, quint16 day)
{
    if (!inRange(year) || month < 1 || month > 12)
        return 0;
    const quint8 terms = SolarTermTable[(year - FirstYear) * 12 + month - 1];
    // Day 15 divides the two terms. In February a high nibble of 11 puts the first term on day 4
    // (index 3), and a low nibble of 4 puts the second on day 19 (index 4).
    if (day < 15)
        return day == 15 - (terms >> 4) ? 2 * month - 1 : 0;
    return day == 15 + (terms & 0x0F) ? 2 * month : 0;
}

QString GetSolarTermName(quint16 index)
{
    return index >= 1 && index <= 24 ? QString::fromUtf16(TermNames[index - 1]) : QString();
}

QString GetSolarTermYMD(quint16 year, quint16 month, quint16 day)
{
    return GetSolarTermName(GetSolarTermIndex(year, month, day));
}

QString GetSolarTerm(TDateTime date)
{
    const QDate day = DateTimeToDate(date);
    return day.isValid() ? GetSolarTermYMD(day.year(), day.month(), day.day()) : QString();
}

QString GetLunarYearName(quint16 year)
{
    if (year < FirstYear || year > LastYear)
        return {};
    // Year 4 opens a sixty-year cycle, so 2020 gives stem 2016 % 10 = 6 (庚) and branch 2016 % 12 =
    // 0 (子, 鼠).
    const int branch = (year - 4) % 12;
    return charAt(Stems, (year - 4) % 10) + charAt(Branches, branch) + QStringLiteral("年(") + charAt(Animals, branch)
           + QLatin1Char(')');
}

QString GetLunarMonthName(quint16 month, bool traditional)
{
    if (month < 1 || month > 12)
        return {};
    if (month == 1 && !traditional)
        return QStringLiteral("一月");
    if (month == 11)
        return traditional ? QStringLiteral("冬月") : QStringLiteral("十一月");
    if (month == 12)
        return traditional ? QStringLiteral("腊月") : QStringLiteral("十二月");
    return charAt(MonthNumerals, month - 1) + QStringLiteral("月");
}

QString GetLunarMonthName(quint16 month, bool traditional, bool leap)
{
    const QString name = GetLunarMonthName(month, traditional);
    return leap && !name.isEmpty() ? QStringLiteral("闰") + name : name;
}

QString GetLunarDateName(TDateTime date)
{
    quint16 year = 0, month = 0, day = 0;
    bool leap = false;
    SolarToLunar(date, year, month, day, leap);
    // Only year 0 means no date. The days of lunar 1900 pass this test and yield month and day
    // without a year name, such as 冬月十一 for 1901-01-01.
    if (year == 0)
        return {};
    return GetLunarYearName(year) + GetLunarMonthName(month, true, leap) + GetLunarDayName(day);
}

QString GetLunarDayName(quint16 day)
{
    if (day < 1 || day > 30)
        return {};
    // 20 and 30 break the pattern below, which would give 十十 and 廿十; 10 fits it as 初十.
    if (day == 20)
        return QStringLiteral("二十");
    if (day == 30)
        return QStringLiteral("三十");
    return charAt(DayPrefixes, (day - 1) / 10) + charAt(DayNumerals, (day - 1) % 10);
}

QString FormatChineseDate(TDateTime date)
{
    const QDate day = DateTimeToDate(date);
    return QStringLiteral("%1年%2月%3日").arg(day.year()).arg(day.month()).arg(day.day());
}

QString GetChineseWeekday(TDateTime date)
{
    // Qt counts Monday as 1 and Sunday as 7, so the remainder moves Sunday to the front of
    // WeekdayNames.
    return QString::fromUtf16(WeekdayNames[DateTimeToDate(date).dayOfWeek() % 7]);
}
