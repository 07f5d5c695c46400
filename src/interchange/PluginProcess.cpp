#include "interchange/PluginProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

#include "controls/ProgressUnit.h"
#include "interchange/PlugInOptUT.h"
#include "interchange/PluginConfinement.h"
#include "interchange/SanitizedHost.h"
#include "shell/platform/SingleInstance.h"
#include "store/ErrProcess.h"
#include "store/platform/Folders.h"
#include "store/platform/WholeTransfer.h"

namespace {

// What the child's exit code says, beside a crash.
enum ChildExit { ExitReturned = 0, ExitBadRequest = 2, ExitNotLoaded = 3, ExitNoDoOnline = 4, ExitNotConfined = 5 };

constexpr char ReplyMagic[4] = {'T', 'B', 'P', 'H'};
constexpr quint32 LargestText = 256u * 1024 * 1024; // the interchange refuses larger documents anyway
constexpr qsizetype LargestName = 1024;

struct PluginRequest
{
    const char *s1;
    const char *s2;
    const char *s3;
};
using DoOnlineFunc = const char *(*)(uintptr_t appWindow, const PluginRequest *request, const char *sysInfo,
                                     int32_t operation);
using NameFunc = const char *(*)();
using IntFunc = int32_t (*)();
using VerFunc = double (*)();

void appendBlock(QByteArray &out, const QByteArray &block)
{
    const quint32 size = quint32(block.size());
    out.append(reinterpret_cast<const char *>(&size), sizeof size);
    out.append(block);
}

template <class Value>
void appendValue(QByteArray &out, Value value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

// Reads the value at the position and moves past it; false when the bytes end before it.
template <class Value>
bool takeValue(const QByteArray &in, qsizetype &at, Value &value)
{
    if (in.size() - at < qsizetype(sizeof value))
        return false;
    std::memcpy(&value, in.constData() + at, sizeof value);
    at += qsizetype(sizeof value);
    return true;
}

bool readAll(int fd, char *data, size_t size) { return TransferWhole(::read, fd, data, size); }
bool writeAll(int fd, const QByteArray &bytes) { return TransferWhole(::write, fd, bytes.constData(), size_t(bytes.size())); }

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

// One identity answer: whether the file is a plug-in, its id, type and version, and its name.
QByteArray identityRecord(const TPluginIdentity &identity)
{
    QByteArray record;
    appendValue(record, quint8(identity.IsPlugin ? 1 : 0));
    appendValue(record, identity.ID);
    appendValue(record, identity.Type);
    appendValue(record, identity.Ver);
    appendBlock(record, identity.Name);
    return record;
}

// The one answer of the output; false when the output is anything else.
bool parseIdentity(const QByteArray &output, TPluginIdentity &identity)
{
    qsizetype at = 0;
    quint8 isPlugin = 0;
    quint32 nameSize = 0;
    if (!takeValue(output, at, isPlugin) || !takeValue(output, at, identity.ID) || !takeValue(output, at, identity.Type)
        || !takeValue(output, at, identity.Ver) || !takeValue(output, at, nameSize) || nameSize > LargestName
        || output.size() - at != qsizetype(nameSize))
        return false;
    identity.IsPlugin = isPlugin == 1;
    identity.Name = output.mid(at, nameSize);
    return true;
}

// ---- the program's side ----

// The folder one run may write: fresh and the user's alone, removed whole with the object.
class RunScratch
{
public:
    RunScratch()
    {
        if (!TPluginProcess::ScratchFolder.isEmpty()) {
            m_path = TPluginProcess::ScratchFolder;
            return;
        }
        QTemporaryDir made(QDir(QDir::tempPath()).filePath(QStringLiteral("tallybook-plugin-XXXXXX")));
        made.setAutoRemove(false);
        if (!made.isValid())
            return;
        m_made = made.path();
        if (QFile(m_made).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            m_path = m_made;
    }
    ~RunScratch()
    {
        if (!m_made.isEmpty())
            TPluginProcess::RemoveScratch(m_made);
    }
    RunScratch(const RunScratch &) = delete;
    RunScratch &operator=(const RunScratch &) = delete;
    const QString &Path() const { return m_path; }

private:
    QString m_made; // the fresh folder, empty when the tests named one
    QString m_path;
};

// The Landlock ABI of the runs: the kernel's, or the lower one asked for.
int landlockAbiOfRuns() { return LandlockAbiWithin(TPluginProcess::LandlockAbiLimit); }

// Each part of the confinement that the kernel lacks, once per run of the program.
void logWhatIsUnconfined()
{
    static bool logged = false;
    if (logged)
        return;
    logged = true;
    for (const QString &line : TPluginProcess::MissingConfinement())
        TErrProcess::WriteLog(line);
}

// What the child gets of the program's environment (it clears the rest itself as well).
QProcessEnvironment hostEnvironment()
{
    const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    for (const QString &name : QStringList{QStringLiteral("LANG"), QStringLiteral("LC_ALL")} + SanitizerOptionVariables())
        if (own.contains(name))
            environment.insert(name, own.value(name));
    return environment;
}

struct HostOutcome
{
    bool Started = false;
    bool TimedOut = false;
    bool NormalExit = false;
    int ExitCode = -1;
    QByteArray Output;
};

// How long a wait goes before it is noted on the screen.
constexpr int NoteAfterMs = 300;

// Waits for the child, the windows painting and answering meanwhile and the user's input held back;
// a wait past a moment shows the note (when it is not empty and nothing else is shown), which keeps
// the input away till the end.
void waitModally(QProcess &child, int timeoutMs, const std::function<void()> &collect, bool &timedOut, const QString &note)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QTimer moment;
    moment.setSingleShot(true);
    bool noted = false;
    QObject::connect(&child, &QProcess::readyReadStandardOutput, &loop, collect);
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        child.kill();
    });
    QObject::connect(&moment, &QTimer::timeout, &loop, [&] {
        if (note.isEmpty() || ProgressForm())
            return;
        ShowWaitNote(note);
        noted = true;
    });
    timer.start(timeoutMs);
    moment.start(NoteAfterMs);
    if (child.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (noted)
        CloseProgress();
}

// One run of the child program with its own scratch folder: the arguments after the folder, the
// input on its standard input, its standard output collected (an output past the largest text
// kills it).
HostOutcome runHost(const QStringList &arguments, const QByteArray &input, int timeoutMs, const QString &note = {})
{
    HostOutcome outcome;
    const QString helper = TPluginProcess::HelperPath();
    const RunScratch scratch;
    if (!QFileInfo(helper).isExecutable() || scratch.Path().isEmpty())
        return outcome;
    logWhatIsUnconfined();
    // Whatever reaches the program's socket while a plug-in runs may be the plug-in's doing.
    const THandOverPause pause(scratch.Path());

    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    child.setProcessEnvironment(hostEnvironment());
    child.setWorkingDirectory(scratch.Path());
    bool tooLong = false;
    const std::function<void()> collect = [&] {
        outcome.Output += child.readAllStandardOutput();
        if (outcome.Output.size() > qsizetype(LargestText) + 64 && !tooLong) {
            tooLong = true;
            child.kill();
        }
    };
    child.start(helper, QStringList{scratch.Path(), QString::number(landlockAbiOfRuns())} + arguments,
                QIODevice::ReadWrite | QIODevice::Unbuffered);
    if (!child.waitForStarted(10000))
        return outcome;
    outcome.Started = true;
    child.write(input);
    child.closeWriteChannel();
    waitModally(child, timeoutMs, collect, outcome.TimedOut, note);
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(5000);
    }
    collect();
    ForwardHostSanitizerReports(scratch.Path());
    outcome.NormalExit = !tooLong && child.exitStatus() == QProcess::NormalExit;
    outcome.ExitCode = child.exitCode();
    return outcome;
}

// ---- the child's side ----

// The reply goes to a descriptor of its own: what the plug-in prints lands in the error stream, and
// it reads nothing more from the parent. −1 on failure.
int takeReplyChannel()
{
    const int replyFd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const bool redirected = replyFd >= 0 && nothing >= 0 && ::dup2(STDERR_FILENO, STDOUT_FILENO) >= 0
                         && ::dup2(nothing, STDIN_FILENO) >= 0;
    if (nothing >= 0)
        ::close(nothing);
    return redirected ? replyFd : -1;
}

TPluginIdentity askIdentity(TPluginModule &library)
{
    TPluginIdentity identity;
    if (!library.Load())
        return identity;
    const auto type = reinterpret_cast<IntFunc>(library.Resolve("GetPluginType"));
    const auto id = reinterpret_cast<IntFunc>(library.Resolve("GetPluginID"));
    const auto ver = reinterpret_cast<VerFunc>(library.Resolve("GetPluginVer"));
    const auto name = reinterpret_cast<NameFunc>(library.Resolve("GetPluginName"));
    identity.IsPlugin = type && id && ver && name;
    if (identity.IsPlugin) {
        const char *text = name();
        identity.Name = text ? QByteArray(text, qsizetype(qstrnlen(text, LargestName))) : QByteArray();
        identity.ID = id();
        identity.Type = type();
        identity.Ver = ver();
    }
    return identity;
}

int answerIdentity(TPluginModule &library, int replyFd)
{
    return writeAll(replyFd, identityRecord(askIdentity(library))) ? ExitReturned : ExitBadRequest;
}

int runOnline(TPluginModule &module, const TPluginRequestTexts &request, int replyFd)
{
    if (!module.Load())
        return ExitNotLoaded;
    const auto doOnline = reinterpret_cast<DoOnlineFunc>(module.Resolve("DoOnline"));
    if (!doOnline)
        return ExitNoDoOnline;
    const PluginRequest call{request.S1.constData(), request.S2.constData(), request.S3.constData()};
    const char *result = doOnline(0, &call, request.SysInfo.constData(), int32_t(request.Operation));
    const QByteArray text = result ? QByteArray(result, qsizetype(qstrnlen(result, LargestText))) : QByteArray();

    QByteArray reply(ReplyMagic, sizeof ReplyMagic);
    appendBlock(reply, text);
    return writeAll(replyFd, reply) ? ExitReturned : ExitBadRequest;
}

bool readRequest(TPluginRequestTexts &request)
{
    return readBlock(STDIN_FILENO, request.S1) && readBlock(STDIN_FILENO, request.S2) && readBlock(STDIN_FILENO, request.S3)
        && readBlock(STDIN_FILENO, request.SysInfo);
}

} // namespace

QStringList TPluginProcess::MissingConfinement(int landlockAbi, bool syscallFilter)
{
    QStringList lines;
    if (landlockAbi == 0)
        lines << QStringLiteral("本机的内核没有 Landlock，不能限制联网插件读写用户的文件（账簿、密钥），联网插件不会运行。");
    if (!syscallFilter)
        lines << QStringLiteral("本机的内核没有 seccomp 系统调用过滤，不能阻止联网插件连接本机的 Unix 套接字"
                                "（图形界面、会话总线、本程序）和启动进程，联网插件不会运行。");
    return lines;
}

QStringList TPluginProcess::MissingConfinement()
{
    return MissingConfinement(landlockAbiOfRuns(), HasSyscallFilter());
}

bool TPluginProcess::RemoveScratch(const QString &folder)
{
    QString entry;
    int error = 0;
    if (RemoveFolderTree(folder, &entry, &error))
        return true;
    // The cause, after the entry that stayed when it is inside the folder.
    QString cause = WriteFailureCause(QFileInfo(entry).absolutePath(), error);
    if (entry != QDir::cleanPath(folder))
        cause = QDir::toNativeSeparators(entry) + QStringLiteral("：") + cause;
    TErrProcess::WriteLog(QStringLiteral("联网插件的临时文件夹“%1”无法删除：%2").arg(QDir::toNativeSeparators(folder), cause));
    return false;
}

QString TPluginProcess::HelperPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tallybook-pluginhost"));
}

TPluginCall TPluginProcess::Run(const QString &pluginPath, const TPluginRequestTexts &request, QByteArray &text)
{
    text.clear();
    QByteArray input;
    appendBlock(input, request.S1);
    appendBlock(input, request.S2);
    appendBlock(input, request.S3);
    appendBlock(input, request.SysInfo);
    const HostOutcome outcome = runHost({QStringLiteral("online"), QFileInfo(pluginPath).absoluteFilePath(),
                                         QString::number(request.Operation)},
                                        input, TimeoutMs);
    if (!outcome.Started)
        return TPluginCall::NoHelper;
    if (outcome.TimedOut)
        return TPluginCall::TimedOut;
    if (!outcome.NormalExit)
        return TPluginCall::Crashed;
    switch (outcome.ExitCode) {
    case ExitReturned:
        return parseReply(outcome.Output, text) ? TPluginCall::Returned : TPluginCall::Crashed;
    case ExitNotLoaded:
        return TPluginCall::NotLoaded;
    case ExitNoDoOnline:
        return TPluginCall::NoDoOnline;
    case ExitNotConfined:
        return TPluginCall::NotConfined;
    default:
        return TPluginCall::Crashed;
    }
}

bool TPluginProcess::Identify(const QStringList &pluginPaths, QList<TPluginIdentity> &answers)
{
    answers.clear();
    // A host of its own for each file: no plug-in's code ever answers for another file.
    for (const QString &path : pluginPaths) {
        const QString file = QFileInfo(path).absoluteFilePath();
        const HostOutcome outcome = runHost({QStringLiteral("identify"), file}, {}, IdentityTimeoutMs,
                                            QStringLiteral("正在读取联网插件“%1”的名称和编号，请稍候……")
                                                .arg(QFileInfo(path).fileName()));
        if (outcome.TimedOut)
            TErrProcess::WriteLog(QStringLiteral("联网插件“%1”在 %2 秒内没有答出它的名称和编号，已被终止。")
                                      .arg(QDir::toNativeSeparators(file), QString::number(IdentityTimeoutMs / 1000.0)));
        TPluginIdentity identity;
        const bool answered = outcome.NormalExit && outcome.ExitCode == ExitReturned && parseIdentity(outcome.Output, identity);
        if (!outcome.Started || (outcome.NormalExit && outcome.ExitCode == ExitNotConfined)) {
            answers.clear();
            return false;
        }
        // A file whose code crashed, hung or ended the host is no plug-in.
        TPluginIdentity none;
        none.TimedOut = outcome.TimedOut;
        answers.append(answered ? identity : none);
    }
    return true;
}

int PluginHostMain(int argc, char **argv)
{
    // Nothing of the program's beyond the pipes: the descriptors go before anything else happens.
    CloseInheritedDescriptors();
    const QByteArray mode = argc > 3 ? QByteArray(argv[3]) : QByteArray();
    const bool online = mode == "online";
    bool levelRead = false;
    const int landlockAbi = argc > 2 ? QByteArray(argv[2]).toInt(&levelRead) : 0;
    if (!levelRead || (online ? argc != 6 : (mode != "identify" || argc != 5)))
        return ExitBadRequest;
    const QByteArray scratch = argv[1];

    TPluginRequestTexts request;
    if (online && !readRequest(request))
        return ExitBadRequest;
    request.Operation = online ? std::atoi(argv[5]) : 0;
    const int replyFd = takeReplyChannel();
    if (replyFd < 0)
        return ExitBadRequest;
    ResetHostEnvironment(scratch);
    // Checked and copied before the host confines itself: confined, it reaches the file by no path.
    TPluginModule module(QFileInfo(QFile::decodeName(argv[4])).absoluteFilePath());
    SettleSanitizerRuntime(scratch);
    if (::chdir(scratch.constData()) != 0 || !ConfineHost(scratch, landlockAbi))
        return ExitNotConfined;
    return online ? runOnline(module, request, replyFd) : answerIdentity(module, replyFd);
}
