#pragma once
// The help window: one topic at a time in a browser pane, with back, forward, the contents and
// links between the topics; links to web pages go to the document opener.

#include <QWidget>

class QTextBrowser;

class THelpWindow : public QWidget
{
    Q_OBJECT
public:
    THelpWindow(const QString &helpRoot, const QString &contentsFile, QWidget *parent = nullptr);

    void ShowFile(const QString &fileName);
    QTextBrowser *Browser() const { return m_browser; }
    QString CurrentFile() const;

private:
    void OpenLink(const QUrl &url);

    QString m_helpRoot;
    QString m_contentsFile;
    QTextBrowser *m_browser;
};
