#pragma once
// A web server on 127.0.0.1 for the tests: answers GET requests by path with the reply set for it
// (404 for any other path) and can also stall, truncate and drop on demand. It runs on the thread
// that made it, so a test waiting for a reply keeps its event loop turning.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTcpServer>

class FakeHttpServer
{
public:
    enum class Mode {
        Normal,   // status, headers and the whole body
        Stall,    // reads the request and never answers
        Truncate, // announces the whole body but sends half of it and closes
        Drop,     // closes without a reply
    };
    struct Reply {
        int status = 200;
        QByteArray body;
        Mode mode = Mode::Normal;
        QByteArray location = {}; // sent as the Location header when given (with a 3xx status)
        QByteArray contentType = "application/octet-stream";
        int delayMs = 0; // the answer goes out this late
    };

    FakeHttpServer();
    ~FakeHttpServer();

    // "http://127.0.0.1:<port>", without a trailing "/".
    QString baseUrl() const;
    QString url(const QString &path) const { return baseUrl() + path; }
    void set(const QString &path, const Reply &reply) { m_replies[path] = reply; }
    void set(const QString &path, const QByteArray &body) { m_replies[path] = Reply{200, body, Mode::Normal, {}}; }

    // The paths asked for, with their queries, in order; a request is answered by the reply of its
    // whole target, else by that of its path without the query.
    QStringList requests;

private:
    void Serve(QTcpSocket *socket);
    void Answer(QTcpSocket *socket, const Reply &reply);

    QTcpServer m_server;
    QHash<QString, Reply> m_replies;
};
