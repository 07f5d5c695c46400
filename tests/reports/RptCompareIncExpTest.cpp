// The two-period comparison on the statistics book (tests/model/StatisticBook.h), the first quarter
// of 2024 against April 2024: the first range holds T1 (+5000 on 101), T3 (-20 on 111, -10 on 112),
// T2 (-30 on 111), T4 (-100 USD at 8.27 on 111), T5 (+1000 on 102), T7 (instalment -300) and T8
// (-40 on 110); April holds T10 (-70 on 111).
#include <QCheckBox>
#include <QComboBox>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>

#include "controls/fqDatetimePicker.h"
#include "model/StatisticBook.h"
#include "reports/ReportChartPanel.h"
#include "reports/ReportPreview.h"
#include "reports/ReportRows.h"
#include "reports/TypeKeys.h"
#include "reports/RptCompareIncExp.h"

namespace {

// Picks a combo's item by keys: Home, then Down to it.
void pickByKeys(QComboBox *combo, int index)
{
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
}

class RptCompareIncExpTest : public StatisticBook
{
protected:
    void SetUp() override
    {
        StatisticBook::SetUp();
        page = std::make_unique<TRptCompareIncExpFm>();
        page->resize(1000, 700);
        page->show();
    }
    void TearDown() override
    {
        page.reset();
        StatisticBook::TearDown();
    }
    void typeRanges()
    {
        typeDate(page->First.Begin, QStringLiteral("2024-01-01"));
        typeDate(page->First.End, QStringLiteral("2024-03-31"));
        typeDate(page->Second.Begin, QStringLiteral("2024-04-01"));
        typeDate(page->Second.End, QStringLiteral("2024-04-30"));
    }
    std::vector<QStringList> rows()
    {
        QTest::mouseClick(page->Sprefurbish, Qt::LeftButton);
        return LinesFrom(page->ReportView->Document(), QStringLiteral("收入"));
    }

    std::unique_ptr<TRptCompareIncExpFm> page;
};

TEST(SameDayLastYear, TheLeapDayBecomesTheTwentyEighth)
{
    EXPECT_EQ(TCategoryReportFm::SameDayLastYear(QDate(2024, 2, 29)), QDate(2023, 2, 28));
    EXPECT_EQ(TCategoryReportFm::SameDayLastYear(QDate(2023, 3, 1)), QDate(2022, 3, 1));
    EXPECT_EQ(TCategoryReportFm::SameDayLastYear(QDate(2024, 12, 31)), QDate(2023, 12, 31));
}

TEST_F(RptCompareIncExpTest, BothRangesByCategoryWithTheirDifference)
{
    page->RefreshData();
    typeRanges();
    EXPECT_EQ(page->Options.DateSectIndex, 11);
    EXPECT_EQ(page->Options.DateSectIndex2, 11);
    const std::vector<QStringList> expected = {
        {QStringLiteral("收入")},
        {QStringLiteral("工资收入"), "0.00", "0.00", "0.00"},
        {QStringLiteral("基本工资"), "5,000.00", "0.00", "5,000.00"},
        {QStringLiteral("奖金"), "1,000.00", "0.00", "1,000.00"},
        {QStringLiteral("工资收入合计"), "6,000.00", "0.00", "6,000.00"},
        {QStringLiteral("小计"), "6,000.00", "0.00", "6,000.00"},
        {QStringLiteral("支出")},
        {QStringLiteral("分期还款"), "300.00", "0.00", "300.00"},
        {QStringLiteral("食品酒水"), "40.00", "0.00", "40.00"},
        {QStringLiteral("早午晚餐"), "877.00", "70.00", "807.00"},
        {QStringLiteral("买菜做饭"), "10.00", "0.00", "10.00"},
        {QStringLiteral("食品酒水合计"), "927.00", "70.00", "857.00"},
        {QStringLiteral("小计"), "1,227.00", "70.00", "1,157.00"},
        {QStringLiteral("总计"), "4,773.00", "70.00", "4,843.00"},
    };
    EXPECT_EQ(rows(), expected);
    const rpt::Document &doc = page->ReportView->Document();
    const std::vector<QStringList> lines = ReportLines(doc);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        QStringList{QStringLiteral("收支类目"), QStringLiteral("2024年01月01日到2024年03月31日"),
                                    QStringLiteral("2024年04月01日到2024年04月30日"), QStringLiteral("差额")}),
              lines.end());
    EXPECT_FALSE(doc.Pages[0].ItemsWithText(QStringLiteral("【所有外币都折算成系统本币(人民币)】")).empty());
    // Expenses and negative differences print red as magnitudes; a positive difference plainly.
    EXPECT_EQ(CellOf(doc, QStringLiteral("早午晚餐"), QStringLiteral("md2"))->Style.FontColor, QColor(Qt::red));
    EXPECT_EQ(CellOf(doc, QStringLiteral("早午晚餐"), QStringLiteral("md4"))->Style.FontColor, QColor(Qt::red));
    EXPECT_EQ(CellOf(doc, QStringLiteral("总计"), QStringLiteral("md4"))->Style.FontColor, QColor(Qt::black));

    // Without sub-categories the subs are merged into their top categories.
    QTest::mouseClick(page->ckbListChild, Qt::LeftButton);
    const std::vector<QStringList> merged = {
        {QStringLiteral("收入")},
        {QStringLiteral("工资收入"), "6,000.00", "0.00", "6,000.00"},
        {QStringLiteral("小计"), "6,000.00", "0.00", "6,000.00"},
        {QStringLiteral("支出")},
        {QStringLiteral("分期还款"), "300.00", "0.00", "300.00"},
        {QStringLiteral("食品酒水"), "927.00", "70.00", "857.00"},
        {QStringLiteral("小计"), "1,227.00", "70.00", "1,157.00"},
        {QStringLiteral("总计"), "4,773.00", "70.00", "4,843.00"},
    };
    EXPECT_EQ(rows(), merged);
}

TEST_F(RptCompareIncExpTest, TheSamePeriodLastYearFollowsTheFirstRange)
{
    page->RefreshData();
    pickByKeys(page->CbDateSect2, TRptCompareIncExpFm::LastYearSection);
    EXPECT_EQ(page->Options.DateSectIndex2, 13);
    typeDate(page->First.Begin, QStringLiteral("2024-02-01"));
    typeDate(page->First.End, QStringLiteral("2024-02-29"));
    EXPECT_EQ(page->Options.BeginDate2, QDate(2023, 2, 1));
    EXPECT_EQ(page->Options.EndDate2, QDate(2023, 2, 28));
    EXPECT_EQ(page->Second.End->date(), QDate(2023, 2, 28));
    // A section for the first range (上月 of 2024-06-15) moves the second along, still 去年同期.
    pickByKeys(page->CbDateSect, 7);
    EXPECT_EQ(page->Options.BeginDate, QDate(2024, 5, 1));
    EXPECT_EQ(page->Options.BeginDate2, QDate(2023, 5, 1));
    EXPECT_EQ(page->Options.EndDate2, QDate(2023, 5, 31));
    EXPECT_EQ(page->CbDateSect2->currentIndex(), 13);

    // The page opened again recomputes a saved "去年同期" from the first range.
    page.reset();
    page = std::make_unique<TRptCompareIncExpFm>();
    EXPECT_EQ(page->Options.BeginDate, QDate(2024, 5, 1));
    EXPECT_EQ(page->Options.BeginDate2, QDate(2023, 5, 1));
    EXPECT_EQ(page->CbDateSect2->currentText(), QStringLiteral("去年同期"));
}

TEST_F(RptCompareIncExpTest, ASingleEntryAndTheChartsPairedBars)
{
    page->RefreshData();
    typeDate(page->First.Begin, QStringLiteral("2024-04-01"));
    typeDate(page->First.End, QStringLiteral("2024-04-30"));
    typeDate(page->Second.Begin, QStringLiteral("2024-01-01"));
    typeDate(page->Second.End, QStringLiteral("2024-01-31"));
    // April against January: what January alone holds stands in the second column.
    QTest::mouseClick(page->Sprefurbish, Qt::LeftButton);
    const std::vector<QStringList> lines = LinesFrom(page->ReportView->Document(), QStringLiteral("收入"));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], (QStringList{QStringLiteral("工资收入"), "0.00", "0.00", "0.00"}));
    EXPECT_EQ(lines[2], (QStringList{QStringLiteral("基本工资"), "0.00", "5,000.00", "5,000.00"}));

    // April against May: a single entry with its group, its kind's subtotal and the total.
    typeDate(page->Second.Begin, QStringLiteral("2024-05-01"));
    typeDate(page->Second.End, QStringLiteral("2024-05-31"));
    QTest::mouseClick(page->Sprefurbish, Qt::LeftButton);
    const std::vector<QStringList> single = {
        {QStringLiteral("支出")},
        {QStringLiteral("食品酒水"), "0.00", "0.00", "0.00"},
        {QStringLiteral("早午晚餐"), "70.00", "0.00", "70.00"},
        {QStringLiteral("食品酒水合计"), "70.00", "0.00", "70.00"},
        {QStringLiteral("小计"), "70.00", "0.00", "70.00"},
        {QStringLiteral("总计"), "70.00", "0.00", "70.00"},
    };
    EXPECT_EQ(LinesFrom(page->ReportView->Document(), QStringLiteral("支出")), single);

    QTest::mouseClick(page->RzTabControl, Qt::LeftButton, {}, page->RzTabControl->tabRect(1).center());
    auto *series = qobject_cast<QBarSeries *>(page->pnlBar->Chart->series().value(0));
    ASSERT_NE(series, nullptr);
    const QList<QBarSet *> sets = series->barSets();
    ASSERT_EQ(sets.size(), 2);
    EXPECT_EQ(sets[0]->label(), QStringLiteral("2024年04月01日到2024年04月30日"));
    EXPECT_EQ(sets[1]->label(), QStringLiteral("2024年05月01日到2024年05月31日"));
    ASSERT_EQ(sets[0]->count(), 1);
    EXPECT_DOUBLE_EQ(sets[0]->at(0), -70);
    EXPECT_DOUBLE_EQ(sets[1]->at(0), 0);
}

} // namespace
