#pragma once
// The rate service as the tests (and a hand run of the program) meet it: a fake HTTP server on
// 127.0.0.1 answering the service's operations with replies built from field lists.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include "support/FakeHttpServer.h"

using TFields = QList<QPair<QByteArray, QByteArray>>;

class FakeRateService : public FakeHttpServer
{
public:
    // The reply envelope: a declaration (UTF-8), the root "string" of a default namespace, and one
    // data element of that name per field list.
    static QByteArray Envelope(const QByteArray &element, const QList<TFields> &records);
    static QByteArray ServerTime(const QByteArray &time);

    // The address of an operation.
    static QString OperationPath(const QString &operation);
    void Serve(const QString &operation, const QByteArray &body) { set(OperationPath(operation), body); }
    void Serve(const QString &operation, const Reply &reply) { set(OperationPath(operation), reply); }
};
