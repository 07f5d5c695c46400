/*
 * Loads the program's settings at start and keeps them in memory while a TSettings object lives,
 * writing each changed value back at once. The constructor publishes the object and its database
 * connection, then Load() finds the user root, fills it with shipped files and reads the branding
 * texts, registry values and options in that order. Later steps build on the root, since the
 * folder getters and the stored-path conversions derive from it. Setters change memory first and
 * then the settings file or the registry, most of them passing the write's result to Kept(), which
 * warns once a run. The date and link of the advertisement picture are shared between threads and
 * guarded by a mutex.
 */
#include "store/Settings.h"

#include "store/Clock.h"
#include "store/DBConnect.h"
#include "store/MessageBox.h"
#include "store/Utils.h"
#include "store/platform/AtomicFile.h"
#include "store/platform/Folders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {

// Set by the constructor and cleared by the destructor; it does not own the object.
TSettings *instance = nullptr;

// Built during static initialization, so a TSettings must not be created by the static initializer
// of another source file: this text could still be empty then.
const QString section = QString::fromLatin1(TSettings::Section);

// The link of the advertisement picture when none was downloaded yet: the maker's product page.
const QString DefaultADHrefUrl = QStringLiteral("https://www.fernquill.example/");

bool isWebAddress(const QString &url)
{
    return url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

bool hasBookExtension(const QString &path)
{
    // suffix() is the text after the last dot, so "book.old.TB1" gives "TB1" and is accepted.
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(QLatin1String("tb1"), Qt::CaseInsensitive) == 0
        || suffix.compare(QLatin1String("lb4"), Qt::CaseInsensitive) == 0;
}

// Copies every shipped file that the user root does not hold yet; existing files are the user's.
// False when there are no shipped files; Unwritable names the first folder a copy failed in.
// Copies the shipped files that the user root lacks. A failure is told by what caused it: the first
// shipped file that cannot be read (Unreadable), else the first folder of the user's that takes no
// file (Unwritable).
bool copyMissingShippedFiles(const QString &resourceRoot, const QString &userRoot, QString &unwritable,
                             QString &unreadable)
{
    if (!QFileInfo(resourceRoot).isDir())
        return false;
    // QDir::Hidden is needed for dot files, which the iterator would otherwise skip.
    QDirIterator it(resourceRoot, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // The tree below the resource root is kept: "<resources>/Data/blank4" goes to "<user
        // root>/Data/blank4".
        const QString target = PathJoin(userRoot, QDir(resourceRoot).relativeFilePath(source));
        // This runs at every start, so a shipped file the user deleted comes back, while one that
        // was changed stays as it is.
        if (QFileInfo::exists(target))
            continue;
        const QString folder = QFileInfo(target).absolutePath();
        MakePrivatePath(folder);
        QString error;
        // Adds the owner's write permission to whatever the copy has, so that a file shipped
        // read-only can be changed under the user root.
        if (CopyFileWhole(source, target, &error))
            QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
        else if (!QFileInfo(source).isReadable()) {
            if (unreadable.isEmpty())
                unreadable = source;
        } else if (unwritable.isEmpty()) {
            unwritable = folder;
        }
    }
    // True even when copies failed; those are told only through the two output texts, and both can
    // be set in one run.
    return true;
}

// The path getters promise a closing slash, because callers such as GetSettingsFile() append the
// file name directly.
QString withSlash(const QString &dir)
{
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

} // namespace

// Needs a living TSettings; where that is not certain, SettingsExist() can be asked first.
TSettings &Settings()
{
    Q_ASSERT(instance);
    return *instance;
}

bool SettingsExist()
{
    return instance != nullptr;
}

// The order matters. The instance is published before Load(), so code reached from there can
// already call Settings(), though values not yet read still hold their initial state. The
// workgroup file needs the root that Load() finds, and the two registry texts need m_registry,
// which Load() opens.
TSettings::TSettings()
    : m_connection(std::make_unique<TDBConnect>())
{
    SetSharedConnection(m_connection.get());
    instance = this;
    Load();
    m_connection->SetWorkgroupFile(GetWorkgroupFile());
    Kept(m_registry.WriteString(QStringLiteral("LBProjectVersion"), QString::fromLatin1(ProjectVersion)));
    Kept(m_registry.WriteString(QStringLiteral("LBBuildDate"), BuildDate));
    ProbeComponents();
}

TSettings::~TSettings()
{
    // The connection is closed first, then withdrawn from sharing, and only then destroyed, so the
    // shared pointer never refers to a deleted object. The instance stays published until the end,
    // for code that asks for settings during the closing.
    if (m_connection)
        m_connection->Close();
    SetSharedConnection(nullptr);
    m_connection.reset();
    m_ini.FormatFile();
    if (instance == this)
        instance = nullptr;
}

void TSettings::Load()
{
    // 1. The installation folder: the user root, which the shipped resources fill at first use. The
    //    stored value only records it: a copied root keeps its files to itself.
    m_installDir = UserRoot();
    // A registry object of its own, so that m_registry can stay on the current user's key.
    TLBRegistry machine;
    machine.OpenProductKey(TRootKey::HKEY_LOCAL_MACHINE);
    // The stored text is cleaned before comparing, so "/a/b/" equals "/a/b" and causes no write.
    if (QDir::cleanPath(machine.ReadString(QStringLiteral("InstallDir"))) != m_installDir)
        SetInstallDir(m_installDir);
    // At most one message is shown, the most specific cause first: an unreadable shipped file,
    // then a folder that takes no file, then a missing resource folder or a missing "blank4" in
    // Data.
    QString unwritable, unreadable;
    const bool shipped = copyMissingShippedFiles(ResourceRoot(), m_installDir, unwritable, unreadable);
    if (!unreadable.isEmpty())
        ShowErrorMsg(QStringLiteral("您没有正确安装本软件：文件 %1 不能读取（没有读取权限），程序某些功能可能无法正常使用！")
                         .arg(QDir::toNativeSeparators(unreadable)),
                     QStringLiteral("E_01202"), QString(), MB_ICONERROR);
    else if (!unwritable.isEmpty())
        ShowErrorMsg(FolderNotWritableText(unwritable, ProbeFolderWrite(unwritable)), QStringLiteral("E_01203"),
                     QString(), MB_ICONERROR);
    else if (!shipped || !QFileInfo::exists(PathJoin(GetDataPath(), QStringLiteral("blank4"))))
        ShowErrorMsg(QStringLiteral("您没有正确安装本软件，程序某些功能可能无法正常使用！"), QStringLiteral("E_01202"),
                     QString(), MB_ICONERROR);

    // 2. The branding texts.
    const TLBIniFile custom(GetCustomFile());
    // Custom.ini lies under the user root, so this reading has to follow the copying of shipped
    // files, or a first start would miss a shipped one.
    m_imageTitlePath = custom.ReadStringNoDef(section, QStringLiteral("ImageTitlePath"));
    m_imageTitleUrl = custom.ReadStringNoDef(section, QStringLiteral("ImageTitleUrl"));
    m_aboutVersionStr = custom.ReadStringNoDef(section, QStringLiteral("AboutVersionStr"));
    m_homePageUrl = custom.ReadStringNoDef(section, QStringLiteral("HomePageUrl")).trimmed();
    m_forumUrl = custom.ReadStringNoDef(section, QStringLiteral("ForumUrl")).trimmed();
    m_downloadHostUrl = custom.ReadStringNoDef(section, QStringLiteral("DownloadHostUrl")).trimmed();
    while (m_downloadHostUrl.endsWith(QLatin1Char('/')))
        m_downloadHostUrl.chop(1);
    m_webServiceUrl = custom.ReadStringNoDef(section, QStringLiteral("WebServiceUrl")).trimmed();
    while (m_webServiceUrl.endsWith(QLatin1Char('/')))
        m_webServiceUrl.chop(1);

    // 3. The settings file.
    m_ini.FileName = GetSettingsFile();

    // 4. The current user's registry values.
    m_registry.OpenProductKey(TRootKey::HKEY_CURRENT_USER);
    // Assigned directly rather than through SetDefaultDB(), so a path redirected by
    // ResolveStoredPath() is not written back here.
    m_defaultDB = ResolveStoredPath(m_registry.ReadString(QStringLiteral("DefaultDB")));
    ReadBackupPath();

    // 5. The options.
    m_exitKind = m_ini.ReadInteger(section, QStringLiteral("ExitKind"), 2);
    m_delConf = m_ini.ReadBool(section, QStringLiteral("DelConf"), true);
    m_keepOpenWindows = m_ini.ReadBool(section, QStringLiteral("KeepOpenWindows"), true);
    // Undoes the blank encoding of SetIMEName(); without a stored name the QT_IM_MODULE
    // environment variable supplies it.
    m_imeName = NbspToBlanks(m_ini.ReadString(section, QStringLiteral("IMEName"),
                                              qEnvironmentVariable("QT_IM_MODULE")));
    // A negative stored count is taken as 0, so after the increment at the end of Load() the count
    // is at least 1.
    m_usedTimes = std::max(0, m_ini.ReadInteger(section, QStringLiteral("UsedTimes"), 0));
    m_reserveBakFileNum = m_ini.ReadInteger(section, QStringLiteral("ReserveBakFileNum"), 10);
    // The default for both advertisement dates: one that was never stored counts as 365 days old.
    const TDateTime yearAgo = Clock::todayValue() - 365;
    m_lastGetAdDate = m_ini.ReadDate(section, QStringLiteral("LastGetAdDate"), yearAgo);
    {
        // These two values are read and set under this mutex everywhere. The stored link is tested
        // again because the settings file can be edited outside SetADHrefUrl().
        QMutexLocker lock(&m_threadValues);
        m_lastDownAdPicDate = m_ini.ReadDate(section, QStringLiteral("LastDownAdPicDate"), yearAgo);
        const QString url = m_ini.ReadString(section, QStringLiteral("ADHrefUrl"), DefaultADHrefUrl);
        m_adHrefUrl = isWebAddress(url) ? url : DefaultADHrefUrl;
    }
    m_passwordProtect = m_ini.ReadBool(section, QStringLiteral("PasswordProtect"), false);

    // 6. The colour scheme.
    ResolveSchemeFile(m_ini.ReadStringNoDef(section, QStringLiteral("SchemeFile")));

    // 7. One more start.
    SetUsedTimes(m_usedTimes + 1);
}

void TSettings::ReadBackupPath()
{
    // Three outcomes: nothing stored takes the default and records it, a stored folder that exists
    // is used, and one that is missing is replaced for this run only, so a drive that is absent
    // today is found again at a later start.
    const QString stored = ResolveStoredPath(m_registry.ReadString(QStringLiteral("BackupPath")));
    if (stored.isEmpty()) {
        m_backupPath = DefaultBackupPath();
        // Stored relative to the root, here as "Backup", so the entry still fits when the root is
        // copied elsewhere.
        Kept(m_registry.WriteString(QStringLiteral("BackupPath"), StoredPath(m_backupPath)));
    } else if (!QFileInfo(stored).isDir()) {
        // A folder that is gone: the default for this run, the stored value left as it is.
        m_backupPath = DefaultBackupPath();
    } else {
        m_backupPath = stored;
    }
    MakePrivatePath(m_backupPath);
}

void TSettings::ResolveSchemeFile(const QString &stored)
{
    // The settings file itself is the fallback scheme. Only the file name of the stored value
    // counts: "/other/blue.ini" is looked up as blue.ini in the Program folder, and it is taken
    // only if it exists and has a non-blank SchemeName under ColorScheme.
    m_schemeFile = GetSettingsFile();
    const QString name = QFileInfo(stored).fileName();
    if (name.isEmpty())
        return;
    const QString candidate = GetProgramPath() + name;
    if (QFileInfo::exists(candidate)
        && !TLBIniFile(candidate).ReadStringNoDef(QStringLiteral("ColorScheme"), QStringLiteral("SchemeName")).trimmed().isEmpty())
        m_schemeFile = candidate;
}

void TSettings::ProbeComponents()
{
    // The data-access and compaction engines are SQLite itself, always present.
    m_adoInstalled = true;
    m_jroInstalled = true;
#ifdef TALLYBOOK_HAVE_XLSXWRITER
    // Decided when the program is built, so the flag cannot differ between runs of one build.
    m_excelInstalled = true;
#else
    m_excelInstalled = false;
#endif
}

// The paths are put together from m_installDir at each call, so they follow SetInstallDir() at
// once. The folder getters end in a slash; DefaultBackupPath() adds none.
QString TSettings::GetProgramPath() const { return withSlash(PathJoin(m_installDir, QStringLiteral("Program"))); }
QString TSettings::GetDataPath() const { return withSlash(PathJoin(m_installDir, QStringLiteral("Data"))); }
QString TSettings::GetPluginPath() const { return withSlash(PathJoin(m_installDir, QStringLiteral("plugin"))); }
QString TSettings::GetCenterPath() const { return withSlash(PathJoin(m_installDir, QStringLiteral("Center"))); }
QString TSettings::GetHelpPath() const { return withSlash(PathJoin(m_installDir, QStringLiteral("Help"))); }
QString TSettings::GetWorkgroupFile() const { return GetProgramPath() + QStringLiteral("lb.mdw"); }
QString TSettings::GetSettingsFile() const { return GetProgramPath() + QStringLiteral("Ledgerbay.ini"); }
QString TSettings::GetCustomFile() const { return GetProgramPath() + QStringLiteral("Custom.ini"); }
QString TSettings::DefaultBackupPath() const { return PathJoin(m_installDir, QStringLiteral("Backup")); }

// Takes the result of a write. On failure the new value still holds in memory for this run.
void TSettings::Kept(bool written)
{
    // Said once a run: the settings folder (or the registry file) refuses what is written.
    if (written || m_unkeptSaid)
        return;
    // Set before the message is shown, so another failed write while it is open does not bring up
    // a second one.
    m_unkeptSaid = true;
    const QString folder = GetProgramPath();
    ShowErrorMsg(QStringLiteral("设置无法保存：%1。\n本次运行中更改的设置在下次启动时将不再有效，请检查文件夹 %2 的权限和磁盘空间。")
                     .arg(WriteFailureCause(folder, ProbeFolderWrite(folder)), QDir::toNativeSeparators(folder)),
                 QStringLiteral("E_01204"), QString(), MB_OK | MB_ICONWARNING);
}

QString TSettings::StoredPath(const QString &path) const
{
    if (path.isEmpty() || QFileInfo(path).isRelative())
        return path;
    // With the root "/u/tb", "/u/tb/Data/a.tb1" becomes "Data/a.tb1", while "/mnt/a.tb1" would
    // become "../../mnt/a.tb1" and is therefore kept absolute. The isAbsolute() test covers
    // another Windows drive, for which relativeFilePath() returns an absolute path.
    const QString relative = QDir(m_installDir).relativeFilePath(QDir::cleanPath(path));
    return relative.startsWith(QLatin1String("..")) || QFileInfo(relative).isAbsolute() ? path : relative;
}

QString TSettings::ResolveStoredPath(const QString &stored) const
{
    if (stored.isEmpty())
        return stored;
    // Backslashes are turned first, so that "Data\a.tb1" is split into folders on every platform;
    // a relative path is then taken from the user root, the reverse of StoredPath().
    const QString path = QDir::cleanPath(QString(stored).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (QFileInfo(path).isRelative())
        return PathJoin(m_installDir, path);
    // A path into the Data or Backup folder of another user root (this one copied from it, or moved)
    // means the same name under this root: the other root's files are not this program's to write.
    const QStringList pieces = path.split(QLatin1Char('/'));
    // Searches from the end, so the innermost Data or Backup folder is tried first. It stops
    // before index 0, since a root must precede the folder.
    for (qsizetype i = pieces.size() - 1; i > 0; --i) {
        const QString &folder = pieces[i];
        if (folder != QLatin1String("Data") && folder != QLatin1String("Backup"))
            continue;
        const QString otherRoot = pieces.mid(0, i).join(QLatin1Char('/'));
        if (QDir::cleanPath(otherRoot) == m_installDir)
            return path;
        // One of these files marks the folder above as a user root: with "/old/Registry.ini"
        // present, "/old/Data/x/a.tb1" becomes "<this root>/Data/x/a.tb1". A Data folder with
        // neither file beside it is passed over and the search goes on upward. Whether the
        // resulting file exists is not tested.
        if (QFileInfo::exists(PathJoin(otherRoot, QStringLiteral("Registry.ini")))
            || QFileInfo::exists(PathJoin(otherRoot, QStringLiteral("Program/Ledgerbay.ini"))))
            return PathJoin(m_installDir, pieces.mid(i).join(QLatin1Char('/')));
    }
    return path;
}

QString TSettings::GetUserGuid()
{
    TLBRegistry machine;
    machine.OpenProductKey(TRootKey::HKEY_LOCAL_MACHINE);
    QString guid = machine.ReadString(QStringLiteral("UserGuid"));
    // Created at first request and then read back from the registry: 36 characters, upper case
    // with hyphens, no braces.
    if (guid.isEmpty()) {
        guid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        machine.WriteString(QStringLiteral("UserGuid"), guid);
    }
    return guid;
}

QString TSettings::GetWorkgroupUser() const
{
    // Decoded from the settings file at each call; no copy is held in a member.
    return QString::fromLocal8Bit(DecodeBase64(m_ini.ReadStringNoDef(section, QStringLiteral("WorkgroupUser"))));
}

QString TSettings::GetWorkgroupPassword() const
{
    return QString::fromLocal8Bit(DecodeBase64(m_ini.ReadStringNoDef(section, QStringLiteral("WorkgroupPassword"))));
}

TDateTime TSettings::LastDownAdPicDate() const
{
    QMutexLocker lock(&m_threadValues);
    return m_lastDownAdPicDate;
}

QString TSettings::ADHrefUrl() const
{
    // The returned copy is made before the lock is released, so the caller's text is independent
    // of a later SetADHrefUrl().
    QMutexLocker lock(&m_threadValues);
    return m_adHrefUrl;
}

void TSettings::SetDefaultDB(const QString &path)
{
    if (path == m_defaultDB)
        return;
    m_defaultDB = path;
    // A path with another extension, or an empty one, serves for this run only; the registry keeps
    // the last book recorded.
    if (hasBookExtension(path))
        Kept(m_registry.WriteString(QStringLiteral("DefaultDB"), StoredPath(path)));
}

void TSettings::SetBackupPath(const QString &path)
{
    if (path == m_backupPath)
        return;
    // The folder is not tested here. If it is not there at the next start, ReadBackupPath() uses
    // the default.
    m_backupPath = path;
    Kept(m_registry.WriteString(QStringLiteral("BackupPath"), StoredPath(path)));
}

// The pattern of the plain setters: an equal value returns without touching the file, otherwise
// memory changes first and the write's result goes to Kept().
void TSettings::SetExitKind(int value)
{
    if (value == m_exitKind)
        return;
    m_exitKind = value;
    Kept(m_ini.WriteInteger(section, QStringLiteral("ExitKind"), value));
}

void TSettings::SetDelConf(bool value)
{
    if (value == m_delConf)
        return;
    m_delConf = value;
    Kept(m_ini.WriteBool(section, QStringLiteral("DelConf"), value));
}

void TSettings::SetKeepOpenWindows(bool value)
{
    if (value == m_keepOpenWindows)
        return;
    m_keepOpenWindows = value;
    Kept(m_ini.WriteBool(section, QStringLiteral("KeepOpenWindows"), value));
}

void TSettings::SetIMEName(const QString &value)
{
    if (value == m_imeName)
        return;
    m_imeName = value;
    // The member holds the plain name and only the file holds the encoded one: "my ime" is written
    // as "my&nbsp;ime".
    Kept(m_ini.WriteString(section, QStringLiteral("IMEName"), BlanksToNbsp(value)));
}

void TSettings::SetReserveBakFileNum(int value)
{
    if (value == m_reserveBakFileNum)
        return;
    m_reserveBakFileNum = value;
    Kept(m_ini.WriteInteger(section, QStringLiteral("ReserveBakFileNum"), value));
}

void TSettings::SetLastGetAdDate(TDateTime value)
{
    if (value == m_lastGetAdDate)
        return;
    m_lastGetAdDate = value;
    Kept(m_ini.WriteDateTime(section, QStringLiteral("LastGetAdDate"), value));
}

void TSettings::SetLastDownAdPicDate(TDateTime value)
{
    // Held over comparison, change and write, so two threads cannot interleave them. Kept() is not
    // called under this lock: its message could lead the same thread back into a getter that waits
    // for the mutex.
    QMutexLocker lock(&m_threadValues);
    if (value == m_lastDownAdPicDate)
        return;
    m_lastDownAdPicDate = value;
    m_ini.WriteDateTime(section, QStringLiteral("LastDownAdPicDate"), value);
}

void TSettings::SetADHrefUrl(const QString &url)
{
    // The link comes from downloaded data and is opened later: only a web address is taken.
    if (!isWebAddress(url))
        return;
    // The test above needs no lock, as it looks only at the argument; a refused link leaves the
    // earlier one in force.
    QMutexLocker lock(&m_threadValues);
    if (url == m_adHrefUrl)
        return;
    m_adHrefUrl = url;
    m_ini.WriteString(section, QStringLiteral("ADHrefUrl"), url);
}

void TSettings::SetSchemeFile(const QString &path)
{
    if (path.compare(m_schemeFile, Qt::CaseInsensitive) == 0)
        return;
    // The folder of the given path is dropped, as ResolveSchemeFile() does at start:
    // "/tmp/blue.ini" selects blue.ini in the Program folder and stores "blue.ini". The file's
    // contents are not tested until the next start.
    const QString name = QFileInfo(path).fileName();
    m_schemeFile = GetProgramPath() + name;
    Kept(m_ini.WriteString(section, QStringLiteral("SchemeFile"), name));
}

void TSettings::SetPasswordProtect(bool value)
{
    if (value == m_passwordProtect)
        return;
    m_passwordProtect = value;
    Kept(m_ini.WriteBool(section, QStringLiteral("PasswordProtect"), value));
}

// Moves no files and leaves m_ini on its current file; Load() calls this before it sets
// m_ini.FileName, so that name already uses the new root.
void TSettings::SetInstallDir(const QString &dir)
{
    m_installDir = dir;
    TLBRegistry machine;
    if (machine.OpenProductKey(TRootKey::HKEY_LOCAL_MACHINE))
        machine.WriteString(QStringLiteral("InstallDir"), dir);
    // Load() opens this key again later, because this method is skipped when the recorded folder
    // already matches.
    m_registry.OpenProductKey(TRootKey::HKEY_CURRENT_USER);
}

// Load() passes the count plus one, so the settings file is written at every start.
void TSettings::SetUsedTimes(int value)
{
    if (value == m_usedTimes)
        return;
    m_usedTimes = value;
    Kept(m_ini.WriteInteger(section, QStringLiteral("UsedTimes"), value));
}

QString TSettings::BlanksToNbsp(const QString &text)
{
    // A copy is needed because replace() changes the string it is called on. A text that itself
    // contains "&nbsp;" does not survive the round trip: NbspToBlanks() turns it into a blank.
    QString t = text;
    return t.replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
}

QString TSettings::NbspToBlanks(const QString &text)
{
    QString t = text;
    return t.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
}
