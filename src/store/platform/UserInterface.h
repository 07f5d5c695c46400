#pragma once
// The user-interface seam: what the non-visual code asks of the user. The shell installs an
// implementation built on Qt widgets; tests install one that records and answers as told; without
// either, the console stand-in writes the text to stderr and gives the negative answer.

#include <QString>

// Message-box flags and answers, with the values the program's callers pass.
enum MsgBoxFlags : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,
    // A "复制" button beside the others copies the text's last line (an address) and leaves the box open.
    MB_COPYBUTTON = 0x1000,
};
enum MsgBoxResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

class IUserInterface
{
public:
    virtual ~IUserInterface() = default;
    // A modal message box; answers one of MsgBoxResult.
    virtual int messageBox(const QString &text, const QString &caption, unsigned flags) = 0;
    // The book-password prompt for a book: 1 and the typed text, or 2 when cancelled.
    virtual int promptPassword(const QString &bookName, QString &password) = 0;
    // The hourglass on (nested calls count) and off.
    virtual void setBusy(bool busy) = 0;
    // A note that the program waits for something (another program's hold on the book); an empty
    // text takes it away.
    virtual void showWaiting(const QString &text) { static_cast<void>(text); }
};

// The installed implementation (the console stand-in when none is installed).
IUserInterface &UserInterface();
// Installs an implementation (not owned); nullptr returns to the console stand-in.
void SetUserInterface(IUserInterface *ui);

// The hourglass for the life of a scope.
class TBusyCursor
{
public:
    TBusyCursor() { UserInterface().setBusy(true); }
    ~TBusyCursor() { UserInterface().setBusy(false); }
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;
};
