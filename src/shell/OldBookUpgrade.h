#pragma once
// The conversion of a book of a version below 4.06 when it is opened: its data are exported to the
// XML document, a new book is made from the template and the data are imported into it; the
// password, the home page, the base currency and the current budget are carried over by value.
//
// The old book is never deleted on the way. It is backed up (and the backup checked) before anything
// else happens to it; the new book is built under a name of its own beside it and replaces the old
// file in one rename only once the import succeeded. Any failure leaves the old file where it was.
// The export lies in a private temporary folder that goes with the run.

#include <QString>

class IMainHost;
class QObject;
class IUpgradeProgress;
class TBook;
class TMainCtrl;

class TOldBookUpgrade
{
public:
    TOldBookUpgrade(TMainCtrl &ctrl, IMainHost &host, TBook &book);

    // Runs with the book open; true when the book may be used (it needs no conversion, or it was
    // converted and is open again). A failure closes the book and shows E_00002.
    bool Run();

    // The backup name of a converted book: the dated backup name, ending in " 测试版账簿.tb1k" unless
    // the version is "4.05".
    static QString BackupNameFor(const TBook &book, const QString &bookFile, const QString &version);

private:
    struct Kept {
        QString PasswordHash;
        bool HasHomePage = false;
        QString HomePage;
        int HomeId = 0;
        bool HomeIsRegister = false;
        QString BaseCurrency;
        QString Budget;
    };

    bool Convert(const QString &exportFile);
    void Keep();
    bool Export(const QString &exportFile);
    bool Backup();
    bool CreateNewBook();
    bool Import(const QString &exportFile);
    void RestoreKept();
    bool ReplaceOldBook();
    void Fail();
    void Status(const QString &text);
    QObject *ProgressWindow() const;

    TMainCtrl &m_ctrl;
    IMainHost &m_host;
    TBook &m_book;
    QString m_bookFile;
    QString m_version;
    QString m_newFile; // the new book while it is built
    IUpgradeProgress *m_progress = nullptr;
    Kept m_kept;
};
