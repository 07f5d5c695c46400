#pragma once
// The wizard dialogs' base: a dialog whose client area stands above the wizard button bar. Cancel
// closes the dialog (rejected); each wizard binds the bar to its own notebook.

#include "shell/DialogFormUnt.h"

class TWizardCtrl;

class TGuideDlg : public TDialogForm
{
    Q_OBJECT
public:
    explicit TGuideDlg(QWidget *parent = nullptr);

    TWizardCtrl *WizardCtrl;

protected:
    // Where the wizard puts its pages.
    QWidget *ClientArea;

    virtual void WizardCtrlCancelClick();
};
