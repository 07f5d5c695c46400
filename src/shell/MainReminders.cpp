// The main window's reminder item: the poll of the book's reminders, the blinking of the status bar's
// item and the report of an error met by the poll.
#include "shell/MainUnit.h"

#include <typeinfo>

#include "shell/ExternalException.h"

#include <QApplication>
#include <QTimer>
#include <QToolButton>

#include "controls/ViewBarList.h"
#include "model/Balance.h"
#include "shell/ChildFormUnt.h"
#include "shell/MainCtrl.h"
#include "shell/OnlineServices.h"
#include "shell/BookReminder.h"
#include "shell/MainFormParts.h"
#include "shell/ShellServices.h"
#include "store/Book.h"
#include "store/ChangeCount.h"
#include "store/Exception.h"
#include "store/MessageBox.h"

using namespace mainform;

// --- Reminders ---------------------------------------------------------------------------------

void TMainForm::ReminderPoll()
{
    if (!m_pollOn)
        return;
    try {
        m_ctrl->FollowOtherPrograms();
        IReminder *reminder = Reminder();
        TChildForm *page = m_ctrl->CurrentPage();
        // The reminders read the balances: right after an opening the check waits for the first
        // poll after they are summed, rather than for the sums.
        if (!BookOpen() || !page || !AcctObjBalanceReady())
            return;
        if (isClass(PageClassName(page), RecentRemindsFm)) {
            if (reminder)
                reminder->SetRemindViewed(true);
            StopBlink();
            return;
        }
        if (!reminder || reminder->GetSeenCount() == ChangeCount())
            return;
        if (reminder->CheckRemind()) {
            m_statusRemind->setToolTip(reminder->RemindTexts().join(QLatin1Char('\n')));
            // The user's "not again today" holds for every check of that day.
            if (!reminder->IsNoRemindToday()) {
                if (reminder->GetFirstCheck() || reminder->GetViewed())
                    ShellServices().PlayEventSound(2);
                reminder->SetRemindViewed(false);
                m_statusRemind->show();
                m_remindTimer->start();
            }
            reminder->SetFirstCheck(false);
        } else {
            StopBlink();
        }
        reminder->SetSeenCount(ChangeCount());
    } catch (const std::exception &error) {
        m_pollOn = false;
        m_pollTimer->stop();
        ExceptionHandler(error);
    }
}

bool TMainForm::Blinking() const
{
    return m_remindTimer->isActive();
}

void TMainForm::SetRemindLook(bool blinkImage)
{
    m_remindImage = blinkImage ? RemindImageBlink : RemindImageNormal;
    m_statusRemind->setIcon(m_remindImages[blinkImage ? 1 : 0]);
}

void TMainForm::BlinkReminder()
{
    QPalette palette = m_statusRemind->palette();
    if (m_remindImage == RemindImageBlink) {
        palette.setColor(QPalette::ButtonText, Qt::red);
        SetRemindLook(false);
    } else {
        palette.setColor(QPalette::ButtonText, QColor(128, 128, 128));
        SetRemindLook(true);
    }
    m_statusRemind->setPalette(palette);
}

// The normal look: window-text colour, image 10, no blinking.
void TMainForm::StopBlink()
{
    m_remindTimer->stop();
    QPalette palette = m_statusRemind->palette();
    palette.setColor(QPalette::ButtonText, QApplication::palette().color(QPalette::WindowText));
    m_statusRemind->setPalette(palette);
    SetRemindLook(false);
}

void TMainForm::ExceptionHandler(const std::exception &error)
{
    // The program's own errors carry their message for the user; any other error is unexpected and
    // gets the report the user can send to support.
    if (const auto *own = dynamic_cast<const Exception *>(&error)) {
        ShowMsgBox(own->message(), ProductCaption.toString(), MB_OK | MB_ICONWARNING);
        return;
    }
    ReportUnexpectedError(QString::fromLatin1(typeid(error).name()), QString::fromLocal8Bit(error.what()));
}
