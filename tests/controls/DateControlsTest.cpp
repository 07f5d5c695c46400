// The date edit and the calendar pop-ups: month and year steps clamp to the month's end, placement on
// the screen, results of the pop-ups and the valid date range.
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "PopupTestSupport.h"
#include "controls/DropdownDateTimeUnt.h"
#include "controls/MonthDay.h"
#include "controls/PopupHook.h"
#include "controls/fqDatetimePicker.h"
#include "store/Clock.h"
#include "support/RecordingUserInterface.h"

namespace {

TEST(CalendarPopupTest, MonthAndYearStepsClampToTheMonthsEnd)
{
    TDropdowndate popup;
    // February 2025 has 28 days, so the 31st cannot be kept and becomes the 28th instead of
    // running over into March.
    popup.SetCalendarDate(QDate(2025, 1, 31));
    popup.ChooseMonth(2); // "二月" of the month menu
    EXPECT_EQ(popup.CalendarDate(), QDate(2025, 2, 28));
    EXPECT_EQ(popup.MonthLabel()->text(), QStringLiteral("2"));
    EXPECT_EQ(popup.MonthMenu()->actions().at(1)->text(), QStringLiteral("二月"));
    EXPECT_EQ(popup.MonthMenu()->actions().size(), 12);

    // The year edit can only be visible when the pop-up around it is shown.
    popup.show();
    popup.SetCalendarDate(QDate(2004, 2, 29));
    QTest::mouseClick(popup.YearLabel(), Qt::LeftButton);
    ASSERT_TRUE(popup.YearEdit()->isVisible());
    EXPECT_EQ(popup.YearEdit()->value(), 2004);
    // The new year applies at once, without Enter. 2005 is no leap year, so 29 February becomes
    // the 28th.
    popup.YearEdit()->setValue(2005);
    EXPECT_EQ(popup.CalendarDate(), QDate(2005, 2, 28));
    EXPECT_EQ(popup.YearLabel()->text(), QStringLiteral("2005"));

    // Beyond the range the calendar stays.
    popup.SetCalendarDate(QDate(2999, 12, 15));
    // One month on would be January 3000, past the last valid date, so the step is refused and
    // reports false.
    EXPECT_FALSE(popup.MoveMonths(1));
    EXPECT_EQ(popup.CalendarDate(), QDate(2999, 12, 15));
}

TEST(CalendarPopupTest, APressOnAnArrowMovesOneMonth)
{
    TDropdowndate popup;
    popup.show();
    popup.SetCalendarDate(QDate(2025, 3, 15));
    QTest::mouseClick(popup.NextButton(), Qt::LeftButton);
    EXPECT_EQ(popup.CalendarDate(), QDate(2025, 4, 15));
    QTest::mouseClick(popup.PriorButton(), Qt::LeftButton);
    QTest::mouseClick(popup.PriorButton(), Qt::LeftButton);
    EXPECT_EQ(popup.CalendarDate(), QDate(2025, 2, 15));
    // A button held down waits 400 ms and then steps every 100 ms; a short click stays below the
    // delay and moves a single month.
    EXPECT_EQ(popup.NextButton()->autoRepeatDelay(), 400);
    EXPECT_EQ(popup.NextButton()->autoRepeatInterval(), 100);
}

TEST(PopupPlacementTest, UnderTheControlOrAboveIt)
{
    const QRect work(0, 0, 1024, 740);
    const QSize size(262, 178);
    // First case: 400 + 300 - 262 = 438 and 100 + 21 = 121. Second: 621 + 178 = 799 passes the
    // work area's 740, so it goes above at 600 - 178 = 422. Third: 120 - 262 is negative, so x
    // stops at 0.
    struct Case {
        QRect anchor;
        QPoint expected;
    } cases[] = {
        {QRect(400, 100, 300, 21), QPoint(438, 121)},  // right edges aligned, under the control
        {QRect(400, 600, 300, 21), QPoint(438, 422)},  // near the bottom: above
        {QRect(0, 100, 120, 21), QPoint(0, 121)},      // narrower than the pop-up at the left edge
    };
    for (const Case &c : cases)
        EXPECT_EQ(PopupPositionUnder(c.anchor, size, work), c.expected) << c.anchor.y();

    const QSize screen(1024, 768);
    const QSize form(262, 164);
    EXPECT_EQ(MonthDayPosition(QPoint(100, 100), form, screen, 9), QPoint(100, 100));
    // 700 + 164 passes the screen's 768, so the form goes above the point, with the last argument
    // as a gap: 527. To the right, 900 + 262 passes 1024 and x becomes 742. On a screen 250 wide
    // the same sum gives -32, and x is held at 5.
    EXPECT_EQ(MonthDayPosition(QPoint(100, 700), form, screen, 9), QPoint(100, 700 - 164 - 9));
    EXPECT_EQ(MonthDayPosition(QPoint(900, 100), form, screen, 9), QPoint(1024 - 262 - 20, 100));
    EXPECT_EQ(MonthDayPosition(QPoint(200, 100), form, QSize(250, 768), 9), QPoint(5, 100));
}

class DatetimePickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        picker.resize(110, 21);
        picker.show();
        picker.SetDate(QDate(2025, 6, 10));
    }
    // Runs after a failed assertion too, so a fixed clock never leaks into the next test.
    void TearDown() override { Clock::reset(); }

    TLBDatetimePicker picker;
};

TEST_F(DatetimePickerTest, ADayClickSetsTheDateAndEscKeepsIt)
{
    QColor title;
    // Set up before the click, because the date is checked right after it and the pop-up must have
    // been answered by then. The title colour is copied out while the pop-up exists.
    WhenShown<TDropdowndate>([&](TDropdowndate &popup) {
        title = popup.TitleStrip()->palette().color(QPalette::Window);
        ClickDay(popup.Calendar(), 18);
    });
    picker.SetCalendarTitleColor(Qt::darkCyan);
    picker.DropButton()->click();
    EXPECT_EQ(picker.date(), QDate(2025, 6, 18));
    EXPECT_EQ(title, QColor(Qt::darkCyan)) << "the colours take effect at the drop-down";

    WhenShown<TDropdowndate>([](TDropdowndate &popup) {
        // Turning to another month inside the pop-up is only browsing; Esc gives up the change and
        // the field keeps its date.
        popup.NextButton()->click();
        QTest::keyClick(&popup, Qt::Key_Escape);
    });
    QTest::keyClick(&picker, Qt::Key_F4);
    EXPECT_EQ(picker.date(), QDate(2025, 6, 18));

    // The today button follows Clock, so fixing it makes the expected date certain.
    Clock::setFixed(QDateTime(QDate(2026, 12, 15), QTime(9, 30)));
    WhenShown<TDropdowndate>([](TDropdowndate &popup) { popup.TodayButton()->click(); });
    picker.DropButton()->click();
    EXPECT_EQ(picker.date(), QDate(2026, 12, 15));
}

// The colour a day's cell is drawn in: the first cell of the row showing the day.
QColor dayColor(QCalendarWidget *calendar, int row, int column)
{
    // QCalendarWidget draws its days through an inner table view, whose model gives the text
    // colour of each cell.
    auto *view = calendar->findChild<QTableView *>();
    const QVariant color = view->model()->index(row, column).data(Qt::ForegroundRole);
    // A QColor also converts to QBrush, so the stored type is checked as well before the value is
    // read as a brush.
    return color.canConvert<QBrush>() && color.typeId() == QMetaType::QBrush ? color.value<QBrush>().color()
                                                                              : color.value<QColor>();
}

// Whether a picture holds a pixel of the colour.
bool holdsColor(const QImage &picture, const QColor &color)
{
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixelColor(x, y) == color)
                return true;
    return false;
}

TEST_F(DatetimePickerTest, TheDropDownGreysOtherMonthsShowsItsArrowsAndTodayAsTheFieldsDo)
{
    Clock::setFixed(QDateTime(QDate(2026, 12, 15), QTime(9, 30)));
    picker.SetDate(QDate(2026, 12, 15));
    QString today;
    QColor november, december, january;
    bool arrowsShown = false;
    WhenShown<TDropdowndate>([&](TDropdowndate &popup) {
        today = popup.NowLabel()->text();
        // December 2026 starts on a Tuesday: the first row holds 29 and 30 November, the last row
        // 3 to 9 January.
        QCalendarWidget *calendar = popup.Calendar();
        november = dayColor(calendar, 0, 0);
        december = dayColor(calendar, 0, 2);
        // Cell 2 is 1 December and cell 32 the 31st, so the last of the 42 cells, row 5 and column
        // 6, is 9 January.
        january = dayColor(calendar, 5, 6);
        arrowsShown = holdsColor(popup.PriorButton()->grab().toImage(), Qt::white)
                      && holdsColor(popup.NextButton()->grab().toImage(), Qt::white);
        QTest::keyClick(&popup, Qt::Key_Escape);
    });
    QTest::mouseClick(picker.DropButton(), Qt::LeftButton);
    EXPECT_EQ(today, QStringLiteral("2026-12-15"));
    EXPECT_EQ(december, QColor(Qt::black));
    EXPECT_EQ(november, TCalendarPopup::OtherMonthColor());
    EXPECT_EQ(january, TCalendarPopup::OtherMonthColor());
    EXPECT_TRUE(arrowsShown) << "the month arrows in the title's white";
}

TEST_F(DatetimePickerTest, DatesOutsideTheRangeAreRefused)
{
    // The range runs from 1899-12-31 to 2999-12-31, both included. A date one day outside is
    // refused and the current one stays.
    EXPECT_FALSE(picker.SetDate(QDate(3000, 1, 1)));
    EXPECT_FALSE(picker.SetDate(QDate(1899, 12, 30)));
    EXPECT_EQ(picker.date(), QDate(2025, 6, 10));
    EXPECT_TRUE(picker.SetDate(QDate(2999, 12, 31)));
    EXPECT_TRUE(picker.SetDate(QDate(1899, 12, 31)));

    // Typed: the year 3000 is not taken.
    picker.SetDate(QDate(2025, 6, 10));
    picker.setFocus();
    picker.setCurrentSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(&picker, QStringLiteral("3000"));
    QTest::keyClick(&picker, Qt::Key_Tab);
    // Only requires a date below 3000; which year the edit settles on is left open.
    EXPECT_LT(picker.date(), QDate(3000, 1, 1));
}

TEST(MonthDayTest, ResultsAreDatesWithoutTime)
{
    // A time of day is set on purpose: the results below must be whole dates, so 18:45 must not
    // find its way into them.
    Clock::setFixed(QDateTime(QDate(2026, 12, 15), QTime(18, 45)));
    TDateTime date = DateToDateTime(QDate(2025, 6, 10));
    WhenShown<TMonthDayFm>([](TMonthDayFm &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("日历"));
        EXPECT_EQ(form.size(), QSize(262, 164));
        form.TodayButton()->click();
    });
    EXPECT_EQ(ShowMonthDayAt(100, 100, date), QDialog::Accepted);
    EXPECT_EQ(date, DateToDateTime(QDate(2026, 12, 15)));

    WhenShown<TMonthDayFm>([](TMonthDayFm &form) { QTest::keyClick(&form, Qt::Key_Escape); });
    // Esc rejects the dialog and leaves the caller's variable with the date chosen before.
    EXPECT_EQ(ShowMonthDayUnder(QRect(300, 200, 100, 20), date), QDialog::Rejected);
    EXPECT_EQ(date, DateToDateTime(QDate(2026, 12, 15)));

    WhenShown<TMonthDayFm>([](TMonthDayFm &form) { ClickDay(form.Calendar(), 9); });
    EXPECT_EQ(ShowMonthDayAt(100, 100, date), QDialog::Accepted);
    EXPECT_EQ(date, DateToDateTime(QDate(2026, 12, 9)));
    // Reset by hand, since this test has no fixture to do it.
    Clock::reset();
}

} // namespace

// What the edit shows is the only date it gives: while its text is no date (being typed, left, or
// erased) it gives none, whatever date it held before; a date typed or chosen again is its date.
TEST_F(DatetimePickerTest, ATextThatIsNoDateGivesNoDate)
{
    // Records the message boxes, so their texts can be compared without anyone closing a window.
    RecordingUserInterface ui;
    // A day that the month lacks, a thirteenth month, a date half typed, a year past the range,
    // and nothing at all.
    const QString texts[] = {QStringLiteral("2026-02-30"), QStringLiteral("2026-13-01"), QStringLiteral("2026-0"),
                             QStringLiteral("3000-01-01"), QString()};
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        // Starts from a valid date every time, so an edit that fell back on its former date would
        // be noticed.
        picker.SetDate(QDate(2025, 6, 10));
        picker.setFocus();
        // Selects the whole text so that typing replaces it. For the empty case nothing is typed,
        // so Delete has to clear the field.
        QTest::keyClick(&picker, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(&picker, Qt::Key_Delete);
        QTest::keyClicks(&picker, text);
        EXPECT_FALSE(picker.date().isValid()) << "while typed";
        QTest::keyClick(&picker, Qt::Key_Tab);
        EXPECT_FALSE(picker.date().isValid()) << "once left";
        // Leaving the field does not correct or restore the text; the user still sees what was
        // entered.
        EXPECT_EQ(picker.text().trimmed(), text);
        EXPECT_FALSE(picker.CheckDate());
        // CheckDate is what tells the user, with exactly one box. Taking the texts empties the
        // record for the next pass.
        EXPECT_EQ(ui.takeBoxTexts(), QStringList{TLBDatetimePicker::NoDateMessage()});
    }
    // A date typed over the refused text is the edit's date again, before and after it is left.
    picker.setFocus();
    QTest::keyClick(&picker, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&picker, QStringLiteral("2026-02-28"));
    // Checked before Tab as well: a complete date counts as soon as it is typed.
    EXPECT_EQ(picker.date(), QDate(2026, 2, 28));
    QTest::keyClick(&picker, Qt::Key_Tab);
    EXPECT_EQ(picker.date(), QDate(2026, 2, 28));
    EXPECT_TRUE(picker.CheckDate());
    EXPECT_TRUE(ui.takeBoxTexts().isEmpty());
}
