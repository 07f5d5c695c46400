#pragma once
// The charts of the report pages over Qt Charts: a composition pie of the largest items with the rest
// summed, bars shown a window of categories at a time, lines, and the value axis moved by a tenth of
// its range.

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class QChart;
class QPieSeries;
class QValueAxis;

namespace chartkit {

using Values = std::vector<std::pair<QString, double>>;

// Chart labels are rich text: every name a chart shows goes through this.
QString ChartText(const QString &text);

// Fills the pie with the items above 0, largest first: the first `top` as slices, the rest summed
// into one slice `restName` (none when that sum is not above 0); slices too small for a label show
// none. "无数据" as the chart's only slice
// when nothing is above 0 is left to the caller. Answers the number of slices.
int FillPie(QPieSeries &pie, Values items, int top = 8, const QString &restName = QStringLiteral("其他"));
// Turns a pie by one degree (the right-click rotation of the pages).
void TurnPie(QPieSeries &pie, int degrees = 1);

// Bars: one set per series name, one value per category; the chart shows `window` categories at a
// time, starting at `first`.
class BarPager
{
public:
    BarPager(QChart *chart, int window) : m_chart(chart), m_window(window) {}
    void SetData(const QStringList &categories, const QStringList &seriesNames, const std::vector<std::vector<double>> &values);
    // The sets' colours in series order (the theme's for the others) and the value marks on the bars.
    void SetLook(const QList<QColor> &colors, bool valueLabels)
    {
        m_colors = colors;
        m_valueLabels = valueLabels;
    }
    int First() const { return m_first; }
    int PageCount() const;
    // Shows the window starting at a category (clamped); Next and Prior move by a window.
    void ShowFrom(int first);
    void Next() { ShowFrom(m_first + m_window); }
    void Prior() { ShowFrom(m_first - m_window); }
    // The categories shown now.
    QStringList Shown() const;

private:
    QChart *m_chart;
    int m_window;
    int m_first = 0;
    QStringList m_categories, m_names;
    std::vector<std::vector<double>> m_values;
    QList<QColor> m_colors;
    bool m_valueLabels = false;
};

// Lines: one line per series over the categories.
void FillLines(QChart &chart, const QStringList &categories, const QStringList &seriesNames,
               const std::vector<std::vector<double>> &values);

// Moves the value axis's range up (or down) by a tenth of its span.
void ShiftAxis(QValueAxis &axis, bool up);
// The first value axis of a chart; nullptr when it has none.
QValueAxis *ValueAxisOf(QChart &chart);

} // namespace chartkit
