// Money lent and borrowed and its repayments: the lines and summary each kind stores, and the debt
// account's principal outstanding and periods to pay after every save and delete.

#include "KindBook.h"
#include "model/AcctSchedule.h"
#include "model/DebtAcct.h"
#include "model/DebtLend.h"
#include "model/Schedule.h"
#include "store/Clock.h"

namespace {

class DebtLendTest : public KindBook
{
protected:
    void SetUp() override
    {
        KindBook::SetUp();
        cash = newAccount<TCashAcct>(QStringLiteral("现金"));
        TDebtAcct acct;
        acct.BeginDate = QDate(2024, 1, 15);
        acct.Times = acct.PaidTimes = 12;
        acct.AnnualRate = 60000;
        debt = saveAccount(acct, QStringLiteral("借款"));
    }

    int lend(int kind, double amount)
    {
        auto t = ofKindAs<TDebtLend>(kind, QDate(2024, 1, 15));
        t->DebtAcct = debt;
        t->FundAcct = cash;
        t->SetAmount(Money(amount));
        EXPECT_TRUE(t->Save());
        return t->ID;
    }
    std::unique_ptr<TDebtwithdrawal> repayment(int kind, double principal, double interest)
    {
        auto t = ofKindAs<TDebtwithdrawal>(kind, QDate(2024, 2, 15));
        t->DebtAcct = debt;
        t->FundAcct = cash;
        t->SetPrincipal(Money(principal));
        t->SetInterest(Money(interest));
        return t;
    }
    int repay(int kind, double principal, double interest)
    {
        auto t = repayment(kind, principal, interest);
        EXPECT_TRUE(t->Save());
        return t->ID;
    }
    qint64 paidTimes() { return value(QStringLiteral("select PaidTimes as v from TBDebtAcct where AcctID=?"), {debt}); }
    qint64 remainSum() { return value(QStringLiteral("select RemainSum as v from TBDebtAcct where AcctID=?"), {debt}); }
    qint64 debtLines()
    {
        return value(QStringLiteral("select coalesce(sum(Amount), 0) as v from TBStatement where AcctID=?"), {debt});
    }
    // The debt account as the book holds it: periods to pay, and the principal outstanding equal to
    // its lines.
    void expectDebt(int paid, double remain)
    {
        EXPECT_EQ(paidTimes(), paid);
        EXPECT_EQ(remainSum(), Raw(remain));
        EXPECT_EQ(debtLines(), Raw(remain));
        expectCacheMatchesBook();
    }

    int cash = 0, debt = 0;
};

TEST_F(DebtLendTest, EachKindStoresItsLinesAndSummary)
{
    struct TCase {
        int kind;
        double principal, interest;
        std::vector<TLineRow> lines;
        TSummaryRow summary;
    };
    const std::vector<TCase> cases = {
        {33, 1000, 0, {{0, 50, 1, Raw(1000)}, {1, 50, 1, Raw(-1000)}}, {0, 0, 1, 1, 1, Raw(1000), Raw(-1000)}},
        {34, 1000, 0, {{0, 50, 1, Raw(-1000)}, {1, 50, 1, Raw(1000)}}, {0, 0, 1, 1, 1, Raw(-1000), Raw(1000)}},
        {36, 200, 15, {{0, 50, 1, Raw(-200)}, {1, 50, 1, Raw(200)}, {1, 52, 1, Raw(15)}, {-1, 52, 1, Raw(-15)}},
         {0, 0, 1, 1, 1, Raw(-200), Raw(215)}},
        // An instalment received books its interest as income, like any repayment received.
        {38, 200, 15, {{0, 50, 1, Raw(-200)}, {1, 50, 1, Raw(200)}, {1, 52, 1, Raw(15)}, {-1, 52, 1, Raw(-15)}},
         {0, 0, 1, 1, 1, Raw(-200), Raw(215)}},
        {35, 200, 15, {{0, 50, 1, Raw(200)}, {1, 50, 1, Raw(-200)}, {1, 53, 1, Raw(-15)}, {-1, 53, 1, Raw(15)}},
         {0, 0, 1, 1, 1, Raw(200), Raw(-215)}},
        {37, 200, 15, {{0, 50, 1, Raw(200)}, {1, 50, 1, Raw(-200)}, {1, 53, 1, Raw(-15)}, {-1, 53, 1, Raw(15)}},
         {0, 0, 1, 1, 1, Raw(200), Raw(-215)}},
    };
    // Account 0 and 1 in the table stand for the debt and the cash account.
    const auto actual = [&](std::vector<TLineRow> rows) {
        for (auto &row : rows)
            std::get<0>(row) = std::get<0>(row) == debt ? 0 : std::get<0>(row) == cash ? 1 : std::get<0>(row);
        return rows;
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.kind);
        const int id = c.kind <= 34 ? lend(c.kind, c.principal) : repay(c.kind, c.principal, c.interest);
        EXPECT_EQ(storedKind(id), c.kind);
        EXPECT_EQ(actual(storedLines(id)), c.lines);
        auto [category, acct1, acct2, asset1, asset2, sum1, sum2] = storedSummary(id);
        EXPECT_EQ(TSummaryRow(category, acct1 == debt ? 0 : acct1, acct2 == cash ? 1 : acct2, asset1, asset2, sum1, sum2),
                  c.summary);
        EXPECT_EQ(remainSum(), debtLines());
        expectRoundTrip(id);
        expectCacheMatchesBook();
    }
}

TEST_F(DebtLendTest, RepaymentGivesBackWhatWasEntered)
{
    const int id = repay(36, 200, 15);
    auto loaded = TStdTransaction::CreateFromID(id);
    auto *received = dynamic_cast<TDebtwithdrawal *>(loaded.get());
    ASSERT_TRUE(received && received->LoadFromHeader(id));
    EXPECT_EQ(received->Principal.raw(), Raw(-200));
    EXPECT_EQ(received->GetPrincipal().raw(), Raw(200));
    EXPECT_EQ(received->Interest.raw(), Raw(15));
    EXPECT_EQ(received->DebtAcct, debt);
    EXPECT_EQ(received->FundAcct, cash);
}

TEST_F(DebtLendTest, StagedRepaymentsCountThePeriodsAndThePrincipalFollowsTheLines)
{
    lend(34, 1000);
    expectDebt(12, -1000);
    auto paid = repayment(37, 200, 10);
    ASSERT_TRUE(paid->Save());
    expectDebt(11, -800);
    // The plan moves on from the instalment's date, on the debt's day of the month.
    TDebtAcct stored;
    ASSERT_TRUE(stored.Load(debt));
    EXPECT_EQ(stored.GetLastPayDate(), QDate(2024, 2, 15));
    EXPECT_EQ(stored.GetNextDueDate(), QDate(2024, 3, 15));
    TLbQuery q;
    const auto plan = TAcctSchedules::Find(q, debt, TAcctScheduleRole::DebtPlan, QString());
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->Begindate, QDate(2024, 3, 15));
    EXPECT_EQ(plan->RepeatTimes, 11);
    // Saved again: no further period.
    paid->SetPrincipal(Money(250));
    ASSERT_TRUE(paid->Save());
    expectDebt(11, -750);
    // A repayment outside the plan leaves the periods.
    const int extra = repay(35, 50, 0);
    expectDebt(11, -700);
    ASSERT_TRUE(TStdTransaction::CreateFromID(extra)->Delete());
    expectDebt(11, -750);
    ASSERT_TRUE(paid->Delete());
    expectDebt(12, -1000);
}

TEST_F(DebtLendTest, FailuresLeaveTheDebtAccountAsItWas)
{
    lend(34, 1000);
    const int paid = repay(37, 200, 10);
    expectDebt(11, -800);
    auto failing = repayment(37, 100, 5);
    ASSERT_TRUE(exec(QStringLiteral("create trigger NoNewHeader before insert on TBTransaction begin select raise(abort, 'no'); end")));
    EXPECT_FALSE(failing->Save());
    EXPECT_EQ(failing->ID, 0);
    expectDebt(11, -800);
    ASSERT_TRUE(exec(QStringLiteral("create trigger KeepLines before delete on TBStatement begin select raise(abort, 'no'); end")));
    auto stored = TStdTransaction::CreateFromID(paid);
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->Delete());
    expectDebt(11, -800);
    // Refused without debt account.
    failing->DebtAcct = 0;
    EXPECT_FALSE(failing->Save());
    EXPECT_TRUE(log().contains(QStringLiteral("账户信息不足。")));
}

} // namespace

TEST_F(DebtLendTest, ExecutingTheRepaymentPlanBooksTheInstalmentAndMovesThePlanOn)
{
    lend(34, 12000);
    TDebtAcct stored;
    ASSERT_TRUE(stored.Load(debt));
    const int planId = stored.GetPlanScheduleID();
    ASSERT_GT(planId, 0);

    // 12000 over 12 months at 6 %: 1032.7981 a month, rounded up to 1032.80; the first interest is
    // 12000 × 0.5 % = 60, so 972.80 of principal; due a month after the start.
    TPlanTrans plan;
    ASSERT_TRUE(plan.Load(planId));
    auto *instalment = dynamic_cast<TDebtwithdrawal *>(plan.GetTransaction());
    ASSERT_NE(instalment, nullptr);
    EXPECT_EQ(instalment->Category.TransType, 37);
    EXPECT_EQ(instalment->GetPrincipal().raw(), Raw(972.80));
    EXPECT_EQ(instalment->GetInterest().raw(), Raw(60));
    EXPECT_EQ(DateTimeToDate(instalment->TransDate), QDate(2024, 2, 15));
    instalment->FundAcct = cash; // the money account is picked when the plan is booked
    ASSERT_TRUE(plan.Execute());

    EXPECT_EQ(storedKind(plan.BookedID), 37);
    expectDebt(11, -12000 + 972.80);
    // One period fewer to pay, the next due a month later, today noted as the last execution.
    ASSERT_TRUE(plan.TSchedule::Load(planId));
    EXPECT_EQ(plan.RepeatTimes, 11);
    EXPECT_EQ(plan.GetNextDate(), QDate(2024, 3, 15));
    EXPECT_EQ(plan.LastDate, Clock::today());
    ASSERT_TRUE(plan.Load(planId));
    ASSERT_NE(plan.GetTransaction(), nullptr);
    EXPECT_EQ(DateTimeToDate(plan.GetTransaction()->TransDate), QDate(2024, 3, 15));
}
