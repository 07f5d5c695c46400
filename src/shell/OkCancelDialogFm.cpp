/*
 * Builds the common frame of a dialog: a picture on the left, an empty client area in the middle
 * and a button column on the right. The constructor fills it once, and SetControlsEnabled later
 * switches the buttons and plain edits found anywhere below the dialog.
 */
#include "shell/OkCancelDialogFm.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/ControlUtils.h"

namespace {

QPushButton *dialogButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setFixedSize(75, 25);
    return button;
}

} // namespace

TOkCancelDialogFm::TOkCancelDialogFm(QWidget *parent)
    : TDialogForm(parent)
{
    Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Picture = new QLabel(Panel);
    Picture->setObjectName(QStringLiteral("Picture"));
    Picture->setFixedSize(113, 225);
    Picture->setPixmap(ResourcePicture(QStringLiteral("IMG_OKCANCEL")));
    ClientArea = new QWidget(Panel);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    BtnOk = dialogButton(QStringLiteral("BtnOk"), QStringLiteral("确定"), Panel);
    BtnCancel = dialogButton(QStringLiteral("BtnCancel"), QStringLiteral("取消"), Panel);
    BtnHelp = dialogButton(QStringLiteral("BtnHelp"), QStringLiteral("帮助"), Panel);
    // Cancel alone gets a click handler here; BtnOk and BtnHelp are created without one.
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnHelp);
    buttons->addStretch();
    auto *panelLayout = new QHBoxLayout(Panel);
    panelLayout->setContentsMargins(0, 0, 10, 10);
    panelLayout->setSpacing(10);
    panelLayout->addWidget(Picture, 0, Qt::AlignTop);
    // The stretch of 1 gives ClientArea the remaining width: the panel's less 218 (picture 113,
    // two gaps of 10, buttons 75, right margin 10).
    panelLayout->addWidget(ClientArea, 1);
    panelLayout->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel);
}

void TOkCancelDialogFm::SetControlsEnabled(bool enabled)
{
    // The search is recursive, so it reaches BtnCancel and buttons placed inside ClientArea too.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setEnabled(enabled);
    // Spin boxes and editable combo boxes hold an inner line edit; it is skipped, so these
    // controls keep their state as a whole.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        if (!qobject_cast<QAbstractSpinBox *>(edit->parentWidget()) && !qobject_cast<QComboBox *>(edit->parentWidget()))
            edit->setEnabled(enabled);
}
