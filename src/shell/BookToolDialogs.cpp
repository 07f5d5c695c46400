/*
 * Four modal dialogs compact, back up or restore a book and set its password, working through the
 * process-wide object that Book() returns. An entry function builds a form on its stack and runs
 * it; the form's constructor lays out the controls, connects the signals and then fills the
 * fields. A click handler checks the input, calls the book and turns its result, its LastFailure()
 * text or a thrown exception into a message. Restoring differs from the rest in that it must also
 * have MainCtrl() unload the open book before the copy and load it again afterwards.
 */
#include "shell/BookToolDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/ChildFormUnt.h"
#include "shell/FileChooser.h"
#include "shell/MainCtrl.h"
#include "store/BookCheck.h"
#include "store/DBConnect.h"
#include "store/Exception.h"
#include "store/MessageBox.h"
#include "store/PasswordDigest.h"
#include "store/Settings.h"
#include "store/Utils.h"
#include "store/platform/Folders.h"

namespace {

// The program's own Exception carries its text as a QString and is taken as it is; what() of
// another exception is bytes, read here in the local 8-bit encoding.
QString errorText(const std::exception &e)
{
    const auto *own = dynamic_cast<const Exception *>(&e);
    return own ? own->message() : QString::fromLocal8Bit(e.what());
}

// Lets a file name be appended directly: "D:/Backup" becomes "D:/Backup/", while "D:/Backup/"
// stays as it is.
QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QLabel *note(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QPushButton *browseButton(const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(QStringLiteral("浏览..."), parent);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default unless told otherwise; with that off, Enter in a
    // path edit does not open the file chooser.
    b->setAutoDefault(false);
    return b;
}

// A titled group holding an edit and its browse button.
QGroupBox *fileGroup(const QString &title, QLineEdit *edit, QPushButton *browse, QWidget *parent)
{
    auto *group = new QGroupBox(title, parent);
    auto *row = new QHBoxLayout(group);
    // Both widgets were created with another parent; adding them to a layout installed on the
    // group makes them the group's children.
    row->addWidget(edit, 1);
    row->addWidget(browse);
    return group;
}

QLineEdit *pathEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // QLineEdit applies this limit to text set by code as well as to typed text, so a longer path
    // would be cut at 255 characters.
    edit->setMaxLength(255);
    edit->setMinimumWidth(260);
    return edit;
}

QLineEdit *passwordEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // Typed and pasted text stops at the same limit in the old, new and repeated password fields,
    // so the two new entries are cut alike and still compare equal.
    edit->setMaxLength(TPwdChangeFm::MaxPasswordLength);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// The current page refreshes after a book tool changed the file under it.
void refreshCurrentPage()
{
    // A tool can run with no main controller or no page shown; then there is nothing to refresh.
    if (TMainCtrl *ctrl = MainCtrl(); ctrl && ctrl->CurrentPage())
        ctrl->CurrentPage()->RefreshData();
}

// Asks the current page whether it could close, without closing it. No controller or no page
// counts as consent, so the tools also work from an empty main window.
bool currentPageLetsGo()
{
    TMainCtrl *ctrl = MainCtrl();
    return !ctrl || !ctrl->CurrentPage() || ctrl->CurrentPage()->GetCanClose();
}

} // namespace

// --- 账薄整理 -------------------------------------------------------------------------------------

TCompactBookFm::TCompactBookFm(QWidget *parent)
    : TOkCancelDialogFm(parent)
{
    // The signals are connected before Prepare() fills the path, so the OK button follows the text
    // from the first value on. The backup option starts checked, which makes skipping the backup a
    // deliberate choice.
    setObjectName(QStringLiteral("CompactBookFm"));
    setWindowTitle(QStringLiteral("账薄整理"));
    edBookName = pathEdit(QStringLiteral("edBookName"), ClientArea);
    BtnBrowse = browseButton(QStringLiteral("BtnBrowse"), ClientArea);
    chkBackup = new QCheckBox(QStringLiteral("整理前先备份"), ClientArea);
    chkBackup->setObjectName(QStringLiteral("chkBackup"));
    chkBackup->setChecked(true);
    auto *layout = new QVBoxLayout(ClientArea);
    layout->addWidget(note(QStringLiteral("您可以整理账薄中的交易记录，这样可以让您的账薄运行更快。如果账薄中的数据过多，整理后仍不理想，您可以考虑结算账薄。"), ClientArea));
    layout->addWidget(fileGroup(QStringLiteral(" 请选择要整理的账薄 "), edBookName, BtnBrowse, ClientArea));
    layout->addWidget(chkBackup);
    layout->addStretch();

    connect(edBookName, &QLineEdit::textChanged, this, &TCompactBookFm::UpdateOk);
    connect(BtnBrowse, &QPushButton::clicked, this, &TCompactBookFm::BtnBrowseClick);
    connect(BtnOk, &QPushButton::clicked, this, &TCompactBookFm::BtnOkClick);
    connect(BtnHelp, &QPushButton::clicked, this, &TDialogForm::ShowFormHelp);
    Prepare();
}

void TCompactBookFm::Prepare()
{
    edBookName->setText(Settings().DefaultDB());
    // textChanged stays silent when the text does not change, as with an empty default path in the
    // still empty edit, so the OK state is set here explicitly.
    UpdateOk();
}

void TCompactBookFm::UpdateOk()
{
    // Only blank text is ruled out here; whether the file exists is checked on the click, so
    // typing does not touch the disk.
    BtnOk->setEnabled(!edBookName->text().trimmed().isEmpty());
}

void TCompactBookFm::BtnBrowseClick()
{
    TFileChoice choice;
    choice.Caption = QStringLiteral("选择账簿文件");
    choice.Filter = QStringLiteral("账薄文件(*.tb1)|*.tb1");
    choice.InitialDir = PathJoin(Settings().InstallDir(), QStringLiteral("Data"));
    const QString file = ChooseFile(this, choice);
    // An empty name means that nothing was chosen, and the earlier path stays.
    if (file.isEmpty())
        return;
    if (!QFileInfo::exists(file))
        ShowErrorMsg(QStringLiteral("账薄 ") + file + QStringLiteral(" 不存在！"), QStringLiteral("E_00502"));
    else if (file.contains(QLatin1String("~$")))
        ShowErrorMsg(QStringLiteral("你不能选择临时文件！"), QStringLiteral("E_00501"));
    else
        edBookName->setText(file);
}

// Runs the optional backup and then the compaction. The dialog closes only after success; a failed
// backup, a failed compaction or an exception leaves it open with the path still in the edit.
void TCompactBookFm::BtnOkClick()
{
    const QString path = edBookName->text().trimmed();
    // The path may have been typed by hand, so the check made after browsing does not cover it.
    if (!QFileInfo::exists(path)) {
        ShowErrorMsg(QStringLiteral("账薄整理失败：账薄 ") + path + QStringLiteral(" 不存在！"), QStringLiteral("E_00504"));
        return;
    }
    TBook *book = Book();
    if (!book)
        return;
    // The controls stay disabled while the book file is worked on. Exceptions derived from
    // std::exception are caught below, so those failures also reach the line that enables the
    // controls again.
    SetControlsEnabled(false);
    bool done = false;
    try {
        // Compaction rewrites the whole file: when the backup the user asked for failed, it does not
        // start. Today's backup that the user chose not to write over is a backup all the same.
        if (chkBackup->isChecked() && !book->BackupBook(path, QString(), false) && !book->LastFailure().isEmpty()) {
            // BackupBook returning false has two meanings, told apart by LastFailure(): with a
            // text the backup failed and the compaction is skipped, with no text the user kept an
            // existing backup and the compaction goes on.
            ShowMsgBox(QStringLiteral("整理前的备份没有完成，账薄没有整理。\n") + book->LastFailure());
        } else if (!book->CompactBook(path, QString())) {
            // Another program's hold on the book has been said already.
            if (book->LastFailure() != QString::fromUtf16(TDBConnect::BookInUse))
                ShowErrorMsg(QStringLiteral("账薄整理失败：%1\n账薄没有改变。").arg(book->LastFailure()), QStringLiteral("E_00503"));
        } else {
            // The page reads its data again only after a successful compaction, and before the
            // message box holds the user up.
            refreshCurrentPage();
            ShowMsgBox(QStringLiteral("账薄整理成功！"));
            done = true;
        }
    } catch (const std::exception &e) {
        ShowErrorMsg(QStringLiteral("账薄整理失败：") + errorText(e), QStringLiteral("E_00503"));
    }
    SetControlsEnabled(true);
    // Enabling the controls as a group may not agree with an empty path, so the rule for the OK
    // button is applied again.
    UpdateOk();
    if (done)
        accept();
}

// --- 账薄备份 -------------------------------------------------------------------------------------

TBackupBookFm::TBackupBookFm(QWidget *parent)
    : TOkCancelDialogFm(parent)
{
    // The OK button becomes "备份" and its handler never closes the form, so several books can be
    // backed up in one go; the cancel button is relabelled "关闭" to match.
    setObjectName(QStringLiteral("BackupBookFm"));
    setWindowTitle(QStringLiteral("账薄备份"));
    BtnOk->setText(QStringLiteral("备份"));
    BtnCancel->setText(QStringLiteral("关闭"));
    edSBookName = pathEdit(QStringLiteral("edSBookName"), ClientArea);
    BtnSBrowse = browseButton(QStringLiteral("BtnSBrowse"), ClientArea);
    edDBookName = pathEdit(QStringLiteral("edDBookName"), ClientArea);
    BtnDBrowse = browseButton(QStringLiteral("BtnDBrowse"), ClientArea);
    auto *layout = new QVBoxLayout(ClientArea);
    layout->addWidget(note(QStringLiteral("请及时备份账薄，以保证您可以在发生意外的情况下恢复您的数据。"), ClientArea));
    layout->addWidget(fileGroup(QStringLiteral(" 请选择要备份的账薄 "), edSBookName, BtnSBrowse, ClientArea));
    layout->addWidget(fileGroup(QStringLiteral(" 请选择备份后的文件名 "), edDBookName, BtnDBrowse, ClientArea));
    layout->addStretch();

    connect(edSBookName, &QLineEdit::textChanged, this, &TBackupBookFm::UpdateOk);
    connect(edDBookName, &QLineEdit::textChanged, this, &TBackupBookFm::UpdateOk);
    connect(BtnSBrowse, &QPushButton::clicked, this, &TBackupBookFm::BtnSBrowseClick);
    connect(BtnDBrowse, &QPushButton::clicked, this, &TBackupBookFm::BtnDBrowseClick);
    connect(BtnOk, &QPushButton::clicked, this, &TBackupBookFm::BtnOkClick);
    connect(BtnHelp, &QPushButton::clicked, this, &TDialogForm::ShowFormHelp);
    Prepare();
}

void TBackupBookFm::Prepare()
{
    const QString source = Settings().DefaultDB();
    edSBookName->setText(source);
    // The proposed target is derived from the source by the book object. Without that object or a
    // default book the target stays empty, which keeps the backup button disabled.
    edDBookName->setText(Book() && !source.isEmpty() ? Book()->GetBackupFileName(source) : QString());
    UpdateOk();
}

void TBackupBookFm::UpdateOk()
{
    // Both names must hold something other than blanks; that they differ is checked on the click.
    BtnOk->setEnabled(!edSBookName->text().trimmed().isEmpty() && !edDBookName->text().trimmed().isEmpty());
}

void TBackupBookFm::BtnSBrowseClick()
{
    TFileChoice choice;
    choice.Filter = QStringLiteral("账薄文件(*.tb1)|*.tb1|所有文件(*.*)|*.*");
    choice.DefaultExt = QLatin1String(TBook::DefaultExt);
    choice.InitialDir = Settings().GetDataPath();
    const QString file = ChooseFile(this, choice);
    if (file.isEmpty())
        return;
    // Chooser results are checked in order: the file must exist, then its path must not contain
    // "~$" anywhere, folder names included. A refused file leaves both edits as they were.
    if (!QFileInfo::exists(file)) {
        ShowErrorMsg(QStringLiteral("账薄 ") + file + QStringLiteral(" 不存在！"), QStringLiteral("E_00602"));
    } else if (file.contains(QLatin1String("~$"))) {
        ShowErrorMsg(QStringLiteral("你不能选择临时文件！"), QStringLiteral("E_00601"));
    } else {
        edSBookName->setText(file);
        // A new source brings a new proposed target and replaces a target typed or chosen before,
        // so the source has to be picked first and the target adjusted afterwards.
        if (Book())
            edDBookName->setText(Book()->GetBackupFileName(file));
    }
}

void TBackupBookFm::BtnDBrowseClick()
{
    TFileChoice choice;
    choice.Filter = QStringLiteral("账薄文件(*.tb1k)|*.tb1k|所有文件(*.*)|*.*");
    choice.DefaultExt = QLatin1String(TBook::BackupExt);
    choice.InitialDir = Settings().BackupPath();
    // The chooser runs in save mode, so the target need not exist yet and no existence check
    // follows.
    choice.Save = true;
    const QString file = ChooseFile(this, choice);
    if (!file.isEmpty())
        edDBookName->setText(file);
}

// Backs the source up to the target and reports one of three outcomes: written, not written
// because the user kept the existing file, or failed with a cause. The form stays open in each
// case.
void TBackupBookFm::BtnOkClick()
{
    const QString source = edSBookName->text().trimmed();
    const QString target = edDBookName->text().trimmed();
    if (!QFileInfo::exists(source)) {
        ShowErrorMsg(QStringLiteral("账薄 ") + source + QStringLiteral(" 不存在！"), QStringLiteral("E_00605"));
        return;
    }
    // This has to come before BackupBook, since a backup onto the source would leave no separate
    // copy. SamePath compares the two as paths, not as plain strings.
    if (SamePath(source, target)) {
        ShowErrorMsg(QStringLiteral("备份文件和源文件不能相同！"), QStringLiteral("E_00604"));
        return;
    }
    TBook *book = Book();
    if (!book)
        return;
    SetControlsEnabled(false);
    try {
        // Unlike the backup before compaction, a false result with no failure text is reported
        // here too, since the backup is the whole purpose of this dialog.
        if (book->BackupBook(source, target, false))
            ShowMsgBox(QStringLiteral("备份成功！"));
        else if (book->LastFailure().isEmpty()) // the user kept the existing file
            ShowMsgBox(QStringLiteral("备份失败！"));
        else
            ShowMsgBox(QStringLiteral("备份失败！\n") + book->LastFailure());
    } catch (const std::exception &e) {
        ShowErrorMsg(QStringLiteral("备份失败：") + errorText(e), QStringLiteral("E_00603"));
    }
    // The page refreshes whatever the outcome was, also after an exception.
    refreshCurrentPage();
    SetControlsEnabled(true);
    UpdateOk();
    // A control loses the keyboard focus when it is disabled, so the focus is put back on the
    // button for the next backup.
    BtnOk->setFocus();
}

// --- 账薄恢复 -------------------------------------------------------------------------------------

TRestoreBookFm::TRestoreBookFm(QWidget *parent)
    : TOkCancelDialogFm(parent)
{
    // Restoring has its own buttons, so the OK button only closes the form and the cancel button
    // is hidden. ListBackups() comes last because it fills the controls and relies on the
    // connection from the list to UpdateButtons().
    setObjectName(QStringLiteral("RestoreBookFm"));
    setWindowTitle(QStringLiteral("账薄恢复"));
    BtnOk->setText(QStringLiteral("关闭"));
    BtnCancel->hide();
    edPath = new QLineEdit(ClientArea);
    edPath->setObjectName(QStringLiteral("edPath"));
    edPath->setReadOnly(true);
    lbBookList = new QListWidget(ClientArea);
    lbBookList->setObjectName(QStringLiteral("lbBookList"));
    lbBookList->setMinimumSize(280, 140);
    BtnRestore = new QPushButton(QStringLiteral("恢复"), ClientArea);
    BtnRestore->setObjectName(QStringLiteral("BtnRestore"));
    btnOther = new QPushButton(QStringLiteral("恢复其它账薄..."), ClientArea);
    btnOther->setObjectName(QStringLiteral("btnOther"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnRestore);
    buttons->addWidget(btnOther);
    auto *layout = new QVBoxLayout(ClientArea);
    layout->addWidget(note(QStringLiteral("将备份后的账簿恢复到当前打开的账簿。"), ClientArea));
    layout->addWidget(edPath);
    layout->addWidget(lbBookList, 1);
    layout->addLayout(buttons);

    connect(lbBookList, &QListWidget::currentRowChanged, this, &TRestoreBookFm::UpdateButtons);
    connect(BtnRestore, &QPushButton::clicked, this, &TRestoreBookFm::BtnRestoreClick);
    connect(btnOther, &QPushButton::clicked, this, &TRestoreBookFm::btnOtherClick);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnHelp, &QPushButton::clicked, this, &TDialogForm::ShowFormHelp);
    ListBackups();
}

// Rebuilds the list widget and m_backups together from the backup folder. The two must keep the
// same order and length, because the selected row serves as the index into m_backups.
void TRestoreBookFm::ListBackups()
{
    lbBookList->clear();
    ClearBookRecList(m_backups);
    const QString folder = withSlash(Settings().BackupPath());
    edPath->setText(QDir::toNativeSeparators(folder));
    QStringList names;
    // Only plain files ending in the backup extension are taken; subfolders and hidden files are
    // left out.
    for (const QFileInfo &f : QDir(folder).entryInfoList({QStringLiteral("*") + QLatin1String(TBook::BackupExt)}, QDir::Files))
        if (!f.isHidden())
            names << f.fileName();
    // Sorting comes before either list is filled: sorting the widget alone afterwards would make a
    // row point to another file. Case is ignored, so "a" comes before "B".
    names.sort(Qt::CaseInsensitive);
    for (const QString &name : names) {
        m_backups.push_back({name, folder + name});
        lbBookList->addItem(name);
    }
    if (lbBookList->count() > 0) {
        lbBookList->setCurrentRow(0);
        lbBookList->setFocus();
    }
    // With an empty folder no row gets selected and no signal need arrive, so the restore button
    // is disabled by this direct call.
    UpdateButtons();
}

void TRestoreBookFm::UpdateButtons()
{
    // currentRow() is -1 when nothing is selected.
    BtnRestore->setEnabled(lbBookList->currentRow() >= 0);
}

void TRestoreBookFm::BtnRestoreClick()
{
    // The row is turned into the full path stored by ListBackups(); an empty result starts
    // nothing. The form closes only when RestoreFile() returns true, so a refusal or a "no" leaves
    // the list up for another choice.
    const QString file = GetBookRecFileName(m_backups, lbBookList->currentRow());
    if (!file.isEmpty() && RestoreFile(file))
        accept();
}

void TRestoreBookFm::btnOtherClick()
{
    // A backup from elsewhere goes through the same RestoreFile() checks as a listed one; only the
    // way of choosing it differs.
    TFileChoice choice;
    choice.Filter = QStringLiteral("备份账簿(*%1)|*%1").arg(QLatin1String(TBook::BackupExt));
    choice.InitialDir = Settings().BackupPath();
    const QString file = ChooseFile(this, choice);
    if (!file.isEmpty() && RestoreFile(file))
        accept();
}

// Returns true without a message when BackupRefusal finds nothing against the file. Otherwise
// exactly one of the two messages below can apply, and the result is false.
bool CheckBackupFile(const QString &backup)
{
    // A copy that would not open as a book never replaces one: the opening's own cause is said.
    const TBookRefusal refusal = BackupRefusal(backup);
    const QString name = QFileInfo(backup).fileName();
    // A negative code gets the fixed "damaged or not a backup" text; the other refusals bring
    // their own text and message id. The negative case is tested first so that it does not fall
    // into the general one.
    if (refusal.Code < 0)
        ShowErrorMsg(QStringLiteral("备份账薄 %1 已经损坏或者不是账簿的备份，不能恢复！").arg(name), QStringLiteral("E_00702"));
    else if (refusal)
        ShowErrorMsg(QStringLiteral("备份账薄 %1 不能恢复！\n%2").arg(name, refusal.Text), QString::fromLatin1(refusal.Id));
    return !refusal;
}

// The order matters: the file, the open book and the backup's content are checked first, then the
// user is asked, and only then is the book unloaded. Up to that point a false result leaves the
// open book alone. After the unload the result is true whatever came of the copy, so the calling
// handler closes the form.
bool TRestoreBookFm::RestoreFile(const QString &backup)
{
    if (!QFileInfo::exists(backup)) {
        ShowErrorMsg(QStringLiteral("备份账薄 ") + backup + QStringLiteral(" 不存在！"), QStringLiteral("E_00701"));
        return false;
    }
    TBook *book = Book();
    TMainCtrl *ctrl = MainCtrl();
    if (!book || !book->IsOpen() || !ctrl) {
        ShowMsgBox(QStringLiteral("请打开一个账薄!"));
        return false;
    }
    // A damaged or foreign file never takes the place of the open book: that is said before the
    // user is asked to give the book up.
    if (!CheckBackupFile(backup))
        return false;
    if (!AskYesNo(QStringLiteral("软件将关闭当前账簿并恢复备份，") + QLatin1Char('\r') + QStringLiteral("当前账簿将被覆盖，继续吗？")))
        return false;
    // The book's path and the backup's short name are noted while the book is still open; the path
    // is needed for both the copy and the reopening.
    const QString target = book->BookFile;
    const QString name = QFileInfo(backup).fileName();
    // The book must be closed before its file is replaced. If the unload is refused, nothing is
    // copied and the form stays open.
    if (!ctrl->UnloadBook())
        return false;
    bool copied = false;
    QString cause;
    try {
        // An exception is turned into the same pair of values as a plain failure, so control
        // always goes on to the reopening below and the user is not left without a book because of
        // it.
        copied = book->RestoreBook(backup, target, false);
        cause = book->LastFailure();
    } catch (const std::exception &e) {
        copied = false;
        cause = errorText(e);
    }
    hide();
    // When the copy failed the book file is unchanged: it opens again as it was.
    const bool opened = ctrl->LoadBook(target, false);
    // Success needs both the copy and the reopening. The cause belongs to the copy, so it is added
    // only when the copy failed; a copied book that did not open gets the message without one.
    if (copied && opened)
        ShowMsgBox(QStringLiteral("备份账薄 ") + name + QStringLiteral(" 恢复成功！"));
    else
        ShowErrorMsg(QStringLiteral("备份账薄 ") + name + QStringLiteral(" 恢复失败！")
                         + (copied || cause.isEmpty() ? QString() : QStringLiteral("\n") + cause),
                     QStringLiteral("E_00702"));
    return true;
}

// --- 密码设置 -------------------------------------------------------------------------------------

TPwdChangeFm::TPwdChangeFm(QWidget *parent)
    : TOkCancelDialogFm(parent)
{
    // The three fields share one length limit and hide what is typed. Prepare() then decides which
    // of them the user starts in.
    setObjectName(QStringLiteral("PwdChangeFm"));
    setWindowTitle(QStringLiteral("密码设置"));
    edOld = passwordEdit(QStringLiteral("edOld"), ClientArea);
    edNew1 = passwordEdit(QStringLiteral("edNew1"), ClientArea);
    edNew2 = passwordEdit(QStringLiteral("edNew2"), ClientArea);
    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("旧密码"), ClientArea), 0, 0);
    fields->addWidget(edOld, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("新密码"), ClientArea), 1, 0);
    fields->addWidget(edNew1, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("确认新密码"), ClientArea), 2, 0);
    fields->addWidget(edNew2, 2, 1);
    auto *layout = new QVBoxLayout(ClientArea);
    layout->addWidget(note(QStringLiteral("请输入您要设置的密码:"), ClientArea));
    layout->addLayout(fields);
    layout->addWidget(note(QStringLiteral("请确信您不会忘记您所设的密码，否则您将不能打开此账簿。"), ClientArea));
    layout->addWidget(note(QStringLiteral("注意: 要取消密码设定，只需要使新密码和确认新密码为空即可；密码区分大小写。"), ClientArea));
    layout->addStretch();

    connect(BtnOk, &QPushButton::clicked, this, &TPwdChangeFm::BtnOkClick);
    connect(BtnHelp, &QPushButton::clicked, this, &TDialogForm::ShowFormHelp);
    Prepare();
}

void TPwdChangeFm::Prepare()
{
    edOld->clear();
    edNew1->clear();
    edNew2->clear();
    // The count of wrong tries lasts for one run of the dialog, as the constructor calls Prepare()
    // for each new form.
    m_wrongOld = 0;
    // An empty hash means that the book has no password. Then there is nothing to enter as the old
    // one, so that field is disabled and typing starts in the first new field.
    const bool hasPassword = Book() && !Book()->GetPasswordHash().isEmpty();
    edOld->setEnabled(hasPassword);
    edNew1->setEnabled(true);
    (hasPassword ? edOld : edNew1)->setFocus();
}

// Checks the old password, the match of the new ones, then blanks and characters, and stores the
// password last. Each refusal returns before SetPassword, so the book keeps its old password. An
// empty new password passes as the request to remove it.
void TPwdChangeFm::BtnOkClick()
{
    TBook *book = Book();
    if (!book)
        return;
    if (!book->GetPasswordHash().isEmpty() && !book->CheckPassword(edOld->text())) {
        // With a limit of 6, wrong tries 1 to 5 bring the user back to the field and the sixth
        // closes the dialog as rejected. A correct entry in between does not reset the count.
        if (++m_wrongOld < MaxWrongTries) {
            ShowMsgBox(QStringLiteral("旧密码不正确！"));
            edOld->setFocus();
        } else {
            ShowMsgBox(QStringLiteral("密码校验失败！"));
            reject();
        }
        return;
    }
    if (edNew1->text() != edNew2->text()) {
        ShowMsgBox(QStringLiteral("确认新密码和新密码不同！"));
        edNew1->setFocus();
        return;
    }
    // The password prompt takes the text exactly as typed: blanks around a password could never be
    // typed back the way a trimmed password was stored.
    const QString password = edNew1->text();
    // " ab" differs from its trimmed form "ab" and is refused. A password of blanks only is caught
    // here as well, so it is not mistaken for the empty one that removes the password.
    if (password != password.trimmed()) {
        ShowMsgBox(QStringLiteral("密码的开头和结尾不能是空格！"));
        edNew1->setFocus();
        return;
    }
    if (!PasswordDigest::CanBePassword(password)) {
        ShowMsgBox(QString::fromUtf16(TBook::PasswordCharsRefused));
        edNew1->setFocus();
        return;
    }
    bool stored = false;
    try {
        // A true result from SetPassword is not enough: the book is asked again. After a removal
        // its hash must be empty, otherwise it must accept the new password. If SetPassword fails,
        // the second test is not run.
        stored = book->SetPassword(password) && (password.isEmpty() ? book->GetPasswordHash().isEmpty()
                                                                    : book->CheckPassword(password));
    } catch (const std::exception &) {
        stored = false;
    }
    // The form stays open after a failed change, with the entries still in place for another try.
    if (!stored) {
        ShowErrorMsg(QStringLiteral("密码修改失败！"), QStringLiteral("E_00801"));
        return;
    }
    ShowMsgBox(QStringLiteral("密码修改成功！"));
    accept();
}

// --- Entry functions ---------------------------------------------------------------------------

int ShowCompactBookDialog()
{
    // A page that refuses gives the same result as a cancelled dialog, so the caller need not tell
    // the two apart.
    if (!currentPageLetsGo())
        return QDialog::Rejected;
    TCompactBookFm form(QApplication::activeWindow());
    return form.exec();
}

void ShowBackupBookDialog()
{
    // The page is asked before the form is built, so a refusal shows no dialog at all.
    if (!currentPageLetsGo())
        return;
    TBackupBookFm form(QApplication::activeWindow());
    form.exec();
}

void ShowRestoreBookDialog()
{
    // The page must agree first because a restore unloads the book that the page is showing.
    if (!currentPageLetsGo())
        return;
    TRestoreBookFm form(QApplication::activeWindow());
    form.exec();
}

int ShowPasswordDialog()
{
    // The current page is not asked here, unlike in the three functions above; the condition is an
    // open book, as the password belongs to it.
    if (!Book() || !Book()->IsOpen())
        throw Exception(QStringLiteral("必须打开一个账薄才能修改密码！"));
    TPwdChangeFm form(QApplication::activeWindow());
    return form.exec();
}
