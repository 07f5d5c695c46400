#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "store/LBIniFile.h"

namespace {

// Tests reach no address but 127.0.0.1: a root's branding file is the shipped one without the
// download host, so no main window of a test starts the advertisement download unless the test
// names a host of its own.
void writeBrandingWithoutHost(const QString &root)
{
    const QString custom = root + QStringLiteral("/Program/Custom.ini");
    QDir().mkpath(QFileInfo(custom).absolutePath());
    QFile::copy(QStringLiteral(TALLYBOOK_TEST_RESOURCE_ROOT "/Program/Custom.ini"), custom);
    QFile::setPermissions(custom, QFile::ReadOwner | QFile::WriteOwner);
    TLBIniFile(custom).WriteString(QStringLiteral("Ledgerbay"), QStringLiteral("DownloadHostUrl"), QString());
}

} // namespace

TempRoot::TempRoot()
    : m_previousHome(qgetenv("TALLYBOOK_HOME"))
{
    qputenv("TALLYBOOK_HOME", m_dir.path().toLocal8Bit());
    writeBrandingWithoutHost(m_dir.path());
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
    writeBrandingWithoutHost(processRoot.path());
    qputenv("TALLYBOOK_HOME", processRoot.path().toLocal8Bit());
    qputenv("TALLYBOOK_RESOURCE_ROOT", QByteArray(TALLYBOOK_TEST_RESOURCE_ROOT));
}
