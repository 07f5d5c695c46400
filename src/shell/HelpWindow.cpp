/*
 * Shows help topics in a text browser and decides where a clicked link leads. The browser's own
 * link handling is off, so clicks arrive at OpenLink, which keeps local links within the window
 * and hands the others to the document opener. ShowFile loads the topics for the contents button,
 * for local links and for callers from outside, while back and forward use the browser's own
 * history.
 */
#include "shell/HelpWindow.h"

#include "shell/platform/DocumentOpener.h"
#include "store/platform/Folders.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

// Qt::Window makes this a window of its own even with a parent, which still deletes it when it is
// destroyed itself.
THelpWindow::THelpWindow(const QString &helpRoot, const QString &contentsFile, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_helpRoot(helpRoot)
    , m_contentsFile(contentsFile)
    , m_browser(new QTextBrowser(this))
{
    setWindowTitle(QStringLiteral("岚澄记账本 帮助"));
    resize(760, 560);
    // Without this the browser would load a clicked link itself, besides the call of OpenLink;
    // anchorClicked is still sent.
    m_browser->setOpenLinks(false);
    auto *back = new QPushButton(QStringLiteral("后退"), this);
    auto *forward = new QPushButton(QStringLiteral("前进"), this);
    auto *contents = new QPushButton(QStringLiteral("目录"), this);
    back->setObjectName(QStringLiteral("btnBack"));
    forward->setObjectName(QStringLiteral("btnForward"));
    contents->setObjectName(QStringLiteral("btnContents"));
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(contents, &QPushButton::clicked, this, [this] { ShowFile(m_contentsFile); });
    connect(m_browser, &QTextBrowser::anchorClicked, this, &THelpWindow::OpenLink);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
    // The history is empty at first and the availability signals have not yet come, so both
    // buttons start disabled by hand.
    back->setEnabled(false);
    forward->setEnabled(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser);
}

void THelpWindow::ShowFile(const QString &fileName)
{
    m_browser->setSource(QUrl::fromLocalFile(fileName));
    // Read after setSource, because the title belongs to the topic just loaded; a topic without
    // one gets the general caption.
    setWindowTitle(m_browser->documentTitle().isEmpty() ? QStringLiteral("岚澄记账本 帮助")
                                                        : m_browser->documentTitle());
}

QString THelpWindow::CurrentFile() const
{
    return m_browser->source().toLocalFile();
}

void THelpWindow::OpenLink(const QUrl &url)
{
    if (url.isRelative() || url.isLocalFile()) {
        // A link between topics, resolved against the shown topic and without regard to case.
        const QUrl resolved = m_browser->source().resolved(url);
        // With the help folder /h and the topic /h/WEB/001.htm shown, the link "002.htm" resolves
        // to /h/WEB/002.htm. It is made relative to the folder, "WEB/002.htm", because
        // ResolvePathNoCase takes a root and a path below it. If no such file exists, the click
        // has no effect.
        const QString file = ResolvePathNoCase(m_helpRoot, QDir(m_helpRoot).relativeFilePath(resolved.toLocalFile()));
        if (QFileInfo::exists(file))
            ShowFile(file);
        return;
    }
    // Reached by addresses with a scheme other than a local file's, such as web pages.
    OpenDocument(url.toString());
}
