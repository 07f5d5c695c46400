#pragma once
// The base of every page docked in the main window's client panel: what the page controller needs of
// a page (its code, id and flags, its title, whether it may be closed and printed, its sub-page, its
// refresh stamp and its colouring), and the messages by which pages talk to the controller.

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QAbstractItemView;
class TFrameController;
class TMessageEvent;

class TChildForm : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool CanPrint READ GetCanPrint)
    Q_PROPERTY(bool CanClose READ GetCanClose)
    Q_PROPERTY(int Page READ GetPage WRITE SetPage)
public:
    explicit TChildForm(QWidget *parent = nullptr);

    TFrameController *FrameCtrl;
    bool IsRegister = false; // an account register
    bool IsReport = false;   // a report: closing dialogs do not refresh it, a stale one is not rebuilt
    bool IsPinned = false;   // a centre page: stays when the others are closed
    bool IsShared = false;   // the one shared navigate page
    QPointer<QObject> MainWnd; // receives CM_CHILDFORMCLOSED
    int PageCode = 0;
    int PageId = 0;
    int RefreshStamp = 0; // ChangeCount at the last refresh; 0 before the first

    virtual bool GetCanPrint() const;
    // Asks the page itself (CM_ASKCLOSE): true unless it answers 1.
    virtual bool GetCanClose();
    virtual int GetPage() const;
    // -1 keeps the selected sub-page.
    virtual void SetPage(int page);
    // Reloads the page's data; every override calls the base, which records the stamp.
    virtual void RefreshData();
    virtual void Print();
    // The page's title; an empty title makes the controller refuse the page.
    virtual void GetPageTitle(QString &title) = 0;
    // Colours the page for its page code: the form takes the scheme's "BackGround".
    virtual void ApplyColorScheme(int colorStyle);
    // Whether the page holds input the user has not saved yet (a row being typed), which a refresh
    // would drop; false in the base.
    virtual bool HoldsUnsavedInput() const { return false; }
    // Whether the page holds what its first paint shows; a page still reading it in turns of the
    // event loop says false and emits ReadyToShow once it has it. True in the base.
    virtual bool IsReadyToShow() const { return true; }

    // The scheme's edit-grid and browse-grid colours on a grid of the page.
    void ApplyEditGridColors(QAbstractItemView *grid);
    void ApplyBrowseGridColors(QAbstractItemView *grid);
    // Qt styles menus without a separate styler: kept for the pages that call it after rebuilding
    // their menus.
    void ResetXPMenu() {}
    // The help topic of the page's class.
    void ShowFormHelp();

    // The refresh of a page that is shown again (the controller's step): the shared page always,
    // another page when its stamp is older than ChangeCount; a report page built before only gets
    // CM_DELAYREFRESH posted and keeps its data.
    void RefreshIfStale();

Q_SIGNALS:
    void ReadyToShow();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // The page's messages; true when handled (Result holds the answer). The base handles
    // CM_REFRESHDATA: pending events first, then RefreshData.
    virtual bool HandleMessage(TMessageEvent &message);
    // The page is closing: tells MainWnd (CM_CHILDFORMCLOSED with PageCode and PageId); the page is
    // freed afterwards unless an override keeps it.
    virtual void FormClose();

private:
    void PrepareControls();
    void PlaceCloseButton();

    bool m_prepared = false;
    bool m_refreshing = false;
    QPointer<QAbstractButton> m_closeButton;
};
