#pragma once
// The test plug-ins in the user's plug-in folder, and what they record: each DoOnline appends
// "op|s1|s2|s3" to the call log and returns the reply file's bytes.

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "store/GbkText.h"
#include "support/TempRoot.h"

class TestPlugins
{
public:
    TestPlugins(const TempRoot &root, const QString &folder)
        : m_folder(folder)
        , m_calls(root.file(QStringLiteral("plugin-calls.txt")))
        , m_reply(root.file(QStringLiteral("plugin-reply.xml")))
    {
        EXPECT_TRUE(QDir().mkpath(folder));
        QFile(folder).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("TEST_PLUGIN_CALL_LOG", QFile::encodeName(m_calls));
        qputenv("TEST_PLUGIN_REPLY", QFile::encodeName(m_reply));
        SetReply("<?xml version=\"1.0\" encoding=\"GB2312\"?><INOUTDATA VERSION=\"1.1\"><TRANSLIST/></INOUTDATA>");
    }
    ~TestPlugins()
    {
        qunsetenv("TEST_PLUGIN_CALL_LOG");
        qunsetenv("TEST_PLUGIN_REPLY");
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

private:
    QString m_folder, m_calls, m_reply;
};
