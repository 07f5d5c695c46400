/*
 * Translates between Windows virtual-key codes and Qt keys in both directions. Digits, letters,
 * function keys and keypad digits are computed from their ranges; the rest is looked up in one
 * shared table. Both directions take the first fitting pair, so the order of the table is part of
 * the result.
 */
#include "shell/platform/VirtualKeys.h"

#include <QKeyEvent>
#include <array>

namespace {

struct KeyPair {
    int vk;
    Qt::Key key;
    bool keypad;
};

// A code listed twice answers with its earlier pair: VK_RETURN gives Key_Return and VK_TAB gives
// Key_Tab, while the later Key_Enter and Key_Backtab pairs serve only the way back from Qt.
constexpr std::array<KeyPair, 30> namedKeys = {{
    {VK_BACK, Qt::Key_Backspace, false}, {VK_TAB, Qt::Key_Tab, false}, {VK_RETURN, Qt::Key_Return, false},
    {VK_SHIFT, Qt::Key_Shift, false}, {VK_CONTROL, Qt::Key_Control, false}, {VK_MENU, Qt::Key_Alt, false},
    {VK_PAUSE, Qt::Key_Pause, false}, {VK_CAPITAL, Qt::Key_CapsLock, false},
    {VK_ESCAPE, Qt::Key_Escape, false}, {VK_SPACE, Qt::Key_Space, false}, {VK_PRIOR, Qt::Key_PageUp, false},
    {VK_NEXT, Qt::Key_PageDown, false}, {VK_END, Qt::Key_End, false}, {VK_HOME, Qt::Key_Home, false},
    {VK_LEFT, Qt::Key_Left, false}, {VK_UP, Qt::Key_Up, false}, {VK_RIGHT, Qt::Key_Right, false},
    {VK_DOWN, Qt::Key_Down, false}, {VK_INSERT, Qt::Key_Insert, false}, {VK_DELETE, Qt::Key_Delete, false},
    {VK_MULTIPLY, Qt::Key_Asterisk, true}, {VK_ADD, Qt::Key_Plus, true}, {VK_SUBTRACT, Qt::Key_Minus, true},
    {VK_DECIMAL, Qt::Key_Period, true}, {VK_DIVIDE, Qt::Key_Slash, true},
    // The keypad's Enter is Return to Windows.
    {VK_RETURN, Qt::Key_Enter, true},
    // Keys that Qt reports by their shifted or alternative names.
    {VK_TAB, Qt::Key_Backtab, false}, {0xBB, Qt::Key_Equal, false}, {0xBD, Qt::Key_Minus, false},
    {0xBE, Qt::Key_Period, false},
}};

} // namespace

Qt::Key QtKeyOfVirtualKey(int vk, bool *keypad)
{
    if (keypad)
        *keypad = false;
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return Qt::Key(vk);
    if (vk >= VK_F1 && vk <= VK_F12)
        return Qt::Key(Qt::Key_F1 + (vk - VK_F1));
    // Code 0x65 gives Key_5 with keypad set to true.
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) {
        if (keypad)
            *keypad = true;
        return Qt::Key(Qt::Key_0 + (vk - VK_NUMPAD0));
    }
    for (const KeyPair &pair : namedKeys) {
        if (pair.vk == vk) {
            if (keypad)
                *keypad = pair.keypad;
            return pair.key;
        }
    }
    return Qt::Key_unknown;
}

int VirtualKeyOf(const QKeyEvent &event)
{
    const int key = event.key();
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? VK_NUMPAD0 + (key - Qt::Key_0) : key;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return VK_F1 + (key - Qt::Key_F1);
    // A keypad pair first, then any pair of the key.
    for (const KeyPair &pair : namedKeys)
        if (pair.key == key && pair.keypad == keypad)
            return pair.vk;
    // Reached when the keypad flag fits no pair of the key: Key_Left pressed with the keypad
    // modifier still gives VK_LEFT. Key_Minus never needs it, having a pair for either flag:
    // VK_SUBTRACT on the keypad, 0xBD elsewhere.
    for (const KeyPair &pair : namedKeys)
        if (pair.key == key)
            return pair.vk;
    return 0;
}
