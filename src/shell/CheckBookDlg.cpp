/*
 * A dialog settles the open book up to a chosen date, after a backup to a file the user names. The
 * constructor proposes today's date and a backup name; the OK handler checks both, hands them to
 * SettleBook and shows its progress in the bar. A failed backup or settlement leaves the dialog
 * open for another try, while success unloads the book, loads it again and closes the dialog. The
 * entry function lets the current page refuse first and does nothing without an open book.
 */
#include "shell/CheckBookDlg.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/ControlUtils.h"
#include "controls/fqDatetimePicker.h"
#include "model/CheckBook.h"
#include "shell/ChildFormUnt.h"
#include "shell/FileChooser.h"
#include "shell/MainCtrl.h"
#include "store/Book.h"
#include "store/Clock.h"
#include "store/MessageBox.h"
#include "store/Settings.h"
#include "store/Utils.h"

TCheckBookDlg::TCheckBookDlg(QWidget *parent)
    : TDialogForm(parent)
{
    setObjectName(QStringLiteral("CheckBookDlg"));
    setWindowTitle(QStringLiteral("账簿结算"));
    setFont(ProgramFont());
    DateEdit = new TLBDatetimePicker(this);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    DateEdit->SetDate(Clock::today());
    DateEdit->setMinimumWidth(120);
    btnBakFile = new QLineEdit(this);
    btnBakFile->setObjectName(QStringLiteral("btnBakFile"));
    btnBakFile->setMinimumWidth(320);
    btnBakFileButton = new QToolButton(this);
    btnBakFileButton->setText(QStringLiteral("..."));
    // The backup name can be proposed only for an open book; otherwise the field stays empty, and
    // the OK handler would return before using it.
    if (Book() && Book()->IsOpen())
        btnBakFile->setText(SettleBackupFileName(*Book()));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    // The bar stays hidden until the settlement reports that it has records to work on.
    ProgressBar->hide();
    RzButtonOk = new QPushButton(QStringLiteral("确定"), this);
    RzButtonOk->setObjectName(QStringLiteral("RzButtonOk"));
    RzButtonOk->setDefault(true);
    RzButtonCancel = new QPushButton(QStringLiteral("取消"), this);
    RzButtonCancel->setObjectName(QStringLiteral("RzButtonCancel"));
    btnHelp = new QPushButton(QStringLiteral("帮助"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("结算日期"), this), 0, 0);
    fields->addWidget(DateEdit, 0, 1, Qt::AlignLeft);
    fields->addWidget(new QLabel(QStringLiteral("备份账簿"), this), 1, 0);
    auto *file = new QHBoxLayout;
    file->setSpacing(0);
    file->addWidget(btnBakFile, 1);
    file->addWidget(btnBakFileButton);
    fields->addLayout(file, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {RzButtonOk, RzButtonCancel, btnHelp}) {
        b->setMinimumSize(75, 25);
        buttons->addWidget(b);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(ProgressBar);
    layout->addLayout(buttons);

    connect(btnBakFileButton, &QToolButton::clicked, this, &TCheckBookDlg::ChooseBackupFile);
    connect(RzButtonOk, &QPushButton::clicked, this, &TCheckBookDlg::RzButtonOkClick);
    connect(RzButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, &TDialogForm::ShowFormHelp);
}

void TCheckBookDlg::ChooseBackupFile()
{
    TFileChoice choice;
    choice.Caption = QStringLiteral("备份结算账簿");
    choice.Filter = QStringLiteral("备份账簿(*.tb1k)|*.tb1k");
    choice.DefaultExt = QLatin1String(TBook::BackupExt);
    choice.InitialDir = Settings().BackupPath();
    // Save mode lets the user name a file that does not exist yet.
    choice.Save = true;
    const QString file = ChooseFile(this, choice);
    // Leaving the chooser without a file keeps the name already in the field, which may be the
    // proposed one.
    if (!file.isEmpty())
        btnBakFile->setText(file);
}

// Input is checked from the date to the backup name, with the focus put on the field at fault
// before the message. SettleBook is called only once all checks have passed, so an early return
// leaves the book untouched.
void TCheckBookDlg::RzButtonOkClick()
{
    TBook *book = Book();
    TMainCtrl *ctrl = MainCtrl();
    if (!book || !book->IsOpen() || !ctrl)
        return;
    const QDate date = DateEdit->date();
    if (!date.isValid()) {
        DateEdit->setFocus();
        ShowMsgBox(QStringLiteral("请输入结算日期！"));
        return;
    }
    // The trimmed text is what is checked and passed on, so a name of blanks counts as missing.
    const QString backup = btnBakFile->text().trimmed();
    if (backup.isEmpty()) {
        btnBakFile->setFocus();
        ShowMsgBox(QStringLiteral("请输入备份账簿文件名！"));
        return;
    }
    // The backup is what the settlement takes away: it is never the book itself.
    if (SamePath(backup, book->BookFile)) {
        btnBakFile->setFocus();
        ShowMsgBox(QStringLiteral("备份文件和源文件不能相同！"));
        return;
    }
    // Cancelling is switched off for the length of the settlement. Both failure branches below
    // must switch it on again, because the dialog stays open there; after success it closes
    // anyway.
    RzButtonCancel->setEnabled(false);
    TSettleResult result;
    QString failure;
    {
        // The inner block ends the life of the busy cursor object before the message boxes below
        // appear.
        TBusyCursor busy;
        // The bar counts the records settled; it shows once there are any.
        result = SettleBook(*book, date, backup, [this](int done, int total) {
            // The range is set before the value because QProgressBar ignores a value outside its
            // range. With 50 of 200 records done the bar stands at a quarter. A total of 0 never
            // brings it into view.
            ProgressBar->setRange(0, total);
            ProgressBar->setValue(done);
            if (total > 0 && !ProgressBar->isVisible())
                ProgressBar->show();
        }, &failure);
    }
    ProgressBar->hide();
    // The failure text goes on a line of its own, and with no text the message ends without an
    // empty line.
    const QString cause = failure.isEmpty() ? QString() : QStringLiteral("\n") + failure;
    // Two failures are kept apart so that the user learns how far it got: here the backup did not
    // succeed and the settlement never began, below the settlement itself failed.
    if (result == TSettleResult::NoBackup) {
        RzButtonCancel->setEnabled(true);
        ShowMsgBox(QStringLiteral("账簿备份没有成功，结算没有进行，账簿保持不变。") + cause);
        return;
    }
    if (result == TSettleResult::Failed) {
        RzButtonCancel->setEnabled(true);
        ShowErrorMsg(QStringLiteral("账簿结算失败，账簿保持不变。") + cause, QString());
        return;
    }
    // The book is opened again as it now stands, without asking for its password.
    const QString path = book->BookFile;
    ctrl->UnloadBook();
    ctrl->LoadBook(path, true);
    ShowMsgBox(QStringLiteral("结算成功！"));
    accept();
}

void ShowCheckBookDialog()
{
    // The page is asked first, as the settlement later unloads the book behind it. Without a
    // controller or a page, nothing stands in the way.
    TMainCtrl *ctrl = MainCtrl();
    if (ctrl && ctrl->CurrentPage() && !ctrl->CurrentPage()->GetCanClose())
        return;
    if (!Book() || !Book()->IsOpen())
        return;
    TCheckBookDlg form(QApplication::activeWindow());
    form.exec();
}
