// The two-period comparison on the report tests' book (ReportFixtureBook.h): the first quarter of
// 2024 (L1 to L12) against April 2024 (L14, -150.00 on 衣服饰品 itself); every figure is summed by hand
// from the lines listed there.
#include <QCheckBox>
#include <QComboBox>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>

#include "controls/fqDatetimePicker.h"
#include "reports/ReportFixtureBook.h"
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

class RptCompareIncExpTest : public ReportBookTest
{
protected:
    void SetUp() override
    {
        ReportBookTest::SetUp();
        page = std::make_unique<TRptCompareIncExpFm>();
        page->resize(1000, 700);
        page->show();
    }
    void TearDown() override
    {
        page.reset();
        ReportBookTest::TearDown();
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
        // A top category without lines of its own gets a zero row ahead of its subs.
        {QStringLiteral("工资收入"), "0.00", "0.00", "0.00"},
        {QStringLiteral("基本工资"), "15,000.00", "0.00", "15,000.00"},
        {QStringLiteral("奖金"), "2,000.00", "0.00", "2,000.00"},
        {QStringLiteral("工资收入合计"), "17,000.00", "0.00", "17,000.00"},
        {QStringLiteral("其他收入"), "800.00", "0.00", "800.00"},
        {QStringLiteral("礼金收入"), "888.00", "0.00", "888.00"},
        {QStringLiteral("其他收入合计"), "1,688.00", "0.00", "1,688.00"},
        {QStringLiteral("小计"), "18,688.00", "0.00", "18,688.00"},
        {QStringLiteral("支出")},
        {QStringLiteral("食品酒水"), "120.00", "0.00", "120.00"},
        {QStringLiteral("早午晚餐"), "235.50", "0.00", "235.50"},
        {QStringLiteral("买菜做饭"), "64.50", "0.00", "64.50"},
        {QStringLiteral("食品酒水合计"), "420.00", "0.00", "420.00"},
        {QStringLiteral("衣服饰品"), "0.00", "150.00", "150.00"},
        {QStringLiteral("衣服裤子"), "300.00", "0.00", "300.00"},
        {QStringLiteral("衣服饰品合计"), "300.00", "150.00", "150.00"},
        {QStringLiteral("小计"), "720.00", "150.00", "570.00"},
        {QStringLiteral("总计"), "17,968.00", "150.00", "18,118.00"},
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
    EXPECT_EQ(CellOf(doc, QStringLiteral("衣服饰品"), QStringLiteral("md4"))->Style.FontColor, QColor(Qt::black));
    EXPECT_EQ(CellOf(doc, QStringLiteral("总计"), QStringLiteral("md3"))->Style.FontColor, QColor(Qt::red));
    EXPECT_EQ(CellOf(doc, QStringLiteral("总计"), QStringLiteral("md4"))->Style.FontColor, QColor(Qt::black));

    // Without sub-categories the subs are merged into their top categories.
    QTest::mouseClick(page->ckbListChild, Qt::LeftButton);
    const std::vector<QStringList> merged = {
        {QStringLiteral("收入")},
        {QStringLiteral("工资收入"), "17,000.00", "0.00", "17,000.00"},
        {QStringLiteral("其他收入"), "1,688.00", "0.00", "1,688.00"},
        {QStringLiteral("小计"), "18,688.00", "0.00", "18,688.00"},
        {QStringLiteral("支出")},
        {QStringLiteral("食品酒水"), "420.00", "0.00", "420.00"},
        {QStringLiteral("衣服饰品"), "300.00", "150.00", "150.00"},
        {QStringLiteral("小计"), "720.00", "150.00", "570.00"},
        {QStringLiteral("总计"), "17,968.00", "150.00", "18,118.00"},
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
    // A section for the first range (上月 of 2024-04-20) moves the second along, still 去年同期.
    pickByKeys(page->CbDateSect, 7);
    EXPECT_EQ(page->Options.BeginDate, QDate(2024, 3, 1));
    EXPECT_EQ(page->Options.BeginDate2, QDate(2023, 3, 1));
    EXPECT_EQ(page->Options.EndDate2, QDate(2023, 3, 31));
    EXPECT_EQ(page->CbDateSect2->currentIndex(), 13);

    // The page opened again recomputes a saved "去年同期" from the first range.
    page.reset();
    page = std::make_unique<TRptCompareIncExpFm>();
    EXPECT_EQ(page->Options.BeginDate, QDate(2024, 3, 1));
    EXPECT_EQ(page->Options.BeginDate2, QDate(2023, 3, 1));
    EXPECT_EQ(page->CbDateSect2->currentText(), QStringLiteral("去年同期"));
}

// One rule colours every 差额, income and expense alike: red where the first range comes off worse
// than the second (less income, or more spent), black where it comes off better. The first quarter
// against April, then April against the first quarter.
TEST_F(RptCompareIncExpTest, EveryDifferenceIsRedWhereTheFirstRangeComesOffWorse)
{
    page->RefreshData();
    const struct {
        const char *first[2], *second[2];
        const char *label;
        bool red;
    } cases[] = {
        {{"2024-01-01", "2024-03-31"}, {"2024-04-01", "2024-04-30"}, "基本工资", false}, // more income
        {{"2024-01-01", "2024-03-31"}, {"2024-04-01", "2024-04-30"}, "早午晚餐", true},  // more spent
        {{"2024-01-01", "2024-03-31"}, {"2024-04-01", "2024-04-30"}, "衣服饰品", false}, // less spent
        {{"2024-04-01", "2024-04-30"}, {"2024-01-01", "2024-03-31"}, "基本工资", true},  // less income
        {{"2024-04-01", "2024-04-30"}, {"2024-01-01", "2024-03-31"}, "早午晚餐", false}, // less spent
        {{"2024-04-01", "2024-04-30"}, {"2024-01-01", "2024-03-31"}, "衣服饰品", true},  // more spent
    };
    for (const auto &c : cases) {
        typeDate(page->First.Begin, QString::fromUtf8(c.first[0]));
        typeDate(page->First.End, QString::fromUtf8(c.first[1]));
        typeDate(page->Second.Begin, QString::fromUtf8(c.second[0]));
        typeDate(page->Second.End, QString::fromUtf8(c.second[1]));
        QTest::mouseClick(page->Sprefurbish, Qt::LeftButton);
        const rpt::PageItem *difference = CellOf(page->ReportView->Document(), QString::fromUtf8(c.label), QStringLiteral("md4"));
        ASSERT_TRUE(difference) << c.label;
        EXPECT_EQ(difference->Style.FontColor, c.red ? QColor(Qt::red) : QColor(Qt::black)) << c.label << " from " << c.first[0];
    }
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
        {QStringLiteral("衣服饰品"), "150.00", "0.00", "150.00"},
        {QStringLiteral("小计"), "150.00", "0.00", "150.00"},
        {QStringLiteral("总计"), "150.00", "0.00", "150.00"},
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
    EXPECT_DOUBLE_EQ(sets[0]->at(0), -150);
    EXPECT_DOUBLE_EQ(sets[1]->at(0), 0);
}

} // namespace
