/*
 * Builds XML reply bodies and the paths they are registered under. Envelope keeps the order of the
 * records and of their fields, and an empty list leaves the root element without data.
 */
#include "support/FakeRateService.h"

QByteArray FakeRateService::Envelope(const QByteArray &element, const QList<TFields> &records)
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<string xmlns=\"urn:test-svc\">\r\n";
    for (const TFields &record : records) {
        text += "  <" + element + ">";
        // Names and values go in as they are, so they must already be escaped for XML.
        for (const auto &[name, value] : record)
            text += "<" + name + ">" + value + "</" + name + ">";
        text += "</" + element + ">\r\n";
    }
    return text + "</string>\r\n";
}

QByteArray FakeRateService::ServerTime(const QByteArray &time)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><string xmlns=\"urn:test-svc\"><TBSERVERTIME><TBTIME><TIME>" + time
         + "</TIME></TBTIME></TBSERVERTIME></string>";
}

QString FakeRateService::OperationPath(const QString &operation)
{
    return QStringLiteral("/webservice/caculator/getcaculatorparam.asmx/") + operation;
}
