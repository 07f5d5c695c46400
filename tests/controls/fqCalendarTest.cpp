/*
 * Checks how the month grid lays out days, moves its selection and answers the mouse. The fixture
 * owns one grid: a test sets a date, directly or through Open, then compares the text, dates or
 * signals the grid gives back. Cells are addressed as (column, row) with row 0 for the weekday
 * names, or by an index that counts days from the top left, so index 0 is cell (0, 1). The shown
 * month and the selected date are separate states, and some tests rest on that difference.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "controls/fqCalendar.h"
#include "store/Clock.h"

namespace {

struct CalendarFixture : ::testing::Test
{
    // gtest builds the fixture, and the grid in it, before SetUp runs, so the clock is fixed only
    // after the grid exists. The tests therefore set their own date before they look at the grid.
    void SetUp() override { Clock::setFixed(QDateTime(QDate(2007, 7, 15), QTime(10, 0))); }
    void TearDown() override { Clock::reset(); }

    // A shown grid with 52 × 37 pixel cells on the month of the date.
    void Open(const QDate &date)
    {
        // The date comes first because RowCount depends on the month. July 2007 has the header and
        // five weeks, so the height is 6 * 37 + 5 = 227; the extra pixels are the one-pixel lines
        // between cells.
        grid.SetCalendarDate(date);
        grid.resize(7 * 52 + 6, grid.RowCount() * 37 + grid.RowCount() - 1);
        grid.show();
    }

    QPoint CellPoint(int column, int row, int dx, int dy) const
    {
        return grid.CellRect(column, row).topLeft() + QPoint(dx, dy);
    }

    // The cell that shows day 1 of the shown month.
    std::pair<int, int> CellOfDay1() const
    {
        // Neighbour days carry a sign, as in "+1", so only the shown month's own first day equals
        // "1". The + 1 on the row skips the header.
        for (int index = 0; index < grid.Count(); ++index)
            if (grid.GetCellText(index % 7, index / 7 + 1) == QLatin1String("1"))
                return {index % 7, index / 7 + 1};
        return {-1, -1};
    }

    TfqCalendar grid;
};

} // namespace

TEST_F(CalendarFixture, MonthsStartingOnEachWeekdayAreLaidOut)
{
    struct Case
    {
        QDate month;
        int startOfWeek, column, weekRows;
    } cases[] = {
        {{2007, 7, 1}, 0, 0, 5},  // Sunday
        {{2007, 10, 1}, 0, 1, 5}, // Monday
        {{2008, 4, 1}, 0, 2, 5},  // Tuesday
        {{2007, 8, 1}, 0, 3, 5},  // Wednesday
        {{2007, 11, 1}, 0, 4, 5}, // Thursday
        {{2008, 8, 1}, 0, 5, 6},  // Friday, 31 days
        {{2007, 9, 1}, 0, 6, 6},  // Saturday, 30 days
        {{2010, 5, 1}, 0, 6, 6},  // Saturday, 31 days
        {{2009, 2, 1}, 0, 0, 5},  // Sunday, 28 days: still five rows
        {{2007, 7, 1}, 1, 6, 6},  // Sunday with Monday first
        {{2007, 10, 1}, 1, 0, 5}, // Monday with Monday first
    };
    for (const Case &c : cases) {
        grid.SetStartOfWeek(c.startOfWeek);
        grid.SetCalendarDate(c.month);
        const auto [column, row] = CellOfDay1();
        EXPECT_EQ(column, c.column) << c.month.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(row, 1) << c.month.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(grid.RowCount() - 1, c.weekRows) << c.month.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(grid.Count(), c.weekRows * 7);
        // Day 1 stands in the first week row, where a day's index is the same as its column.
        EXPECT_EQ(grid.GetIndexDate(column), c.month);
    }
    grid.SetStartOfWeek(1);
    EXPECT_EQ(grid.GetCellText(0, 0), QStringLiteral("星期一"));
    EXPECT_EQ(grid.GetCellText(6, 0), QStringLiteral("星期日"));
}

TEST_F(CalendarFixture, NeighbourCellsBelongToTheNeighbourMonths)
{
    grid.SetCalendarDate({2008, 1, 10}); // 2008-01-01 is a Tuesday
    EXPECT_EQ(grid.GetCellText(0, 1), QStringLiteral("-30"));
    EXPECT_EQ(grid.GetCellDate(0, 1), QDate(2007, 12, 30));
    EXPECT_EQ(grid.GetCellDate(2, 1), QDate(2008, 1, 1));
    EXPECT_EQ(grid.GetCellDate(0, 0), QDate());

    grid.SetCalendarDate({2008, 12, 10}); // 2008-12-31 is a Wednesday
    // The 1st is a Monday, column 1, so the 31st has index 31, cell (3, 5), and index 32 is the
    // first neighbour day. The 35 cells end at index 34, 3 January.
    EXPECT_EQ(grid.GetCellText(4, 5), QStringLiteral("+1"));
    EXPECT_EQ(grid.GetCellDate(4, 5), QDate(2009, 1, 1));
    EXPECT_EQ(grid.GetIndexDate(grid.Count() - 1), QDate(2009, 1, 3));
}

TEST_F(CalendarFixture, ChangingTheMonthKeepsTheDayWhereItExists)
{
    QSignalSpy months(&grid, &TfqCalendar::MonthChange);
    grid.SetCalendarDate({2008, 1, 31});
    grid.NextMonth();
    EXPECT_EQ(grid.CalendarDate(), QDate(2008, 2, 29));
    grid.SetCalendarDate({2008, 3, 31});
    grid.PrevMonth();
    EXPECT_EQ(grid.CalendarDate(), QDate(2008, 2, 29));
    grid.SetCalendarDate({2007, 1, 31});
    grid.NextMonth();
    EXPECT_EQ(grid.CalendarDate(), QDate(2007, 2, 28));
    grid.SetCalendarDate({2007, 12, 20});
    grid.NextMonth();
    EXPECT_EQ(grid.CalendarDate(), QDate(2008, 1, 20));
    // Four dates set and four page turns, each landing in another month than the one before.
    EXPECT_EQ(months.count(), 8);

    // A month change empties the items.
    grid.AddItem(3, QStringLiteral("x"));
    grid.NextMonth();
    EXPECT_TRUE(grid.GetItemLines(3, 1).isEmpty());
}

TEST_F(CalendarFixture, AClickOnANeighbourDaySelectsItWithoutTurningThePage)
{
    Open({2007, 7, 15}); // July 2007: 1 at (0,1), 31 at (2,5), +1 at (3,5)
    QSignalSpy changes(&grid, &TfqCalendar::Change);
    QSignalSpy months(&grid, &TfqCalendar::MonthChange);
    QTest::mouseClick(&grid, Qt::LeftButton, {}, CellPoint(3, 5, 26, 18));
    EXPECT_EQ(grid.CalendarDate(), QDate(2007, 8, 1));
    EXPECT_EQ(grid.Month(), 7);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(months.count(), 0);

    QTest::mouseClick(&grid, Qt::LeftButton, {}, CellPoint(2, 3, 26, 18));
    EXPECT_EQ(grid.CalendarDate(), QDate(2007, 7, 17));
    EXPECT_EQ(grid.Day(), 17);

    // Keys move the selection; the header row cannot be selected.
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(grid.CalendarDate(), QDate(2007, 7, 18));
    QTest::keyClick(&grid, Qt::Key_Up);
    QTest::keyClick(&grid, Qt::Key_Up);
    QTest::keyClick(&grid, Qt::Key_Up);
    // Two presses go from the 18th to the 11th and to the 4th in row 1; the third would enter the
    // header and is ignored.
    EXPECT_EQ(grid.CalendarDate(), QDate(2007, 7, 4));
    QTest::keyClick(&grid, Qt::Key_PageDown);
    EXPECT_EQ(grid.CalendarDate(), QDate(2007, 8, 4));

    // The next month of a selected neighbour day keeps that day's number.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, CellPoint(0, 1, 26, 18)); // 2007-07-29
    EXPECT_EQ(grid.CalendarDate(), QDate(2007, 7, 29));
    // The turn counts from the shown August, not from the selected July date, so it leads to
    // September with day 29.
    grid.NextMonth();
    EXPECT_EQ(grid.CalendarDate(), QDate(2007, 9, 29));
}

TEST_F(CalendarFixture, TheNoteGlyphAnswersStrictlyInsideItsArea)
{
    QPixmap glyph(18, 18);
    glyph.fill(Qt::yellow);
    grid.SetNoteGlyph(glyph);
    Open({2007, 7, 15});
    grid.SetNoteID(0, 42); // 2007-07-01 at (0,1): glyph x 5..23, y 38+37−22 = 53..71
    grid.AddItem(0, QStringLiteral("今天的日记"));
    QSignalSpy notes(&grid, &TfqCalendar::ShowNote);
    const struct
    {
        // Offsets inside the cell: the glyph covers x 5 to 23 and y 15 to 33, and points on those
        // edges miss. So (6, 16) and (22, 32) are its outermost corner hits.
        int dx, dy;
        bool hit;
    } points[] = {{5, 16, false}, {6, 16, true}, {22, 32, true}, {23, 32, false}, {10, 15, false}, {10, 33, false}};
    for (const auto &p : points) {
        notes.clear();
        QTest::mouseClick(&grid, Qt::LeftButton, {}, CellPoint(0, 1, p.dx, p.dy));
        EXPECT_EQ(notes.count(), p.hit ? 1 : 0) << p.dx << "," << p.dy;
        if (p.hit) {
            EXPECT_EQ(notes.front().front().toInt(), 42);
        }
    }
    // In a cell with a note ID the item's text serves as the note text and is not listed as an
    // item line.
    EXPECT_EQ(grid.GetNoteText(0, 1), QStringLiteral("今天的日记"));
    EXPECT_TRUE(grid.GetItemLines(0, 1).isEmpty());

    QTest::mouseMove(&grid, CellPoint(0, 1, 10, 20));
    EXPECT_TRUE(grid.ShowIconHint());
    QTest::mouseMove(&grid, CellPoint(0, 1, 40, 5));
    EXPECT_FALSE(grid.ShowIconHint());
}

TEST_F(CalendarFixture, ARightClickSelectsBeforeTheMenu)
{
    Open({2007, 7, 15});
    grid.setContextMenuPolicy(Qt::CustomContextMenu);
    QStringList order;
    // Change has to come first so that a menu handler already finds the clicked day selected.
    QObject::connect(&grid, &TfqCalendar::Change, [&] { order << QStringLiteral("change"); });
    QObject::connect(&grid, &QWidget::customContextMenuRequested, [&] { order << QStringLiteral("menu"); });
    // The press, then the context-menu event the window system sends for it.
    const QPoint point = CellPoint(4, 2, 26, 18);
    QTest::mouseClick(&grid, Qt::RightButton, {}, point);
    // QTest sends just the mouse events, so the context-menu event is built by hand; the custom
    // policy turns it into customContextMenuRequested.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, point, grid.mapToGlobal(point));
    QApplication::sendEvent(&grid, &menu);
    EXPECT_EQ(grid.CalendarDate(), QDate(2007, 7, 12));
    EXPECT_EQ(order, (QStringList{QStringLiteral("change"), QStringLiteral("menu")}));
}
