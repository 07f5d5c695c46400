// The monthly averages on the statistics book (tests/model/StatisticBook.h). From 15 January to 3
// March 2024 (three months touched) the range holds T3 (-20 on 111, -10 on 112, person 爸爸), T4
// (-100 USD at 8.27 = -827 on 111, 妈妈), T5 (+1000 on 102, 爸爸) and T7 (instalment -300, 爸爸).
// Hundredths are truncated per account row and again after the division by 3.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QtCharts/QPieSeries>

#include "controls/fqDatetimePicker.h"
#include "model/StatisticBook.h"
#include "reports/ReportChartPanel.h"
#include "reports/ReportPreview.h"
#include "reports/ReportRows.h"
#include "reports/TypeKeys.h"
#include "reports/RptMonthIncExp.h"

namespace {

class RptMonthIncExpTest : public StatisticBook
{
protected:
    void SetUp() override
    {
        StatisticBook::SetUp();
        page = std::make_unique<TRptMonthIncExpfm>();
        page->resize(1000, 700);
        page->show();
        page->RefreshData();
        typeDate(page->Range.Begin, QStringLiteral("2024-01-15"));
        typeDate(page->Range.End, QStringLiteral("2024-03-03"));
    }
    void TearDown() override
    {
        page.reset();
        StatisticBook::TearDown();
    }
    std::vector<QStringList> rows(const QString &first)
    {
        QTest::mouseClick(page->Sprefurbish, Qt::LeftButton);
        return LinesFrom(page->ReportView->Document(), first);
    }

    std::unique_ptr<TRptMonthIncExpfm> page;
};

TEST_F(RptMonthIncExpTest, AveragesPerMonthTouchedByCategory)
{
    EXPECT_EQ(page->Options.DateSectIndex, 11);
    // 1000/3 = 333.33; -300/3 = -100; (-20 - 827)/3 = -282.333 → 282.33; -10/3 → 3.33.
    const std::vector<QStringList> expected = {
        {QStringLiteral("收入")},
        {QStringLiteral("工资收入"), "0.00"},
        {QStringLiteral("奖金"), "333.33"},
        {QStringLiteral("工资收入合计"), "333.33"},
        {QStringLiteral("小计"), "333.33"},
        {QStringLiteral("支出")},
        {QStringLiteral("分期还款"), "100.00"},
        {QStringLiteral("食品酒水"), "0.00"},
        {QStringLiteral("早午晚餐"), "282.33"},
        {QStringLiteral("买菜做饭"), "3.33"},
        {QStringLiteral("食品酒水合计"), "285.66"},
        {QStringLiteral("小计"), "385.66"},
        {QStringLiteral("总计"), "52.33"},
    };
    EXPECT_EQ(rows(QStringLiteral("收入")), expected);
    const rpt::Document &doc = page->ReportView->Document();
    EXPECT_EQ(CellOf(doc, QStringLiteral("总计"), QStringLiteral("md3"))->Style.FontColor, QColor(Qt::red));
    EXPECT_EQ(CellOf(doc, QStringLiteral("奖金"), QStringLiteral("md3"))->Style.FontColor, QColor(Qt::black));

    // Within one month the average is the month's sum.
    typeDate(page->Range.Begin, QStringLiteral("2024-02-01"));
    typeDate(page->Range.End, QStringLiteral("2024-02-29"));
    const std::vector<QStringList> february = rows(QStringLiteral("收入"));
    ASSERT_GE(february.size(), 3u);
    EXPECT_EQ(february[2], (QStringList{QStringLiteral("奖金"), "1,000.00"}));
}

TEST_F(RptMonthIncExpTest, PersonsCloseWithTheirSubtotalsAndTotal)
{
    QTest::mouseClick(page->CkPerson, Qt::LeftButton);
    QTest::mouseClick(page->ckbListChild, Qt::LeftButton);
    EXPECT_TRUE(page->Options.GroupByPerson);
    EXPECT_FALSE(page->Options.ListChild);
    // 爸爸: 333.33 income, 100.00 and (-30/3) 10.00 expense; 妈妈: -827/3 → 275.66.
    const std::vector<QStringList> expected = {
        {QStringLiteral("爸爸")},
        {QStringLiteral("收入")},
        {QStringLiteral("工资收入"), "333.33"},
        {QStringLiteral("小计"), "333.33"},
        {QStringLiteral("支出")},
        {QStringLiteral("分期还款"), "100.00"},
        {QStringLiteral("食品酒水"), "10.00"},
        {QStringLiteral("小计"), "110.00"},
        {QStringLiteral("合计"), "223.33"},
        {QStringLiteral("妈妈")},
        {QStringLiteral("支出")},
        {QStringLiteral("食品酒水"), "275.66"},
        {QStringLiteral("小计"), "275.66"},
        {QStringLiteral("合计"), "275.66"},
        {QStringLiteral("总计"), "52.33"},
    };
    EXPECT_EQ(rows(QStringLiteral("爸爸")), expected);
}

TEST_F(RptMonthIncExpTest, ChartsOfIncomeOrExpenseLargestFirst)
{
    QTest::mouseClick(page->RzTabControl, Qt::LeftButton, {}, page->RzTabControl->tabRect(1).center());
    ASSERT_TRUE(page->RzRBInc->isVisible());
    EXPECT_EQ(page->ChartBars(), (chartkit::Values{{QStringLiteral("奖金"), 333.33}, {QStringLiteral("收入月平均总值"), 333.33}}));
    QTest::mouseClick(page->RzRBexp, Qt::LeftButton);
    EXPECT_EQ(page->pnlBar->Title->text(), QStringLiteral("支出月平均对比图"));
    EXPECT_EQ(page->ChartBars(), (chartkit::Values{{QStringLiteral("早午晚餐"), 282.33},
                                                   {QStringLiteral("分期还款"), 100.00},
                                                   {QStringLiteral("买菜做饭"), 3.33},
                                                   {QStringLiteral("支出月平均总值"), 385.66}}));
    ASSERT_EQ(page->Series2->count(), 3);
    EXPECT_DOUBLE_EQ(page->Series2->slices()[0]->value(), 282.33);
}

} // namespace
