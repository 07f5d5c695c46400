// Insurance premiums, payments, the end of a policy and changes of its value.

#include "KindBook.h"
#include "model/InsurePayFee.h"

namespace {

// Saves premium and payment transactions of a policy and compares the stored lines, summary,
// Finished flag and cached balances with figures written out by hand. SetUp makes one cash account
// and one policy kept as savings, and fee builds an unsaved transaction between the two, so each
// test chooses when to save. The first test runs its cases on one shared book. Kind 47 stands last
// among them because it sets Finished, and the cases before it expect the flag clear.
class InsurePayFeeTest : public KindBook
{
protected:
    void SetUp() override
    {
        KindBook::SetUp();
        cash = newAccount<TCashAcct>(QStringLiteral("现金"));
        TInsureAcct policy;
        policy.AsSave = true;
        insure = saveAccount(policy, QStringLiteral("养老保险"));
    }

    std::unique_ptr<TInsurePayFee> fee(int kind, double amount, bool noSave = false)
    {
        auto t = ofKindAs<TInsurePayFee>(kind);
        t->InsureAcct = insure;
        t->FundAcct = cash;
        t->NoSave = noSave;
        t->SetFee(Money(amount));
        return t;
    }
    bool finished() { return value(QStringLiteral("select Finished as v from TBStdAcct where ID=?"), {insure}) != 0; }

    int cash = 0, insure = 0;
};

TEST_F(InsurePayFeeTest, EachKindStoresItsLinesAndSummary)
{
    struct TCase {
        int kind;
        double fee;
        bool noSave;
        std::vector<TLineRow> lines;
        qint64 sum1;
    };
    const TCase cases[] = {
        {46, 500, false, {{0, 60, 1, Raw(500)}, {1, 60, 1, Raw(-500)}, {-1, 60, 1, Raw(500)}}, Raw(500)},
        {46, 500, true, {{0, 60, 1, 0}, {1, 60, 1, Raw(-500)}, {-1, 60, 1, Raw(500)}}, Raw(500)},
        {48, 300, false, {{0, 61, 1, Raw(-300)}, {1, 61, 1, Raw(300)}, {-1, 61, 1, Raw(-300)}}, Raw(-300)},
        {47, 1000, false, {{0, 61, 1, Raw(-1000)}, {1, 61, 1, Raw(1000)}, {-1, 61, 1, Raw(-1000)}}, Raw(-1000)},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.kind);
        auto t = fee(c.kind, c.fee, c.noSave);
        ASSERT_TRUE(t->Save());
        std::vector<TLineRow> lines = storedLines(t->ID);
        // Account ids differ per book, so the policy becomes 0, the cash account 1 and anything
        // else -1 before the comparison with the table.
        for (auto &line : lines)
            std::get<0>(line) = std::get<0>(line) == insure ? 0 : std::get<0>(line) == cash ? 1 : -1;
        EXPECT_EQ(lines, c.lines);
        // The summary keeps the full fee even with NoSave: the second case stores 0 on the policy
        // line but still sums 500 and -500.
        EXPECT_EQ(storedSummary(t->ID), TSummaryRow(0, insure, cash, 1, 1, c.sum1, -c.sum1));
        EXPECT_EQ(finished(), c.kind == 47);
        expectRoundTrip(t->ID);
        expectCacheMatchesBook();
    }
    for (const auto &[kind, amount] : {std::pair{49, 200.0}, std::pair{50, -100.0}}) {
        auto t = ofKindAs<TAcctBalaAdjust>(kind);
        t->SetAcct(insure);
        // The amount goes in without its sign and the kind supplies it: 100 under kind 50 is
        // stored as -100.
        t->SetAmount(Money(std::abs(amount)));
        ASSERT_TRUE(t->Save());
        EXPECT_EQ(storedLines(t->ID), (std::vector<TLineRow>{{insure, 0, 1, Raw(amount)}}));
        expectRoundTrip(t->ID);
    }
    expectCacheMatchesBook();
}

TEST_F(InsurePayFeeTest, AFailedFinalPaymentLeavesThePolicyRunning)
{
    auto last = fee(47, 1000);
    // The trigger makes the header insert fail, so the save breaks off midway and must not leave
    // the policy marked finished.
    ASSERT_TRUE(exec(QStringLiteral("create trigger NoNewHeader before insert on TBTransaction begin select raise(abort, 'no'); end")));
    EXPECT_FALSE(last->Save());
    EXPECT_FALSE(finished());
    // The trigger is still in place, so the logged text is what shows that this save was refused
    // for its missing accounts.
    last->InsureAcct = last->FundAcct = 0;
    EXPECT_FALSE(last->Save());
    EXPECT_TRUE(log().contains(QStringLiteral("账户信息不足")));
}

} // namespace
