#pragma once
// What the main window's reminder poll asks of the reminder engine of the open book. The engine is
// built with the business model's reminders; it installs itself here when a book opens it and
// removes itself when it goes.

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
    void SetRemindViewed(bool value) { Viewed = value; }

    bool Viewed = false;    // the current reminders have been viewed
    bool FirstCheck = true; // no check has signalled yet in this run
    int SeenCount = -1;     // the data-change counter at the poll's last look
};

// The engine of the open book; nullptr while there is none.
inline IReminder *Reminder() { return TServiceSlot<IReminder>::Get(); }
inline void SetReminder(IReminder *reminder) { TServiceSlot<IReminder>::Set(reminder); }
