#pragma once
// The two-period comparison "两段时间收支对比": the income and expense of two date ranges side by
// side by category in the base currency, with the difference, the kinds' subtotals and a total; the
// chart tab shows both ranges as paired bars per category. The second range may follow the first as
// the same period a year earlier ("去年同期").

#include "reports/CategoryReportForm.h"

class QBarSeries;
class QCheckBox;
class TReportChartPanel;

class TRptCompareIncExpFm : public TCategoryReportFm
{
    Q_OBJECT
public:
    static constexpr int LastYearSection = 13;

    explicit TRptCompareIncExpFm(QWidget *parent = nullptr);

    void ApplyColorScheme(int colorStyle) override;

    TRangeControls First, Second;
    QComboBox *&CbDateSect = First.Section, *&CbDateSect2 = Second.Section;
    QCheckBox *ckbListChild;
    TReportChartPanel *pnlBar = nullptr;

    // The entries the report lists: the comparison with the top categories' rows.
    std::vector<TReportEntry> ReportEntries();

    void CbDateSectChange();
    void CbDateSect2Change();
    void FirstDateChange();
    void SecondDateChange();
    void ckbListChildClick();

protected:
    void SetDefaultOptions() override;
    int BuildReport() override;
    int BuildChart() override;
    void OptionsChanged() override;
    bool TemplateFunction(const QString &name, QString &value) override;

private:
    std::vector<TReportEntry> CompareEntries();
    void BuildTemplate();
    void ReportManualBuild(const std::vector<TReportEntry> &entries);
    void AmountRow(const QString &label, const QString &tag, const TReportEntry &sums, const QString &background, bool line);
    // With "去年同期" chosen, the second range follows the first.
    void FollowFirstRange();
    static QString RangeText(const QDate &begin, const QDate &end);
};
