#pragma once
// The month calendar grid of the financial calendar: a header row with the weekday names and five
// or six week rows of day cells. Each day cell shows its day number, the lunar day or solar term,
// the coloured lines its owner adds and, when the day has a diary note, the note glyph with the
// note's beginning. A click on the glyph raises ShowNote with the note's id.

#include <QDate>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>

#include "store/Colors.h"

// What one day cell shows besides its date. A line's object: |value| = text colour, negative =
// struck out, 0 = black. With a note (NoteID > 0) line 0 is the note text.
class TScheduleItem
{
public:
    struct Line
    {
        QString text;
        int object = 0;
    };
    void Clear()
    {
        Lines.clear();
        NoteID = -1;
    }
    QList<Line> Lines;
    int NoteID = -1;
};

class TfqCalendar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ItemCount = 42;

    explicit TfqCalendar(QWidget *parent = nullptr);

    // The selected date; setting it also shows its month (MonthChange when the month changes, then Change).
    QDate CalendarDate() const { return m_date; }
    void SetCalendarDate(const QDate &date);
    // The shown month's date: year, month and day; a write that would change nothing or give no
    // valid date is ignored.
    int Year() const { return m_shown.year(); }
    int Month() const { return m_shown.month(); }
    int Day() const { return m_shown.day(); }
    void SetYear(int year);
    void SetMonth(int month);
    void SetDay(int day);

    int StartOfWeek() const { return m_startOfWeek; }
    void SetStartOfWeek(int day);
    bool UseCurrentDate() const { return m_useCurrentDate; }
    void SetUseCurrentDate(bool on);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on) { m_readOnly = on; }
    // The number of day cells: (row count − 1) × 7.
    int Count() const { return (m_rowCount - 1) * 7; }
    int RowCount() const { return m_rowCount; }
    bool ShowIconHint() const { return m_showIconHint; }

    // Colours as 0x00BBGGRR values.
    TColor HeaderColor = 0x007B929C;
    TColor CellColor = 0x00F7FBFF;
    TColor CellColor2 = 0x00D6EBF7;
    TColor HighlightColor = 0x00FFFFFF;
    TColor TodayColor = 0x00EFEBDE;
    TColor LineColor = 0x006396AD;

    int DefaultColWidth() const { return m_colWidth; }
    int DefaultRowHeight() const { return m_rowHeight; }
    void SetDefaultColWidth(int width);
    void SetDefaultRowHeight(int height);
    int GridLineWidth() const { return 1; }

    const QPixmap &NoteGlyph() const { return m_glyph; }
    void SetNoteGlyph(const QPixmap &glyph);

    // Gregorian month length.
    static int DaysPerMonth(int year, int month);
    int DaysThisMonth() const { return DaysPerMonth(m_shown.year(), m_shown.month()); }
    void UpdateCalendar();
    void PrevMonth() { ChangeMonth(-1); }
    void NextMonth() { ChangeMonth(1); }
    void ChangeMonth(int delta);

    // Row 0: the weekday name; a day of the previous month "-n", of the next month "+n", else "n".
    QString GetCellText(int column, int row) const;
    // The lunar text a day cell draws: the solar term, the month's name ("闰四月") on its first day,
    // else the lunar day; empty outside 1901-2050.
    QString GetLunarText(int column, int row) const;
    // The date of a day cell; a null date for row 0 or no valid date.
    QDate GetCellDate(int column, int row) const;
    QDate GetIndexDate(int index) const { return GetCellDate(index % 7, index / 7 + 1); }
    // The cell under a client point; column or row −1 outside the grid.
    void MouseToCell(const QPoint &point, int &column, int &row) const;
    QRect CellRect(int column, int row) const;
    // The current (selected) cell.
    int Col() const { return m_col; }
    int Row() const { return m_row; }

    void ClearItems();
    TScheduleItem &GetItem(int column, int row);
    const TScheduleItem &GetItem(int column, int row) const;
    void SetNoteID(int index, int id);
    void AddItem(int index, const QString &text, int object = 0);
    QString GetNoteText(int column, int row) const;
    QStringList GetItemLines(int column, int row) const;

Q_SIGNALS:
    void Change();
    void MonthChange();
    void ShowNote(int noteId);
    void Clicked(); // a click of the mouse
    void DoubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    QSize sizeHint() const override;

private:
    bool SelectCell(int column, int row);
    // A mouse click raises Clicked; a selection by key does not.
    void Click(const QPoint &point, bool byMouse = true);
    bool GlyphFits() const;
    QRect GlyphRect(int column, int row) const;
    bool InGlyph(int column, int row, const QPoint &point) const;
    void DoChange() { Q_EMIT Change(); }
    void DoMonthChange();
    void DrawHeaderCell(QPainter &painter, int column) const;
    void DrawDayCell(QPainter &painter, int column, int row) const;
    void DrawFocusFrame(QPainter &painter, const QRect &cell) const;
    bool IsToday(const QDate &date) const;

    QDate m_date;
    QDate m_shown;
    int m_offset = 0;
    int m_rowCount = 6;
    int m_col = 0;
    int m_row = 1;
    int m_startOfWeek = 0;
    bool m_useCurrentDate = true;
    bool m_readOnly = false;
    bool m_updating = false;
    bool m_mouseDown = false;
    bool m_showIconHint = false;
    int m_colWidth = 52;
    int m_rowHeight = 37;
    QPixmap m_glyph;
    std::array<TScheduleItem, ItemCount> m_items;
};
