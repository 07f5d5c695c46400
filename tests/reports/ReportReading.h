#pragma once
// A report as the user reads it: the texts of each body row (detail, subtotal and total styles) from
// left to right, page headers and empty cells left out.

#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <ostream>
#include <vector>

#include "reports/ReportEngine.h"
#include "reports/ReportForm.h"
#include "reports/ReportPreview.h"

// Failed checks print texts as texts.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline std::vector<QStringList> ReportRows(const rpt::Document &doc)
{
    std::vector<QStringList> rows;
    for (const auto &items : rpt::DocumentRows(doc)) {
        QStringList texts;
        for (const rpt::PageItem *item : items)
            if ((item->Tag == QLatin1String("4") || item->Tag == QLatin1String("5") || item->Tag == QLatin1String("6"))
                && !item->Text.isEmpty())
                texts << item->Text;
        if (!texts.isEmpty())
            rows.push_back(texts);
    }
    return rows;
}

// The items of a memo, in print order.
inline std::vector<const rpt::PageItem *> MemoItems(const rpt::Document &doc, const QString &memo)
{
    std::vector<const rpt::PageItem *> found;
    for (const rpt::Page &page : doc.Pages)
        for (const rpt::PageItem &item : page.Items)
            if (item.MemoName == memo)
                found.push_back(&item);
    return found;
}

// A row's texts as one line, for the messages of failed checks.
inline std::string RowsText(const std::vector<QStringList> &rows)
{
    QStringList lines;
    for (const QStringList &row : rows)
        lines << row.join(QLatin1Char('|'));
    return lines.join(QLatin1Char('\n')).toStdString();
}

// A report page as the centre opens it: shown, then built.
template <typename Page>
std::unique_ptr<Page> OpenReportPage()
{
    auto page = std::make_unique<Page>();
    page->resize(1000, 700);
    page->show();
    page->RefreshData();
    return page;
}

// A click on a check box's text.
inline void ClickBox(QWidget *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

// "刷新", then the report's rows.
inline std::vector<QStringList> RefreshedRows(TReportFormFm &page)
{
    QTest::mouseClick(page.Sprefurbish, Qt::LeftButton);
    return ReportRows(page.ReportView->Document());
}
