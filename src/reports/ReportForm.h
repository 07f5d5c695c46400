#pragma once
// The base of the report pages: the report options of the page, kept per book in "<book>.RPTSet"
// (one section per page class); the report tab with the preview and the chart tab; rebuilding on
// request; zoom and page navigation; keyboard scrolling; printing; export; the six report text
// styles; the number format of reports and the thirteen date sections.

#include <QDate>
#include <memory>

#include "model/ReportSet.h"
#include "model/Statistic.h"
#include "reports/ReportEngine.h"
#include "shell/ChildFormUnt.h"

class QLabel;
class QMenu;
class QStackedWidget;
class QTabBar;
class QTimer;
class QToolButton;
class QWidget;
class QPieSeries;
class TReportPreview;
class TReportReads;

// The range of a date section on a given day: false for 0 (the book's range), 11 and any index
// outside 0..12, which leave the dates as they were.
bool DateSectionRangeOn(int index, const QDate &today, QDate &begin, QDate &end);
// The range of a date section today (the program's clock); 0 the book's first and last transaction
// dates; 11 and indexes outside 0..12 this month.
void GetDateSectionRange(int index, QDate &begin, QDate &end);

// The amounts of reports: "0" for 0, else "#,##0.00" (the callers ask for two decimals with
// thousands separators; other requests get the same).
QString FormatReportNumber(int decimals, bool thousands, double value);

// The process-wide report text styles, on the settings ini file; loaded at first use.
TReportTypeSet &ReportStyles();
// The style a memo tag selects ("1" title .. "6" total); nullptr for any other tag.
const TReportFontEX *StyleOfTag(const QString &tag, const TReportTypeSet &styles);

class TReportFormFm : public TChildForm
{
    Q_OBJECT
public:
    static constexpr int MinZoom = 10, MaxZoom = 500, DefaultZoom = 98, ZoomStep = 2;

    explicit TReportFormFm(QWidget *parent = nullptr);
    ~TReportFormFm() override;

    TReportSet Options;
    bool HasChart = false;
    QString RedMemoNames;
    rpt::Report Report;

    bool HasData() const { return m_hasData; }
    void SetHasData(bool value);
    // A build that ended without its rows (stopped by the user, or failed with its cause said) shows
    // nothing and says nothing about missing records.
    void SetBuildStopped(bool value) { m_buildStopped = value; }
    int ZoomSize() const { return m_zoom; }
    // Ignored outside 10..500; otherwise shown and remembered under the class name.
    void SetZoomSize(int value);

    // Called by the page's constructor once its defaults are in place (the base's creation steps).
    void FormCreate();
    void LoadOptions();
    void Rebuild();

    bool GetCanPrint() const override;
    int GetPage() const override;
    void SetPage(int page) override;
    void RefreshData() override;
    void Print() override;
    void GetPageTitle(QString &title) override;
    void ApplyColorScheme(int colorStyle) override;

    // The page's controls (the pages add theirs to PnSimpleCustom and their charts to TabSheet2).
    QWidget *pnlTop, *pnlTool, *PnSimpleCustom;
    QLabel *lbRPTCaption;
    QTabBar *RzTabControl;
    QToolButton *SPZoom, *SpZoomout, *SpZoomIn, *SpPre, *Spnext, *sbOption, *sbHowTo, *Sprefurbish, *exportToExcel;
    QStackedWidget *PageControl;
    QWidget *TabSheet1, *TabSheet2;
    TReportPreview *ReportView;
    QMenu *ProcMenu;
    QTimer *Timer2;

    // Whether every date of the quick options shows a date; the first that does not is refused.
    bool QuickDatesShown();
    // The handlers the pages call from theirs.
    virtual void SprefurbishClick();
    virtual void sbOptionClick();
    virtual void RzTabControlChange();
    void ZoomMenuItem(int tag);
    void exportToExcelClick();
    // Without a printer: the report as a PDF file, after a save dialog.
    void PrintToPdf();
    // Where a printed or exported file went, or why it was not written.
    void SayWhereWritten(bool written, const QString &file, const QString &error);
    // The export's proposed file name: the page title, "_", today as yyyy-MM-dd, ".xls".
    QString ProposedExportName();
    void PieMouseDown(Qt::MouseButton button);
    // Gives a chart view of the page the pie's mouse handling (a right click turns the pie or stops it).
    void WatchPie(QWidget *chartView);
    // Applies the memo style of a tag to the memo that is about to print.
    void ApplyMemoStyle(rpt::Memo &memo, const QString &tag, QString &text, const TReportTypeSet &styles);

protected:
    virtual void SetDefaultOptions() = 0;
    virtual void FormatMemo(rpt::Memo &memo, const TReportFontEX &style, QString &text);
    // Each page's builds call the base's first.
    virtual int BuildReport();
    virtual int BuildChart();
    virtual void OptionsChanged() {}
    virtual QPieSeries *GetPieSeries() { return nullptr; }
    // Shows the report prepared on Report in the preview.
    void ShowPrepared();
    // A reader of the page's statistics (TStatistic::Reader): off the window's thread, which answers
    // meanwhile, with the progress pop-up after a moment.
    TLineReader BookReader();
    // After a build's reads: whether the last one ended without its rows. The build then shows
    // nothing; a failed read says why, one the user stopped says nothing.
    bool EndIfUnread();
    // The variables every page's template reads: Rptitle (the title), RpDateArea ("从" begin "到"
    // end) and LocalCurrency (the book's base currency).
    void SetStandardVariables();

    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool HandleMessage(TMessageEvent &message) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void FormClose() override;

private:
    void BuildFrame();
    void RunRebuild(bool afterOptions);
    void ScrollPreview(int key);

    std::unique_ptr<TReportReads> m_reads;
    bool m_hasData = true;
    bool m_buildStopped = false;
    bool m_building = false, m_checkAfterBuild = false, m_closeAfterBuild = false;
    int m_zoom = DefaultZoom;
};
