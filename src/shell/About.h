#pragma once
// The about box: the program's title and the version text of the installation's branding.

#include "shell/DialogFormUnt.h"

class QLabel;

class TAboutForm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TAboutForm(QWidget *parent = nullptr);

    QLabel *Picture;
    QLabel *RzLabelVersion;
    QLabel *Info;
    QPushButton *RzButtonOK;
};

// Shows the about box modally; 0.
int ShowAboutBox();
