// The cash-flow report's rows in their scratch file: every row read back as it was written, from
// any block in any order, and a folder that takes no file refused with the cause.
#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "reports/CapitalRows.h"
#include "support/ScratchFiles.h"

namespace {

// A row whose every field tells its number.
TCapitalRow numbered(int i)
{
    TCapitalRow row;
    row.AcctID = i;
    row.TransObjectID = i + 1;
    row.TransType = i % 53;
    row.AcctType = i % 13;
    row.AcctCurrType = i + 2;
    row.CategoryID = i + 3;
    row.Day = 2460000 + i;
    row.Amount = Currency::fromRaw(qint64(i) * 10000 - 7);
    row.AcctLocalAmount = Currency::fromRaw(-qint64(i));
    row.GroupIn = Currency::fromRaw(qint64(i) << 20);
    row.GroupOut = Currency::fromRaw(qint64(i) * 3);
    return row;
}

void expectNumbered(const TCapitalRow &row, int i)
{
    const TCapitalRow expected = numbered(i);
    EXPECT_EQ(row.AcctID, expected.AcctID);
    EXPECT_EQ(row.TransObjectID, expected.TransObjectID);
    EXPECT_EQ(row.TransType, expected.TransType);
    EXPECT_EQ(row.AcctType, expected.AcctType);
    EXPECT_EQ(row.AcctCurrType, expected.AcctCurrType);
    EXPECT_EQ(row.CategoryID, expected.CategoryID);
    EXPECT_EQ(row.Day, expected.Day);
    EXPECT_EQ(row.Amount.raw(), expected.Amount.raw());
    EXPECT_EQ(row.AcctLocalAmount.raw(), expected.AcctLocalAmount.raw());
    EXPECT_EQ(row.GroupIn.raw(), expected.GroupIn.raw());
    EXPECT_EQ(row.GroupOut.raw(), expected.GroupOut.raw());
}

} // namespace

TEST(CapitalRowsTest, EveryRowReadsBackFromAnyBlockAndTheFileIsNeverInTheFolder)
{
    QTemporaryDir folder;
    const TempFolderAt temp(folder.path());
    // Two whole blocks and part of a third.
    const int count = int(2 * TCapitalRowFile::BlockRows + 77);
    {
        TCapitalRowFile rows;
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(rows.Append(numbered(i)));
        ASSERT_TRUE(rows.Finish());
        EXPECT_EQ(rows.size(), size_t(count));
        EXPECT_EQ(OpenScratchFiles(folder.path(), TCapitalRowFile::NamePrefix), 1);
        EXPECT_TRUE(QDir(folder.path()).isEmpty());
        // Backwards, across the blocks, and more blocks than are kept.
        for (int i : {count - 1, 0, int(TCapitalRowFile::BlockRows), count - 78, 5, count - 1, 1000, 3})
            expectNumbered(rows[size_t(i)], i);
        for (int i = count - 1; i >= 0; --i)
            ASSERT_EQ(rows[size_t(i)].AcctID, i);
    }
    EXPECT_EQ(OpenScratchFiles(folder.path(), TCapitalRowFile::NamePrefix), 0);
}

// The file is made without a name: not even a kill between its making and its first rows can leave
// it in the folder, for no name ever appears there.
TEST(CapitalRowsTest, NoNameEverAppearsInTheFolder)
{
    QTemporaryDir folder;
    const TempFolderAt temp(folder.path());
    const QByteArray path = QFile::encodeName(folder.path());
    const int probe = ::open(path.constData(), O_TMPFILE | O_RDWR, 0600);
    if (probe < 0)
        GTEST_SKIP() << "the temporary folder's file system makes no file without a name";
    ::close(probe);
    const int names = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(names, 0);
    ASSERT_GE(::inotify_add_watch(names, path.constData(), IN_CREATE | IN_MOVED_TO), 0);
    {
        TCapitalRowFile rows;
        const int count = int(TCapitalRowFile::BlockRows) + 3;
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(rows.Append(numbered(i)));
        ASSERT_TRUE(rows.Finish());
        EXPECT_EQ(OpenScratchFiles(folder.path(), TCapitalRowFile::NamePrefix), 1);
        expectNumbered(rows[size_t(count - 1)], count - 1);
    }
    char events[4096];
    errno = 0;
    EXPECT_EQ(::read(names, events, sizeof events), -1) << "a name appeared in the folder";
    EXPECT_EQ(errno, EAGAIN);
    ::close(names);
    EXPECT_EQ(OpenScratchFiles(folder.path(), TCapitalRowFile::NamePrefix), 0);
}

TEST(CapitalRowsTest, NoRowsMakeNoFile)
{
    QTemporaryDir folder;
    const TempFolderAt temp(folder.path());
    TCapitalRowFile rows;
    EXPECT_TRUE(rows.Finish());
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(OpenScratchFiles(folder.path(), TCapitalRowFile::NamePrefix), 0);
}

TEST(CapitalRowsTest, AFolderThatTakesNoFileIsRefusedWithItsCause)
{
    QTemporaryDir root;
    const QString missing = root.filePath(QStringLiteral("没有"));
    const TempFolderAt temp(missing);
    TCapitalRowFile rows;
    ASSERT_TRUE(rows.Append(numbered(1)));
    EXPECT_FALSE(rows.Finish());
    EXPECT_TRUE(rows.Error().startsWith(QStringLiteral("文件“%1").arg(QDir::toNativeSeparators(missing)))) << rows.Error().toStdString();
    EXPECT_TRUE(rows.Error().contains(QStringLiteral("无法写入"))) << rows.Error().toStdString();
    EXPECT_FALSE(rows.Append(numbered(2)));
}
