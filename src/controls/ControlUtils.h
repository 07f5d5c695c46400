#pragma once
// What every control and screen of the program shares: the stored colour values as Qt colours, the
// program's font and its built-in pictures.

#include <QColor>
#include <QPalette>
#include <QFont>
#include <QPixmap>
#include <QString>

#include <QWidget>

#include "store/Colors.h"
#include "store/Currency.h"

// A stored colour (0x00BBGGRR; system colours resolve to their standard value) as a Qt colour.
QColor ToQColor(TColor color);
// A Qt colour as a stored colour value.
TColor FromQColor(const QColor &color);

// The captions of disabled controls on a coloured bar: lighter than the enabled text of the palette,
// yet readable on the bar's colour (Window), with the contrast of 4.5 : 1 that accessibility rules
// ask of text.
void SetReadableDisabledText(QPalette &palette);

// The font of the program's forms: "宋体" 12 pixels high (9 points on the 96-dpi screens the layouts
// were made for); the shell maps "宋体" to an installed Chinese font.
QFont ProgramFont(bool bold = false);

// The Tag of a control: a free integer the forms give their controls (the property "Tag"; 0 when
// unset).
int Tag(const QObject *control);
void SetTag(QObject *control, int tag);

// Stores a changed value in a widget's field and repaints the widget; true when it changed.
template <typename T>
bool StoreAndRepaint(QWidget *widget, T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    widget->update();
    return true;
}

// Moves a window to the middle of the screen it is on (or the primary screen).
void CenterOnScreen(QWidget *window);

// A built-in picture by its resource name ("IMG_OK", "CLOSE", ...; upper-cased first); a null pixmap
// when there is none.
QPixmap ResourcePicture(const QString &name);

// An amount as the program shows it everywhere (the "#,##0.00" form): thousands separators, the
// given decimals, a leading minus; the exact decimal text, never a rounded binary float.
QString FormatAmount(Currency amount, int decimals = 2);
// A number in a display format: "#,##0.00" groups thousands, "0.00" does not; the digits after the
// point give the decimals; only the section before a ";" counts.
QString FormatNumber(Currency value, const QString &displayFormat);
