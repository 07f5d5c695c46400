/*
 * Builds a titled panel around a Qt chart and lets one panel of a group take the space of the
 * others. The constructor stacks the title bar over the chart view and filters the view's mouse
 * events, turning a left press into ChartClicked. The panel does not call TChartMaximizer itself:
 * whoever owns both connects the signal to Toggle, which shows or hides the other panels.
 */
#include "reports/ReportChartPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QPieSeries>
#include <QtCharts/QValueAxis>

#include "controls/ControlUtils.h"
#include "reports/ChartKit.h"

namespace {

QToolButton *flatButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// Without withAxisButtons the four button pointers stay null, which AddTitleButton checks and
// ConnectAxisButtons does not.
TReportChartPanel::TReportChartPanel(QWidget *parent, const QString &name, const QString &title, bool withAxisButtons)
    : QWidget(parent)
{
    setObjectName(name);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    TitleBar = new QWidget(this);
    TitleBar->setObjectName(name + QStringLiteral("Title"));
    // A child widget does not paint its own background by default, so a palette colour set on the
    // bar would not show without this.
    TitleBar->setAutoFillBackground(true);
    auto *bar = new QHBoxLayout(TitleBar);
    bar->setContentsMargins(4, 1, 4, 1);
    Title = new QLabel(title, TitleBar);
    Title->setObjectName(name + QStringLiteral("TitleText"));
    Title->setFont(ProgramFont(true));
    if (withAxisButtons) {
        btnChartLeft = flatButton(TitleBar, QStringLiteral("btnChartLeft"), QStringLiteral("◀"));
        btnChartRigth = flatButton(TitleBar, QStringLiteral("btnChartRigth"), QStringLiteral("▶"));
        bar->addWidget(btnChartLeft);
        bar->addWidget(btnChartRigth);
    }
    bar->addStretch();
    bar->addWidget(Title);
    bar->addStretch();
    if (withAxisButtons) {
        btnChartDown = flatButton(TitleBar, QStringLiteral("btnChartDown"), QStringLiteral("▼"));
        btnChartUp = flatButton(TitleBar, QStringLiteral("btnChartUp"), QStringLiteral("▲"));
        bar->addWidget(btnChartDown);
        bar->addWidget(btnChartUp);
    }
    column->addWidget(TitleBar);
    Chart = new QChart;
    Chart->legend()->setAlignment(Qt::AlignBottom);
    // The view takes ownership of the chart.
    View = new QChartView(Chart, this);
    View->setObjectName(name + QStringLiteral("View"));
    View->setRenderHint(QPainter::Antialiasing);
    // Mouse events of a graphics view arrive at its viewport, so the filter sits there and not on
    // the view.
    View->viewport()->installEventFilter(this);
    column->addWidget(View, 1);
}

QToolButton *TReportChartPanel::AddTitleButton(const QString &name, const QString &text)
{
    QToolButton *button = flatButton(TitleBar, name, text);
    auto *bar = static_cast<QHBoxLayout *>(TitleBar->layout());
    // With axis buttons the bar starts with 7 items (two buttons, stretch, title, stretch, two
    // buttons), so the new one goes in at 5, just before btnChartDown; the next goes in at 6,
    // after it. Without them it is appended at the end.
    bar->insertWidget(bar->count() - (btnChartDown ? 2 : 0), button);
    return button;
}

QPieSeries *TReportChartPanel::AddPie()
{
    auto *pie = new QPieSeries;
    pie->setPieSize(0.7);
    // The chart owns the pie from here on; the caller only borrows the returned pointer.
    Chart->addSeries(pie);
    Chart->legend()->setAlignment(Qt::AlignRight);
    return pie;
}

// Needs a panel made with withAxisButtons. Call it once, as each call adds another connection and
// a click would then shift the axis twice.
void TReportChartPanel::ConnectAxisButtons()
{
    for (bool up : {true, false})
        connect(up ? btnChartUp : btnChartDown, &QToolButton::clicked, this, [this, up] {
            // The axis is looked up at each click, so axes replaced later are still found and a
            // chart without a value axis ignores the button.
            if (QValueAxis *axis = chartkit::ValueAxisOf(*Chart))
                chartkit::ShiftAxis(*axis, up);
        });
}

bool TReportChartPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == View->viewport() && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        Q_EMIT ChartClicked();
    // The press is not consumed, so the chart view still handles it.
    return QWidget::eventFilter(watched, event);
}

TChartMaximizer::TChartMaximizer(std::vector<TReportChartPanel *> panels)
    : m_panels(std::move(panels))
{
}

void TChartMaximizer::Toggle(TReportChartPanel *panel)
{
    // With panels A, B and C, Toggle(A) hides B and C and remembers A; a second Toggle(A) finds A
    // remembered, shows B and C and clears it.
    const bool restore = m_maximized == panel;
    for (TReportChartPanel *other : m_panels)
        if (other != panel)
            other->setVisible(restore);
    m_maximized = restore ? nullptr : panel;
}
