// Files written on a full disk: a child process with a file-size limit (its writes past the limit
// fail with EFBIG, as on a full disk) must keep every former file whole.
#include <gtest/gtest.h>

#include "store/ErrProcess.h"
#include "store/LBIniFile.h"
#include "store/platform/LBRegistry.h"
#include "support/FileLimit.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The files of a folder, the error log aside.
QStringList filesIn(const QString &folder)
{
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // Left out so that a log record is not mistaken for a leftover scratch file.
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

    // The limit leaves ten bytes of room while the new value alone has 200 characters, so the
    // rewritten file cannot fit. The child's exit code carries the result of WriteString, and 0 is
    // what a failed write should give.
    EXPECT_EQ(runWithFileLimit(rlim_t(former.size() + 10), [&] {
                  return TLBIniFile(file).WriteString(QStringLiteral("Ledgerbay"), QStringLiteral("IMEName"),
                                                      QString(200, QLatin1Char('x')));
              }).exitCode,
              0);
    // Truncating the file and writing it anew would fail here, as the old bytes would be gone
    // before the limit was met.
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

    EXPECT_EQ(runWithFileLimit(rlim_t(former.size() + 10), [&] {
                  TLBRegistry again(file);
                  // Both roots are stored in the same file, so a failed write under one could
                  // destroy the values of the other.
                  again.OpenProductKey(TRootKey::HKEY_CURRENT_USER);
                  return again.WriteString(QStringLiteral("DefaultDB"), root.file(QStringLiteral("Data/我的家.tb1")));
              }).exitCode,
              0);
    EXPECT_EQ(TempRoot::readBytes(file), former);
    // A fresh object has to read the file itself, so nothing held by the first one can hide a
    // loss.
    TLBRegistry check(file);
    check.OpenProductKey(TRootKey::HKEY_LOCAL_MACHINE);
    EXPECT_EQ(check.ReadString(QStringLiteral("InstallDir")), root.path());
}

TEST_F(FullDiskTest, ALogRecordThatDoesNotFitGoesToStderrAndTheLogStaysWhole)
{
    TErrProcess::WriteLog(QStringLiteral("第一条"));
    const QByteArray former = TempRoot::readBytes(TErrProcess::LogFileName());
    ASSERT_FALSE(former.isEmpty());

    // The dashes at the head of a record already take 45 bytes, so 20 bytes of room cannot hold
    // it, and no part of it may remain in the log.
    const ChildResult child = runWithFileLimit(rlim_t(former.size() + 20), [] {
        TErrProcess::WriteLog(QStringLiteral("磁盘已满时的一条很长的记录") + QString(100, QLatin1Char('x')));
        // A fixed result, because this case judges the log and stderr and not the exit code.
        return false;
    });
    EXPECT_EQ(TempRoot::readBytes(TErrProcess::LogFileName()), former);
    EXPECT_TRUE(QString::fromLocal8Bit(child.stderrText).contains(QStringLiteral("磁盘已满时的一条很长的记录")));
}

} // namespace
