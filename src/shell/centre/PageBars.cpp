/*
 * Builds the bars at the top of a page as plain Qt widgets that their parents own. NewPageBar
 * makes the empty frame, NewPageTitle gives a frame its layout and label, and NewCloseButton adds
 * to a layout that exists already. ColorPageBars picks the two colours and sets them through
 * SetPanelColor.
 */
#include "shell/centre/PageBars.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "controls/ColorScheme.h"
#include "controls/ControlUtils.h"

QFrame *NewPageBar(QWidget *parent, int height, const char *name)
{
    auto *bar = new QFrame(parent);
    bar->setObjectName(QLatin1String(name));
    bar->setFixedHeight(height);
    bar->setAutoFillBackground(true);
    return bar;
}

QLabel *NewPageTitle(QFrame *bar)
{
    // The row installs itself as the bar's layout, so call this once for a bar that has none yet.
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);
    auto *label = new QLabel(bar);
    label->setObjectName(QStringLiteral("lblName"));
    QFont title = ProgramFont(true);
    title.setPixelSize(14);
    label->setFont(title);
    row->addWidget(label);
    row->addStretch(1);
    return label;
}

QToolButton *NewCloseButton(QFrame *toolBar)
{
    auto *button = new QToolButton(toolBar);
    button->setObjectName(QStringLiteral("sbClose"));
    button->setIcon(QIcon(ResourcePicture(QStringLiteral("CLOSE"))));
    button->setAutoRaise(true);
    if (toolBar->layout())
        toolBar->layout()->addWidget(button);
    return button;
}

void SetPanelColor(QWidget *panel, TColor color)
{
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, ToQColor(color));
    panel->setPalette(pal);
    // Without the fill, the palette's Window colour would not be painted on a plain child widget.
    panel->setAutoFillBackground(true);
}

void ColorPageBars(QWidget *titleBar, QWidget *toolBar, int colorStyle)
{
    // Before a colour scheme exists the fixed scheme colours stand in, so the bars can be coloured
    // at any time.
    const TColorStyle colors = AppColorScheme ? AppColorScheme->GetChildFormColors(colorStyle)
                                              : TColorStyle{SchemeColor(scCaptionBar), SchemeColor(scToolBar),
                                                            SchemeColor(scInactiveToolBar)};
    SetPanelColor(titleBar, colors.CaptionBar);
    SetPanelColor(toolBar, colors.ToolBar);
}
