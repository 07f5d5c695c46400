/*
 * Shared parts of the calculator windows: number fields that filter their keys, conversion between
 * field text and amounts, rounding to cents, and small layout helpers. A field made by
 * NewNumberEdit() reports its keys to the window's handler, which can read the fields with
 * ReadFloat() or ReadFixed() and write results back with ShortestText().
 */
#include "entry/calculators/CalcForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <charconv>

#include "store/MessageBox.h"
#include "store/Utils.h"

namespace {

// Belongs to the edit it watches and is destroyed with it, so NewNumberEdit() need not keep a
// pointer.
class TNumberKeyFilter final : public QObject
{
public:
    TNumberKeyFilter(QLineEdit *edit, const QString &extraChars, TNumberKeyEvent onKey)
        : QObject(edit), m_extra(extraChars), m_onKey(std::move(onKey))
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Selecting and copying change nothing: the field keeps its text and its selection.
        if (key->matches(QKeySequence::SelectAll) || key->matches(QKeySequence::Copy))
            return false;
        const QString text = key->text();
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Keys without text, such as the arrows, go to the edit without a call of the handler.
        if (text.isEmpty() && !enter)
            return false;
        const bool passesOn = enter || key->key() == Qt::Key_Escape || key->key() == Qt::Key_Tab
                              || key->key() == Qt::Key_Backtab;
        const bool accepted = passesOn || key->key() == Qt::Key_Backspace || takes(text);
        // The handler runs before the edit has processed the key, so the field still holds its old
        // text. A digit reports (true, false), a refused letter (false, false) and Enter (false,
        // true); Escape and the Tab keys report nothing.
        if (m_onKey && key->key() != Qt::Key_Escape && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
            m_onKey(accepted && !passesOn, enter);
        return !accepted;
    }

private:
    bool takes(const QString &text) const
    {
        if (text.size() != 1)
            return false;
        const QChar ch = text[0];
        if (!ch.isPrint())
            return true; // control keys (copy, select all) that type nothing
        return (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || m_extra.contains(ch);
    }

    QString m_extra;
    TNumberKeyEvent m_onKey;
};

} // namespace

QString CalculatedText()
{
    return QStringLiteral("计算得出");
}

bool IsCalculated(const QLineEdit *edit)
{
    return edit->text() == CalculatedText();
}

QLineEdit *NewNumberEdit(QWidget *parent, const QString &name, int maxLength, const QString &extraChars,
                         TNumberKeyEvent onKey)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setMaxLength(maxLength);
    edit->setFixedHeight(21);
    new TNumberKeyFilter(edit, extraChars, std::move(onKey));
    return edit;
}

// On unreadable text value stays untouched, so the result must be checked before value is used.
bool ReadFloat(const QLineEdit *edit, double &value)
{
    if (!IsFloat(edit->text()))
        return false;
    value = edit->text().toDouble();
    return true;
}

// Unreadable text gives a default Currency; a caller that must tell bad input apart needs
// ReadFloat().
Currency ReadFixed(const QLineEdit *edit)
{
    double value = 0;
    return ReadFloat(edit, value) ? Currency::fromDouble(value) : Currency();
}

// Zeros are cut only behind a decimal point: "12.5000" becomes "12.5", "3.0000" becomes "3", and
// the zeros of a plain "100" would stay.
QString ShortestText(Currency amount)
{
    QString text = amount.toString(4);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString ShortestText(double value)
{
    // Fixed notation writes out every place of the number, over 300 digits for the largest
    // doubles, hence the large buffer.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc())
        return QString::number(value, 'g', 15);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

// Rounds towards positive infinity: 1.231 becomes 1.24. Division already truncates a negative
// amount upwards, so -1.239 becomes -1.23 and only a positive rest adds a cent.
Currency CeilToCent(Currency amount)
{
    constexpr qint64 cent = Currency::Scale / 100;
    const qint64 raw = amount.raw();
    qint64 cents = raw / cent;
    if (raw % cent > 0)
        ++cents;
    return Currency::fromRaw(cents * cent);
}

Currency RoundToCent(Currency amount)
{
    constexpr qint64 cent = Currency::Scale / 100;
    const qint64 raw = amount.raw();
    qint64 cents = raw / cent;
    qint64 rest = raw % cent;
    // Makes the rest non-negative so that one comparison serves both signs. For -1.225 the cents
    // go from -122 to -123 with half a cent left; -123 is odd, so the result is -1.22.
    if (rest < 0) {
        rest += cent;
        --cents;
    }
    if (rest * 2 > cent || (rest * 2 == cent && cents % 2 != 0))
        ++cents;
    return Currency::fromRaw(cents * cent);
}

QPushButton *NewButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setFixedSize(75, 25);
    return button;
}

QHBoxLayout *ButtonRow(std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *button : buttons)
        row->addWidget(button);
    return row;
}

QGridLayout *NewFieldGrid()
{
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    // Column 1, where AddFieldRow() puts the field, takes the spare width.
    grid->setColumnStretch(1, 1);
    return grid;
}

void AddFieldRow(QGridLayout &grid, int row, const QString &caption, QWidget *field, const QString &unit)
{
    grid.addWidget(new QLabel(caption, field->parentWidget()), row, 0);
    grid.addWidget(field, row, 1);
    if (!unit.isEmpty())
        grid.addWidget(new QLabel(unit, field->parentWidget()), row, 2);
}

// The result is always false, so a check can show the message, move the focus and fail in one
// return statement.
bool Warn(const QString &text, QWidget *focus)
{
    ShowMsgBox(text);
    if (focus)
        focus->setFocus();
    return false;
}
