#include "shell/BookReminder.h"

#include "model/Reminder.h"
#include "store/ChangeCount.h"

bool TBookReminderService::CheckRemind()
{
    TReminder *engine = BookReminder();
    return engine && engine->CheckRemind();
}

bool TBookReminderService::IsNoRemindToday()
{
    TReminder *engine = BookReminder();
    return engine && engine->IsNoRemindToday();
}

void TBookReminderService::SetNoRemindToday(bool on)
{
    if (TReminder *engine = BookReminder())
        engine->SetNoRemindToday(on);
}

bool TBookReminderService::GetViewed()
{
    TReminder *engine = BookReminder();
    return engine && engine->Viewed;
}

void TBookReminderService::SetRemindViewed(bool value)
{
    if (TReminder *engine = BookReminder())
        engine->SetRemindViewed(value);
}

bool TBookReminderService::GetFirstCheck()
{
    TReminder *engine = BookReminder();
    return !engine || engine->FirstCheck;
}

void TBookReminderService::SetFirstCheck(bool value)
{
    if (TReminder *engine = BookReminder())
        engine->FirstCheck = value;
}

int TBookReminderService::GetSeenCount()
{
    TReminder *engine = BookReminder();
    return engine ? engine->SeenCount : ChangeCount();
}

void TBookReminderService::SetSeenCount(int value)
{
    if (TReminder *engine = BookReminder())
        engine->SeenCount = value;
}
