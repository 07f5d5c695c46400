#pragma once
// The test plug-ins in the user's plug-in folder, and what they record: each DoOnline appends
// "op|s1|s2|s3" to the call log and returns the reply file's bytes, both in the host's scratch folder.

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "interchange/PluginProcess.h"
#include "store/GbkText.h"
#include "support/TempRoot.h"

class TestPlugins
{
public:
    TestPlugins(const TempRoot &root, const QString &folder)
        : m_folder(folder)
        , m_ownTemp(qgetenv("TMPDIR"))
        , m_scratch(root.file(QStringLiteral("plugin-scratch")))
        , m_calls(QDir(m_scratch).filePath(QStringLiteral("calls.txt")))
        , m_reply(QDir(m_scratch).filePath(QStringLiteral("reply.xml")))
    {
        EXPECT_TRUE(QDir().mkpath(folder));
        QFile(folder).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The plug-ins keep their files in the host's scratch folder, the only one they may write.
        EXPECT_TRUE(QDir().mkpath(m_scratch));
        TPluginProcess::ScratchFolder = m_scratch;
        // The test program's TMPDIR names it too, so that plug-in code run in here would be noted.
        qputenv("TMPDIR", QFile::encodeName(m_scratch));
        // The test plug-ins answer their identity at once: on a loaded machine their hosts get the
        // time they need to start, so that no plug-in is taken as hung.
        TPluginProcess::IdentityTimeoutMs = GenerousIdentityTimeoutMs;
        SetReply("<?xml version=\"1.0\" encoding=\"GB2312\"?><INOUTDATA VERSION=\"1.1\"><TRANSLIST/></INOUTDATA>");
    }
    ~TestPlugins()
    {
        TPluginProcess::IdentityTimeoutMs = m_identityTimeoutMs;
        TPluginProcess::ScratchFolder.clear();
        if (m_ownTemp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_ownTemp);
    }

    void Place(const char *builtPlugin, const QString &name) const
    {
        const QString target = QDir(m_folder).filePath(name);
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(QString::fromLocal8Bit(builtPlugin), target));
        QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    void SetReply(const QString &document) const { TempRoot::writeBytes(m_reply, gbk::encode(document)); }
    // The calls since the last look.
    QStringList TakeCalls() const
    {
        const QString text = gbk::decode(TempRoot::readBytes(m_calls));
        QFile::remove(m_calls);
        return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The programs in which plug-in code ran, one line per load.
    QStringList Loads() const
    {
        return QString::fromLocal8Bit(TempRoot::readBytes(QDir(m_scratch).filePath(QStringLiteral("loads.txt"))))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    static constexpr int GenerousIdentityTimeoutMs = 10 * 60 * 1000;
    const int m_identityTimeoutMs = TPluginProcess::IdentityTimeoutMs;
    QString m_folder;
    QByteArray m_ownTemp;
    QString m_scratch, m_calls, m_reply;
};
