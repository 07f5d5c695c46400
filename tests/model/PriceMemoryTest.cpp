// The price cache: the routes of a conversion, loading the newest prices, the synchronisation with
// the common quotes, and the cache's life with the book.

#include <gtest/gtest.h>
#include <QFile>
#include <optional>
#include <sqlite3.h>

#include "PriceTestSupport.h"
#include "model/Price.h"
#include "model/SecuType.h"
#include "store/ChangeCount.h"

namespace {

// Exercises the prices held in memory in three stages: conversions on a cache filled by hand,
// loading and synchronising against the tables of a test book, and closing and reopening that
// book. An entry says how much of a measuring object a quantity of an object is worth. Quotes kept
// by code in TBSecuPrice reach the book's own TBStdPrice through Sync(), which also runs when a
// book is opened. The fixture writes both tables with plain SQL, past the cache, so a test has to
// call Load(), Sync() or reopen() before it looks at the result.
Currency units(double value)
{
    return Currency::fromDouble(value);
}

TEST(PriceMemoryRoutes, EveryRouteOfAConversion)
{
    TPriceMemory cache;
    // The arguments are the object, its measuring object, the measure's quantity, the object's
    // quantity and the day. A price is the first quantity divided by the second, here 5 / 2 = 2.5.
    cache.AddEntry(10, 11, units(5), units(2), 1);     // 2 of 10 are worth 5 of 11
    cache.AddEntry(20, 1, units(8), units(1), 1);
    cache.AddEntry(21, 1, units(2), units(1), 1);
    cache.AddEntry(40, 41, units(3), units(1), 1);     // 40 in its own measure 41 ...
    cache.AddEntry(41, 42, units(5), units(1), 1);     // ... which is priced in 42
    cache.AddEntry(50, 51, units(3), units(1), 1);     // 50 in 51 ...
    cache.AddEntry(51, 1, units(2), units(1), 1);      // ... 51 in object 1, like 21
    cache.AddEntry(61, 62, units(4), units(1), 1);     // 61 in its measure 62 ...
    cache.AddEntry(62, 60, units(2), units(1), 1);     // ... which is priced in 60
    cache.AddEntry(80, 81, units(2), units(1), 1);     // 81 has no price at all
    cache.AddEntry(90, 1, units(5), Currency(), 1);    // stored without an object quantity
    cache.AddEntry(95, 1, units(3), units(1), 1);
    cache.AddEntry(96, 1, Currency(), units(1), 1);    // worth nothing

    struct Case {
        const char *route;
        int a, b;
        std::optional<long double> value;
    };
    // 20 in 21 goes through object 1: 8 / 2 = 4. Zero quantities behave differently by side: 90
    // has no object quantity and so no price in either direction, while 96 has a price of 0 but
    // cannot be divided by, which leaves 95 in 96 at 95's own price of 3.
    const std::vector<Case> cases = {
        {"same object", 10, 10, 1.0L},
        {"direct", 10, 11, 2.5L},
        {"inverse", 11, 10, 0.4L},
        {"both in object 1", 20, 21, 4.0L},
        {"object 1 inverse", 1, 20, 0.125L},
        {"own measure, priced in B", 40, 42, 15.0L},
        {"own measure, through object 1", 50, 21, 3.0L}, // 3 × 2 / 2
        {"measure of B", 60, 61, 0.125L},                // 1 of 60 = 0.5 of 62 = 0.125 of 61
        {"inverse through own measure", 42, 40, 1.0L / 15},
        {"no route", 70, 71, std::nullopt},
        {"own measure without a route on", 80, 20, std::nullopt},
        {"zero object quantity", 90, 1, std::nullopt},
        {"zero object quantity, inverse", 1, 90, std::nullopt},
        {"B worth nothing in object 1: A's price in 1", 95, 96, 3.0L},
        {"worth nothing", 96, 1, 0.0L},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.route);
        const std::optional<long double> found = cache.TryGetPrice(c.a, c.b);
        ASSERT_EQ(found.has_value(), c.value.has_value());
        if (found) {
            // Doubles just below 16 lie about 1.8e-15 apart, so for the route worth 15 this
            // tolerance accepts the exact result only.
            EXPECT_NEAR(double(*found), double(*c.value), 1e-15);
        }
        // GetPrice() answers 1 where TryGetPrice() is empty. A caller that must tell a missing
        // route from a real price of 1 has to use TryGetPrice().
        EXPECT_NEAR(double(cache.GetPrice(c.a, c.b)), double(c.value.value_or(1.0L)), 1e-15);
    }
}

TEST(PriceMemoryRoutes, ThePriceRecordOfAPairIsRoundedToFourDecimals)
{
    TPriceMemory cache;
    cache.AddEntry(10, 1, units(1), units(3), 45000);
    cache.AddEntry(11, 1, units(5), Currency(), 45000);
    Currency price;
    TDateTime date;
    ASSERT_TRUE(cache.GetPriceRecord(10, 1, price, date));
    // 1 / 3 becomes 0.3333, which Currency holds as the raw number 3333, in ten-thousandths.
    EXPECT_EQ(price, Currency::fromRaw(3333));
    EXPECT_EQ(date, 45000);
    // Unlike TryGetPrice(), the record lookup neither inverts a pair nor answers for an object in
    // itself. A refusal still writes both outputs, price 1 and date 0, so values from an earlier
    // call do not survive it.
    for (auto [a, b] : {std::pair{1, 10}, std::pair{10, 10}, std::pair{11, 1}}) {
        EXPECT_FALSE(cache.GetPriceRecord(a, b, price, date));
        EXPECT_EQ(price, Currency::fromInt(1));
        EXPECT_EQ(date, 0);
    }
}

TEST(PriceMemoryRoutes, UpdatePriceKeepsANewerEntryAndAlwaysCountsAChange)
{
    TPriceMemory cache;
    cache.AddEntry(10, 1, units(8), units(1), 100);
    cache.AddEntry(10, 2, units(1), units(1), 100);
    cache.AddEntry(11, 1, units(3), units(1), 100);
    int changes = ChangeCount();
    // Day 99 is older than the held day 100, so the 8 stays, yet the call counts as a change. An
    // equal day, as in the next call, is enough to replace the entry.
    cache.UpdatePrice(10, 1, false, units(7), units(1), 99);
    EXPECT_EQ(cache.GetItem(0).MessureQuant, units(8));
    EXPECT_EQ(ChangeCount(), changes + 1);
    cache.UpdatePrice(10, 1, false, units(9), units(1), 100);
    EXPECT_EQ(cache.GetItem(0).MessureQuant, units(9));
    cache.UpdatePrice(10, 3, true, units(2), units(1), 101); // the object's other entries go
    EXPECT_EQ(cache.IndexOfPair(10, 1), -1);
    EXPECT_EQ(cache.IndexOfPair(10, 2), -1);
    // Three entries, plus the new one, minus the two that object 10 had in 1 and 2. Object 11 is
    // not touched by the removal.
    EXPECT_EQ(cache.Count(), 2);
    EXPECT_EQ(cache.GetMeasureOf(10), 3);
    EXPECT_EQ(ChangeCount(), changes + 3);
}

// Writes quotes and price rows without the model classes, so that a test alone decides what Load()
// and Sync() find, including rows that a normal save would refuse.
class PriceMemoryTest : public PricedBook
{
protected:
    // The price is bound as a Currency, but objectQuant as a raw number: 10000 is one unit. Object
    // type 3 goes with the securities in these tests and 4 with the fund.
    static void quote(const char *code, int market, const char *date, double price, int objType = 3, int currType = 1,
                      int objectQuant = 10000)
    {
        exec(QStringLiteral("insert into TBSecuPrice (SecuCode, PriceDate, Price, ObjectQuant, CurrType, ObjType, Market) "
                            "values (?, ?, ?, ?, ?, ?, ?)"),
             {code, date, Currency::fromDouble(price), objectQuant, currType, objType, market});
    }
    // ObjectQuant is fixed at the raw 10000, one unit, so value is the price of a single unit.
    static void price(int object, int measure, const char *date, double value)
    {
        exec(QStringLiteral("insert into TBStdPrice (PriceDate, ObjectID, MessureObjectID, ObjectQuant, MessureQuant) "
                            "values (?, ?, ?, 10000, ?)"),
             {date, object, measure, Currency::fromDouble(value)});
    }
    // The book's one price row of an object, as "date value".
    static QString stored(int object)
    {
        TLbQuery q;
        EXPECT_TRUE(q.OpenSQL(QStringLiteral("select PriceDate, MessureQuant from TBStdPrice where ObjectID = ?"), {object}));
        // No row or several rows give a text such as "2 rows", which equals no expected price and
        // names the count when a comparison fails.
        if (q.RecordCount() != 1)
            return QStringLiteral("%1 rows").arg(q.RecordCount());
        return q.Fields(0)->AsString() + QLatin1Char(' ') + q.Fields(1)->AsCurrency().toString(4);
    }
};

TEST_F(PriceMemoryTest, ConvertsAlongChainsOfCurrenciesAndForAShareQuotedAbroad)
{
    // 10.50 Hong Kong dollars a share of a Shenzhen B share; 1.20 US dollars a unit of a fund.
    const int bShare = addSecurity(QStringLiteral("200002"), QStringLiteral("万科B"), 7);
    // The class chooses the currency: the _SB class prices in object 3, the _HB class in object 2.
    // Prices of the share and the fund in other currencies must therefore be reached through the
    // exchange rates.
    savePrice<TSecuritiesPrice_SB>(bShare, 10.5);
    const int fund = addFund(QStringLiteral("040005"), QStringLiteral("华安宏利"));
    savePrice<TSecuritiesPrice_HB>(fund, 1.2);

    struct Case {
        int a, b;
        long double byHand;
    };
    for (const Case &c : {Case{2, 1, 7.97L},                      // USD in RMB
                          Case{1, 2, 1 / 7.97L},                  // RMB in USD: 0.12547
                          Case{2, 3, 7.97L / 1.027L},             // USD in HKD: 7.76047
                          Case{4, 2, 10.02L / 7.97L},             // EUR in USD: 1.25721
                          Case{bShare, 3, 10.5L},
                          Case{bShare, 1, 10.5L * 1.027L},        // 10.7835 RMB
                          Case{bShare, 2, 10.5L * 1.027L / 7.97L}, // 1.35301 USD
                          Case{2, bShare, 7.97L / (10.5L * 1.027L)}, // 0.73909 shares for a dollar
                          Case{fund, 1, 1.2L * 7.97L},            // 9.564 RMB
                          Case{fund, 3, 1.2L * 7.97L / 1.027L}}) { // 9.31256 HKD
        SCOPED_TRACE(testing::Message() << c.a << " in " << c.b);
        const std::optional<long double> found = cache().TryGetPrice(c.a, c.b);
        ASSERT_TRUE(found.has_value());
        EXPECT_NEAR(double(*found), double(c.byHand), 1e-12);
    }
    EXPECT_FALSE(cache().TryGetPrice(bShare, 4711).has_value());
    EXPECT_EQ(cache().GetPrice(bShare, 4711), 1.0L);
}

TEST_F(PriceMemoryTest, LoadHoldsTheNewestPriceOfEveryPairOfTheBooksObjects)
{
    const int a = addSecurity(QStringLiteral("600000"), QStringLiteral("浦发银行"), 2);
    const int b = addSecurity(QStringLiteral("600036"), QStringLiteral("招商银行"), 2);
    const int c = addSecurity(QStringLiteral("600016"), QStringLiteral("民生银行"), 2);
    price(a, 1, "2024-01-02", 10);
    price(a, 1, "2024-03-01", 11);  // newest of the pair
    price(a, 2, "2023-12-01", 1.5); // a pair found only on an older day
    price(b, 1, "2024-05-01", 20);  // two pairs on the newest day ...
    price(b, 2, "2024-05-01", 2.5);
    price(c, 1, "2023-01-01", 5);   // ... never hide an older price of another object
    price(4711, 1, "2024-06-01", 99); // no trade object
    price(5, 5, "2024-06-01", 2);     // priced in itself
    // The rows were written by SQL, so the cache has to be loaded again before it can hold them.
    ASSERT_TRUE(cache().Load());

    // The template's 18 exchange rates, plus two pairs of a, two of b and one of c. The older
    // price of a in 1 and the last two rows add nothing.
    EXPECT_EQ(cache().Count(), 18 + 5);
    // The newest day of b is 1 May, later than those of a and c. The two rows dated June must not
    // take the first place, as they are not loaded at all.
    EXPECT_EQ(cache().GetItem(0).ObjectID, b); // newest first
    Currency value;
    TDateTime date;
    ASSERT_TRUE(cache().GetPriceRecord(a, 1, value, date));
    EXPECT_EQ(value, units(11));
    EXPECT_EQ(date, day(2024, 3, 1));
    ASSERT_TRUE(cache().GetPriceRecord(a, 2, value, date));
    EXPECT_EQ(value, units(1.5));
    ASSERT_TRUE(cache().GetPriceRecord(c, 1, value, date));
    EXPECT_EQ(value, units(5));
    EXPECT_EQ(cache().GetMeasureOf(4711), -1);
    EXPECT_EQ(cache().IndexOfPair(5, 5), -1);
}

TEST_F(PriceMemoryTest, SyncTakesTheLatestQuoteOfTheSameCodeOnTheSameExchange)
{
    const int shanghai = addSecurity(QStringLiteral("600000"), QStringLiteral("浦发银行"), 2);
    // The code 000001 is used twice, by an index of type 0 and a share of type 1, so the code
    // alone cannot tell which quote belongs to which.
    const int index = addSecurity(QStringLiteral("000001"), QStringLiteral("上证指数"), 0);
    const int shenzhen = addSecurity(QStringLiteral("000001"), QStringLiteral("平安银行"), 1);
    const int legacy = addSecurity(QStringLiteral("000002"), QStringLiteral("万科A"), 1);
    const int ownNewer = addSecurity(QStringLiteral("600036"), QStringLiteral("招商银行"), 2);
    const int unquoted = addSecurity(QStringLiteral("601398"), QStringLiteral("工商银行"), 2);
    const int broken = addSecurity(QStringLiteral("600016"), QStringLiteral("民生银行"), 2);
    const int bShare = addSecurity(QStringLiteral("900901"), QStringLiteral("云赛B股"), 8);
    const int fund = addFund(QStringLiteral("110011"), QStringLiteral("易方达"));
    price(shanghai, 1, "2024-01-05", 9);
    price(bShare, 2, "2024-01-05", 0.5);
    // Later than the quote of 1 June given to this code below, so the book's own price has to
    // survive the sync.
    price(ownNewer, 1, "2024-06-14", 30);
    price(unquoted, 1, "2024-01-05", 5);
    price(broken, 1, "2024-01-05", 4);
    quote("600000", smShanghai, "2024-06-10", 10);
    quote("600000", smShanghai, "2024-06-12", 10.4);
    quote("600000", smShenzhen, "2024-06-13", 99); // another exchange's code
    // Right code and currency but filed under the wrong exchange: the share must keep its 0.5
    // although this quote is newer.
    quote("900901", smShenzhen, "2024-06-13", 99, 3, 3);
    quote("000001", smIndex, "2024-06-12", 3000);
    quote("000001", smShenzhen, "2024-06-12", 11.2);
    quote("000002", smUnknown, "2024-06-12", 8.1); // written before quotes named their exchange
    quote("600036", smShanghai, "2024-06-01", 31);
    // With an object quantity of 0 no unit price can be worked out, so the older price of 4 stays.
    quote("600016", smShanghai, "2024-06-12", 4.5, 3, 1, 0);
    quote("110011", smUnknown, "2024-06-11", 1.5, 4);

    ASSERT_TRUE(cache().Sync());
    // Of the two Shanghai quotes the later one wins. The 99 of 13 June is later still, but belongs
    // to the other exchange.
    EXPECT_EQ(stored(shanghai), QStringLiteral("2024-06-12 10.4000"));
    EXPECT_EQ(stored(index), QStringLiteral("2024-06-12 3000.0000"));
    EXPECT_EQ(stored(shenzhen), QStringLiteral("2024-06-12 11.2000"));
    EXPECT_EQ(stored(legacy), QStringLiteral("2024-06-12 8.1000"));
    EXPECT_EQ(stored(ownNewer), QStringLiteral("2024-06-14 30.0000"));
    EXPECT_EQ(stored(unquoted), QStringLiteral("2024-01-05 5.0000"));
    EXPECT_EQ(stored(broken), QStringLiteral("2024-01-05 4.0000"));
    EXPECT_EQ(stored(bShare), QStringLiteral("2024-01-05 0.5000"));
    EXPECT_EQ(stored(fund), QStringLiteral("2024-06-11 1.5000"));

    // Nothing new: the next opening's sync rewrites no price (each row keeps its id).
    const auto ids = [] {
        TLbQuery q;
        EXPECT_TRUE(q.OpenSQL(QStringLiteral("select ID from TBStdPrice order by ID")));
        QList<int> all;
        for (; !q.Eof(); q.Next())
            all << q.Fields(0)->AsInteger();
        return all;
    };
    const auto before = ids();
    ASSERT_TRUE(cache().Sync());
    EXPECT_EQ(ids(), before);
}

// Stages what a reopened book finds in the common database: no quotes at all, or a quote table
// without its Market column. The order matters: close the book, change the file, then call
// reopen(), whose opening runs the sync under test.
class PriceCacheLifeTest : public PriceMemoryTest
{
protected:
    // Runs statements on the common database file itself while the book is closed.
    void onCommonFile(const char *sql)
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(fixture.dataFile(QStringLiteral("lblink.mdb"))).constData(), &db), SQLITE_OK);
        char *error = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
        // sqlite3_exec() allocates the message and leaves it to the caller. After a success the
        // pointer is null, which sqlite3_free() accepts.
        sqlite3_free(error);
        sqlite3_close(db);
    }
};

TEST_F(PriceCacheLifeTest, ABookOpenedWithAnEmptyCommonDatabaseKeepsItsPrices)
{
    EXPECT_EQ(cache().Count(), 18); // the template's exchange rates
    const int security = addSecurity(QStringLiteral("600000"), QStringLiteral("浦发银行"), 2);
    const int fund = addFund(QStringLiteral("110011"), QStringLiteral("易方达"));
    savePrice(security, 10.4, day(2024, 6, 14));
    savePrice(fund, 1.5, day(2024, 6, 14));
    // Sorted, so that the comparison after reopening does not depend on the order in which the
    // cache holds its entries.
    const std::vector<TPriceEntry> before = sorted(cache().Entries());
    fixture.book.CloseBook();
    // Closing empties the cache, so the entries compared further down must have been read again
    // from the book.
    EXPECT_EQ(PriceMemory()->Count(), 0);

    // Saving the two prices had stored quotes as well. Without them the sync on opening has
    // nothing to offer and must leave the book's rows alone.
    onCommonFile("delete from TBSecuPrice");
    reopen();
    EXPECT_EQ(stored(security), QStringLiteral("2024-06-14 10.4000"));
    EXPECT_EQ(stored(fund), QStringLiteral("2024-06-14 1.5000"));
    EXPECT_EQ(sorted(cache().Entries()), before);
}

TEST_F(PriceCacheLifeTest, AnOlderCommonDatabaseGetsTheExchangeColumnAndItsQuotesApplyByCode)
{
    const int security = addSecurity(QStringLiteral("600000"), QStringLiteral("浦发银行"), 2);
    fixture.book.CloseBook();
    // The index goes first because SQLite does not drop a column that an index still uses. Price
    // and ObjectQuant are raw numbers: 104000 / 10000 = 10.4.
    onCommonFile("drop index TBSecuPrice_Code; alter table TBSecuPrice drop column Market;"
                 "insert into TBSecuPrice (SecuCode, PriceDate, Price, ObjectQuant, CurrType, ObjType) "
                 "values ('600000', '2024-06-12', 104000, 10000, 1, 3)");
    reopen();
    EXPECT_EQ(stored(security), QStringLiteral("2024-06-12 10.4000"));
    // Opening the book has put the column back. The old quote carries -1 there, no known exchange,
    // and is matched by its code alone.
    EXPECT_EQ(number(QStringLiteral("select Market from TBSecuPrice")), -1);
    Currency value;
    TDateTime date;
    // The synchronised price must be in the cache as well as in the table.
    ASSERT_TRUE(cache().GetPriceRecord(security, 1, value, date));
    EXPECT_EQ(value, units(10.4));
}

} // namespace
