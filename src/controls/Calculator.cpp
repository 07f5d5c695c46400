/*
 * Computes like a pocket calculator on fixed-point amounts and puts a keypad widget on top. Each
 * key, clicked or typed, goes through TCalculator::Press to the engine, which edits the keyed text
 * or applies the waiting operator; the widget then redraws and calls its callbacks. The engine's
 * state is the shown value, the accumulator, the waiting operator and the text being keyed. While
 * that text is not empty, the shown value is its parsed form. An error locks the engine until it
 * is cleared or given a new value.
 */
#include "controls/Calculator.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <string_view>

#include "controls/ControlUtils.h"

namespace {

// Two values near the range limit need about 124 bits for their product, which would overflow 64
// bits before the division brings it down.
__extension__ typedef __int128 Wide; // products of two raw values

// Half the 64-bit range, so that the sum or difference of two values inside it still fits 64 bits
// and can be tested after the addition.
constexpr int64_t maxRaw = INT64_MAX / 2;

// a·b/d rounded to the nearest integer, halves away from zero; false when it leaves the value range.
bool scaledQuotient(Wide a, Wide b, Wide d, Currency &out)
{
    Wide n = a * b;
    // The sign is taken before both sides are made positive, because the rounding below works on
    // magnitudes only.
    const bool negative = (n < 0) != (d < 0);
    if (n < 0)
        n = -n;
    if (d < 0)
        d = -d;
    // Adding half the divisor turns truncation into rounding. For 5 / 3 with four decimals, 50000
    // × 10000 / 30000 is 16666.67; with the half added it truncates to 16667, which is 1.6667.
    Wide q = (n + d / 2) / d;
    if (negative)
        q = -q;
    if (q > maxRaw || q < -maxRaw)
        return false;
    out = Currency::fromRaw(int64_t(q));
    return true;
}

bool inRange(Currency c)
{
    return c.raw() <= maxRaw && c.raw() >= -maxRaw;
}

} // namespace

bool TCalcEngine::Multiply(Currency a, Currency b, Currency &out)
{
    // Each raw value carries the scale once, so their product carries it twice and one is divided
    // out.
    return scaledQuotient(a.raw(), b.raw(), Currency::Scale, out);
}

bool TCalcEngine::Divide(Currency a, Currency b, Currency &out)
{
    if (b.isZero())
        return false;
    // Scaling up before dividing keeps the four decimals that a plain quotient of raw values would
    // lose.
    return scaledQuotient(a.raw(), Currency::Scale, b.raw(), out);
}

void TCalcEngine::SetValue(Currency value)
{
    m_display = value;
    m_accumulator = Currency();
    m_pending = 0;
    m_entry.clear();
    m_error = false;
}

QString TCalcEngine::DisplayText() const
{
    if (m_error)
        return QStringLiteral("错误");
    if (!m_entry.isEmpty())
        return m_entry;
    // Trailing zeros go first, then a bare point: "2.5000" becomes "2.5" and "20.0000" becomes
    // "20". The point stops the loop before the zeros of the whole number. Keyed text is returned
    // above untouched, so "1.50" keeps its zero while typing.
    QString t = m_display.toString(4);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    return t;
}

void TCalcEngine::SetEntry(const QString &entry)
{
    Currency value;
    // Text and value change together or not at all, so a refused key leaves the earlier number
    // complete.
    if (!Currency::tryParse(entry, value) || !inRange(value))
        return; // the key would leave the number: ignored
    m_entry = entry;
    m_display = value;
}

void TCalcEngine::Digit(char key)
{
    QString entry = m_entry;
    if (key == '.') {
        // A second point is swallowed, and a point keyed first becomes "0.".
        if (!entry.contains(QLatin1Char('.')))
            SetEntry((entry.isEmpty() ? QStringLiteral("0") : entry) + QLatin1Char('.'));
        return;
    }
    const qsizetype point = entry.indexOf(QLatin1Char('.'));
    // The difference counts the point itself: "1.234" gives 4 and takes another digit, "1.2345"
    // gives 5 and does not.
    if (point >= 0 && entry.size() - point > 4)
        return; // four decimals at most
    // A lone zero is replaced rather than extended: "0" then 7 gives "7", and "-0" then 7 gives
    // "-7".
    if (entry == QLatin1String("0"))
        entry.clear();
    else if (entry == QLatin1String("-0"))
        entry = QStringLiteral("-");
    SetEntry(entry + QLatin1Char(key));
}

// Combines accumulator and shown value with the waiting operator and puts the result in both.
// Without an operator the shown value passes through unchanged. On failure both keep their old
// values and only the error flag is set.
bool TCalcEngine::Apply()
{
    Currency result = m_display;
    bool ok = true;
    switch (m_pending) {
    case '+': result = m_accumulator + m_display; ok = inRange(result); break;
    case '-': result = m_accumulator - m_display; ok = inRange(result); break;
    case '*': ok = Multiply(m_accumulator, m_display, result); break;
    case '/': ok = Divide(m_accumulator, m_display, result); break;
    default: break;
    }
    if (!ok) {
        m_error = true;
        return false;
    }
    m_display = result;
    m_accumulator = result;
    return true;
}

bool TCalcEngine::Press(char key)
{
    if (key == 'C') {
        SetValue(Currency());
        return true;
    }
    // After an error only C gets through. The key that caused the error still returned true: the
    // result says whether the key was taken, not whether the sum worked.
    if (m_error)
        return false;
    switch (key) {
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9': case '.':
        Digit(key);
        return true;
    case '+': case '-': case '*': case '/':
        // An operator keyed right after another only replaces it: in "2+×3=" nothing is applied at
        // ×, and the result is 6. With a number keyed, the earlier operator is applied first,
        // which gives the left-to-right order.
        if (!m_entry.isEmpty() || m_pending == 0) {
            if (!Apply())
                return true;
        }
        m_accumulator = m_display;
        m_pending = key;
        m_entry.clear();
        return true;
    case '=':
        // Without a second operand the shown value serves as one: "5+=" gives 10. The operator is
        // then dropped, so another = leaves the result alone.
        Apply();
        m_pending = 0;
        m_entry.clear();
        return true;
    case 'E':
        // Accumulator and operator stay, so "2+3", CE, "4=" gives 6.
        m_entry.clear();
        m_display = Currency();
        return true;
    case 'N':
        // A keyed number changes sign in its text, so that more digits can follow; a result has no
        // text and is negated as a value.
        if (!m_entry.isEmpty())
            SetEntry(m_entry.startsWith(QLatin1Char('-')) ? m_entry.mid(1) : QLatin1Char('-') + m_entry);
        else
            m_display = -m_display;
        return true;
    case 'B':
        // Only a keyed number can be shortened, not a result. Removing the last digit, as in "-5",
        // leaves "0".
        if (!m_entry.isEmpty()) {
            QString entry = m_entry.chopped(1);
            if (entry.isEmpty() || entry == QLatin1String("-"))
                entry = QStringLiteral("0");
            SetEntry(entry);
        }
        return true;
    case '%': {
        Currency percent;
        // Takes the shown number as per cent of the accumulator and leaves the operator waiting:
        // "200+10%" shows 20, and = then gives 220. Without an operator, or when the product
        // leaves the range, the number stays as it is.
        if (m_pending != 0 && Multiply(m_accumulator, m_display, percent) && Divide(percent, Currency::fromInt(100), percent)) {
            m_display = percent;
            m_entry.clear();
        }
        return true;
    }
    default:
        return false;
    }
}

void TCalcEngine::PressKeys(const char *keys)
{
    for (; *keys; ++keys)
        Press(*keys);
}

// --- TCalculator -------------------------------------------------------------------------------

namespace {

struct KeyButton {
    const char16_t *Caption;
    char Key;
    int Row, Column, RowSpan, ColumnSpan;
};

constexpr KeyButton keypad[] = {
    {u"←", 'B', 0, 0, 1, 2}, {u"CE", 'E', 0, 2, 1, 1}, {u"C", 'C', 0, 3, 1, 2},
    {u"7", '7', 1, 0, 1, 1}, {u"8", '8', 1, 1, 1, 1}, {u"9", '9', 1, 2, 1, 1}, {u"÷", '/', 1, 3, 1, 1}, {u"%", '%', 1, 4, 1, 1},
    {u"4", '4', 2, 0, 1, 1}, {u"5", '5', 2, 1, 1, 1}, {u"6", '6', 2, 2, 1, 1}, {u"×", '*', 2, 3, 1, 1}, {u"±", 'N', 2, 4, 1, 1},
    {u"1", '1', 3, 0, 1, 1}, {u"2", '2', 3, 1, 1, 1}, {u"3", '3', 3, 2, 1, 1}, {u"−", '-', 3, 3, 1, 1}, {u"=", '=', 3, 4, 2, 1},
    {u"0", '0', 4, 0, 1, 2}, {u".", '.', 4, 2, 1, 1}, {u"+", '+', 4, 3, 1, 1},
};

} // namespace

TCalculator::TCalculator(QWidget *parent) : QWidget(parent)
{
    setFixedSize(DesignWidth, DesignHeight);
    setFocusPolicy(Qt::StrongFocus);
    QFont font = ProgramFont();
    setFont(font);
    m_display = new QLabel(this);
    m_display->setObjectName(QStringLiteral("CalcDisplay"));
    m_display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_display->setFrameShape(QFrame::Panel);
    m_display->setFrameShadow(QFrame::Sunken);
    m_display->setFixedHeight(21);
    m_display->setStyleSheet(QStringLiteral("background: white; padding-right: 3px;"));
    auto *grid = new QGridLayout;
    grid->setSpacing(2);
    for (const KeyButton &b : keypad) {
        auto *button = new QToolButton(this);
        button->setText(QString::fromUtf16(b.Caption));
        // The buttons must not take the focus on a click, or typed keys would no longer reach
        // keyPressEvent of the calculator.
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setObjectName(QStringLiteral("key_") + QLatin1Char(b.Key));
        const char key = b.Key;
        connect(button, &QToolButton::clicked, this, [this, key] { Press(key); });
        grid->addWidget(button, b.Row, b.Column, b.RowSpan, b.ColumnSpan);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(3);
    layout->addWidget(m_display);
    layout->addLayout(grid, 1);
    ShowDisplay();
}

void TCalculator::SetValue(Currency value)
{
    m_engine.SetValue(value);
    ShowDisplay();
}

void TCalculator::ShowDisplay()
{
    m_display->setText(m_engine.DisplayText());
}

void TCalculator::Press(char key)
{
    m_engine.Press(key);
    ShowDisplay();
    // The display is already up to date when a callback runs. OnError is called again for each
    // further key pressed while the error lasts.
    if (m_engine.Error()) {
        if (OnError)
            OnError();
    } else if (key == '=' && OnResult) {
        OnResult(m_engine.Value());
    }
}

void TCalculator::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return: case Qt::Key_Enter: Press('='); return;
    case Qt::Key_Backspace: Press('B'); return;
    case Qt::Key_Delete: Press('E'); return;
    default: break;
    }
    const QString t = event->text();
    if (t.size() == 1 && t[0].unicode() < 128) {
        char c = char(t[0].unicode());
        // A comma counts as the decimal point, for keyboards whose number pad sends one.
        if (c == ',')
            c = '.';
        if (c == 'c')
            c = 'C';
        if (c != 0 && std::string_view("0123456789.+-*/=%C").find(c) != std::string_view::npos) {
            Press(c);
            return;
        }
    }
    // Keys not used here, such as Escape, go to the base class, which passes them on to the parent
    // widget.
    QWidget::keyPressEvent(event);
}
