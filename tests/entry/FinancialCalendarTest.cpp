// The financial calendar page: the memo of the selected day stored when the user leaves it (with the
// questions before a change or a deletion), the notes of every shown day on the grid, the day hints,
// and the diary editor opened from the page.
#include "CalendarTestSupport.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <functional>
#include <optional>

#include "controls/fqDatetimePicker.h"
#include "entry/calendar/EditDiary.h"
#include "entry/calendar/FinancialCalendar.h"
#include "store/Clock.h"
#include "store/platform/UserInterface.h"

namespace {

const QDate Day(2024, 6, 12);
const QString DeleteQuestion = QStringLiteral("您是否确定要删除该日记？");
const QString ChangeQuestion = QStringLiteral("您是否确定要修改该日记？");

using FinancialCalendarTest = CalendarBook;

} // namespace

TEST_F(FinancialCalendarTest, TheMemoIsCommittedByTheDecisionTable)
{
    struct Case
    {
        const char *stored; // nullptr: the day has no entry
        const char *typed;
        int answer; // 0: no answer queued
        QString question;
        const char *inBook; // nullptr: no entry afterwards
        const char *memoAfter;
    } cases[] = {
        {"旧的", "", IDYES, DeleteQuestion, nullptr, ""},
        {"旧的", "", IDNO, DeleteQuestion, "旧的", "旧的"},
        {"旧的", "   ", IDYES, DeleteQuestion, nullptr, ""},
        {"旧的", "新的", IDYES, ChangeQuestion, "新的", "新的"},
        {"旧的", "新的", IDNO, ChangeQuestion, "旧的", "旧的"},
        {nullptr, "新的", 0, QString(), "新的", "新的"},
        {nullptr, "  ", IDYES, DeleteQuestion, nullptr, ""},
        {nullptr, "  ", IDNO, DeleteQuestion, nullptr, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.stored ? c.stored : "-") + " / '" + c.typed + "'");
        TLbQuery().ExecSQL(QStringLiteral("delete from TBDiary"));
        if (c.stored)
            addDiary(Day, QString::fromUtf8(c.stored));
        auto page = openPage<TFinancialCalendarFm>();
        clickDay(page->fqCalendar, Day);
        EXPECT_EQ(page->RzMemo->toPlainText(), QString::fromUtf8(c.stored ? c.stored : ""));
        typeInto(page->RzMemo, QString::fromUtf8(c.typed));
        if (c.answer)
            fixture.ui.boxAnswers = {c.answer};
        click(page->RzToolButton1);
        EXPECT_EQ(takeBoxes(), c.question.isNull() ? QStringList() : QStringList{c.question});
        EXPECT_EQ(diaryOn(Day), c.inBook ? QString::fromUtf8(c.inBook) : QString());
        EXPECT_LE(diariesOn(Day), 1);
        EXPECT_EQ(page->RzMemo->toPlainText(), QString::fromUtf8(c.memoAfter));
        EXPECT_EQ(noteOn(*page->fqCalendar, Day), c.inBook ? QString::fromUtf8(c.inBook) : QString());
    }
}

TEST_F(FinancialCalendarTest, LeavingTheMemoForAnotherDayStoresIt)
{
    auto page = openPage<TFinancialCalendarFm>();
    clickDay(page->fqCalendar, Day);
    typeInto(page->RzMemo, QStringLiteral("发工资了"));
    clickDay(page->fqCalendar, QDate(2024, 6, 13));
    EXPECT_EQ(diaryOn(Day), QStringLiteral("发工资了"));
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(page->RzLabel->text(), QStringLiteral("2024年6月13日的日记详情"));
    EXPECT_EQ(noteOn(*page->fqCalendar, Day), QStringLiteral("发工资了"));

    // Back on the day, a change asks and updates the same row.
    clickDay(page->fqCalendar, Day);
    EXPECT_EQ(page->RzMemo->toPlainText(), QStringLiteral("发工资了"));
    typeInto(page->RzMemo, QStringLiteral("又买了书"), false);
    fixture.ui.boxAnswers = {IDYES};
    clickDay(page->fqCalendar, QDate(2024, 6, 14));
    EXPECT_EQ(takeBoxes(), QStringList{ChangeQuestion});
    EXPECT_EQ(diaryOn(Day), QStringLiteral("发工资了又买了书"));
    EXPECT_EQ(diaries(), 1);

    // "删除" asks its own question.
    clickDay(page->fqCalendar, Day);
    fixture.ui.boxAnswers = {IDYES};
    click(page->RzToolButton2);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("您是否真的要删除此日记？")});
    EXPECT_EQ(diaries(), 0);
    EXPECT_TRUE(page->RzMemo->toPlainText().isEmpty());
    EXPECT_TRUE(noteOn(*page->fqCalendar, Day).isEmpty());
}

namespace {

// The days whose cells show the focus frame (its thick right and bottom rules), as painted.
QList<QDate> framedDays(TfqCalendar &grid)
{
    QApplication::processEvents();
    const QImage shown = grid.grab().toImage();
    const auto black = [&](int x, int y) { return qGray(shown.pixel(x, y)) < 40; };
    QList<QDate> framed;
    for (int index = 0; index < grid.Count(); ++index) {
        const int column = index % 7, row = index / 7 + 1;
        const QRect cell = grid.CellRect(column, row);
        const int right = cell.left() + cell.width() - 3, bottom = cell.top() + cell.height() - 3;
        if (black(right, cell.center().y()) && black(cell.center().x(), bottom))
            framed << grid.GetCellDate(column, row);
    }
    return framed;
}

} // namespace

// Only the picked day is framed, also when it is a day of the next month shown below June and the
// diary's deletion has sent the focus to the memo.
TEST_F(FinancialCalendarTest, OnlyThePickedDayIsFramed)
{
    const QDate july(2024, 7, 2);
    addDiary(july, QStringLiteral("交房租"));
    auto page = openPage<TFinancialCalendarFm>();
    TfqCalendar *grid = page->fqCalendar;
    EXPECT_EQ(framedDays(*grid), QList<QDate>{QDate(2024, 6, 15)}) << "today, as the page opens";

    clickDay(grid, QDate(2024, 6, 5));
    EXPECT_EQ(framedDays(*grid), QList<QDate>{QDate(2024, 6, 5)});
    // June's grid ends with 1 to 6 July.
    clickDay(grid, july);
    EXPECT_EQ(grid->CalendarDate(), july);
    EXPECT_EQ(page->RzMemo->toPlainText(), QStringLiteral("交房租"));
    EXPECT_EQ(framedDays(*grid), QList<QDate>{july});
    fixture.ui.boxAnswers = {IDYES};
    click(page->RzToolButton2);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("您是否真的要删除此日记？")});
    EXPECT_EQ(diaries(), 0);
    ASSERT_FALSE(grid->hasFocus()) << "the memo has the focus now";
    EXPECT_EQ(framedDays(*grid), QList<QDate>{july});

    // Back in June, the picked day alone again.
    clickDay(grid, QDate(2024, 6, 20));
    page->RzMemo->setFocus();
    EXPECT_EQ(framedDays(*grid), QList<QDate>{QDate(2024, 6, 20)});
}

// Today's memo typed, the 17th clicked, back, an edit, the 17th clicked again and the change
// confirmed: the panel shows the framed day, and what is typed next is the 17th's.
TEST_F(FinancialCalendarTest, AfterTheChangeQuestionThePanelShowsTheDayClicked)
{
    const QDate today(2024, 6, 16), next(2024, 6, 17);
    Clock::setFixed(QDateTime(today, QTime(9, 0)));
    auto page = openPage<TFinancialCalendarFm>();
    TfqCalendar *grid = page->fqCalendar;
    ASSERT_EQ(grid->CalendarDate(), today);
    typeInto(page->RzMemo, QStringLiteral("买菜"));
    clickDay(grid, next);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(diaryOn(today), QStringLiteral("买菜"));

    clickDay(grid, today);
    EXPECT_EQ(page->RzMemo->toPlainText(), QStringLiteral("买菜"));
    typeInto(page->RzMemo, QStringLiteral("和水果"), false);
    fixture.ui.boxAnswers = {IDYES};
    clickDay(grid, next);
    EXPECT_EQ(takeBoxes(), QStringList{ChangeQuestion});
    EXPECT_EQ(diaryOn(today), QStringLiteral("买菜和水果"));
    EXPECT_EQ(grid->CalendarDate(), next);
    EXPECT_EQ(framedDays(*grid), QList<QDate>{next});
    EXPECT_EQ(page->RzLabel->text(), QStringLiteral("2024年6月17日的日记详情"));
    EXPECT_TRUE(page->RzMemo->toPlainText().isEmpty());

    typeInto(page->RzMemo, QStringLiteral("加班"));
    click(page->RzToolButton1);
    EXPECT_EQ(diaryOn(next), QStringLiteral("加班"));
    EXPECT_EQ(diaryOn(today), QStringLiteral("买菜和水果"));
    EXPECT_EQ(diaries(), 2);
}

// A right click on another day with the memo changed asks while the button is down, and the box
// takes the button's release: the day is the one right-clicked, and the next click picks its own.
TEST_F(FinancialCalendarTest, AfterTheQuestionOfARightClickTheNextClickPicksItsDay)
{
    const QDate today(2024, 6, 16), right(2024, 6, 18), next(2024, 6, 20);
    Clock::setFixed(QDateTime(today, QTime(9, 0)));
    auto page = openPage<TFinancialCalendarFm>();
    TfqCalendar *grid = page->fqCalendar;
    typeInto(page->RzMemo, QStringLiteral("买菜"));
    click(page->RzToolButton1);
    ASSERT_EQ(diaryOn(today), QStringLiteral("买菜"));
    typeInto(page->RzMemo, QStringLiteral("和水果"), false);
    fixture.ui.boxAnswers = {IDYES};
    const auto [column, row] = cellOf(*grid, right);
    QTest::mousePress(grid, Qt::RightButton, {}, grid->CellRect(column, row).center() + QPoint(4, -4));
    QTest::mouseRelease(page->RzLabel, Qt::RightButton); // taken by the box
    QApplication::processEvents();
    EXPECT_EQ(takeBoxes(), QStringList{ChangeQuestion});
    EXPECT_EQ(diaryOn(today), QStringLiteral("买菜和水果"));
    EXPECT_EQ(grid->CalendarDate(), right);

    clickDay(grid, next);
    EXPECT_EQ(grid->CalendarDate(), next);
    EXPECT_EQ(framedDays(*grid), QList<QDate>{next});
    EXPECT_EQ(page->RzLabel->text(), QStringLiteral("2024年6月20日的日记详情"));
    EXPECT_TRUE(takeBoxes().isEmpty());
}

// The memo left for another control of the page while the day stays: what is typed is stored for
// its day as the memo is left, a change asked about once the press that left it is over; the grid
// keeps its focus and its day.
TEST_F(FinancialCalendarTest, LeavingTheMemoForAnotherControlStoresItThen)
{
    struct Way
    {
        const char *name;
        // Leaves the memo; whileDown runs while the button of a press on the grid is still down.
        std::function<void(TFinancialCalendarFm &page, const std::function<void()> &whileDown)> leave;
        const char *focusAfter; // the control that has the focus then
    };
    const auto pressAndRelease = [](QWidget *widget, const QPoint &at, const std::function<void()> &whileDown) {
        QTest::mousePress(widget, Qt::LeftButton, {}, at);
        whileDown();
        QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
        QApplication::processEvents();
    };
    const Way ways[] = {
        {"a press on the grid's weekday row",
         [&](TFinancialCalendarFm &page, const std::function<void()> &whileDown) {
             pressAndRelease(page.fqCalendar, page.fqCalendar->CellRect(3, 0).center(), whileDown);
         },
         "fqCalendar"},
        {"a day pressed and let go on another",
         [&](TFinancialCalendarFm &page, const std::function<void()> &whileDown) {
             const auto [column, row] = cellOf(*page.fqCalendar, Day.addDays(1));
             QTest::mousePress(page.fqCalendar, Qt::LeftButton, {}, page.fqCalendar->CellRect(column, row).center());
             whileDown();
             QTest::mouseRelease(page.fqCalendar, Qt::LeftButton, {},
                                 page.fqCalendar->CellRect(column, row + 1).center());
             QApplication::processEvents();
         },
         "fqCalendar"},
        {"a click into the date picker",
         [&](TFinancialCalendarFm &page, const std::function<void()> &) {
             QTest::mouseClick(page.RzDTPicker, Qt::LeftButton, {}, QPoint(10, page.RzDTPicker->height() / 2));
         },
         "RzDTPicker"},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        TLbQuery().ExecSQL(QStringLiteral("delete from TBDiary"));
        auto page = openPage<TFinancialCalendarFm>();
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
        clickDay(page->fqCalendar, Day);
        typeInto(page->RzMemo, QStringLiteral("买菜"));
        way.leave(*page, [] {});
        EXPECT_TRUE(takeBoxes().isEmpty());
        EXPECT_EQ(diaryOn(Day), QStringLiteral("买菜"));
        EXPECT_EQ(noteOn(*page->fqCalendar, Day), QStringLiteral("买菜"));
        EXPECT_EQ(page->fqCalendar->CalendarDate(), Day);
        EXPECT_EQ(page->RzLabel->text(), QStringLiteral("2024年6月12日的日记详情"));
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(way.focusAfter));

        typeInto(page->RzMemo, QStringLiteral("和水果"), false);
        fixture.ui.boxAnswers = {IDYES};
        std::optional<QStringList> askedWhileDown;
        QString storedWhileDown;
        way.leave(*page, [&] {
            askedWhileDown = takeBoxes();
            storedWhileDown = diaryOn(Day);
        });
        if (askedWhileDown) {
            EXPECT_TRUE(askedWhileDown->isEmpty());
            EXPECT_EQ(storedWhileDown, QStringLiteral("买菜"));
        }
        EXPECT_EQ(takeBoxes(), QStringList{ChangeQuestion});
        EXPECT_EQ(diaryOn(Day), QStringLiteral("买菜和水果"));
        EXPECT_EQ(diaries(), 1);
        EXPECT_EQ(page->RzMemo->toPlainText(), QStringLiteral("买菜和水果"));
        EXPECT_EQ(page->fqCalendar->CalendarDate(), Day);
    }
}

TEST_F(FinancialCalendarTest, EveryShownDayCarriesItsNote)
{
    // June 2024 starts on a Saturday: the grid shows 2024-05-26 to 2024-07-06.
    addDiary({2024, 5, 27}, QStringLiteral("五月的"));
    addDiary({2024, 6, 3}, QStringLiteral("第一条"));
    addDiary({2024, 6, 3}, QStringLiteral("重复的"));
    addDiary({2024, 6, 20}, QStringLiteral("后面的"));
    addDiary({2024, 7, 6}, QStringLiteral("七月的"));
    addDiary({2024, 7, 7}, QStringLiteral("看不见"));
    auto page = openPage<TFinancialCalendarFm>();
    const TfqCalendar &grid = *page->fqCalendar;
    EXPECT_EQ(noteOn(grid, {2024, 5, 27}), QStringLiteral("五月的"));
    EXPECT_EQ(noteOn(grid, {2024, 6, 3}), QStringLiteral("第一条"));
    EXPECT_EQ(noteOn(grid, {2024, 6, 20}), QStringLiteral("后面的"));
    EXPECT_EQ(noteOn(grid, {2024, 7, 6}), QStringLiteral("七月的"));
    EXPECT_TRUE(noteOn(grid, {2024, 6, 4}).isEmpty());

    // The next month turns the page and loads its notes.
    click(page->sbNextMonth);
    EXPECT_EQ(page->RzPanelYearMonth->text(), QStringLiteral("2024 年 7 月"));
    EXPECT_EQ(page->RzDTPicker->date(), QDate(2024, 7, 15));
    EXPECT_EQ(noteOn(*page->fqCalendar, {2024, 7, 7}), QStringLiteral("看不见"));
}

TEST_F(FinancialCalendarTest, DayHintsShowTheLunarDateAndTheNote)
{
    addDiary({2024, 6, 10}, QStringLiteral("端午节\r\n吃粽子  看龙舟"));
    addDiary({2024, 6, 11}, QString(50, QChar(u'记')));
    auto page = openPage<TFinancialCalendarFm>();
    const auto hint = [&](const QDate &date) {
        const auto [column, row] = cellOf(*page->fqCalendar, date);
        return page->BuildDayHint(column, row).split(QLatin1Char('\n'));
    };
    EXPECT_EQ(hint({2024, 6, 9}), (QStringList{QStringLiteral("2024年6月9日"), QStringLiteral("星期日"),
                                               QStringLiteral("农历甲辰年(龙)五月初四")}));
    EXPECT_EQ(hint({2024, 6, 10}), (QStringList{QStringLiteral("2024年6月10日"), QStringLiteral("星期一"),
                                                QStringLiteral("农历甲辰年(龙)五月初五"), QString(),
                                                QStringLiteral("端午节 吃粽子 看龙舟")}));
    EXPECT_EQ(hint({2024, 6, 11}).last(), QString(40, QChar(u'记'))) << "80 bytes: 40 whole characters";
    EXPECT_EQ(hint({2024, 2, 10}).size(), 1) << "not shown in June";

    // Resting on a day gives its hint; on the note glyph, the whole note.
    const auto [column, row] = cellOf(*page->fqCalendar, {2024, 6, 10});
    const QRect cell = page->fqCalendar->CellRect(column, row);
    QTest::mouseMove(page->fqCalendar, cell.topLeft() + QPoint(30, 6));
    QApplication::processEvents();
    EXPECT_EQ(page->fqCalendar->toolTip().split(QLatin1Char('\n')).size(), 5);
    QTest::mouseMove(page->fqCalendar, QPoint(cell.x() + 10, cell.bottom() - 10));
    QApplication::processEvents();
    EXPECT_EQ(page->fqCalendar->toolTip(), QStringLiteral("端午节\r\n吃粽子  看龙舟"));
}

TEST_F(FinancialCalendarTest, TheDiaryEditorOpensFromThePage)
{
    auto page = openPage<TFinancialCalendarFm>();
    clickDay(page->fqCalendar, Day);
    ASSERT_TRUE(pressWithDialog<TEditDiaryFm>(page->sbNote, [](TEditDiaryFm &editor) {
        EXPECT_EQ(editor.RzDTEDate->date(), Day);
        typeInto(editor.RzMemo, QStringLiteral("写在对话框里"));
        click(editor.RzBtnSave);
    }));
    EXPECT_EQ(diaryOn(Day), QStringLiteral("写在对话框里"));
    EXPECT_EQ(page->RzMemo->toPlainText(), QStringLiteral("写在对话框里"));
    EXPECT_EQ(noteOn(*page->fqCalendar, Day), QStringLiteral("写在对话框里"));

    // A click on the day's note glyph opens its entry; the memo then edits the same row.
    const auto [column, row] = cellOf(*page->fqCalendar, Day);
    const QRect cell = page->fqCalendar->CellRect(column, row);
    bool opened = false;
    whenModal<TEditDiaryFm>([&](TEditDiaryFm &editor) {
        opened = true;
        EXPECT_EQ(editor.RzMemo->toPlainText(), QStringLiteral("写在对话框里"));
        typeInto(editor.RzMemo, QStringLiteral("改过"), false);
        click(editor.RzBtnSave);
    });
    QTest::mouseClick(page->fqCalendar, Qt::LeftButton, {}, QPoint(cell.x() + 10, cell.bottom() - 10));
    QApplication::processEvents();
    EXPECT_TRUE(opened);
    EXPECT_EQ(diaryOn(Day), QStringLiteral("写在对话框里改过"));
    EXPECT_EQ(page->RzMemo->toPlainText(), QStringLiteral("写在对话框里改过"));
    typeInto(page->RzMemo, QStringLiteral("!"), false);
    fixture.ui.boxAnswers = {IDYES};
    click(page->RzToolButton1);
    EXPECT_EQ(diaryOn(Day), QStringLiteral("写在对话框里改过!"));
    EXPECT_EQ(diaries(), 1);
}

TEST_F(FinancialCalendarTest, ThePickerMovesTheGrid)
{
    auto page = openPage<TFinancialCalendarFm>();
    addDiary({2024, 5, 15}, QStringLiteral("上个月"));
    page->RzDTPicker->setFocus();
    QTest::keyClick(page->RzDTPicker, Qt::Key_Home); // the year
    QTest::keyClick(page->RzDTPicker, Qt::Key_Right);
    QTest::keyClick(page->RzDTPicker, Qt::Key_Right);
    QTest::keyClick(page->RzDTPicker, Qt::Key_Right);
    QTest::keyClick(page->RzDTPicker, Qt::Key_Right);
    QTest::keyClick(page->RzDTPicker, Qt::Key_Right); // the month
    QTest::keyClick(page->RzDTPicker, Qt::Key_Down);
    EXPECT_EQ(page->fqCalendar->CalendarDate(), QDate(2024, 5, 15));
    EXPECT_EQ(page->RzPanelYearMonth->text(), QStringLiteral("2024 年 5 月"));
    EXPECT_EQ(page->RzMemo->toPlainText(), QStringLiteral("上个月"));
    EXPECT_EQ(noteOn(*page->fqCalendar, {2024, 5, 15}), QStringLiteral("上个月"));
}

TEST_F(FinancialCalendarTest, ADoubleClickOrThePopUpMenuOpensTheEditorForTheDay)
{
    auto page = openPage<TFinancialCalendarFm>();
    const auto [column, row] = cellOf(*page->fqCalendar, Day);
    const QPoint middle = page->fqCalendar->CellRect(column, row).center() + QPoint(4, -4);
    QDate opened;
    whenModal<TEditDiaryFm>([&](TEditDiaryFm &editor) {
        opened = editor.RzDTEDate->date();
        typeInto(editor.RzMemo, QStringLiteral("双击写的"));
        click(editor.RzBtnSave);
    });
    QTest::mouseClick(page->fqCalendar, Qt::LeftButton, {}, middle);
    QTest::mouseDClick(page->fqCalendar, Qt::LeftButton, {}, middle);
    QApplication::processEvents();
    EXPECT_EQ(opened, Day);
    EXPECT_EQ(diaryOn(Day), QStringLiteral("双击写的"));
    EXPECT_EQ(page->RzMemo->toPlainText(), QStringLiteral("双击写的"));

    const QDate other(2024, 6, 18);
    const auto [otherColumn, otherRow] = cellOf(*page->fqCalendar, other);
    // The right press, then the context-menu event the window system sends for it.
    const QPoint point = page->fqCalendar->CellRect(otherColumn, otherRow).center();
    QTest::mouseClick(page->fqCalendar, Qt::RightButton, {}, point);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, point, page->fqCalendar->mapToGlobal(point));
    QApplication::sendEvent(page->fqCalendar, &menu);
    QApplication::processEvents();
    EXPECT_EQ(page->fqCalendar->CalendarDate(), other);
    ASSERT_TRUE(page->PopupMenu->isVisible());
    whenModal<TEditDiaryFm>([&](TEditDiaryFm &editor) {
        opened = editor.RzDTEDate->date();
        click(editor.RzBtnCancel);
    });
    QTest::keyClick(page->PopupMenu, Qt::Key_Down);
    QTest::keyClick(page->PopupMenu, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(opened, other);
}

// A leap month is named "闰…" on its first day's cell and in every day's hint, so that no two months
// of a year carry the same name (dates after an almanac).
TEST_F(FinancialCalendarTest, LeapMonthsAreMarkedInTheGridAndTheHints)
{
    auto page = openPage<TFinancialCalendarFm>();
    struct Case
    {
        QDate date;
        const char *cell; // what the day's cell shows beside its number
        const char *lunar; // the hint's lunar line
    } cases[] = {
        {{2020, 4, 23}, "四月", "农历庚子年(鼠)四月初一"},
        {{2020, 5, 23}, "闰四月", "农历庚子年(鼠)闰四月初一"},
        {{2020, 6, 20}, "廿九", "农历庚子年(鼠)闰四月廿九"},
        {{2023, 3, 22}, "闰二月", "农历癸卯年(兔)闰二月初一"},
        {{2023, 4, 20}, "谷雨", "农历癸卯年(兔)三月初一"}, // the day's term is shown
        {{2025, 7, 25}, "闰六月", "农历乙巳年(蛇)闰六月初一"},
        {{2025, 8, 22}, "廿九", "农历乙巳年(蛇)闰六月廿九"},
        {{2033, 11, 22}, "小雪", "农历癸丑年(牛)冬月初一"},
        {{2033, 12, 22}, "闰冬月", "农历癸丑年(牛)闰冬月初一"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        page->RzDTPicker->setFocus();
        QTest::keyClick(page->RzDTPicker, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(page->RzDTPicker, c.date.toString(Qt::ISODate));
        QTest::keyClick(page->RzDTPicker, Qt::Key_Tab);
        QApplication::processEvents();
        ASSERT_EQ(page->fqCalendar->CalendarDate(), c.date);
        const auto [column, row] = cellOf(*page->fqCalendar, c.date);
        EXPECT_EQ(page->fqCalendar->GetLunarText(column, row), QString::fromUtf8(c.cell));
        EXPECT_EQ(page->BuildDayHint(column, row).split(QLatin1Char('\n')).value(2), QString::fromUtf8(c.lunar));
    }
}
