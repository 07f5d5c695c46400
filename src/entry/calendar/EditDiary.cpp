/*
 * Edits the diary of one day in a dialog and keeps the stored record in step with the memo. Start
 * loads a diary; after that, a change of date first saves the memo under the day it belongs to and
 * then loads the new day. Both that path and the save button go through SaveDiary to
 * StoreDayDiary, which inserts, updates or deletes as the text requires. The dialog's tag records
 * whether anything was written, and callers learn it from Stored. Memo colour, size and place are
 * read from the settings file on construction and written back on destruction.
 */
#include "entry/calendar/EditDiary.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "controls/ControlUtils.h"
#include "controls/fqDatetimePicker.h"
#include "entry/EntryWidgets.h"
#include "store/LBIniFile.h"
#include "store/DBConnect.h"
#include "store/MessageBox.h"
#include "store/Settings.h"
#include "store/WriteScope.h"

namespace {

const QString Section = QStringLiteral("TEditDiaryFm");
constexpr TColor DefaultMemoColor = 0x00FFFFFF;

} // namespace

// Both limits are excluded: 31 December 2999 passes, 1 January 3000 does not.
bool IsValidDiaryDate(const QDate &date)
{
    return date.isValid() && date > DateZero() && date < QDate(3000, 1, 1);
}

// Cuts from the end of the whole text, not from what was just inserted. With a limit of 10, a
// paste that makes 14 characters and leaves the cursor at 12 ends with the first 10 and the cursor
// at 10. setPlainText emits textChanged again, and that nested call returns at the length check.
void LimitMemoLength(QPlainTextEdit *memo, int maxLength)
{
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, maxLength] {
        const QString text = memo->toPlainText();
        if (text.size() <= maxLength)
            return;
        QTextCursor cursor = memo->textCursor();
        const int position = qMin(cursor.position(), maxLength);
        memo->setPlainText(text.left(maxLength));
        cursor = memo->textCursor();
        cursor.setPosition(position);
        memo->setTextCursor(cursor);
    });
}

TEditDiaryFm::TEditDiaryFm(QWidget *parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("TEditDiaryFm"));
    setWindowTitle(QStringLiteral("日记"));
    setFont(ProgramFont());

    lblPrompt = new QLabel(QStringLiteral("请输入"), this);
    auto *after = new QLabel(QStringLiteral("日的日记。"), this);
    RzDTEDate = new TLBDatetimePicker(this);
    RzDTEDate->setObjectName(QStringLiteral("RzDTEDate"));
    // A typed date is reported when editing ends, not at each keystroke. Since a reported change
    // saves and reloads, half-typed dates would otherwise write diaries.
    RzDTEDate->setKeyboardTracking(false);
    RzDTEDate->setFixedWidth(110);
    RzMemo = new QPlainTextEdit(this);
    RzMemo->setObjectName(QStringLiteral("RzMemo"));
    RzMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RzMemo->setTabChangesFocus(false);
    LimitMemoLength(RzMemo, MaxLength);

    const auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then
        // press one.
        b->setAutoDefault(false);
        return b;
    };
    RzBtnSave = button("RzBtnSave", QStringLiteral("确定"));
    RzBtnCancel = button("RzBtnCancel", QStringLiteral("取消"));
    RzBtnHelp = button("RzBtnHelp", QStringLiteral("帮助"));
    RzBtnDeleteNote = button("RzBtnDeleteNote", QStringLiteral("删除日记"));

    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(lblPrompt);
    dateRow->addWidget(RzDTEDate);
    dateRow->addWidget(after);
    dateRow->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(RzBtnDeleteNote);
    buttons->addStretch(1);
    buttons->addWidget(RzBtnSave);
    buttons->addWidget(RzBtnCancel);
    buttons->addWidget(RzBtnHelp);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(dateRow);
    layout->addWidget(RzMemo, 1);
    layout->addLayout(buttons);

    connect(RzBtnSave, &QPushButton::clicked, this, &TEditDiaryFm::SaveClick);
    connect(RzBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(RzBtnHelp, &QPushButton::clicked, this, &TDialogForm::ShowFormHelp);
    connect(RzBtnDeleteNote, &QPushButton::clicked, this, &TEditDiaryFm::DeleteClick);
    RestoreLayout();
}

// The date's edit follows its changes with the note of the new day.
TEditDiaryFm::~TEditDiaryFm()
{
    ReleaseFocusQuietly(*this);
    // The memo, whose colour is stored, still exists here; child widgets are deleted after this
    // body. The layout is thus kept whichever way the dialog was closed.
    StoreLayout();
}

// Gives -1 when the day has no diary, and the first row's id when it has several.
int TEditDiaryFm::FindDiaryId(const QDate &date)
{
    TDayList days;
    if (days.QueryDiary(date, date) <= 0)
        return -1;
    days.Query().First();
    const int id = days.Query().FieldByName(QStringLiteral("ID"))->AsInteger();
    days.Query().Close();
    return id;
}

// The result tells whether the book changed, not which button was pressed: moving to another date
// may save a diary, and the answer is then true even after a cancel.
bool TEditDiaryFm::EditDiaryEntry(int id, const QDate &date)
{
    TEditDiaryFm dialog(QApplication::activeWindow());
    dialog.Start(id, date);
    dialog.exec();
    return dialog.Stored();
}

bool TEditDiaryFm::WriteDiary(const QDate &date)
{
    return EditDiaryEntry(FindDiaryId(date), date);
}

void TEditDiaryFm::Start(int id, const QDate &date)
{
    SetTag(this, 0);
    m_id = id;
    // The dialog's own assignment is no user change: the date goes in before the change is watched.
    disconnect(RzDTEDate, &QDateEdit::dateChanged, this, nullptr);
    RzDTEDate->SetDate(date);
    m_memoDate = date;
    m_diary.Clear();
    RzMemo->clear();
    if (m_id > 0 && m_diary.Load(m_id))
        RzMemo->setPlainText(m_diary.Content);
    // The disconnect above also keeps a second Start from leaving two connections, which would
    // handle each date change twice.
    connect(RzDTEDate, &QDateEdit::dateChanged, this, &TEditDiaryFm::DateChanged);
}

bool TEditDiaryFm::Stored() const
{
    return Tag(this) > 0;
}

// Returns true when the book was changed. False means either nothing to do or a refusal, and
// failed, which may be null, tells the two apart. With a positive id the diary must already hold
// that record; date is used just for a new one.
bool StoreDayDiary(TDiary &diary, int &id, const QDate &date, const QString &text, bool *failed)
{
    const auto refused = [failed] {
        ShowMsgBox(QStringLiteral("日记没有保存：") + SaveFailedText(SharedConnection()));
        if (failed)
            *failed = true;
        return false;
    };
    if (failed)
        *failed = false;
    if (id <= 0) {
        diary.Clear();
        diary.ID = -1;
        diary.TheDate = date;
    }
    // Text of nothing but white space counts as empty, though other text is stored untrimmed.
    if (!text.trimmed().isEmpty()) {
        const QString former = diary.Content;
        diary.Content = text;
        if (!diary.Save()) {
            // After a refused save the object returns to its former text, while the new text
            // remains with the caller.
            diary.Content = former;
            return refused();
        }
        // Taking over the id makes the next save of this text an update instead of a second diary
        // for the day.
        id = diary.ID;
        return true;
    }
    // No text and no record: nothing to write, and no failure either. Empty text with a record
    // deletes it below.
    if (id <= 0)
        return false;
    if (!diary.Delete())
        return refused();
    diary.Clear();
    id = -1;
    return true;
}

// True also when there was nothing to save, so an empty new diary does not hold the user back. The
// tag is set and not cleared here: one successful write counts for the whole session.
bool TEditDiaryFm::SaveDiary(const QDate &date)
{
    bool failed = false;
    if (StoreDayDiary(m_diary, m_id, date, RzMemo->toPlainText(), &failed))
        SetTag(this, 1);
    return !failed;
}

void TEditDiaryFm::ShowEntry(const QDate &date)
{
    m_id = FindDiaryId(date);
    m_diary.Clear();
    RzMemo->clear();
    if (m_id > 0 && m_diary.Load(m_id))
        RzMemo->setPlainText(m_diary.Content);
    // m_memoDate names the day whose text is in the memo; the next date change saves under it.
    m_memoDate = date;
}

// The edit already shows the new day when this runs, so the text is saved under m_memoDate. Going
// from 3 to 4 May stores the memo for 3 May and then shows the diary of 4 May.
void TEditDiaryFm::DateChanged(const QDate &date)
{
    // A diary the book refused keeps its date and its text.
    if (!SaveDiary(m_memoDate)) {
        // Without the blocker, putting the old date back would call this handler again and retry
        // the refused save.
        const QSignalBlocker still(RzDTEDate);
        RzDTEDate->SetDate(m_memoDate);
        return;
    }
    ShowEntry(date);
}

void TEditDiaryFm::SaveClick()
{
    const QDate date = RzDTEDate->date();
    if (!IsValidDiaryDate(date)) {
        RzDTEDate->setFocus();
        ShowMsgBox(QStringLiteral("请输入日期！"));
        return;
    }
    // A diary the book refused stays in the editor, to be saved again.
    if (SaveDiary(date))
        accept();
}

void TEditDiaryFm::DeleteClick()
{
    if (!AskYesNo(QStringLiteral("您是否确定要删除该日记？")))
        return;
    // Works on the stored record, loaded afresh, so unsaved changes in the memo are dropped. With
    // no stored diary nothing is deleted and the tag stays as it was.
    if (m_id > 0 && m_diary.Load(m_id) && m_diary.Delete())
        SetTag(this, 1);
    accept();
}

void TEditDiaryFm::keyPressEvent(QKeyEvent *event)
{
    // Enter belongs to the memo and Esc does not close this dialog.
    event->accept();
}

void TEditDiaryFm::showEvent(QShowEvent *event)
{
    TDialogForm::showEvent(event);
    // (-1, -1) stands for no stored place. The move follows the base handler so that the stored
    // place has the last word.
    if (m_storedPlace != QPoint(-1, -1))
        move(m_storedPlace);
    RzMemo->setFocus();
}

void TEditDiaryFm::RestoreLayout()
{
    const TLBIniFile ini(Settings().GetSettingsFile());
    const TColor color = ini.ReadColor(Section, QStringLiteral("Color"), DefaultMemoColor);
    QPalette palette = RzMemo->palette();
    palette.setColor(QPalette::Base, ToQColor(color));
    RzMemo->setPalette(palette);
    const int width = ini.ReadInteger(Section, QStringLiteral("Width"), DesignedWidth);
    const int height = ini.ReadInteger(Section, QStringLiteral("Height"), DesignedHeight);
    const int top = ini.ReadInteger(Section, QStringLiteral("Top"), DesignedTop);
    const int left = ini.ReadInteger(Section, QStringLiteral("Left"), DesignedLeft);
    // A small stored size is raised to at least 200 by 150: a width of 120 becomes 200.
    resize(qMax(width, 200), qMax(height, 150));
    // With none of the four keys in the file, the designed values are read and the sums agree;
    // m_storedPlace is then left alone. Colour and size have been applied by this point.
    if (width + height + top + left == DesignedWidth + DesignedHeight + DesignedTop + DesignedLeft)
        return;
    // The stored place, kept on the screen.
    QRect place(left, top, this->width(), this->height());
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // The inner qMax keeps the upper bound from falling below the lower one when the dialog is
        // wider than the screen. On a screen from 0 to 1919 with a dialog 400 wide, a stored left
        // of 1800 becomes 1519.
        place.moveLeft(qBound(available.left(), place.left(), qMax(available.left(), available.right() - place.width())));
        place.moveTop(qBound(available.top(), place.top(), qMax(available.top(), available.bottom() - place.height())));
    }
    m_storedPlace = place.topLeft();
}

// Sizes exclude the window frame and positions include it, matching resize() and move() on the way
// back, so the dialog does not drift from one session to the next.
void TEditDiaryFm::StoreLayout() const
{
    TLBIniFile ini(Settings().GetSettingsFile());
    ini.WriteColor(Section, QStringLiteral("Color"), FromQColor(RzMemo->palette().color(QPalette::Base)));
    ini.WriteInteger(Section, QStringLiteral("Width"), width());
    ini.WriteInteger(Section, QStringLiteral("Height"), height());
    ini.WriteInteger(Section, QStringLiteral("Top"), y());
    ini.WriteInteger(Section, QStringLiteral("Left"), x());
}
