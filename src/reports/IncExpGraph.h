#pragma once
// The points of the daily income and expense charts: income against expense per month (or per
// person) for the bars, and the income or the expense per category (or per person) for the pie, all
// in the base currency.

#include <QString>
#include <vector>

#include "reports/ChartKit.h"
#include "reports/IncExpItems.h"
#include "store/Currency.h"

// One chart point: the person or category id (0 for months), its label, the net sum, the sum of the
// positive amounts and the sum of the magnitudes of the negative ones.
struct TIncExpGraphItem {
    int ID = 0;
    QString Name;
    Currency Total, InSum, OutSum;

    // Adds one line's base-currency amount.
    void Add(Currency localQuant);
};

class TIncExpGraphList
{
public:
    TIncExpGraphItem &FindOrAddByID(int id);
    // Names compared without regard to case.
    TIncExpGraphItem &FindOrAddByName(const QString &name);
    // Ascending by the names' GBK bytes, the order of the names' code page.
    void SortByName();
    void SortByInSum();
    void SortByOutSum();

    std::vector<TIncExpGraphItem> Items;
};

// The bar points: per month "yyyy-MM" or per person, sorted by name.
TIncExpGraphList IncExpBarPoints(const std::vector<RIncExpItem> &lines, bool byPerson);

struct TIncExpPie {
    chartkit::Values Slices; // the largest eight and "其他", largest first
    Currency Income, Expense; // totals of every point
};
// The pie: per category (the line's own) or per person, the income or the expense side.
TIncExpPie IncExpPiePoints(const std::vector<RIncExpItem> &lines, bool byPerson, bool showIncome);
