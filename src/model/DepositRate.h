#pragma once
// The deposit-rate table HbRate of the common database, shared by every book: one annual rate per
// currency (trade-object id), deposit kind and term in months (0 for kinds without a term), held
// as percent × 10000 (2.25 % is 22500).
//
// DepoType: 2 current deposit, 10 "定活两便", 20 "零存整取", 25 "教育储蓄", 30 "整存零取",
// 40 "整存整取", 50 "存本取息", 60 and 61 the notice deposits without a term.

#include <QString>

class TBaseQuery;

inline constexpr int DepositRateScale = 10000;

// Opens every row of the table on the query (the rate viewer's grid); nothing without a query.
void OpenDepositRates(TBaseQuery *query);
// The rate of exactly that currency, kind and term; −1 when there is none.
int GetDepositRate(int currType, int depoType, int depoTime);
// Stores the rate of that currency, kind and term, replacing the one held; on the given query or
// one of its own. False when it could not be stored.
bool SaveDepositRate(int currType, int depoType, int depoTime, TBaseQuery *query, int aRate);
// A stored rate as the percentage the calculators show (22500 gives 2.25); 0 for a missing rate.
double DepositRatePercent(int aRate);
