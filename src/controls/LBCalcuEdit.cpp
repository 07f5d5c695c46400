/*
 * A one-line number field with a pop-up calculator. The text is the field's only store of its
 * number: Value() parses it with the commas removed, and SetValue() and the calculator's result
 * write it back. Each text change goes through TextChanged(), which recolours the field and then
 * raises OnChange unless m_changeDetached is set, as it is during reformatting and while
 * DropDown() runs. Separators are shown at rest and taken out for typing, so the focus events and
 * ApplyDisplayFormat() work as a pair.
 */
#include "controls/LBCalcuEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "controls/Calculator.h"
#include "controls/ControlUtils.h"
#include "controls/PopupHook.h"

namespace {

// The QPointer turns null by itself when the form is destroyed.
QPointer<TCalcuFm> currentCalcuFm;

QString withoutSeparators(const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char(','));
    return t;
}

} // namespace

// --- TCalcuFm ----------------------------------------------------------------------------------

TCalcuFm::TCalcuFm(TLBCalcuEdit *edit, QWidget *parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint), m_edit(edit)
{
    setObjectName(QStringLiteral("CalcuFm"));
    currentCalcuFm = this;
    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::Box);
    panel->setLineWidth(1);
    m_calculator = new TCalculator(panel);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    panelLayout->addWidget(m_calculator);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    // The size is settled before the form is shown because DropDown() needs it to work out the
    // position.
    setFixedSize(sizeHint());
    if (edit)
        m_calculator->SetValue(edit->Value());
    // The text is written before accept(), so it is in place when the pop-up's loop returns to
    // DropDown().
    m_calculator->OnResult = [this](Currency result) {
        if (m_edit)
            m_edit->setText(result.toString(m_edit->Decimals));
        accept();
    };
    m_calculator->OnError = [this] {
        // Failed tells DropDown() an error from a plain cancel; both end in reject().
        Failed = true;
        reject();
    };
    m_calculator->setFocus();
}

// The calculator is a child widget, deleted only by the base destructors, after this class's part
// is gone. Its callbacks capture this, so they are cleared first.
TCalcuFm::~TCalcuFm()
{
    m_calculator->OnResult = nullptr;
    m_calculator->OnError = nullptr;
}

TCalcuFm *TCalcuFm::Current()
{
    return currentCalcuFm;
}

// Up closes the form as Esc does, mirroring the Down that opens it; Failed stays false, so the
// form isn't opened again.
void TCalcuFm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Up) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- TLBCalcuEdit ------------------------------------------------------------------------------

TLBCalcuEdit::TLBCalcuEdit(QWidget *parent) : QLineEdit(parent)
{
    setFont(ProgramFont());
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Typing is held to an optional minus, digits and commas, and at most four decimals:
    // "-1,234.5678" passes, "1.23456" does not. setText() is not held back by the validator.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(R"(-?[0-9,]*\.?[0-9]{0,4})")), this));
    // Set before textChanged is connected, so the starting zero runs no handler.
    setText(QStringLiteral("0"));
    m_button = new QToolButton(this);
    m_button->setIcon(CalcGlyph());
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setAutoRaise(true);
    connect(m_button, &QToolButton::clicked, this, &TLBCalcuEdit::DropDown);
    connect(this, &QLineEdit::textChanged, this, &TLBCalcuEdit::TextChanged);
}

QPixmap TLBCalcuEdit::CalcGlyph()
{
    QPixmap glyph(13, 13);
    glyph.fill(Qt::transparent);
    QPainter p(&glyph);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(QColor(230, 230, 220));
    p.drawRect(0, 0, 12, 12);
    p.setBrush(QColor(150, 200, 150));
    p.drawRect(2, 2, 8, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(2 + col * 3, 7 + row * 3, 2, 2);
    return glyph;
}

void TLBCalcuEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    PlaceButton();
}

void TLBCalcuEdit::PlaceButton()
{
    m_button->setVisible(!isReadOnly());
    setTextMargins(0, 0, isReadOnly() ? 0 : PlaceDropButton(this, m_button), 0);
}

void TLBCalcuEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::ReadOnlyChange) {
        PlaceButton();
        ApplyDisplayFormat();
    }
}

void TLBCalcuEdit::SetDisplayFormat(const QString &format)
{
    m_displayFormat = format;
    ApplyDisplayFormat();
}

void TLBCalcuEdit::SetNegativeColor(const QColor &color)
{
    m_negativeColor = color;
    ShowNegativeColor();
}

void TLBCalcuEdit::ShowText(const QString &text)
{
    if (text == this->text())
        return;
    // The former state is put back rather than false, so a call made while DropDown() has changes
    // detached does not attach them early.
    const bool detached = std::exchange(m_changeDetached, true);
    setText(text);
    m_changeDetached = detached;
}

void TLBCalcuEdit::ApplyDisplayFormat()
{
    Currency value;
    // An editable field with the focus keeps its plain text, and text that does not parse stays as
    // it is.
    if (m_displayFormat.isEmpty() || (hasFocus() && !isReadOnly()) || !Currency::tryParse(withoutSeparators(text()), value))
        return;
    // A form longer than the edit may hold would be cut: the plain number then, or the text as it is.
    QString shown = FormatNumber(value, m_displayFormat);
    // If the form is "1,234,567.00" (12 characters) and the limit 10, "1234567.00" is shown; with
    // a limit of 8 the text is left alone.
    if (shown.size() > maxLength())
        shown.remove(QLatin1Char(','));
    if (shown.size() <= maxLength())
        ShowText(shown);
}

void TLBCalcuEdit::ShowNegativeColor()
{
    if (!m_negativeColor.isValid())
        return;
    QPalette pal = palette();
    // Taken from the application's palette, since the field's own may still hold the negative
    // colour.
    const QColor normal = QApplication::palette(this).color(QPalette::Text);
    pal.setColor(QPalette::Text, Value() < Currency() ? m_negativeColor : normal);
    setPalette(pal);
}

Currency TLBCalcuEdit::Value() const
{
    Currency value;
    return Currency::tryParse(withoutSeparators(text()), value) ? value : Currency();
}

void TLBCalcuEdit::SetValue(Currency value)
{
    // OnChange is raised here, if the text differs, and sees the unformatted number; the
    // formatting after it is silent.
    setText(value.toString(Decimals));
    ApplyDisplayFormat();
}

void TLBCalcuEdit::TextChanged()
{
    ShowNegativeColor();
    if (!m_changeDetached && OnChange)
        OnChange(this);
}

void TLBCalcuEdit::DropDown()
{
    if (isReadOnly())
        return;
    // From here on text changes are silent, including those made by the OnDropDown handler;
    // OnChange comes once at the end, even after a cancel.
    m_changeDetached = true;
    if (OnDropDown)
        OnDropDown(this);
    setText(withoutSeparators(text()));
    do {
        if (text().isEmpty())
            setText(QStringLiteral("0"));
        TCalcuFm form(this);
        form.Failed = false;
        ExecPopupAt(form, PopupPositionUnder(ScreenRectOf(this), form.size(), WorkAreaOf(this)));
        // The next form reads Value() as it is built, so after an error the calculator opens again
        // at zero.
        if (form.Failed)
            setText(QStringLiteral("0"));
        m_reopen = form.Failed;
    } while (m_reopen);
    m_changeDetached = false;
    ApplyDisplayFormat();
    if (OnChange)
        OnChange(this);
}

void TLBCalcuEdit::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Down || event->key() == Qt::Key_F4) && !isReadOnly()) {
        DropDown();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TLBCalcuEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    // The flag is true once the text has been selected: the first click after entering selects
    // everything, later ones leave the caret where it was put.
    if (!m_selectAllPending) {
        selectAll();
        m_selectAllPending = true;
    }
}

void TLBCalcuEdit::focusInEvent(QFocusEvent *event)
{
    // The user types the plain number; the separators come back when the field is left.
    if (!m_displayFormat.isEmpty() && !isReadOnly() && event->reason() != Qt::PopupFocusReason)
        ShowText(withoutSeparators(text()));
    // Runs after the separators are out: it may select the whole text, and a later setText() would
    // drop that selection.
    QLineEdit::focusInEvent(event);
}

void TLBCalcuEdit::focusOutEvent(QFocusEvent *event)
{
    const bool leaving = event->reason() != Qt::PopupFocusReason; // the calculator's pop-up is no leaving
    if (leaving)
        m_selectAllPending = false;
    QLineEdit::focusOutEvent(event);
    // hasFocus() is already false during this event, so the format is applied. An editingFinished
    // signal from the base handler comes earlier, with the text still unformatted.
    if (leaving)
        ApplyDisplayFormat();
}
