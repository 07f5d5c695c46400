/*
 * Registers a factory for each of three centre pages under its class name; each call of a factory
 * allocates a new page without a parent.
 */
#include "shell/centre/CentrePages.h"

#include "shell/PageRegistry.h"
#include "shell/centre/FinanceCenter.h"
#include "shell/centre/NavigateForm.h"
#include "shell/centre/ReportsCenter.h"

void SetCentrePageFactories(TPageRegistry &registry)
{
    registry.SetFactory(QStringLiteral("TFinanceCenterFm"), [] { return new TFinanceCenterFm; });
    registry.SetFactory(QStringLiteral("TReportsCenterFm"), [] { return new TReportsCenterFm; });
    registry.SetFactory(QStringLiteral("TNavigateFm"), [] { return new TNavigateFm; });
}
