#pragma once
// The common ground of the two-period comparison and the monthly average pages: a date range picked
// by section or by its two dates, the page head of their template, rows shown one by one with a new
// page when little room is left, and amounts that print red as magnitudes when negative (their
// exports keep the sign).

#include <QDate>

#include "reports/CategoryEntries.h"
#include "reports/ReportForm.h"

class QComboBox;
class QLabel;
class TLBDatetimePicker;

// A date range on the quick panel: a section combo and the two date pickers.
struct TRangeControls {
    QComboBox *Section = nullptr;
    TLBDatetimePicker *Begin = nullptr, *End = nullptr;
};

class TCategoryReportFm : public TReportFormFm
{
    Q_OBJECT
public:
    explicit TCategoryReportFm(QWidget *parent = nullptr);

    // The same day a year earlier; 29 February becomes 28 February.
    static QDate SameDayLastYear(const QDate &day);

protected:
    // The defaults both pages share: the report kind, sub-categories listed, account kinds 1 to 5,
    // this month, currencies, grouping by person offered, no details.
    void SetCategoryDefaults(int reportKind);
    // A section chosen: the pickers show its range, and the index and the dates go into the options.
    static void TakeSection(const TRangeControls &range, int &index, QDate &begin, QDate &end);
    // Dates typed: the range takes them and its section becomes 11 (自定义日期).
    static void TakeDates(const TRangeControls &range, int &index, QDate &begin, QDate &end);
    // The chart panels' border takes the scheme's chart header colour.
    static void FramePanel(QWidget *panel);

    // Sets the pickers to a section's range without running their change handlers; sections 11
    // (自定义日期) and 13 (去年同期) leave them as they are.
    static void SetDateSectionPickers(int index, const TRangeControls &range);
    static void ShowDates(const TRangeControls &range, const QDate &begin, const QDate &end);
    // A panel on the quick panel for the ranges, one line each.
    QWidget *RangePanel(const QString &name);
    // A top category's name from the category dictionary.
    static QString CategoryName(int id);
    // A combo with the 13 date sections and two pickers, named as given, laid out with the labels.
    TRangeControls MakeRange(QWidget *parent, const QStringList &names, const QStringList &labels);

    // The page head of the template: title, date, page number, range, currency note and a framed
    // row of column heads (name, x, width, text, alignment).
    struct THead {
        const char *Name;
        double X, Y, W;
        QString Text;
        Qt::Alignment Align;
    };
    void BuildPageHead(const std::vector<THead> &heads);
    // "【所有外币都折算成系统本币(<base currency>)】".
    static QString CurrencyNote();

    // Sets a row memo: its style tag and text; amounts (md2..md4) read as numbers are formatted
    // "#,##0.00"; a blank memo is hidden, mdbg always shown.
    void SetRowCell(const QString &memo, const QString &tag, const QString &text);
    // Shows the data band, first on a new page when 30 units or less are left.
    void ShowRow(bool line);

    void FormatMemo(rpt::Memo &memo, const TReportFontEX &style, QString &text) override;
    // The template's functions ("GetInfo()" here); false for a name the page does not know.
    virtual bool TemplateFunction(const QString &name, QString &value);

    static const QString DataBand;
};
