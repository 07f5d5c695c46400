#pragma once
// What the report pages share beyond the page base: saving the options at once from the quick
// controls, placing those controls on the quick panel, and the template's bands in page units.

#include <QString>
#include <QStringList>

#include "reports/ReportEngine.h"

class QWidget;
class TReportSet;

// Saves the options to the book's report options file (nothing while no book file is named).
void SaveReportOptions(TReportSet &options);
// Puts a quick control on the page's quick panel, before its "导出文件" and "刷新" buttons.
void AddQuickControl(QWidget *quickPanel, QWidget *control);

// A memo of a template band at template position (x, y) of a band whose top is bandTop.
rpt::Memo &AddTemplateMemo(rpt::Band &band, double bandTop, const QString &name, double x, double y, double w, double h,
                           const QString &text, const QString &tag = {});
// The line under a row: an empty memo one unit high, filled.
rpt::Memo &AddTemplateLine(rpt::Band &band, double bandTop, const QString &name, double x, double y, double w);
