#pragma once
// The program's help: a tree of HTML topics in the help folder, shown in the program's own help
// window. A topic map beside it ("HelpID.dll", a plain Name=Value text despite its name) turns form
// class names into topics ("WEB\001.htm"); topic paths are resolved without regard to case.

#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;
class THelpWindow;

class THelpCtr
{
public:
    static constexpr const char *DefaultTopic = "WEB\\001.htm";

    // Form: the class name of the owner ("TUnknown" when empty); HelpRoot: the help folder.
    THelpCtr(const QString &formClassName, const QString &helpRoot);
    ~THelpCtr();

    QString Lookup(const QString &name) const;
    // A topic without "." is a form class name and goes through the map first. False, after the
    // error box E_01501, when the help folder or the topic is missing.
    bool ShowTopic(QWidget *parent, const QString &topic);
    bool ShowContents(QWidget *parent) { return ShowTopic(parent, m_defaultTopic); }

    const QString &HelpRoot() const { return m_helpRoot; }
    THelpWindow *Window() const { return m_window; }
    // The file of a topic below the help folder ("" when it does not exist).
    QString TopicFile(const QString &topic) const;

private:
    QString m_helpRoot;
    QString m_ownerClass;
    QStringList m_map; // Name=Value lines
    QString m_defaultTopic;
    QPointer<THelpWindow> m_window;
};
