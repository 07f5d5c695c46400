/*
 * Keeps the date range of a register and remembers the choice in an ini file. TDealDateFilter
 * holds the chosen section and its range in memory, and FixedDateRange works out the dates from
 * the day the caller passes in. A fixed choice is stored by name alone, since its dates can be
 * computed again, while a custom choice is stored with its dates. Until Load is called the filter
 * stands at all records, whatever the file holds.
 */
#include "entry/registers/DealOption.h"

#include "store/LBIniFile.h"
#include "store/Settings.h"

namespace {

const QString dateSectKey = QStringLiteral("DateSect");
const QString beginDateKey = QStringLiteral("BeginDate");
const QString endDateKey = QStringLiteral("EndDate");
const QString dateFormat = QStringLiteral("yyyy-MM-dd");

QDate readDate(const TLBIniFile &ini, const QString &section, const QString &key, const QDate &fallback)
{
    // Text that is not a real date in this format, such as 2024-02-30, gives an invalid QDate and
    // so the fallback.
    const QDate date = QDate::fromString(ini.ReadString(section, key, QString()).trimmed(), dateFormat);
    return date.isValid() ? date : fallback;
}

} // namespace

TDateRange FixedDateRange(TDateSect sect, const QDate &today)
{
    switch (sect) {
    case TDateSect::Month:
        return {QDate(today.year(), today.month(), 1), today};
    // On a Wednesday 3 % 7 goes back three days to Sunday; on a Sunday 7 % 7 is 0 and the range is
    // that day alone.
    case TDateSect::Week:
        // dayOfWeek: Monday 1 .. Sunday 7; the week starts on Sunday.
        return {today.addDays(-(today.dayOfWeek() % 7)), today};
    // All and Custom both end here, and today is not used, which lets the constructor pass a null
    // date.
    default:
        return {AllBeginDate(), AllEndDate()};
    }
}

TDateSect DateSectOfText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("MONTH"), Qt::CaseInsensitive) == 0)
        return TDateSect::Month;
    if (t.compare(QLatin1String("WEEK"), Qt::CaseInsensitive) == 0)
        return TDateSect::Week;
    if (t.compare(QLatin1String("CUSTOM"), Qt::CaseInsensitive) == 0)
        return TDateSect::Custom;
    return TDateSect::All;
}

QString DateSectText(TDateSect sect)
{
    switch (sect) {
    case TDateSect::Month:
        return QStringLiteral("MONTH");
    case TDateSect::Week:
        return QStringLiteral("WEEK");
    case TDateSect::Custom:
        return QStringLiteral("CUSTOM");
    default:
        return QStringLiteral("ALL");
    }
}

QString DealOptionFileName()
{
    return Settings().GetProgramPath() + QStringLiteral("DealOption.ini");
}

TDealDateFilter::TDealDateFilter(const QString &section, const QString &fileName)
    : m_section(section), m_fileName(fileName.isEmpty() ? DealOptionFileName() : fileName),
      m_range(FixedDateRange(TDateSect::All, QDate()))
{
}

void TDealDateFilter::Load(const QDate &today)
{
    const TLBIniFile ini(m_fileName);
    m_sect = DateSectOfText(ini.ReadString(m_section, dateSectKey, QStringLiteral("ALL")));
    if (m_sect == TDateSect::Custom)
        m_range = {readDate(ini, m_section, beginDateKey, AllBeginDate()),
                   readDate(ini, m_section, endDateKey, AllEndDate())};
    else
        m_range = FixedDateRange(m_sect, today);
}

void TDealDateFilter::Recompute(const QDate &today)
{
    // Custom dates were picked by the user and do not move with the day.
    if (m_sect != TDateSect::Custom)
        m_range = FixedDateRange(m_sect, today);
}

void TDealDateFilter::ChooseFixed(TDateSect sect, const QDate &today)
{
    // A custom section needs dates, which come through SetBeginDate and SetEndDate.
    if (sect == TDateSect::Custom)
        return;
    m_sect = sect;
    m_range = FixedDateRange(sect, today);
    // Custom dates written earlier stay in the file; Load does not read them while the section is
    // a fixed one.
    TLBIniFile(m_fileName).WriteString(m_section, dateSectKey, DateSectText(sect));
}

void TDealDateFilter::SetBeginDate(const QDate &date)
{
    // The other bound is kept from the range shown. With Month on 2024-05-15, choosing a begin of
    // 2024-04-20 gives the custom range 2024-04-20 to 2024-05-15.
    m_range.Begin = date;
    WriteCustom();
}

void TDealDateFilter::SetEndDate(const QDate &date)
{
    m_range.End = date.isValid() && date >= AllBeginDate() ? date : AllEndDate();
    WriteCustom();
}

void TDealDateFilter::WriteCustom()
{
    m_sect = TDateSect::Custom;
    TLBIniFile ini(m_fileName);
    ini.WriteString(m_section, dateSectKey, DateSectText(TDateSect::Custom));
    ini.WriteString(m_section, beginDateKey, m_range.Begin.toString(dateFormat));
    ini.WriteString(m_section, endDateKey, m_range.End.toString(dateFormat));
}
