// The deposit-rate table of the common database.

#include <gtest/gtest.h>

#include "PriceTestSupport.h"
#include "model/DepositRate.h"

namespace {

using DepositRateTest = PricedBook;

TEST_F(DepositRateTest, ARateIsStoredOncePerCurrencyKindAndTerm)
{
    EXPECT_EQ(GetDepositRate(1, 40, 6), 22500); // from the shipped table
    // A rate is kept as an integer, the percentage times 10000: 22500 / 10000 = 2.25.
    EXPECT_DOUBLE_EQ(DepositRatePercent(GetDepositRate(1, 40, 6)), 2.25);
    EXPECT_EQ(GetDepositRate(1, 40, 7), -1);
    // -1 is the answer for a missing row, so it must come out as 0 percent and not as -0.0001.
    EXPECT_DOUBLE_EQ(DepositRatePercent(-1), 0.0);

    ASSERT_TRUE(SaveDepositRate(1, 40, 7, nullptr, 24000));
    TLbQuery q;
    // The same key again with a new rate: the row is replaced, so the count below stays 1. The
    // caller may lend a query or pass nullptr.
    ASSERT_TRUE(SaveDepositRate(1, 40, 7, &q, 24500));
    EXPECT_EQ(GetDepositRate(1, 40, 7), 24500);
    EXPECT_EQ(number(QStringLiteral("select count(*) from HbRate where CurrType = 1 and DepoType = 40 and DepoTime = 7")), 1);
    EXPECT_EQ(GetDepositRate(2, 40, 7), -1);

    OpenDepositRates(&q);
    EXPECT_EQ(q.RecordCount(), number(QStringLiteral("select count(*) from HbRate")));
    EXPECT_NE(q.FindField(QStringLiteral("ARate")), nullptr);
}

TEST_F(DepositRateTest, ABookTableOfTheSameNameNeverStandsInForTheCommonOne)
{
    exec(QStringLiteral("create table main.HbRate (CurrType integer, DepoType integer, DepoTime integer, ARate integer)"));
    exec(QStringLiteral("insert into main.HbRate values (1, 40, 6, 99999)"));
    // A lookup that resolved the bare table name to main would give 99999 here.
    EXPECT_EQ(GetDepositRate(1, 40, 6), 22500);
    ASSERT_TRUE(SaveDepositRate(1, 40, 8, nullptr, 30000));
    EXPECT_EQ(number(QStringLiteral("select count(*) from common.HbRate where DepoTime = 8")), 1);
    EXPECT_EQ(number(QStringLiteral("select count(*) from main.HbRate")), 1);
}

} // namespace
