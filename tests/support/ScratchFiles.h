#pragma once
// Scratch files of a test: the system's temporary folder pointed elsewhere, and the files the test's
// process holds open there.

#include <QDir>
#include <QFile>
#include <QString>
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
// also those already taken out of the folder.
inline int OpenScratchFiles(const QString &folder, const char *prefix)
{
    const QByteArray start = QFile::encodeName(QDir(folder).absoluteFilePath(QLatin1String(prefix)));
    int count = 0;
    for (const QString &fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        char target[PATH_MAX];
        const ssize_t size = ::readlink(QFile::encodeName(QStringLiteral("/proc/self/fd/") + fd).constData(), target, sizeof target - 1);
        if (size > 0 && QByteArray(target, int(size)).startsWith(start))
            ++count;
    }
    return count;
}
