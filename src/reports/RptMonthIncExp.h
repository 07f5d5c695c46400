#pragma once
// The monthly averages "月平均收支": for a date range, every category's income or expense per
// calendar month the range touches, in the base currency, by kind and optionally by person, with the
// groups' subtotals and the totals; the chart tab shows the averages of income or expense as bars
// (six a page, with the total last) and as a pie.

#include "reports/CategoryReportForm.h"
#include "reports/ChartKit.h"

class QCheckBox;
class QRadioButton;
class TChartMaximizer;
class TReportChartPanel;

class TRptMonthIncExpfm : public TCategoryReportFm
{
    Q_OBJECT
public:
    explicit TRptMonthIncExpfm(QWidget *parent = nullptr);
    ~TRptMonthIncExpfm() override;

    void ApplyColorScheme(int colorStyle) override;

    TRangeControls Range;
    QCheckBox *CkPerson, *ckbListChild;
    QRadioButton *RzRBInc, *RzRBexp;
    TReportChartPanel *pnlBar = nullptr, *pnlPie = nullptr;
    QPieSeries *Series2 = nullptr;
    std::unique_ptr<chartkit::BarPager> BarPages;

    // The entries the report lists: the averages with the top categories' rows.
    std::vector<TReportEntry> ReportEntries();
    // The bars of the chart: label and value in currency units, the total last.
    chartkit::Values ChartBars() const { return m_bars; }

    void CbDateSectChange();
    void DateChange();
    void RzRBIncClick();

protected:
    void SetDefaultOptions() override;
    int BuildReport() override;
    int BuildChart() override;
    void OptionsChanged() override;
    QPieSeries *GetPieSeries() override { return Series2; }

private:
    std::vector<TReportEntry> AverageEntries();
    void BuildTemplate();
    void ReportManualBuild(const std::vector<TReportEntry> &entries);
    void Row(const QString &label1, const QString &label2, const QString &amount, const QString &tag,
             const QString &background, bool line);

    chartkit::Values m_bars;
    std::unique_ptr<TChartMaximizer> m_maximizer;
};
