#pragma once
// The figures of the finance centre, in the book's base currency: the totals of assets, claims and
// debts over the accounts, the composition of each of them for the pies, and the current month's
// income and expense by top category for the month chart.
//
// Every account kind counts at its value (debt accounts, kind 6, hold the claims when positive), and
// hidden accounts count nowhere, as the account tree leaves them out; an insurance policy counts only
// when it is kept as savings.

#include <QDate>
#include <QString>
#include <vector>

#include "store/Currency.h"

class TReportSet;

// One entry of a composition pie.
struct TLegendNode {
    QString Name;
    Currency Amount;
    bool operator==(const TLegendNode &) const = default;
};

struct TAssetTotals {
    Currency Assets; // the accounts of value, debt accounts aside
    Currency Claims; // debt accounts that others owe
    Currency Debts;  // every negative account (a negative amount)
    Currency Net() const { return Assets + Claims + Debts; }
};

// The pies: 0 assets, 1 claims, 2 debts.
enum class TAssetPie { Assets = 0, Claims = 1, Debts = 2 };

// The totals over the accounts neither written off nor hidden.
TAssetTotals ComputeAssetTotals();

// The entries of a pie from the balances by account and trade object (finished and written-off
// accounts aside), largest first; by kind name when grouping by kind, else by account name. Without
// options: every kind, the dates up to today, read from the balance cache of the open book (only the
// debt accounts' balances per person are read from the book); with options, read from the book.
std::vector<TLegendNode> BuildAssetEntries(TAssetPie pie, bool groupByKind, const TReportSet *options = nullptr);
// The slices of a pie: the first 8 entries, then one "其它" holding the rest when that is above zero.
std::vector<TLegendNode> PieSlices(const std::vector<TLegendNode> &entries);
// The kind names of the pies (6 "债权", 15 "债务"; "" for 0, 14 and unknown kinds).
QString AssetKindName(int acctType);

// A top category's sum in the month, in the base currency: positive for income, negative for expense.
struct TMonthCategory {
    int CType = 0; // 1 income, 2 expense
    int FatherID = 0;
    QString Name;
    Currency Amount;
};
// The month of today from its first to its last day, by top category in the order of the statistics.
std::vector<TMonthCategory> MonthIncExpCategories(const QDate &today);
// The income total (the non-negative sums) and the expense total (the magnitudes of the negative ones).
void MonthIncExpTotals(const std::vector<TMonthCategory> &categories, Currency &income, Currency &expense);
