#pragma once
// "账簿结算": shortens the open book. Every transaction up to the settlement date gives way to one
// balance adjustment per account and trade object, after a checked backup of the whole book that
// the pruning of backups never removes; the book is then opened again.

#include "shell/DialogFormUnt.h"

class QLineEdit;
class QProgressBar;
class QToolButton;
class TLBDatetimePicker;

class TCheckBookDlg : public TDialogForm
{
    Q_OBJECT
public:
    explicit TCheckBookDlg(QWidget *parent = nullptr);

    void RzButtonOkClick();

    TLBDatetimePicker *DateEdit;
    QLineEdit *btnBakFile;
    QToolButton *btnBakFileButton;
    QProgressBar *ProgressBar;
    QPushButton *RzButtonOk;
    QPushButton *RzButtonCancel;
    QPushButton *btnHelp;

private:
    void ChooseBackupFile();
};

// Runs the dialog unless the current page refuses to close.
void ShowCheckBookDialog();
