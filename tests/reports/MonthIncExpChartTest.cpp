// The finance centre's month chart on the report tests' book (ReportFixtureBook.h): February 2024
// holds L5 and L6 (+5000.00 on 101, +2000.00 on 102: 工资收入), L7 (-300.00 on 116: 衣服饰品) and L8
// (-25.00 USD at 8.00 on 111: 食品酒水).
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QPieSeries>

#include "model/Category.h"
#include "model/IncExp.h"
#include "store/Clock.h"
#include "store/DateTime.h"
#include "reports/ReportFixtureBook.h"
#include "reports/MonthIncExpChart.h"

namespace {

// A test fixes the day, passes a chart with a kind to BuildMonthIncExpChart and reads the result
// back: 0 draws the bars, 1 the income pie, 2 the expense pie. Each call also writes the month's
// two totals.
class MonthIncExpChartTest : public ReportBookTest
{
protected:
    // BuildMonthIncExpChart gets no month as an argument, so the fixed clock picks it and onDay
    // has to come before the build.
    void onDay(const QDate &day) { Clock::setFixed(QDateTime(day, QTime(9, 0))); }
    static std::vector<std::pair<QString, double>> slices(QChart &chart)
    {
        std::vector<std::pair<QString, double>> out;
        // The cast is unchecked: the chart's first series must be a pie, even for a month without
        // lines. The label is cut at its first blank, so only the category name is compared.
        for (QPieSlice *slice : static_cast<QPieSeries *>(chart.series().value(0))->slices())
            out.push_back({slice->label().section(QLatin1Char(' '), 0, 0), slice->value()});
        return out;
    }

    TReportServices services;
    // Overwritten by each build; the July build has to bring both back to zero after February's
    // 7000 and 500.
    Currency income, expense;
};

TEST_F(MonthIncExpChartTest, BarsPiesAndTotalsOfTheMonth)
{
    onDay(QDate(2024, 2, 10));
    QChart bars;
    services.BuildMonthIncExpChart(&bars, 0, income, expense);
    EXPECT_EQ(income, Currency::fromInt(7000));
    // 300.00 + 25.00 × 8.00 = 500.00: the dollar line counts at its rate.
    EXPECT_EQ(expense, Currency::fromInt(500));
    EXPECT_EQ(bars.title(), QStringLiteral("本月收支对比图"));
    const QList<QBarSet *> sets = static_cast<QBarSeries *>(bars.series().value(0))->barSets();
    ASSERT_EQ(sets.size(), 2);
    EXPECT_EQ(sets[0]->label(), QStringLiteral("收入"));
    EXPECT_DOUBLE_EQ(sets[0]->at(0), 7000);
    EXPECT_DOUBLE_EQ(sets[1]->at(0), 500);

    // The expense pie shows magnitudes.
    QChart pie;
    services.BuildMonthIncExpChart(&pie, 2, income, expense);
    EXPECT_EQ(pie.title(), QStringLiteral("本月支出构成图"));
    EXPECT_EQ(slices(pie), (std::vector<std::pair<QString, double>>{{QStringLiteral("衣服饰品"), 300},
                                                                    {QStringLiteral("食品酒水"), 200}}));
    // The same chart is filled again, so the expense slices must be gone from series 0.
    services.BuildMonthIncExpChart(&pie, 1, income, expense);
    EXPECT_EQ(slices(pie), (std::vector<std::pair<QString, double>>{{QStringLiteral("工资收入"), 7000}}));

    // A month without lines.
    onDay(QDate(2024, 7, 10));
    services.BuildMonthIncExpChart(&pie, 2, income, expense);
    EXPECT_EQ(income, Currency());
    EXPECT_EQ(expense, Currency());
    EXPECT_EQ(pie.title(), QStringLiteral("本月支出构成图\n\n无数据"));
    EXPECT_TRUE(slices(pie).empty());
}

TEST_F(MonthIncExpChartTest, BeyondEightTopCategoriesTheRestIsOther)
{
    onDay(QDate(2024, 8, 20));
    for (int n = 1; n <= 10; ++n) {
        TCategory category;
        category.CName = QStringLiteral("支出%1").arg(n);
        category.CType = 2;
        ASSERT_TRUE(category.Save());
        TIncExp expense;
        expense.SetAcct(data.cash);
        expense.SetCategory(category.ID);
        // 10, 20 .. 100, together 10 × 55 = 550.
        expense.SetAmount(Currency::fromInt(10 * n));
        expense.TransDate = DateToDateTime(QDate(2024, 8, n));
        ASSERT_TRUE(expense.Save());
    }
    QChart pie;
    services.BuildMonthIncExpChart(&pie, 2, income, expense);
    EXPECT_EQ(expense, Currency::fromInt(550));
    const auto shown = slices(pie);
    // Eight categories of their own and one slice for the rest.
    ASSERT_EQ(shown.size(), 9u);
    // The category saved last comes first: slices go by amount, largest first.
    EXPECT_EQ(shown.front(), std::make_pair(QStringLiteral("支出10"), 100.0));
    EXPECT_EQ(shown[7], std::make_pair(QStringLiteral("支出3"), 30.0));
    // The eighth largest is 30 and the two left over give 20 + 10 = 30 as well, so only the label
    // tells these two slices apart.
    EXPECT_EQ(shown.back(), std::make_pair(QStringLiteral("其他"), 30.0));
}

} // namespace
