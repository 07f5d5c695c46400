#pragma once
// The register options file "DealOption.ini" in the program folder: per register class the date
// range the register shows ("DateSect" "ALL", "MONTH", "WEEK" or "CUSTOM", with "BeginDate" and
// "EndDate" for the custom range) and, in the section of the class name followed by "GridOptions",
// the grid's column layout. All registers of one class share their section.
//
// The fixed ranges end today and are worked out again whenever the register refreshes, so that a page
// kept open past the end of a month or week shows the current one. A custom range is written with
// both of its bounds, and a bound that cannot be read falls back to the bounds of "all records", so
// that an end chosen once never turns into another end on the next opening.

#include <QDate>
#include <QString>

#include "model/TranslList.h"

enum class TDateSect { All, Month, Week, Custom };

// The range of a fixed section on a day: all records; the first of the month to today; the Sunday of
// the week (today on a Sunday) to today. A custom section gives the range of all records.
TDateRange FixedDateRange(TDateSect sect, const QDate &today);
// "ALL", "MONTH", "WEEK", "CUSTOM" (case ignored); any other text is "all".
TDateSect DateSectOfText(const QString &text);
QString DateSectText(TDateSect sect);

// The full path of "DealOption.ini".
QString DealOptionFileName();

// The date filter of one register class, as its section of the options file holds it.
class TDealDateFilter
{
public:
    // The section is the register's class name; the file defaults to DealOptionFileName().
    explicit TDealDateFilter(const QString &section, const QString &fileName = {});

    // Reads the section: the chosen section and its range on the day. Nothing is written.
    void Load(const QDate &today);
    // The fixed range of the chosen section is worked out for the day; a custom range stays.
    void Recompute(const QDate &today);

    // The user chose a fixed section: the range is set and "DateSect" written.
    void ChooseFixed(TDateSect sect, const QDate &today);
    // The user chose a custom bound: "DateSect" "CUSTOM" with both bounds written. An end before
    // 1900-01-01 becomes 2500-01-01.
    void SetBeginDate(const QDate &date);
    void SetEndDate(const QDate &date);

    TDateSect Sect() const { return m_sect; }
    const TDateRange &Range() const { return m_range; }
    QDate BeginDate() const { return m_range.Begin; }
    QDate EndDate() const { return m_range.End; }
    const QString &Section() const { return m_section; }
    const QString &FileName() const { return m_fileName; }

private:
    void WriteCustom();

    QString m_section;
    QString m_fileName;
    TDateSect m_sect = TDateSect::All;
    TDateRange m_range;
};
