#pragma once
// The process-wide settings: read once at start from the registry stand-in and "Ledgerbay.ini",
// each change written through at once. It knows the program's folders and owns the one database
// connection of the process.

#include <QMutex>
#include <QString>
#include <memory>

#include "store/DateTime.h"
#include "store/LBIniFile.h"
#include "store/platform/LBRegistry.h"

class TDBConnect;

class TSettings
{
public:
    static constexpr const char *Section = "Ledgerbay";
    static constexpr const char *ProjectVersion = "1.00";

    // Creates the shared connection, the registry and ini accessors, loads every setting, writes
    // the version values and probes the installed components. Publishes itself as Settings().
    TSettings();
    // Frees the connection and the registry accessor and reformats the settings ini file.
    ~TSettings();
    TSettings(const TSettings &) = delete;
    TSettings &operator=(const TSettings &) = delete;

    void Load();

    // Folders (with a trailing "/") and files.
    const QString &InstallDir() const { return m_installDir; }
    QString GetProgramPath() const;
    QString GetDataPath() const;
    QString GetPluginPath() const;
    QString GetCenterPath() const;
    QString GetHelpPath() const;
    QString GetWorkgroupFile() const;
    QString GetSettingsFile() const;
    QString GetCustomFile() const;
    QString DefaultBackupPath() const;

    // Paths as kept in the registry and the ini files: relative to the user root when inside it,
    // so that a copied or moved root keeps its books and backups to itself. ResolveStoredPath
    // reads such a text back as an absolute path (an absolute one into another user root's Data or
    // Backup folder becomes the same name under this root).
    QString StoredPath(const QString &path) const;
    QString ResolveStoredPath(const QString &stored) const;

    QString GetUserGuid();
    // The workgroup account of the installation, kept base64-encoded in the settings ini file
    // ("WorkgroupUser", "WorkgroupPassword"); the SQLite books do not use it, and no value is built in.
    QString GetWorkgroupUser() const;
    QString GetWorkgroupPassword() const;

    bool AdoInstalled() const { return m_adoInstalled; }
    bool JroInstalled() const { return m_jroInstalled; }
    bool ExcelInstalled() const { return m_excelInstalled; }
    bool IsFirstRun() const { return m_usedTimes < 2; }

    const QString &ImageTitlePath() const { return m_imageTitlePath; }
    const QString &ImageTitleUrl() const { return m_imageTitleUrl; }
    const QString &AboutVersionStr() const { return m_aboutVersionStr; }
    // The maker's addresses, settings of the installation in the branding file: the home page, the
    // forum and the download host (a base address without the trailing "/"); "" when not set.
    const QString &HomePageUrl() const { return m_homePageUrl; }
    const QString &ForumUrl() const { return m_forumUrl; }
    const QString &DownloadHostUrl() const { return m_downloadHostUrl; }
    // The rate, price, product and upgrade service ("WebServiceUrl"), in the same form.
    const QString &WebServiceUrl() const { return m_webServiceUrl; }

    const QString &DefaultDB() const { return m_defaultDB; }
    const QString &BackupPath() const { return m_backupPath; }
    int ExitKind() const { return m_exitKind; }
    bool DelConf() const { return m_delConf; }
    bool KeepOpenWindows() const { return m_keepOpenWindows; }
    const QString &IMEName() const { return m_imeName; }
    int UsedTimes() const { return m_usedTimes; }
    int ReserveBakFileNum() const { return m_reserveBakFileNum; }
    TDateTime LastGetAdDate() const { return m_lastGetAdDate; }
    TDateTime LastDownAdPicDate() const;
    QString ADHrefUrl() const;
    const QString &SchemeFile() const { return m_schemeFile; }
    bool PasswordProtect() const { return m_passwordProtect; }

    // Each setter does nothing when the value is unchanged, else stores and writes it at once.
    void SetDefaultDB(const QString &path);
    void SetBackupPath(const QString &path);
    void SetExitKind(int value);
    void SetDelConf(bool value);
    void SetKeepOpenWindows(bool value);
    void SetIMEName(const QString &value);
    void SetReserveBakFileNum(int value);
    void SetLastGetAdDate(TDateTime value);
    // The advertisement thread calls these two; they are safe from any thread.
    void SetLastDownAdPicDate(TDateTime value);
    void SetADHrefUrl(const QString &url);
    void SetSchemeFile(const QString &path);
    void SetPasswordProtect(bool value);
    void SetInstallDir(const QString &dir);
    void SetUsedTimes(int value);

    TLBIniFile &IniFile() { return m_ini; }
    TLBRegistry &Registry() { return m_registry; }
    TDBConnect &DBConnect() { return *m_connection; }

    static QString BlanksToNbsp(const QString &text);
    static QString NbspToBlanks(const QString &text);

private:
    void ProbeComponents();
    void ResolveSchemeFile(const QString &stored);
    void ReadBackupPath();
    void Kept(bool written);

    std::unique_ptr<TDBConnect> m_connection;
    TLBRegistry m_registry;
    TLBIniFile m_ini;

    QString m_installDir;
    QString m_imageTitlePath, m_imageTitleUrl, m_aboutVersionStr;
    QString m_homePageUrl, m_forumUrl, m_downloadHostUrl, m_webServiceUrl;
    QString m_defaultDB, m_backupPath;
    int m_exitKind = 2;
    bool m_delConf = true;
    bool m_keepOpenWindows = true;
    QString m_imeName;
    int m_usedTimes = 0;
    int m_reserveBakFileNum = 10;
    TDateTime m_lastGetAdDate = 0;
    QString m_schemeFile;
    bool m_passwordProtect = false;
    bool m_unkeptSaid = false;
    bool m_adoInstalled = false, m_jroInstalled = false, m_excelInstalled = false;

    // The two values the advertisement thread writes.
    mutable QMutex m_threadValues;
    TDateTime m_lastDownAdPicDate = 0;
    QString m_adHrefUrl;
};

// The settings object of the process; it must exist.
TSettings &Settings();
bool SettingsExist();
