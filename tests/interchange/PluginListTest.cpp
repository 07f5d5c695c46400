#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "controls/ControlUtils.h"
#include "controls/ProgressUnit.h"
#include "interchange/PlugInOptUT.h"
#include "interchange/PluginProcess.h"
#include "store/ErrProcess.h"
#include "store/GbkText.h"
#include "store/Settings.h"
#include "support/TempRoot.h"

namespace {

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

class PluginListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = root.file(QStringLiteral("plugin"));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile(folder).setPermissions(OwnerOnly | QFileDevice::ExeOwner);
        scratch = root.file(QStringLiteral("scratch"));
        ASSERT_TRUE(QDir().mkpath(scratch));
        TPluginProcess::ScratchFolder = scratch;
        // The test plug-ins answer their identity at once: on a loaded machine their hosts get the
        // time they need to start, so that no plug-in is taken as hung.
        TPluginProcess::IdentityTimeoutMs = 10 * 60 * 1000;
    }
    void TearDown() override
    {
        TPluginProcess::IdentityTimeoutMs = identityTimeoutMs;
        TPluginProcess::ScratchFolder.clear();
    }

    // The programs in which the test plug-ins' code ran, one line per load.
    QStringList loads() const
    {
        return QString::fromLocal8Bit(TempRoot::readBytes(QDir(scratch).filePath(QStringLiteral("loads.txt"))))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    const int identityTimeoutMs = TPluginProcess::IdentityTimeoutMs;

    QString place(const char *builtPlugin, const QString &name, QFileDevice::Permissions mode = OwnerOnly)
    {
        const QString target = QDir(folder).filePath(name);
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(QString::fromLocal8Bit(builtPlugin), target));
        QFile(target).setPermissions(mode);
        return target;
    }

    TempRoot root;
    QString folder, scratch;
};

const QString Host = QStringLiteral("tallybook-pluginhost");

TEST_F(PluginListTest, ListsThePluginsOfTheFolderWithTheirIdentity)
{
    const QString path = place(TEST_PLUGIN1, QStringLiteral("bank.so"));
    TPluginList list(folder);
    ASSERT_EQ(list.GetCount(), 1);
    const TPlugin *plugin = list.GetItem(0);
    EXPECT_EQ(plugin->Name, QStringLiteral("测试银行"));
    EXPECT_EQ(plugin->ID, 7);
    EXPECT_EQ(plugin->Type, 3);
    EXPECT_DOUBLE_EQ(plugin->Ver, 1.5);
    EXPECT_EQ(plugin->FileName, path);
    EXPECT_EQ(list.GetItem(1), nullptr);
    EXPECT_EQ(list.GetItem(-1), nullptr);
    EXPECT_EQ(list.NameOfID(7), QStringLiteral("测试银行"));
    EXPECT_EQ(list.NameOfID(99), QStringLiteral("未知"));
    EXPECT_EQ(list.IndexOfID(99), -1);
}

TEST_F(PluginListTest, FilesThatAreNoPluginsAreLeftOutSilently)
{
    place(TEST_PLUGIN3, QStringLiteral("notype.so")); // lacks GetPluginType
    TempRoot::writeBytes(QDir(folder).filePath(QStringLiteral("x.so")), "not a shared object\n");
    QFile(QDir(folder).filePath(QStringLiteral("x.so"))).setPermissions(OwnerOnly);
    place(TEST_PLUGIN1, QStringLiteral("bank.dll")); // not the mask
    EXPECT_EQ(TPluginList(folder).GetCount(), 0);
}

TEST_F(PluginListTest, ASharedObjectWithoutTheIdentityFunctionsNeverRuns)
{
    place(TEST_PLUGIN3, QStringLiteral("notype.so"));
    EXPECT_EQ(TPluginList(folder).GetCount(), 0);
    EXPECT_EQ(loads(), QStringList()) << "its constructor ran";
    place(TEST_PLUGIN1, QStringLiteral("bank.so"));
    EXPECT_EQ(TPluginList(folder).GetCount(), 1);
    EXPECT_EQ(loads(), QStringList{Host});
}

// The program holds the key and the open book: a plug-in's code (here its constructor, which notes
// the program it runs in) runs only in the plug-in host, however the plug-ins are listed.
TEST_F(PluginListTest, NoPluginCodeRunsInTheProgramWhenPluginsAreListed)
{
    // The test program's own TMPDIR names the scratch folder too, so that a load here would be noted.
    const QByteArray ownTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(scratch));
    const QString path = place(TEST_PLUGIN1, QStringLiteral("bank.so"));
    place(TEST_PLUGIN4, QStringLiteral("bank4.so"));
    EXPECT_EQ(TPluginList(folder).GetCount(), 2);
    TPlugin probed;
    place(TEST_PLUGIN2, QStringLiteral("bank.so")); // changed: asked again
    EXPECT_TRUE(TPluginList::ProbePlugin(path, probed));
    EXPECT_EQ(probed.Name, QStringLiteral("另一银行"));
    if (ownTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", ownTemp);
    EXPECT_EQ(loads(), QStringList({Host, Host, Host}));
}

// A file whose identity functions take the host down is left out; the others are listed all the same.
TEST_F(PluginListTest, AFileThatCrashesTheListingIsLeftOut)
{
    place(TEST_PLUGIN1, QStringLiteral("a_bank.so"));
    place(TEST_PLUGIN11, QStringLiteral("b_crash.so"));
    place(TEST_PLUGIN4, QStringLiteral("c_bank4.so"));
    TPluginList list(folder);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetItem(0)->ID, 7);
    EXPECT_EQ(list.GetItem(1)->ID, 4);
    EXPECT_EQ(list.IndexOfID(21), -1);
    // A run of its own for each of the three; then nothing more.
    EXPECT_EQ(loads(), QStringList({Host, Host, Host}));
    list.Refresh();
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(loads().size(), 3);
}

TEST_F(PluginListTest, TheFirstByFileNameWinsAnId)
{
    place(TEST_PLUGIN1, QStringLiteral("b_test.so"));
    place(TEST_PLUGIN2, QStringLiteral("a_other.so"));
    TPluginList list(folder);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetItem(0)->Name, QStringLiteral("另一银行"));
    EXPECT_EQ(list.IndexOfID(7), 0);
    EXPECT_EQ(list.NameOfID(7), QStringLiteral("另一银行"));
}

TEST_F(PluginListTest, AMissingOrEmptyFolderGivesAnEmptyList)
{
    EXPECT_EQ(TPluginList(folder).GetCount(), 0);
    EXPECT_EQ(TPluginList(root.file(QStringLiteral("nowhere"))).GetCount(), 0);
}

TEST_F(PluginListTest, TheSettingsFolderIsTheUserRootsPluginFolder)
{
    TSettings settings;
    EXPECT_EQ(TPluginList().Folder(), Settings().GetPluginPath());
    EXPECT_EQ(TPluginList().Mask(), QStringLiteral("*.so"));
}

// Loading runs the file's code: only what the user alone may change is loaded.
TEST_F(PluginListTest, FilesOrFoldersOthersMayWriteAreNotLoaded)
{
    const QString path = place(TEST_PLUGIN1, QStringLiteral("bank.so"), OwnerOnly | QFileDevice::WriteGroup);
    EXPECT_EQ(TPluginList(folder).GetCount(), 0);
    QFile(path).setPermissions(OwnerOnly | QFileDevice::WriteOther);
    EXPECT_EQ(TPluginList(folder).GetCount(), 0);

    QFile(path).setPermissions(OwnerOnly);
    QFile(folder).setPermissions(OwnerOnly | QFileDevice::ExeOwner | QFileDevice::WriteOther | QFileDevice::ExeOther);
    EXPECT_EQ(TPluginList(folder).GetCount(), 0);
    QFile(folder).setPermissions(OwnerOnly | QFileDevice::ExeOwner);
    EXPECT_EQ(TPluginList(folder).GetCount(), 1);
}

TEST_F(PluginListTest, AFolderAboveThatOthersMayChangeStopsTheLoad)
{
    // plugin folder below a folder everybody may write (and not sticky): its entry could be swapped.
    const QString open = root.file(QStringLiteral("open"));
    const QString inner = open + QStringLiteral("/plugin");
    ASSERT_TRUE(QDir().mkpath(inner));
    QFile(inner).setPermissions(OwnerOnly | QFileDevice::ExeOwner);
    const QString path = inner + QStringLiteral("/bank.so");
    ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(TEST_PLUGIN1), path));
    QFile(path).setPermissions(OwnerOnly);
    const QFileDevice::Permissions everybody = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                             | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QFile(open).setPermissions(everybody);
    EXPECT_EQ(TPluginList(inner).GetCount(), 0);
    EXPECT_FALSE(IsTrustedPluginPath(path));
    // With the sticky bit nobody but the owner may rename or remove the folder's entries.
    ::chmod(QFile::encodeName(open).constData(), 01777);
    EXPECT_EQ(TPluginList(inner).GetCount(), 1);
    QFile(open).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(TPluginList(inner).GetCount(), 1);
    TPlugin missing;
    EXPECT_FALSE(TPluginList::ProbePlugin(QDir(folder).filePath(QStringLiteral("missing.so")), missing));
}

TEST_F(PluginListTest, ALinkIntoTheFolderIsNotLoaded)
{
    const QString elsewhere = place(TEST_PLUGIN1, QStringLiteral("real.txt"));
    ASSERT_TRUE(QFile::link(elsewhere, QDir(folder).filePath(QStringLiteral("link.so"))));
    EXPECT_EQ(TPluginList(folder).GetCount(), 0);
    EXPECT_FALSE(IsTrustedPluginPath(QDir(folder).filePath(QStringLiteral("link.so"))));
    EXPECT_TRUE(IsTrustedPluginPath(elsewhere));
}

// An unchanged file is not loaded again, by the next scan or by another list; a replaced one is.
TEST_F(PluginListTest, IdentitiesAreRememberedUntilTheFileChanges)
{
    place(TEST_PLUGIN1, QStringLiteral("cached.so"));
    TPluginList list(folder);
    list.Refresh();
    ASSERT_EQ(TPluginList(folder).GetCount(), 1);
    EXPECT_EQ(loads(), QStringList{Host});

    place(TEST_PLUGIN2, QStringLiteral("cached.so"));
    list.Refresh();
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetItem(0)->Name, QStringLiteral("另一银行"));
    EXPECT_EQ(loads(), QStringList({Host, Host}));

    // Changed in place, the same size, with its modification time set back: the change time tells.
    const QString path = QDir(folder).filePath(QStringLiteral("cached.so"));
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const QByteArray otherName = "\xc1\xed\xd2\xbb\xd2\xf8\xd0\xd0", ownName = "\xb2\xe2\xca\xd4\xd2\xf8\xd0\xd0";
    ASSERT_GE(bytes.indexOf(otherName), 0);
    bytes.replace(otherName, ownName);
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(bytes), before.st_size);
    file.close();
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    list.Refresh();
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetItem(0)->Name, QStringLiteral("测试银行"));
    EXPECT_EQ(loads(), QStringList({Host, Host, Host}));
}

// The window's thread as the user meets it: a timer beats every millisecond, and the longest gap
// between two beats is the longest the window went without answering. Each beat also notes what
// the progress pop-up shows.
class WindowWatch
{
public:
    WindowWatch()
    {
        m_beat.setTimerType(Qt::PreciseTimer);
        m_beat.setInterval(1);
        QObject::connect(&m_beat, &QTimer::timeout, [this] { Beat(); });
        m_clock.start();
        m_beat.start();
    }
    qint64 LongestGapMs() const { return m_longest; }
    const QString &NoteShown() const { return m_note; }

private:
    void Beat()
    {
        m_longest = std::max(m_longest, m_clock.restart());
        if (ProgressForm() && ProgressForm()->isVisible() && m_note.isEmpty())
            m_note = ProgressForm()->RzPanel1->text().trimmed();
    }
    QTimer m_beat;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
    QString m_note;
};

// A file whose code never returns from loading holds no window: the host's wait turns the event
// loop with a note on the screen, the host is killed at the time-out and the file is named in the
// log. The hang is kept with the user's files by the file's content: no later list asks again, not
// after a start either (the run remembers no answer of a host that hung: a later list has only what
// the user root keeps), nor when the file got a new change time (its mode set again, as a plug-in
// may do to its own file).
TEST_F(PluginListTest, AFileThatHangsItsHostHoldsNoWindowAndIsAskedOnce)
{
    TPluginProcess::IdentityTimeoutMs = 2000;
    const QString hung = place(TEST_PLUGIN13, QStringLiteral("hung.so"));
    const QString timedOut = QStringLiteral("联网插件“%1”在 2 秒内没有答出它的名称和编号，已被终止。").arg(hung);
    const auto timeOutsLogged = [&] {
        return gbk::decode(TempRoot::readBytes(TErrProcess::LogFileName())).count(timedOut);
    };
    // The program's window, in the program's font, and the progress pop-up have painted once before:
    // what the watch times is the wait, not the first paint of a kind of window.
    QLabel window(QStringLiteral("账簿文件"));
    window.setFont(ProgramFont());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ShowWaitNote(QStringLiteral("账簿文件"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ProgressForm()));
    CloseProgress();
    {
        const WindowWatch watch;
        EXPECT_EQ(TPluginList(folder).GetCount(), 0);
        EXPECT_LT(watch.LongestGapMs(), 100);
        EXPECT_EQ(watch.NoteShown(), QStringLiteral("正在读取联网插件“hung.so”的名称和编号，请稍候……"));
    }
    EXPECT_EQ(ProgressForm(), nullptr) << "the note closes with the wait";
    EXPECT_EQ(timeOutsLogged(), 1);
    const qsizetype asked = loads().size();

    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(hung).constData(), &before), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(hung).constData(), before.st_mode & 07777), 0);
    EXPECT_EQ(TPluginList(folder).GetCount(), 0);
    EXPECT_EQ(timeOutsLogged(), 1);
    EXPECT_EQ(loads().size(), asked);
}

} // namespace
