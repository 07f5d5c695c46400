/*
 * Checks both outcomes of ReplaceFileAtomically: after a success the target holds the source's
 * bytes and the source name is gone, after a failure there is an error text and both sides keep
 * their contents.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "store/platform/AtomicFile.h"
#include "support/TempRoot.h"

TEST(AtomicFile, ReplacesInOneStepOrLeavesBothFilesAsTheyWere)
{
    TempRoot root;
    const QString source = root.file(QStringLiteral("new.tb1")), target = root.file(QStringLiteral("book.tb1"));
    TempRoot::writeBytes(source, "new content");
    TempRoot::writeBytes(target, "old content");
    ASSERT_TRUE(ReplaceFileAtomically(source, target));
    EXPECT_EQ(TempRoot::readBytes(target), QByteArray("new content"));
    EXPECT_FALSE(QFileInfo::exists(source));

    // A rename that the system refuses (the target is a folder that holds a file).
    const QString folder = root.file(QStringLiteral("busy"));
    QDir().mkpath(folder);
    TempRoot::writeBytes(folder + QStringLiteral("/inside"), "x");
    // The first replacement used the source up, so it has to be written again for the refused one.
    TempRoot::writeBytes(source, "newer content");
    QString error;
    EXPECT_FALSE(ReplaceFileAtomically(source, folder, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(TempRoot::readBytes(source), QByteArray("newer content"));
    EXPECT_EQ(TempRoot::readBytes(folder + QStringLiteral("/inside")), QByteArray("x"));
}
