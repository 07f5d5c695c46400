// Household items bought, sold and counted.

#include "KindBook.h"
#include "model/PracAssetBuy.h"
#include "model/StdTransObject.h"

namespace {

// Checks what a purchase, a sale and a stock check of household items write into the book. SetUp()
// creates a cash account, a goods account and one item, and trade() and saved() put their IDs into
// each transaction. The tests then compare the stored lines and summary with rows worked out by
// hand.
class PracAssetBuyTest : public KindBook
{
protected:
    void SetUp() override
    {
        KindBook::SetUp();
        cash = newAccount<TCashAcct>(QStringLiteral("现金"));
        prac = newAccount<TPracAcct>(QStringLiteral("家庭物品"));
        TPracObject o;
        o.PracName = QStringLiteral("电视机");
        ASSERT_TRUE(o.Save());
        item = o.ID;
    }

    // Builds the transaction without saving it, so that a test can spoil a field first. Quantity
    // and amount are given as positive numbers for both kinds.
    std::unique_ptr<TPracAssetBuy> trade(int kind, double quantity, double amount, int cashAcct, const QDate &date)
    {
        auto t = ofKindAs<TPracAssetBuy>(kind, date);
        t->PracAcct = prac;
        t->ObjectID = item;
        t->CashAcct = cashAcct;
        t->SetQuantity(Money(quantity));
        t->SetCashAmount(Money(amount));
        return t;
    }
    int saved(int kind, double quantity, double amount, int cashAcct, const QDate &date = QDate(2024, 5, 1))
    {
        auto t = trade(kind, quantity, amount, cashAcct, date);
        EXPECT_TRUE(t->Save());
        return t->ID;
    }

    int cash = 0, prac = 0, item = 0;
};

TEST_F(PracAssetBuyTest, BoughtAndSoldItemsStoreTheirLinesAndSummary)
{
    struct TCase {
        int kind;
        double quantity, amount;
        int cashAcct;
        std::vector<TLineRow> lines;
        TSummaryRow summary;
    };
    // The kind decides the signs: 39 buys two items for 300 as +2 and -300, 40 sells one for 120
    // as -1 and +120. The line of account -1 mirrors the money, so the money lines add up to 0.
    const TCase cases[] = {
        {39, 2, 300, cash, {{prac, 30, item, Raw(2)}, {cash, 30, 1, Raw(-300)}, {-1, 30, 1, Raw(300)}},
         {30, prac, cash, item, 1, Raw(2), Raw(-300)}},
        {40, 1, 120, cash, {{prac, 31, item, Raw(-1)}, {cash, 31, 1, Raw(120)}, {-1, 31, 1, Raw(-120)}},
         {31, prac, cash, item, 1, Raw(-1), Raw(120)}},
        // Without a cash account the money side is in currency 1 and names no currency.
        {39, 1, 80, 0, {{prac, 30, item, Raw(1)}, {0, 30, 1, Raw(-80)}, {-1, 30, 1, Raw(80)}},
         {30, prac, 0, item, 0, Raw(1), Raw(-80)}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.kind);
        const int id = saved(c.kind, c.quantity, c.amount, c.cashAcct);
        EXPECT_EQ(storedKind(id), c.kind);
        EXPECT_EQ(storedLines(id), c.lines);
        EXPECT_EQ(storedSummary(id), c.summary);
        expectRoundTrip(id);
        expectCacheMatchesBook();
    }
}

TEST_F(PracAssetBuyTest, ACashAccountThatIsGoneIsRefused)
{
    auto t = trade(39, 1, 300, 9999, QDate(2024, 5, 1));
    EXPECT_FALSE(t->Save());
    EXPECT_EQ(liveRows().first, 0);
    t->CashAcct = cash;
    // The cash account is valid again, so the missing item alone stops this save.
    t->ObjectID = 0;
    EXPECT_FALSE(t->Save());
    EXPECT_TRUE(log().contains(QStringLiteral("账户,物品信息不足。")));
}

TEST_F(PracAssetBuyTest, StockCheckStoresTheChangeAgainstTheStockBefore)
{
    saved(39, 10, 1000, cash, QDate(2024, 5, 1));
    // The second round adds a purchase after the check's day. It must not count: 7 - 10 stays -3,
    // where 7 - 15 would give -8.
    for (bool laterLine : {false, true}) {
        SCOPED_TRACE(laterLine);
        if (laterLine)
            saved(39, 5, 500, cash, QDate(2024, 6, 1));
        auto check = ofKindAs<TPracInOut>(41, QDate(2024, 5, 10));
        check->SetAcct(prac);
        check->ObjectID = item;
        // SetAmount() takes the counted stock, while Amount keeps the difference. Account and item
        // come first because the stock compared with depends on them.
        check->SetAmount(Money(7));
        EXPECT_EQ(check->Amount.raw(), Raw(-3));
        EXPECT_EQ(check->GetAmount().raw(), Raw(7));
        ASSERT_TRUE(check->Save());
        EXPECT_EQ(storedLines(check->ID), (std::vector<TLineRow>{{prac, 0, item, Raw(-3)}}));
        EXPECT_EQ(check->GetAmount().raw(), Raw(7));
        expectRoundTrip(check->ID);
        // Deleted so that the next round is not measured against this -3.
        ASSERT_TRUE(check->Delete());
        expectCacheMatchesBook();
    }
}

} // namespace
