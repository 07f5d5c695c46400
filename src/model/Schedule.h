#pragma once
// The financial calendar's schedules (TBSchedule): TSchedule, a repeating reminder of something to
// do, and TPlanTrans, a schedule of Type 3 that carries a transaction to be booked when it is due.
// A plan's transaction lives in the plan store; the plans an account keeps for itself (a debt's
// repayment plan, a fixed deposit's renewal) are built from the account when they are loaded, by
// the makers the account kinds install (SetAccountPlanMaker).
//
// What must hold: a plan's transaction and its schedule row are written and removed together, and
// booking a plan writes exactly one live transaction and counts one execution in the same write,
// or neither.

#include <QDate>
#include <QString>
#include <functional>
#include <memory>

#include "model/AcctSchedule.h"
#include "store/BaseObject.h"

class TStdAcct;
class TStdTransaction;

class TSchedule : public TBaseObject
{
public:
    static constexpr int DescribeCap = TAcctSchedule::DescribeCap;

    // The repeat units (Cyc).
    enum : int { Once = 0, Months = 1, Days = 2, Years = 3, Weeks = 4 };

    TSchedule();

    // All fields of the row (LastDate without its time); false when there is no such row.
    bool Load(int id) override;
    // Inserts the row (ID 0, or a row that is gone) or updates it; LastDate is left to MarkExecuted.
    // The title is cut to 255 bytes; a repeating schedule without a count repeats without end, and
    // a one-time schedule occurs once.
    bool Save() override;
    // A one-time schedule from today; Type and AheadDays keep their values.
    void Clear() override;
    // True at once for ID below 1.
    bool Delete() override;

    int GetCyc() const { return Cyc; }
    // A one-time schedule occurs once.
    void SetCyc(int value);
    void ResetExecuted() { ExcutedTimes = 0; }
    // Begindate advanced by ExcutedTimes × Frequency units of Cyc: months keep the day or take the
    // month's last day, years turn 29 February into 28 February, weeks are 7 days; Begindate for a
    // one-time schedule.
    QDate GetNextDate() const;
    // Counts one execution today. False, with nothing written, when the schedule has no
    // occurrence left.
    bool MarkExecuted();
    // Whether another schedule has this title (case ignored).
    bool DescribeExists(const QString &text);
    // No occurrence left: ExcutedTimes reached RepeatTimes, or EndFlag.
    bool IsFinished() const { return EndFlag || ExcutedTimes >= RepeatTimes; }

    int Cyc = Once;
    QDate LastDate; // null: never executed
    int PlanTransId = 0;
    int ExcutedTimes = 0;
    bool AutoExecute = false;
    int Type = TAcctSchedule::PlainSchedule;
    int AcctId = 0;
    QString Describe;
    QDate Begindate;
    int Frequency = 0;
    int RepeatTimes = 0;
    bool EndFlag = false;
    int AheadDays = 0;
    // The account's own schedule this row is (a deposit plan, a maturity reminder, a repayment
    // plan), or none; kept as loaded.
    TAcctScheduleRole Role = TAcctScheduleRole::None;

protected:
    TAcctSchedule Row() const;
    void TakeRow(const TAcctSchedule &row);
    bool SaveSchedule();
};

class TPlanTrans : public TSchedule
{
public:
    static constexpr int AutoBookCap = 255;

    TPlanTrans();
    ~TPlanTrans() override;

    // The schedule, then its transaction; Loaded only when both could be read.
    bool Load(int id) override;
    // The transaction (into the plan store) and the schedule, as one write.
    bool Save() override;
    void Clear() override;
    // The schedule row and its plan-store transaction, as one write.
    bool Delete() override;

    // An empty plan-store transaction of kind 1, 2 (income, expense), 4 (transfer), 10 (maturity)
    // or 46 (insurance premium) becomes the plan's; any other kind keeps the current one.
    TStdTransaction *CreateTransaction(int transType);
    // Builds the plan's transaction anew: the plan-store transaction, or for an account's own plan
    // the booking its account makes; dated at GetNextDate and described as the schedule followed by
    // "计划自动入账". None when there is nothing to book.
    TStdTransaction *LoadTransaction();
    TStdTransaction *GetTransaction() const { return m_transaction.get(); }

    // Books the plan's transaction (as it stands, perhaps edited) as a new live transaction and
    // counts the execution, as one write; the plan's transaction is then built anew for the next
    // occurrence. False, with nothing written, when the plan is finished, has no transaction or a
    // step fails. BookedID holds the live transaction's ID afterwards.
    bool Execute();
    int BookedID = 0;

private:
    // The role of the account's own plan this schedule is, or None.
    TAcctScheduleRole AccountPlanRole(TStdAcct &account) const;
    bool SaveInScope();
    // Takes the plan as the account's booking left it and notes today as its last execution.
    bool TakeAccountAdvance();

    std::unique_ptr<TStdTransaction> m_transaction;
    bool m_builtFromAccount = false; // the transaction is the account's booking, not a stored plan
};

// Builds the booking of an account's own plan when it is due: the next instalment of a debt's
// repayment plan (role DebtPlan), the renewal of a fixed deposit (role MaturityReminder); none when
// there is nothing to book. The account kinds install them; without one such a plan books nothing.
using TAccountPlanMaker = std::function<std::unique_ptr<TStdTransaction>(TStdAcct &account, const TSchedule &plan)>;
void SetAccountPlanMaker(TAcctScheduleRole role, TAccountPlanMaker maker);
