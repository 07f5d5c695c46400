/*
 * Condenses income and expense lines into points for bar and pie charts. pointsBy groups the lines
 * by person, or leaves the grouping to a callback: months for the bars, categories for the pie.
 * TIncExpGraphItem::Add collects each point's sums, the list is sorted, and the pie version then
 * cuts it down to its largest slices.
 */
#include "reports/IncExpGraph.h"

#include <algorithm>
#include <cstdlib>

#include "store/GbkText.h"

// OutSum holds expenses as a positive figure: +100 and -30 give Total 70, InSum 100 and OutSum 30.
// A zero amount goes to the income side.
void TIncExpGraphItem::Add(Currency localQuant)
{
    Total += localQuant;
    if (localQuant.raw() >= 0)
        InSum += localQuant;
    else
        OutSum -= localQuant;
}

TIncExpGraphItem &TIncExpGraphList::FindOrAddByID(int id)
{
    for (TIncExpGraphItem &item : Items)
        if (item.ID == id)
            return item;
    Items.push_back({id, QString(), {}, {}, {}});
    return Items.back();
}

// Case is ignored, and a new point gets ID 0; use the reference before adding another point.
TIncExpGraphItem &TIncExpGraphList::FindOrAddByName(const QString &name)
{
    for (TIncExpGraphItem &item : Items)
        if (item.Name.compare(name, Qt::CaseInsensitive) == 0)
            return item;
    Items.push_back({0, name, {}, {}, {}});
    return Items.back();
}

void TIncExpGraphList::SortByName()
{
    std::stable_sort(Items.begin(), Items.end(),
                     [](const TIncExpGraphItem &a, const TIncExpGraphItem &b) { return gbk::compare(a.Name, b.Name) < 0; });
}

// Ascending, smallest first; IncExpPiePoints therefore reads the list from its end.
void TIncExpGraphList::SortByInSum()
{
    std::stable_sort(Items.begin(), Items.end(),
                     [](const TIncExpGraphItem &a, const TIncExpGraphItem &b) { return std::llabs(a.InSum.raw()) < std::llabs(b.InSum.raw()); });
}

void TIncExpGraphList::SortByOutSum()
{
    std::stable_sort(Items.begin(), Items.end(),
                     [](const TIncExpGraphItem &a, const TIncExpGraphItem &b) { return std::llabs(a.OutSum.raw()) < std::llabs(b.OutSum.raw()); });
}

namespace {

// The lines by person id (or by a key of the caller) into points.
template <typename Key>
TIncExpGraphList pointsBy(std::vector<RIncExpItem> lines, bool byPerson, Key key)
{
    TIncExpGraphList list;
    if (byPerson) {
        // The lines are a copy, so sorting leaves the caller's order alone. It makes the points
        // appear by rising person id.
        std::stable_sort(lines.begin(), lines.end(), [](const RIncExpItem &a, const RIncExpItem &b) { return a.PersonID < b.PersonID; });
        for (const RIncExpItem &line : lines) {
            TIncExpGraphItem &point = list.FindOrAddByID(line.PersonID);
            point.Name = line.Person;
            point.Add(line.LocalQuant);
        }
        return list;
    }
    key(list, lines);
    return list;
}

} // namespace

TIncExpGraphList IncExpBarPoints(const std::vector<RIncExpItem> &lines, bool byPerson)
{
    TIncExpGraphList list = pointsBy(lines, byPerson, [](TIncExpGraphList &points, std::vector<RIncExpItem> &sorted) {
        std::stable_sort(sorted.begin(), sorted.end(), [](const RIncExpItem &a, const RIncExpItem &b) { return a.TransDate < b.TransDate; });
        // The text "yyyy-MM" is the key, so all days of a month meet in one point, and sorting by
        // name puts the months in time order.
        for (const RIncExpItem &line : sorted)
            points.FindOrAddByName(line.TransDate.toString(QStringLiteral("yyyy-MM"))).Add(line.LocalQuant);
    });
    list.SortByName();
    return list;
}

TIncExpPie IncExpPiePoints(const std::vector<RIncExpItem> &lines, bool byPerson, bool showIncome)
{
    TIncExpGraphList list = pointsBy(lines, byPerson, [](TIncExpGraphList &points, std::vector<RIncExpItem> &sorted) {
        std::stable_sort(sorted.begin(), sorted.end(), [](const RIncExpItem &a, const RIncExpItem &b) { return a.CategoryID < b.CategoryID; });
        for (const RIncExpItem &line : sorted) {
            TIncExpGraphItem &point = points.FindOrAddByID(line.CategoryID);
            point.Name = line.CName;
            point.Add(line.LocalQuant);
        }
    });
    if (showIncome)
        list.SortByInSum();
    else
        list.SortByOutSum();
    constexpr int MaxSlices = 8;
    TIncExpPie pie;
    Currency rest;
    int counted = 0;
    for (auto it = list.Items.rbegin(); it != list.Items.rend(); ++it) {
        const Currency v = showIncome ? it->InSum : it->OutSum;
        // Both totals are added before the skip below, so they cover every point, including those
        // without a slice on the chosen side.
        pie.Income += it->InSum;
        pie.Expense += it->OutSum;
        if (v.raw() <= 0)
            continue;
        // The count runs on past the limit: of ten categories with expenses, eight become slices
        // and the two smallest are summed.
        if (++counted <= MaxSlices)
            pie.Slices.push_back({it->Name, v.toDouble()});
        else
            rest += v;
    }
    // The rest is summed as Currency and turned into a double once, at the end.
    if (rest.raw() > 0)
        pie.Slices.push_back({QStringLiteral("其他"), rest.toDouble()});
    return pie;
}
