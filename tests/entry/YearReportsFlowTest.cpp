// The yearly report, the two-period comparison and the monthly averages as a user reaches them in
// the real main window on the sample book: from the "报表" menu and from the links of "报表中心";
// each shows the book's numbers (summed here straight from the statement lines).
#include "MainWindowTestSupport.h"

#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>

#include "controls/fqHTMLViewer.h"
#include "reports/ReportPreview.h"
#include "reports/RptCompareIncExp.h"
#include "reports/RptMonthIncExp.h"
#include "reports/RptYearIncExp.h"
#include "shell/MainUnit.h"
#include "shell/centre/ReportsCenter.h"
#include "store/ChangeCount.h"
#include "support/AnchorClick.h"

namespace {

// Opens "报表" and picks the item of the caption, as the user does.
void pickReportMenu(TMainForm &form, const QString &caption)
{
    QMenu *reports = nullptr;
    for (QAction *action : form.menuBar()->actions())
        if (action->menu() && action->text().remove(QLatin1Char('&')).startsWith(QStringLiteral("报表")))
            reports = action->menu();
    ASSERT_NE(reports, nullptr);
    reports->popup(form.mapToGlobal(QPoint(10, 10)));
    QApplication::processEvents();
    QAction *item = nullptr;
    for (QAction *action : reports->actions())
        if (action->text().remove(QLatin1Char('&')) == caption)
            item = action;
    reports->hide();
    ASSERT_NE(item, nullptr);
    item->trigger();
    QApplication::processEvents();
}

class YearReportsFlow : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        windowSize = QSize(1100, 800);
        MainWindowFixture::SetUp();
        ASSERT_TRUE(form->Ctrl().LoadBook(books.dataFile(QStringLiteral("例子账簿.tb1"))));
        day = QDate::fromString(TLbQuery().GetSQLValue(QStringLiteral("select max(TransDate) as D from TBStatement"),
                                                       QStringLiteral("D")),
                                QStringLiteral("yyyy-MM-dd"));
        ASSERT_TRUE(day.isValid());
        Clock::setFixed(QDateTime(day, QTime(20, 0)));
        IncChangeCount();
    }

    // The income minus the expense of the book's lines in a date range, in cents, shown as the report
    // shows a sum: its magnitude with two decimals and thousands separators.
    static QString netOf(const QDate &begin, const QDate &end)
    {
        const qint64 cents = TLbQuery()
                                 .GetSQLValue(QStringLiteral("select coalesce(sum(s.Amount), 0) / 100 as v from TBStatement s "
                                                             "join TBCategory c on c.ID=s.CategoryID where s.AcctID>0 and "
                                                             "c.CType in (1,2) and s.TransDate>=? and s.TransDate<=?"),
                                              QStringLiteral("v"), {begin.toString(Qt::ISODate), end.toString(Qt::ISODate)})
                                 .toLongLong();
        return FormatReportNumber(2, true, std::abs(cents / 100.0));
    }
    // The texts of the printed line whose first text is `label`.
    template <typename Page>
    static QStringList lineOf(Page &page, const QString &label)
    {
        for (const auto &row : rpt::DocumentRows(page.ReportView->Document())) {
            QStringList texts;
            for (const rpt::PageItem *item : row)
                if (!item->Text.trimmed().isEmpty())
                    texts << item->Text.trimmed();
            if (texts.value(0) == label)
                return texts;
        }
        return {};
    }

    QDate day;
};

TEST_F(YearReportsFlow, TheReportMenuOpensTheYearlyReportWithTheYearsTotals)
{
    pickReportMenu(*form, QStringLiteral("年度收支统计表"));
    auto *page = qobject_cast<TRptYearIncExpFm *>(form->Ctrl().CurrentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->edtStatYear->value(), day.year());
    EXPECT_EQ(lineOf(*page, QStringLiteral("合计：")).value(13), netOf(QDate(day.year(), 1, 1), QDate(day.year(), 12, 31)));
    EXPECT_TRUE(form->Title().contains(QStringLiteral("年度收支统计表")));
}

TEST_F(YearReportsFlow, TheReportCentreLinksOpenTheComparisonAndTheAverages)
{
    form->Action(QStringLiteral("dxBBReportsCenter"))->trigger();
    QApplication::processEvents();
    auto *centre = qobject_cast<TReportsCenterFm *>(form->Ctrl().CurrentPage());
    ASSERT_NE(centre, nullptr);
    ASSERT_TRUE(ClickAnchor(*centre->fqHTMLViewer3, QStringLiteral("Rpt_CompareIncExp.htm$TRptCompareIncExpFm")));
    QApplication::processEvents();
    auto *compare = qobject_cast<TRptCompareIncExpFm *>(form->Ctrl().CurrentPage());
    ASSERT_NE(compare, nullptr);
    // This month (the book's last) against the second range the page shows.
    const QDate first(day.year(), day.month(), 1), last(day.year(), day.month(), day.daysInMonth());
    EXPECT_EQ(compare->Options.BeginDate, first);
    const QStringList total = lineOf(*compare, QStringLiteral("总计"));
    EXPECT_EQ(total.value(1), netOf(first, last));
    EXPECT_EQ(total.value(2), netOf(compare->Options.BeginDate2, compare->Options.EndDate2));

    form->Action(QStringLiteral("dxBBReportsCenter"))->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(ClickAnchor(*centre->fqHTMLViewer4, QStringLiteral("Rpt_MonthIncExp.htm$TRptMonthIncExpfm")));
    QApplication::processEvents();
    auto *average = qobject_cast<TRptMonthIncExpfm *>(form->Ctrl().CurrentPage());
    ASSERT_NE(average, nullptr);
    // One month: the average is the month's net.
    EXPECT_EQ(lineOf(*average, QStringLiteral("总计")).value(1), netOf(first, last));
}

// A new book: each page opens from the menu, builds without rows and says so.
TEST_F(MainWindowBook, TheYearlyComparisonAndAveragePagesOnANewBook)
{
    const std::pair<const char *, const char *> pages[] = {{"年度收支统计表", "TRptYearIncExpFm"},
                                                           {"两段时间收支对比报表和图", "TRptCompareIncExpFm"},
                                                           {"月平均收支报表图", "TRptMonthIncExpfm"}};
    for (const auto &[caption, className] : pages) {
        books.ui.boxes.clear();
        pickReportMenu(*form, QString::fromUtf8(caption));
        auto *page = qobject_cast<TReportFormFm *>(form->Ctrl().CurrentPage());
        ASSERT_NE(page, nullptr) << caption;
        EXPECT_TRUE(page->inherits(className)) << caption;
        EXPECT_FALSE(page->HasData()) << caption;
        QApplication::processEvents();
        ASSERT_FALSE(books.ui.boxes.empty()) << caption;
        EXPECT_EQ(books.ui.boxes.back().text, QStringLiteral("本次查询没有记录！")) << caption;
    }
}

} // namespace
