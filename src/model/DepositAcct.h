#pragma once
// Fixed deposits (kind 5, table TBDepositAcct): the deposit's kind, term, sum, rate and tax, its
// maturity date and amount, and the two schedules it keeps in the financial calendar: the deposit
// plan of the kinds with monthly movements, and the maturity reminder. With automatic renewal the
// reminder is a planned transaction that the plan execution books from the account's own values
// when it is due (CalcMaturity), so that every renewal carries the interest and rate of its time.

#include <QDate>
#include <QString>

#include "model/AcctSchedule.h"
#include "model/BussAccountUT.h"

class TFixedDepositAcct : public TStdAcct
{
public:
    // The deposit kinds (DepositType).
    enum : uint8_t {
        LumpSum = 0,          // 整存整取
        MonthlyDeposits = 1,  // 零存整取
        Flexible = 2,         // 定活两便
        InterestPayout = 3,   // 存本取息
        MonthlyWithdrawals = 4, // 整存零取
        Education = 5,        // 教育储蓄
    };

    TFixedDepositAcct();
    // Starts today for one month at the rate of the table for the base currency; reminders on,
    // three days' notice, no interest tax (it is no longer levied), no automatic renewal. The deposit
    // kind keeps its value.
    void Clear() override;

    // The annual rate in percent from the deposit-rate table for a term in months: the row of the
    // currency and the deposit kind with the largest term not above it; 0 when there is none.
    static double GetDepositRate(int term, int depositType, int currType);
    // The deposit-rate table's kind for a deposit kind.
    static int DepoTypeOf(int depositType);

    void SetYRate(double percent) { Yrate = percent * RateScale; }
    double GetYRate() const { return Yrate / RateScale; }
    void SetIsRemind(bool on) { RemindFlag = on ? 1 : 0; }
    bool GetIsRemind() const { return RemindFlag == 1; }
    void SetAutoMature(bool on) { m_autoMature = on; }
    bool GetAutoMature() const { return m_autoMature; }

    // The maturity amount of Amount for the kind, rate (percent) and term (months) from BeginDate;
    // Amount itself for kinds above 5.
    static double CalcEndAmount(int depositType, bool taxDeduct, double rate, int term, double amount,
                                const QDate &beginDate);
    // Principal and interest at maturity, from the account's own values.
    void CalcMaturity(double &principal, double &interest) const;
    // BeginDate plus Term months (the day kept, or the month's last day).
    QDate MaturityDate() const { return BeginDate.addMonths(Term); }

    // The deposit plan's schedule ID, −1 without one.
    int GetPlanScheduleID();
    // The maturity reminder's schedule ID, 0 without one; ExecutesPlan tells whether it books the
    // renewal.
    int GetRemindSchedule(bool *executesPlan = nullptr);
    QString PlanTitle() const { return QStringLiteral("定期[") + Name + QStringLiteral("]存取款计划"); }
    QString ReminderTitle() const { return QStringLiteral("定期[") + Name + QStringLiteral("]到期提醒"); }

    static constexpr double RateScale = 1000000.0; // Yrate holds the percent × 1,000,000

    double Yrate = 0;
    int RemindFlag = 1;
    double InitSum = 0;   // the sum deposited (monthly for kinds 1 and 5)
    double EndAmount = 0; // the maturity amount as entered
    QDate BeginDate;
    QDate EndDate;
    int Term = 1;         // months
    uint8_t DepositType = LumpSum;
    bool TaxDeduct = false;
    int InformDate = 3;   // days of notice before maturity

protected:
    bool LoadKind() override;
    bool SaveKind(WriteScope &scope) override;

private:
    static bool HasPlan(int depositType);
    static bool HasReminder(int depositType);
    bool UpdatePlan(bool rowExisted);
    bool UpdateMaturityReminder();
    std::optional<TAcctSchedule> FindPlan();
    std::optional<TAcctSchedule> FindReminder();

    bool m_autoMature = false;
};
