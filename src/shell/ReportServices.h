#pragma once
// What the shell calls of the reports besides their pages (which reach the page controller as
// registered page factories): the month chart that the finance centre borrows. The reports install
// an implementation at start-up.

#include "shell/ServiceSlot.h"
#include "store/Currency.h"

class QChart;

class IReportServices
{
public:
    virtual ~IReportServices() = default;
    // Fills the chart with the current calendar month's income and expense by category and answers
    // the month's income total and expense total (a magnitude). Kind 0: the two bars "收入" and "支出"
    // ("本月收支对比图"); kind 1 or 2: a pie of the income or expense categories ("本月收入构成图",
    // "本月支出构成图"), at most 8 slices with the rest summed into "其他", and "无数据" when there is
    // nothing.
    virtual void BuildMonthIncExpChart(QChart *chart, int kind, Currency &income, Currency &expense) = 0;
};

// The installed services; nullptr until the reports install theirs.
inline IReportServices *ReportServices() { return TServiceSlot<IReportServices>::Get(); }
// Installs the services (not owned); nullptr removes them.
inline void SetReportServices(IReportServices *services) { TServiceSlot<IReportServices>::Set(services); }
