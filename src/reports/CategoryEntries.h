#pragma once
// The category lists of the two-period comparison and the monthly averages: entries keyed by texts
// of fields each followed by "," (the ids left-padded with "0" to ten characters, the name last),
// with the top category's own entry ahead of its sub-categories' and a zero entry for a top category
// that has only sub-category entries.

#include <QString>
#include <functional>
#include <vector>

struct TReportEntry {
    QString Key;
    qint64 First = 0; // raw amounts of the first range (or the averages' hundredths)
    qint64 Second = 0;
};

// The layout of a key: `Fields` fields, the top category at `ParentField` and the category right
// after it (fields counted from 1); the name is the last field and may itself hold ",".
struct TEntryKey {
    int Fields = 4;
    int ParentField = 2;

    QString Field(const QString &key, int n) const;
    // The key up to and with the top category field ("1,0000000100,").
    QString ParentPrefix(const QString &key) const;
    bool IsSub(const QString &key) const { return Field(key, ParentField) != Field(key, ParentField + 1); }
};

// Each run of entries with the same fields before the category keeps the top category's own entry
// first; the others keep their order.
void OrderParentFirst(std::vector<TReportEntry> &entries, const TEntryKey &layout);
// A zero entry for the top category before every run of its sub-categories that its own entry does
// not head, named by `parentName`.
void InsertParentEntries(std::vector<TReportEntry> &entries, const TEntryKey &layout,
                         const std::function<QString(int parent)> &parentName);
// Both amounts summed over the entries 0 to `last` whose key begins with the prefix (all of them
// for an empty prefix).
TReportEntry SumEntries(const std::vector<TReportEntry> &entries, const QString &prefix, size_t last);

// "#,##0.00" with a minus sign for a negative value.
QString FormatThousands(double value);
