#pragma once
// The poll's view of the business model's reminder engine (TReminder): every call goes to the
// engine of the process, which the book opening creates. Without an engine there is nothing to
// signal and the poll's look counts as taken.

#include "shell/ReminderServices.h"

class TBookReminderService final : public IReminder
{
public:
    bool CheckRemind() override;
    bool IsNoRemindToday() override;
    void SetNoRemindToday(bool on) override;
    // Due schedules by their title and next date, then the other reminders' texts.
    QStringList RemindTexts() override;
    bool GetViewed() override;
    void SetRemindViewed(bool value) override;
    bool GetFirstCheck() override;
    void SetFirstCheck(bool value) override;
    int GetSeenCount() override;
    void SetSeenCount(int value) override;
};
