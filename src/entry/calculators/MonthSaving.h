/*
 * Declares the monthly-deposit variant of TSavingCalcBase: it fills in the two formula hooks and
 * inherits the fields, checks and result handling, so changes there reach it too.
 */
#pragma once
// "零存整取计算器": the savings calculator of monthly deposits (SavingCalc.h).

#include "entry/calculators/SavingCalc.h"

class TMonthSavingFm : public TSavingCalcBase
{
    Q_OBJECT
public:
    explicit TMonthSavingFm(QWidget *parent = nullptr);
    static void Execute(QWidget *owner);

protected:
    double EndOf(bool taxed, double rate, int months, double amount, const QDate &start) const override;
    double OpenOf(bool taxed, double rate, int months, double target, const QDate &start) const override;
};
