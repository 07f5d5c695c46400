/*
 * Answers the sound check through the sound player's code and turns virtual-key codes into Qt key
 * presses queued for a window.
 */
#include "shell/platform/QtDesktopServices.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "shell/platform/SoundPlayer.h"
#include "shell/platform/VirtualKeys.h"

bool TQtDesktopServices::hasSoundDevice()
{
    return AudioOutputPresent();
}

void TQtDesktopServices::postKeyDown(QObject *window, int virtualKey)
{
    bool keypad = false;
    const Qt::Key key = QtKeyOfVirtualKey(virtualKey, &keypad);
    if (!window || key == Qt::Key_unknown)
        return;
    // Tab, Enter and printable keys carry text with the press; letters become lower case, so Key_A
    // (0x41) brings "a".
    QString text;
    if (key == Qt::Key_Tab)
        text = QStringLiteral("\t");
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        text = QStringLiteral("\r");
    else if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        text = QChar(key).toLower();
    // The event must be on the heap: the queue owns it and deletes it after delivery.
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key,
                                                      keypad ? Qt::KeypadModifier : Qt::NoModifier, text));
}
