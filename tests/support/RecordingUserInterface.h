#pragma once
// A user interface for tests: records every box and prompt and answers as told. Installed for the
// life of the object.

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "store/platform/UserInterface.h"

class RecordingUserInterface final : public IUserInterface
{
public:
    struct Box {
        QString text;
        QString caption;
        unsigned flags;
    };

    RecordingUserInterface() { SetUserInterface(this); }
    ~RecordingUserInterface() override { SetUserInterface(nullptr); }

    int messageBox(const QString &text, const QString &caption, unsigned flags) override;
    int promptPassword(const QString &bookName, QString &password) override;
    void setBusy(bool busy) override { busyDepth += busy ? 1 : -1; if (busy) ++busyCalls; }
    void showWaiting(const QString &text) override { waitingNotes << text; }

    // Answers for the next boxes and prompts, in order; when none is queued a box answers IDOK
    // (IDYES for questions) and a prompt is cancelled.
    std::deque<int> boxAnswers;
    std::deque<QString> passwordAnswers; // each is typed and confirmed
    // Runs while each box is up, before it answers: a test makes boxes turn the event loop as a
    // modal box does.
    std::function<void()> duringBox;

    std::vector<Box> boxes;
    // The texts of the boxes shown since the last call.
    QStringList takeBoxTexts();
    QStringList promptedBooks;
    QStringList waitingNotes; // every note shown and taken away ("")
    int busyDepth = 0;
    int busyCalls = 0;
};
