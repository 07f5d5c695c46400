/*
 * Fills a chart with the current month's income and expense, as two bars or as a pie of one side,
 * and hands back both totals. BuildMonthIncExpChart takes the rows from monthItems, sums them and
 * passes the chart on by kind. Both fill functions look for a series of their type already in the
 * chart and refill it, so repeated calls refresh the chart instead of piling up series.
 */
#include "reports/MonthIncExpChart.h"
#include "reports/ReportPages.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QPieSeries>
#include <QtCharts/QValueAxis>

#include "reports/ChartKit.h"
#include "reports/YearStatGraph.h"
#include "store/Clock.h"

namespace {

constexpr int MaxSlices = 8;

// The bars "收入" and "支出" of the chart's bar series, made when the chart has none.
void fillBars(QChart *chart, Currency income, Currency expense)
{
    chart->setTitle(QStringLiteral("本月收支对比图"));
    QBarSeries *series = nullptr;
    // The cast result is assigned on every pass, so after the loop a null series means that the
    // chart holds no bar series.
    for (QAbstractSeries *s : chart->series())
        if ((series = qobject_cast<QBarSeries *>(s)))
            break;
    if (!series) {
        series = new QBarSeries;
        series->append(new QBarSet(QStringLiteral("收入")));
        series->append(new QBarSet(QStringLiteral("支出")));
        chart->addSeries(series);
        // The axes are made only along with the series, so a refresh adds no second pair. Each
        // axis has to be in the chart before the series attaches to it.
        auto *categories = new QBarCategoryAxis;
        categories->append(QStringLiteral("本月"));
        chart->addAxis(categories, Qt::AlignBottom);
        series->attachAxis(categories);
        auto *values = new QValueAxis;
        values->setLabelFormat(QStringLiteral("%.0f"));
        chart->addAxis(values, Qt::AlignLeft);
        series->attachAxis(values);
    }
    const QList<QBarSet *> sets = series->barSets();
    const double amounts[] = {income.toDouble(), expense.toDouble()};
    for (int i = 0; i < sets.size() && i < 2; ++i) {
        // The old value goes first, so each set keeps a single bar under the one category. Set 0
        // is income and set 1 expense, in the order they were appended.
        sets[i]->remove(0, sets[i]->count());
        sets[i]->append(amounts[i]);
    }
    for (QAbstractAxis *axis : chart->axes(Qt::Vertical))
        if (auto *values = qobject_cast<QValueAxis *>(axis)) {
            // A tenth of headroom, and 1 more so that the range is not empty when both sums are 0:
            // 1000 and 800 give 0 to 1101, which applyNiceNumbers() then rounds to even ticks.
            values->setRange(0, std::max(amounts[0], amounts[1]) * 1.1 + 1);
            values->applyNiceNumbers();
        }
}

void fillPie(QChart *chart, int kind, const std::vector<RYearStatGraphItem> &items)
{
    QPieSeries *pie = nullptr;
    for (QAbstractSeries *s : chart->series())
        if ((pie = qobject_cast<QPieSeries *>(s)))
            break;
    if (!pie) {
        pie = new QPieSeries;
        pie->setPieSize(0.6);
        chart->addSeries(pie);
    }
    QString title = kind == 1 ? QStringLiteral("本月收入构成图") : QStringLiteral("本月支出构成图");
    // The slices are magnitudes: an expense pie of negative values would draw nothing.
    chartkit::FillPie(*pie, CompositionValues(items, kind), MaxSlices);
    if (items.empty())
        title += QStringLiteral("\n\n无数据");
    for (QPieSlice *slice : pie->slices())
        slice->setLabel(QStringLiteral("%1 %2%").arg(slice->label()).arg(slice->percentage() * 100, 0, 'f', 0));
    chart->setTitle(title);
}

// The current month with the yearly report's default scopes.
std::vector<RYearStatGraphItem> monthItems(const QDate &today)
{
    TReportSet options;
    options.AcctTypeSetStr = QStringLiteral("1,2,3,4,5");
    // Bit n stands for account kind n, so this must name the same kinds as the string above: bits
    // 1 to 5, or 62.
    options.AcctTypeSet = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5);
    options.ObjectKind = 1;
    options.GroupByCategory = true;
    options.BeginDate = QDate(today.year(), today.month(), 1);
    options.EndDate = QDate(today.year(), today.month(), today.daysInMonth());
    TYearStatistic statistic;
    return BuildGraphItems(statistic.GetYearStatRows(options));
}

} // namespace

void TReportServices::BuildMonthIncExpChart(QChart *chart, int kind, Currency &income, Currency &expense)
{
    const std::vector<RYearStatGraphItem> items = monthItems(Clock::today());
    GraphTotals(items, income, expense);
    // The totals are already set here, so a caller that wants only the sums can pass a null chart.
    if (!chart)
        return;
    if (kind == 0)
        fillBars(chart, income, expense);
    else if (kind == 1 || kind == 2)
        fillPie(chart, kind, items);
}

void InstallReportServices()
{
    // Static because SetReportServices gets its address: the object lives until the process ends,
    // and a repeated call passes the same one.
    static TReportServices services;
    SetReportServices(&services);
    InstallReportPages();
}
