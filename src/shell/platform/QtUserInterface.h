#pragma once
// The user-interface seam on Qt widgets: message boxes (QMessageBox with the caption, icon and
// buttons of the flags), the book-password prompt and the wait cursor.

#include "store/platform/UserInterface.h"

#include <QLabel>
#include <QPointer>

class QMessageBox;

class TQtUserInterface final : public IUserInterface
{
public:
    int messageBox(const QString &text, const QString &caption, unsigned flags) override;
    int promptPassword(const QString &bookName, QString &password) override;
    // Nested: the wait cursor stays until the last "off".
    void setBusy(bool busy) override;
    // In the main window's own status bar ("RzStatusBar"); taken away when a box is shown.
    void showWaiting(const QString &text) override;

    // The box for the flags, not yet shown (parent: the active window). Its buttons carry their
    // answers (IDOK, IDCANCEL, IDYES, IDNO) as the property "answer".
    static QMessageBox *CreateBox(const QString &text, const QString &caption, unsigned flags);

private:
    QLabel *WaitingNote();

    int m_busyDepth = 0;
    QPointer<QLabel> m_waitingNote;
};
