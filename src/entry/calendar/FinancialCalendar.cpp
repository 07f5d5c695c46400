/*
 * Shows a month grid whose cells carry diary notes, with the selected day's diary beside it in a
 * memo. The grid, the date picker and the memo stand on one day: a move in the grid or picker
 * first stores the memo's text, then updates the other controls and loads the new day. m_memoDate,
 * m_id and m_diary describe the entry the memo was loaded from, and CommitMemo compares the memo
 * with m_diary.Content to see whether anything was typed. The event filter watches memo and grid
 * to time that commit and to drive the hints.
 */
#include "entry/calendar/FinancialCalendar.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <utility>

#include "controls/ColorScheme.h"
#include "controls/ControlUtils.h"
#include "controls/FindDlg.h"
#include "controls/fqCalendar.h"
#include "controls/fqDatetimePicker.h"
#include "entry/calendar/EditDiary.h"
#include "model/ChineseCalendar.h"
#include "shell/centre/PageBars.h"
#include "store/GbkText.h"
#include "store/MessageBox.h"
#include "store/Utils.h"
#include "store/platform/WindowMessage.h"

namespace {

// Marks the place between the date lines and the diary lines while BuildDayHint collects them. It
// is blanked or removed before the lines are joined, so it does not reach the hint.
const QString Divider = QStringLiteral("$$DIVIDE$$");

// The note glyph of the day cells: a small sheet of writing paper.
QPixmap NoteGlyph()
{
    // A new pixmap has undefined contents, so it is filled before painting; what the sheet leaves
    // uncovered stays transparent.
    QPixmap glyph(18, 18);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setPen(QColor(0x80, 0x60, 0x20));
    painter.setBrush(QColor(0xFF, 0xF4, 0xB0));
    painter.drawRect(2, 1, 13, 15);
    painter.setPen(QColor(0x40, 0x60, 0xA0));
    // Three lines of writing, at y = 5, 8 and 11.
    for (int y = 5; y <= 13; y += 3)
        painter.drawLine(5, y, 12, y);
    return glyph;
}

// Text for a hint line: blanks trimmed, line breaks and double blanks made single blanks, cut to
// whole characters within the byte count.
QString HintLine(QString text, int bytes)
{
    text = text.trimmed();
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // One pass only halves a run of blanks, hence the loop: two CR LF pairs become four blanks,
    // then two, then one.
    while (text.contains(QStringLiteral("  ")))
        text.replace(QStringLiteral("  "), QStringLiteral(" "));
    return CopyDBCS(text, 1, bytes);
}

} // namespace

TFinancialCalendarFm::TFinancialCalendarFm(QWidget *parent) : TListPageFm(QStringLiteral("财务日历"), {}, parent)
{
    setObjectName(QStringLiteral("TFinancialCalendarFm"));
    TabControl->hide();

    sbNote = AddToolButton("sbNote", QStringLiteral("日记"));
    sbPrevMonth = AddToolButton("sbPrevMonth", QStringLiteral("< 上一月"));
    RzDTPicker = new TLBDatetimePicker(pnlTool);
    RzDTPicker->setObjectName(QStringLiteral("RzDTPicker"));
    // Without keyboard tracking dateChanged comes when the typing is finished, not at each digit;
    // otherwise PickerChange would commit the memo and load a day for every half-typed date.
    RzDTPicker->setKeyboardTracking(false);
    RzDTPicker->setFixedWidth(110);
    AddToolWidget(RzDTPicker);
    sbNextMonth = AddToolButton("sbNextMonth", QStringLiteral("下一月 >"));
    sbHowTo = AddToolButton("sbHowTo", QStringLiteral("如何做"));

    auto *body = new QWidget(this);
    auto *bodyRow = new QHBoxLayout(body);
    bodyRow->setContentsMargins(0, 6, 0, 0);
    bodyRow->setSpacing(6);

    auto *left = new QFrame(body);
    left->setObjectName(QStringLiteral("RzPanelLeft"));
    left->setFrameShape(QFrame::StyledPanel);
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(2, 2, 2, 2);
    leftColumn->setSpacing(0);
    RzPanelYearMonth = new QLabel(left);
    RzPanelYearMonth->setObjectName(QStringLiteral("RzPanelYearMonth"));
    QFont yearMonthFont = ProgramFont(true);
    yearMonthFont.setPixelSize(14);
    RzPanelYearMonth->setFont(yearMonthFont);
    RzPanelYearMonth->setAlignment(Qt::AlignCenter);
    RzPanelYearMonth->setFixedHeight(26);
    fqCalendar = new TfqCalendar(left);
    fqCalendar->setObjectName(QStringLiteral("fqCalendar"));
    fqCalendar->SetStartOfWeek(0);
    fqCalendar->SetNoteGlyph(NoteGlyph());
    fqCalendar->setMinimumSize(7 * 52 + 6, 6 * 37 + 5);
    fqCalendar->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter sees the grid's mouse events before the grid itself does; eventFilter queues the
    // work that must come after the grid's own handling.
    fqCalendar->installEventFilter(this);
    leftColumn->addWidget(RzPanelYearMonth);
    leftColumn->addWidget(fqCalendar, 1);

    auto *right = new QFrame(body);
    right->setObjectName(QStringLiteral("RzPanelRight"));
    right->setFrameShape(QFrame::StyledPanel);
    right->setFixedWidth(180);
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(2, 2, 2, 2);
    RzPanelDesc = new QFrame(right);
    RzPanelDesc->setObjectName(QStringLiteral("RzPanelDesc"));
    auto *desc = new QVBoxLayout(RzPanelDesc);
    desc->setContentsMargins(4, 4, 4, 4);
    RzLabel = new QLabel(RzPanelDesc);
    RzLabel->setObjectName(QStringLiteral("RzLabel"));
    RzLabel->setWordWrap(true);
    auto *where = new QLabel(QStringLiteral("记录日记处："), RzPanelDesc);
    RzToolButton1 = new QToolButton(RzPanelDesc);
    RzToolButton1->setObjectName(QStringLiteral("RzToolButton1"));
    RzToolButton1->setText(QStringLiteral("确定"));
    RzToolButton2 = new QToolButton(RzPanelDesc);
    RzToolButton2->setObjectName(QStringLiteral("RzToolButton2"));
    RzToolButton2->setText(QStringLiteral("删除"));
    auto *commands = new QHBoxLayout;
    commands->addWidget(where);
    commands->addStretch(1);
    commands->addWidget(RzToolButton1);
    commands->addWidget(RzToolButton2);
    desc->addWidget(RzLabel);
    desc->addLayout(commands);
    RzMemo = new QPlainTextEdit(right);
    RzMemo->setObjectName(QStringLiteral("RzMemo"));
    // Tab types a tab into the diary; it does not move the focus, which would commit the text.
    RzMemo->setTabChangesFocus(false);
    RzMemo->installEventFilter(this);
    rightColumn->addWidget(RzPanelDesc);
    rightColumn->addWidget(RzMemo, 1);

    bodyRow->addWidget(left, 1);
    bodyRow->addWidget(right);
    AddBody(body);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    PopupMenu->addAction(QStringLiteral("日记"), this, &TFinancialCalendarFm::NoteCmd);
    PopupMenu->addSeparator();
    PopupMenu->addAction(QStringLiteral("上一月"), fqCalendar, &TfqCalendar::PrevMonth);
    PopupMenu->addAction(QStringLiteral("下一月"), fqCalendar, &TfqCalendar::NextMonth);

    connect(sbNote, &QToolButton::clicked, this, &TFinancialCalendarFm::NoteCmd);
    connect(sbPrevMonth, &QToolButton::clicked, fqCalendar, &TfqCalendar::PrevMonth);
    connect(sbNextMonth, &QToolButton::clicked, fqCalendar, &TfqCalendar::NextMonth);
    connect(sbHowTo, &QToolButton::clicked, this, &TChildForm::ShowFormHelp);
    connect(RzToolButton1, &QToolButton::clicked, this, &TFinancialCalendarFm::CommitMemo);
    connect(RzToolButton2, &QToolButton::clicked, this, &TFinancialCalendarFm::DeleteCmd);
    connect(fqCalendar, &TfqCalendar::Change, this, &TFinancialCalendarFm::DayChange);
    connect(fqCalendar, &TfqCalendar::MonthChange, this, &TFinancialCalendarFm::MonthChange);
    connect(fqCalendar, &TfqCalendar::ShowNote, this, &TFinancialCalendarFm::ShowNote);
    connect(fqCalendar, &TfqCalendar::Clicked, RzMemo, [this] { RzMemo->setFocus(); });
    // The tag was set by the press that began the double click: 1 over a day cell, 0 elsewhere. A
    // double click on the heading row therefore opens no editor.
    connect(fqCalendar, &TfqCalendar::DoubleClicked, this, [this] {
        if (Tag(fqCalendar) == 1)
            NoteCmd();
        RzMemo->setFocus();
    });
    connect(fqCalendar, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &point) { PopupMenu->popup(fqCalendar->mapToGlobal(point)); });
    connect(RzDTPicker, &QDateEdit::dateChanged, this, &TFinancialCalendarFm::PickerChange);
    LimitMemoLength(RzMemo, MaxMemoLength);

    // The page starts on the grid's own date. The cell notes are not read here but in showEvent or
    // RefreshData.
    const QSignalBlocker blocker(RzDTPicker);
    RzDTPicker->SetDate(fqCalendar->CalendarDate());
    CalendarChange();
}

TFinancialCalendarFm::~TFinancialCalendarFm()
{
    // The controls go after the page: no commit from their last focus change.
    RzMemo->removeEventFilter(this);
    fqCalendar->removeEventFilter(this);
}

// Reads both halves again from the book. CalendarChange does not store what was typed; that is
// CommitMemo's part.
void TFinancialCalendarFm::RefreshData()
{
    TListPageFm::RefreshData();
    LoadDiaryNotes();
    fqCalendar->update();
    CalendarChange();
}

void TFinancialCalendarFm::ApplyColorScheme(int colorStyle)
{
    TListPageFm::ApplyColorScheme(colorStyle);
    SetPanelColor(RzPanelYearMonth, SchemeColor(scPanel));
    SetPanelColor(RzPanelDesc, SchemeColor(scPanel));
    SetPanelColor(fqCalendar, SchemeColor(scBackGround));
    fqCalendar->HeaderColor = 0x00B2EBF7;
    fqCalendar->TodayColor = 0x00EFDEED;
    fqCalendar->HighlightColor = 0x00FFFFFF;
    fqCalendar->CellColor = 0x00E9F5F8;
    fqCalendar->CellColor2 = 0x00CEDDF3;
    fqCalendar->LineColor = 0x0083989F;
    // The colours above are plain assignments to the grid's members, so the repaint is asked for
    // once, after the last of them.
    fqCalendar->update();
}

void TFinancialCalendarFm::LoadDiaryNotes(const QDate &date)
{
    fqCalendar->ClearItems();
    const int count = fqCalendar->Count();
    TDayList days;
    // With no date given the query spans the first to the last shown cell, which may include days
    // of the neighbouring months.
    const QDate from = date.isValid() ? date : fqCalendar->GetIndexDate(0);
    const QDate to = date.isValid() ? date : fqCalendar->GetIndexDate(count - 1);
    // A negative result is a failed query: the cells have been cleared and stay without notes.
    if (days.QueryDiary(from, to) < 0)
        return;
    TBaseQuery &rows = days.Query();
    rows.First();
    // A merge walk over the cells and the date-ordered rows: a second row of one day, or a row of a
    // day that is not shown, is passed over.
    for (int index = 0; index < count && !rows.Eof(); ++index) {
        const QDate cell = fqCalendar->GetIndexDate(index);
        // For a single date the other cells are skipped without moving the rows, so the row is
        // still current when its cell comes.
        if (date.isValid() && cell != date)
            continue;
        // Reads the current row at each call, so it follows Next(). The time part is dropped, as
        // the cells are compared by whole days.
        const auto rowDate = [&rows] { return DateTimeToDate(rows.FieldByName(QStringLiteral("BeginDate"))->AsDateTime()); };
        while (!rows.Eof() && rowDate() < cell)
            rows.Next();
        // Say the cells are the 1st, 2nd and 3rd and the rows are dated 1, 1 and 3. The 1st takes
        // the first row and the inner loop passes the second; the 2nd finds the row of the 3rd,
        // takes nothing and leaves it; the 3rd takes it.
        if (!rows.Eof() && rowDate() == cell) {
            fqCalendar->SetNoteID(index, rows.FieldByName(QStringLiteral("ID"))->AsInteger());
            fqCalendar->AddItem(index, CopyDBCS(rows.FieldByName(QStringLiteral("Content"))->AsString(), 1, NoteLineBytes));
            while (!rows.Eof() && rowDate() == cell)
                rows.Next();
        }
    }
    rows.Close();
    fqCalendar->update();
}

QString TFinancialCalendarFm::BuildDayHint(int column, int row) const
{
    const QDate date = fqCalendar->GetCellDate(column, row);
    if (!date.isValid())
        return {};
    const TDateTime value = DateToDateTime(date);
    QStringList lines{DateToChineseText(value), GetChineseWeekday(value)};
    // The lunar line is added just for the years 1901 to 2050; a day outside them shows date and
    // weekday only.
    if (date.year() >= 1901 && date.year() <= 2050)
        lines << QStringLiteral("农历") + GetLunarDateName(value);
    // Placed before it is known whether any diary line follows.
    lines << Divider;
    bool added = false;
    for (const QString &line : fqCalendar->GetItemLines(column, row))
        if (!line.isEmpty()) {
            lines << CopyDBCS(line, 1, HintBytes);
            added = true;
        }
    const QString note = HintLine(fqCalendar->GetNoteText(column, row), HintBytes);
    if (!note.isEmpty()) {
        lines << note;
        added = true;
    }
    // With lines after it the divider turns into a blank line; with none it is taken out, so the
    // hint of an empty day ends with its weekday or lunar date and no blank line.
    const int divider = lines.indexOf(Divider);
    if (added)
        lines[divider].clear();
    else
        lines.removeAt(divider);
    return lines.join(QLatin1Char('\n'));
}

// Both captions are read from the grid, so callers move the grid to the new date first.
void TFinancialCalendarFm::UpdateCaptions()
{
    RzPanelYearMonth->setText(QStringLiteral("%1 年 %2 月").arg(fqCalendar->Year()).arg(fqCalendar->Month()));
    RzLabel->setText(DateToChineseText(DateToDateTime(fqCalendar->CalendarDate())) + QStringLiteral("的日记详情"));
}

void TFinancialCalendarFm::DayChange()
{
    // The grid already stands on the new day while m_memoDate still names the old one.
    // CalendarChange overwrites the memo and m_memoDate, so the commit has to come first.
    CommitMemo();
    CalendarChange();
}

void TFinancialCalendarFm::CalendarChange()
{
    if (!m_fromPicker) {
        // Unblocked, SetDate would emit dateChanged, and PickerChange would commit, set the grid
        // and load the day a second time.
        const QSignalBlocker blocker(RzDTPicker);
        RzDTPicker->SetDate(fqCalendar->CalendarDate());
    }
    UpdateCaptions();
    LoadDayDiary(fqCalendar->CalendarDate());
}

void TFinancialCalendarFm::PickerChange(const QDate &date)
{
    // A date no diary may have is ignored: grid, captions and memo stay on their day.
    if (!IsValidDiaryDate(date))
        return;
    CommitMemo();
    {
        // The grid's Change and MonthChange are held back, as their work is done below: captions,
        // memo and notes are each brought up to date for the new date.
        const QSignalBlocker blocker(fqCalendar);
        fqCalendar->SetCalendarDate(date);
    }
    UpdateCaptions();
    LoadDayDiary(date);
    if (isVisible())
        ReloadNotes();
}

void TFinancialCalendarFm::MonthChange()
{
    // A hidden page does not query the book for each month passed; showEvent reads the notes when
    // it appears.
    if (isVisible())
        ReloadNotes();
}

void TFinancialCalendarFm::ReloadNotes()
{
    LoadDiaryNotes();
    // LoadDiaryNotes returns before its own update() when the query fails; this one repaints the
    // cleared cells in that case too.
    fqCalendar->update();
}

// Sets date, id, entry and memo together. They must stay in step: CommitMemo takes a memo that
// differs from m_diary.Content as typed text and stores it under m_memoDate and m_id.
void TFinancialCalendarFm::LoadDayDiary(const QDate &date)
{
    m_memoDate = date;
    m_id = TEditDiaryFm::FindDiaryId(date);
    m_diary.Clear();
    if (m_id > 0)
        m_diary.Load(m_id);
    else
        m_diary.TheDate = date;
    RzMemo->setPlainText(m_diary.Content);
}

void TFinancialCalendarFm::SaveDayDiary(const QDate &date)
{
    bool failed = false;
    // m_id goes by reference, as a new entry receives its id and a deletion changes it. CommitMemo
    // passes m_memoDate itself as date, so m_memoDate must not be reset before the reload below.
    StoreDayDiary(m_diary, m_id, date, RzMemo->toPlainText(), &failed);
    // What the book refused stays in the memo, to be saved again.
    if (!failed)
        LoadDayDiary(date);
}

// Called from every place that leaves the memo's day, which costs nothing when the text is
// unchanged. While a question is open, focus changes can lead back here; m_committing turns such
// calls away, so the question is not asked twice.
void TFinancialCalendarFm::CommitMemo()
{
    if (m_committing || RzMemo->toPlainText() == m_diary.Content)
        return;
    m_committing = true;
    const QString text = RzMemo->toPlainText();
    bool store = true;
    // Going from an empty entry to "abc" is stored without a question, "abc" to "abd" asks about
    // the change, and "abc" to blanks asks about the deletion.
    if (text.trimmed().isEmpty())
        store = AskYesNo(QStringLiteral("您是否确定要删除该日记？"));
    else if (!m_diary.Content.isEmpty())
        store = AskYesNo(QStringLiteral("您是否确定要修改该日记？"));
    // The memo's own day is used, not the grid's, which may have moved on. After a No the stored
    // text is put back, so the next commit finds no difference and does not ask again.
    if (store)
        SaveDayDiary(m_memoDate);
    else
        RzMemo->setPlainText(m_diary.Content);
    ReloadNotes();
    m_committing = false;
}

void TFinancialCalendarFm::DeleteCmd()
{
    // The day has no entry in the book, so there is only typed text to drop, and no question is
    // needed.
    if (m_id <= 0) {
        RzMemo->clear();
        return;
    }
    if (m_diary.Content.isEmpty() || !AskYesNo(QStringLiteral("您是否真的要删除此日记？")))
        return;
    m_diary.Delete();
    // Finds the day's entry anew: with none left m_id becomes −1 and the memo empty, so a later
    // commit does not refer to the deleted id.
    LoadDayDiary(fqCalendar->CalendarDate());
    ReloadNotes();
    RzMemo->setFocus();
}

void TFinancialCalendarFm::NoteCmd()
{
    // The memo is stored first, so the dialog opens on the text just typed. As the user may switch
    // dates in the dialog, all notes are read again afterwards, while the memo returns to the
    // grid's day.
    CommitMemo();
    if (TEditDiaryFm::WriteDiary(fqCalendar->CalendarDate())) {
        ReloadNotes();
        LoadDayDiary(fqCalendar->CalendarDate());
    }
}

// Keeps the order of NoteCmd, but opens the entry by the id the grid passes.
void TFinancialCalendarFm::ShowNote(int noteId)
{
    CommitMemo();
    if (TEditDiaryFm::EditDiaryEntry(noteId, fqCalendar->CalendarDate())) {
        ReloadNotes();
        LoadDayDiary(fqCalendar->CalendarDate());
    }
}

void TFinancialCalendarFm::ShowHint(const QPoint &point, const QPoint &globalPoint)
{
    int column = -1, row = -1;
    fqCalendar->MouseToCell(point, column, row);
    // Over the glyph the hint is the note text as it is; over the rest of a day cell BuildDayHint
    // cuts it to HintBytes. Row 0 holds the headings and gets no hint.
    const bool icon = fqCalendar->ShowIconHint();
    QString hint;
    if (icon)
        hint = fqCalendar->GetNoteText(column, row);
    else if (column >= 0 && row > 0)
        hint = BuildDayHint(column, row);
    fqCalendar->setToolTip(hint);
    // The tip is shown anew only when the cell or the glyph state changes, not at each mouse move.
    // An empty hint makes showText hide the tip of the cell just left.
    if (column != m_hintColumn || row != m_hintRow || icon != m_hintIcon) {
        m_hintColumn = column;
        m_hintRow = row;
        m_hintIcon = icon;
        QToolTip::showText(globalPoint, hint, fqCalendar);
    }
}

bool TFinancialCalendarFm::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the memo stores it; for a press on the grid, once the grid has taken the release (a
    // day picked by the click stores it first, for its own day): a question asked while the button
    // is still down would take the release, and the grid would frame the day it was pressed on
    // without ever showing it.
    if (watched == RzMemo && event->type() == QEvent::FocusOut) {
        // When FocusOut arrives the application already names the new focus widget, which tells a
        // press on the grid from a click on another control.
        if (static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason
            && QApplication::focusWidget() == fqCalendar)
            m_commitAfterClick = true;
        else
            CommitMemo();
    }
    if (watched == fqCalendar) {
        // exchange reads and clears the flag in one step, so one release queues one commit. If the
        // click picked another day, DayChange has stored the text by then and the queued call
        // finds nothing to do.
        if (event->type() == QEvent::MouseButtonRelease && std::exchange(m_commitAfterClick, false))
            QMetaObject::invokeMethod(this, &TFinancialCalendarFm::CommitMemo, Qt::QueuedConnection);
        if (event->type() == QEvent::MouseButtonPress) {
            const auto *press = static_cast<QMouseEvent *>(event);
            int column = -1, row = -1;
            fqCalendar->MouseToCell(press->position().toPoint(), column, row);
            SetTag(fqCalendar, column >= 0 && row >= 1 ? 1 : 0);
        } else if (event->type() == QEvent::MouseMove) {
            // The positions are copied into the queued call, because the event no longer exists
            // when it runs.
            const auto *move = static_cast<QMouseEvent *>(event);
            // The grid updates its glyph state first.
            QMetaObject::invokeMethod(
                this, [this, point = move->position().toPoint(), global = move->globalPosition().toPoint()] {
                    ShowHint(point, global);
                }, Qt::QueuedConnection);
        }
    }
    return TListPageFm::eventFilter(watched, event);
}

void TFinancialCalendarFm::showEvent(QShowEvent *event)
{
    TListPageFm::showEvent(event);
    // Makes up for the reloads that PickerChange and MonthChange skip while the page is hidden.
    ReloadNotes();
    RzMemo->setFocus();
}

bool TFinancialCalendarFm::HandleMessage(TMessageEvent &message)
{
    // Closing or hiding need not move the focus out of the memo first, so both messages commit it
    // here. The close question is answered at this point; the hide message goes on to the base
    // page.
    if (message.Msg == CM_ASKCLOSE) {
        CommitMemo();
        message.Result = 0;
        return true;
    }
    if (message.Msg == CM_HIDECHILDFORM)
        CommitMemo();
    return TListPageFm::HandleMessage(message);
}
