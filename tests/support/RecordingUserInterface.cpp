/*
 * Records each box and prompt, then answers from the front of the matching queue or, when that is
 * empty, with a default.
 */
#include "support/RecordingUserInterface.h"

int RecordingUserInterface::messageBox(const QString &text, const QString &caption, unsigned flags)
{
    boxes.push_back({text, caption, flags});
    // This runs before the queue is looked at, so it can still queue the answer to this very box.
    if (duringBox)
        duringBox();
    if (!boxAnswers.empty()) {
        const int a = boxAnswers.front();
        boxAnswers.pop_front();
        return a;
    }
    // The low four bits hold the button set: flags of 0x24 give 4.
    const unsigned buttons = flags & 0xF;
    return (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) ? IDYES : IDOK;
}

QStringList RecordingUserInterface::takeBoxTexts()
{
    QStringList texts;
    for (const Box &box : boxes)
        texts << box.text;
    boxes.clear();
    return texts;
}

int RecordingUserInterface::promptPassword(const QString &bookName, QString &password)
{
    promptedBooks << bookName;
    if (passwordAnswers.empty()) {
        password.clear();
        return 2;
    }
    password = passwordAnswers.front();
    passwordAnswers.pop_front();
    return 1;
}
