/*
 * Runs a dialog as a borderless popup and computes its screen position. ScreenRectOf and
 * WorkAreaOf supply the rectangles PopupPositionUnder needs, and ExecPopupAt takes a corner such
 * as it returns. One static pointer holds the current popup during the run.
 */
#include "controls/PopupHook.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace {

// A QPointer becomes null when the form is destroyed, so a deleted form does not block the next
// InstallPopupHook.
QPointer<QDialog> hookedForm;

} // namespace

void InstallPopupHook(QDialog *form)
{
    if (!form || hookedForm)
        return;
    hookedForm = form;
    form->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
}

void RemovePopupHook()
{
    hookedForm = nullptr;
}

QDialog *PopupHookForm()
{
    return hookedForm;
}

int ExecPopupAt(QDialog &form, const QPoint &topLeft)
{
    // The control that dropped the pop-up takes the keys again once it closes.
    const QPointer<QWidget> owner = QApplication::focusWidget();
    // The window flags must be set before the form is shown, since changing them hides a visible
    // window.
    InstallPopupHook(&form);
    form.move(topLeft);
    const int result = form.exec();
    RemovePopupHook();
    if (owner && owner->isVisible() && QApplication::focusWidget() != owner) {
        QApplication::setActiveWindow(owner->window());
        owner->setFocus(Qt::PopupFocusReason);
    }
    return result;
}

QPoint PopupPositionUnder(const QRect &anchor, const QSize &size, const QRect &workArea)
{
    // QRect's right() and bottom() are inclusive, hence the + 1. An anchor at y 740, 20 high,
    // gives top 760; a pop-up 100 high would reach 860 in a work area ending at 768, so it goes
    // above, at 640.
    const int left = std::max(0, anchor.right() + 1 - size.width());
    int top = anchor.bottom() + 1;
    if (top + size.height() >= workArea.bottom() + 1)
        top = anchor.top() - size.height();
    return {left, top};
}

QRect WorkAreaOf(const QWidget *widget)
{
    QScreen *screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QRect ScreenRectOf(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

int PlaceDropButton(QWidget *edit, QWidget *button)
{
    const int w = std::min(edit->height() - 2, 17);
    button->setGeometry(edit->width() - w - 1, 1, w, edit->height() - 2);
    return w;
}
