#pragma once
// The ground of the financial calendar's tests: the lists' book on its fixed day (2024-06-15, a
// Saturday), diary entries put in and read back, and what the user does there: type into a memo,
// click a day of the month grid.

#include "ListsTestSupport.h"

#include <QPlainTextEdit>

#include "controls/fqCalendar.h"
#include "model/Diary.h"
#include "store/platform/UserInterface.h"
#include "support/RecordingUserInterface.h"

class CalendarBook : public ListsBook
{
public:
    static int addDiary(const QDate &date, const QString &content)
    {
        TDiary diary;
        diary.TheDate = date;
        diary.Content = content;
        EXPECT_TRUE(diary.Save());
        return diary.ID;
    }
    static qint64 diaries() { return value(QStringLiteral("select count(*) as v from TBDiary")); }
    static qint64 diariesOn(const QDate &date)
    {
        return value(QStringLiteral("select count(*) as v from TBDiary where TheDate=?"), {date});
    }
    // The content stored for the date; a null text when it has no entry.
    static QString diaryOn(const QDate &date)
    {
        const QVariant content = text(QStringLiteral("select Content as v from TBDiary where TheDate=?"), {date});
        return content.isNull() ? QString() : content.toString();
    }

    // Replaces the memo's text by the keys: ASCII typed, Chinese committed by the input method,
    // '\n' as Enter. Without replace the keys go after the text.
    static void typeInto(QPlainTextEdit *memo, const QString &keys, bool replace = true)
    {
        memo->setFocus();
        if (replace) {
            QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(memo, Qt::Key_Delete);
        } else {
            QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        }
        for (const QChar ch : keys) {
            if (ch == QLatin1Char('\n')) {
                QTest::keyClick(memo, Qt::Key_Return);
            } else if (ch.unicode() < 0x80) {
                QTest::keyClick(memo, char(ch.unicode()));
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(QString(ch));
                QApplication::sendEvent(memo, &commit);
            }
        }
    }

    // The grid cell that shows the date; column −1 when it is not shown.
    static std::pair<int, int> cellOf(const TfqCalendar &grid, const QDate &date)
    {
        for (int index = 0; index < grid.Count(); ++index)
            if (grid.GetIndexDate(index) == date)
                return {index % 7, index / 7 + 1};
        return {-1, -1};
    }
    // A click in the middle of the date's cell (clear of its note glyph), as the user makes it: a box
    // shown while the button is down is modal, and the button's release goes to the box.
    static void clickDay(TfqCalendar *grid, const QDate &date)
    {
        const auto [column, row] = cellOf(*grid, date);
        ASSERT_GE(column, 0) << date.toString(Qt::ISODate).toStdString();
        const QPoint middle = grid->CellRect(column, row).center() + QPoint(4, -4);
        auto *boxes = dynamic_cast<RecordingUserInterface *>(&UserInterface());
        const size_t shown = boxes ? boxes->boxes.size() : 0;
        QTest::mousePress(grid, Qt::LeftButton, {}, middle);
        if (!boxes || boxes->boxes.size() == shown)
            QTest::mouseRelease(grid, Qt::LeftButton, {}, middle);
        QApplication::processEvents();
    }
    static QString noteOn(const TfqCalendar &grid, const QDate &date)
    {
        const auto [column, row] = cellOf(grid, date);
        return column < 0 ? QString() : grid.GetNoteText(column, row);
    }
};
