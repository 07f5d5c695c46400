#pragma once
// Small things the entry screens share about their controls.

#include "controls/ColorScheme.h"

class QLineEdit;
class QWidget;

// The edit takes at most capBytes GBK bytes, as the book counts the text; longer input is refused.
void LimitTextBytes(QLineEdit &edit, int capBytes);
// Fills the panel's background with a colour of the current scheme.
void ColourPanel(QWidget &panel, TSchemeColor key);
// A window destroyed while it is shown hides in QDialog's or QWidget's destructor, when the parts of
// its own class are already gone, and the control with the focus hands it on then: a handler of the
// window that follows the control's edits would run on a window no longer whole. Called first in the
// destructor of such a window, this takes the focus from the control with its signals held.
void ReleaseFocusQuietly(QWidget &window);
