#pragma once
// Scratch files of a test: the system's temporary folder pointed elsewhere, and the files the test's
// process holds open there.

#include <QDir>
#include <QFile>
#include <QString>
#include <algorithm>
#include <climits>
#include <unistd.h>

// The temporary folder (TMPDIR) is Folder while it lives.
class TempFolderAt
{
public:
    explicit TempFolderAt(const QString &folder) : m_wasSet(qEnvironmentVariableIsSet("TMPDIR")), m_former(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~TempFolderAt()
    {
        if (m_wasSet)
            qputenv("TMPDIR", m_former);
        else
            qunsetenv("TMPDIR");
    }
    TempFolderAt(const TempFolderAt &) = delete;
    TempFolderAt &operator=(const TempFolderAt &) = delete;

private:
    bool m_wasSet;
    QByteArray m_former;
};

// The files the process holds open (Linux /proc/self/fd) in Folder whose names begin with Prefix,
// also those already taken out of the folder, and those made there without a name (which Linux
// gives as "#<inode> (deleted)").
inline int OpenScratchFiles(const QString &folder, const char *prefix)
{
    const QByteArray start = QFile::encodeName(QDir(folder).absoluteFilePath(QLatin1String(prefix)));
    const QByteArray unnamed = QFile::encodeName(QDir(folder).absoluteFilePath(QStringLiteral("#")));
    int count = 0;
    for (const QString &fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        char target[PATH_MAX];
        const ssize_t size = ::readlink(QFile::encodeName(QStringLiteral("/proc/self/fd/") + fd).constData(), target, sizeof target - 1);
        const QByteArray path(target, int(std::max<ssize_t>(size, 0)));
        if (path.startsWith(start) || (path.startsWith(unnamed) && path.endsWith(" (deleted)")))
            ++count;
    }
    return count;
}
