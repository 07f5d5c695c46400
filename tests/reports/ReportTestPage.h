#pragma once
// A small report page on the report page base: a title, a column head and one detail row per entry
// of Rows, with the page number at the foot of every page. The tests and the gallery use it.

#include <QStringList>

#include "reports/ReportForm.h"
#include "store/Book.h"
#include "store/Currency.h"

class TRptSampleFm : public TReportFormFm
{
    Q_OBJECT
public:
    explicit TRptSampleFm(QStringList rows = {}, QWidget *parent = nullptr) : TReportFormFm(parent), Rows(std::move(rows))
    {
        FormCreate();
    }

    QStringList Rows; // "name|amount"
    int Builds = 0;

protected:
    void SetDefaultOptions() override
    {
        Options.ReportKind = 1;
        Options.CanGroupByAcct = true;
        Options.AcctTypeSet = 0;
        HasChart = true;
    }

    int BuildReport() override
    {
        TReportFormFm::BuildReport();
        ++Builds;
        Report.ClearBands();
        rpt::Band &title = Report.AddBand(rpt::BandKind::ReportTitle, QStringLiteral("Title"), 40);
        title.AddMemo(QStringLiteral("mTitle"), QRectF(0, 0, 700, 30), QStringLiteral("[Rptitle]"), QStringLiteral("1")).Style.Align =
            Qt::AlignCenter;
        title.Memos.back().Style.PointSize = 14;
        title.AddMemo(QStringLiteral("mArea"), QRectF(0, 30, 700, 10), QStringLiteral("[RpDateArea]"), QStringLiteral("2"));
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
        Report.Title = Options.GetReportTitle();
        Report.SetVariable(QStringLiteral("Rptitle"), Options.GetReportTitle());
        Report.SetVariable(QStringLiteral("RpDateArea"), QStringLiteral("从%1到%2").arg(Options.BeginDate.toString(QStringLiteral("yyyy-MM-dd")),
                                                                                      Options.EndDate.toString(QStringLiteral("yyyy-MM-dd"))));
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
