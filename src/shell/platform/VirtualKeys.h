#pragma once
// The Windows virtual-key codes that the program passes in its messages (the short-cut keys that the
// main window hands to the current page, the keys it posts) and their Qt keys.

#include <Qt>

class QKeyEvent;

enum : int {
    VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12,
    VK_PAUSE = 0x13, VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22,
    VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
    VK_INSERT = 0x2D, VK_DELETE = 0x2E,
    // '0'..'9' and 'A'..'Z' are their ASCII codes.
    VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F2, VK_F3, VK_F4, VK_F5, VK_F6, VK_F7, VK_F8, VK_F9, VK_F10, VK_F11,
    VK_F12,
};

// The Qt key of a virtual-key code (Qt::Key_unknown for codes without one). Keypad codes answer the
// key and set keypad when given.
Qt::Key QtKeyOfVirtualKey(int virtualKey, bool *keypad = nullptr);
// The virtual-key code of a key press; 0 when it has none.
int VirtualKeyOf(const QKeyEvent &event);
