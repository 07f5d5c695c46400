#pragma once
// Personal income tax of one income by its kind (0-10, the kinds of the income-tax calculator).
// Stateless; the bracket tables are data of this unit.

#include <QString>

class TTaxCalc
{
public:
    static constexpr int MaxKind = 10;

    TTaxCalc() = delete;

    // The tax of Income of a kind; Threshold is the allowance the user entered (the calculator offers
    // 800). Never negative, not rounded; 0 for a kind outside 0-10.
    static long double CalcIncomeTax(int kind, long double income, long double threshold);
    // "月工资/薪金所得（普通劳动者）", ...; "" outside 0-10.
    static QString IncomeKindName(int kind);
};
