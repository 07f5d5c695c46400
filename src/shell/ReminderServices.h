#pragma once
// What the main window's reminder poll asks of the reminder engine of the open book. The business
// model's engine reaches the poll through TBookReminderService (BookReminder.h), which the main
// window installs unless another one (a test's) is installed already.

#include <QStringList>

#include "shell/ServiceSlot.h"

class IReminder
{
public:
    virtual ~IReminder() = default;

    // Whether there is something to signal (the lists rebuilt when the data-change counter moved).
    virtual bool CheckRemind() = 0;
    // The user chose not to be reminded again today.
    virtual bool IsNoRemindToday() = 0;
    virtual void SetNoRemindToday(bool on) = 0;
    // The texts of the current reminders, for the reminder item's tip.
    virtual QStringList RemindTexts() { return {}; }

    // The state the poll keeps in the engine: the current reminders have been viewed; no check has
    // signalled yet in this run; the data-change counter at the poll's last look.
    virtual bool GetViewed() = 0;
    virtual void SetRemindViewed(bool value) = 0;
    virtual bool GetFirstCheck() = 0;
    virtual void SetFirstCheck(bool value) = 0;
    virtual int GetSeenCount() = 0;
    virtual void SetSeenCount(int value) = 0;
};

// The engine of the open book; nullptr while there is none.
inline IReminder *Reminder() { return TServiceSlot<IReminder>::Get(); }
inline void SetReminder(IReminder *reminder) { TServiceSlot<IReminder>::Set(reminder); }
