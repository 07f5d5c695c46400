#pragma once
// The yearly income and expense report "年度收支统计": one calendar year in the base currency by
// kind, (person,) top category and sub-category, one amount column per month, per quarter or for
// the whole year, with the group totals; its chart tab shows the months' income and expense as bars
// and the year's composition of income or expense by top category as a pie.

#include <array>
#include <vector>

#include "reports/ReportForm.h"
#include "reports/YearStatGraph.h"

class QBarSeries;
class QBarSet;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QToolButton;
class TChartMaximizer;
class TReportChartPanel;

// One item of the year: the lines of one kind, person and category, in the base currency.
struct RYearStatItem {
    int CategoryID = 0; // 0 for instalments
    int TransObjectID = 0; // the currency the sums are in
    int PersonID = 0;
    QString PersonName; // "无" when the person has no name
    int CType = 0;
    QString CName;
    int FatherID = 0;
    QString FatherName;
    std::array<Currency, 12> SectSum{}; // by month (0) or quarter (1); all 0 for the year (2)
    Currency AllSum;
};

// The items of the statistic rows, in the order the report lists them: kind, then person (with
// `byPerson`), then top category and category (with `byCategory`; the top category's own item
// before its sub-categories' with `listChild`). Items whose year sum is 0 are left out.
std::vector<RYearStatItem> MakeStatItems(const std::vector<TYearStatRow> &rows, int groupDateSect, bool byPerson,
                                         bool byCategory, bool listChild);

// The sums of a report row: the 12 slots and the year, over the items that match the switched-on
// filters; a filter of -1 is off.
struct TYearSums {
    std::array<Currency, 13> Sum{}; // slots 0..11, then the year
};
TYearSums SumStatItems(const std::vector<RYearStatItem> &items, int kind, int person, int parent, int category);

class TRptYearIncExpFm : public TReportFormFm
{
    Q_OBJECT
public:
    explicit TRptYearIncExpFm(QWidget *parent = nullptr);
    ~TRptYearIncExpFm() override;

    // Builds the report's pages from the book (BuildReport then shows them in the preview); false
    // when the lines were not read (the read stopped or failed), with nothing built.
    bool PrepareReport();

    void GetPageTitle(QString &title) override;
    void RefreshData() override;
    void ApplyColorScheme(int colorStyle) override;

    // Quick options.
    QLabel *Label2;
    QSpinBox *edtStatYear;
    QCheckBox *ckbListChild;
    QWidget *RadBoxDateGroupKind;
    QButtonGroup *DateGroupButtons;
    // Chart tab.
    TReportChartPanel *pnlBar = nullptr, *pnlPie = nullptr;
    QToolButton *btnChangePieType;
    QBarSeries *BarSeries;
    QBarSet *Series1, *Series3;
    QPieSeries *Series2;

    std::vector<RYearStatItem> StatItems;
    std::vector<RYearStatGraphItem> GraphItems;
    TMonthTotals MonthTotals;
    int PieKind = 1;

    // Handlers.
    void edtStatYearChange();
    void RadBoxDateGroupKindClick(int index);
    void ckbListChildClick();
    void btnChangePieTypeClick();
    void BarClick();
    void PieClick();
    TChartMaximizer &Maximizer() { return *m_maximizer; }

protected:
    void SetDefaultOptions() override;
    int BuildReport() override;
    int BuildChart() override;
    void FormatMemo(rpt::Memo &memo, const TReportFontEX &style, QString &text) override;
    QPieSeries *GetPieSeries() override { return Series2; }

private:
    void BuildQuickOptions();
    void BuildChartTab();
    void BuildTemplate();
    // The first range becomes the whole year of its start (or of `year`), and the options are saved.
    void SetStatYear(int year);
    std::vector<TYearStatRow> LoadRows();
    void LayoutColumns();
    void ReportManualBuild();
    void ShowRow(const QString &label, double left, const QString &tag, const TYearSums *sums, bool line);
    void ClearRowMemos();
    void SetRowMemo(const QString &name, const QString &text, bool red);
    void DrawCompositionPie();

    std::unique_ptr<TChartMaximizer> m_maximizer;
};
