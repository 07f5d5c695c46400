// The monthly averages on the report tests' book (ReportFixtureBook.h). From 15 January to 3 March
// 2024 (three months touched) the range holds L3 (-120.00 on 110, 爸爸), L5 (+5000.00 on 101, 爸爸),
// L6 (+2000.00 on 102, 爸爸), L7 (-300.00 on 116, 妈妈) and L8 (-25.00 USD at 8.00 on 111, 爸爸).
// Hundredths are truncated per account row and again after the division by 3.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QLabel>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QtCharts/QPieSeries>

#include "controls/fqDatetimePicker.h"
#include "model/IncExp.h"
#include "model/PriceMemory.h"
#include "store/DateTime.h"
#include "reports/ReportFixtureBook.h"
#include "reports/ReportChartPanel.h"
#include "reports/ReportOptionDlg.h"
#include "reports/ReportPreview.h"
#include "reports/ReportRows.h"
#include "reports/TypeKeys.h"
#include "reports/RptMonthIncExp.h"

namespace {

// Runs the monthly average page the way a user does: typed dates, mouse clicks and the options
// dialog, with results read back from the printed lines or the chart. Each test starts from the
// page shown on 15 January to 3 March 2024; a test that needs another range types over it.
class RptMonthIncExpTest : public ReportBookTest
{
protected:
    void SetUp() override
    {
        ReportBookTest::SetUp();
        page = std::make_unique<TRptMonthIncExpfm>();
        page->resize(1000, 700);
        page->show();
        page->RefreshData();
        typeDate(page->Range.Begin, QStringLiteral("2024-01-15"));
        typeDate(page->Range.End, QStringLiteral("2024-03-03"));
    }
    // The page goes before the base class takes the book down, the reverse of SetUp. Clearing the
    // runner keeps the dialog script one test installs from reaching the next.
    void TearDown() override
    {
        page.reset();
        SetReportOptionsRunner({});
        ReportBookTest::TearDown();
    }
    // Refreshes by the button first, so the lines follow whatever dates and options were just set.
    // `first` is the label of the first row expected: 收入 usually, 支出 when the range holds no
    // income, or a person's name when grouped by person.
    std::vector<QStringList> rows(const QString &first)
    {
        QTest::mouseClick(page->Sprefurbish, Qt::LeftButton);
        return LinesFrom(page->ReportView->Document(), first);
    }

    std::unique_ptr<TRptMonthIncExpfm> page;
};

TEST_F(RptMonthIncExpTest, AveragesPerMonthTouchedByCategory)
{
    // The dates were typed and no section was picked, which has to show as section 11.
    EXPECT_EQ(page->Options.DateSectIndex, 11);
    // 5000/3 = 1666.666 → 1666.66; 2000/3 → 666.66; -120/3 = -40; -200/3 → 66.66; -300/3 = -100;
    // the totals add the truncated averages (2,333.32, not 2,333.33).
    const std::vector<QStringList> expected = {
        {QStringLiteral("收入")},
        {QStringLiteral("工资收入"), "0.00"},
        {QStringLiteral("基本工资"), "1,666.66"},
        {QStringLiteral("奖金"), "666.66"},
        {QStringLiteral("工资收入合计"), "2,333.32"},
        {QStringLiteral("小计"), "2,333.32"},
        {QStringLiteral("支出")},
        {QStringLiteral("食品酒水"), "40.00"},
        {QStringLiteral("早午晚餐"), "66.66"},
        {QStringLiteral("食品酒水合计"), "106.66"},
        {QStringLiteral("衣服饰品"), "0.00"},
        {QStringLiteral("衣服裤子"), "100.00"},
        {QStringLiteral("衣服饰品合计"), "100.00"},
        {QStringLiteral("小计"), "206.66"},
        {QStringLiteral("总计"), "2,126.66"},
    };
    // The 0.00 rows are parents without lines of their own in the range; 食品酒水 has L3, so it shows
    // 40.00 ahead of its sub-category. The total is 2,333.32 - 206.66 = 2,126.66.
    EXPECT_EQ(rows(QStringLiteral("收入")), expected);
    const rpt::Document &doc = page->ReportView->Document();
    // Expenses print without a minus sign, so colour alone tells them from income.
    EXPECT_EQ(CellOf(doc, QStringLiteral("衣服裤子"), QStringLiteral("md3"))->Style.FontColor, QColor(Qt::red));
    EXPECT_EQ(CellOf(doc, QStringLiteral("总计"), QStringLiteral("md3"))->Style.FontColor, QColor(Qt::black));

    // Within one month the average is the month's sum.
    typeDate(page->Range.Begin, QStringLiteral("2024-02-01"));
    typeDate(page->Range.End, QStringLiteral("2024-02-29"));
    const std::vector<QStringList> february = rows(QStringLiteral("收入"));
    // Row 0 is the kind heading and row 1 the zero row of 工资收入, so 基本工资 stands at index 2; one
    // month touched divides by 1.
    ASSERT_GE(february.size(), 3u);
    EXPECT_EQ(february[2], (QStringList{QStringLiteral("基本工资"), "5,000.00"}));
}

TEST_F(RptMonthIncExpTest, PersonsCloseWithTheirSubtotalsAndTotal)
{
    QTest::mouseClick(page->CkPerson, Qt::LeftButton);
    QTest::mouseClick(page->ckbListChild, Qt::LeftButton);
    EXPECT_TRUE(page->Options.GroupByPerson);
    EXPECT_FALSE(page->Options.ListChild);
    // 爸爸: 7000/3 → 2,333.33 income (one account row); (-120 - 200)/3 → 106.66 expense; 妈妈: -100.00.
    const std::vector<QStringList> expected = {
        {QStringLiteral("爸爸")},
        {QStringLiteral("收入")},
        {QStringLiteral("工资收入"), "2,333.33"},
        {QStringLiteral("小计"), "2,333.33"},
        {QStringLiteral("支出")},
        {QStringLiteral("食品酒水"), "106.66"},
        {QStringLiteral("小计"), "106.66"},
        {QStringLiteral("合计"), "2,226.67"},
        {QStringLiteral("妈妈")},
        {QStringLiteral("支出")},
        {QStringLiteral("衣服饰品"), "100.00"},
        {QStringLiteral("小计"), "100.00"},
        {QStringLiteral("合计"), "100.00"},
        {QStringLiteral("总计"), "2,126.67"},
    };
    // Merging the sub-categories changes the rounding: 7000/3 is cut once to 2,333.33, where
    // 5000/3 and 2000/3 cut apart give 2,333.32. Hence 2,226.67 - 100.00 = 2,126.67, a hundredth
    // above the total by category.
    EXPECT_EQ(rows(QStringLiteral("爸爸")), expected);

    // The same choices from the options dialog come back to the quick controls.
    QTest::mouseClick(page->CkPerson, Qt::LeftButton);
    // Both boxes are back where they started, so the dialog has to make the same two changes
    // itself.
    QTest::mouseClick(page->ckbListChild, Qt::LeftButton);
    SetReportOptionsRunner([](TReportOptionDlgFm &dialog) {
        dialog.show();
        // Clicks near the left edge, on the box itself; the middle of a wide check box can lie
        // beyond its label, where a click does nothing.
        for (QCheckBox *box : {dialog.CkPerson, dialog.CheListChild})
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
        return dialog.result() == QDialog::Accepted ? 1 : 0;
    });
    QTest::mouseClick(page->sbOption, Qt::LeftButton);
    EXPECT_TRUE(page->CkPerson->isChecked());
    EXPECT_FALSE(page->ckbListChild->isChecked());
    // Read without rows(): accepting the dialog must have refreshed the report by itself.
    EXPECT_EQ(LinesFrom(page->ReportView->Document(), QStringLiteral("爸爸")), expected);
}

// Each statement line is converted and truncated to whole hundredths on its own before the lines
// are added: three lines of 1.00 USD at 6.8367 are 3 × 683 = 2,049 hundredths (20.49), where the
// sum of the account's lines, 2,051.01, would give 20.51.
TEST_F(RptMonthIncExpTest, EachLineIsTruncatedOnItsOwn)
{
    // Dated before the May lines below, so the new rate is the one in force on their days.
    PriceMemory()->UpdatePrice(ReportFixtureBook::Usd, 1, true, Currency::fromDouble(6.8367), Currency::fromInt(1),
                               DateToDateTime(QDate(2024, 4, 1)));
    for (int day : {6, 7, 8}) {
        TIncExp t;
        t.SetAcct(data.dollars);
        t.SetCategory(ReportFixtureBook::Meals);
        // Entered as a positive amount; the expense category is what puts it under 支出.
        t.SetAmount(Currency::fromInt(1));
        t.TransDate = DateToDateTime(QDate(2024, 5, day));
        ASSERT_TRUE(t.Save());
    }
    // May alone divides by 1, so no averaging blurs the truncation under test. It also holds no
    // income, so the report opens with 支出.
    typeDate(page->Range.Begin, QStringLiteral("2024-05-01"));
    typeDate(page->Range.End, QStringLiteral("2024-05-31"));
    const std::vector<QStringList> expected = {
        {QStringLiteral("支出")},
        {QStringLiteral("食品酒水"), "0.00"},
        {QStringLiteral("早午晚餐"), "20.49"},
        {QStringLiteral("食品酒水合计"), "20.49"},
        {QStringLiteral("小计"), "20.49"},
        {QStringLiteral("总计"), "20.49"},
    };
    EXPECT_EQ(rows(QStringLiteral("支出")), expected);
}

TEST_F(RptMonthIncExpTest, ChartsOfIncomeOrExpenseLargestFirst)
{
    // No refresh click here: the chart has to show the typed range once its tab is opened.
    QTest::mouseClick(page->RzTabControl, Qt::LeftButton, {}, page->RzTabControl->tabRect(1).center());
    ASSERT_TRUE(page->RzRBInc->isVisible());
    // Bars run from largest to smallest with the total closing them, whatever its size. The parent
    // 工资收入, 0.00 in the report, gets no bar.
    EXPECT_EQ(page->ChartBars(), (chartkit::Values{{QStringLiteral("基本工资"), 1666.66},
                                                   {QStringLiteral("奖金"), 666.66},
                                                   {QStringLiteral("收入月平均总值"), 2333.32}}));
    QTest::mouseClick(page->RzRBexp, Qt::LeftButton);
    EXPECT_EQ(page->pnlBar->Title->text(), QStringLiteral("支出月平均对比图"));
    // Expenses are charted as positive values, so the largest spending comes first.
    EXPECT_EQ(page->ChartBars(), (chartkit::Values{{QStringLiteral("衣服裤子"), 100.00},
                                                   {QStringLiteral("早午晚餐"), 66.66},
                                                   {QStringLiteral("食品酒水"), 40.00},
                                                   {QStringLiteral("支出月平均总值"), 206.66}}));
    // The pie has one slice per category and leaves out the total bar: three slices against four
    // bars.
    ASSERT_EQ(page->Series2->count(), 3);
    EXPECT_DOUBLE_EQ(page->Series2->slices()[0]->value(), 100.00);
}

} // namespace
