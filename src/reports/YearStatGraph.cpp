/*
 * Condenses yearly statistic rows into chart figures. BuildGraphItems nets the rows into signed
 * items, which CompositionValues turns into pie slices and GraphTotals into two sums;
 * LoadMonthTotals works from the rows directly. Nothing is kept between calls, and only the name
 * lookup reaches outside, to the category dictionary.
 */
#include "reports/YearStatGraph.h"

#include <algorithm>
#include <map>

#include "model/DicTableUT.h"

namespace {

QString categoryName(int id)
{
    return DicTableList() ? DicPlainText(DicTableList()->GetCategoryDicTable().GetText(id)) : QString();
}

} // namespace

std::vector<RYearStatGraphItem> BuildGraphItems(const std::vector<TYearStatRow> &rows)
{
    std::map<std::pair<int, int>, RYearStatGraphItem> byParent;
    for (const TYearStatRow &row : rows) {
        RYearStatGraphItem &item = byParent[{row.CType, row.FatherID}];
        // A new map entry still has CType 0, so the group's first row fills in its identity and
        // later rows only add amounts.
        if (item.CType == 0) {
            item.CType = row.CType;
            item.FatherID = row.FatherID;
            item.Name = row.FatherID == 0 ? row.CName : categoryName(row.FatherID);
            // Only a row booked on the top category itself may lend its name; a sub-category's
            // name would mislabel the group.
            if (item.Name.isEmpty() && row.CategoryID == row.FatherID)
                item.Name = row.CName;
        }
        item.Amount += row.Amount;
    }
    std::vector<RYearStatGraphItem> items;
    for (auto &entry : byParent)
        items.push_back(entry.second);
    return items;
}

void SortGraphItems(std::vector<RYearStatGraphItem> &items)
{
    // Equal magnitudes keep their incoming order; -300 comes before 200.
    std::stable_sort(items.begin(), items.end(), [](const RYearStatGraphItem &a, const RYearStatGraphItem &b) {
        return std::abs(a.Amount.raw()) > std::abs(b.Amount.raw());
    });
}

chartkit::Values CompositionValues(std::vector<RYearStatGraphItem> items, int kind)
{
    SortGraphItems(items);
    chartkit::Values values;
    // The net sign decides, not CType: a group netting +20 belongs to kind 1, and one netting 0 to
    // neither.
    for (const RYearStatGraphItem &item : items)
        if ((kind == 1 && item.Amount > Currency()) || (kind == 2 && item.Amount < Currency()))
            values.push_back({item.Name, std::abs(item.Amount.toDouble())});
    return values;
}

void GraphTotals(const std::vector<RYearStatGraphItem> &items, Currency &income, Currency &expense)
{
    income = expense = Currency();
    // Items of 500, -200 and -50 give income 500 and expense 250.
    for (const RYearStatGraphItem &item : items) {
        if (item.Amount >= Currency())
            income += item.Amount;
        else
            expense -= item.Amount;
    }
}

TMonthTotals LoadMonthTotals(const std::vector<TYearStatRow> &rows)
{
    TMonthTotals totals;
    for (const TYearStatRow &row : rows)
        if (row.Month >= 1 && row.Month <= 12) {
            totals.Income[size_t(row.Month - 1)] += row.Income;
            totals.Expense[size_t(row.Month - 1)] += row.Expense;
        }
    return totals;
}
