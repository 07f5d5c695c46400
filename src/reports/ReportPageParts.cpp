#include "reports/ReportPageParts.h"

#include <QBoxLayout>
#include <QWidget>

#include "model/ReportSet.h"

void SaveReportOptions(TReportSet &options)
{
    if (!options.Section.isEmpty() && !options.GetIniFile().FileName.isEmpty())
        options.SaveToIni();
}

void AddQuickControl(QWidget *quickPanel, QWidget *control)
{
    auto *row = qobject_cast<QBoxLayout *>(quickPanel->layout());
    if (!row)
        return;
    // The panel's row ends in a stretch and the two buttons.
    row->insertWidget(std::max(0, row->count() - 3), control);
}

rpt::Memo &AddTemplateMemo(rpt::Band &band, double bandTop, const QString &name, double x, double y, double w, double h,
                           const QString &text, const QString &tag)
{
    rpt::Memo &memo = band.AddMemo(name, QRectF(x, y - bandTop, w, h), text, tag);
    memo.Style.PointSize = 10;
    return memo;
}

rpt::Memo &AddTemplateLine(rpt::Band &band, double bandTop, const QString &name, double x, double y, double w)
{
    rpt::Memo &line = band.AddMemo(name, QRectF(x, y - bandTop, w, 1), QString());
    line.Style.BackColor = Qt::black;
    line.Visible = false;
    return line;
}
