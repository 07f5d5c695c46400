// Major assets bought, turned into cash and revalued.

#include "KindBook.h"
#include "model/AssetInvest.h"

namespace {

class AssetInvestTest : public KindBook
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the two accounts are stored in what it
        // prepares.
        KindBook::SetUp();
        cash = newAccount<TCashAcct>(QStringLiteral("现金"));
        asset = newAccount<TAssetAcct>(QStringLiteral("住房"));
    }

    int cash = 0, asset = 0;
};

TEST_F(AssetInvestTest, EachKindStoresItsLinesAndSummary)
{
    struct TCase {
        // Also serves as the trace label, so the two or three cases of one kind look alike in a
        // failure message.
        int kind;
        double value, amount; // as entered: the asset's value, the cash paid or received
        std::vector<TLineRow> lines;
        TSummaryRow summary;
    };
    // In kind 42 the asset comes in at the cash paid, and the difference is booked on the asset:
    // value 12000 for 10000 adds 2000 under 42, value 9000 takes off 1000 under 43, and equal sums
    // add no lines. In kind 43 the asset leaves at its value, and the difference falls on the cash
    // account: 12000 sold for 13000 adds 1000 under 42, 5000 sold for 4000 takes off 1000 under
    // 43. The lines of each case add up to 0.
    const TCase cases[] = {
        {42, 12000, 10000,
         {{asset, 40, 1, Raw(10000)}, {cash, 40, 1, Raw(-10000)}, {asset, 42, 1, Raw(2000)}, {-1, 42, 1, Raw(-2000)}},
         {0, asset, cash, 1, 1, Raw(12000), Raw(-10000)}},
        {42, 10000, 10000, {{asset, 40, 1, Raw(10000)}, {cash, 40, 1, Raw(-10000)}},
         {0, asset, cash, 1, 1, Raw(10000), Raw(-10000)}},
        {42, 9000, 10000,
         {{asset, 40, 1, Raw(10000)}, {cash, 40, 1, Raw(-10000)}, {asset, 43, 1, Raw(-1000)}, {-1, 43, 1, Raw(1000)}},
         {0, asset, cash, 1, 1, Raw(9000), Raw(-10000)}},
        {43, 12000, 13000,
         {{asset, 40, 1, Raw(-12000)}, {cash, 40, 1, Raw(12000)}, {cash, 42, 1, Raw(1000)}, {-1, 42, 1, Raw(-1000)}},
         {0, asset, cash, 1, 1, Raw(-12000), Raw(13000)}},
        {43, 5000, 4000,
         {{asset, 40, 1, Raw(-5000)}, {cash, 40, 1, Raw(5000)}, {cash, 43, 1, Raw(-1000)}, {-1, 43, 1, Raw(1000)}},
         {0, asset, cash, 1, 1, Raw(-5000), Raw(4000)}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.kind);
        auto t = ofKindAs<TAssetInvest>(c.kind);
        t->AssetAcct = asset;
        t->CashAcct = cash;
        // Both sums are entered without a sign; the kind decides which one is stored as negative.
        t->SetAssetValue(Money(c.value));
        t->SetCashSum(Money(c.amount));
        ASSERT_TRUE(t->Save());
        EXPECT_EQ(storedKind(t->ID), c.kind);
        EXPECT_EQ(storedLines(t->ID), c.lines);
        EXPECT_EQ(storedSummary(t->ID), c.summary);
        auto loaded = TStdTransaction::CreateFromID(t->ID);
        auto *same = dynamic_cast<TAssetInvest *>(loaded.get());
        ASSERT_TRUE(same);
        EXPECT_EQ(same->GetAssetValue().raw(), Raw(c.value));
        // The summary holds −10000 for a purchase, yet the loaded object must return the 10000
        // that was entered.
        EXPECT_EQ(same->GetCashSum().raw(), Raw(c.amount));
        expectRoundTrip(t->ID);
        // Checked after every case, so a save that leaves the cache behind is caught at the kind
        // that caused it.
        expectCacheMatchesBook();
    }
}

TEST_F(AssetInvestTest, ValueChangesAreInTheAccountsCurrency)
{
    const int dollars = newAccount<TAssetAcct>(QStringLiteral("海外房产"), 2);
    for (const auto &[kind, amount] : {std::pair{44, 500.0}, std::pair{45, -200.0}}) {
        auto t = ofKindAs<TAcctBalaAdjust>(kind);
        t->SetAcct(dollars);
        // The amount is entered as positive and the kind gives the sign: 200 under kind 45 is
        // stored as −200.
        t->SetAmount(Money(std::abs(amount)));
        ASSERT_TRUE(t->Save());
        // A change of value is a single line without a counter line, in currency 2 of the account
        // and not in the 1 used above.
        EXPECT_EQ(storedLines(t->ID), (std::vector<TLineRow>{{dollars, 0, 2, Raw(amount)}}));
        expectRoundTrip(t->ID);
    }
    expectCacheMatchesBook();
    // The asset account is left unset, so the save must be refused and the reason written to the
    // log.
    auto refused = ofKindAs<TAssetInvest>(42);
    refused->CashAcct = cash;
    EXPECT_FALSE(refused->Save());
    EXPECT_TRUE(log().contains(QStringLiteral("账户信息不足。")));
}

} // namespace
