#pragma once
// What the page controller asks of the main window: the client panel in which pages are docked, the
// navigation bar, the back and forward buttons, the title, the print button, the locked state
// without a book, the recent-books list, the mouse-wheel zoom of report pages, the colours and the
// book-upgrade progress window. The main window implements it; tests use a plain widget host.

#include <QString>
#include <memory>

class QAction;
class QObject;
class QWidget;
class TViewBarList;

// The progress window of a book upgrade.
class IUpgradeProgress
{
public:
    virtual ~IUpgradeProgress() = default;
    // The receiver of CM_PROGRESSTOTAL and CM_PROGRESSSTEP.
    virtual QObject *Window() = 0;
    virtual void SetInfo(const QString &text) = 0;
    // -1 resets the bar.
    virtual void StepProgress(int step) = 0;
};

class IMainHost
{
public:
    virtual ~IMainHost() = default;

    virtual QWidget *ClientPanel() = 0;
    virtual TViewBarList *ViewBar() = 0;
    // The trail's buttons; the controller keeps their enabled state.
    virtual QAction *BackAction() = 0;
    virtual QAction *ForwardAction() = 0;

    // The window's title while a book is open.
    virtual void SetTitle(const QString &title) = 0;
    virtual void SetCanPrint(bool canPrint) = 0;
    // The state without a book (reduced menus, no main panel, the navigation bar disabled) and back.
    virtual void LockShell() = 0;
    virtual void UnlockShell() = 0;
    // Puts a book first in the recent-books list (its item checked while it is open).
    virtual void AddRecentBook(const QString &path) = 0;
    // Every recent-books item loses its check mark.
    virtual void ClearRecentMarks() = 0;
    // Drops the mouse-wheel handlers that report pages set for zooming.
    virtual void ClearWheelEvents() = 0;
    // Re-applies the colour scheme to the window.
    virtual void ApplyColors() = 0;
    // Enables or disables the window as a whole (disabled while a book is upgraded).
    virtual void SetWindowEnabled(bool enabled) = 0;
    // Opens the progress window of a book upgrade; it closes when the object is destroyed.
    virtual std::unique_ptr<IUpgradeProgress> ShowUpgradeProgress(const QString &bookName) = 0;
};
