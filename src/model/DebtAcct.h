#pragma once
// Debts and claims (kind 6, table TBDebtAcct): principal, outstanding principal, periods, months per
// period, repayment mode and annual rate, with the rate history (TBDebtRate) and the repayment plan
// in the financial calendar. The setters that move a stored debt and the instalment computation
// work on these fields and rows.

#include <QDate>
#include <QString>

#include "model/BussAccountUT.h"

class TDebtAcct : public TStdAcct
{
public:
    static constexpr double RateScale = 1000000.0; // rates are kept as fractions × 1,000,000

    TDebtAcct();
    void Clear() override;

    double GetAnnualRate() const { return AnnualRate / RateScale; }
    // Records Rate (a fraction) as the account's rate from Date on; the rates of this account are
    // then read anew.
    bool SaveRate(int acctId, double rate, const QDate &date);
    // The repayment plan's schedule ID, −1 without one.
    int GetPlanScheduleID();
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
    bool CreatePlan();
};
