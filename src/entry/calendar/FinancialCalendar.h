#pragma once
// The financial calendar page "财务日历": the month grid with every day's lunar date, solar term and
// diary note on the left, the selected day's diary in an editable memo on the right. The memo's text
// is stored when the user leaves it; days also open in the diary editor (button, menu, double click,
// or a click on a note glyph).

#include <QDate>

#include "entry/lists/ListPageFm.h"
#include "model/Diary.h"

class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;
class TLBDatetimePicker;
class TfqCalendar;

class TFinancialCalendarFm final : public TListPageFm
{
    Q_OBJECT
public:
    static constexpr int MaxMemoLength = 16384;
    static constexpr int NoteLineBytes = 1024;
    static constexpr int HintBytes = 80;

    explicit TFinancialCalendarFm(QWidget *parent = nullptr);
    ~TFinancialCalendarFm() override;

    void RefreshData() override;
    void ApplyColorScheme(int colorStyle) override;

    // Fills the grid's day items with the diary notes: a null date fills every shown cell, another
    // date only that day's cell.
    void LoadDiaryNotes(const QDate &date = {});
    // The hint of a day cell: date, weekday and lunar date, then the cell's lines and its note.
    QString BuildDayHint(int column, int row) const;
    // Stores the memo when its text differs from the day's entry (asking before a change or deletion).
    void CommitMemo();
    // The entry id of the memo's day; ≤ 0 when it has none.
    int EntryId() const { return m_id; }

    // The commands.
    void NoteCmd();
    void DeleteCmd();

    QLabel *RzPanelYearMonth;
    TfqCalendar *fqCalendar;
    QToolButton *sbNote;
    QToolButton *sbPrevMonth;
    TLBDatetimePicker *RzDTPicker;
    QToolButton *sbNextMonth;
    QToolButton *sbHowTo;
    QMenu *PopupMenu;
    QFrame *RzPanelDesc;
    QLabel *RzLabel;
    QToolButton *RzToolButton1; // 确定
    QToolButton *RzToolButton2; // 删除
    QPlainTextEdit *RzMemo;

protected:
    bool HandleMessage(TMessageEvent &message) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // A day picked on the grid: the memo's text is stored for its own day before the day's diary shows.
    void DayChange();
    void CalendarChange();
    void PickerChange(const QDate &date);
    void MonthChange();
    void ShowNote(int noteId);
    void UpdateCaptions();
    void LoadDayDiary(const QDate &date);
    void SaveDayDiary(const QDate &date);
    void ReloadNotes();
    void ShowHint(const QPoint &point, const QPoint &globalPoint);

    TDiary m_diary;
    int m_id = -1;
    // The day whose diary the memo holds.
    QDate m_memoDate;
    bool m_fromPicker = false;
    bool m_committing = false;
    // The memo was left for a press on the grid: it is stored once the grid has taken the release.
    bool m_commitAfterClick = false;
    int m_hintColumn = 0;
    int m_hintRow = 0;
    bool m_hintIcon = false;
};
