#include "shell/platform/SingleInstance.h"

#include "store/platform/Folders.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>

namespace {

const QByteArray RestoreLine = "restore\n";
const QByteArray OpenPrefix = "open\t";

} // namespace

TSingleInstance::TSingleInstance(QObject *parent) : QObject(parent) {}

TSingleInstance::~TSingleInstance()
{
    if (m_server)
        m_server->close();
}

QString TSingleInstance::ServerName()
{
    const QByteArray root = QCryptographicHash::hash(UserRoot().toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("TTallybook-") + QString::fromLatin1(root);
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
    m_lock = std::make_unique<QLockFile>(PathJoin(UserRoot(), QStringLiteral("TallybookAppMutex.lock")));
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
    QLocalServer::removeServer(ServerName());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &TSingleInstance::ReadRequest);
    return m_server->listen(ServerName());
}

void TSingleInstance::ReadRequest()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine();
                if (line == RestoreLine)
                    Q_EMIT restoreRequested();
                else if (line.startsWith(OpenPrefix))
                    Q_EMIT openBookRequested(QString::fromUtf8(line.mid(OpenPrefix.size()).chopped(1)));
            }
        });
    }
}

bool TSingleInstance::HandOver(const QStringList &arguments, int waitMs)
{
    QLocalSocket socket;
    QElapsedTimer clock;
    clock.start();
    // The running instance may still be starting: try again for a moment.
    while (true) {
        socket.connectToServer(ServerName());
        if (socket.waitForConnected(200))
            break;
        if (clock.elapsed() > waitMs)
            return false;
        QThread::msleep(100);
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
