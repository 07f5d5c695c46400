#include "controls/fqDatetimePicker.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include "controls/ControlUtils.h"
#include "controls/PopupHook.h"
#include "store/Clock.h"
#include "store/DateTime.h"
#include "store/MessageBox.h"

TLBDatetimePicker::TLBDatetimePicker(QWidget *parent) : QDateEdit(parent)
{
    setFont(ProgramFont());
    setCalendarPopup(false);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setDisplayFormat(QString::fromLatin1(DateFormat));
    setDateRange(MinimumValidDate(), MaximumValidDate());
    SetDate(Clock::today());
    m_titleColor = ToQColor(TCalendarPopup::DefaultTitleColor);
    m_button = new QToolButton(this);
    m_button->setArrowType(Qt::DownArrow);
    m_button->setAutoRaise(true);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setCursor(Qt::ArrowCursor);
    connect(m_button, &QToolButton::clicked, this, &TLBDatetimePicker::DropDown);
}

void TLBDatetimePicker::resizeEvent(QResizeEvent *event)
{
    QDateEdit::resizeEvent(event);
    PlaceDropButton(this, m_button);
}

// The spin box reads a text as its sections would and takes the nearest date for a day the month
// lacks (2026-02-30 becomes 2026-02-28): such a text is left as it stands, for CommitTyping to refuse.
// Nor does it read a text while it is being typed: a step on the way ("2026-02-3" of 2026-02-30)
// would become the date, and be told to the window, before the text is whole.
QValidator::State TLBDatetimePicker::validate(QString &input, int &pos) const
{
    if (m_typing || (!input.trimmed().isEmpty() && !ParseTyped(input).isValid()))
        return QValidator::Intermediate;
    return QDateEdit::validate(input, pos);
}

void TLBDatetimePicker::fixup(QString &input) const
{
    if (input.trimmed().isEmpty() || ParseTyped(input).isValid())
        QDateEdit::fixup(input);
}

// The spin box writes its date into the text whenever it sees fit (shown or hidden again, a step of
// its sections): a text being typed or refused stays in view instead.
QString TLBDatetimePicker::textFromDateTime(const QDateTime &dateTime) const
{
    return m_typing || m_unreadable ? m_typed : QDateEdit::textFromDateTime(dateTime);
}

QDateTime TLBDatetimePicker::dateTimeFromText(const QString &text) const
{
    if (!text.trimmed().isEmpty() && !ParseTyped(text).isValid())
        return dateTime();
    return QDateEdit::dateTimeFromText(text);
}

void TLBDatetimePicker::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        DropDown();
        return;
    }
    if (TypeKey(event))
        return;
    if (m_typing)
        CommitTyping();
    QDateEdit::keyPressEvent(event);
}

bool TLBDatetimePicker::TypeKey(QKeyEvent *event)
{
    const QString text = event->text();
    const bool printable = !text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    const bool backspace = event->key() == Qt::Key_Backspace;
    if (!printable && !backspace && event->key() != Qt::Key_Delete)
        return false;
    // The keys edit the text as it stands, over the whole text or in a part of it, and the text is
    // read as a whole when the edit is left: a day its month lacks is refused there, never put right
    // behind the user's back as the edit's own sections would.
    const QLineEdit *edit = lineEdit();
    if (!m_typing) {
        m_typing = true;
        m_typed = IsBlank() ? QString() : edit->text();
    }
    int at = edit->cursorPosition();
    if (edit->hasSelectedText()) {
        at = edit->selectionStart();
        m_typed.remove(at, edit->selectedText().size());
    } else if (backspace && at > 0) {
        m_typed.remove(--at, 1);
    } else if (!printable) {
        m_typed.remove(at, 1);
    }
    if (printable) {
        m_typed.insert(at, text);
        at += int(text.size());
    }
    ShowTyped(at);
    return true;
}

void TLBDatetimePicker::SetBlank()
{
    m_typing = false;
    m_unreadable = false;
    // The spin box shows its special text at its minimum, whatever repaints the text.
    setSpecialValueText(QStringLiteral(" "));
    setMinimumDate(DateZero());
    QDateEdit::setDate(DateZero());
}

bool TLBDatetimePicker::IsBlank() const
{
    return lineEdit()->text().trimmed().isEmpty();
}

void TLBDatetimePicker::ShowTyped(int cursor)
{
    lineEdit()->setText(m_typed);
    lineEdit()->setCursorPosition(cursor);
}

QDate TLBDatetimePicker::ParseTyped(const QString &text)
{
    const QString t = text.trimmed();
    for (const char *format : {"yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyyMMdd"}) {
        const QDate date = QDate::fromString(t, QString::fromLatin1(format));
        if (date.isValid())
            return date < MinimumValidDate() || date > MaximumValidDate() ? QDate() : date;
    }
    return {};
}

QDate TLBDatetimePicker::date() const
{
    if (m_typing)
        return ParseTyped(m_typed);
    if (m_unreadable || IsBlank())
        return {};
    return QDateEdit::date();
}

bool TLBDatetimePicker::CommitTyping()
{
    if (!m_typing)
        return !m_unreadable;
    m_typing = false;
    const QString typed = m_typed;
    const QDate date = ParseTyped(typed);
    if (SetDate(date))
        return true;
    // The date stays as it was; the text shows what was typed, and the edit says it is no date.
    m_unreadable = true;
    lineEdit()->setText(typed);
    return false;
}

bool TLBDatetimePicker::CheckDate(const QString &message)
{
    if (date().isValid())
        return true;
    ShowMsgBox(message);
    setFocus();
    return false;
}

void TLBDatetimePicker::focusInEvent(QFocusEvent *event)
{
    // The date edit writes its date into the text as it takes the focus: a refused text stays in
    // view, to be put right, and only the spin box's own focus handling runs.
    if (m_unreadable)
        QAbstractSpinBox::focusInEvent(event);
    else
        QDateEdit::focusInEvent(event);
    // Entered from the keyboard, the edit offers its whole text to be typed over.
    if (event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason)
        selectAll();
}

void TLBDatetimePicker::focusOutEvent(QFocusEvent *event)
{
    const bool readable = CommitTyping();
    const QString typed = lineEdit()->text();
    QDateEdit::focusOutEvent(event);
    // The spin box puts its last date back into the text: the typed text stays in view.
    if (!readable)
        lineEdit()->setText(typed);
}

bool TLBDatetimePicker::SetDate(const QDate &value)
{
    if (!value.isValid() || value < MinimumValidDate() || value > MaximumValidDate())
        return false;
    m_typing = false;
    m_unreadable = false;
    QDateEdit::setDate(value);
    // The same date set again leaves the text as it was: it shows the date once more.
    lineEdit()->setText(textFromDateTime(QDateTime(value, QTime())));
    return true;
}

void TLBDatetimePicker::DropDown()
{
    TDropdowndate popup;
    popup.SetColors(m_titleColor, m_tlFontColor, m_backColor, m_bkFontColor);
    popup.Date = DateToDateTime(date().isValid() ? date() : Clock::today());
    if (popup.ShowAt(ScreenRectOf(this)) == QDialog::Accepted && popup.Date > 0)
        SetDate(DateTimeToDate(popup.Date));
}
