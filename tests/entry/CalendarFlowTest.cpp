// The financial calendar in the real main window: the navigation bar's "日历日记" opens the page on a
// new book, a diary typed into its memo reaches the book, also when the book is closed or the program
// quit while it is typed, and the status bar's "日记" written while the page is shown puts its note
// on the grid at once.
#include "CalendarTestSupport.h"
#include "MainWindowTestSupport.h"

#include <QLabel>
#include <QToolButton>

#include "controls/fqDatetimePicker.h"
#include "entry/calendar/EditDiary.h"
#include "entry/calendar/FinancialCalendar.h"

using CalendarFlowTest = MainWindowBook;

TEST_F(CalendarFlowTest, TheNavigationBarOpensTheCalendarAndItsDiaryReachesTheBook)
{
    TFinancialCalendarFm *page = openFromBar<TFinancialCalendarFm>(QStringLiteral("日历日记"));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    QString title;
    page->GetPageTitle(title);
    EXPECT_EQ(title, QStringLiteral("财务日历"));
    EXPECT_EQ(page->RzPanelYearMonth->text(), QStringLiteral("2024 年 6 月"));
    // The status bar's date has its lunar date from the same calendar.
    EXPECT_TRUE(form->TodayText().startsWith(QStringLiteral("今天是2024年6月15日 星期六 农历甲辰年(龙)五月初十")))
        << form->TodayText().toStdString();

    const QDate day(2024, 6, 3);
    CalendarBook::clickDay(page->fqCalendar, day);
    CalendarBook::typeInto(page->RzMemo, QStringLiteral("交了房租"));
    WizardBook::click(page->RzToolButton1);
    EXPECT_EQ(CalendarBook::diaryOn(day), QStringLiteral("交了房租"));
    EXPECT_EQ(CalendarBook::noteOn(*page->fqCalendar, day), QStringLiteral("交了房租"));

    // The status bar's "日记" writes today's entry; the page shows its note at once.
    auto *diary = form->findChild<QToolButton *>(QStringLiteral("RzGlyphStatus1"));
    ASSERT_NE(diary, nullptr);
    ASSERT_TRUE(ListsBook::pressWithDialog<TEditDiaryFm>(diary, [](TEditDiaryFm &editor) {
        EXPECT_EQ(editor.RzDTEDate->date(), WizardToday);
        CalendarBook::typeInto(editor.RzMemo, QStringLiteral("周末大扫除"));
        WizardBook::click(editor.RzBtnSave);
    }));
    EXPECT_EQ(CalendarBook::diaryOn(WizardToday), QStringLiteral("周末大扫除"));
    EXPECT_EQ(CalendarBook::noteOn(*page->fqCalendar, WizardToday), QStringLiteral("周末大扫除"));

    // Text left in the memo is stored when another page replaces the calendar.
    const QDate later(2024, 6, 20);
    CalendarBook::clickDay(page->fqCalendar, later);
    CalendarBook::typeInto(page->RzMemo, QStringLiteral("去银行"));
    ASSERT_NE(openFromBar<TChildForm>(QStringLiteral("收支分类")), nullptr);
    EXPECT_EQ(CalendarBook::diaryOn(later), QStringLiteral("去银行"));
}

// Text still in the memo when another book is opened or the program quits is stored for its day; a
// change asks first, once.
TEST_F(CalendarFlowTest, TheMemoIsStoredWhenTheBookClosesOrTheProgramQuits)
{
    const QString path = books.book.BookFile;
    const QDate day(2024, 6, 3);
    const auto typeIntoCalendar = [this, day](const QString &keys, bool replace) {
        TFinancialCalendarFm *page = openFromBar<TFinancialCalendarFm>(QStringLiteral("日历日记"));
        ASSERT_NE(page, nullptr);
        CalendarBook::clickDay(page->fqCalendar, day);
        CalendarBook::typeInto(page->RzMemo, keys, replace);
        ASSERT_TRUE(page->RzMemo->hasFocus());
    };

    // 打开例子账簿 closes the book.
    ASSERT_NO_FATAL_FAILURE(typeIntoCalendar(QStringLiteral("交了房租"), true));
    form->Action(QStringLiteral("dxBBSampleBook"))->trigger();
    ASSERT_EQ(books.book.BookFile, books.dataFile(QStringLiteral("例子账簿.tb1")));
    EXPECT_TRUE(books.ui.takeBoxTexts().isEmpty());
    ASSERT_TRUE(form->Ctrl().LoadBook(path));
    EXPECT_EQ(CalendarBook::diaryOn(day), QStringLiteral("交了房租"));

    // 退出 without a backup: the change is asked about once, then stored.
    books.settings.SetExitKind(1);
    ASSERT_NO_FATAL_FAILURE(typeIntoCalendar(QStringLiteral("和水费"), false));
    books.ui.boxAnswers = {IDYES};
    form->Action(QStringLiteral("dxBBExit"))->trigger();
    ASSERT_FALSE(books.book.IsOpen());
    EXPECT_EQ(books.ui.takeBoxTexts(), QStringList{QStringLiteral("您是否确定要修改该日记？")});
    ASSERT_TRUE(form->Ctrl().LoadBook(path));
    EXPECT_EQ(CalendarBook::diaryOn(day), QStringLiteral("交了房租和水费"));
    EXPECT_EQ(CalendarBook::diaries(), 1);
}
