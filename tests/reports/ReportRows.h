#pragma once
// The report as a reader sees it: the texts of each printed line, left to right.
#include <QStringList>
#include <vector>

#include "reports/ReportEngine.h"

// Every line of the document with its non-empty texts in reading order.
inline std::vector<QStringList> ReportLines(const rpt::Document &doc)
{
    std::vector<QStringList> lines;
    for (const auto &row : rpt::DocumentRows(doc)) {
        QStringList texts;
        for (const rpt::PageItem *item : row)
            if (!item->Text.trimmed().isEmpty())
                texts << item->Text.trimmed();
        if (!texts.isEmpty())
            lines.push_back(texts);
    }
    return lines;
}

// The lines from the one that starts with `first` on (the rows under the column heads).
inline std::vector<QStringList> LinesFrom(const rpt::Document &doc, const QString &first)
{
    std::vector<QStringList> lines = ReportLines(doc);
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].value(0) == first)
            return std::vector<QStringList>(lines.begin() + long(i), lines.end());
    return {};
}

// The printed item of a memo in the line whose label is `label`; nullptr when there is none.
inline const rpt::PageItem *CellOf(const rpt::Document &doc, const QString &label, const QString &memo)
{
    for (const auto &row : rpt::DocumentRows(doc)) {
        bool found = false;
        for (const rpt::PageItem *item : row)
            found = found || item->Text.trimmed() == label;
        if (found)
            for (const rpt::PageItem *item : row)
                if (item->MemoName.compare(memo, Qt::CaseInsensitive) == 0)
                    return item;
    }
    return nullptr;
}
