/*
 * Answers HTTP requests from a table of prepared replies. Serve gathers a socket's bytes until the
 * header is complete and picks the reply, and Answer sends it, at once or after the reply's delay.
 * A socket is answered once and then closed, except in a stall, where it stays open.
 */
#include "support/FakeHttpServer.h"

#include <QTcpSocket>
#include <QTimer>

FakeHttpServer::FakeHttpServer()
{
    // Port 0 lets the system pick a free port, which baseUrl reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Serve(socket); });
        }
    });
}

FakeHttpServer::~FakeHttpServer() = default;

QString FakeHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void FakeHttpServer::Serve(QTcpSocket *socket)
{
    // A request may arrive in pieces, so the bytes so far are kept on the socket itself until the
    // blank line that ends the header.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n") || socket->property("answered").toBool())
        return;
    socket->setProperty("answered", true);
    const QList<QByteArray> first = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = first.size() > 1 ? QString::fromLatin1(first[1]) : QString();
    requests << path;
    const Reply notFound{404, QByteArrayLiteral("not found"), Mode::Normal, {}};
    // For "/a?x=1" the key "/a?x=1" is tried first, then "/a", then the 404.
    const Reply reply = m_replies.value(path, m_replies.value(path.section(QLatin1Char('?'), 0, 0), notFound));
    // With the socket as its context, the timer does not fire once the socket has been deleted.
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, socket, [this, socket, reply] { Answer(socket, reply); });
    else
        Answer(socket, reply);
}

void FakeHttpServer::Answer(QTcpSocket *socket, const Reply &reply)
{
    if (reply.mode == Mode::Stall)
        return;
    if (reply.mode == Mode::Drop) {
        socket->disconnectFromHost();
        return;
    }
    const QByteArray body = reply.mode == Mode::Truncate ? reply.body.left(reply.body.size() / 2) : reply.body;
    // The length announced is that of the whole body: a truncated body of 10 bytes announces 10
    // and sends 5.
    socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + (reply.status < 300 ? " OK" : " Error")
                  + (reply.location.isEmpty() ? QByteArray() : "\r\nLocation: " + reply.location)
                  + "\r\nContent-Type: " + reply.contentType + "\r\nContent-Length: "
                  + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
}
