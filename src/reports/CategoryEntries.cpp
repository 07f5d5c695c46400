/*
 * Takes comma-separated keys apart by field position and reshapes category lists by what the
 * fields say. A list has to arrive with the entries of one top category side by side:
 * OrderParentFirst then moves the category's own entry to the front of its run, and
 * InsertParentEntries adds a zero entry to a run that starts without one. SumEntries totals a
 * stretch of the list by key prefix.
 */
#include "reports/CategoryEntries.h"

#include <algorithm>
#include <cmath>

#include "reports/ReportForm.h"

QString TEntryKey::Field(const QString &key, int n) const
{
    int from = 0;
    for (int i = 1; i < n; ++i) {
        const int comma = key.indexOf(QLatin1Char(','), from);
        if (comma < 0)
            return QString();
        from = comma + 1;
    }
    // The last field is all that remains, so commas inside a name survive: field 4 of
    // "1,0000000100,0000000101,a,b," is "a,b".
    if (n >= Fields) {
        // The name: the rest of the key without its closing ",".
        QString rest = key.mid(from);
        if (rest.endsWith(QLatin1Char(',')))
            rest.chop(1);
        return rest;
    }
    const int comma = key.indexOf(QLatin1Char(','), from);
    return comma < 0 ? key.mid(from) : key.mid(from, comma - from);
}

QString TEntryKey::ParentPrefix(const QString &key) const
{
    QString prefix;
    for (int n = 1; n <= ParentField; ++n)
        prefix += Field(key, n) + QLatin1Char(',');
    return prefix;
}

void OrderParentFirst(std::vector<TReportEntry> &entries, const TEntryKey &layout)
{
    for (auto run = entries.begin(); run != entries.end();) {
        const QString prefix = layout.ParentPrefix(run->Key);
        const auto end = std::find_if(run, entries.end(), [&](const TReportEntry &e) { return layout.ParentPrefix(e.Key) != prefix; });
        std::stable_partition(run, end, [&](const TReportEntry &e) { return !layout.IsSub(e.Key); });
        run = end;
    }
}

void InsertParentEntries(std::vector<TReportEntry> &entries, const TEntryKey &layout,
                         const std::function<QString(int parent)> &parentName)
{
    std::vector<TReportEntry> out;
    out.reserve(entries.size());
    QString previous;
    for (const TReportEntry &entry : entries) {
        const QString prefix = layout.ParentPrefix(entry.Key);
        // Just the first entry of a run is tested, so OrderParentFirst must have run before.
        if (layout.IsSub(entry.Key) && prefix != previous) {
            const QString parent = layout.Field(entry.Key, layout.ParentField);
            // The category field repeats the parent id, so IsSub is false for the new entry.
            out.push_back({prefix + parent + QLatin1Char(',') + parentName(parent.toInt()) + QLatin1Char(','), 0, 0});
        }
        out.push_back(entry);
        previous = prefix;
    }
    entries = std::move(out);
}

// End a prefix with its comma: "1" would also match keys starting "10,".
TReportEntry SumEntries(const std::vector<TReportEntry> &entries, const QString &prefix, size_t last)
{
    TReportEntry sum;
    for (size_t i = 0; i < entries.size() && i <= last; ++i)
        if (entries[i].Key.startsWith(prefix)) {
            sum.First += entries[i].First;
            sum.Second += entries[i].Second;
        }
    return sum;
}

QString FormatThousands(double value)
{
    return value == 0 ? QStringLiteral("0.00") : FormatReportNumber(2, true, value);
}
