#pragma once
// The month chart that the finance centre borrows from the reports, and the reports' services as the
// shell reaches them. InstallReportServices() puts them in place once, at start-up.

#include "shell/ReportServices.h"

class TReportServices final : public IReportServices
{
public:
    void BuildMonthIncExpChart(QChart *chart, int kind, Currency &income, Currency &expense) override;
};

// Installs the report services for the process; a second call does nothing.
void InstallReportServices();
