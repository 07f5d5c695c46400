// The key that seals the online-banking passwords: made so that nobody but the user ever reads it,
// never through a link planted at its name.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include "model/AcctPassword.h"
#include "support/OtherUser.h"
#include "support/TempRoot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString keyFile(const QString &root)
{
    return root + QStringLiteral("/Program/AcctSecret.key");
}

} // namespace

TEST(AcctPassword, AnotherUserNeverReadsTheKeyWhileItIsMade)
{
    otheruser::OpenParent open;
    for (int trial = 0; trial < 20; ++trial) {
        const QString root = open.useRoot(QStringLiteral("root%1").arg(trial));
        const QByteArray key = QFile::encodeName(keyFile(root));
        // The other user watches the key's name from before it is made until well after.
        const pid_t watcher = otheruser::Start([&key] {
            QElapsedTimer clock;
            clock.start();
            char bytes[64];
            while (clock.elapsed() < 150) {
                const int fd = ::open(key.constData(), O_RDONLY);
                if (fd >= 0) {
                    const bool read = ::read(fd, bytes, sizeof bytes) > 0;
                    ::close(fd);
                    if (read)
                        return true;
                }
            }
            return false;
        });
        if (watcher < 0)
            GTEST_SKIP() << "the tests cannot act as another user here";
        ::usleep(10000);
        QString stored;
        ASSERT_TRUE(TAcctPassword::Seal(QStringLiteral("网银123"), stored));
        const std::optional<bool> leaked = otheruser::Wait(watcher);
        ASSERT_TRUE(leaked.has_value());
        EXPECT_FALSE(*leaked) << "trial " << trial;
        struct stat info {};
        ASSERT_EQ(::stat(key.constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(info.st_size, 32);
    }
}

TEST(AcctPassword, ALinkAtTheKeysNameIsNeverFollowedAndAnOpenKeyIsNarrowed)
{
    otheruser::OpenParent open;
    const QString root = open.useRoot(QStringLiteral("linked"));
    QDir().mkpath(root + QStringLiteral("/Program"));
    const QString victim = open.path() + QStringLiteral("/victim");
    TempRoot::writeBytes(victim, "unchanged");
    ASSERT_TRUE(QFile::link(victim, keyFile(root)));
    QString stored;
    EXPECT_FALSE(TAcctPassword::Seal(QStringLiteral("abc"), stored));
    EXPECT_EQ(TempRoot::readBytes(victim), QByteArray("unchanged"));

    // A key an earlier release left readable by others still opens its passwords, and is narrowed.
    const QString earlier = open.useRoot(QStringLiteral("earlier"));
    const QByteArray bytes(32, 'k');
    TempRoot::writeBytes(keyFile(earlier), bytes);
    QFile::setPermissions(keyFile(earlier), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    ASSERT_TRUE(TAcctPassword::Seal(QStringLiteral("abc"), stored));
    QString back;
    ASSERT_TRUE(TAcctPassword::Unseal(stored, back));
    EXPECT_EQ(back, QStringLiteral("abc"));
    EXPECT_EQ(QFile::permissions(keyFile(earlier)) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
