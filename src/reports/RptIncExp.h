#pragma once
// The daily income and expense report ("日常收支"): the income and expense lines of a date range in
// the chosen accounts, grouped by the kind of category and at the user's choice by account, person,
// category with its sub-categories and description, with the single lines optionally listed,
// subtotals per kind and a grand total in the base currency. Its chart tab shows income against
// expense per month (or person) as bars and the income or the expense per category (or person) as a
// pie with the totals beside it.

#include <vector>

#include "reports/ChartKit.h"
#include "reports/IncExpItems.h"
#include "reports/ReportForm.h"

class QChart;
class QChartView;
class QCheckBox;
class QLabel;
class QRadioButton;
class TReportDateBar;

class TRptIncExpFm : public TReportFormFm
{
    Q_OBJECT
public:
    explicit TRptIncExpFm(QWidget *parent = nullptr);
    ~TRptIncExpFm() override;

    // The report's user functions: GetCTypeName(kind), GetLocalQuant(amount, object),
    // GetCurrencyName(object), GetPersonName(text); false for any other name.
    static bool ReportUserFunction(const QString &call, QString &value);

    void sbOptionClick() override;
    // The options into the quick controls (after the options dialog, or a caller that set them).
    void OptionsChanged() override;
    void RzTabControlChange() override;
    void SprefurbishClick() override;
    void ApplyColorScheme(int colorStyle) override;

    // Chart handlers.
    void BarClick();
    void PieClick();
    void btnChartLeftClick();
    void btnChartRigthClick();
    void btnChartUpClick();
    void btnChartDownClick();

    TReportDateBar *DateBar = nullptr;
    QCheckBox *CkAcct = nullptr, *CkPerson = nullptr, *CkCategory = nullptr, *ckbGroupByDescri = nullptr;
    QCheckBox *ckbChild = nullptr, *ckbDetail = nullptr, *ckbDescription = nullptr, *rzGpperchart = nullptr;
    QWidget *pnlBar = nullptr, *pnlPie = nullptr, *RzPlTol = nullptr;
    QChartView *Bar = nullptr, *Pie = nullptr;
    QToolButton *btnChartLeft = nullptr, *btnChartRigth = nullptr, *btnChartUp = nullptr, *btnChartDown = nullptr;
    QRadioButton *RzRBIn = nullptr, *RzRBout = nullptr;
    QLabel *pnlPieTitleText = nullptr, *LBtolin = nullptr, *LBtolout = nullptr, *LBtol = nullptr;

    // The items of the last build.
    const TIncExpItems &Items() const { return m_items; }
    chartkit::BarPager &BarPages() { return *m_bars; }
    QPieSeries *Series2 = nullptr;
    bool BarEnlarged() const { return m_barLarge; }
    bool PieEnlarged() const { return m_pieLarge; }

protected:
    void SetDefaultOptions() override;
    int BuildReport() override;
    int BuildChart() override;
    void FormatMemo(rpt::Memo &memo, const TReportFontEX &style, QString &text) override;
    QPieSeries *GetPieSeries() override { return Series2; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildQuickOptions();
    void BuildChartSheet();
    void BuildTemplate();
    void ArrangeColumns();
    void ManualBuild();
    void FitQuickPanel();
    void Enlarge(bool bar);

    TIncExpItems m_items;
    double m_levelX[TIncExpLayout::LevelCount] = {};
    std::unique_ptr<chartkit::BarPager> m_bars;
    bool m_barLarge = false, m_pieLarge = false;
};
