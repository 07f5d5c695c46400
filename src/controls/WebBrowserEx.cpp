/*
 * Keeps a rich-text browser on local files and leaves decisions to the owner's hooks. Clicked
 * links and NavigateURL both ask OnBeforeNavigate first, then call setSource, which fetches the
 * page, its pictures and its style sheets through loadResource. The hooks are looked up when a
 * signal arrives, so they may be set after construction, and an unset one is skipped.
 */
#include "controls/WebBrowserEx.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

TWebBrowserEx::TWebBrowserEx(QWidget *parent)
    : QTextBrowser(parent)
{
    // With link opening off, QTextBrowser just reports the click; LinkClicked decides whether to
    // follow it.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QTextBrowser::anchorClicked, this, &TWebBrowserEx::LinkClicked);
    connect(this, &QTextBrowser::sourceChanged, this, [this] {
        if (OnDocumentComplete)
            OnDocumentComplete(this);
    });
    const auto commandState = [this] {
        if (OnCommandStateChange)
            OnCommandStateChange(this);
    };
    connect(this, &QTextBrowser::backwardAvailable, this, commandState);
    connect(this, &QTextBrowser::forwardAvailable, this, commandState);
}

TWebBrowserEx::~TWebBrowserEx()
{
    if (OnClose)
        OnClose(this);
}

void TWebBrowserEx::SetHostCSS(const QString &css)
{
    m_hostCss = css;
    // Applies to HTML parsed from now on, so set it before loading the page it should style.
    document()->setDefaultStyleSheet(css);
}

QString TWebBrowserEx::LinkText(const QUrl &link)
{
    // The result is for reading and matching, not for parsing again: a decoded %23 is a plain #
    // and would start a fragment.
    return QUrl::fromPercentEncoding(link.toEncoded());
}

void TWebBrowserEx::LinkClicked(const QUrl &link)
{
    // A relative link is resolved against the document's own address, as a browser does.
    const QUrl target = link.isRelative() && source().isValid() ? source().resolved(link) : link;
    bool cancel = false;
    if (OnBeforeNavigate)
        OnBeforeNavigate(this, LinkText(target), cancel);
    // The local path leaves out the fragment, so page.htm#part passes when page.htm exists.
    if (!cancel && target.isLocalFile() && QFileInfo(target.toLocalFile()).isFile())
        setSource(target);
}

bool TWebBrowserEx::NavigateURL(const QString &url)
{
    const QUrl target = url.contains(QLatin1String("://")) ? QUrl(url) : QUrl::fromLocalFile(url);
    bool cancel = false;
    if (OnBeforeNavigate)
        OnBeforeNavigate(this, LinkText(target), cancel);
    if (cancel || !target.isLocalFile())
        return false;
    // Unlike LinkClicked, this does not check that the file exists; true means the navigation was
    // started.
    setSource(target);
    return true;
}

QString TWebBrowserEx::LocationURL() const
{
    return source().isEmpty() ? QString() : LinkText(source());
}

void TWebBrowserEx::LoadHtml(const QString &html, const QString &title)
{
    setSource(QUrl());
    setHtml(html);
    // Comes after setHtml, which clears the title along with the old content.
    setDocumentTitle(title);
}

// Local files only: the page itself (in its declared charset, GBK when it declares none), its
// pictures and style sheets. Any other address answers nothing, so no page reaches the network.
QVariant TWebBrowserEx::loadResource(int type, const QUrl &name)
{
    const QUrl target = name.isRelative() && source().isValid() ? source().resolved(name) : name;
    if (!target.isLocalFile())
        return {};
    if (type == QTextDocument::ImageResource && !(DownloadControls & dlImages))
        return {};
    QFile file(target.toLocalFile());
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // Returned as text, so that QTextBrowser does not decode the bytes itself.
    if (type == QTextDocument::HtmlResource)
        return QTextCodec::codecForHtml(bytes, QTextCodec::codecForName("GBK"))->toUnicode(bytes);
    if (type == QTextDocument::StyleSheetResource)
        return QString::fromUtf8(bytes);
    return bytes;
}

void TWebBrowserEx::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
}
