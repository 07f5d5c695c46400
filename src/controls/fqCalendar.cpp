/*
 * Draws a month as a grid of weekday headings and five or six weeks, with lunar names, notes and
 * schedule lines, and turns mouse and keys into a picked date. m_shown fixes the month on the
 * page, while m_date is the picked day and may lie in a neighbouring month's cell. UpdateCalendar
 * derives the first cell's day, the row count and the selected cell from m_shown, and the cell
 * methods rely on these. When the month changes, the items are emptied and MonthChange is emitted
 * so that the owner can fill them again.
 */
#include "controls/fqCalendar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "controls/ControlUtils.h"
#include "model/ChineseCalendar.h"
#include "store/Clock.h"
#include "store/GbkText.h"

namespace {

constexpr TColor DarkRed = 0x000000BF;
constexpr TColor TermGreen = 0x00008000;
constexpr TColor TodayFrame = 0x000000FF;
constexpr int LineStep = 14;
constexpr int NoteBytes = 80;

const char16_t *const WeekdayNames[] = {u"星期日", u"星期一", u"星期二", u"星期三", u"星期四", u"星期五", u"星期六"};

// The weekday of a date, 1 = Sunday .. 7 = Saturday.
int SundayFirstWeekday(const QDate &date) { return date.dayOfWeek() % 7 + 1; }

// Keeps the day inside the target month: day 31 moved to April becomes the 30th.
QDate ClippedDate(int year, int month, int day)
{
    return QDate(year, month, qMin(day, TfqCalendar::DaysPerMonth(year, month)));
}

} // namespace

TfqCalendar::TfqCalendar(QWidget *parent) : QWidget(parent)
{
    setFont(ProgramFont());
    setFocusPolicy(Qt::StrongFocus);
    // Moves are needed without a button held, for the note picture test in mouseMoveEvent.
    setMouseTracking(true);
    // Set directly, not through SetCalendarDate, so construction emits no MonthChange.
    m_date = m_shown = Clock::today();
    UpdateCalendar();
}

QSize TfqCalendar::sizeHint() const
{
    return {7 * m_colWidth + 6 * GridLineWidth(), m_rowCount * m_rowHeight + (m_rowCount - 1) * GridLineWidth()};
}

int TfqCalendar::DaysPerMonth(int year, int month)
{
    return QDate(year, month, 1).daysInMonth();
}

void TfqCalendar::SetCalendarDate(const QDate &date)
{
    if (!date.isValid())
        return;
    // Compared before m_shown is overwritten. The grid is rebuilt before DoMonthChange, because
    // handlers that add items depend on the new row count. DoChange runs even when the date stays
    // the same.
    const bool monthChanged = date.year() != m_shown.year() || date.month() != m_shown.month();
    m_date = m_shown = date;
    UpdateCalendar();
    if (monthChanged)
        DoMonthChange();
    DoChange();
}

void TfqCalendar::SetYear(int year)
{
    if (year > 0 && year != m_shown.year())
        SetCalendarDate(ClippedDate(year, m_shown.month(), m_shown.day()));
}

void TfqCalendar::SetMonth(int month)
{
    if (month > 0 && month <= 12 && month != m_shown.month())
        SetCalendarDate(ClippedDate(m_shown.year(), month, m_shown.day()));
}

void TfqCalendar::SetDay(int day)
{
    if (day > 0 && day <= DaysThisMonth() && day != m_shown.day())
        SetCalendarDate(QDate(m_shown.year(), m_shown.month(), day));
}

void TfqCalendar::SetStartOfWeek(int day)
{
    // 0 puts Sunday in the first column, 1 Monday, up to 6 for Saturday.
    if (day < 0 || day > 6 || day == m_startOfWeek)
        return;
    m_startOfWeek = day;
    UpdateCalendar();
}

void TfqCalendar::SetUseCurrentDate(bool on)
{
    m_useCurrentDate = on;
    if (on)
        SetCalendarDate(Clock::today());
}

void TfqCalendar::SetDefaultColWidth(int width)
{
    // Holds until the next resize, which works the width out again from the widget's size.
    m_colWidth = qMax(1, width);
    updateGeometry();
    update();
}

void TfqCalendar::SetDefaultRowHeight(int height)
{
    m_rowHeight = qMax(1, height);
    updateGeometry();
    update();
}

void TfqCalendar::SetNoteGlyph(const QPixmap &glyph)
{
    m_glyph = glyph;
    update();
}

void TfqCalendar::UpdateCalendar()
{
    m_updating = true;
    const int w = (SundayFirstWeekday(QDate(m_shown.year(), m_shown.month(), 1)) + 7 - m_startOfWeek) % 7;
    // m_offset is the day number of the first cell, from -5 to 1; 0 and below mean the previous
    // month. With weeks starting on Sunday, a 1st on Wednesday gives w 4 and offset -2, so column
    // 3 holds day 1. A 1st on Saturday gives w 0, hence the separate -5.
    m_offset = w == 0 ? -5 : 2 - w;
    // Counts the heading row. A 31-day month whose first cell is -4 needs 36 cells, so six weeks
    // and 7 rows; with -3 it needs 35 and fits in 6 rows.
    m_rowCount = DaysThisMonth() - m_offset + 1 > 35 ? 7 : 6;
    // The row count can change without a resize event, so the height is shared out again here.
    if (height() > 0 && isVisible())
        m_rowHeight = qMax(1, (height() - (m_rowCount - 1) * GridLineWidth()) / m_rowCount);
    // The reverse of the cell numbering in GetCellText: with offset -4, day 31 is cell 35, so
    // column 0, row 6.
    const int cell = m_shown.day() - m_offset;
    m_col = cell % 7;
    m_row = cell / 7 + 1;
    m_updating = false;
    updateGeometry();
    update();
}

// delta counts days from the edge of the shown month, so 1 and -1 step one month. The day comes
// from the picked date and is clipped: from 31 March, 1 leads to 30 April.
void TfqCalendar::ChangeMonth(int delta)
{
    const int day = m_date.day();
    const QDate start = delta > 0 ? QDate(m_shown.year(), m_shown.month(), DaysThisMonth())
                                  : QDate(m_shown.year(), m_shown.month(), 1);
    const QDate moved = start.addDays(delta);
    SetCalendarDate(ClippedDate(moved.year(), moved.month(), day));
}

QString TfqCalendar::GetCellText(int column, int row) const
{
    if (row == 0)
        return QString::fromUtf16(WeekdayNames[(column + m_startOfWeek) % 7]);
    // Days outside the shown month carry a sign that GetCellDate and DrawDayCell read back: after
    // a 30-day month, n 0 gives "-30"; in a 31-day month, n 32 gives "+1". Keep the three in step
    // when changing the format.
    const int n = column + m_offset + (row - 1) * 7;
    if (n < 1) {
        const QDate previous = QDate(m_shown.year(), m_shown.month(), 1).addMonths(-1);
        return QLatin1Char('-') + QString::number(n + previous.daysInMonth());
    }
    if (n > DaysThisMonth())
        return QLatin1Char('+') + QString::number(n % DaysThisMonth());
    return QString::number(n);
}

QString TfqCalendar::GetLunarText(int column, int row) const
{
    const QDate date = GetCellDate(column, row);
    if (!date.isValid() || date.year() < 1901 || date.year() > 2050)
        return {};
    quint16 year = 0, month = 0, day = 0;
    bool leap = false;
    // A solar term takes the place of the lunar day; otherwise the first day of a lunar month
    // shows the month's name.
    if (const quint16 term = SolarToLunarYMD(date.year(), date.month(), date.day(), year, month, day, leap))
        return GetSolarTermName(term);
    return day == 1 ? GetLunarMonthName(month, true, leap) : GetLunarDayName(day);
}

QDate TfqCalendar::GetCellDate(int column, int row) const
{
    // The heading row and positions off the grid give an invalid date, which callers test for.
    if (row <= 0 || row >= m_rowCount || column < 0 || column > 6)
        return {};
    const QString text = GetCellText(column, row);
    QDate month(m_shown.year(), m_shown.month(), 1);
    // addMonths carries the year across, so "-31" on a January page is 31 December of the year
    // before.
    if (text.startsWith(QLatin1Char('-')))
        month = month.addMonths(-1);
    else if (text.startsWith(QLatin1Char('+')))
        month = month.addMonths(1);
    const int day = text.mid(text.front().isDigit() ? 0 : 1).toInt();
    return QDate(month.year(), month.month(), day);
}

QRect TfqCalendar::CellRect(int column, int row) const
{
    const int line = GridLineWidth();
    return {column * (m_colWidth + line), row * (m_rowHeight + line), m_colWidth, m_rowHeight};
}

// The reverse of CellRect; a grid line counts with the cell to its left or above. Column and row
// become -1 separately, and row 0 is the heading, so callers must check both.
void TfqCalendar::MouseToCell(const QPoint &point, int &column, int &row) const
{
    const int line = GridLineWidth();
    column = point.x() < 0 ? -1 : point.x() / (m_colWidth + line);
    row = point.y() < 0 ? -1 : point.y() / (m_rowHeight + line);
    if (column > 6)
        column = -1;
    if (row >= m_rowCount)
        row = -1;
}

void TfqCalendar::ClearItems()
{
    for (TScheduleItem &item : m_items)
        item.Clear();
}

TScheduleItem &TfqCalendar::GetItem(int column, int row)
{
    if (column < 0 || column > 6 || row < 1 || row >= m_rowCount)
        return m_items[0];
    return m_items[column + (row - 1) * 7];
}

const TScheduleItem &TfqCalendar::GetItem(int column, int row) const
{
    return const_cast<TfqCalendar *>(this)->GetItem(column, row);
}

// index counts cells from the first day row, not days: index 10 is column 3, row 2, and day d sits
// at d - m_offset. An index of 35 or more is dropped when the month has 6 rows.
void TfqCalendar::SetNoteID(int index, int id)
{
    if (index >= 0 && index / 7 + 1 < m_rowCount)
        GetItem(index % 7, index / 7 + 1).NoteID = id;
}

// The sign and size of object set the line's look in DrawDayCell: a negative value strikes the
// text out, the absolute value is its colour.
void TfqCalendar::AddItem(int index, const QString &text, int object)
{
    if (index >= 0 && index / 7 + 1 < m_rowCount)
        GetItem(index % 7, index / 7 + 1).Lines.push_back({text, object});
}

QString TfqCalendar::GetNoteText(int column, int row) const
{
    const TScheduleItem &item = GetItem(column, row);
    // In a cell with a NoteID above 0 the first line is the note's text and the others are
    // schedule lines, so the note must be added first.
    return item.NoteID > 0 && !item.Lines.isEmpty() ? item.Lines.front().text : QString();
}

QStringList TfqCalendar::GetItemLines(int column, int row) const
{
    const TScheduleItem &item = GetItem(column, row);
    QStringList lines;
    for (int i = item.NoteID > 0 ? 1 : 0; i < item.Lines.size(); ++i)
        lines << item.Lines[i].text;
    return lines;
}

void TfqCalendar::DoMonthChange()
{
    // Emptied before the signal, so that what handlers add survives.
    ClearItems();
    Q_EMIT MonthChange();
}

// Moves just the highlight; the picked date follows in Click. Refused while a mouse button is
// down, so arrow keys cannot shift the cell between press and release.
bool TfqCalendar::SelectCell(int column, int row)
{
    if (row < 1 || row >= m_rowCount || column < 0 || column > 6 || m_mouseDown || (m_readOnly && !m_updating))
        return false;
    m_col = column;
    m_row = row;
    update();
    return true;
}

bool TfqCalendar::GlyphFits() const
{
    return !m_glyph.isNull() && m_glyph.width() + 4 < m_colWidth && m_glyph.height() + 4 < m_rowHeight;
}

QRect TfqCalendar::GlyphRect(int column, int row) const
{
    const QRect cell = CellRect(column, row);
    const int bottom = cell.y() + cell.height();
    return {cell.x() + 5, bottom - m_glyph.height() - 4, m_glyph.width(), m_glyph.height()};
}

bool TfqCalendar::InGlyph(int column, int row, const QPoint &point) const
{
    if (!GlyphFits() || GetItem(column, row).NoteID <= 0)
        return false;
    const QRect glyph = GlyphRect(column, row);
    const int left = glyph.x(), top = glyph.y();
    // The comparison is strict, so the picture's left column and top row of pixels do not count as
    // a hit.
    return point.x() > left && point.x() < left + glyph.width() && point.y() > top && point.y() < top + glyph.height();
}

void TfqCalendar::Click(const QPoint &point, bool byMouse)
{
    const QDate date = GetCellDate(m_col, m_row);
    if (date.isValid()) {
        m_date = date;
        // Picking a neighbouring month's day leaves m_shown alone, so the page stays and its items
        // are kept.
        if (date.year() == m_shown.year() && date.month() == m_shown.month())
            m_shown = date;
    }
    int column = -1, row = -1;
    // Key presses pass (-1, -1), which maps to no cell and so never opens a note.
    MouseToCell(point, column, row);
    if (column == m_col && row == m_row && InGlyph(column, row, point))
        Q_EMIT ShowNote(GetItem(column, row).NoteID);
    if (byMouse)
        Q_EMIT Clicked();
    DoChange();
    update();
}

void TfqCalendar::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    // With no other button held, an earlier press is over even when its release never came here
    // (a box shown while the button was down takes the release).
    if (!(event->buttons() & ~event->button()))
        m_mouseDown = false;
    int column = -1, row = -1;
    MouseToCell(event->position().toPoint(), column, row);
    const bool selected = SelectCell(column, row);
    // Set after SelectCell, which would refuse the cell otherwise.
    m_mouseDown = true;
    // A right press picks at once, while a left press waits for its release.
    if (event->button() == Qt::RightButton && selected)
        Click(event->position().toPoint());
}

void TfqCalendar::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasDown = m_mouseDown;
    m_mouseDown = false;
    if (event->button() != Qt::LeftButton || !wasDown)
        return;
    int column = -1, row = -1;
    MouseToCell(event->position().toPoint(), column, row);
    // The pick counts when the button comes up over the selected cell; a release elsewhere picks
    // nothing.
    if (column == m_col && row == m_row)
        Click(event->position().toPoint());
}

void TfqCalendar::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The release that ends a double click then finds no press and makes no second Click.
    m_mouseDown = false;
    if (event->button() == Qt::LeftButton)
        Q_EMIT DoubleClicked();
}

void TfqCalendar::mouseMoveEvent(QMouseEvent *event)
{
    int column = -1, row = -1;
    const QPoint point = event->position().toPoint();
    MouseToCell(point, column, row);
    const bool visible = row >= 1 && column >= 0 && rect().contains(CellRect(column, row));
    m_showIconHint = visible && InGlyph(column, row, point);
    QWidget::mouseMoveEvent(event);
}

void TfqCalendar::keyPressEvent(QKeyEvent *event)
{
    int column = m_col, row = m_row;
    switch (event->key()) {
    case Qt::Key_Left: --column; break;
    case Qt::Key_Right: ++column; break;
    case Qt::Key_Up: --row; break;
    case Qt::Key_Down: ++row; break;
    case Qt::Key_PageUp: PrevMonth(); return;
    case Qt::Key_PageDown: NextMonth(); return;
    default: QWidget::keyPressEvent(event); return;
    }
    // SelectCell refuses a step off the grid, so arrows stop at the edges; they neither wrap nor
    // change the month.
    if (SelectCell(column, row))
        Click(QPoint(-1, -1), false);
}

void TfqCalendar::resizeEvent(QResizeEvent *event)
{
    // Six lines separate seven columns. The minimum of 1 keeps sizes usable in a tiny widget;
    // pixels left over by the division stay at the right and bottom.
    m_colWidth = qMax(1, (width() - 6 * GridLineWidth()) / 7);
    m_rowHeight = qMax(1, (height() - (m_rowCount - 1) * GridLineWidth()) / m_rowCount);
    QWidget::resizeEvent(event);
}

bool TfqCalendar::IsToday(const QDate &date) const
{
    const QDate today = Clock::today();
    // Today is not marked when it appears as a neighbouring month's cell.
    return date == today && today.year() == m_shown.year() && today.month() == m_shown.month();
}

void TfqCalendar::DrawHeaderCell(QPainter &painter, int column) const
{
    const QRect cell = CellRect(column, 0);
    painter.setPen(ToQColor(HeaderColor));
    painter.setBrush(ToQColor(HeaderColor));
    painter.drawRect(cell.adjusted(-1, -1, 0, 0));
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(Qt::black);
    painter.drawText(cell, Qt::AlignCenter, GetCellText(column, 0));
    if (column == 6) {
        painter.setPen(ToQColor(LineColor));
        painter.drawLine(cell.right() + 1, cell.top() - 1, cell.right() + 1, cell.bottom() + 1);
    }
}

// Paints in layers: background, highlight, day number, lunar text, schedule lines, note, grid,
// frames. The frames come last so that the fills do not cover them.
void TfqCalendar::DrawDayCell(QPainter &painter, int column, int row) const
{
    const QRect cell = CellRect(column, row);
    const QString text = GetCellText(column, row);
    const QDate date = GetCellDate(column, row);
    const bool neighbour = !text.front().isDigit();
    const bool today = IsToday(date);
    const QColor background = ToQColor(today ? TodayColor : neighbour ? CellColor2 : CellColor);
    painter.fillRect(cell, background);
    const bool selected = column == m_col && row == m_row;
    painter.fillRect(cell.adjusted(2, 2, -4, -4), selected ? ToQColor(HighlightColor) : background);

    // Saturday's and Sunday's columns for the chosen week start: 6 and 0 when weeks begin on
    // Sunday, 5 and 6 when they begin on Monday.
    const bool weekend = column == 6 - m_startOfWeek || column == (7 - m_startOfWeek) % 7;
    const QColor ink = weekend ? ToQColor(DarkRed) : QColor(Qt::black);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(ink);
    painter.drawText(cell.adjusted(0, 2, -4, 0), Qt::AlignRight | Qt::AlignTop, text.mid(neighbour ? 1 : 0));

    painter.setFont(font());
    if (const QString lunar = GetLunarText(column, row); !lunar.isEmpty()) {
        const bool term = GetSolarTermIndex(date.year(), date.month(), date.day()) > 0;
        painter.setPen(term ? ToQColor(TermGreen) : ink);
        painter.drawText(cell.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, lunar);
    }

    const TScheduleItem &item = GetItem(column, row);
    const bool hasNote = item.NoteID > 0;
    // Lines stop above the picture's strip, which is kept free even in a cell without a note. In a
    // cell 80 high with a 16-pixel picture and 12-pixel text, the limit is 60: lines at 14, 28 and
    // 42 fit, the one at 56 does not.
    const int glyphLine = cell.y() + cell.height() - m_glyph.height() - 4;
    const int textHeight = painter.fontMetrics().height();
    for (int i = hasNote ? 1 : 0; i < item.Lines.size(); ++i) {
        // Either way the first schedule line starts one step down, since with a note i begins at
        // 1.
        const int y = cell.y() + LineStep * (hasNote ? i : i + 1);
        if (y + textHeight >= glyphLine)
            break;
        const int object = item.Lines[i].object;
        QFont lineFont = font();
        lineFont.setStrikeOut(object < 0);
        painter.setFont(lineFont);
        painter.setPen(ToQColor(TColor(qAbs(object))));
        painter.drawText(QRect(cell.x() + 4, y, cell.width() - 4, textHeight), Qt::AlignLeft | Qt::AlignTop,
                         item.Lines[i].text);
    }
    painter.setFont(font());
    if (GlyphFits() && hasNote) {
        const QRect glyph = GlyphRect(column, row);
        painter.drawPixmap(glyph.topLeft(), m_glyph);
        const QString note = CopyDBCS(GetNoteText(column, row).trimmed(), 1, NoteBytes);
        painter.setPen(Qt::black);
        const int x = glyph.right() + 1 + 2;
        // simplified turns line breaks into blanks, so the note stays on one line beside its
        // picture.
        painter.drawText(QRect(x, glyph.y(), cell.right() - x, glyph.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         note.simplified());
    }

    painter.setBrush(Qt::NoBrush);
    painter.setPen(ToQColor(LineColor));
    painter.drawRect(cell.adjusted(-1, -1, 0, 0));
    if (today) {
        painter.setPen(ToQColor(TodayFrame));
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
    }
    if (column == 0) {
        painter.setPen(ToQColor(LineColor));
        painter.drawLine(cell.left() - 1, cell.top() - 1, cell.left() - 1, cell.bottom() + 1);
    }
    // Only the picked day is framed, with or without the focus: a second frame on the shown day's
    // number in the picked date's month would mark a day nobody picked (after a pick in the next
    // month's days).
    if (selected)
        DrawFocusFrame(painter, cell);
}

void TfqCalendar::DrawFocusFrame(QPainter &painter, const QRect &cell) const
{
    const int l = cell.left() + 1, t = cell.top() + 1, r = cell.left() + cell.width() - 1,
              b = cell.top() + cell.height() - 1;
    painter.setPen(Qt::black);
    painter.drawLine(l, t, r - 3, t);
    painter.drawLine(l, t, l, b - 3);
    // Four stepped strokes thicken the right and bottom edges, each starting a pixel further in,
    // which leaves slanted corners; the top and left edges are one pixel wide.
    for (int i = 0; i <= 3; ++i) {
        painter.drawLine(r - 3 + i, t + i, r - 3 + i, b);
        painter.drawLine(l + i, b - 3 + i, r, b - 3 + i);
    }
}

void TfqCalendar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Also covers the strip that the cells do not reach.
    painter.fillRect(rect(), palette().window());
    for (int column = 0; column < 7; ++column) {
        DrawHeaderCell(painter, column);
        for (int row = 1; row < m_rowCount; ++row)
            DrawDayCell(painter, column, row);
    }
}
