/*
 * Turns a list of "name|amount" strings into a paged report and a pie chart, both from the same
 * Rows. The report build lays the bands out afresh and then pulls the cell texts through a
 * callback, row by row; the chart build creates its widgets once and afterwards only refills the
 * series. Both set the has-data flag from whether Rows is empty, so a change to Rows shows after
 * the next build.
 */
#pragma once
// A small report page on the report page base: a title, a column head and one detail row per entry
// of Rows, with the page number at the foot of every page. The tests and the gallery use it.

#include <QStringList>
#include <QVBoxLayout>
#include <QtCharts/QChartView>
#include <QtCharts/QPieSeries>

#include "reports/ChartKit.h"

#include "reports/ReportForm.h"
#include "store/Book.h"
#include "store/Currency.h"

class TRptSampleFm : public TReportFormFm
{
    Q_OBJECT
public:
    // FormCreate runs here because virtual calls made during the base constructor would not yet
    // reach this class's overrides, and Rows is already filled by now.
    explicit TRptSampleFm(QStringList rows = {}, QWidget *parent = nullptr) : TReportFormFm(parent), Rows(std::move(rows))
    {
        FormCreate();
    }

    QStringList Rows; // "name|amount"
    // Goes up by one at each BuildReport, also when Rows is empty; BuildChart leaves it alone.
    int Builds = 0;
    // Null until the first BuildChart, and so is what GetPieSeries returns; the chart is its
    // parent and deletes it.
    QPieSeries *Pie = nullptr;

protected:
    void SetDefaultOptions() override
    {
        Options.ReportKind = 1;
        Options.EnableGroupByAcct = true;
        Options.AcctTypeSet = 0;
        HasChart = true;
    }

    QPieSeries *GetPieSeries() override { return Pie; }

    // A pie of the amounts' magnitudes on the chart tab.
    int BuildChart() override
    {
        TReportFormFm::BuildChart();
        // Once only: TabSheet2 can hold a single layout, and later builds reuse the series.
        if (!Pie) {
            auto *chart = new QChart;
            chart->setTitle(QStringLiteral("收支构成图"));
            Pie = new QPieSeries(chart);
            chart->addSeries(Pie);
            auto *view = new QChartView(chart, TabSheet2);
            view->setObjectName(QStringLiteral("PieView"));
            auto *layout = new QVBoxLayout(TabSheet2);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(view);
            WatchPie(view->viewport());
        }
        chartkit::Values values;
        // A slice needs a magnitude, so "Food|-30" gives 30; an amount that is missing or no
        // number gives 0.
        for (const QString &row : Rows)
            values.push_back({row.section(QLatin1Char('|'), 0, 0), std::abs(row.section(QLatin1Char('|'), 1).toDouble())});
        chartkit::FillPie(*Pie, values);
        SetHasData(!Rows.isEmpty());
        return 0;
    }

    int BuildReport() override
    {
        TReportFormFm::BuildReport();
        ++Builds;
        // The bands are added again below, so those of the former build go first.
        Report.ClearBands();
        rpt::Band &title = Report.AddBand(rpt::BandKind::ReportTitle, QStringLiteral("Title"), 58);
        title.AddMemo(QStringLiteral("mTitle"), QRectF(0, 0, 700, 30), QStringLiteral("[Rptitle]"), QStringLiteral("1")).Style.Align =
            Qt::AlignCenter;
        // Still mTitle, the last memo added; after the next AddMemo, back() would be mArea.
        title.Memos.back().Style.PointSize = 14;
        title.AddMemo(QStringLiteral("mArea"), QRectF(0, 36, 700, 18), QStringLiteral("[RpDateArea]"), QStringLiteral("2"));
        rpt::Band &head = Report.AddBand(rpt::BandKind::ColumnHeader, QStringLiteral("Head"), 24);
        head.AddMemo(QStringLiteral("mhName"), QRectF(0, 0, 400, 24), QStringLiteral("收支类别"), QStringLiteral("3")).Style.Frame = true;
        head.AddMemo(QStringLiteral("mhAmount"), QRectF(400, 0, 300, 24), QStringLiteral("金额"), QStringLiteral("3")).Style.Frame = true;
        rpt::Band &data = Report.AddBand(rpt::BandKind::MasterData, QStringLiteral("Data"), 22);
        data.AddMemo(QStringLiteral("mName"), QRectF(0, 0, 400, 22), QStringLiteral("[Name]"), QStringLiteral("4")).Style.Frame = true;
        rpt::Memo &amount = data.AddMemo(QStringLiteral("mAmount"), QRectF(400, 0, 300, 22), QStringLiteral("[Amount]"), QStringLiteral("4"));
        amount.Style.Frame = true;
        amount.Style.Align = Qt::AlignRight | Qt::AlignVCenter;
        rpt::Band &foot = Report.AddBand(rpt::BandKind::PageFooter, QStringLiteral("Foot"), 20);
        foot.AddMemo(QStringLiteral("mPage"), QRectF(0, 0, 700, 20), QStringLiteral("第[PAGE#]页"), QString()).Style.Align = Qt::AlignCenter;
        foot.AddMemo(QStringLiteral("mCurrency"), QRectF(500, 0, 200, 20), QStringLiteral("本位币：[LocalCurrency]"), QString());
        SetStandardVariables();
        // Row numbers index Rows directly, and false leaves every name but Name and Amount
        // unanswered here.
        Report.BuildFromRows(int(Rows.size()), [this](int row, const QString &field, QString &value) {
            const QStringList parts = Rows[row].split(QLatin1Char('|'));
            if (field == QLatin1String("Name"))
                value = parts.value(0);
            else if (field == QLatin1String("Amount"))
                value = FormatReportNumber(2, true, parts.value(1).toDouble());
            else
                return false;
            return true;
        });
        SetHasData(!Rows.isEmpty());
        ShowPrepared();
        return 0;
    }
};
