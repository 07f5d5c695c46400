#pragma once
// The embedded browser of the knowledge pages and the download browser: Qt's rich-text browser
// shaped the way the program needs it. It shows local files only: the before-navigate hook gets every
// address (a clicked link or a programmatic navigation) with the chance to cancel it; a cancelled
// address is not followed. Pages run no scripts, and resources are loaded from local files alone
// (pictures and style sheets of the page's folder); a page never reaches the network. The browser has
// no context menu of its own, and back, forward and stop are its commands.

#include <QTextBrowser>
#include <QUrl>
#include <functional>

class TWebBrowserEx : public QTextBrowser
{
    Q_OBJECT
public:
    // Host flags, kept for the owners that set them; the browser has no help menu and runs no
    // scripts, so they change nothing here.
    enum TDocHostUIFlag : unsigned {
        dfDialog = 0x1, dfDisableHelpMenu = 0x2, dfNo3DBorder = 0x4, dfScrollNo = 0x8,
        dfDisableScriptInactive = 0x10, dfOpenNewWin = 0x20, dfDisableOffScreen = 0x40,
        dfFlatScrollBar = 0x80, dfDivBlockDefault = 0x100, dfActivateClientHitOnly = 0x200,
        dfOverrideBehaviorFactory = 0x400, dfCodePageLinkedFonts = 0x800,
        dfURLEncodingDisableUTF8 = 0x1000, dfURLEncodingEnableUTF8 = 0x2000,
        dfEnableFormsAutoComplete = 0x4000,
    };
    // What pages may download: pictures are loaded from local files; nothing else is ever fetched.
    enum TDownloadControl : unsigned {
        dlImages = 0x10, dlVideos = 0x20, dlBGSounds = 0x40, dlNoScripts = 0x80, dlNoJava = 0x100,
        dlNoRunActiveXCtls = 0x200, dlNoDLActiveXCtls = 0x400, dlDownloadOnly = 0x800,
        dlNoFrameDownload = 0x1000, dlResynchronize = 0x2000, dlPragmaNoCache = 0x4000,
        dlNoBehaviors = 0x8000, dlNoMetaCharSet = 0x10000, dlURLEncodingDisableUTF8 = 0x20000,
        dlURLEncodingEnableUTF8 = 0x40000, dlForceOffline = 0x10000000, dlNoClientPull = 0x20000000,
        dlSilent = 0x40000000, dlOfflineIfNotConnected = 0x80000000,
    };

    // Gets the address before the browser goes there; setting cancel keeps the current document.
    using TBeforeNavigateEvent = std::function<void(TWebBrowserEx *sender, const QString &url, bool &cancel)>;
    using TNotifyEvent = std::function<void(TWebBrowserEx *sender)>;

    explicit TWebBrowserEx(QWidget *parent = nullptr);
    ~TWebBrowserEx() override;

    unsigned DocHostUIFlags = dfDisableHelpMenu | dfDisableScriptInactive;
    unsigned DownloadControls = dlImages | dlVideos | dlBGSounds;
    QString HostNamespace;

    QString HostCSS() const { return m_hostCss; }
    // The style sheet every document gets before its own.
    void SetHostCSS(const QString &css);

    // Navigates to a local file (a path or a file URL), through the before-navigate hook; false when
    // the hook cancelled it or the address is no local file.
    bool NavigateURL(const QString &url);
    // The current document's address; empty without a document.
    QString LocationURL() const;
    // Whether a document is loaded.
    bool HasDocument() const { return !source().isEmpty() || !document()->isEmpty(); }
    // Replaces the document with HTML text under an address of its own (not followed on reload).
    void LoadHtml(const QString &html, const QString &title);

    QVariant loadResource(int type, const QUrl &name) override;

    TBeforeNavigateEvent OnBeforeNavigate;
    // A document has loaded.
    TNotifyEvent OnDocumentComplete;
    // Back or forward became possible or impossible.
    TNotifyEvent OnCommandStateChange;
    // The control is going away.
    TNotifyEvent OnClose;

    // The raw address a link carries, percent-decoded ("$", "|", "," and Chinese may arrive encoded).
    static QString LinkText(const QUrl &link);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void LinkClicked(const QUrl &link);

    QString m_hostCss;
};
