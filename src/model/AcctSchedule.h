#pragma once
// The schedules of the financial calendar that an account keeps for itself: a fixed deposit's
// deposit plan and maturity reminder, a debt's repayment plan. They are rows of TBSchedule like the
// user's own schedules, marked with their role (TBSchedule.AcctRole), so that an account finds its
// own rows by role and never takes over a user's schedule whose title happens to read alike.
//
// A row of an older book carries no role: the account adopts the row whose title is exactly the one
// it would give the schedule, and marks it at its next save.

#include <QDate>
#include <QString>
#include <optional>

class TBaseQuery;

enum class TAcctScheduleRole {
    None = 0,             // a schedule of the user's
    DepositPlan = 1,      // "定期[名称]存取款计划"
    MaturityReminder = 2, // "定期[名称]到期提醒"
    DebtPlan = 3,         // "债权债务[名称]还款计划"
};

// One row of TBSchedule, as the accounts write it.
struct TAcctSchedule {
    static constexpr int DescribeCap = 255;
    static constexpr int PlainSchedule = 2;  // Type of a schedule
    static constexpr int PlanSchedule = 3;   // Type of a planned transaction
    static constexpr int EndlessRepeat = 9999999;

    int ID = 0;
    int AcctId = 0;
    QString Describe;
    QDate Begindate;
    int Cyc = 0; // 0 once, 1 months, 2 days, 3 years, 4 weeks
    int Frequency = 0;
    int Type = PlainSchedule;
    int RepeatTimes = 0;
    int AheadDays = 0;
    int PlanTransId = 0;
    bool AutoExecute = false;
    bool EndFlag = false;
    int ExcutedTimes = 0;
    QDate LastDate;                                   // read only: MarkExecuted writes it
    TAcctScheduleRole Role = TAcctScheduleRole::None; // read only: Save takes the role it writes
};

class TAcctSchedules
{
public:
    TAcctSchedules() = delete;

    // The schedule row with that ID; none when there is no such row or it cannot be read.
    static std::optional<TAcctSchedule> Load(TBaseQuery &query, int id);
    // The account's schedule of that role, else its unmarked schedule titled exactly Title.
    static std::optional<TAcctSchedule> Find(TBaseQuery &query, int acctId, TAcctScheduleRole role,
                                             const QString &title);
    // Inserts (ID 0; ID then holds the new key) or updates the row, marked with the role. The title
    // is cut to 255 bytes; a repeating schedule without a count repeats without end.
    static bool Save(TBaseQuery &query, TAcctSchedule &schedule, TAcctScheduleRole role);
    // The row and the planned transaction it carries.
    static bool Remove(TBaseQuery &query, const TAcctSchedule &schedule);
};
