#pragma once
// The error log "LB4Log.txt" in the user root: GBK text, CR LF line ends, one record appended per
// failure, the file opened and closed again for each record. Logging never throws: a log that
// cannot be written goes to stderr instead.

#include <QString>
#include <exception>

class Exception;

class TErrProcess
{
public:
    TErrProcess() = delete;

    static QString LogFileName(); // the full path of the log

    // A plain record: empty line, 45 '-', "时间：" and the time, "错误信息：" and the message.
    static void WriteLog(const QString &message);
    // An exception record: the plain record, "错误对象：" and the exception's class, an empty line,
    // "调试信息：" and the debug text. With no exception given, the one being handled is written;
    // nothing at all when none is being handled.
    static void WriteException(const std::exception *e, const QString &debugText);
    static void WriteException(const QString &message, const QString &className, const QString &debugText);

private:
    static void WriteRecord(const QStringList &lines);
};
