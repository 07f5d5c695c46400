/*
 * Lays out a small dialog in code, with the picture on the left and the version, information text
 * and button stacked on the right. ShowAboutBox builds it for one showing and blocks until it is
 * closed.
 */
#include "shell/About.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/ControlUtils.h"
#include "store/MessageBox.h"
#include "store/Settings.h"
#include "store/Utils.h"

TAboutForm::TAboutForm(QWidget *parent)
    : TDialogForm(parent)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("关于") + ProductCaption.toString());
    setFont(ProgramFont());
    Picture = new QLabel(this);
    Picture->setPixmap(ResourcePicture(QStringLiteral("IMG_OKCANCEL")));
    RzLabelVersion = new QLabel(Settings().AboutVersionStr(), this);
    RzLabelVersion->setObjectName(QStringLiteral("RzLabelVersion"));
    RzLabelVersion->setFont(ProgramFont(true));
    Info = new QLabel(QStringLiteral("家庭记账与理财软件\n发行日期：") + ShortDateToChinese(BuildDate)
                          + QStringLiteral("\n\n账簿保存在您自己的电脑上，不会被发送到任何地方。"),
                      this);
    Info->setWordWrap(true);
    RzButtonOK = new QPushButton(QStringLiteral("确定"), this);
    RzButtonOK->setObjectName(QStringLiteral("RzButtonOK"));
    // Lets Enter press the button.
    RzButtonOK->setDefault(true);
    RzButtonOK->setMinimumSize(75, 25);
    connect(RzButtonOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *texts = new QVBoxLayout;
    texts->addWidget(RzLabelVersion);
    texts->addWidget(Info);
    // Takes the spare height, which keeps the button row at the bottom.
    texts->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(RzButtonOK);
    texts->addLayout(buttons);
    // Installed on the dialog, this layout takes ownership of the nested ones, which were created
    // without a parent.
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(Picture, 0, Qt::AlignTop);
    layout->addLayout(texts, 1);
    setMinimumWidth(420);
}

int ShowAboutBox()
{
    // With no active window the parent is null and the box stands alone. The form lives on the
    // stack, so it is destroyed on return.
    TAboutForm form(QApplication::activeWindow());
    form.exec();
    return 0;
}
