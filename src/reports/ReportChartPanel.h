#pragma once
// The chart panels of the report pages' chart tab: a bold title bar with the paging buttons at its
// left and the axis buttons at its right above a chart; a left click on a chart maximizes its panel
// within the tab (the other panels hide) and the next click gives the tab its layout back.

#include <QWidget>
#include <vector>

class QChart;
class QChartView;
class QLabel;
class QPieSeries;
class QToolButton;

class TReportChartPanel : public QWidget
{
    Q_OBJECT
public:
    // The panel is named `name`, its title bar `name` + "Title"; `withAxisButtons` adds
    // btnChartLeft, btnChartRigth, btnChartDown and btnChartUp to the title bar.
    TReportChartPanel(QWidget *parent, const QString &name, const QString &title, bool withAxisButtons);

    QWidget *TitleBar;
    QLabel *Title;
    QToolButton *btnChartLeft = nullptr, *btnChartRigth = nullptr, *btnChartDown = nullptr, *btnChartUp = nullptr;
    QChartView *View;
    QChart *Chart;

    // A button at the right of the title bar (before the axis buttons).
    QToolButton *AddTitleButton(const QString &name, const QString &text);
    // A pie in the chart, its legend at the right.
    QPieSeries *AddPie();
    // Up raises the value axis' range by a tenth of it, Down lowers it.
    void ConnectAxisButtons();

Q_SIGNALS:
    // A left click on the chart.
    void ChartClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Maximizes one of the panels of a tab at a time: a panel's chart click hides the others; the next
// click on it shows them again.
class TChartMaximizer
{
public:
    explicit TChartMaximizer(std::vector<TReportChartPanel *> panels);
    void Toggle(TReportChartPanel *panel);
    // The panel maximized now; nullptr when none.
    TReportChartPanel *Maximized() const { return m_maximized; }

private:
    std::vector<TReportChartPanel *> m_panels;
    TReportChartPanel *m_maximized = nullptr;
};
