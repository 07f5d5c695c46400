#pragma once
// The title bar and the tool bar of the centre pages and the knowledge page: a bar of a fixed
// height, the bold page title in the title bar, the close button at the tool bar's right end, and the
// bars' colours of the page's colour style.

#include "store/Colors.h"

class QFrame;
class QLabel;
class QToolButton;
class QWidget;

QFrame *NewPageBar(QWidget *parent, int height, const char *name);
// The title label "lblName" at the left of a title bar (the bar gets its layout).
QLabel *NewPageTitle(QFrame *bar);
// "sbClose" added to the end of a tool bar's layout.
QToolButton *NewCloseButton(QFrame *toolBar);
// The caption-bar and tool-bar colours of a page's colour style.
void ColorPageBars(QWidget *titleBar, QWidget *toolBar, int colorStyle);
// A panel's background colour.
void SetPanelColor(QWidget *panel, TColor color);
