/*
 * Asks how to leave the program and turns the button pressed into a number for the caller. The
 * answer starts as 2, to stay, and only the two leaving buttons change it, so Esc, the window's
 * close button and btnAbort need no code of their own. The backup runs while the dialog is open,
 * which lets the user choose again if it does not go through.
 */
#include "shell/ExitDialog.h"

#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/ControlUtils.h"
#include "shell/ShellServices.h"
#include "store/Book.h"
#include "store/DateTime.h"
#include "store/Utils.h"

namespace {

bool bookOpen()
{
    // The null test must come first, since Book() can be empty before any book is loaded.
    return Book() && Book()->IsOpen();
}

} // namespace

QString LastBackupText()
{
    if (!bookOpen())
        return {};
    const TDateTime last = Book()->GetLastBackupDate();
    // A date before 1 October 1949 counts as no backup: 30 September 1949 shows "未知", while 1
    // October itself is shown as a date.
    const bool known = last >= DateToDateTime(QDate(1949, 10, 1));
    return QStringLiteral("上次备份日期：") + (known ? DateToChineseText(last) : QStringLiteral("未知"));
}

TExitDialogFm::TExitDialogFm(QWidget *parent)
    : TDialogForm(parent)
{
    setObjectName(QStringLiteral("ExitDialogFm"));
    setWindowTitle(QStringLiteral("退出"));
    setFont(ProgramFont());

    lblInfo = new QLabel(QStringLiteral("    推荐您在退出软件前备份账簿文件，以备由于意外掉电等事故损坏当前使用的账簿时使您的损失降到最低。"), this);
    lblInfo->setWordWrap(true);
    lblInfo->setFixedWidth(340);
    lblLastBackupInfo = new QLabel(LastBackupText(), this);
    lblLastBackupInfo->setObjectName(QStringLiteral("lblLastBackupInfo"));
    btnBackup = new QPushButton(QStringLiteral("备份后退出"), this);
    btnBackup->setObjectName(QStringLiteral("btnBackup"));
    // Without an open book there is nothing to back up, which leaves leaving at once or staying.
    btnBackup->setEnabled(bookOpen());
    // Marks the suggested button only: the base's key handling moves the focus on Enter and does
    // not press the default.
    btnBackup->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("直接退出"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnAbort = new QPushButton(QStringLiteral("取消"), this);
    btnAbort->setObjectName(QStringLiteral("btnAbort"));
    for (QPushButton *b : {btnBackup, btnClose, btnAbort})
        b->setMinimumSize(90, 25);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnBackup);
    buttons->addWidget(btnClose);
    buttons->addWidget(btnAbort);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblInfo);
    layout->addWidget(lblLastBackupInfo);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    connect(btnBackup, &QPushButton::clicked, this, &TExitDialogFm::BackupAndLeave);
    connect(btnClose, &QPushButton::clicked, this, [this] {
        m_answer = 1;
        accept();
    });
    connect(btnAbort, &QPushButton::clicked, this, &QDialog::reject);
}

void TExitDialogFm::BackupAndLeave()
{
    // The book is closed and backed up; a backup that failed and the user's choice to stay keep the
    // dialog (and the program) open.
    if (CloseBookWithBackup() != 0)
        return;
    // Reached only when CloseBookWithBackup returned 0; on the early return the answer stays 2, so
    // a later cancel still means staying.
    m_answer = 0;
    accept();
}

int ShowExitDialog()
{
    TExitDialogFm form(QApplication::activeWindow());
    // The result of exec is not used, because both leaving buttons accept the dialog and only
    // Answer tells them apart.
    form.exec();
    return form.Answer();
}
