#pragma once
// A temporary user root for a test: TALLYBOOK_HOME points into a fresh folder for the test's life,
// and TALLYBOOK_RESOURCE_ROOT at the resources staged by the build.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TempRoot
{
public:
    TempRoot();
    ~TempRoot();
    TempRoot(const TempRoot &) = delete;
    TempRoot &operator=(const TempRoot &) = delete;

    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const;

    // Reads a whole file's bytes ("" when missing).
    static QByteArray readBytes(const QString &fileName);
    static void writeBytes(const QString &fileName, const QByteArray &bytes);

    // Called once by the test main: a process-wide temporary root and the staged resources.
    static void installProcessRoot();

private:
    QTemporaryDir m_dir;
    QByteArray m_previousHome;
};
