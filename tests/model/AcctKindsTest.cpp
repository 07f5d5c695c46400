// The kinds with rows of their own: what they store, and their own rules (securities currency,
// debt end date, rate and plan, the insurance balance).

#include "AcctTestSupport.h"
#include "model/AcctKinds.h"
#include "model/AcctSchedule.h"
#include "model/DebtAcct.h"

class AcctKindsTest : public AcctBookTest
{
protected:
    // Loads the saved account through the factory, which picks the class from the stored row, and
    // checks that this class is the expected one.
    template <class Acct>
    static std::unique_ptr<Acct> Reloaded(const TStdAcct &acct)
    {
        std::unique_ptr<TStdAcct> loaded = TStdAcct::CreateFromID(acct.ID);
        EXPECT_NE(dynamic_cast<Acct *>(loaded.get()), nullptr);
        // The first pointer gives up the object before the second takes it, so it has one owner at
        // a time.
        return std::unique_ptr<Acct>(dynamic_cast<Acct *>(loaded.release()));
    }
    // A debt begun on 2005-01-31 at 5.85 %, paid monthly over Periods, none paid yet.
    static void MonthlyDebt(TDebtAcct &debt, const QString &name, int periods)
    {
        debt.Name = name;
        debt.BeginDate = QDate(2005, 1, 31);
        // With nothing paid yet, PaidTimes starts at the full number of periods and not at 0.
        debt.Times = debt.PaidTimes = periods;
        debt.PayFreq = 1;
        // The rate is a whole number of millionths: 58500 stands for 0.0585, which is what
        // GetAnnualRate returns.
        debt.AnnualRate = 58500;
    }
};

TEST_F(AcctKindsTest, SecuritiesTypeSetsTheCurrency)
{
    // Each pair is a type and the currency expected after setting it. Types 2 and 5 share currency
    // 2, types 3 and 4 share currency 3, and type 6 leaves the currency as it was.
    const std::pair<int, int> cases[] = {{1, 1}, {2, 2}, {5, 2}, {3, 3}, {4, 3}, {6, 9}};
    for (const auto &[type, currency] : cases) {
        TSecurityAcct acct;
        // 9 is a marker that none of the types sets: it must be replaced for types 1 to 5 and must
        // survive type 6.
        acct.CurrType = 9;
        acct.SetSecuAcctType(type);
        EXPECT_EQ(acct.CurrType, currency) << type;
        EXPECT_EQ(acct.SecuAcctType, type);
    }
}

TEST_F(AcctKindsTest, KindRowsSurviveSaveAndLoad)
{
    TCreditCardAcct card;
    card.Name = QStringLiteral("卡");
    card.Limited = 12345.67;
    ASSERT_TRUE(card.Save());
    EXPECT_DOUBLE_EQ(Reloaded<TCreditCardAcct>(card)->Limited, 12345.67);

    TAssetAcct asset;
    asset.Name = QStringLiteral("房");
    // Six pairs of characters make 24 bytes. The blanks go before the cut, since leading blanks
    // counted in the 20 bytes would leave room for fewer than the five pairs expected.
    asset.AssetName = QStringLiteral("  住房住房住房住房住房住房  ");
    asset.AssetValue = 800000;
    asset.AssetType = 2;
    asset.DebtAcctID = 9;
    asset.CurrType = 1;
    ASSERT_TRUE(asset.Save());
    auto a = Reloaded<TAssetAcct>(asset);
    EXPECT_EQ(a->AssetName, QStringLiteral("住房住房住房住房住房")); // trimmed, cut to 20 bytes
    EXPECT_DOUBLE_EQ(a->AssetValue, 800000);
    EXPECT_EQ(a->AssetType, 2);
    EXPECT_EQ(a->DebtAcctID, 9);
    // The asset's value is stored with the currency of its account. The column name is spelled
    // this way in the table, so queries must use it as it stands.
    EXPECT_EQ(Value(QStringLiteral("select AssetCalueCurrency as V from TBAssetAcct where AcctID=?"), {asset.ID}), "1");
    a->Clear();
    // Clear does not reset the link to the debt, so whoever reuses an asset object has to set
    // DebtAcctID for the next asset.
    EXPECT_EQ(a->DebtAcctID, 9);

    TSecurityAcct stock;
    stock.Name = QStringLiteral("股");
    stock.code1 = QStringLiteral(" A123 ");
    // 22 characters, two more than are kept.
    stock.code2 = QStringLiteral("0123456789012345678901");
    stock.SetSecuAcctType(3);
    ASSERT_TRUE(stock.Save());
    auto s = Reloaded<TSecurityAcct>(stock);
    EXPECT_EQ(s->code1, QStringLiteral("A123"));
    EXPECT_EQ(s->code2, QStringLiteral("01234567890123456789"));
    EXPECT_EQ(s->SecuAcctType, 3);
    // CurrType was never assigned directly; it comes from setting type 3.
    EXPECT_EQ(s->CurrType, 3);

    TInsureAcct policy;
    policy.Name = QStringLiteral("保单");
    // The parties, the institution and the owner get different numbers, so two columns swapped
    // between save and load would be noticed.
    policy.PolicyOwner = 2;
    policy.Beneficiary = 3;
    policy.Insurer = 4;
    policy.Institution = 5;
    policy.Amount = 100000;
    policy.BeginDate = QDate(2005, 1, 1);
    policy.EndDate = QDate(2025, 1, 1);
    policy.Years = 20;
    policy.IsForLife = true;
    policy.InsureType = 1;
    policy.AsSave = true;
    policy.Owner = 8;
    ASSERT_TRUE(policy.Save());
    auto p = Reloaded<TInsureAcct>(policy);
    EXPECT_EQ(p->PolicyOwner, 2);
    EXPECT_EQ(p->Owner, 8);
    EXPECT_EQ(p->Beneficiary, 3);
    EXPECT_EQ(p->Insurer, 4);
    EXPECT_EQ(p->Institution, 5);
    EXPECT_DOUBLE_EQ(p->Amount, 100000);
    EXPECT_EQ(p->EndDate, QDate(2025, 1, 1));
    EXPECT_EQ(p->Years, 20);
    EXPECT_TRUE(p->IsForLife);
    EXPECT_EQ(p->InsureType, 1);
    EXPECT_TRUE(p->AsSave);
}

TEST_F(AcctKindsTest, DebtEndDateFollowsBeginTimesAndFrequency)
{
    TDebtAcct debt;
    MonthlyDebt(debt, QStringLiteral("房贷"), 13);
    debt.CorpusSum = -100000;
    debt.RemainSum = -100000;
    ASSERT_TRUE(debt.Save());
    // A wrong end date is planted in the row to show that loading works the date out again and
    // does not trust the column.
    ASSERT_TRUE(Exec(QStringLiteral("update TBDebtAcct set EndDate='2010-01-01' where AcctID=?"), {debt.ID}));
    auto loaded = Reloaded<TDebtAcct>(debt);
    // 13 months after 2005-01-31 would be 2006-02-31, which is moved back to the last day of that
    // month.
    EXPECT_EQ(loaded->EndDate, QDate(2006, 2, 28));
    EXPECT_DOUBLE_EQ(loaded->CorpusSum, -100000);
    EXPECT_DOUBLE_EQ(loaded->GetAnnualRate(), 0.0585);
}

TEST_F(AcctKindsTest, NewDebtRecordsItsRateAndPlanAndLaterSavesChangeOnlyItsParties)
{
    TDebtAcct debt;
    MonthlyDebt(debt, QStringLiteral("借款"), 12);
    ASSERT_TRUE(debt.Save());
    // The first save also writes a rate row, dated with the day the debt begins and holding the
    // rate in millionths.
    EXPECT_EQ(Value(QStringLiteral("select Rate as V from TBDebtRate where AcctID=? and TDate='2005-01-31'"), {debt.ID}),
              "58500");
    TLbQuery q;
    const auto plan = TAcctSchedules::Find(q, debt.ID, TAcctScheduleRole::DebtPlan, QString());
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->Describe, QStringLiteral("债权债务[借款]还款计划"));
    EXPECT_EQ(plan->Type, TAcctSchedule::PlanSchedule);
    // The first payment falls one period after the beginning: 2005-01-31 plus one month is
    // 2005-02-28.
    EXPECT_EQ(plan->Begindate, QDate(2005, 2, 28));
    EXPECT_EQ(plan->RepeatTimes, 12);
    EXPECT_FALSE(plan->EndFlag);
    EXPECT_EQ(debt.GetPlanScheduleID(), plan->ID);

    // Once the debt is stored, its terms are fixed: the save below succeeds but leaves 12 periods
    // in the row, while the new creditor is written. It must not add a second schedule either.
    debt.Times = 99;
    debt.Creditor = 4;
    ASSERT_TRUE(debt.Save());
    EXPECT_EQ(Value(QStringLiteral("select Times as V from TBDebtAcct where AcctID=?"), {debt.ID}), "12");
    EXPECT_EQ(Value(QStringLiteral("select Creditor as V from TBDebtAcct where AcctID=?"), {debt.ID}), "4");
    EXPECT_EQ(Count(QStringLiteral("select ID from TBSchedule where AcctID=?"), {debt.ID}), 1);

    TDebtAcct noPlan;
    noPlan.Name = QStringLiteral("无计划");
    // MonthlyDebt leaves PayMode at its default, which makes a plan; with 0 there is none and the
    // plan's ID is −1.
    noPlan.PayMode = 0;
    ASSERT_TRUE(noPlan.Save());
    EXPECT_EQ(noPlan.GetPlanScheduleID(), -1);
}

TEST_F(AcctKindsTest, InsuranceWithoutSavingsValueHoldsNoBalance)
{
    for (bool asSave : {false, true}) {
        TInsureAcct policy;
        policy.Name = asSave ? QStringLiteral("储蓄险") : QStringLiteral("意外险");
        policy.CurrType = 1;
        policy.AsSave = asSave;
        {
            // The block limits the recorder's life. Its destructor takes it out again, so that
            // GetBalance after the block has no cache to ask.
            RecordingAcctCaches caches;
            ASSERT_TRUE(policy.Save());
            // Saving hands over one pair already, and the refresh adds the second. These are
            // ASSERTs because back() needs an entry.
            ASSERT_EQ(caches.Pairs.size(), 1u);
            AddIncome(policy.ID, 500, QDate(2005, 3, 1));
            AddIncome(policy.ID, 20, QDate(2005, 12, 1)); // after today
            // AddIncome writes rows directly and tells no cache, so the new lines are reported
            // only after this call.
            policy.RefreshBalance();
            ASSERT_EQ(caches.Pairs.size(), 2u);
            const auto &pair = caches.Pairs.back();
            EXPECT_EQ(pair.AcctID, policy.ID);
            EXPECT_EQ(pair.CurrType, 1);
            EXPECT_EQ(pair.KeepsBalance, asSave);
            // The total takes in later lines, 500 + 20 = 520, while the sum for today stops at the
            // fixed date 2005-06-15 and gives 500.
            EXPECT_EQ(pair.Total, asSave ? Currency::fromInt(520) : Currency());
            EXPECT_EQ(pair.TodaySum, asSave ? Currency::fromInt(500) : Currency());
        }
        // Without a cache installed the balance is read from the lines, 0 without savings value.
        EXPECT_EQ(policy.GetBalance(), asSave ? Currency::fromInt(520) : Currency());
    }
}
