/*
 * Carries integer messages over Qt's event system: SendMessage and PostMessage wrap them in a
 * TMessageEvent, which a receiver recovers with Of.
 */
#include "store/platform/WindowMessage.h"

#include <QCoreApplication>

namespace {

// Every message type is registered once, so that Qt never hands the same number out for another use.
const QEvent::Type hotKeyType = QEvent::Type(QEvent::registerEventType());

bool registerMessageTypes()
{
    for (int msg : {CM_SHOWCELLEDITOR, CM_CHECKNODATA, CM_RESTOREAPP, CM_OPENBOOK, CM_CHILDFORMCLOSED,
                    CM_PROGRESSSTEP, CM_PROGRESSTOTAL, CM_HIDECHILDFORM, CM_DELAYREFRESH, CM_ASKCLOSE,
                    CM_REFRESHDATA, CM_SHOWADVERT})
        QEvent::registerEventType(msg);
    return true;
}

[[maybe_unused]] const bool typesRegistered = registerMessageTypes();

} // namespace

QEvent::Type TMessageEvent::TypeOf(int msg)
{
    // WM_HOTKEY is 786, below QEvent::User (1000), so it needs the substitute; CM_OPENBOOK, 5121,
    // passes unchanged.
    return msg == WM_HOTKEY ? hotKeyType : QEvent::Type(msg);
}

TMessageEvent::TMessageEvent(int msg, qintptr wParam, qintptr lParam)
    : QEvent(TypeOf(msg)), Msg(msg), WParam(wParam), LParam(lParam)
{
}

TMessageEvent *TMessageEvent::Of(QEvent *event)
{
    return dynamic_cast<TMessageEvent *>(event);
}

qintptr SendMessage(QObject *receiver, int msg, qintptr wParam, qintptr lParam)
{
    if (!receiver)
        return 0;
    // sendEvent does not take ownership and returns after delivery, so a stack event suffices and
    // Result is ready.
    TMessageEvent event(msg, wParam, lParam);
    QCoreApplication::sendEvent(receiver, &event);
    return event.Result;
}

void PostMessage(QObject *receiver, int msg, qintptr wParam, qintptr lParam)
{
    // The event queue takes ownership and deletes the event after delivery, hence new; its Result
    // goes unread here.
    if (receiver)
        QCoreApplication::postEvent(receiver, new TMessageEvent(msg, wParam, lParam));
}
