/*
 * Fills Qt charts with pies, paged bars and lines. Bars and lines are never updated in place:
 * ShowFrom and FillLines empty the chart, create new series and axes, and attach them again.
 * BarPager keeps the full data and draws one window of it, so paging is a redraw from another
 * first category. Names pass through ChartText on their way into a chart.
 */
#include "reports/ChartKit.h"

#include "reports/ReportEngine.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>

namespace chartkit {

QString ChartText(const QString &text)
{
    return rpt::HtmlEscape(text);
}

namespace {

QStringList chartTexts(const QStringList &texts)
{
    QStringList out;
    for (const QString &text : texts)
        out << ChartText(text);
    return out;
}

// Labels of slices below this share of the whole would overlap their neighbours.
constexpr double MinLabelShare = 0.02;

void appendSlice(QPieSeries &pie, const QString &name, double value, double total)
{
    // With a total of 1000, a slice of 20 gets its label and one of 19 does not.
    pie.append(ChartText(name), value)->setLabelVisible(value >= total * MinLabelShare);
}

} // namespace

int FillPie(QPieSeries &pie, Values items, int top, const QString &restName)
{
    pie.clear();
    // Written as "not above 0" so that NaN goes too; it would upset the sort and the total.
    items.erase(std::remove_if(items.begin(), items.end(), [](const auto &item) { return !(item.second > 0); }), items.end());
    std::stable_sort(items.begin(), items.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    double total = 0;
    for (const auto &item : items)
        total += item.second;
    double rest = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        // With top = 2, the values 50, 30, 15 and 5 give slices of 50 and 30 and a rest of 20, so
        // 3 is returned.
        if (int(i) < top)
            appendSlice(pie, items[i].first, items[i].second, total);
        else
            rest += items[i].second;
    }
    if (rest > 0)
        appendSlice(pie, restName, rest, total);
    return pie.count();
}

void TurnPie(QPieSeries &pie, int degrees)
{
    if (pie.count() == 0)
        return;
    // The start wraps at 360, and the end follows a full turn later to keep the circle closed: 359
    // plus 1 gives 0 to 360.
    const double start = std::fmod(pie.pieStartAngle() + degrees, 360.0);
    pie.setPieStartAngle(start);
    pie.setPieEndAngle(start + 360);
}

namespace {

// removeAllSeries deletes the series, but removeAxis hands the axis back to the caller, hence the
// delete. The loop runs over a list of its own, not the chart's.
void clearChart(QChart &chart)
{
    chart.removeAllSeries();
    for (QAbstractAxis *axis : chart.axes()) {
        chart.removeAxis(axis);
        delete axis;
    }
}

QValueAxis *addValueAxis(QChart &chart, double low, double high)
{
    auto *axis = new QValueAxis;
    // Zero stays in range and a tenth is added above the highest value: -20 and 100 give -20 to
    // 110 before rounding to nice numbers. Without a positive value the top is 1, so the range is
    // not empty.
    axis->setRange(std::min(0.0, low), high > 0 ? high * 1.1 : 1);
    axis->applyNiceNumbers();
    axis->setLabelFormat(QStringLiteral("%.0f"));
    chart.addAxis(axis, Qt::AlignLeft);
    return axis;
}

} // namespace

// Draws at once with the current look, so SetLook comes first if its colours are to show.
void BarPager::SetData(const QStringList &categories, const QStringList &seriesNames, const std::vector<std::vector<double>> &values)
{
    m_categories = categories;
    m_names = seriesNames;
    m_values = values;
    m_first = 0;
    ShowFrom(0);
}

int BarPager::PageCount() const
{
    // Rounds up: 13 categories with a window of 12 make 2 pages; an empty list still counts as 1.
    return m_window <= 0 ? 1 : std::max<int>(1, (m_categories.size() + m_window - 1) / m_window);
}

QStringList BarPager::Shown() const
{
    return m_categories.mid(m_first, m_window);
}

void BarPager::ShowFrom(int first)
{
    // Clamped, then moved down to the start of its window. With 25 categories and a window of 12,
    // Next from 24 asks for 36 and stays at 24; Prior from 0 stays at 0.
    m_first = std::clamp(first, 0, std::max<int>(0, m_categories.size() - 1));
    if (m_window > 0)
        m_first -= m_first % m_window;
    clearChart(*m_chart);
    auto *series = new QBarSeries;
    double low = 0, high = 0;
    for (int s = 0; s < m_names.size(); ++s) {
        auto *set = new QBarSet(ChartText(m_names[s]));
        for (int c = m_first; c < m_first + m_window && c < m_categories.size(); ++c) {
            // A missing value counts as 0, which keeps each bar under its own category.
            const double v = s < int(m_values.size()) && c < int(m_values[s].size()) ? m_values[s][c] : 0;
            set->append(v);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        if (s < m_colors.size())
            set->setColor(m_colors[s]);
        series->append(set);
    }
    series->setLabelsVisible(m_valueLabels);
    m_chart->addSeries(series);
    auto *axis = new QBarCategoryAxis;
    axis->append(chartTexts(Shown()));
    m_chart->addAxis(axis, Qt::AlignBottom);
    series->attachAxis(axis);
    series->attachAxis(addValueAxis(*m_chart, low, high));
}

void FillLines(QChart &chart, const QStringList &categories, const QStringList &seriesNames,
               const std::vector<std::vector<double>> &values)
{
    clearChart(chart);
    auto *axis = new QBarCategoryAxis;
    axis->append(chartTexts(categories));
    chart.addAxis(axis, Qt::AlignBottom);
    double low = 0, high = 0;
    for (const auto &line : values)
        for (double v : line) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    QValueAxis *valueAxis = addValueAxis(chart, low, high);
    for (int s = 0; s < seriesNames.size() && s < int(values.size()); ++s) {
        auto *series = new QLineSeries;
        series->setName(ChartText(seriesNames[s]));
        // The x value is the category's index, its position on the category axis.
        for (int c = 0; c < int(values[s].size()); ++c)
            series->append(c, values[s][c]);
        chart.addSeries(series);
        series->attachAxis(axis);
        series->attachAxis(valueAxis);
    }
}

void ShiftAxis(QValueAxis &axis, bool up)
{
    const double step = (axis.max() - axis.min()) / 10 * (up ? 1 : -1);
    axis.setRange(axis.min() + step, axis.max() + step);
}

// The chart owns the axis and the next redraw deletes it, so ask again after each one.
QValueAxis *ValueAxisOf(QChart &chart)
{
    for (QAbstractAxis *axis : chart.axes(Qt::Vertical))
        if (auto *values = qobject_cast<QValueAxis *>(axis))
            return values;
    return nullptr;
}

} // namespace chartkit
