#pragma once
// Debts and claims (kind 6, table TBDebtAcct): principal, outstanding principal, periods, months per
// period, repayment mode and annual rate, with the rate history (TBDebtRate) and the repayment plan
// in the financial calendar. The setters that move a stored debt and the instalment computation
// work on these fields and rows.
//
// A setter on a new account (ID 0) only takes the value. On a stored one it writes at once, in one
// write unit with whatever follows from the change (the instalment, the plan, the end date); when
// that unit fails the fields are put back as they were and the setter answers false. The instalment
// is computed again whenever one of its inputs (principal outstanding, periods, months per period,
// rate, mode) changes.

#include <QDate>
#include <QString>
#include <vector>

#include "model/BussAccountUT.h"
#include "model/LoanCalc.h"

// One rate of a debt's history: the annual rate (a fraction) known from Date on.
struct TDebtRateData {
    int AcctID = 0;
    QDate Date;
    double Rate = 0;
};
using TDebtRateList = std::vector<TDebtRateData>;

class TDebtAcct : public TStdAcct
{
public:
    static constexpr double RateScale = 1000000.0; // rates are kept as fractions × 1,000,000
    static constexpr int NoPlan = 0;
    static constexpr int EqualInstalments = 1;
    static constexpr int EqualPrincipal = 2;

    TDebtAcct();
    void Clear() override;

    double GetAnnualRate() const { return AnnualRate / RateScale; }
    // For a stored account the rate is also recorded at BeginDate.
    bool SetAnnualRate(double rate);
    // A stored account books the change as a balance adjustment "债务账户初始本金调整" and moves
    // the principal outstanding by the same amount.
    bool SetCorpusSum(double value);
    int GetTimes() const { return Times; }
    // A stored account keeps the periods still to pay moving with the periods.
    bool SetTimes(int times);
    double GetPaySum() const { return PaySum; }
    bool SetPaySum(double value);
    double GetRemainSum() const { return RemainSum; }
    bool SetRemainSum(double value);
    bool SetPaidTimes(int times);
    // One period fewer to pay; the instalment stays.
    bool DecPaidTimes();
    bool SetPayFreq(int months);
    bool SetBeginDate(const QDate &date);
    bool SetPayMode(int mode);

    // Rates. The list is read on first use and after every SaveRate of this account.
    const TDebtRateList &GetRates();
    // The account's rates in date order; without rows, the account's rate at its BeginDate.
    void LoadRates(int acctId, TDebtRateList &list);
    static void ClearRates(TDebtRateList &list) { list.clear(); }
    // Records Rate (a fraction) as the account's rate from Date on; the rates of this account are
    // then read anew.
    bool SaveRate(int acctId, double rate, const QDate &date);
    // The rate in force on Date: a change applies to the days after its own date.
    double GetRateAt(const QDate &date);
    // The last change dated From ≤ date < To, with two or more rates known.
    bool FindRateChange(QDate &date, double &rate, const QDate &from, const QDate &to);

    // Due dates.
    QDate GetLastPayDate();
    QDate GetNextDueDate();
    // The year and month of Date on the day of the month of BeginDate, kept inside the month.
    QDate AlignDueDay(const QDate &date) const;
    // 28-31; 0 for a month outside 1-12.
    static int MonthDays(int year, int month);

    // The rows of the repayment plan of a mode (equal instalments or equal principal); none for
    // another mode.
    static void CalcSchedule(int mode, int periods, TLoanSchedule &list, int monthsPerPeriod, double rate,
                             double amount);
    void CalcFirstPayment(double &principal, double &interest, double rate);
    // Without Force the instalment is recomputed only when a rate change lies in the current period.
    bool RecalcPaySum(bool force);
    // The principal and interest of the next staged repayment; the principal never exceeds what
    // remains.
    void GetNextPayment(double &principal, double &interest);

    // The repayment plan's schedule ID, −1 without one.
    int GetPlanScheduleID();
    // Makes, moves or (without a repayment mode) removes the repayment plan.
    bool UpdatePlanSchedule();
    QString PlanTitle() const { return QStringLiteral("债权债务[") + Name + QStringLiteral("]还款计划"); }

    bool RatesLoaded = false;
    int AnnualRate = 0;   // fraction × 1,000,000
    double CorpusSum = 0; // principal, signed like the balance
    int Times = 0;        // periods
    double PaySum = 0;    // the instalment
    double RemainSum = 0; // principal outstanding, signed like CorpusSum
    int PayFreq = 1;      // months per period
    int PaidTimes = 0;    // periods still to pay
    QDate BeginDate;
    int PayMode = 1;      // 0 no plan, 1 equal instalments, 2 equal principal
    int Creditor = 0;     // person: the other party
    int Cautionern = 0;   // person: the guarantor
    QDate EndDate;        // the last due date: BeginDate plus Times × PayFreq months
    int AssetAcctID = 0;  // the asset account the debt financed

protected:
    // Reads every column but EndDate, which follows from BeginDate, Times and PayFreq.
    bool LoadKind() override;
    // A stored debt changes only its parties and asset here (its other columns are written by the
    // setters at once); a new one writes every column, records its rate at BeginDate and gets its
    // repayment plan.
    bool SaveKind(WriteScope &scope) override;

private:
    // The fields the setters move, kept to be put back when a write fails.
    struct TDebtState {
        int AnnualRate, Times, PayFreq, PaidTimes, PayMode;
        double CorpusSum, PaySum, RemainSum;
        QDate BeginDate, EndDate;
    };
    TDebtState DebtState() const;
    void RestoreDebtState(const TDebtState &state);
    // Runs the writes of a stored account's change in one write unit; restores the fields on failure.
    template <typename Write>
    bool StoredChange(Write write);
    // A setter of one column: a new account takes the value; a stored one writes it, then FollowUps.
    template <typename T, typename FollowUps>
    bool SetColumn(T &field, T value, const char *column, FollowUps followUps);
    bool UpdateColumns(const TColumnValues &values);
    QDate EndDateFromNextDue();
    bool CreatePlan(const QDate &begin);

    TDebtRateList m_rates;
};
