#pragma once
// The income and expense of a date range summed per kind, person, top category, category and month,
// in the base currency: what the yearly report, its charts and the finance centre's month chart
// read, over the lines GetIncExpSQL reads (TStatistic::IncExpLines). Each statement line is converted with the cached
// price of its currency and rounded to four decimals before it is added, so the sums are those of
// adding the converted lines one by one with a rounding after every addition; the whole year is
// summed in one pass of the lines by date. Lines whose amount is 0 are left out.

#include <QString>
#include <vector>

#include "model/Statistic.h"

struct TYearStatRow {
    int CType = 0; // 1 income, 2 expense (instalments paid count as 2, received as 1)
    int PersonID = 0;
    int FatherID = 0; // the top category; 0 for instalments
    int CategoryID = 0; // 0 for instalments
    QString CName; // the category's name; the transaction kind's for instalments
    int Month = 0; // 1..12
    Currency Amount; // signed: income positive
    Currency Income; // the sum of the converted lines above 0
    Currency Expense; // the magnitudes of the converted lines below 0
};

class TYearStatistic : public TStatistic
{
public:
    explicit TYearStatistic(TBaseQuery *query = nullptr) : TStatistic(query) {}

    // The lines of the first range of the options, one row a line of an amount, each converted with
    // the price of its currency in the base currency (the prices bound into the statement).
    TSqlStatement GetYearStatSQL(const TReportSet &options);
    // Those lines summed per kind, person, top category, category and month, in that order; empty
    // when the statement fails.
    std::vector<TYearStatRow> GetYearStatRows(const TReportSet &options);

    // How many times the rows were read from the book in this process (the charts' tests count them).
    static int Reads();
};
