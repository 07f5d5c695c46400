#include "reports/ReportPages.h"

#include "reports/RptAcctCapitalDetail.h"
#include "reports/RptCompareIncExp.h"
#include "reports/RptIncExp.h"
#include "reports/RptMonthIncExp.h"
#include "reports/RptYearIncExp.h"
#include "shell/PageRegistry.h"

void InstallReportPages()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // One line per page class.
    SetInstalledPageFactory(QStringLiteral("TRptIncExpFm"), [] { return new TRptIncExpFm; });
    SetInstalledPageFactory(QStringLiteral("TRptAcctCapitalDetailFm"), [] { return new TRptAcctCapitalDetailFm; });
    SetInstalledPageFactory(QStringLiteral("TRptYearIncExpFm"), [] { return new TRptYearIncExpFm; });
    SetInstalledPageFactory(QStringLiteral("TRptCompareIncExpFm"), [] { return new TRptCompareIncExpFm; });
    SetInstalledPageFactory(QStringLiteral("TRptMonthIncExpfm"), [] { return new TRptMonthIncExpfm; });
}
