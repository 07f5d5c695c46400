// The financial calendar page and the diary editor, on the sample book with two diary entries.
#include "Gallery.h"
#include "controls/fqDatetimePicker.h"
#include "entry/calendar/EditDiary.h"
#include "entry/calendar/FinancialCalendar.h"
#include "model/Diary.h"
#include "store/Clock.h"

namespace {

using Widget = std::unique_ptr<QWidget>;

// Saves an entry only when the date has none yet, an id above 0 meaning that one was found.
// Building the page again on the same book therefore neither duplicates nor overwrites an entry.
void EnsureDiary(const QDate &date, const QString &text)
{
    if (TEditDiaryFm::FindDiaryId(date) > 0)
        return;
    TDiary diary;
    diary.TheDate = date;
    diary.Content = text;
    diary.Save();
}

Widget CalendarPage(GalleryContext &)
{
    // Both entries are saved before the page is created and loads its notes. The second date can
    // fall in the month before: with today at 2 March 2025, three days back is 27 February.
    const QDate today = Clock::today();
    EnsureDiary(today, QStringLiteral("今天去超市买了菜，花了八十六元。"));
    EnsureDiary(today.addDays(-3), QStringLiteral("还信用卡"));
    auto page = std::make_unique<TFinancialCalendarFm>();
    page->resize(760, 460);
    page->ApplyColorScheme(3);
    page->RefreshData();
    page->LoadDiaryNotes();
    return page;
}

// July 2025: the leap sixth month begins on the 25th ("闰六月"), 2025-07-25 selected.
Widget CalendarLeapMonth(GalleryContext &)
{
    auto page = std::make_unique<TFinancialCalendarFm>();
    page->resize(760, 460);
    page->ApplyColorScheme(3);
    page->RefreshData();
    page->RzDTPicker->SetDate(QDate(2025, 7, 25));
    page->LoadDiaryNotes();
    return page;
}

Widget DiaryEditor(GalleryContext &)
{
    // Adds no entry itself: the id looked up is that of the entry CalendarPage saves for today, if
    // that builder ran earlier on this book. The table lists CalendarPage first.
    const QDate today = Clock::today();
    auto editor = std::make_unique<TEditDiaryFm>();
    editor->Start(TEditDiaryFm::FindDiaryId(today), today);
    return editor;
}

const GalleryTable calendar({{QStringLiteral("TFinancialCalendarFm"), CalendarPage},
                             {QStringLiteral("TFinancialCalendarFm_LeapMonth"), CalendarLeapMonth},
                             {QStringLiteral("TEditDiaryFm"), DiaryEditor}});

} // namespace
