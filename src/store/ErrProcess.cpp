/*
 * Builds error records as lists of lines and appends them to the log file. Both kinds of record
 * start from the same head, and all of them end in WriteRecord, which encodes the lines, takes the
 * lock and writes them in one append.
 */
#include "store/ErrProcess.h"

#include "store/Clock.h"
#include "store/Exception.h"
#include "store/GbkText.h"
#include "store/platform/AtomicFile.h"
#include "store/platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStringList>
#include <cstdio>

namespace {

// Held for the file work and the stderr fallback, so that records from several threads do not mix.
QMutex logMutex;

QStringList recordHead(const QString &message)
{
    return {QString(), QString(45, QLatin1Char('-')),
            QStringLiteral("时间：") + Clock::now().toString(QLatin1String(DateTimeFormat)),
            QStringLiteral("错误信息：") + message};
}

// The program's own exceptions hand over their QString directly. Their what() holds UTF-8 from
// toStdString, which the local 8-bit conversion below could misread.
QString messageOf(const std::exception &e)
{
    if (auto *own = dynamic_cast<const Exception *>(&e))
        return own->message();
    return QString::fromLocal8Bit(e.what());
}

QString classOf(const std::exception &e)
{
    if (auto *own = dynamic_cast<const Exception *>(&e))
        return QString::fromLatin1(own->className());
    if (dynamic_cast<const std::bad_alloc *>(&e))
        return QStringLiteral("EOutOfMemory");
    return QStringLiteral("Exception");
}

} // namespace

QString TErrProcess::LogFileName()
{
    // The log lies beside the executable, in the user root's "Program" folder.
    return PathJoin({UserRoot(), QStringLiteral("Program"), QStringLiteral("LB4Log.txt")});
}

void TErrProcess::WriteLog(const QString &message)
{
    WriteRecord(recordHead(message));
}

void TErrProcess::WriteException(const std::exception *e, const QString &debugText)
{
    if (e) {
        WriteException(messageOf(*e), classOf(*e), debugText);
        return;
    }
    // Without a given exception, the one being handled is thrown again and caught at once, because
    // that is how its type and message become reachable. Outside a catch handler there is none and
    // nothing is logged.
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return;
    try {
        std::rethrow_exception(current);
    } catch (const std::exception &handled) {
        WriteException(messageOf(handled), classOf(handled), debugText);
    } catch (...) {
        WriteException(QStringLiteral("未知错误"), QStringLiteral("Exception"), debugText);
    }
}

void TErrProcess::WriteException(const QString &message, const QString &className, const QString &debugText)
{
    QStringList lines = recordHead(message);
    lines << QStringLiteral("错误对象：") + className << QString() << QStringLiteral("调试信息：") + debugText;
    WriteRecord(lines);
}

void TErrProcess::WriteRecord(const QStringList &lines)
{
    // Encoding is done before the lock is taken, so other threads wait only for the output itself.
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += gbk::encode(line) + "\r\n";
    QMutexLocker lock(&logMutex);
    const QString fileName = LogFileName();
    MakePrivatePath(QFileInfo(fileName).absolutePath());
    // A record is appended whole or not at all (a full disk cuts the file back).
    if (AppendFileWhole(fileName, bytes))
        return;
    // The log must never take the caller down: the record goes to stderr instead.
    const QByteArray shown = lines.join(QLatin1Char('\n')).toLocal8Bit() + '\n';
    std::fwrite(shown.constData(), 1, size_t(shown.size()), stderr);
    std::fflush(stderr);
}
