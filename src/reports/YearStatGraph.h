#pragma once
// The chart data of the yearly report and of the finance centre's month chart: one item per kind and
// top category (instalments, top category 0, one per kind), the income and expense of every month,
// and the composition pie of one kind.

#include <QString>
#include <array>
#include <vector>

#include "model/YearStatistic.h"
#include "reports/ChartKit.h"

struct RYearStatGraphItem {
    int CType = 0; // 1 income, 2 expense
    int FatherID = 0; // 0 for instalments
    QString Name;
    Currency Amount; // signed, in the base currency
};

// One item per kind and top category, in kind and category order; a top category's name from the
// category dictionary, the row's own name for instalments.
std::vector<RYearStatGraphItem> BuildGraphItems(const std::vector<TYearStatRow> &rows);
// Largest magnitude first.
void SortGraphItems(std::vector<RYearStatGraphItem> &items);
// The magnitudes of the income items (kind 1, Amount > 0) or of the expense items (kind 2,
// Amount < 0), largest first, in currency units.
chartkit::Values CompositionValues(std::vector<RYearStatGraphItem> items, int kind);
// Income: the sum of the items of 0 or more; expense: the magnitudes of the others.
void GraphTotals(const std::vector<RYearStatGraphItem> &items, Currency &income, Currency &expense);

// The income and the expense magnitude of months 1 to 12 (index 0 to 11).
struct TMonthTotals {
    std::array<Currency, 12> Income{}, Expense{};
};
TMonthTotals LoadMonthTotals(const std::vector<TYearStatRow> &rows);
