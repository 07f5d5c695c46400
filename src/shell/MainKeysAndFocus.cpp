// The main window's messages and keys: the shell's messages (a second start's hand-over among
// them), the short-cut keys passed to the page and the keyboard handed back when a window closes.
#include "shell/MainUnit.h"

#include "shell/HelpWindow.h"
#include "shell/UpgradeBetaBookUFM.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QObject>
#include <QTimer>

#include "controls/ViewBarList.h"
#include "model/Balance.h"
#include "shell/ChildFormUnt.h"
#include "shell/HelpCtr.h"
#include "shell/MainCtrl.h"
#include "shell/MainFormParts.h"
#include "shell/OnlineServices.h"
#include "shell/ShellServices.h"
#include "shell/platform/HttpFetch.h"
#include "shell/platform/VirtualKeys.h"
#include "store/platform/WindowMessage.h"
#include "store/Book.h"
#include "store/Exception.h"

namespace {

// The atom table of the hand-over: the book paths of second starts waiting for CM_OPENBOOK.
QHash<int, QString> &atoms()
{
    static QHash<int, QString> table;
    return table;
}

int addAtom(const QString &name)
{
    static int next = 0xC000;
    const int atom = next++;
    atoms().insert(atom, name);
    return atom;
}

QString takeAtom(int atom)
{
    return atoms().take(atom);
}

} // namespace

using namespace mainform;

void PostOpenBook(QObject *window, const QString &path)
{
    PostMessage(window, CM_OPENBOOK, addAtom(path), path.size() + 1);
}

// --- Messages and keys -------------------------------------------------------------------------

bool TMainForm::event(QEvent *event)
{
    TMessageEvent *message = TMessageEvent::Of(event);
    if (!message)
        return QMainWindow::event(event);
    switch (message->Msg) {
    case CM_RESTOREAPP:
        if (isMinimized()) {
            showNormal();
        } else {
            raise();
            activateWindow();
        }
        break;
    case CM_OPENBOOK:
        if (message->WParam != 0 || message->LParam != 0)
            m_ctrl->LoadBook(takeAtom(int(message->WParam)), false);
        else
            ShellServices().ShowOpenBookDialog();
        break;
    case CM_CHILDFORMCLOSED:
        m_ctrl->PageClosed(int(message->WParam), int(message->LParam), true);
        break;
    case CM_SHOWADVERT:
        ShowAdvert();
        break;
    default:
        return false;
    }
    return true;
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == m_imageTitle)
            TitleClick();
        else if (watched == m_imgAd)
            AdvertClick();
    }
    if (event->type() == QEvent::Hide && watched->isWidgetType())
        FocusBackAfterClose(static_cast<QWidget *>(watched));
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QMainWindow::eventFilter(watched, event);
    // A key press reaches the focus widget first and then its parents: it is looked at once.
    auto *widget = static_cast<QWidget *>(watched);
    if (widget->window() != this || (QApplication::focusWidget() && widget != QApplication::focusWidget()))
        return false;
    return PreviewKey(*static_cast<QKeyEvent *>(event));
}

bool TMainForm::PreviewKey(const QKeyEvent &event)
{
    TChildForm *page = m_ctrl->CurrentPage();
    if (!BookOpen() || !page)
        return false;
    const int key = VirtualKeyOf(event);
    if (key != 0)
        SendMessage(page, WM_HOTKEY, 0, key);
    if (key == VK_RETURN)
        return !page->IsRegister && !isClass(PageClassName(page), CalendarFm);
    if (key == VK_ESCAPE && event.modifiers() == Qt::NoModifier) {
        // In a register Esc cancels the row being typed: the page closes through its close button.
        if (page->IsRegister)
            return false;
        if (page->IsPinned)
            m_ctrl->GoBack();
        else
            page->close();
        return true;
    }
    return false;
}

// A window manager gives the keyboard back when a dialog closes; without one it would stay with no
// window at all, and the menus' short-cuts would do nothing until the user clicked into the window.
// Only a window that has the keyboard as it closes hands it on, so a window closing while the user
// works in another program takes nothing from it.
void TMainForm::FocusBackAfterClose(QWidget *closing)
{
    if (!closing->isWindow() || closing == this || !closing->windowHandle()
        || QGuiApplication::focusWindow() != closing->windowHandle())
        return;
    const Qt::WindowType type = closing->windowType();
    if (type != Qt::Dialog && type != Qt::Window && type != Qt::Tool)
        return;
    QTimer::singleShot(0, this, [this] {
        QWidget *next = QApplication::activeModalWidget();
        if (!next)
            next = this;
        if (next->isVisible() && !next->isMinimized())
            next->activateWindow();
    });
}

// The registered class name of a cached page ("" when it is not in the cache).
QString TMainForm::PageClassName(TChildForm *page) const
{
    if (!page)
        return {};
    THistory &cache = m_ctrl->PageCache();
    QString className;
    int id = 0;
    if (!cache.GetEntry(cache.IndexOfCode(page->PageCode, page->PageId, false), className, id))
        return {};
    const TPageClass *registered = m_ctrl->PageRegistry().Find(className);
    return registered ? registered->Name : className;
}
