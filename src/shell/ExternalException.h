#pragma once
// "未知错误": what the program knows of an unexpected error — the program, the error, the page that
// was shown and the system — for the user to copy into a mail to the maker's support.

#include "shell/DialogFormUnt.h"

class QLabel;
class QPlainTextEdit;

class TExternalExceptionFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TExternalExceptionFm(const QString &report, QWidget *parent = nullptr);

    // Selects the whole report and copies it to the clipboard.
    void CopyToClipboard();

    QLabel *imgIcon;
    QLabel *lblDesc;
    QLabel *urlSupport;
    QPlainTextEdit *memoInfo;
    QPushButton *btnOk;
    QPushButton *btnCopy;
};

// The support address of the installation's branding ("SupportMail" of "Custom.ini").
QString SupportMailAddress();
// Shows a report modally.
void ShowCrashReport(const QString &report);
// An error the program did not expect: its report is kept in the user root and shown now.
void ReportUnexpectedError(const QString &errorKind, const QString &message);
// At start-up: the report a crash of the last run left, shown once.
void ShowLastCrashReport();
