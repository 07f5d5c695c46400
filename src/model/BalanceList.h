#pragma once
// Moving-average cost of holdings (securities, bonds, fund units) and the quantity held before a
// point in the register. The point of a transaction is (date, transaction id): a line lies before it
// when it is dated earlier, or on the same day with a smaller transaction id.
//
// RecalcCosts values every outgoing quantity of a holding from the point on at the average cost of
// what was held before it, and finishes each sale: a sale keeps, after its holding line, the line
// that receives the released cost, the gain (category 22) or loss (23) line and its counter line.
// It writes inside the caller's write scope; the cache's cost of the holding follows its commit.

#include "store/Currency.h"
#include "store/DateTime.h"

class TBalanceList
{
public:
    static constexpr int GainCategory = 22;
    static constexpr int LossCategory = 23;

    TBalanceList() = delete;

    // Recomputes the costs from the point (Date, TransID) on; false when a statement fails.
    static bool RecalcCosts(int acctID, int objectID, TDateTime date, int transID);
    // The quantity held before the point; before the end of Date when TransID is 0, and over all
    // lines when Date is 0 as well.
    static double GetQuantityBefore(int acctID, int objectID, TDateTime date, int transID);
    // The sums of Cost and Amount of the holding's lines before the point; the average unit cost,
    // 0 when nothing is held.
    static double GetCostBefore(int acctID, int objectID, TDateTime date, int transID, Currency &totalCost,
                                Currency &quantity);
    // Whether the kind is a sale whose lines the recomputation finishes.
    static bool IsSaleKind(int transType);
};
