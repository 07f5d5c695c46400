// The key that seals the online-banking passwords: made so that nobody but the user ever reads it,
// never through a link planted at its name.
#include <gtest/gtest.h>

#include <QDir>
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
        // The other user watches the key's name from before it is made until after it is: it says
        // when it watches, and is told when the key is made.
        int watching[2], made[2];
        ASSERT_EQ(::pipe(watching), 0);
        ASSERT_EQ(::pipe(made), 0);
        const pid_t watcher = otheruser::Start([&key, &watching, &made] {
            char bytes[64];
            const auto reads = [&] {
                const int fd = ::open(key.constData(), O_RDONLY);
                if (fd < 0)
                    return false;
                const bool read = ::read(fd, bytes, sizeof bytes) > 0;
                ::close(fd);
                return read;
            };
            if (::write(watching[1], "w", 1) != 1)
                return false;
            ::fcntl(made[0], F_SETFL, O_NONBLOCK);
            char c;
            // Until the word comes (or the test's end of the pipe goes).
            while (::read(made[0], &c, 1) < 0)
                if (reads())
                    return true;
            return reads();
        });
        ::close(watching[1]);
        ::close(made[0]);
        char c = 0;
        const bool watches = watcher >= 0 && ::read(watching[0], &c, 1) == 1;
        ::close(watching[0]);
        if (watcher < 0) {
            ::close(made[1]);
            GTEST_SKIP() << "the tests cannot act as another user here";
        }
        QString stored;
        const bool sealed = watches && TAcctPassword::Seal(QStringLiteral("网银123"), stored);
        if (watches) {
            EXPECT_EQ(::write(made[1], "m", 1), 1);
        }
        ::close(made[1]);
        const std::optional<bool> leaked = otheruser::Wait(watcher);
        ASSERT_TRUE(watches) << "the other user did not start watching";
        ASSERT_TRUE(sealed);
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
