// Files written on a full disk (a child process with a file-size limit, RunWithFileLimit) must keep
// every former file whole.
#include <gtest/gtest.h>

#include "store/ErrProcess.h"
#include "store/LBIniFile.h"
#include "store/platform/AtomicFile.h"
#include "store/platform/LBRegistry.h"
#include "support/FileLimit.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <functional>

namespace {

// The files of a folder, the error log aside.
QStringList filesIn(const QString &folder)
{
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    files.removeAll(QStringLiteral("LB4Log.txt"));
    return files;
}

class FullDiskTest : public ::testing::Test
{
protected:
    TempRoot root;
};

TEST_F(FullDiskTest, AnIniWritePastTheLimitKeepsTheFormerFile)
{
    const QString file = root.file(QStringLiteral("Program/Ledgerbay.ini"));
    TLBIniFile ini(file);
    ASSERT_TRUE(ini.WriteString(QStringLiteral("Ledgerbay"), QStringLiteral("ExitKind"), QStringLiteral("2")));
    const QByteArray former = TempRoot::readBytes(file);
    const QStringList beside = filesIn(root.file(QStringLiteral("Program")));

    EXPECT_EQ(RunWithFileLimit(rlim_t(former.size() + 10), [&] {
                  return TLBIniFile(file).WriteString(QStringLiteral("Ledgerbay"), QStringLiteral("IMEName"),
                                                      QString(200, QLatin1Char('x')));
              }).exitCode,
              0);
    EXPECT_EQ(TempRoot::readBytes(file), former);
    EXPECT_EQ(filesIn(root.file(QStringLiteral("Program"))), beside) << "a scratch file was left behind";
}

TEST_F(FullDiskTest, ARegistryWritePastTheLimitKeepsEveryValue)
{
    const QString file = root.file(QStringLiteral("Registry.ini"));
    TLBRegistry registry(file);
    ASSERT_TRUE(registry.OpenProductKey(TRootKey::HKEY_LOCAL_MACHINE));
    ASSERT_TRUE(registry.WriteString(QStringLiteral("InstallDir"), root.path()));
    ASSERT_TRUE(registry.WriteString(QStringLiteral("LBProjectVersion"), QStringLiteral("1.00")));
    const QByteArray former = TempRoot::readBytes(file);

    EXPECT_EQ(RunWithFileLimit(rlim_t(former.size() + 10), [&] {
                  TLBRegistry again(file);
                  again.OpenProductKey(TRootKey::HKEY_CURRENT_USER);
                  return again.WriteString(QStringLiteral("DefaultDB"), root.file(QStringLiteral("Data/我的家.tb1")));
              }).exitCode,
              0);
    EXPECT_EQ(TempRoot::readBytes(file), former);
    TLBRegistry check(file);
    check.OpenProductKey(TRootKey::HKEY_LOCAL_MACHINE);
    EXPECT_EQ(check.ReadString(QStringLiteral("InstallDir")), root.path());
}

TEST_F(FullDiskTest, ALogRecordThatDoesNotFitGoesToStderrAndTheLogStaysWhole)
{
    TErrProcess::WriteLog(QStringLiteral("第一条"));
    const QByteArray former = TempRoot::readBytes(TErrProcess::LogFileName());
    ASSERT_FALSE(former.isEmpty());

    const TChildResult child = RunWithFileLimit(rlim_t(former.size() + 20), [] {
        TErrProcess::WriteLog(QStringLiteral("磁盘已满时的一条很长的记录") + QString(100, QLatin1Char('x')));
        return false;
    });
    EXPECT_EQ(TempRoot::readBytes(TErrProcess::LogFileName()), former);
    EXPECT_TRUE(QString::fromLocal8Bit(child.stderrText).contains(QStringLiteral("磁盘已满时的一条很长的记录")));
}

// A file replaced on a full disk: by bytes, or by a writer that fills the scratch file itself and
// reports its failure with or without an error number.
TEST_F(FullDiskTest, AReplacementPastTheLimitKeepsTheFormerFileAndSaysTheDiskIsFull)
{
    const QString file = root.file(QStringLiteral("导出.txt"));
    TempRoot::writeBytes(file, QByteArray(1000, 'o'));
    const QString expected = QStringLiteral("文件“%1”无法写入：磁盘空间已满").arg(QDir::toNativeSeparators(file));
    const QStringList beside = filesIn(root.path());
    struct Case {
        const char *name;
        std::function<bool(TFileReplacement &)> write;
    };
    const Case cases[] = {
        {"bytes", [](TFileReplacement &r) { return r.Write(QByteArray(5000, 'n')) && r.Commit(); }},
        {"own writer", [](TFileReplacement &r) {
             if (!r.Begin())
                 return false;
             QFile out(r.ScratchName());
             const bool whole = out.open(QIODevice::WriteOnly) && out.write(QByteArray(5000, 'n')) == 5000 && out.flush();
             if (!whole) {
                 r.Abandon(EFBIG);
                 return false;
             }
             return r.Commit();
         }},
        // A writer that gives no cause: the probe of the folder finds it (it cannot write either).
        {"writer without a cause", [](TFileReplacement &r) {
             r.Begin();
             r.Abandon(0);
             return r.Commit();
         }},
    };
    for (const Case &c : cases) {
        const TChildResult child = RunWithFileLimit(2000, [&] {
            TFileReplacement replacement(file);
            const bool written = c.write(replacement);
            fputs(replacement.FailureText().toUtf8().constData(), stderr);
            return written;
        });
        EXPECT_EQ(child.exitCode, 0) << c.name;
        EXPECT_EQ(QString::fromUtf8(child.stderrText), expected) << c.name;
        EXPECT_EQ(TempRoot::readBytes(file), QByteArray(1000, 'o')) << c.name;
        EXPECT_EQ(filesIn(root.path()), beside) << c.name << ": a scratch file was left behind";
    }
    // Without a limit the same replacement goes through, and the file keeps its mode.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    TFileReplacement replacement(file);
    EXPECT_TRUE(replacement.Write("new") && replacement.Commit());
    EXPECT_EQ(TempRoot::readBytes(file), QByteArray("new"));
    EXPECT_EQ(QFile::permissions(file) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther), QFile::ReadGroup);
}

} // namespace
