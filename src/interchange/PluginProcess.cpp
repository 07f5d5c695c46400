#include "interchange/PluginProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "interchange/PlugInOptUT.h"

namespace {

// What the child's exit code says, beside a crash.
enum ChildExit { ExitReturned = 0, ExitBadRequest = 2, ExitNotLoaded = 3, ExitNoDoOnline = 4 };

constexpr char ReplyMagic[4] = {'T', 'B', 'P', 'H'};
constexpr quint32 LargestText = 256u * 1024 * 1024; // the interchange refuses larger documents anyway

struct PluginRequest
{
    const char *s1;
    const char *s2;
    const char *s3;
};
using DoOnlineFunc = const char *(*)(uintptr_t appWindow, const PluginRequest *request, const char *sysInfo,
                                     int32_t operation);

void appendBlock(QByteArray &out, const QByteArray &block)
{
    const quint32 size = quint32(block.size());
    out.append(reinterpret_cast<const char *>(&size), sizeof size);
    out.append(block);
}

// Reads or writes the whole size (a pipe moves it in pieces); false at its end or on an error.
template <class Byte, class Transfer>
bool transferAll(Transfer transfer, int fd, Byte *data, size_t size)
{
    while (size > 0) {
        const ssize_t done = transfer(fd, data, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        size -= size_t(done);
    }
    return true;
}

bool readAll(int fd, char *data, size_t size) { return transferAll(::read, fd, data, size); }
bool writeAll(int fd, const char *data, size_t size) { return transferAll(::write, fd, data, size); }

bool readBlock(int fd, QByteArray &block)
{
    quint32 size = 0;
    if (!readAll(fd, reinterpret_cast<char *>(&size), sizeof size) || size > LargestText)
        return false;
    block.resize(qsizetype(size));
    return size == 0 || readAll(fd, block.data(), size);
}

// The reply: the magic, the text's length and the text. False when it is anything else.
bool parseReply(const QByteArray &reply, QByteArray &text)
{
    quint32 size = 0;
    const qsizetype head = qsizetype(sizeof ReplyMagic + sizeof size);
    if (reply.size() < head || std::memcmp(reply.constData(), ReplyMagic, sizeof ReplyMagic) != 0)
        return false;
    std::memcpy(&size, reply.constData() + sizeof ReplyMagic, sizeof size);
    if (reply.size() != head + qsizetype(size))
        return false;
    text = reply.mid(head);
    return true;
}

} // namespace

QString TPluginProcess::HelperPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tallybook-pluginhost"));
}

TPluginCall TPluginProcess::Run(const QString &pluginPath, const TPluginRequestTexts &request, QByteArray &text)
{
    text.clear();
    const QString helper = HelperPath();
    if (!QFileInfo(helper).isExecutable())
        return TPluginCall::NoHelper;

    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    QByteArray reply;
    bool tooLong = false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&child, &QProcess::readyReadStandardOutput, &loop, [&] {
        reply += child.readAllStandardOutput();
        if (reply.size() > qsizetype(LargestText) + 64) {
            tooLong = true;
            child.kill();
        }
    });
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&child, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        child.kill();
    });

    child.start(helper, {pluginPath, QString::number(request.Operation)}, QIODevice::ReadWrite | QIODevice::Unbuffered);
    if (!child.waitForStarted(10000))
        return TPluginCall::NoHelper;
    QByteArray input;
    appendBlock(input, request.S1);
    appendBlock(input, request.S2);
    appendBlock(input, request.S3);
    appendBlock(input, request.SysInfo);
    child.write(input);
    child.closeWriteChannel();
    timer.start(TimeoutMs);
    // The plug-in runs modally: the windows keep painting, the user's input waits.
    if (child.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(5000);
    }
    reply += child.readAllStandardOutput();

    if (timedOut)
        return TPluginCall::TimedOut;
    if (tooLong || child.exitStatus() != QProcess::NormalExit)
        return TPluginCall::Crashed;
    switch (child.exitCode()) {
    case ExitReturned:
        return parseReply(reply, text) ? TPluginCall::Returned : TPluginCall::Crashed;
    case ExitNotLoaded:
        return TPluginCall::NotLoaded;
    case ExitNoDoOnline:
        return TPluginCall::NoDoOnline;
    default:
        return TPluginCall::Crashed;
    }
}

int PluginHostMain(int argc, char **argv)
{
    if (argc != 3)
        return ExitBadRequest;
    // The request holds the accounts' passwords: a plug-in that crashes leaves no core file with them.
    const struct rlimit noCore {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    TPluginRequestTexts request;
    if (!readBlock(STDIN_FILENO, request.S1) || !readBlock(STDIN_FILENO, request.S2) || !readBlock(STDIN_FILENO, request.S3)
        || !readBlock(STDIN_FILENO, request.SysInfo))
        return ExitBadRequest;
    request.Operation = std::atoi(argv[2]);

    // The reply goes to a descriptor of its own: what the plug-in prints lands in the error stream,
    // and it reads nothing more from the parent.
    const int replyFd = ::dup(STDOUT_FILENO);
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (replyFd < 0 || nothing < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0 || ::dup2(nothing, STDIN_FILENO) < 0)
        return ExitBadRequest;
    ::fcntl(replyFd, F_SETFD, FD_CLOEXEC);

    const TPluginModule module(QString::fromLocal8Bit(argv[1]));
    if (!module.IsLoaded())
        return ExitNotLoaded;
    const auto doOnline = reinterpret_cast<DoOnlineFunc>(module.Resolve("DoOnline"));
    if (!doOnline)
        return ExitNoDoOnline;
    const PluginRequest call{request.S1.constData(), request.S2.constData(), request.S3.constData()};
    const char *result = doOnline(0, &call, request.SysInfo.constData(), int32_t(request.Operation));
    const QByteArray text = result ? QByteArray(result, qsizetype(qstrnlen(result, LargestText))) : QByteArray();

    QByteArray reply(ReplyMagic, sizeof ReplyMagic);
    appendBlock(reply, text);
    return writeAll(replyFd, reply.constData(), size_t(reply.size())) ? ExitReturned : ExitBadRequest;
}
