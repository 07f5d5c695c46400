#pragma once
// What the export and the import dialog share: the file edit with its browse button, the fourteen
// option check boxes (the hidden "货币兑换率" among them), the progress bar that follows the driver's
// CM_PROGRESSTOTAL and CM_PROGRESSSTEP, the lock of the run controls and the warnings of the checks.

#include <QList>

#include "interchange/InOut.h"
#include "shell/OkCancelDialogFm.h"

class QCheckBox;
class QLineEdit;
class QProgressBar;

class TInOutDataFm : public TOkCancelDialogFm
{
    Q_OBJECT
public:
    // The option boxes in the order of their bits, with the object names and captions of the dialogs.
    struct OptionBoxSpec {
        const char *Name;
        const char *Caption;
        TInOut::Option Bit;
    };
    static const OptionBoxSpec OptionBoxes[14];

    QLineEdit *edName;
    QCheckBox *chkAcctInfo = nullptr;
    QCheckBox *chkExchangePrice = nullptr; // on the dialog itself, hidden: carries its stored bit
    QProgressBar *P;

    QCheckBox *OptionBox(TInOut::Option bit) const;
    // The bits of the checked boxes, the hidden one included.
    uint16_t CheckedOptions() const;
    // Checks each box by its bit.
    void ShowOptions(uint16_t options);
    // Locks or unlocks the run controls and every shown option box.
    void SetRunControlsEnabled(bool enabled);

protected:
    explicit TInOutDataFm(QWidget *parent);

    // The dialog's OK: its checks, then its run.
    virtual void BtnOkClick() = 0;

    // The thirteen shown boxes on the page (in two columns) and the hidden one on the dialog.
    void CreateOptionBoxes(QWidget *page);
    // The run controls besides the option boxes (the controls of tag 9).
    void SetRunControls(QList<QWidget *> controls) { m_runControls = std::move(controls); }
    // True when a shown option box is checked.
    bool AnyShownOptionChecked() const;
    // The warning box of a failed check, with the focus on the control; always false.
    bool Refuse(QWidget *control, const QString &text);
    // The file edit's text selected and focused, after the warning; always false.
    bool RefuseName(const QString &text);
    // The file dialog with the filter "XML文件(*.xml)" and the edit's name; a chosen file goes into
    // the edit.
    void BrowseFile(bool save);
    // The default file: the data folder and today's date as Chinese text, with the extension.
    static QString DefaultFileName(const QString &extension);
    // Runs the action with the run controls locked and the progress bar shown; both are restored
    // whatever the action does.
    int Locked(const std::function<int()> &action);
    // The end of a run that did not stay in the dialog: a negative result shows the error box with
    // its id and cancels the dialog, any other the success box and closes it with OK.
    void Finish(int result, const QString &failure, const QString &errorId, const QString &success);

    bool event(QEvent *event) override;

private:
    QList<QCheckBox *> m_boxes; // in the order of OptionBoxes
    QList<QWidget *> m_runControls;
};
