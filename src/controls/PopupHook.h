#pragma once
// The pop-ups of the program's edits (pick list, calculator, calendars, column chooser) are
// borderless modal forms that close without a result when the user clicks outside them. A Qt popup
// window does exactly that: a mouse press outside it closes it, and its modal run returns Rejected.
// InstallPopupHook makes a form such a popup and remembers it; only one is remembered at a time.
//
// The placement helpers are the one rule of where a pop-up goes under (or above) the control that
// dropped it down.

#include <QPoint>
#include <QRect>
#include <QSize>

class QDialog;
class QWidget;

// Makes the form a popup window and remembers it; does nothing while another form is remembered or
// when none is given.
void InstallPopupHook(QDialog *form);
// Forgets the remembered form.
void RemovePopupHook();
// The form being watched; nullptr when none.
QDialog *PopupHookForm();

// Runs a form modally between InstallPopupHook and RemovePopupHook, at a position; the modal result.
int ExecPopupAt(QDialog &form, const QPoint &topLeft);

// The top left corner of a pop-up of a size under a control's screen rectangle: its right edge on the
// rectangle's right edge (left edge not below 0), its top on the rectangle's bottom, or its bottom on
// the rectangle's top when it would reach the bottom of the work area.
QPoint PopupPositionUnder(const QRect &anchor, const QSize &size, const QRect &workArea);
// The work area (the desktop without the task bar) of the screen a widget is on.
QRect WorkAreaOf(const QWidget *widget);
// Places an edit's drop button at its right end (at most 17 wide, the edit's height less the frame);
// the button's width.
int PlaceDropButton(QWidget *edit, QWidget *button);
// A widget's rectangle in screen coordinates.
QRect ScreenRectOf(const QWidget *widget);
