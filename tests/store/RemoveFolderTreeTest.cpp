// A folder tree is removed whole whatever rights were taken from its folders and files, without
// following its links; what stays is named with its cause.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/platform/Folders.h"
#include "support/TempRoot.h"
#include "support/WithoutPrivileges.h"

namespace {

// The POSIX calls take bytes in the file system's encoding. The array is a temporary, so
// constData() may be used within the same statement but not kept.
QByteArray nameOf(const QString &path) { return QFile::encodeName(path); }

} // namespace

TEST(RemoveFolderTree, RemovesEveryFolderAndFileWhateverTheirRights)
{
    TempRoot root;
    const QString outside = root.file(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    TempRoot::writeBytes(outside + QStringLiteral("/keep.txt"), "keep");
    const QString tree = root.file(QStringLiteral("tree"));
    ASSERT_TRUE(QDir().mkpath(tree + QStringLiteral("/locked/inner/deeper")));
    TempRoot::writeBytes(tree + QStringLiteral("/locked/inner/note.txt"), "note");
    TempRoot::writeBytes(tree + QStringLiteral("/plain.txt"), "plain");
    // One link sits at the top of the tree and one deep inside a locked folder, so both levels are
    // tested for leaving the target alone.
    ASSERT_EQ(::symlink(nameOf(outside).constData(), nameOf(tree + QStringLiteral("/link")).constData()), 0);
    ASSERT_EQ(::symlink(nameOf(outside).constData(), nameOf(tree + QStringLiteral("/locked/inner/link")).constData()), 0);
    // Every right taken, from the inside out; the top folder too.
    for (const char *entry : {"/locked/inner/note.txt", "/locked/inner/deeper", "/locked/inner", "/locked", "/plain.txt", ""})
        ASSERT_EQ(::chmod(nameOf(tree + QString::fromLatin1(entry)).constData(), 0), 0) << entry;

    // A privileged user passes permission checks whatever the mode bits say, so the removal must
    // run as an ordinary user for the locked folders to matter.
    const WithoutPrivileges asAUser;
    QString failed;
    EXPECT_TRUE(RemoveFolderTree(tree, &failed)) << failed.toStdString();
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_EQ(TempRoot::readBytes(outside + QStringLiteral("/keep.txt")), QByteArray("keep")) << "a link is not followed";
    EXPECT_TRUE(RemoveFolderTree(tree)) << "a tree that is gone is removed";
}

TEST(RemoveFolderTree, NamesTheEntryThatStaysAndWhy)
{
    TempRoot root;
    const QString parent = root.file(QStringLiteral("parent"));
    const QString tree = parent + QStringLiteral("/tree");
    ASSERT_TRUE(QDir().mkpath(tree + QStringLiteral("/sub")));
    TempRoot::writeBytes(tree + QStringLiteral("/sub/file.txt"), "x");
    // The folder holding the tree may not be changed: the tree is emptied, but stays.
    ASSERT_EQ(::chmod(nameOf(parent).constData(), 0500), 0);
    {
        const WithoutPrivileges asAUser;
        QString failed;
        int error = 0;
        EXPECT_FALSE(RemoveFolderTree(tree, &failed, &error));
        // Removing a name needs write permission on the folder that holds it. With the parent at
        // 0500 the contents can go but the top folder cannot, so the entry reported is the tree
        // itself and not something inside it.
        EXPECT_EQ(failed, tree);
        EXPECT_EQ(error, EACCES);
    }
    EXPECT_TRUE(QFileInfo(tree).isDir());
    EXPECT_FALSE(QFileInfo::exists(tree + QStringLiteral("/sub")));
    ::chmod(nameOf(parent).constData(), 0700);
}

// A chain of folders deeper than the open-file limit and longer than any path: the whole of it goes.
TEST(RemoveFolderTree, RemovesAChainOfFoldersAtAnyDepth)
{
    TempRoot root;
    const QString tree = root.file(QStringLiteral("deep"));
    ASSERT_TRUE(QDir().mkpath(tree));
    // Each level adds seven bytes, "/folder", so the chain is about 35000 bytes long, well beyond
    // the 4096 that Linux takes in one path. That is why it is built with mkdirat and openat from
    // one folder to the next.
    constexpr int Depth = 5000;
    int fd = ::open(nameOf(tree).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < Depth && fd >= 0; ++level) {
        ASSERT_EQ(::mkdirat(fd, "folder", 0700), 0) << level;
        const int below = ::openat(fd, "folder", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // A plain file halfway down, at level 2500, makes the removal deal with more than folders
        // at a depth that no single path reaches.
        if (level == Depth / 2) {
            const int file = ::openat(fd, "file.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            ASSERT_GE(file, 0);
            ::close(file);
        }
        ::close(fd);
        // Just the current folder stays open. If openat failed, the negative value ends the loop
        // and the assertion after it reports the failure.
        fd = below;
    }
    ASSERT_GE(fd, 0);
    ::close(fd);

    struct rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    // Lowers the soft limit alone. With the hard limit untouched the process may raise the soft
    // one again afterwards without privileges. A removal that held one descriptor for each level
    // would run out long before level 5000.
    const struct rlimit lowered {256, limit.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    QString failed;
    const bool removed = RemoveFolderTree(tree, &failed);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    // A failing name could be tens of thousands of characters long, so the message is cut.
    EXPECT_TRUE(removed) << failed.left(200).toStdString();
    EXPECT_FALSE(QFileInfo::exists(tree));
}
