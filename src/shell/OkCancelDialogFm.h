#pragma once
// A dialog with a picture at the left, the dialog's own controls in the middle (ClientArea) and the
// buttons OK, Cancel and Help at the right; it can lock its buttons and edits while it works.

#include "shell/DialogFormUnt.h"

class QFrame;
class QLabel;

class TOkCancelDialogFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TOkCancelDialogFm(QWidget *parent = nullptr);

    QFrame *Panel;
    QLabel *Picture;      // 113 x 225
    QWidget *ClientArea;  // the derived dialog's controls go here
    QPushButton *BtnOk;   // "确定"; the derived dialog connects it
    QPushButton *BtnCancel; // "取消": closes the dialog
    QPushButton *BtnHelp; // "帮助"

    // Enables or disables every push button and edit of the dialog (not the editors inside spin
    // boxes and combo boxes, which follow their box).
    void SetControlsEnabled(bool enabled);
};
