/*
 * Checks a list of register rows that keeps a running balance after each row while rows are added,
 * replaced, moved and deleted. Rows are sorted by a text key made of date and transaction id, and
 * a row's balance is the opening balance plus the amounts up to and including it. The first tests
 * use small hand-worked figures. The book tests load the list from a query, then compare it with
 * sums taken straight from TBStatement, also after an edit and a delete reported to the list by
 * key.
 */
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "ModelBook.h"
#include "model/IterBalance.h"

namespace {

Currency units(double value)
{
    return Currency::fromDouble(value);
}

// The balances after each row, in key order.
std::vector<Currency> balances(const TIterBalance &iter)
{
    std::vector<Currency> out;
    for (int i = 0; i < iter.Count(); ++i)
        out.push_back(iter.Item(i).Balance);
    return out;
}

TEST(IterBalanceKey, DateInDigitsThenTheIdRightAlignedInTwelve)
{
    // The id is padded with spaces to twelve places, so comparing keys as text gives numeric
    // order: 3 sorts before 10.
    EXPECT_EQ(IterBalanceKey(42, QDate(2005, 3, 7)), QStringLiteral("20050307          42"));
    // The time of day is dropped; 0.75 is 18:00 on the same date and must give the same key.
    EXPECT_EQ(IterBalanceKey(42, DateToDateTime(QDate(2005, 3, 7)) + 0.75), QStringLiteral("20050307          42"));
}

TEST(IterBalance, RowsKeepTheirRunningBalancesThroughAddsChangesAndDeletes)
{
    const QDate d1(2024, 3, 1), d2(2024, 3, 2), d3(2024, 3, 3);
    TIterBalance iter;
    iter.OpeningBalance = units(100);
    iter.AddItem(IterBalanceKey(1, d1), units(50));
    iter.AddItem(IterBalanceKey(2, d2), units(-20));
    // 100 + 50 = 150, then 150 - 20 = 130.
    EXPECT_EQ(balances(iter), (std::vector<Currency>{units(150), units(130)}));
    EXPECT_EQ(iter.InTotal, units(50));
    EXPECT_EQ(iter.OutTotal, units(20));
    EXPECT_EQ(iter.Balance, units(30)); // moved from the 0 the caller left it at

    iter.AddItem(IterBalanceKey(1, d1), units(60)); // the same key: replaced
    EXPECT_EQ(balances(iter), (std::vector<Currency>{units(160), units(140)}));
    EXPECT_EQ(iter.InTotal, units(60));

    iter.AddItem(IterBalanceKey(3, d3), units(5));
    iter.ReplaceItem(IterBalanceKey(3, d3), IterBalanceKey(3, d1), units(5)); // moved to an earlier day
    EXPECT_EQ(iter.Key(1), IterBalanceKey(3, d1));
    // The moved row now stands between the other two: 100 + 60 = 160, + 5 = 165, - 20 = 145.
    EXPECT_EQ(balances(iter), (std::vector<Currency>{units(160), units(165), units(145)}));

    iter.AddItem(IterBalanceKey(10, d1), units(1)); // same day: ordered by id, 10 after 3
    EXPECT_EQ(iter.Key(2), IterBalanceKey(10, d1));
    EXPECT_EQ(iter.FindItem(IterBalanceKey(2, d2))->Balance, units(146));

    iter.DeleteItem(IterBalanceKey(1, d1));
    EXPECT_EQ(balances(iter), (std::vector<Currency>{units(105), units(106), units(86)}));
    EXPECT_EQ(iter.InTotal, units(6));
    // Balance has followed each change: 30 + 10 for the replacement, + 5 + 1 for the new rows, -
    // 60 for the delete = -14.
    EXPECT_EQ(iter.Balance, units(-14));

    iter.ReplaceItem(IterBalanceKey(99, d1), IterBalanceKey(98, d1), units(1000)); // absent: nothing
    iter.DeleteItem(IterBalanceKey(99, d1));
    EXPECT_EQ(iter.Count(), 3);
    EXPECT_EQ(iter.FindItem(IterBalanceKey(99, d1)), nullptr);
}

class IterBalanceBook : public ModelBook
{
};

TEST_F(IterBalanceBook, RunningBalancesOverADateRangeMatchTheLines)
{
    const int acct = addAccount(QStringLiteral("活期"), 2);
    const int other = addAccount(QStringLiteral("现金"));
    const QDate from(2024, 2, 1), to(2024, 2, 29);
    std::mt19937 rng(11);
    for (int i = 0; i < 60; ++i) {
        // Offsets run from -5 to 34, so days fall between 27 January and 6 March, and the range
        // can have transactions on both sides of it.
        const QDate day = from.addDays(int(rng() % 40) - 5);
        const double amount = double(int(rng() % 20001) - 10000) / 100;
        // Transfers to and from the other account; some in another currency, which the register ignores.
        saved(day, {line(acct, i % 7 ? 1 : 2, amount), line(other, 1, -amount)});
    }

    // A transaction in another currency still gives a row, with amount 0, because the currency is
    // tested inside the sum and not in the where clause.
    const auto registerQuery = [&](TLbQuery &q) {
        ASSERT_TRUE(q.OpenSQL(QStringLiteral("select TransDate, TransID, sum(iif(TransObjectID = ?, Amount, 0)) as IterBala"
                                             " from TBStatement where AcctID = ? and TransDate between ? and ?"
                                             " group by TransDate, TransID order by TransDate, TransID"),
                              {1, acct, from, to}));
    };
    // The expected balance, worked out without the list: all earlier days plus the same day up to
    // this id, the order the keys follow.
    const auto balanceUpTo = [&](const QDate &day, int transId) {
        return Currency::fromRaw(value(QStringLiteral("select coalesce(sum(Amount), 0) as v from TBStatement"
                                                      " where AcctID = ? and TransObjectID = 1"
                                                      " and (TransDate < ? or (TransDate = ? and TransID <= ?))"),
                                       {acct, day, day, transId}));
    };
    // INT_MAX as the id takes in the whole of the day before the range, so the opening balance
    // ends exactly where the first row begins.
    const Currency opening = balanceUpTo(from.addDays(-1), INT_MAX);

    TLbQuery q;
    registerQuery(q);
    TIterBalance iter;
    iter.SetIDFieldName(QStringLiteral("TransId"));
    iter.LoadFromQuery(&q, opening);
    ASSERT_EQ(iter.Count(), q.RecordCount());
    // Splits each key back into its eight date digits and the padded id. A failed ASSERT leaves
    // this lambda only, not the test.
    const auto expectMatch = [&] {
        for (int i = 0; i < iter.Count(); ++i) {
            const QString key = iter.Key(i);
            const QDate day = QDate::fromString(key.left(8), QStringLiteral("yyyyMMdd"));
            ASSERT_EQ(iter.Item(i).Balance, balanceUpTo(day, key.mid(8).trimmed().toInt())) << key.toStdString();
        }
    };
    expectMatch();

    // An edit of one transaction as a register reports it: new date and amount.
    const int edited = iter.Key(3).mid(8).trimmed().toInt();
    auto t = TStdTransaction::CreateFromID(edited);
    // Taken before the date changes: the list still holds the row under the old date, and a key
    // built afterwards might not find it.
    const QString oldKey = IterBalanceKey(edited, t->TransDate);
    t->TransDate = DateToDateTime(from);
    // Both lines are replaced, in currency 1, so the list's new amount is 77.77 whatever currency
    // the transaction had before.
    t->Lines.Put(0, line(acct, 1, 77.77));
    t->Lines.Put(1, line(other, 1, -77.77));
    ASSERT_TRUE(t->Save());
    iter.ReplaceItem(oldKey, IterBalanceKey(edited, from), units(77.77));
    expectMatch();
    ASSERT_TRUE(t->Delete());
    iter.DeleteItem(IterBalanceKey(edited, from));
    expectMatch();
}

TEST_F(IterBalanceBook, ALoadToleratesARowTwiceAndANullAmount)
{
    ASSERT_TRUE(exec(QStringLiteral("create table RegisterRows (TransDate text, ID integer, IterBala integer)")));
    // Amounts are raw units, 10000 to one: 300000 is 30. The rows are also out of date order, so
    // the load has to sort them.
    ASSERT_TRUE(exec(QStringLiteral("insert into RegisterRows values ('2024-01-05', 2, 300000), ('2024-01-05', 2, 300000),"
                                    " ('2024-01-03', 1, null), ('2024-01-07', 3, -100000)")));
    TLbQuery q;
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select * from RegisterRows")));
    TIterBalance iter;
    iter.Balance = units(999);
    iter.LoadFromQuery(&q, units(10));
    ASSERT_EQ(iter.Count(), 3);
    // The null counts as 0 and the repeated row once: 10 + 0 = 10, + 30 = 40, - 10 = 30.
    EXPECT_EQ(balances(iter), (std::vector<Currency>{units(10), units(40), units(30)}));
    EXPECT_EQ(iter.InTotal, units(30));
    EXPECT_EQ(iter.OutTotal, units(10));
    EXPECT_EQ(iter.Balance, units(999)); // the load leaves it to the caller
    // Without a query the load does nothing and the rows already held stay.
    iter.LoadFromQuery(nullptr, units(0));
    EXPECT_EQ(iter.Count(), 3);
}

} // namespace
