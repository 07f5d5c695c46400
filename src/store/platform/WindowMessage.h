#pragma once
// The program's window messages as Qt events. Each CM_ constant keeps its value and is the Qt event
// type of its message (the values lie in Qt's user range); WM_HOTKEY, below that range, has an event
// type of its own. A message carries wParam, lParam and the integer answer of the receiver: "post"
// queues it, "send" delivers it at once and answers the receiver's result.

#include <QEvent>
#include <QtGlobal>

enum : int {
    CM_SHOWCELLEDITOR = 0x0401,  // the edit grid to itself: open the cell editor (WM_USER + 1)
    CM_CHECKNODATA = 0x06FA,     // a report page to itself when shown
    CM_RESTOREAPP = 0x1400,      // a second instance: restore or raise the main window
    CM_OPENBOOK = 0x1401,        // open a book (both parameters 0: the open-book dialog)
    CM_CHILDFORMCLOSED = 0x1402, // a closing page to its main window: wParam page code, lParam page id
    CM_PROGRESSSTEP = 0x1404,    // one more part done
    CM_PROGRESSTOTAL = 0x1405,   // wParam: the number of parts
    CM_HIDECHILDFORM = 0x1406,   // to the current page before another replaces it; negative refuses
    CM_DELAYREFRESH = 0x1409,    // to a stale report page; no page acts on it
    CM_ASKCLOSE = 0x1410,        // to a page itself; 1: it may not close now
    CM_REFRESHDATA = 0x1411,     // to the current page: reload after pending messages
    CM_SHOWADVERT = 0x1412,      // to the main window: show the advertisement picture
    WM_HOTKEY = 0x0312,          // to the current page: a short-cut key, lParam its virtual-key code
};

class TMessageEvent : public QEvent
{
public:
    TMessageEvent(int msg, qintptr wParam = 0, qintptr lParam = 0);

    // The Qt event type of a message.
    static QEvent::Type TypeOf(int msg);
    // The message of an event, or nullptr when it carries none.
    static TMessageEvent *Of(QEvent *event);

    const int Msg;
    const qintptr WParam;
    const qintptr LParam;
    qintptr Result = 0; // the receiver's answer; 0 when it does not handle the message
};

// Delivers a message at once and answers the receiver's result (0 without receiver).
qintptr SendMessage(QObject *receiver, int msg, qintptr wParam = 0, qintptr lParam = 0);
// Queues a message for the receiver's thread; nothing happens without receiver.
void PostMessage(QObject *receiver, int msg, qintptr wParam = 0, qintptr lParam = 0);
