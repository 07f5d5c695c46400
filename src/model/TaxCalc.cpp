#include "model/TaxCalc.h"

#include <algorithm>
#include <span>

namespace {

// A bracket: the taxable amounts up to Bound pay Rate percent less the quick Deduction. The last row
// takes every amount above the bound before it.
struct TTaxBracket {
    long double Bound;
    long double Rate;
    long double Deduction;
};

// Wages and salaries.
constexpr TTaxBracket WageTable[] = {
    {500, 5, 0},         {2000, 10, 25},       {5000, 15, 125},      {20000, 20, 375},    {40000, 25, 1375},
    {60000, 30, 3375},   {80000, 35, 6375},    {100000, 40, 10375},  {100000, 45, 15375},
};
// Business and contracting income.
constexpr TTaxBracket BusinessTable[] = {
    {5000, 5, 0}, {10000, 10, 250}, {30000, 20, 1250}, {50000, 30, 4250}, {50000, 35, 6750},
};
// Large labour remuneration.
constexpr TTaxBracket LabourTable[] = {
    {20000, 20, 0}, {50000, 30, 2000}, {50000, 40, 7000},
};

// The allowance of foreign and expatriate employees.
constexpr long double ForeignAllowance = 4000;
// Incomes up to this take the entered allowance off; above it, a fifth.
constexpr long double FlatAllowanceLimit = 4000;

long double TableTax(std::span<const TTaxBracket> table, long double taxable)
{
    const auto row = std::find_if(table.begin(), table.end() - 1,
                                  [&](const TTaxBracket &b) { return b.Bound >= taxable; });
    return taxable * row->Rate / 100 - row->Deduction;
}

// Remuneration-like incomes: the allowance, or a fifth above the limit, then 20 %.
long double AllowedPart(long double income, long double threshold)
{
    return income <= FlatAllowanceLimit ? income - threshold : income * 0.8L;
}

long double RawTax(int kind, long double x, long double a)
{
    switch (kind) {
    case 0: return TableTax(WageTable, x - a);
    case 1: return TableTax(WageTable, x - ForeignAllowance);
    case 2:
    case 3: return TableTax(BusinessTable, x);
    case 4: {
        if (x <= FlatAllowanceLimit)
            return (x - a) * 0.2L;
        const long double t = x * 0.8L;
        return t <= 20000 ? t * 0.2L : TableTax(LabourTable, t);
    }
    case 5: return AllowedPart(x, a) * 0.2L * 0.7L;
    case 6:
    case 8: return AllowedPart(x, a) * 0.2L;
    case 7:
    case 9:
    case 10: return x * 0.2L;
    default: return 0;
    }
}

} // namespace

long double TTaxCalc::CalcIncomeTax(int kind, long double income, long double threshold)
{
    return std::max(0.0L, RawTax(kind, income, threshold));
}

QString TTaxCalc::IncomeKindName(int kind)
{
    static const char *const names[] = {
        "月工资/薪金所得（普通劳动者）", "月工资/薪金所得（外籍人员、驻外人员）",
        "个体工商户生产、经营所得（年度）", "对企事业单位的承包经营、承租经营所得",
        "劳务报酬所得", "稿酬所得", "特许权使用费所得", "利息、股息、红利所得", "财产租赁所得",
        "财产转让所得", "偶然所得、其他所得",
    };
    return kind >= 0 && kind <= MaxKind ? QString::fromUtf8(names[kind]) : QString();
}
