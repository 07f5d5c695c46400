#pragma once
// The page controller, the one controller of the shell. Every page is opened through it by its
// registered class name and an id; it keeps the page registry with the page codes, fills the
// navigation bar, creates pages and docks them in the main window's client panel, keeps them in the
// page cache and records the visits in the back/forward trail, decides when a shown page refreshes,
// titles the main window, opens and closes books in the shell (converting books of versions below
// 4.06), and offers the account wizards and the add-new entries of the pick lists to the screens.
//
// The controller is the receiver of CM_CHILDFORMCLOSED for every page it shows (their MainWnd).

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

#include "controls/PickListFill.h"
#include "shell/History.h"
#include "shell/HistoryObject.h"
#include "shell/PageHost.h"
#include "shell/PageRegistry.h"

class IAccountWizard;
class IMainHost;
class TBook;
class TLBDropDownList;
class TViewBarList;

// An entry of the back or forward drop-down list: the page's title and its trail position.
struct TTrailItem {
    QString Title;
    int Position = 0;
    bool operator==(const TTrailItem &) const = default;
};

class TMainCtrl : public QObject, public IPageHost
{
    Q_OBJECT
public:
    static constexpr int NavigatePageCode = 15;
    // The back and forward lists hold at most this many pages.
    static constexpr int TrailListMax = 10;

    // Creates the process-wide book on the settings' shared connection, or works on the given book
    // (not owned). Registers the page classes and installs itself as MainCtrl() and the page host.
    // The host must outlive the controller.
    explicit TMainCtrl(IMainHost &host, TBook *book = nullptr);
    ~TMainCtrl() override;
    TMainCtrl(const TMainCtrl &) = delete;
    TMainCtrl &operator=(const TMainCtrl &) = delete;

    // True while ShowPage refreshes and records a page; the main window refuses to close meanwhile.
    bool Busy() const { return m_busy; }
    TChildForm *CurrentPage() override { return m_currentPage; }
    void ShowHelp(const QString &className) override;
    QString ImeName() override;

    THistory &PageCache() { return m_cache; }
    THistoryObject &Trail() { return m_trail; }
    TPageRegistry &PageRegistry() { return m_registry; }
    TViewBarList *ViewBar() const;

    // The sixteen page classes with their codes and groups (their factories come from the screens).
    void RegisterPageClasses();
    // Gives a registered class its factory; false for a class that is not registered.
    bool SetPageFactory(const QString &className, TPageFactory factory);
    // What shows a help topic (the help window is installed by the main window).
    void SetHelp(std::function<void(const QString &className)> help) { m_help = std::move(help); }

    // --- Pages and navigation ---
    // Shows the page of a registered class for an id and selects its sub-page (-1 keeps the page's
    // own). Restoring (the cache or the trail re-creating a page) skips the leave question, the
    // refresh, the record in the trail and the showing. True when the page is current afterwards.
    bool ShowPage(const QString &className, int id, int page = -1, bool restoring = false);
    // Refreshes the current page unless it is the shared page.
    void RefreshCurrentPage();
    // Another program's saves into the open book (its data version moved since it was last looked
    // at): every page is stale, and the current page is filled anew from the book, unless it is a
    // report page (read again at its next refresh), holds input not yet saved, or a dialog or
    // pop-up is open over it (it is filled at a later look then). Run when the window is activated
    // and at every idle poll.
    void FollowOtherPrograms();
    // A page closed (CM_CHILDFORMCLOSED): its entry, bar and trail entries go; with showNext the page
    // that followed it in the cache is shown, or the finance centre when none is left.
    bool PageClosed(int pageCode, int pageId, bool showNext);
    // The navigation bar's change event.
    void ViewBarChange(const QString &className, int innerNum, bool &cancel);
    bool GoBack();
    bool GoForward();
    bool GoToHistory(int position);
    // The titles of the cached pages before (after) the trail position, nearest first.
    QList<TTrailItem> GetBackList() const;
    QList<TTrailItem> GetForwardList() const;
    void UpdatePrintButton();
    // "%s - %s - [%s]" with the product, the book and the page title (the current page's own when
    // pageTitle is empty); the product title alone without a book.
    void UpdateTitle(const QString &pageTitle = QString());
    bool ShowHomePage();
    // The opening's home page is still to come in a later turn of the event loop.
    bool HomePageQueued() const { return m_homePageQueued; }
    bool ShowLastView();
    // Fills the navigation bar with the fixed bars of an open book.
    void BuildViewBar();
    // The navigation bar highlights the bar of the page, or none when the page has no bar.
    void HighlightBarOf(const QString &className, int id);
    // Loads a colour-scheme file and recolours the window and every cached page.
    void ChangeColorScheme(const QString &fileName);

    // --- Books ---
    // Opens a book in the shell: the current page must let go, the book is checked, the open one
    // closed, the new one opened (and converted when it is older than 4.06), the navigation bar
    // built, the stored pages re-created and the home page shown.
    bool LoadBook(const QString &path, bool skipCheck = false);
    // The opening of the start-up: as LoadBook, but the window is unlocked with the title naming the
    // book as soon as it is open, and the home page is shown in a later turn of the event loop (unless
    // the book was closed or switched, or another page shown, meanwhile), so that no single turn
    // holds the window for the opening and the page together.
    bool StartBook(const QString &path);
    // Closes the book in the shell, storing its open pages first. False, with the book still open,
    // while the current page refuses to close; with force the pages are not asked and their unsaved
    // edits are dropped.
    bool UnloadBook(bool force = false);
    // The conversion of a book of a version below 4.06 (the book is open); true when it may be used.
    bool UpgradeOldBook();

    // --- Accounts and pick lists ---
    // Kinds 1 to 4 give "TCashRegisterFm", 5 "TFixedAcctRegisterFm"; any other kind leaves the name.
    static void GetRegisterClassName(int acctType, QString &className);
    // The wizard of kinds 1 to 5; nullptr for any other kind.
    std::unique_ptr<IAccountWizard> CreateAccountWizard(int acctType);
    // Runs the wizard of a kind; the new account's id (0 for a kind without a wizard). With
    // showRegister the new account's register is shown.
    int NewAccount(int acctType, int mode, bool showRegister);
    // The account-kind chooser, then the wizard of the chosen kind; the new id, 0 when cancelled.
    int NewAccountGuide(bool showRegister);
    // Fills the list with the accounts of the open book whose kinds are in typeMask (bit k set:
    // account kind k; 0: every kind), in the account dictionary's order, with any other filter value
    // accepted; hidden accounts are left out.
    static void FillAccountList(TObjectStrings &list, unsigned typeMask);
    // Closes the cached register of an account (after the account was deleted or written off).
    void CloseAccountPage(int acctId, int acctType);
    // Renames the bar of an account's cached register.
    void RenameAccountPage(int acctId, int acctType, const QString &newName);
    // A new transaction of a kind for the current page's account; the dialog's result.
    int NewTransaction(int transType);
    // The dialog for a new "Currency", "Family", "Institution", "Person" or "Category"; true when it
    // created one (its id in newId).
    bool AddNewItem(const QString &kind, int &newId);
    // "新增" of a pick list: the dialog of the kind, then the list is filled again from the
    // dictionary of the kind (categories: the shown ones). True when the new id is in the refilled list.
    bool AddNewToDropDown(const QString &kind, int &newId, TLBDropDownList &list);
    // "新增" of an account pick list: the account-kind chooser and its wizard, then the list is filled
    // again with its own filter. The new id; -1 when the new account is not in the list, 0 when
    // cancelled.
    int AddNewAccount(TLBDropDownList &list, bool showRegister);
    // As AddNewAccount with the wizard of one kind in a mode; the new id (0 when cancelled).
    int AddNewAccountOfKind(TLBDropDownList &list, int acctType, bool showRegister, int mode);

    // --- For the page cache and the trail ---
    // Whether the current page may be left (CM_HIDECHILDFORM not answered negatively).
    bool CurrentPageLetsGo();
    // The trail's re-show: the page is re-created if needed, refreshed when stale (a report page
    // too), shown and titled.
    void ReShow(const QString &className, int id);
    void SetCurrentPage(TChildForm *page) { m_currentPage = page; }

protected:
    bool event(QEvent *event) override;

private:
    TChildForm *CachedOrNewPage(const QString &className, int id);
    TChildForm *CreatePage(const TPageClass &pageClass, const QString &className, int id, QString &title);
    TChildForm *NewPageOf(const TPageClass &pageClass, bool shared);
    void Dock(TChildForm *page);
    void Present(TChildForm *page);
    void PresentWhenReady(TChildForm *page);
    void RecordVisit(TChildForm *page, const QString &className, int id);
    // Notes another program's saves since the last look: ChangeCount moves, and OthersWroteAt
    // holds it.
    void NoteOtherPrograms();
    void UpdateCloseButton(const QString &className);
    QList<TTrailItem> TrailList(int step) const;
    bool BookIsOpen() const;
    enum class THomePage { Now, Later };
    bool OpenBookFile(const QString &path, bool skipCheck, THomePage home);
    void RestoreOpenPages();
    void QueueHomePage();
    void ShowHomePageOrTitle();
    // The page the book opens on: its class, id and page number; no class for none.
    struct THomeChoice {
        QString ClassName;
        int Id = 0;
        int Page = 0;
    };
    THomeChoice HomePageChoice();
    // Makes the home page ahead of showing it, in a turn of the event loop of its own; a page of
    // another class or id, or one already cached, is not made.
    void PrepareHomePage();
    // The prepared page when it is of that class and id (the title set), else nullptr.
    TChildForm *TakePreparedPage(const QString &className, int id, QString &title);
    void DiscardPreparedPage();
    void FailOpening(const std::exception &e);

    IMainHost &m_host;
    std::unique_ptr<TBook> m_ownBook;
    TBook *m_book;
    THistory m_cache;
    THistoryObject m_trail;
    TPageRegistry m_registry;
    QPointer<TChildForm> m_currentPage;
    QPointer<TChildForm> m_navigatePage;
    struct TPreparedPage {
        QPointer<TChildForm> Page;
        QString ClassName;
        int Id = 0;
        QString Title;
    } m_prepared;
    std::function<void(const QString &)> m_help;
    bool m_busy = false;
    // Counts the openings: a step queued for one opening finds whether its book is still the one open.
    quint64 m_openings = 0;
    bool m_homePageQueued = false;
    // Counts the pages shown (restoring shows none).
    quint64 m_presentations = 0;
    QMetaObject::Connection m_presentWhenReady;
    // The book's data version when it was last looked at, and ChangeCount when another program's
    // saves were last noted.
    quint64 m_seenDataVersion = 0;
    int m_othersWroteAt = 0;
};

// The process-wide controller; nullptr while none exists.
TMainCtrl *MainCtrl();
