/*
 * Lays out a dialog with a stretching client area over a button bar of its own height, and turns
 * the bar's cancel click into a rejected dialog.
 */
#include "entry/wizards/GuideDlgUnt.h"

#include <QVBoxLayout>

#include "controls/WizardCtrl.h"

TGuideDlg::TGuideDlg(QWidget *parent)
    : TDialogForm(parent)
    , WizardCtrl(new TWizardCtrl(this))
    , ClientArea(new QWidget(this))
{
    WizardCtrl->setObjectName(QStringLiteral("WizardCtrl"));
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    WizardCtrl->SetHelpLeftAlign(true);
    WizardCtrl->SetHelpVisible(true);
    // Calls the virtual method at click time, so a derived wizard's override takes effect.
    WizardCtrl->OnCancelClick = [this](TWizardCtrl *) { WizardCtrlCancelClick(); };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ClientArea, 1);
    layout->addWidget(WizardCtrl);
}

void TGuideDlg::WizardCtrlCancelClick()
{
    reject();
}
