#include "entry/registers/PieFrmUnt.h"

#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QPieSeries>
#include <QPieSlice>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/ColorScheme.h"
#include "controls/ControlUtils.h"

namespace {

constexpr int SlicesByRank = 8;
constexpr double MarkedShare = 0.04;
constexpr double PieSize = 0.5;
const char *const CaptionProperty = "Caption";

} // namespace

// The view is made on the frame's chart: a view made without one makes a chart of its own, which
// setChart hands back to the caller and nothing would delete.
TPieFrame::TPieFrame(QWidget *parent)
    : QWidget(parent), m_chart(new QChart), m_series(new QPieSeries),
      m_view(new QChartView(m_chart, this))
{
    m_chart->setBackgroundBrush(Qt::white);
    m_chart->setBackgroundRoundness(0);
    m_chart->legend()->setAlignment(Qt::AlignRight);
    m_chart->legend()->setShowToolTips(true);
    // A smaller pie leaves its marks the room for caption and percentage.
    m_series->setPieSize(PieSize);
    m_chart->addSeries(m_series);
    m_view->setRenderHint(QPainter::Antialiasing);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

void TPieFrame::AddItem(const QString &name, bool separate, double value)
{
    RPieDataItem item;
    item.Caption = name;
    if (const qsizetype at = name.indexOf(QChar(4)); at >= 0)
        item.Caption[at] = QLatin1Char(' ');
    item.Value = value;
    item.Separate = separate;
    m_dataList.push_back({name, item});
}

void TPieFrame::Clear()
{
    m_dataList.clear();
    m_series->clear();
}

void TPieFrame::AddSlice(const QString &caption, double value)
{
    const std::vector<TColor> colors = SchemeChartColors();
    QPieSlice *slice = m_series->append(caption, value);
    slice->setProperty(CaptionProperty, caption);
    slice->setColor(ToQColor(colors[size_t(m_series->count() - 1) % colors.size()]));
    slice->setBorderColor(Qt::white);
}

// The marks: caption and percentage, once the series knows its sum.
void TPieFrame::LabelSlices()
{
    for (QPieSlice *slice : m_series->slices()) {
        const QString caption = slice->property(CaptionProperty).toString();
        slice->setLabel(QStringLiteral("%1 %2%").arg(caption).arg(slice->percentage() * 100, 0, 'f', 1));
        // Marks of thin slices would cover each other; the legend names every slice.
        slice->setLabelVisible(slice->percentage() >= MarkedShare);
        // A slice that is the whole pie has no edge to draw: its border would show as a seam.
        if (m_series->count() == 1)
            slice->setBorderColor(slice->color());
    }
}

void TPieFrame::ShowTitle(const QString &text)
{
    m_titleText = text;
    m_chart->setTitle(text.toHtmlEscaped().replace(QLatin1Char('\r'), QLatin1String("<br>")));
}

void TPieFrame::Draw()
{
    std::sort(m_dataList.begin(), m_dataList.end(),
              [](const TDataEntry &a, const TDataEntry &b) { return a.Item.Value > b.Item.Value; });
    double others = 0;
    int rank = 0;
    for (const TDataEntry &entry : m_dataList) {
        ++rank;
        if (rank <= SlicesByRank || entry.Item.Separate)
            AddSlice(entry.Item.Caption, entry.Item.Value);
        else
            others += entry.Item.Value;
    }
    if (others > 0)
        AddSlice(OtherName, others);
    LabelSlices();
    if (m_dataList.empty())
        ShowTitle(PieTitle + QStringLiteral(" \r无数据"));
    else
        ShowTitle(ShowPieTitle ? PieTitle : QString());
}

std::vector<TPieFrame::TSlice> TPieFrame::Slices() const
{
    std::vector<TSlice> slices;
    for (const QPieSlice *slice : m_series->slices())
        slices.push_back({slice->property(CaptionProperty).toString(), slice->value()});
    return slices;
}
