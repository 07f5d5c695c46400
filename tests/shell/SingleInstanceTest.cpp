/*
 * Checks that one start of the program becomes the primary and that later starts pass their book
 * path to it over a local socket. A primary answers only while the event loop of its thread runs,
 * so the tests put the other side on a second thread or in another process and keep processing
 * events here. What arrives shows up as the restoreRequested and openBookRequested signals, which
 * the tests count with spies. Other tests put a foreign program or another user at either end of
 * the socket and expect nothing to pass. The last ones cover the clean-up at quit and folders
 * where no socket can be made.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "shell/platform/SingleInstance.h"
#include "support/HandOverStart.h"
#include "support/OtherUser.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

TEST(SingleInstance, OnlyTheFirstStartRunsAndASecondHandsItsBookOver)
{
    // Declared before the instances, so that it is destroyed after them.
    TempRoot root;
    TSingleInstance first;
    ASSERT_TRUE(first.TryBecomePrimary());
    TSingleInstance second;
    EXPECT_FALSE(second.TryBecomePrimary());

    // The spies are attached before the starter runs; a signal sent earlier would not be counted.
    QSignalSpy restored(&first, &TSingleInstance::restoreRequested);
    QSignalSpy opened(&first, &TSingleInstance::openBookRequested);
    // The hand-over runs where a second process would: on a thread of its own.
    std::unique_ptr<QThread> starter(QThread::create([] {
        // Both arguments carry a book's extension, yet one open request is expected: the first
        // path, with its capital .TB1 kept.
        TSingleInstance::HandOver({QStringLiteral("/books/家庭.TB1"), QStringLiteral("ignored.tb1")});
    }));
    starter->start();
    QElapsedTimer clock;
    clock.start();
    // Ends when both signals have come or after 5 seconds, so a lost request fails the counts
    // below and does not hang the loop.
    while ((restored.size() < 1 || opened.size() < 1) && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The thread must have ended before its unique_ptr deletes it: Qt aborts the program when a
    // running QThread is destroyed.
    starter->wait();
    EXPECT_EQ(restored.size(), 1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), QStringLiteral("/books/家庭.TB1"));
}

// Any other program of the user that reaches the socket is cut off before it is answered, and
// nothing it sends counts; a start of this program, the same moment, hands its book over. While a
// plug-in runs nothing is taken, and a book inside a plug-in's folder is never opened.
TEST(SingleInstance, OnlyAStartOfThisProgramHandsABookOver)
{
    TempRoot root;
    TSingleInstance first;
    ASSERT_TRUE(first.TryBecomePrimary());
    QSignalSpy restored(&first, &TSingleInstance::restoreRequested);
    QSignalSpy opened(&first, &TSingleInstance::openBookRequested);

    QProcess stranger;
    stranger.start(QStringLiteral(FOREIGN_PEER), {TSingleInstance::ServerName(), QStringLiteral("restore\nopen\t/books/诱饵.tb1\n")});
    ASSERT_TRUE(stranger.waitForStarted(10000));
    // qWaitFor processes events, which the primary in this thread needs to deal with the
    // connection. QProcess::waitForFinished would block it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stranger.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(stranger.exitCode(), 0) << "it reached the socket";
    EXPECT_EQ(stranger.readAllStandardOutput(), QByteArray()) << "and got no answer";

    EXPECT_TRUE(HandOverFromAStart(QStringLiteral("/books/家庭.tb1")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 1; }, 30000));
    EXPECT_EQ(opened.at(0).at(0).toString(), QStringLiteral("/books/家庭.tb1"));
    // The one restore belongs to the real start; the stranger's own restore line would have made
    // it two.
    EXPECT_EQ(restored.size(), 1);

    const QString pluginFolder = root.file(QStringLiteral("plugin-scratch"));
    QDir().mkpath(pluginFolder);
    {
        // The pause lasts until the end of this block. The folder given to it stays barred
        // afterwards, as the next two starts show.
        const THandOverPause pause(pluginFolder);
        EXPECT_FALSE(HandOverFromAStart(QStringLiteral("/books/家庭.tb1")));
    }
    EXPECT_TRUE(HandOverFromAStart(pluginFolder + QStringLiteral("/诱饵.tb1"))) << "the start is taken, its book is not";
    // The same file reached by a detour through the parent folder must be refused as well.
    EXPECT_TRUE(HandOverFromAStart(pluginFolder + QStringLiteral("/../plugin-scratch/诱饵.tb1")));
    // One restore from before plus one for each of the two starts above makes three; the start
    // during the pause adds none.
    ASSERT_TRUE(QTest::qWaitFor([&] { return restored.size() == 3; }, 30000));
    EXPECT_TRUE(HandOverFromAStart(QStringLiteral("/books/a.tb1")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 2; }, 30000));
    // Index 1 holds the book sent last, so neither decoy was opened in between.
    EXPECT_EQ(opened.at(1).at(0).toString(), QStringLiteral("/books/a.tb1"));
    EXPECT_EQ(restored.size(), 4);
}

TEST(SingleInstance, OnlyABookArgumentIsHandedOver)
{
    // A longer extension such as .tb1k does not count, a book behind another argument is not
    // looked for, and case is ignored while the spelling is returned unchanged.
    const std::pair<QStringList, QString> cases[] = {
        {{}, QString()},
        {{QStringLiteral("a.tb1k")}, QString()},
        {{QStringLiteral("x.txt"), QStringLiteral("b.tb1")}, QString()},
        {{QStringLiteral("b.Tb1")}, QStringLiteral("b.Tb1")},
    };
    for (const auto &[args, book] : cases)
        EXPECT_EQ(TSingleInstance::BookArgument(args), book) << args.join(QLatin1Char(' ')).toStdString();
}

TEST(SingleInstance, NoRunningInstanceMeansNoHandOver)
{
    TempRoot root;
    EXPECT_FALSE(TSingleInstance::HandOver({}, 300));
}

namespace {

sockaddr_un AddressOf(const QByteArray &path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // Copies at most one byte less than the field holds, so the zeroed last byte still ends the
    // path. On Linux that is 107 of 108 bytes; a longer path is cut.
    std::memcpy(address.sun_path, path.constData(), std::min(size_t(path.size()), sizeof address.sun_path - 1));
    return address;
}

// Binds (or connects) a new socket to a path, as the other user's probes do.
bool BindTo(const QByteArray &path)
{
    const sockaddr_un address = AddressOf(path);
    return ::bind(::socket(AF_UNIX, SOCK_STREAM, 0), reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
}

bool ConnectTo(const QByteArray &path)
{
    const sockaddr_un address = AddressOf(path);
    return ::connect(::socket(AF_UNIX, SOCK_STREAM, 0), reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
}

// A socket of the other user's at a path, listening for a moment: whether anything reached it.
bool ListenAsOtherUser(const QByteArray &path, int waitMs)
{
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = AddressOf(path);
    if (server < 0 || ::bind(server, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 || ::listen(server, 4) != 0)
        return false;
    pollfd waiting {server, POLLIN, 0};
    if (::poll(&waiting, 1, waitMs) != 1)
        return false;
    const int client = ::accept(server, nullptr, nullptr);
    pollfd reading {client, POLLIN, 0};
    char byte = 0;
    // A client that connects and closes without sending also wakes poll, but read then returns 0,
    // so the result is true only if a byte came.
    return client >= 0 && ::poll(&reading, 1, waitMs) == 1 && ::read(client, &byte, 1) == 1;
}

// The full path of a socket name as the local socket classes take it.
QString SocketPath(const QString &name)
{
    // QLocalServer places a name that is not an absolute path in the temporary folder.
    return QFileInfo(name).isAbsolute() ? name : QDir::tempPath() + QLatin1Char('/') + name;
}

} // namespace

TEST(SingleInstance, AnotherUserCanNeitherTakeTheSocketsPlaceNorBlockTheStart)
{
    otheruser::OpenParent parent;
    parent.useRoot();
    const QByteArray socket = QFile::encodeName(SocketPath(TSingleInstance::ServerName()));
    // The other user tries to be first at the socket's name.
    const std::optional<bool> squatted = otheruser::Run([&socket] { return BindTo(socket); });
    // An empty optional means the probe could not be run at all, which is different from a bind
    // that was refused.
    if (!squatted)
        GTEST_SKIP() << "the tests cannot act as another user here";
    EXPECT_FALSE(*squatted);
    // Clears the name even if the expectation above failed, since EXPECT lets the test go on.
    QFile::remove(QFile::decodeName(socket));

    TSingleInstance first;
    ASSERT_TRUE(first.TryBecomePrimary());
    // Nor can the other user reach the running program.
    const std::optional<bool> reached = otheruser::Run([&socket] { return ConnectTo(socket); });
    ASSERT_TRUE(reached.has_value());
    EXPECT_FALSE(*reached);
}

TEST(SingleInstance, NothingIsHandedToAProgramOfAnotherUser)
{
    otheruser::OpenParent parent;
    const QString shared = parent.path() + QStringLiteral("/shared");
    // The umask cuts the mode mkpath gives, so chmod sets it afterwards: 01777 lets the other user
    // create a socket here.
    QDir().mkpath(shared);
    ::chmod(QFile::encodeName(shared).constData(), 01777);
    const QByteArray foreign = QFile::encodeName(shared + QStringLiteral("/TTallybook"));
    // The listener waits 3000 ms for a client, longer than the 1000 given to HandOver below, so it
    // is still there when the start tries.
    const pid_t listener = otheruser::Start([&foreign] { return ListenAsOtherUser(foreign, 3000); });
    if (listener < 0)
        GTEST_SKIP() << "the tests cannot act as another user here";
    QElapsedTimer clock;
    clock.start();
    // bind creates the socket file, so its appearance shows that the listener has taken its place.
    while (!QFileInfo::exists(QFile::decodeName(foreign)) && clock.elapsed() < 2000)
        QThread::msleep(10);
    EXPECT_FALSE(TSingleInstance::HandOver({QStringLiteral("/books/家庭.tb1")}, 1000, QFile::decodeName(foreign)));
    const std::optional<bool> received = otheruser::Wait(listener);
    ASSERT_TRUE(received.has_value());
    // False covers both a start that never connected and one that connected but sent nothing.
    EXPECT_FALSE(*received);
}

// Another program of the user listening in the running program's place is sent nothing: a start
// hands its book only to a running copy of this program.
TEST(SingleInstance, NothingIsHandedToAnotherProgramOfTheUser)
{
    TempRoot root;
    const QString socket = root.file(QStringLiteral("TTallybook"));
    QProcess listener;
    listener.start(QStringLiteral(FOREIGN_PEER), {QStringLiteral("--listen"), socket});
    ASSERT_TRUE(listener.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, 30000));
    EXPECT_FALSE(TSingleInstance::HandOver({QStringLiteral("/books/家庭.tb1")}, 1000, socket));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.state() == QProcess::NotRunning; }, 30000));
    // Here the start is expected to connect, so the empty output below means that it held back its
    // book and not that it missed the socket.
    EXPECT_EQ(listener.exitCode(), 0) << "the start reached it";
    EXPECT_EQ(listener.readAllStandardOutput(), QByteArray()) << "and sent nothing";
}

TEST(SingleInstance, AnEndlessLineIsCutOffAndTheNextRequestStillCounts)
{
    TempRoot root;
    TSingleInstance first;
    ASSERT_TRUE(first.TryBecomePrimary());
    QSignalSpy opened(&first, &TSingleInstance::openBookRequested);
    std::atomic<bool> cutOff {false};
    std::unique_ptr<QThread> flooder(QThread::create([&cutOff] {
        QLocalSocket socket;
        socket.connectToServer(TSingleInstance::ServerName());
        // Returning here leaves cutOff false, so a flood that never connected fails the test.
        if (!socket.waitForConnected(2000))
            return;
        // 256 blocks of 64 KiB make 16 MiB at most, which bounds the loop if the connection is
        // never dropped.
        const QByteArray block(64 * 1024, 'x');
        socket.write("open\t");
        // Far more than any request, without a line end: the program drops the connection.
        for (int i = 0; i < 256 && socket.state() == QLocalSocket::ConnectedState; ++i) {
            socket.write(block);
            socket.waitForBytesWritten(200);
        }
        // Silence counts too: if the connection still looks open, no answer within 2 seconds also
        // sets the flag.
        cutOff = socket.state() != QLocalSocket::ConnectedState || !socket.waitForReadyRead(2000);
    }));
    flooder->start();
    QElapsedTimer clock;
    clock.start();
    while (!flooder->isFinished() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    flooder->wait();
    EXPECT_TRUE(cutOff);
    EXPECT_TRUE(opened.isEmpty());

    std::unique_ptr<QThread> starter(QThread::create([] { TSingleInstance::HandOver({QStringLiteral("/books/a.tb1")}); }));
    starter->start();
    clock.restart();
    while (opened.isEmpty() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    starter->wait();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), QStringLiteral("/books/a.tb1"));
}

TEST(SingleInstance, TheSocketAndTheLockGoWhenTheProgramQuits)
{
    TempRoot root;
    TSingleInstance first;
    ASSERT_TRUE(first.TryBecomePrimary());
    const QString socket = SocketPath(TSingleInstance::ServerName());
    ASSERT_TRUE(QFileInfo::exists(socket));
    // Queued for the event loop, because a quit called before exec has no effect.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    // The first instance is still in scope, so the quit itself must have removed the files, not
    // its destructor.
    EXPECT_FALSE(QFileInfo::exists(socket));
    EXPECT_FALSE(QFileInfo::exists(root.file(QStringLiteral("TallybookAppMutex.lock"))));
    TSingleInstance next;
    EXPECT_TRUE(next.TryBecomePrimary());
}

TEST(SingleInstance, ASocketThatCannotBeMadeIsNoRunningInstance)
{
    TempRoot root;
    // The environment belongs to the whole process, so both values are kept and put back for the
    // tests that follow.
    const QByteArray previousTmp = qgetenv("TMPDIR"), previousRuntime = qgetenv("XDG_RUNTIME_DIR");
    // A temporary folder that cannot be written has no say.
    qputenv("TMPDIR", QFile::encodeName(root.file(QStringLiteral("gone/tmp"))));
    qunsetenv("XDG_RUNTIME_DIR");
    {
        TSingleInstance first;
        EXPECT_TRUE(first.TryBecomePrimary());
    }
    // A runtime folder where no socket can be made is told apart from a running program.
    const QString runtime = root.file(QString(120, QLatin1Char('r')));
    // A folder name of 120 characters is valid, but a socket path in it exceeds the 108 bytes of a
    // Unix socket address on Linux. The folder can be written, yet no socket can be bound there.
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    {
        TSingleInstance first;
        EXPECT_FALSE(first.TryBecomePrimary());
        // TryBecomePrimary also returns false when another copy runs; LockNotMade tells the two
        // cases apart.
        EXPECT_TRUE(first.LockNotMade());
        EXPECT_EQ(first.LockFolder(), runtime);
        // Made while the first still exists: a lock kept by the failed start would look like a
        // running program to this one.
        TSingleInstance second;
        EXPECT_FALSE(second.TryBecomePrimary());
        EXPECT_TRUE(second.LockNotMade()) << "the lock of the failed start was left behind";
    }
    qputenv("TMPDIR", previousTmp);
    if (previousRuntime.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", previousRuntime);
}
