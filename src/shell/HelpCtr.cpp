/*
 * Finds the help topic for a form class and shows it in one reusable help window. The constructor
 * reads the topic map into memory, and lookups search those lines and fall back to the default
 * topic. Showing goes from name to topic, from topic to an existing file, and then to the window,
 * which is created at the first success.
 */
#include "shell/HelpCtr.h"

#include "shell/HelpWindow.h"
#include "store/MessageBox.h"
#include "store/platform/Folders.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

THelpCtr::THelpCtr(const QString &formClassName, const QString &helpRoot)
    : m_helpRoot(helpRoot)
    , m_ownerClass(formClassName.isEmpty() ? QStringLiteral("TUnknown") : formClassName)
{
    // If the map cannot be opened the list stays empty, and lookups then give the default topic,
    // apart from the one name fixed in Lookup. The map must be read before m_defaultTopic is set
    // below.
    QFile map(PathJoin(helpRoot, QStringLiteral("HelpID.dll")));
    if (map.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&map);
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (line.contains(QLatin1Char('=')))
                m_map << line;
        }
    }
    m_defaultTopic = Lookup(m_ownerClass);
}

THelpCtr::~THelpCtr()
{
    // The window's parent may have deleted it already; the QPointer is then null and the delete
    // does nothing.
    delete m_window;
}

QString THelpCtr::Lookup(const QString &name) const
{
    // Tested before the map, so a map line for this class has no effect.
    if (name.compare(QLatin1String("TNMarketBondBuyDlgFm"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("WEB\\d0917.htm");
    for (const QString &line : m_map) {
        // eq is at least 0, as the constructor keeps lines with "=" alone. The first matching line
        // wins, and an empty value means the default topic.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            const QString topic = line.mid(eq + 1).trimmed();
            return topic.isEmpty() ? QString::fromLatin1(DefaultTopic) : topic;
        }
    }
    return QString::fromLatin1(DefaultTopic);
}

QString THelpCtr::TopicFile(const QString &topic) const
{
    if (!QFileInfo(m_helpRoot).isDir())
        return {};
    const QString file = ResolvePathNoCase(m_helpRoot, topic);
    return QFileInfo(file).isFile() ? file : QString();
}

bool THelpCtr::ShowTopic(QWidget *parent, const QString &topic)
{
    const QString path = topic.contains(QLatin1Char('.')) ? topic : Lookup(topic);
    const QString file = TopicFile(path);
    if (file.isEmpty()) {
        ShowErrorMsg(QStringLiteral("帮助文件已经丢失或者损坏，您可能需要重新安装软件！"), QStringLiteral("E_01501"));
        return false;
    }
    // True again after a parent has destroyed the window, so a new one is made with the parent
    // given now.
    if (!m_window)
        m_window = new THelpWindow(m_helpRoot, TopicFile(m_defaultTopic), parent);
    m_window->ShowFile(file);
    m_window->show();
    m_window->raise();
    return true;
}
