/*
 * Passes reminder queries and state changes on to the engine that BookReminder() returns. The
 * engine is fetched anew in each call, so no pointer is held here that could go stale. Without
 * one, setters do nothing and getters fall back to a default.
 */
#include "shell/BookReminder.h"

#include "model/Reminder.h"
#include "model/Schedule.h"
#include "store/DateTime.h"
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

QStringList TBookReminderService::RemindTexts()
{
    QStringList texts;
    TReminder *engine = BookReminder();
    if (!engine)
        return texts;
    // Due schedules come first, each as its next date, a space and its description.
    for (const TScheduleEntry &due : engine->GetDueSchedules())
        texts << due.Schedule->GetNextDate().toString(QLatin1String(DateFormat)) + QLatin1Char(' ') + due.Schedule->Describe;
    // Ordinary, budget and bond reminders follow in that order; looping over pointers avoids
    // copying the lists.
    for (const auto *list : {&engine->GetReminders(), &engine->GetBudgetReminders(), &engine->GetBondReminders()})
        for (const TRemindEntry &entry : *list)
            texts << entry.Remind.RemindText;
    return texts;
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
    // Without an engine this is true, unlike the other flags, which fall back to false.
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
    // Falling back to the current change count means a comparison of the two finds no difference
    // when there is no engine.
    return engine ? engine->SeenCount : ChangeCount();
}

void TBookReminderService::SetSeenCount(int value)
{
    if (TReminder *engine = BookReminder())
        engine->SeenCount = value;
}
