#pragma once
// The book tools of the "账簿文件" menu and the centre pages' links: "账薄整理" (compaction),
// "账薄备份" (backup), "账薄恢复" (restore of a backup over the open book) and "密码设置" (the book
// password). Each puts one operation of the book object in front of the user.

#include "shell/OkCancelDialogFm.h"
#include "store/Book.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;

class TCompactBookFm : public TOkCancelDialogFm
{
    Q_OBJECT
public:
    explicit TCompactBookFm(QWidget *parent = nullptr);

    void Prepare();
    void BtnBrowseClick();
    void BtnOkClick();

    QLineEdit *edBookName;
    QPushButton *BtnBrowse;
    QCheckBox *chkBackup;

private:
    void UpdateOk();
};

class TBackupBookFm : public TOkCancelDialogFm
{
    Q_OBJECT
public:
    explicit TBackupBookFm(QWidget *parent = nullptr);

    void Prepare();
    void BtnSBrowseClick();
    void BtnDBrowseClick();
    void BtnOkClick();

    QLineEdit *edSBookName;
    QPushButton *BtnSBrowse;
    QLineEdit *edDBookName;
    QPushButton *BtnDBrowse;

private:
    void UpdateOk();
};

class TRestoreBookFm : public TOkCancelDialogFm
{
    Q_OBJECT
public:
    explicit TRestoreBookFm(QWidget *parent = nullptr);

    // Lists the backups of the backup folder and selects the first.
    void ListBackups();
    void BtnRestoreClick();
    void btnOtherClick();
    // Restores a backup file over the open book; true when the book opened again with its content.
    bool RestoreFile(const QString &backup);

    QLineEdit *edPath;
    QListWidget *lbBookList;
    QPushButton *BtnRestore;
    QPushButton *btnOther;

private:
    void UpdateButtons();

    TBookRecList m_backups;
};

class TPwdChangeFm : public TOkCancelDialogFm
{
    Q_OBJECT
public:
    static constexpr int MaxPasswordLength = 12;
    static constexpr int MaxWrongTries = 6;

    explicit TPwdChangeFm(QWidget *parent = nullptr);

    void Prepare();
    void BtnOkClick();

    QLineEdit *edOld;
    QLineEdit *edNew1;
    QLineEdit *edNew2;

private:
    int m_wrongOld = 0;
};

// Whether a file is a backup of a book that this program can restore: a whole database that would
// open as a book (BackupRefusal). Why it cannot is told to the user.
bool CheckBackupFile(const QString &backup);

// The entry functions. Compaction, backup and restore first ask the current page whether it may close.
int ShowCompactBookDialog();
void ShowBackupBookDialog();
void ShowRestoreBookDialog();
// Raises Exception "必须打开一个账薄才能修改密码！" without an open book.
int ShowPasswordDialog();
