#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempRoot::TempRoot()
    : m_previousHome(qgetenv("TALLYBOOK_HOME"))
{
    qputenv("TALLYBOOK_HOME", m_dir.path().toLocal8Bit());
}

TempRoot::~TempRoot()
{
    qputenv("TALLYBOOK_HOME", m_previousHome);
}

QString TempRoot::file(const QString &relative) const
{
    return m_dir.path() + QLatin1Char('/') + relative;
}

QByteArray TempRoot::readBytes(const QString &fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TempRoot::writeBytes(const QString &fileName, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile f(fileName);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

void TempRoot::installProcessRoot()
{
    static QTemporaryDir processRoot;
    qputenv("TALLYBOOK_HOME", processRoot.path().toLocal8Bit());
    qputenv("TALLYBOOK_RESOURCE_ROOT", QByteArray(TALLYBOOK_TEST_RESOURCE_ROOT));
}
