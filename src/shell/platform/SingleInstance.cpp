#include "shell/platform/SingleInstance.h"

#include "store/platform/Folders.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QByteArray RestoreLine = "restore\n";
const QByteArray OpenPrefix = "open\t";
// The running program's answer to a start it accepts, before it reads the request.
const QByteArray ReadyLine = "ready\n";
// A connection that sends no whole request in this time is dropped.
constexpr int RequestTimeoutMs = 5000;
// How long a start waits for the running program to take it (it may be busy for a moment).
constexpr int ReadyTimeoutMs = 10000;

int pausesHeld = 0;
QStringList &untrustedFolders()
{
    static QStringList folders;
    return folders;
}

// The path as the given text says and as the file system resolves it.
QStringList spellingsOf(const QString &path)
{
    const QFileInfo info(path);
    QStringList spellings{QDir::cleanPath(info.absoluteFilePath())};
    const QString real = info.canonicalFilePath();
    if (!real.isEmpty() && real != spellings.first())
        spellings.append(real);
    return spellings;
}

// The executable of a process, as /proc names it ("" when the process is gone or closed to us). A
// program that was replaced on disk while it runs (an upgrade) is "<path> (deleted)" to /proc; its
// next start runs from the path, so the path is what counts.
QString executableOf(const QString &pid)
{
    QString path = QFile::symLinkTarget(QStringLiteral("/proc/") + pid + QStringLiteral("/exe"));
    path.remove(QRegularExpression(QStringLiteral(" \\(deleted\\)$")));
    return path;
}

// The process at the other end of a connected local socket when it runs as this user.
std::optional<ucred> peerOfThisUser(qintptr socketDescriptor)
{
    struct ucred peer {};
    socklen_t size = sizeof peer;
    if (socketDescriptor >= 0 && ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
        && size == sizeof peer && peer.uid == ::geteuid())
        return peer;
    return std::nullopt;
}

// $XDG_RUNTIME_DIR when it is a folder of this user's that nobody else may enter.
QString PrivateRuntimeFolder()
{
    const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat info {};
    if (folder.isEmpty() || ::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return {};
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0 ? folder : QString();
}

int errorOfLocalServer(const QLocalServer &server)
{
    switch (server.serverError()) {
    case QAbstractSocket::SocketAccessError:
        return EACCES;
    case QAbstractSocket::SocketResourceError:
        return ENOSPC;
    default:
        return errno ? errno : EACCES;
    }
}

} // namespace

bool PeerIsThisProgram(qintptr socketDescriptor)
{
    const std::optional<ucred> peer = peerOfThisUser(socketDescriptor);
    if (!peer)
        return false;
    // Either end may be the one replaced on disk.
    const QString own = executableOf(QStringLiteral("self"));
    return !own.isEmpty() && executableOf(QString::number(peer->pid)) == own;
}

THandOverPause::THandOverPause(const QString &untrustedFolder)
{
    ++pausesHeld;
    for (const QString &folder : spellingsOf(untrustedFolder))
        if (!untrustedFolders().contains(folder))
            untrustedFolders().append(folder);
}

THandOverPause::~THandOverPause()
{
    --pausesHeld;
}

bool THandOverPause::Held()
{
    return pausesHeld > 0;
}

bool THandOverPause::InUntrustedFolder(const QString &path)
{
    for (const QString &spelling : spellingsOf(path))
        for (const QString &folder : untrustedFolders())
            if (spelling == folder || spelling.startsWith(folder + QLatin1Char('/')))
                return true;
    return false;
}

TSingleInstance::TSingleInstance(QObject *parent) : QObject(parent) {}

TSingleInstance::~TSingleInstance()
{
    Close();
}

QString TSingleInstance::ServerName()
{
    const QString root = UserRoot();
    const QString runtime = PrivateRuntimeFolder();
    if (runtime.isEmpty())
        return PathJoin(root, QStringLiteral("TTallybook"));
    const QByteArray tag = QCryptographicHash::hash(root.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return PathJoin(runtime, QStringLiteral("TTallybook-") + QString::fromLatin1(tag));
}

QString TSingleInstance::BookArgument(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return {};
    const QString first = arguments.first();
    return QFileInfo(first).suffix().compare(QLatin1String("tb1"), Qt::CaseInsensitive) == 0 ? first : QString();
}

bool TSingleInstance::TryBecomePrimary()
{
    m_lockFolder = UserRoot();
    m_lock = std::make_unique<QLockFile>(PathJoin(m_lockFolder, QStringLiteral("TallybookAppMutex.lock")));
    m_lock->setStaleLockTime(0); // a lock of a process that is gone is taken over at once
    m_lockError = 0;
    if (!m_lock->tryLock(0)) {
        // Only a lock that another program holds means another instance; a lock file that cannot
        // be made (no permission, a full disk) is a folder that cannot be written.
        if (m_lock->error() != QLockFile::LockFailedError)
            m_lockError = m_lock->error() == QLockFile::PermissionError ? EACCES : ENOSPC;
        m_lock.reset();
        return false;
    }
    // The lock is this program's: whatever lies at the socket's name is left from a crash.
    const QString name = ServerName();
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &TSingleInstance::Accept);
    errno = 0;
    if (QFile::encodeName(name).size() >= qsizetype(sizeof(sockaddr_un::sun_path)) || !m_server->listen(name)) {
        // Not another instance: the socket cannot be made where it belongs.
        m_lockError = QFile::encodeName(name).size() >= qsizetype(sizeof(sockaddr_un::sun_path))
                          ? ENAMETOOLONG : errorOfLocalServer(*m_server);
        m_lockFolder = QFileInfo(name).absolutePath();
        Close();
        return false;
    }
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &TSingleInstance::Close);
    return true;
}

void TSingleInstance::Close()
{
    if (m_server) {
        m_server->close(); // removes the socket file
        delete m_server;
        m_server = nullptr;
    }
    m_lock.reset(); // unlocks and removes the lock file
}

void TSingleInstance::Accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsThisProgram(socket->socketDescriptor()) || THandOverPause::Held()) {
            socket->abort();
            continue;
        }
        socket->write(ReadyLine);
        socket->setReadBufferSize(MaxRequestLine);
        QTimer::singleShot(RequestTimeoutMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadRequest(socket); });
    }
}

void TSingleInstance::ReadRequest(QLocalSocket *socket)
{
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine(MaxRequestLine + 1);
        // A plug-in started since the start was taken: nothing more counts.
        if (THandOverPause::Held()) {
            socket->abort();
            return;
        }
        if (line == RestoreLine) {
            Q_EMIT restoreRequested();
        } else if (line.startsWith(OpenPrefix) && line.endsWith('\n')) {
            const QString book = QString::fromUtf8(line.mid(OpenPrefix.size()).chopped(1));
            if (!THandOverPause::InUntrustedFolder(book))
                Q_EMIT openBookRequested(book);
        }
    }
    // A line longer than any request: the sender is not a start of this program.
    if (socket->bytesAvailable() >= MaxRequestLine)
        socket->abort();
}

bool TSingleInstance::HandOver(const QStringList &arguments, int waitMs, const QString &server)
{
    QLocalSocket socket;
    QElapsedTimer clock;
    clock.start();
    // The running instance may still be starting: try again for a moment.
    while (true) {
        socket.connectToServer(server);
        if (socket.waitForConnected(200))
            break;
        if (clock.elapsed() > waitMs)
            return false;
        QThread::msleep(100);
    }
    // Nothing goes to a program of another user, whoever made the socket, nor to another program.
    if (!PeerIsThisProgram(socket.socketDescriptor())) {
        socket.abort();
        return false;
    }
    // The running program checks who is asking while this start waits for its answer.
    clock.restart();
    while (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState && clock.elapsed() < ReadyTimeoutMs)
        socket.waitForReadyRead(200);
    if (!socket.canReadLine() || socket.readLine(ReadyLine.size() + 1) != ReadyLine) {
        socket.abort();
        return false;
    }
    QByteArray request = RestoreLine;
    const QString book = BookArgument(arguments);
    if (!book.isEmpty())
        request += OpenPrefix + QFileInfo(book).absoluteFilePath().toUtf8() + '\n';
    socket.write(request);
    const bool sent = socket.waitForBytesWritten(waitMs);
    socket.disconnectFromServer();
    return sent;
}
