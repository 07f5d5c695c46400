// The chart kit: the composition pie, bar paging, lines and the axis shift.
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QValueAxis>
#include <gtest/gtest.h>

#include "reports/ChartKit.h"

namespace {

// The labels come in the order of the slices, so comparing the list checks the sorting as well as
// the texts.
QStringList labels(const QPieSeries &pie)
{
    QStringList texts;
    for (const QPieSlice *slice : pie.slices())
        texts << slice->label();
    return texts;
}

} // namespace

TEST(ChartKitTest, PieShowsTheEightLargestAndSumsTheRest)
{
    QPieSeries pie;
    chartkit::Values values;
    // The values rise from 1 to 10, so the expected order from 10 down shows that FillPie sorts by
    // itself.
    for (int i = 1; i <= 10; ++i)
        values.push_back({QStringLiteral("项%1").arg(i), double(i)});
    // A pie can't show a negative or zero share. Both are left out: ten positive items remain,
    // which give eight slices and one for the rest, 9 in all.
    values.push_back({QStringLiteral("退款"), -5});
    values.push_back({QStringLiteral("零"), 0});
    EXPECT_EQ(chartkit::FillPie(pie, values), 9);
    EXPECT_EQ(labels(pie), (QStringList{QStringLiteral("项10"), QStringLiteral("项9"), QStringLiteral("项8"), QStringLiteral("项7"),
                                        QStringLiteral("项6"), QStringLiteral("项5"), QStringLiteral("项4"), QStringLiteral("项3"),
                                        QStringLiteral("其他")}));
    EXPECT_DOUBLE_EQ(pie.slices().last()->value(), 3); // 项2 + 项1

    // Nine items: the ninth alone is "其他"; eight items: no "其他".
    values.resize(9);
    chartkit::FillPie(pie, values);
    EXPECT_EQ(labels(pie).last(), QStringLiteral("其他"));
    EXPECT_DOUBLE_EQ(pie.slices().last()->value(), 1);
    values.resize(8);
    EXPECT_EQ(chartkit::FillPie(pie, values), 8);
    EXPECT_FALSE(labels(pie).contains(QStringLiteral("其他")));

    // Names are shown as rich text, so they are escaped.
    chartkit::FillPie(pie, {{QStringLiteral("水电<煤>&气"), 5}});
    EXPECT_EQ(labels(pie), QStringList{QStringLiteral("水电&lt;煤&gt;&amp;气")});

    chartkit::TurnPie(pie);
    // The turn without an angle moves by 1 degree, and 1 + 359 = 360 wraps to 0.
    chartkit::TurnPie(pie, 359);
    EXPECT_DOUBLE_EQ(pie.pieStartAngle(), 0);
    chartkit::TurnPie(pie, 90);
    EXPECT_DOUBLE_EQ(pie.pieStartAngle(), 90);
    // The end angle moves along with the start, 90 + 360 = 450, so the pie stays a full circle.
    EXPECT_DOUBLE_EQ(pie.pieEndAngle(), 450);
}

TEST(ChartKitTest, BarsShowAWindowOfCategoriesAtATime)
{
    QChart chart;
    chartkit::BarPager bars(&chart, 6);
    QStringList months;
    std::vector<double> income, expense;
    for (int m = 1; m <= 14; ++m) {
        months << QStringLiteral("%1月").arg(m);
        income.push_back(m * 100);
        expense.push_back(-m * 10);
    }
    bars.SetData(months, {QStringLiteral("收入"), QStringLiteral("支出")}, {income, expense});
    // 14 months in windows of 6 make 6 + 6 + 2, so the last window starts at index 12 and holds
    // two bars.
    EXPECT_EQ(bars.PageCount(), 3);
    EXPECT_EQ(bars.Shown().first(), QStringLiteral("1月"));
    bars.Next();
    bars.Next();
    EXPECT_EQ(bars.Shown(), (QStringList{QStringLiteral("13月"), QStringLiteral("14月")}));
    bars.Next(); // stays on the last window
    EXPECT_EQ(bars.First(), 12);
    auto *series = qobject_cast<QBarSeries *>(chart.series().value(0));
    ASSERT_TRUE(series);
    // Paging has to replace the series; one added with each page would pile up in the chart.
    EXPECT_EQ(chart.series().size(), 1);
    // Indexes count within the shown window: 1 is 14月 with 14 * 100, and 0 is 13月 with -13 * 10.
    EXPECT_DOUBLE_EQ(series->barSets()[0]->at(1), 1400);
    EXPECT_DOUBLE_EQ(series->barSets()[1]->at(0), -130);
    bars.Prior();
    EXPECT_EQ(bars.Shown().first(), QStringLiteral("7月"));

    // The value axis moves by a tenth of its span.
    QValueAxis *axis = chartkit::ValueAxisOf(chart);
    ASSERT_TRUE(axis);
    // A span of 100 makes the step 10: both ends go up to 10 and 110, then back again.
    axis->setRange(0, 100);
    chartkit::ShiftAxis(*axis, true);
    EXPECT_DOUBLE_EQ(axis->min(), 10);
    EXPECT_DOUBLE_EQ(axis->max(), 110);
    chartkit::ShiftAxis(*axis, false);
    EXPECT_DOUBLE_EQ(axis->min(), 0);
}

TEST(ChartKitTest, LinesHaveOnePointPerCategory)
{
    QChart chart;
    chartkit::FillLines(chart, {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")}, {QStringLiteral("结余")},
                        {{5, -2, 7}});
    auto *line = qobject_cast<QLineSeries *>(chart.series().value(0));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->name(), QStringLiteral("结余"));
    ASSERT_EQ(line->count(), 3);
    EXPECT_DOUBLE_EQ(line->at(1).y(), -2);
    // The axis must reach down to the lowest point, or the line would be cut off at -2.
    EXPECT_LE(chartkit::ValueAxisOf(chart)->min(), -2);
}
