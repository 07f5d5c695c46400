#include "reports/ReportPages.h"

#include "reports/RptAcctCapitalDetail.h"
#include "reports/RptIncExp.h"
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
}
