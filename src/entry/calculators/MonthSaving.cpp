/*
 * Supplies the monthly-deposit calculator on top of TSavingCalcBase. The constructor passes the
 * texts, terms and deposit kind; the base's Calculate then calls EndOf or OpenOf, which hand the
 * work to TSavingCalc.
 */
#include "entry/calculators/MonthSaving.h"

#include "entry/calculators/CalcForm.h"
#include "model/SavingCalc.h"

// The terms are listed in this order, and the first, twelve months, is the one preselected.
TMonthSavingFm::TMonthSavingFm(QWidget *parent)
    : TSavingCalcBase({QStringLiteral("零存整取计算器"), QStringLiteral("每月零存金额"), QStringLiteral("计算每月零存金额"),
                       QStringLiteral("请在每月零存金额输入一个正数。"),
                       {{QStringLiteral("一年"), 12}, {QStringLiteral("三年"), 36}, {QStringLiteral("五年"), 60}},
                       20},
                      parent)
{
    setObjectName(QStringLiteral("MonthSavingFm"));
}

void TMonthSavingFm::Execute(QWidget *owner)
{
    ExecuteOnce<TMonthSavingFm>(owner);
}

double TMonthSavingFm::EndOf(bool taxed, double rate, int months, double amount, const QDate &start) const
{
    return TSavingCalc::CalcMonthlyEnd(taxed, rate, months, amount, start);
}

double TMonthSavingFm::OpenOf(bool taxed, double rate, int months, double target, const QDate &start) const
{
    return TSavingCalc::CalcMonthlyAmount(taxed, rate, months, target, start);
}
