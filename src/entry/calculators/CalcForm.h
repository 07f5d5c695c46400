#pragma once
// What the calculators share: the text "计算得出" of the field that receives a result, edits that
// take only the keys of a number, the reading of typed numbers and the shortest text of a result.

#include <QPointer>
#include <QString>
#include <functional>
#include <initializer_list>

#include "store/Currency.h"

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QLineEdit;
class QWidget;

// The text of the read-only field that will receive the result.
QString CalculatedText();
bool IsCalculated(const QLineEdit *edit);

// What an edit hears of each character key: whether the edit took it, and whether it was Enter.
using TNumberKeyEvent = std::function<void(bool accepted, bool enter)>;

// A right-aligned edit of at most maxLength characters that takes the digits, the characters of
// extraChars and backspace; every other character key is swallowed. Enter, Esc and Tab go on to
// the dialog. onKey (when given) hears every character key, the swallowed ones included.
QLineEdit *NewNumberEdit(QWidget *parent, const QString &name, int maxLength, const QString &extraChars,
                         TNumberKeyEvent onKey = {});

// The edit holds a real number written with "." (no blanks, no thousands separators).
bool ReadFloat(const QLineEdit *edit, double &value);
// The edit's number as the book holds amounts: four decimals.
Currency ReadFixed(const QLineEdit *edit);

// The amount with its trailing zeros dropped: "25.001", "10180", "0".
QString ShortestText(Currency amount);
// The shortest decimal text that reads back as the same value: "0.003", "0.00001", "5".
QString ShortestText(double value);

// The amount rounded up to the next cent (a whole cent stays).
Currency CeilToCent(Currency amount);
// The amount rounded to the nearest cent, a half cent to the even cent.
Currency RoundToCent(Currency amount);

// A push button of the size the calculators use.
QPushButton *NewButton(QWidget *parent, const QString &name, const QString &caption);
// The buttons in a row at the right.
QHBoxLayout *ButtonRow(std::initializer_list<QPushButton *> buttons);
// The grid of the form's rows (AddFieldRow): captions, fields that take the room left, units.
QGridLayout *NewFieldGrid();
// A row of a calculator's form: the caption, the field and, when given, the unit after it.
void AddFieldRow(QGridLayout &grid, int row, const QString &caption, QWidget *field, const QString &unit = {});
// Shows the warning box; the focus goes to the control when given. Answers false.
bool Warn(const QString &text, QWidget *focus = nullptr);

// Shows a dialog of the class modally with the owner; while one is open, another call shows nothing.
template <typename Dialog>
void ExecuteOnce(QWidget *owner)
{
    static QPointer<Dialog> open;
    if (open)
        return;
    Dialog dialog(owner);
    open = &dialog;
    dialog.exec();
}
