#pragma once
// The diary editor "日记": the entry of one day, written, changed or deleted. The user may switch the
// date inside the dialog; the text typed for the previous date is stored before the next date's
// entry is shown. Enter starts a new line and Esc does not close the dialog.

#include <QDate>
#include <QPoint>

#include "model/Diary.h"
#include "shell/DialogFormUnt.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TLBDatetimePicker;

// Stores a text as a day's diary: a non-blank text (kept untrimmed) is saved into the entry of id, or
// a new entry of the date when id ≤ 0; a blank text deletes the entry of id > 0. The id follows;
// true when something was stored or deleted. A write the book refuses is said with its cause
// ("日记没有保存：账簿正在被其他程序使用，请稍后再试！", a full disk) and sets Failed.
bool StoreDayDiary(TDiary &diary, int &id, const QDate &date, const QString &text, bool *failed = nullptr);

// A date a diary may have: after day 0 and before 3000-01-01.
bool IsValidDiaryDate(const QDate &date);
// Keeps a memo's text within a number of characters: what goes past it is cut off as it is typed.
void LimitMemoLength(QPlainTextEdit *memo, int maxLength);

class TEditDiaryFm final : public TDialogForm
{
    Q_OBJECT
public:
    static constexpr int MaxLength = 16384;
    static constexpr int DesignedWidth = 420;
    static constexpr int DesignedHeight = 320;
    static constexpr int DesignedTop = 180;
    static constexpr int DesignedLeft = 300;

    explicit TEditDiaryFm(QWidget *parent = nullptr);
    ~TEditDiaryFm() override;

    // The id of the date's entry; −1 when it has none.
    static int FindDiaryId(const QDate &date);
    // Shows the dialog for an entry id (≤ 0: none yet) and its date; true when something was stored
    // or deleted.
    static bool EditDiaryEntry(int id, const QDate &date);
    static bool WriteDiary(const QDate &date);

    // Opens the dialog's state for an entry and date (what EditDiaryEntry does before running it).
    void Start(int id, const QDate &date);
    bool Stored() const;

    QLabel *lblPrompt;
    TLBDatetimePicker *RzDTEDate;
    QPlainTextEdit *RzMemo;
    QPushButton *RzBtnSave;
    QPushButton *RzBtnCancel;
    QPushButton *RzBtnHelp;
    QPushButton *RzBtnDeleteNote;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool SaveDiary(const QDate &date);
    void DateChanged(const QDate &date);
    void SaveClick();
    void DeleteClick();
    void ShowEntry(const QDate &date);
    void RestoreLayout();
    void StoreLayout() const;

    TDiary m_diary;
    int m_id = -1;
    QDate m_memoDate;
    QPoint m_storedPlace{-1, -1}; // the stored position, when it replaces the centring
};
