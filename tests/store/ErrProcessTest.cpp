/*
 * Checks what TErrProcess adds to its log, down to the bytes. The fixture stops the clock and
 * gives each case its own home folder, so the head of a record is a constant and whole records can
 * be compared.
 */
#include <gtest/gtest.h>

#include "store/Clock.h"
#include "store/ErrProcess.h"
#include "store/Exception.h"
#include "support/TempRoot.h"

namespace {

class ErrProcessTest : public ::testing::Test
{
protected:
    TempRoot root;
    void SetUp() override { Clock::setFixed(QDateTime(QDate(2005, 5, 10), QTime(14, 3, 7))); }
    // The fixed time is static state and would otherwise carry over into later cases.
    void TearDown() override { Clock::reset(); }
    QByteArray log() const { return TempRoot::readBytes(TErrProcess::LogFileName()); }
};

// The literal is split before 2005 because a hex escape takes in all hex digits that follow it.
const QByteArray head = QByteArray("\r\n") + QByteArray(45, '-') + "\r\n"
                        "\xCA\xB1\xBC\xE4\xA3\xBA" "2005-05-10 14:03:07\r\n"; // 时间：

} // namespace

TEST_F(ErrProcessTest, RecordsAreAppendedByteExactInGbkWithCrLf)
{
    TErrProcess::WriteLog(QStringLiteral("保存失败"));
    TErrProcess::WriteException(QStringLiteral("no such table: X"), QStringLiteral("ESqlError"),
                                QStringLiteral("select * from X where ID=?"));
    const QByteArray expected = head + "\xB4\xED\xCE\xF3\xD0\xC5\xCF\xA2\xA3\xBA" "\xB1\xA3\xB4\xE6\xCA\xA7\xB0\xDC\r\n"
                                + head + "\xB4\xED\xCE\xF3\xD0\xC5\xCF\xA2\xA3\xBA" "no such table: X\r\n"
                                "\xB4\xED\xCE\xF3\xB6\xD4\xCF\xF3\xA3\xBA" "ESqlError\r\n"
                                "\r\n"
                                "\xB5\xF7\xCA\xD4\xD0\xC5\xCF\xA2\xA3\xBA" "select * from X where ID=?\r\n";
    EXPECT_EQ(log(), expected);
}

TEST_F(ErrProcessTest, WriteExceptionWithoutAnExceptionWritesTheOneBeingHandledOrNothing)
{
    TErrProcess::WriteException(nullptr, QStringLiteral("debug"));
    EXPECT_TRUE(log().isEmpty());
    try {
        throw ESqlError(QStringLiteral("disk I/O error"));
    } catch (...) {
        // Must stay inside the handler: C++ has a current exception only while one is being
        // handled.
        TErrProcess::WriteException(nullptr, QStringLiteral("update T set A=?"));
    }
    EXPECT_TRUE(log().contains("ESqlError\r\n"));
    EXPECT_TRUE(log().contains("disk I/O error"));
}

TEST_F(ErrProcessTest, AnUnwritableLogNeverThrows)
{
    // Folders cannot be created under /proc, even by root.
    qputenv("TALLYBOOK_HOME", QByteArray("/proc/tallybook-unwritable"));
    EXPECT_NO_THROW(TErrProcess::WriteLog(QStringLiteral("x")));
    // The variable belongs to the whole process, so it is pointed back at the temporary folder.
    qputenv("TALLYBOOK_HOME", root.path().toLocal8Bit());
}
