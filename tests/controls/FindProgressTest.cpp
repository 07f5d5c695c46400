/*
 * Checks the find dialog and the progress pop-up through their real widgets. FindFixture opens a
 * scratch database's rows in a grid and shows the dialog over that same row set, so a search can
 * be judged by the query's current record. Message boxes land in RecordingUserInterface, where a
 * search that runs out is counted. Both windows are reached through global functions that return
 * null when none is open, so each test closes what it opened.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "GridTestSupport.h"
#include "controls/FindDlg.h"
#include "controls/ProgressUnit.h"
#include "store/platform/WindowMessage.h"
#include "support/RecordingUserInterface.h"

namespace {

struct FindFixture {
    // Members are destroyed in reverse order, so the grid goes before the query it shows, and the
    // query before its connection.
    ScratchDb db{PersonSchema};
    TBaseQuery query{&db.connect};
    TLBBrowseGrid grid;
    RecordingUserInterface ui;

    FindFixture()
    {
        grid.SetColumns(PersonColumns());
        query.OpenSQL(PersonSelect, {0});
        grid.SetQuery(&query);
    }
    // The destructor body runs before the members are destroyed, so the dialog is closed while the
    // row set and grid it was given still exist.
    ~FindFixture() { CloseFindDialog(); }

    // With mostColumns at 0 the number of columns offered is not limited; a positive value caps
    // it.
    TFindDlgFM &Open(int mostColumns = 0)
    {
        ShowFindDialog(&query.RowSet(), &grid, mostColumns);
        EXPECT_NE(FindDialog(), nullptr);
        return *FindDialog();
    }
    // Qt's setCurrentIndex emits no activated signal as a user's choice would, so ChooseColumn is
    // called here directly.
    void Choose(TFindDlgFM &dlg, const QString &caption)
    {
        dlg.ComboBox1->setCurrentIndex(dlg.ComboBox1->findText(caption));
        dlg.ChooseColumn();
    }
    // Key events make the line edit emit textEdited, which setText would not.
    void Type(TFindDlgFM &dlg, const QString &text)
    {
        dlg.Edit1->clear();
        QTest::keyClicks(dlg.Edit1, text);
    }
    int CurrentId() { return query.FindField("ID")->AsInteger(); }
};

} // namespace

TEST(FindDlgTest, MatchesNumbersByValueTextsBySubstringAndPaddedDates)
{
    struct Case {
        const char *cell, *search;
        bool date, matches;
    };
    // 1100.00 contains 100 as text yet must fail, because two numbers are compared by value. Text
    // is case-sensitive and the search is trimmed. Only with the date flag does 2005-5-1 match
    // 2005-05-01.
    for (const Case &c : {Case{"100.00", "100", false, true}, Case{"1100.00", "100", false, false},
                          Case{"xabcx", "abc", false, true}, Case{"ABC", "abc", false, false},
                          Case{"xabcx", " abc ", false, true}, Case{"2005-05-01", "2005-5-1", true, true},
                          Case{"2005-05-1", "2005-5-1", true, true}, Case{"2005-5-01", "2005-5-1", true, true},
                          Case{"2005-05-01", "2005-5-1", false, false},
                          // A grouped amount is no number: the text comparison decides.
                          Case{"1,100.00", "100", false, true}}) {
        EXPECT_EQ(FindMatches(c.cell, c.search, c.date), c.matches) << c.cell << " / " << c.search;
    }
}

TEST(FindDlgTest, FindNextMovesToEachMatchThenReportsTheEnd)
{
    FindFixture f;
    TFindDlgFM &dlg = f.Open();
    EXPECT_EQ(dlg.windowTitle(), "查找");
    ASSERT_EQ(dlg.ComboBox1->count(), 5) << "every visible column";
    f.Choose(dlg, "日期");
    EXPECT_EQ(dlg.Edit1->text(), "2005-05-01") << "the current row's text";
    f.Type(dlg, "2005-5");
    // The first search includes the current row, so it stays on ID 1; the next one starts after
    // it.
    dlg.FindNext();
    EXPECT_EQ(f.CurrentId(), 1);
    // CurrentRecord counts from 0, GetRecNo from 1.
    EXPECT_EQ(f.grid.CurrentRecord(), 0);
    dlg.FindNext();
    EXPECT_EQ(f.CurrentId(), 3);
    dlg.FindNext(); // no match after it
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_EQ(f.ui.boxes[0].text, "查找完毕，找不到\"2005-5\"");
    EXPECT_EQ(f.query.GetRecNo(), 5) << "left on the last row";
    EXPECT_FALSE(dlg.RzButtonOk->isEnabled());

    // Typing on the last row starts the next search at the first row again.
    f.Type(dlg, "2005-11");
    EXPECT_TRUE(dlg.RzButtonOk->isEnabled());
    EXPECT_TRUE(dlg.RestartPending());
    dlg.FindNext();
    EXPECT_EQ(f.CurrentId(), 5);

    // Another column, or 重新开始, enables the button again.
    f.Type(dlg, "zzz");
    dlg.FindNext();
    EXPECT_FALSE(dlg.RzButtonOk->isEnabled());
    dlg.RzButton1->click();
    EXPECT_TRUE(dlg.RzButtonOk->isEnabled());
    EXPECT_EQ(f.query.GetRecNo(), 1);
    f.Choose(dlg, "金额");
    EXPECT_EQ(dlg.Edit1->text(), "100.00");
    f.Type(dlg, "100");
    dlg.FindNext();
    EXPECT_EQ(f.CurrentId(), 1) << "100 finds 100.00, not 1100.00";
    dlg.FindNext();
    // One box for each search that ran out: 2005-5, zzz and the second 100.
    EXPECT_EQ(f.ui.boxes.size(), 3u);
}

TEST(FindDlgTest, OneDialogAtATimeOverRowsThatExist)
{
    FindFixture f;
    // The hidden column must not use up one of the three places, or only two captions would be
    // listed.
    f.grid.SetColumnVisible(2, false);
    TFindDlgFM &dlg = f.Open(3);
    QStringList captions;
    for (int i = 0; i < dlg.ComboBox1->count(); ++i)
        captions << dlg.ComboBox1->itemText(i);
    EXPECT_EQ(captions, (QStringList{"编号", "名称", "日期"})) << "the hidden column is skipped, at most 3";
    ShowFindDialog(&f.query.RowSet(), &f.grid, 0);
    EXPECT_EQ(FindDialog(), &dlg) << "a second call does nothing";
    dlg.RzButton2->click();
    // No event loop runs here, so the deferred deletion has to be delivered by hand before the
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FindDialog(), nullptr) << "取消 closes and frees it";
    f.Open();
    CloseFindDialog();
    EXPECT_EQ(FindDialog(), nullptr);

    // The bound value 99 leaves the select without rows.
    f.query.OpenSQL(PersonSelect, {99});
    f.grid.DataChanged();
    ShowFindDialog(&f.query.RowSet(), &f.grid, 0);
    EXPECT_EQ(FindDialog(), nullptr) << "no rows, no dialog";
}

TEST(ProgressFormTest, ShowsStepsAndClosesWhenDone)
{
    ShowProgress(10, 3, "导入数据");
    TProgressForm *form = ProgressForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->size(), QSize(359, 53));
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form->RzPanel1->text(), "  导入数据");
    EXPECT_EQ(form->RzProgressBar->value(), 3);
    // The message is handled before SendMessage returns, so the bar can be read at once.
    SendMessage(form, CM_PROGRESSSTEP);
    EXPECT_EQ(form->RzProgressBar->value(), 4);
    SendMessage(form, CM_PROGRESSTOTAL, 0);
    EXPECT_EQ(form->RzProgressBar->maximum(), 10) << "a total of 0 is ignored";
    SendMessage(form, CM_PROGRESSTOTAL, 20);
    EXPECT_EQ(form->RzProgressBar->maximum(), 20);
    QTest::keyClick(form, Qt::Key_Escape);
    EXPECT_TRUE(ProgressAborted());

    // A position equal to the total closes the open pop-up, so form must not be used from here on.
    ShowProgress(10, 10);
    EXPECT_EQ(ProgressForm(), nullptr);
    // An empty caption falls back to the default text, and the earlier Escape must not carry over
    // to the new pop-up.
    ShowProgress(10, 3, "");
    ASSERT_NE(ProgressForm(), nullptr);
    EXPECT_EQ(ProgressForm()->RzPanel1->text(), "  正在处理数据...") << "a fresh pop-up";
    EXPECT_FALSE(ProgressAborted());
    CloseProgress();
    EXPECT_EQ(ProgressForm(), nullptr);
}
