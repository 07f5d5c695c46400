#include "store/platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString ResourceRoot()
{
    const QString env = qEnvironmentVariable("TALLYBOOK_RESOURCE_ROOT");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                        : QDir::currentPath();
    return QDir::cleanPath(exeDir + QStringLiteral("/../share/tallybook"));
}

QString UserRoot()
{
    QString root = qEnvironmentVariable("TALLYBOOK_HOME");
    if (root.isEmpty()) {
        QString data = qEnvironmentVariable("XDG_DATA_HOME");
        if (data.isEmpty())
            data = QDir::homePath() + QStringLiteral("/.local/share");
        root = data + QStringLiteral("/tallybook");
    }
    root = QDir::cleanPath(root);
    QDir().mkpath(root);
    return root;
}

QString PathJoin(const QStringList &pieces)
{
    QString out;
    for (QString p : pieces) {
        p.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (p.isEmpty())
            continue;
        if (out.isEmpty()) {
            out = p;
            continue;
        }
        while (out.endsWith(QLatin1Char('/')) && out.size() > 1)
            out.chop(1);
        while (p.startsWith(QLatin1Char('/')))
            p.remove(0, 1);
        out += QLatin1Char('/') + p;
    }
    return out;
}

QString ResolvePathNoCase(const QString &root, const QString &relative)
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString current = root;
    bool exists = QFileInfo(root).isDir();
    for (const QString &seg : rel.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (seg == QLatin1String("."))
            continue;
        QString match = seg;
        if (exists && seg != QLatin1String("..")) {
            const QDir dir(current);
            if (!dir.exists(seg)) {
                const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
                for (const QString &e : entries)
                    if (e.compare(seg, Qt::CaseInsensitive) == 0) { match = e; break; }
            }
        }
        current = PathJoin(current, match);
        exists = exists && QFileInfo::exists(current);
    }
    return current;
}

bool MayWrite(const QString &path)
{
    const QFileInfo info(path);
    const QFileDevice::Permissions anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return info.exists() && (info.permissions() & anyWrite) && info.isWritable();
}
