/*
 * Exercises the growth, shrinking and range handling of a list of statement lines. One test
 * appends a hundred lines to a single list and then deletes, enlarges and clears it, so each later
 * check rests on the steps before it. The other makes calls with bad numbers and expects both an
 * unchanged list and each number in the decoded error log.
 */
#include <gtest/gtest.h>

#include "model/TransStatementList.h"
#include "store/ErrProcess.h"
#include "store/GbkText.h"
#include "support/TempRoot.h"

namespace {

QString log()
{
    return gbk::decode(TempRoot::readBytes(TErrProcess::LogFileName()));
}

TEST(TransStatementList, GrowsByFourThenSixteenThenAQuarter)
{
    TTransStatementList list;
    std::vector<int> capacities;
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(list.Add({i, 0, 1, Currency::fromInt(i), {}, {}}), i);
        // Records a capacity when it differs from the last one, so the vector holds the steps of
        // growth and not a hundred values.
        if (capacities.empty() || capacities.back() != list.Capacity())
            capacities.push_back(list.Capacity());
    }
    // From 12 the step is 16 (12, 28, 44, 60, 76). From 76 it is a quarter rounded down: 76 / 4 =
    // 19 gives 95, and 95 / 4 = 23 gives 118.
    EXPECT_EQ(capacities, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95, 118}));
    list.Delete(0);
    EXPECT_EQ(list.Count(), 99);
    EXPECT_EQ(list[0].AcctID, 1); // the later lines moved down
    list.SetCount(120);
    EXPECT_EQ(list[119].Amount, Currency()); // new lines are zeros
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
}

TEST(TransStatementList, ANumberOutOfRangeIsLoggedAndChangesNothing)
{
    TempRoot root;
    TTransStatementList list;
    list.Add({5, 0, 1, Currency::fromInt(7), {}, {}});
    // The nines mark the record, so the check after the failed Get shows that it was not written
    // to.
    TStatementLine out{9, 9, 9, {}, {}, {}};
    EXPECT_FALSE(list.Get(1, out));
    EXPECT_EQ(out.AcctID, 9);
    list.Put(-1, out);
    list.Delete(3);
    list.SetCapacity(0); // below the count
    list.SetCount(TTransStatementList::MaxListSize + 1);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Capacity(), 4);
    EXPECT_EQ(list[0].AcctID, 5);
    const QString text = log();
    for (const char *number : {"1", "-1", "3", "0", "67108864"})
        EXPECT_TRUE(text.contains(QLatin1String(number) + QStringLiteral("超出余额列表范围"))) << number;
}

} // namespace
