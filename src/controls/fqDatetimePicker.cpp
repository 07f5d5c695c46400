#include "controls/fqDatetimePicker.h"

#include <QKeyEvent>
#include <QToolButton>

#include "controls/ControlUtils.h"
#include "controls/PopupHook.h"
#include "store/Clock.h"

TLBDatetimePicker::TLBDatetimePicker(QWidget *parent) : QDateEdit(parent)
{
    setFont(ProgramFont());
    setCalendarPopup(false);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setDisplayFormat(QString::fromLatin1(DateFormat));
    setDateRange(MinimumValidDate(), MaximumValidDate());
    setDate(Clock::today());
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

void TLBDatetimePicker::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        DropDown();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

bool TLBDatetimePicker::SetDate(const QDate &value)
{
    if (!value.isValid() || value < MinimumValidDate() || value > MaximumValidDate())
        return false;
    setDate(value);
    return true;
}

void TLBDatetimePicker::DropDown()
{
    TDropdowndate popup;
    popup.SetColors(m_titleColor, m_tlFontColor, m_backColor, m_bkFontColor);
    popup.Date = DateToDateTime(date());
    if (popup.ShowAt(ScreenRectOf(this)) == QDialog::Accepted && popup.Date > 0)
        SetDate(DateTimeToDate(popup.Date));
}
