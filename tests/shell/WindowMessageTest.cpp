/*
 * Pins down how window messages travel as Qt events and how virtual key codes translate to Qt keys
 * and back. SendMessage hands a message to its receiver at once and returns the answer, while a
 * posted one waits until DeliverPosted runs. MessageSink records what arrives, so the tests can
 * compare both the moment and the contents.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "shell/platform/VirtualKeys.h"
#include "store/platform/WindowMessage.h"
#include "ShellTestSupport.h"

TEST(WindowMessageTest, MessagesKeepTheirValuesAsEventTypes)
{
    // The numbers are written out again here so that a changed constant fails the test.
    const std::pair<int, int> values[] = {
        {CM_RESTOREAPP, 0x1400}, {CM_OPENBOOK, 0x1401}, {CM_CHILDFORMCLOSED, 0x1402}, {CM_PROGRESSSTEP, 0x1404},
        {CM_PROGRESSTOTAL, 0x1405}, {CM_HIDECHILDFORM, 0x1406}, {CM_DELAYREFRESH, 0x1409}, {CM_ASKCLOSE, 0x1410},
        {CM_REFRESHDATA, 0x1411}, {CM_SHOWADVERT, 0x1412}, {CM_SHOWCELLEDITOR, 0x401}, {CM_CHECKNODATA, 0x6FA},
        {WM_HOTKEY, 0x312}};
    for (const auto &[msg, value] : values) {
        EXPECT_EQ(msg, value);
        // QEvent::User is 1000. CM_SHOWCELLEDITOR (0x401 = 1025) lies just above it, but WM_HOTKEY
        // (0x312 = 786) falls in Qt's own range and therefore needs an event type different from
        // its number.
        EXPECT_GE(int(TMessageEvent::TypeOf(msg)), int(QEvent::User)) << std::hex << msg;
    }
    EXPECT_EQ(int(TMessageEvent::TypeOf(CM_ASKCLOSE)), 0x1410);
    EXPECT_NE(int(TMessageEvent::TypeOf(WM_HOTKEY)), WM_HOTKEY);
    // Qt hands these numbers to nobody else.
    EXPECT_NE(QEvent::registerEventType(CM_REFRESHDATA), CM_REFRESHDATA);
}

TEST(WindowMessageTest, SendAnswersAtOnceAndPostDeliversLater)
{
    MessageSink sink;
    // Differs from the 0 that a missing receiver or handler gives, so the answer must come from
    // the sink.
    sink.answer = -1;
    EXPECT_EQ(SendMessage(&sink, CM_HIDECHILDFORM, 3, 4), -1);
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_EQ(sink.received[0].msg, CM_HIDECHILDFORM);
    EXPECT_EQ(sink.received[0].wParam, 3);
    EXPECT_EQ(sink.received[0].lParam, 4);

    PostMessage(&sink, WM_HOTKEY, 0, VK_F5);
    // Still one message: the posted one is queued until DeliverPosted.
    EXPECT_EQ(sink.received.size(), 1);
    DeliverPosted();
    ASSERT_EQ(sink.received.size(), 2);
    EXPECT_EQ(sink.received[1].msg, WM_HOTKEY);
    EXPECT_EQ(sink.received[1].lParam, VK_F5);

    EXPECT_EQ(SendMessage(nullptr, CM_ASKCLOSE), 0);
    PostMessage(nullptr, CM_REFRESHDATA); // nothing happens

    QObject plain; // an object without a handler answers 0
    EXPECT_EQ(SendMessage(&plain, CM_ASKCLOSE), 0);
}

TEST(VirtualKeysTest, CodesAndQtKeysTranslateBothWays)
{
    struct Case {
        int vk;
        Qt::Key key;
        bool keypad;
    };
    // Digits and signs share a Qt key between the main block and the keypad, so the keypad flag
    // has to decide: '7' comes without it, VK_NUMPAD0 + 3 with it.
    const Case cases[] = {
        {VK_RETURN, Qt::Key_Return, false}, {VK_TAB, Qt::Key_Tab, false},      {VK_ESCAPE, Qt::Key_Escape, false},
        {VK_F5, Qt::Key_F5, false},         {VK_PRIOR, Qt::Key_PageUp, false}, {VK_NEXT, Qt::Key_PageDown, false},
        {VK_HOME, Qt::Key_Home, false},     {VK_END, Qt::Key_End, false},      {VK_LEFT, Qt::Key_Left, false},
        {VK_DOWN, Qt::Key_Down, false},     {VK_DELETE, Qt::Key_Delete, false}, {'A', Qt::Key_A, false},
        {'7', Qt::Key_7, false},            {VK_ADD, Qt::Key_Plus, true},      {VK_SUBTRACT, Qt::Key_Minus, true},
        {VK_NUMPAD0 + 3, Qt::Key_3, true},  {VK_F12, Qt::Key_F12, false},
    };
    for (const Case &c : cases) {
        // Starts as the opposite of the expected value, so a call that leaves it untouched fails.
        bool keypad = !c.keypad;
        EXPECT_EQ(QtKeyOfVirtualKey(c.vk, &keypad), c.key) << std::hex << c.vk;
        EXPECT_EQ(keypad, c.keypad) << std::hex << c.vk;
        const QKeyEvent press(QEvent::KeyPress, c.key, c.keypad ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(VirtualKeyOf(press), c.vk) << std::hex << c.vk;
    }
    // Works in this direction only, which keeps it out of the table: VK_RETURN translates back to
    // Key_Return, not Key_Enter.
    EXPECT_EQ(VirtualKeyOf(QKeyEvent(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier)), VK_RETURN);
    EXPECT_EQ(QtKeyOfVirtualKey(0xFF), Qt::Key_unknown);
}
