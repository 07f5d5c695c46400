#pragma once
// "退出": how to leave the program — back the book up first ("备份后退出"), leave at once ("直接退出"),
// or stay ("取消"), with the date of the open book's last backup.

#include "shell/DialogFormUnt.h"

class QLabel;

class TExitDialogFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TExitDialogFm(QWidget *parent = nullptr);

    // The own glyphs of the form stay; closing posts no refresh.
    void SetButtonGlyphs() override {}

    QLabel *lblInfo;
    QLabel *lblLastBackupInfo;
    QPushButton *btnBackup;
    QPushButton *btnClose;
    QPushButton *btnAbort;

    // The answer of ShowExitDialog for the way the dialog closed.
    int Answer() const { return m_answer; }

protected:
    void FormClose() override {}

private:
    void BackupAndLeave();

    int m_answer = 2;
};

// "上次备份日期：" and the date of the open book's newest backup, "未知" without one; empty without a book.
QString LastBackupText();

// 0 when the book was closed and backed up ("备份后退出"), 1 to leave without a backup ("直接退出", the
// caller compacts the book), 2 to stay.
int ShowExitDialog();
