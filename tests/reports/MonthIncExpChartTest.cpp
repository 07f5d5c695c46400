// The finance centre's month chart on the statistics book (tests/model/StatisticBook.h): February
// 2024 holds T4 (-100 USD at 8.27 on 111, 食品酒水) and T5 (+1000 on 102, 工资收入).
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QPieSeries>

#include "model/StatisticBook.h"
#include "reports/MonthIncExpChart.h"

namespace {

class MonthIncExpChartTest : public StatisticBook
{
protected:
    void onDay(const QDate &day) { Clock::setFixed(QDateTime(day, QTime(9, 0))); }
    static std::vector<std::pair<QString, double>> slices(QChart &chart)
    {
        std::vector<std::pair<QString, double>> out;
        for (QPieSlice *slice : static_cast<QPieSeries *>(chart.series().value(0))->slices())
            out.push_back({slice->label().section(QLatin1Char(' '), 0, 0), slice->value()});
        return out;
    }

    TReportServices services;
    Currency income, expense;
};

TEST_F(MonthIncExpChartTest, BarsPiesAndTotalsOfTheMonth)
{
    onDay(QDate(2024, 2, 10));
    QChart bars;
    services.BuildMonthIncExpChart(&bars, 0, income, expense);
    EXPECT_EQ(income, Money(1000));
    EXPECT_EQ(expense, Money(827));
    EXPECT_EQ(bars.title(), QStringLiteral("本月收支对比图"));
    const QList<QBarSet *> sets = static_cast<QBarSeries *>(bars.series().value(0))->barSets();
    ASSERT_EQ(sets.size(), 2);
    EXPECT_EQ(sets[0]->label(), QStringLiteral("收入"));
    EXPECT_DOUBLE_EQ(sets[0]->at(0), 1000);
    EXPECT_DOUBLE_EQ(sets[1]->at(0), 827);

    // The expense pie shows magnitudes.
    QChart pie;
    services.BuildMonthIncExpChart(&pie, 2, income, expense);
    EXPECT_EQ(pie.title(), QStringLiteral("本月支出构成图"));
    EXPECT_EQ(slices(pie), (std::vector<std::pair<QString, double>>{{QStringLiteral("食品酒水"), 827}}));
    services.BuildMonthIncExpChart(&pie, 1, income, expense);
    EXPECT_EQ(slices(pie), (std::vector<std::pair<QString, double>>{{QStringLiteral("工资收入"), 1000}}));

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
    for (int n = 1; n <= 10; ++n)
        book(QDate(2024, 8, n), 2, 0, {{cash, 1, -10.0 * n, newCategory(QStringLiteral("支出%1").arg(n), 2)}});
    QChart pie;
    services.BuildMonthIncExpChart(&pie, 2, income, expense);
    EXPECT_EQ(expense, Money(550));
    const auto shown = slices(pie);
    ASSERT_EQ(shown.size(), 9u);
    EXPECT_EQ(shown.front(), std::make_pair(QStringLiteral("支出10"), 100.0));
    EXPECT_EQ(shown[7], std::make_pair(QStringLiteral("支出3"), 30.0));
    EXPECT_EQ(shown.back(), std::make_pair(QStringLiteral("其他"), 30.0));
}

} // namespace
