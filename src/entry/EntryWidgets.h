#pragma once
// Small things the entry screens share about their controls.

#include "controls/ColorScheme.h"

class QLineEdit;
class QWidget;

// The edit takes at most capBytes GBK bytes, as the book counts the text; longer input is refused.
void LimitTextBytes(QLineEdit &edit, int capBytes);
// Fills the panel's background with a colour of the current scheme.
void ColourPanel(QWidget &panel, TSchemeColor key);
