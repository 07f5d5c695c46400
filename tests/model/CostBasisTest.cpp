// The moving-average cost of a holding and the finishing of sales, on transactions written with the
// lines a buy and a sale keep.

#include "CashBook.h"
#include "model/BalanceList.h"

namespace {

// Writes buys and sales of one security into a small book and checks the average cost that the
// recomputation gives them. buy and sell save a transaction and at once call RecalcCosts from its
// date and ID, so a booking dated before an existing sale restates that sale. The tests then read
// the lines back with storedLines and costs, and compare the cached holding with the book through
// cachedCost and expectCacheMatchesBook.
struct TSaleCase {
    double proceeds;
    // Category of the difference: 22 for a gain, 23 for a loss, 0 when the proceeds equal the
    // released cost.
    int category;
    double gain;
};

class CostBasisTest : public CashBook
{
protected:
    void SetUp() override
    {
        CashBook::SetUp();
        secAcct = addAccount(QStringLiteral("证券"), 8);
        cash = addAccount(QStringLiteral("现金"));
        stock = addSecurity(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    }

    int buy(const QDate &date, double quantity, double cost)
    {
        // The holding line gains the quantity and carries the cost, while the cash line pays out
        // the same sum.
        auto t = transaction(date, {line(secAcct, stock, quantity, 20, cost), line(cash, 1, -cost, 20)}, tsLive, 13);
        EXPECT_TRUE(t->Save());
        EXPECT_TRUE(TBalanceList::RecalcCosts(secAcct, stock, t->TransDate, t->ID));
        return t->ID;
    }
    // A sale as its save writes it, before the recomputation finishes it.
    int sell(const QDate &date, double quantity, double proceeds, int kind = 14)
    {
        TStatementLine holding = line(secAcct, stock, -quantity, 20);
        holding.ESum = Money(proceeds);
        // The proceeds go whole into the first cash line, and the two zero lines hold places for
        // the difference. With 600 received for a cost of 500, the recomputation turns 600, 0, 0
        // into 500, 100, −100.
        auto t = transaction(date, {holding, line(cash, 1, proceeds, 20), line(cash, 1, 0), line(-1, 1, 0)}, tsLive, kind);
        EXPECT_TRUE(t->Save());
        EXPECT_TRUE(TBalanceList::RecalcCosts(secAcct, stock, t->TransDate, t->ID));
        return t->ID;
    }
    // Ordered by ID, so front() is the holding line, which buy and sell write first.
    static std::vector<std::pair<int, qint64>> costs(int transId)
    {
        TLbQuery q;
        EXPECT_TRUE(q.OpenSQL(QStringLiteral("select CategoryID, Cost from TBStatement where TransID=? order by ID"), {transId}));
        std::vector<std::pair<int, qint64>> rows;
        for (; !q.Eof(); q.Next())
            rows.emplace_back(q.Fields(0)->AsInteger(), q.Fields(1)->AsInt64());
        return rows;
    }
    qint64 cachedCost()
    {
        TAcctObjBalanceItem *item = AcctObjBalance()->FindItem(secAcct, stock);
        return item ? item->Cost.raw() : 0;
    }

    int secAcct = 0;
    int cash = 0;
    int stock = 0;
};

TEST_F(CostBasisTest, SaleReleasesTheAverageCostAndBooksTheDifference)
{
    for (const TSaleCase &c : {TSaleCase{600, 22, 100}, TSaleCase{450, 23, -50}, TSaleCase{500, 0, 0}}) {
        SCOPED_TRACE(c.proceeds);
        exec(QStringLiteral("delete from TBStatement"));
        exec(QStringLiteral("delete from TBTransaction"));
        // The SQL deletes bypass the cached balances; without this reload the 50 left by the
        // previous case would still count as held.
        LoadAcctObjBalance();
        buy(QDate(2024, 3, 1), 100, 1000);
        const int sale = sell(QDate(2024, 4, 1), 50, c.proceeds);
        EXPECT_EQ(storedLines(sale), (std::vector<TLineRow>{{secAcct, 20, stock, Raw(-50)},
                                                            {cash, 20, 1, Raw(500)},
                                                            {cash, c.category, 1, Raw(c.gain)},
                                                            {-1, c.category, 1, Raw(-c.gain)}}));
        // 100 bought for 1,000 average 10, so 50 release 500 and the other 50 keep 500.
        EXPECT_EQ(costs(sale).front().second, Raw(-500));
        EXPECT_EQ(cachedCost(), Raw(500));
        expectCacheMatchesBook();
    }
}

TEST_F(CostBasisTest, EarlierBuyRecostsTheLaterSale)
{
    buy(QDate(2024, 3, 1), 100, 1000);
    const int sale = sell(QDate(2024, 4, 1), 50, 600);
    // Inserted before the sale: 150 held at 1,700, so 50 release 566.6667.
    buy(QDate(2024, 3, 15), 50, 700);
    EXPECT_EQ(costs(sale).front().second, Raw(-566.6667));
    EXPECT_EQ(storedLines(sale), (std::vector<TLineRow>{{secAcct, 20, stock, Raw(-50)},
                                                        {cash, 20, 1, Raw(566.6667)},
                                                        {cash, 22, 1, Raw(33.3333)},
                                                        {-1, 22, 1, Raw(-33.3333)}}));
    // What stays with the 100 still held: 1,700 − 566.6667.
    EXPECT_EQ(cachedCost(), Raw(1133.3333));
    expectCacheMatchesBook();
    // The quantity and cost before the sale's point count the inserted buy, not the sale.
    Currency total, quantity;
    EXPECT_DOUBLE_EQ(TBalanceList::GetCostBefore(secAcct, stock, DateToDateTime(QDate(2024, 4, 1)), sale, total, quantity),
                     1700.0 / 150);
    EXPECT_EQ(quantity.raw(), Raw(150));
    // With ID 0 the sale of that same day is counted too: 100 + 50 − 50 = 100.
    EXPECT_DOUBLE_EQ(TBalanceList::GetQuantityBefore(secAcct, stock, DateToDateTime(QDate(2024, 4, 1)), 0), 100);
    EXPECT_DOUBLE_EQ(TBalanceList::GetQuantityBefore(secAcct, stock, 0, 0), 100);
}

TEST_F(CostBasisTest, SaleOfNothingHeldIsAllGain)
{
    const int sale = sell(QDate(2024, 4, 1), 10, 80);
    // With nothing held there is no cost to release, so the whole 80 is booked as gain.
    EXPECT_EQ(costs(sale).front().second, 0);
    EXPECT_EQ(storedLines(sale)[2], TLineRow(cash, 22, 1, Raw(80)));
}

TEST_F(CostBasisTest, OnlySalesHaveTheirFollowingLinesRewritten)
{
    buy(QDate(2024, 3, 1), 100, 1000);
    // A move out with lines of another layout after it: only its cost is set.
    auto t = transaction(QDate(2024, 4, 1), {line(secAcct, stock, -10), line(cash, 1, 77, 20), line(cash, 1, 5), line(-1, 1, -5)},
                         tsLive, 12);
    ASSERT_TRUE(t->Save());
    ASSERT_TRUE(TBalanceList::RecalcCosts(secAcct, stock, t->TransDate, t->ID));
    EXPECT_EQ(costs(t->ID).front().second, Raw(-100));
    // A sale would have had this line set to the released 100 and the next to the difference; kind
    // 12 keeps 77 and 5.
    EXPECT_EQ(storedLines(t->ID)[1], TLineRow(cash, 20, 1, Raw(77)));
    EXPECT_EQ(storedLines(t->ID)[2], TLineRow(cash, 0, 1, Raw(5)));
    expectCacheMatchesBook();
}

} // namespace
