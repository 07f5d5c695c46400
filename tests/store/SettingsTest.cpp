/*
 * Checks what the program settings hold in memory, what they leave on disk and what a later start
 * makes of it. Each test works in its own temporary root, and building a TSettings object stands
 * for starting the program. Many tests therefore end one object's scope before making the next, or
 * plant values in the settings file or registry first. The results are read back both through
 * TSettings and directly from the stored files, since the two may differ on purpose. Some tests
 * also change environment variables to move the root or the shipped resources.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <unistd.h>

#include "store/Book.h"
#include "store/Clock.h"
#include "store/DBConnect.h"
#include "store/Settings.h"
#include "store/platform/Folders.h"
#include "support/OtherUser.h"
#include "support/RecordingUserInterface.h"
#include "support/TempRoot.h"

namespace {

// GoogleTest builds a new fixture for each test, so no test sees the root or the recorded boxes of
// another. The root is declared first and so exists before the other member, and it is destroyed
// last.
class SettingsTest : public ::testing::Test
{
protected:
    TempRoot root;
    RecordingUserInterface ui;

    static QString section() { return QString::fromLatin1(TSettings::Section); }
    // Opens the settings file by its path under the root, apart from any TSettings object, so a
    // test can plant a value before a start or see what was really written.
    TLBIniFile ini() const { return TLBIniFile(root.file(QStringLiteral("Program/Ledgerbay.ini"))); }
    // Gives the per-user part of the registry with the product key already open. Values read here
    // are in their stored form, for example "Backup", where TSettings answers with the full path.
    TLBRegistry currentUser() const
    {
        TLBRegistry r;
        r.OpenProductKey(TRootKey::HKEY_CURRENT_USER);
        return r;
    }
};

} // namespace

TEST_F(SettingsTest, FirstStartInAnEmptyRootLaysItOutAndSecondStartIsNoLongerTheFirst)
{
    {
        TSettings s;
        EXPECT_EQ(s.InstallDir(), QDir::cleanPath(root.path()));
        EXPECT_TRUE(s.IsFirstRun());
        EXPECT_EQ(s.UsedTimes(), 1);
        EXPECT_EQ(s.BackupPath(), root.file(QStringLiteral("Backup")));
        EXPECT_TRUE(QFileInfo(s.BackupPath()).isDir());
        // Kept relative to the user root.
        EXPECT_EQ(currentUser().ReadString(QStringLiteral("BackupPath")), QStringLiteral("Backup"));
        EXPECT_EQ(currentUser().ReadString(QStringLiteral("LBProjectVersion")), QStringLiteral("1.00"));
        // The shipped files were copied into the user root, so nothing was reported missing.
        EXPECT_TRUE(QFileInfo::exists(root.file(QStringLiteral("Data/blank4"))));
        EXPECT_TRUE(QFileInfo::exists(root.file(QStringLiteral("Program/Custom.ini"))));
        EXPECT_TRUE(ui.boxes.empty());
        EXPECT_FALSE(s.AboutVersionStr().isEmpty());
        EXPECT_EQ(s.GetDataPath(), root.file(QStringLiteral("Data/")));
    }
    TSettings again;
    EXPECT_FALSE(again.IsFirstRun());
    // The count kept by the first object was 1, and this second start adds one to it.
    EXPECT_EQ(again.UsedTimes(), 2);
}

TEST_F(SettingsTest, MissingShippedResourcesAreReportedOnce)
{
    const QByteArray resources = qgetenv("TALLYBOOK_RESOURCE_ROOT");
    // Points at a folder that does not exist, so none of the shipped files can be copied into the
    // root.
    qputenv("TALLYBOOK_RESOURCE_ROOT", root.file(QStringLiteral("no-resources")).toLocal8Bit());
    {
        TSettings s;
        // Files of both the Data and Program folders are lacking, yet the user gets one box and
        // not one for each file.
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_TRUE(ui.boxes[0].text.startsWith(QStringLiteral("错误编号：01202")));
    }
    qputenv("TALLYBOOK_RESOURCE_ROOT", resources);
}

TEST_F(SettingsTest, EveryShippedFileOfTheBuildTreeIsReadableByAnotherUser)
{
    const QByteArray rootPath = QFile::encodeName(QStringLiteral(TALLYBOOK_TEST_RESOURCE_ROOT));
    // X_OK on a folder asks whether it may be entered. The check runs as the other user, because
    // the answer for the current one says nothing about others.
    const std::optional<bool> rootOpen = otheruser::Run([&rootPath] { return ::access(rootPath.constData(), X_OK) == 0; });
    if (!rootOpen)
        GTEST_SKIP() << "the tests cannot act as another user";
    // A build tree below a folder that others may not enter (a private home) is closed to them
    // whatever the files allow: then the files' own modes are what the build decides.
    const auto othersMayRead = [&rootOpen](const QString &file) {
        // CanRead can be dereferenced without a check here: the test has already been skipped if
        // acting as another user is impossible.
        if (*rootOpen)
            return *otheruser::CanRead(file);
        return QFileInfo(file).permission(QFileDevice::ReadOther);
    };
    QDirIterator it(QStringLiteral(TALLYBOOK_TEST_RESOURCE_ROOT), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString file = it.next();
        EXPECT_TRUE(othersMayRead(file)) << file.toStdString();
        ++files;
    }
    // Guards against an empty or misplaced resource folder, for which the loop would check nothing
    // and pass.
    EXPECT_GT(files, 0);
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral(TALLYBOOK_TEST_RESOURCE_ROOT "/Data/例子账簿.tb1")));
}

TEST_F(SettingsTest, UsedTimesCountsEveryStartAndNeverBelowZero)
{
    // A negative or unreadable count is taken as 0 before this start is added, which gives 1; a
    // stored 3 becomes 4.
    const std::pair<const char *, int> cases[] = {{"-5", 1}, {"x", 1}, {"3", 4}};
    for (const auto &[stored, expected] : cases) {
        ini().WriteString(section(), QStringLiteral("UsedTimes"), QString::fromLatin1(stored));
        TSettings s;
        EXPECT_EQ(s.UsedTimes(), expected) << stored;
        EXPECT_EQ(ini().ReadInteger(section(), QStringLiteral("UsedTimes"), 0), expected);
    }
}

TEST_F(SettingsTest, DefaultBookIsStoredOnlyForBookFiles)
{
    TSettings s;
    // The extension decides, without regard to case, so ".TB1" is stored. A backup ending in
    // ".tb1k" is not, although its name contains ".tb1".
    const std::pair<const char *, bool> cases[] = {
        {"/b/home.TB1", true}, {"/b/old.lb4", true}, {"/b/home_2006-01-01.tb1k", false}, {"/b/notes.txt", false}};
    for (const auto &[path, written] : cases) {
        // Puts a known value back for each path, so that an unwritten one is told apart from a
        // value left by the previous round.
        currentUser().WriteString(QStringLiteral("DefaultDB"), QStringLiteral("before"));
        s.SetDefaultDB(QString::fromLatin1(path));
        // The running program uses the path in every case; what differs is whether the next start
        // will find it.
        EXPECT_EQ(s.DefaultDB(), QString::fromLatin1(path));
        EXPECT_EQ(currentUser().ReadString(QStringLiteral("DefaultDB")),
                  written ? QString::fromLatin1(path) : QStringLiteral("before")) << path;
    }
}

TEST_F(SettingsTest, InputMethodNameKeepsItsBlanks)
{
    {
        TSettings s;
        s.SetIMEName(QStringLiteral("Chinese (Simplified) - Pinyin"));
    }
    // Read straight from the file: the blanks are stored as "&nbsp;" and turned back when the
    // settings are loaded.
    EXPECT_EQ(ini().ReadStringNoDef(section(), QStringLiteral("IMEName")),
              QStringLiteral("Chinese&nbsp;(Simplified)&nbsp;-&nbsp;Pinyin"));
    TSettings again;
    EXPECT_EQ(again.IMEName(), QStringLiteral("Chinese (Simplified) - Pinyin"));
}

TEST_F(SettingsTest, SchemeFileResolvesToTheSettingsFileUnlessTheSchemeNamesItself)
{
    struct Case { const char *setting; const char *schemeName; bool ownFile; };
    // A null name means that the scheme file is not created at all, while "" and blanks create it
    // with a name that counts as none. Just the last case, with a real name, makes the scheme file
    // its own source.
    const Case cases[] = {{"", nullptr, false}, {"Missing.ini", nullptr, false}, {"Blue.ini", "", false},
                          {"Blue.ini", "   ", false}, {"Blue.ini", "蓝色", true}};
    for (const Case &c : cases) {
        const QString scheme = root.file(QStringLiteral("Program/Blue.ini"));
        // The root is shared by all the cases, so a file left by the previous one would hide the
        // effect of a missing file.
        QFile::remove(scheme);
        if (c.schemeName)
            TLBIniFile(scheme).WriteString(QStringLiteral("ColorScheme"), QStringLiteral("SchemeName"),
                                           QString::fromUtf8(c.schemeName));
        ini().WriteString(section(), QStringLiteral("SchemeFile"), QString::fromLatin1(c.setting));
        TSettings s;
        EXPECT_EQ(s.SchemeFile(), c.ownFile ? scheme : s.GetSettingsFile()) << c.setting;
    }
}

TEST_F(SettingsTest, VanishedBackupFolderFallsBackForThisRunOnly)
{
    // This folder is not created by the test, so at the second start the stored path leads
    // nowhere.
    const QString gone = root.file(QStringLiteral("old-backups"));
    {
        TSettings s;
        s.SetBackupPath(gone);
    }
    TSettings s;
    EXPECT_EQ(s.BackupPath(), root.file(QStringLiteral("Backup")));
    // The fallback is not written back. The user's choice stays in the registry and can apply
    // again once the folder is there.
    EXPECT_EQ(currentUser().ReadString(QStringLiteral("BackupPath")), QStringLiteral("old-backups"));
}

TEST_F(SettingsTest, OptionsWriteThroughAndAdvertisementLinkMustBeAWebAddress)
{
    {
        TSettings s;
        EXPECT_EQ(s.ExitKind(), 2);
        EXPECT_EQ(s.ReserveBakFileNum(), 10);
        EXPECT_TRUE(s.DelConf());
        // Without a stored date the last fetch counts as 365 days ago.
        EXPECT_EQ(s.LastGetAdDate(), Clock::todayValue() - 365);
        s.SetExitKind(0);
        s.SetDelConf(false);
        s.SetADHrefUrl(QStringLiteral("https://example.org/ad"));
        // A file address is ignored and does not clear the link: the one set just before stays,
        // here and after the restart.
        s.SetADHrefUrl(QStringLiteral("file:///etc/passwd"));
        EXPECT_EQ(s.ADHrefUrl(), QStringLiteral("https://example.org/ad"));
    }
    TSettings s;
    EXPECT_EQ(s.ExitKind(), 0);
    EXPECT_FALSE(s.DelConf());
    EXPECT_EQ(s.ADHrefUrl(), QStringLiteral("https://example.org/ad"));
    // Thirty-two hex digits and four hyphens, without braces. The next line checks that asking
    // again does not make a new id.
    EXPECT_EQ(s.GetUserGuid().size(), 36);
    EXPECT_EQ(s.GetUserGuid(), s.GetUserGuid());
}

TEST_F(SettingsTest, AStoredInstallFolderElsewhereDoesNotRedirectTheProgram)
{
    TempRoot original;
    const QString elsewhere = original.path();
    {
        // Names the registry file of this root explicitly, so the foreign folder is planted where
        // the settings will read it.
        TLBRegistry machine(root.file(QStringLiteral("Registry.ini")));
        machine.OpenProductKey(TRootKey::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(machine.WriteString(QStringLiteral("InstallDir"), elsewhere));
    }
    // The copy of a root: its own TALLYBOOK_HOME, the original's folder in its registry file.
    qputenv("TALLYBOOK_HOME", root.path().toLocal8Bit());
    TSettings s;
    EXPECT_EQ(s.InstallDir(), QDir::cleanPath(root.path()));
    EXPECT_EQ(s.GetSettingsFile(), root.file(QStringLiteral("Program/Ledgerbay.ini")));
    EXPECT_EQ(s.BackupPath(), root.file(QStringLiteral("Backup")));
    // Not even an empty folder may appear in the other root, as that would show the stored path
    // had been used for a while.
    for (const char *written : {"Program/Ledgerbay.ini", "Data", "Backup"})
        EXPECT_FALSE(QFileInfo::exists(PathJoin(elsewhere, QLatin1String(written)))) << written;
    TLBRegistry machine;
    machine.OpenProductKey(TRootKey::HKEY_LOCAL_MACHINE);
    // The start also corrects the stored value, so the foreign folder does not linger for the next
    // reader.
    EXPECT_EQ(machine.ReadString(QStringLiteral("InstallDir")), QDir::cleanPath(root.path()));
}

namespace {

// Every file below a folder with the digest of its bytes.
QMap<QString, QByteArray> checksums(const QString &folder)
{
    // Keyed by the path relative to the folder, so comparing two maps shows added, removed and
    // changed files alike. The digest serves to notice a difference and nothing more.
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        out.insert(QDir(folder).relativeFilePath(f), QCryptographicHash::hash(TempRoot::readBytes(f), QCryptographicHash::Md5));
    }
    return out;
}

} // namespace

TEST_F(SettingsTest, ACopiedRootKeepsItsBooksAndBackupsToItself)
{
    const QString original = root.path();
    {
        TSettings s;
        ASSERT_TRUE(TBook(s.DBConnect()).CreateBook(QStringLiteral("我的家")));
        s.SetDefaultDB(s.GetDataPath() + QStringLiteral("我的家.tb1"));
        EXPECT_EQ(currentUser().ReadString(QStringLiteral("DefaultDB")), QStringLiteral("Data/我的家.tb1"));
        EXPECT_EQ(currentUser().ReadString(QStringLiteral("BackupPath")), QStringLiteral("Backup"));
        // A book outside the root keeps its full path.
        s.SetDefaultDB(QStringLiteral("/srv/books/外面.tb1"));
        EXPECT_EQ(currentUser().ReadString(QStringLiteral("DefaultDB")), QStringLiteral("/srv/books/外面.tb1"));
        s.SetDefaultDB(s.GetDataPath() + QStringLiteral("我的家.tb1"));
    }
    // The form an earlier release kept: full paths into the original root.
    {
        TLBRegistry r = currentUser();
        // Overwrites the relative "Backup" with a full path, so the copy starts with one setting
        // in each form: a relative default book and an absolute backup folder.
        r.WriteString(QStringLiteral("BackupPath"), original + QStringLiteral("/Backup"));
    }
    QTemporaryDir copyParent;
    const QString copy = copyParent.path() + QStringLiteral("/copy");
    // The -a option copies the whole tree with its modes, times and links, hidden files included.
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), original, copy}), 0);
    // Taken after the copy was made and before the program starts in it, so any later difference
    // comes from that start.
    const QMap<QString, QByteArray> before = checksums(original);

    const QByteArray home = qgetenv("TALLYBOOK_HOME");
    qputenv("TALLYBOOK_HOME", QFile::encodeName(copy));
    {
        TSettings s;
        // The stored "Data/我的家.tb1" is resolved against the root in use, which is now the copy.
        EXPECT_EQ(s.DefaultDB(), copy + QStringLiteral("/Data/我的家.tb1"));
        // The full path led into the original root, which still exists. Using it as it stands
        // would put the copy's backups there.
        EXPECT_EQ(s.BackupPath(), copy + QStringLiteral("/Backup"));
        TBook book(s.DBConnect());
        // Makes a real backup, since wrong paths would show up as writes and not just as wrong
        // strings.
        EXPECT_TRUE(book.BackupBook(s.DefaultDB(), QString(), true));
    }
    qputenv("TALLYBOOK_HOME", home);
    EXPECT_EQ(checksums(original), before) << "the copy wrote into the original root";
}

TEST_F(SettingsTest, SettingsThatCannotBeKeptAreSaidOnce)
{
    { TSettings first; }
    // Nothing can be written in the settings file's place.
    QFile::remove(root.file(QStringLiteral("Program/Ledgerbay.ini")));
    // A folder in the file's place makes every write fail even for a privileged user, whom
    // read-only mode bits would not stop.
    ASSERT_TRUE(QDir().mkpath(root.file(QStringLiteral("Program/Ledgerbay.ini"))));
    // Drops whatever was recorded so far, so the count below starts with the second object.
    ui.boxes.clear();
    TSettings s;
    s.SetExitKind(1);
    s.SetDelConf(false);
    // Two options were changed and neither could be saved, but the user is told once.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.startsWith(QStringLiteral("错误编号：01204"))) << ui.boxes[0].text.toStdString();
    EXPECT_TRUE(ui.boxes[0].text.contains(QStringLiteral("设置无法保存")));
    EXPECT_EQ(s.ExitKind(), 1) << "the setting holds for this run";
}
