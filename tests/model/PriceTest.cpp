// Prices: each class saved and read back, the guards of a save, newer prices kept, quotes in the
// common database, deletion, and the cache kept equal to a fresh load through every write.

#include <gtest/gtest.h>
#include <functional>
#include <random>

#include "PriceTestSupport.h"
#include "model/Price.h"
#include "model/SecuType.h"
#include "store/ChangeCount.h"
#include "store/WriteScope.h"

namespace {

// Drives the price classes through saving, loading and deleting, and checks that the places a
// write touches stay in step: the book's rows in TBStdPrice, the quotes by code in TBSecuPrice,
// and the cache. The helpers count rows by SQL, so they see what was stored and not what an object
// believes. The recurring check compares the sorted cache entries with freshLoad(), and
// ChangeCount() shows how many changes a write announced.
class PriceTest : public PricedBook
{
protected:
    static qint64 rows(int object, int measure)
    {
        return number(QStringLiteral("select count(*) from TBStdPrice where ObjectID = ? and MessureObjectID = ?"),
                      {object, measure});
    }
    static qint64 quotes(const QString &code)
    {
        return number(QStringLiteral("select count(*) from TBSecuPrice where SecuCode = ?"), {code});
    }
    static qint64 allQuotes() { return number(QStringLiteral("select count(*) from TBSecuPrice")); }
    // The cached price of the pair in units × 10000; 0 when it is not held.
    Currency cached(int object, int measure)
    {
        Currency price;
        TDateTime date;
        // GetPriceRecord() sets the price to 1 when the pair is missing, so its output may be used
        // only after a success.
        return cache().GetPriceRecord(object, measure, price, date) ? price : Currency();
    }
};

TEST_F(PriceTest, EveryClassSavesAndReadsBack)
{
    const int item = addHouseholdItem(QStringLiteral("钢琴"), 1);
    const int fund = addFund(QStringLiteral("110011"), QStringLiteral("易方达"));
    const int nasdaq = addSecurity(QStringLiteral("MSFT"), QStringLiteral("微软"), 10);
    const int hShare = addSecurity(QStringLiteral("00939"), QStringLiteral("建设银行"), 9);
    TNMarketBondObject bondObject;
    bondObject.DebtName = QStringLiteral("国债");
    ASSERT_TRUE(bondObject.Save());

    struct Case {
        const char *what;
        // A factory, so that each case starts from a newly constructed object and the loop can
        // check the defaults of the class before it sets any field.
        std::function<std::unique_ptr<TPrice>()> make;
        int object;
        int measure;        // the class's own measuring object
        Currency objectQuant; // the class's own object quantity
        TDateTime storedDate; // the class's fixed day, or the day given
    };
    const TDateTime given = day(2024, 6, 15); // today: never older than the bond's own price of today
    // TCurrencyPrice and TPracPrice do not keep the day they are given: their rows are dated 1
    // January 2003. TBondprice is the one class here that prices 100 units at a time.
    const std::vector<Case> cases = {
        {"TPrice", [] { return std::make_unique<TPrice>(); }, fund, 1, Currency::fromInt(1), given},
        {"TCurrencyPrice", [] { return std::make_unique<TCurrencyPrice>(); }, 5, 1, Currency::fromInt(1), day(2003, 1, 1)},
        {"TPracPrice", [] { return std::make_unique<TPracPrice>(); }, item, 1, Currency::fromInt(1), day(2003, 1, 1)},
        {"TBondprice", [] { return std::make_unique<TBondprice>(); }, bondObject.ID, 1, Currency::fromInt(100), given},
        {"TSecuritiesPrice_HB", [] { return std::make_unique<TSecuritiesPrice_HB>(); }, nasdaq, 2, Currency::fromInt(1), given},
        {"TSecuritiesPrice_SB", [] { return std::make_unique<TSecuritiesPrice_SB>(); }, hShare, 3, Currency::fromInt(1), given},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TPrice> price = c.make();
        EXPECT_EQ(price->MessureObjectID, c.measure);
        EXPECT_EQ(price->ObjectQuant, c.objectQuant);
        price->ObjectID = c.object;
        price->MessureQuant = amount(123.4567);
        price->PriceDate = given;
        ASSERT_TRUE(price->Save());
        ASSERT_GT(price->ID, 0);
        // The object must carry the ID of the row just inserted, which is the highest in the
        // table.
        EXPECT_EQ(price->ID, number(QStringLiteral("select max(ID) from TBStdPrice")));

        TPrice back;
        ASSERT_TRUE(back.Load(price->ID));
        EXPECT_EQ(back.ObjectID, c.object);
        EXPECT_EQ(back.MessureObjectID, c.measure);
        EXPECT_EQ(back.ObjectQuant, c.objectQuant);
        EXPECT_EQ(back.MessureQuant, amount(123.4567));
        EXPECT_EQ(back.PriceDate, c.storedDate);
        EXPECT_EQ(rows(c.object, c.measure), 1);

        Currency perUnit;
        TDateTime cachedDate;
        ASSERT_TRUE(cache().GetPriceRecord(c.object, c.measure, perUnit, cachedDate));
        // The cache answers per unit. For the bond, 123.4567 for 100 units gives 1234567 × 10000 /
        // 1000000 = 12345.67, rounded to the raw 12346, or 1.2346.
        EXPECT_EQ(perUnit, Currency::fromRaw(std::llrint(1234567.0L * 10000 / c.objectQuant.raw())));
        EXPECT_EQ(cachedDate, c.storedDate);
    }
    EXPECT_EQ(sorted(cache().Entries()), freshLoad());
}

TEST_F(PriceTest, ASaveNeedsTwoDifferentObjectsAndAQuantity)
{
    const int security = addSecurity(QStringLiteral("600000"), QStringLiteral("浦发银行"), 2);
    struct Case {
        const char *what;
        int object, measure;
        Currency objectQuant, messureQuant;
        bool saved;
        Currency stored;
    };
    // The first three are refused and leave no row, while a negative price is saved as 0. That
    // case has to stay last: its row remains in the book and would upset the row count of any
    // refused case after it.
    for (const Case &c : {Case{"no measuring object", security, 0, Currency::fromInt(1), amount(9), false, {}},
                          Case{"priced in itself", security, security, Currency::fromInt(1), amount(9), false, {}},
                          Case{"no object quantity", security, 1, Currency(), amount(9), false, {}},
                          Case{"negative price", security, 1, Currency::fromInt(1), amount(-9), true, Currency()}}) {
        SCOPED_TRACE(c.what);
        TPrice price;
        price.ObjectID = c.object;
        price.MessureObjectID = c.measure;
        price.ObjectQuant = c.objectQuant;
        price.MessureQuant = c.messureQuant;
        EXPECT_EQ(price.Save(), c.saved);
        EXPECT_EQ(number(QStringLiteral("select count(*) from TBStdPrice where ObjectID = ?"), {security}), c.saved ? 1 : 0);
        if (c.saved) {
            EXPECT_EQ(number(QStringLiteral("select MessureQuant from TBStdPrice where ObjectID = ?"), {security}),
                      c.stored.raw());
        }
    }
}

TEST_F(PriceTest, AnExchangeRateAlwaysReplacesItsPair)
{
    TPrice dated; // a rate someone stored with a day of its own
    dated.ObjectID = 2;
    dated.MessureQuant = amount(7.1);
    dated.PriceDate = day(2024, 1, 2);
    ASSERT_TRUE(dated.Save());
    // The template already held a rate of 2 in 1, the default measuring object. The dated rate has
    // taken its place instead of joining it.
    EXPECT_EQ(rows(2, 1), 1);

    TCurrencyPrice edited;
    ASSERT_TRUE(edited.LoadPair(2, 1));
    edited.MessureQuant = amount(6.9);
    // This class saves under its fixed day in 2003, long before the stored 2 January 2024. It must
    // win all the same, whereas a plain TPrice with an older day gives way to the newer row.
    ASSERT_TRUE(edited.Save());
    EXPECT_EQ(edited.ID, number(QStringLiteral("select ID from TBStdPrice where ObjectID = 2 and MessureObjectID = 1")));
    EXPECT_EQ(rows(2, 1), 1);
    EXPECT_EQ(cached(2, 1), amount(6.9));
    EXPECT_EQ(sorted(cache().Entries()), freshLoad());
}

TEST_F(PriceTest, APastPriceLeavesANewerOneInPlaceAndSaysSo)
{
    const int fund = addFund(QStringLiteral("110011"), QStringLiteral("易方达"));
    savePrice(fund, 1.2, day(2024, 6, 1));
    const int changes = ChangeCount();

    const qint64 kept = number(QStringLiteral("select ID from TBStdPrice where ObjectID = ?"), {fund});
    EXPECT_EQ(savePrice(fund, 1.1, day(2024, 5, 1))->ID, kept); // the newer row stands for it
    EXPECT_EQ(rows(fund, 1), 1);
    EXPECT_EQ(number(QStringLiteral("select MessureQuant from TBStdPrice where ObjectID = ?"), {fund}), amount(1.2).raw());
    EXPECT_EQ(cached(fund, 1), amount(1.2));
    EXPECT_EQ(quotes(QStringLiteral("110011")), 2); // the quote history keeps both days
    // The price row did not change, but the older day's quote was added, and the save counts as
    // one change.
    EXPECT_EQ(ChangeCount(), changes + 1);

    savePrice<TSecuritiesPrice_HB>(fund, 0.15, day(2024, 6, 1)); // a first price in another currency joins the first
    EXPECT_EQ(number(QStringLiteral("select count(*) from TBStdPrice where ObjectID = ?"), {fund}), 2);

    // A later price of a held pair replaces every row of the object.
    const int laterId = savePrice(fund, 1.3, day(2024, 6, 14))->ID;
    // The later price is a new row and not an update of the old one, so it has the highest ID.
    EXPECT_EQ(laterId, number(QStringLiteral("select max(ID) from TBStdPrice")));
    EXPECT_EQ(number(QStringLiteral("select count(*) from TBStdPrice where ObjectID = ?"), {fund}), 1);
    EXPECT_EQ(cached(fund, 1), amount(1.3));
    EXPECT_EQ(sorted(cache().Entries()), freshLoad());
}

TEST_F(PriceTest, SecurityPricesKeepOneQuotePerCodeExchangeAndDay)
{
    const int security = addSecurity(QStringLiteral("600000"), QStringLiteral("浦发银行"), 2);
    const qint64 before = allQuotes();
    // Two prices for the same day: the second must overwrite the quote of the first, leaving one
    // row with 10.5.
    for (double value : {10.0, 10.5})
        savePrice(security, value, day(2024, 6, 14));
    TLbQuery q;
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select * from TBSecuPrice where SecuCode = '600000'")));
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Price"))->AsCurrency(), amount(10.5));
    EXPECT_EQ(q.FieldByName(QStringLiteral("PriceDate"))->AsString(), QStringLiteral("2024-06-14"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("ObjType"))->AsInteger(), 3);
    EXPECT_EQ(q.FieldByName(QStringLiteral("CurrType"))->AsInteger(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Market"))->AsInteger(), int(smShanghai));
    q.Close();

    // Exchange rates and bonds leave no quote in the common database. After both saves the table
    // has grown only by the share's single row.
    savePrice<TCurrencyPrice>(3, 1.01);
    TNMarketBondObject bond;
    bond.DebtName = QStringLiteral("国债");
    bond.ParValue = Currency::fromInt(100);
    ASSERT_TRUE(bond.Save());
    EXPECT_EQ(allQuotes(), before + 1);
}

TEST_F(PriceTest, LoadPairLooksInTheGivenDirectionOnly)
{
    TCurrencyPrice pair;
    EXPECT_TRUE(pair.LoadPair(2, 1));
    EXPECT_EQ(pair.MessureQuant, amount(7.97));
    // The cache could invert the rate of 2 in 1, but LoadPair() needs a stored row in the
    // direction asked for. The failed call also clears Loaded, so the pair found just before
    // cannot pass for its result.
    EXPECT_FALSE(pair.LoadPair(1, 2));
    EXPECT_FALSE(pair.Loaded);
}

TEST_F(PriceTest, ADownloadedQuoteIsStoredUnderItsExchange)
{
    const int index = addSecurity(QStringLiteral("000001"), QStringLiteral("上证指数"), 0);
    TPrice quote;
    quote.ObjectID = index;
    quote.MessureQuant = amount(3000);
    quote.PriceDate = day(2024, 6, 14);
    // The third argument decides whether the day's quote is replaced. With true the second call
    // adds a row beside the first, giving two; the later call with false brings them back to one.
    ASSERT_TRUE(quote.SaveSecuPrice(3, QStringLiteral("000001"), false, smIndex));
    ASSERT_TRUE(quote.SaveSecuPrice(3, QStringLiteral("000001"), true, smIndex)); // the caller cleared the day
    EXPECT_EQ(number(QStringLiteral("select count(*) from TBSecuPrice where SecuCode = '000001' and Market = 0")), 2);
    ASSERT_TRUE(quote.SaveSecuPrice(3, QStringLiteral("000001"), false, smIndex));
    EXPECT_EQ(number(QStringLiteral("select count(*) from TBSecuPrice where SecuCode = '000001' and Market = 0")), 1);
    // Storing a quote also prices the object in the book. Three calls for the same day leave one
    // row, and the cache holds the same 3000.
    EXPECT_EQ(rows(index, 1), 1);
    EXPECT_EQ(cached(index, 1), amount(3000));
    EXPECT_EQ(sorted(cache().Entries()), freshLoad());
}

TEST_F(PriceTest, DeletingAPriceRemovesItsRowsItsCacheEntryAndTheDaysQuote)
{
    const int security = addSecurity(QStringLiteral("600000"), QStringLiteral("浦发银行"), 2);
    const std::unique_ptr<TPrice> price = savePrice(security, 10, day(2024, 6, 14));
    int changes = ChangeCount();
    ASSERT_TRUE(price->Delete());
    EXPECT_EQ(rows(security, 1), 0);
    EXPECT_EQ(quotes(QStringLiteral("600000")), 0); // else the next opening would bring it back
    EXPECT_EQ(cache().IndexOfPair(security, 1), -1);
    EXPECT_EQ(ChangeCount(), changes + 1);
    // The price is already gone, so a second delete reports false.
    EXPECT_FALSE(price->Delete());

    TCurrencyPrice rate;
    ASSERT_TRUE(rate.LoadPair(2, 1));
    changes = ChangeCount();
    ASSERT_TRUE(rate.Delete());
    EXPECT_EQ(rows(2, 1), 0);
    // Without the row of 2 in 1 no other route joins the two currencies, so the cache must give no
    // answer and not the old rate.
    EXPECT_FALSE(cache().TryGetPrice(2, 1).has_value());
    EXPECT_EQ(ChangeCount(), changes + 1);
    EXPECT_EQ(sorted(cache().Entries()), freshLoad());
}

TEST_F(PriceTest, AWriteItsCallerRollsBackLeavesTheCacheAsItWas)
{
    const std::vector<TPriceEntry> before = sorted(cache().Entries());
    const int changes = ChangeCount();
    {
        // The save runs inside this outer scope. It succeeds by itself, but fail() makes the scope
        // undo everything when it ends at the closing brace, so the checks have to stand after
        // that brace.
        WriteScope outer;
        TCurrencyPrice rate;
        rate.ObjectID = 2;
        rate.MessureQuant = amount(1);
        ASSERT_TRUE(rate.Save());
        outer.fail();
    }
    EXPECT_EQ(sorted(cache().Entries()), before);
    EXPECT_EQ(cached(2, 1), amount(7.97));
    // The count is back at its old value too, so a write that was rolled back does not look like a
    // change to the book.
    EXPECT_EQ(ChangeCount(), changes);
}

// Any sequence of price writes and deletes, of every class, leaves the cache equal to a fresh load.
TEST_F(PriceTest, TheCacheEqualsAFreshLoadAfterEveryWrite)
{
    // Seven objects and three measuring objects make 21 pairs for 300 steps, so the same pair
    // comes up again and again with older, equal and newer days.
    const std::vector<int> objects = {
        2, 4, 11,
        addHouseholdItem(QStringLiteral("钢琴"), 2),
        addSecurity(QStringLiteral("600000"), QStringLiteral("浦发银行"), 2),
        addSecurity(QStringLiteral("200002"), QStringLiteral("万科B"), 7),
        addFund(QStringLiteral("110011"), QStringLiteral("易方达")),
    };
    // The fixed seed repeats the same sequence in every run, so the step number in a failure's
    // trace leads back to the same write. The remainder in pick() keeps it independent of the
    // library too, as the standard's distributions may differ between implementations.
    std::mt19937 random(20240615);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const std::vector<std::function<std::unique_ptr<TPrice>()>> classes = {
        [] { return std::make_unique<TPrice>(); },         [] { return std::make_unique<TCurrencyPrice>(); },
        [] { return std::make_unique<TPracPrice>(); },     [] { return std::make_unique<TBondprice>(); },
        [] { return std::make_unique<TSecuritiesPrice_HB>(); }, [] { return std::make_unique<TSecuritiesPrice_SB>(); },
    };
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        std::unique_ptr<TPrice> price = classes[size_t(pick(int(classes.size())))]();
        price->ObjectID = objects[size_t(pick(int(objects.size())))];
        // Measuring objects 1 to 3. Object 2 can be drawn in itself, a pair that a save refuses.
        price->MessureObjectID = 1 + pick(3);
        // Raw 0 to 199999, that is 0 to 19.9999, so a price of nothing can come up as well.
        price->MessureQuant = Currency::fromRaw(pick(200000));
        price->PriceDate = day(2024, 6, 10) + pick(10); // past, today and future days
        // About one step in five deletes. Refused saves and deletes of pairs that are not stored
        // belong to the mix, so the return values are not checked: whatever the outcome, the cache
        // must match the tables.
        if (pick(5) == 0)
            price->Delete();
        else
            price->Save();
        // An assertion that stops the test, because after the first difference the later steps
        // would mostly report the same one again.
        ASSERT_EQ(sorted(cache().Entries()), freshLoad());
    }
}

} // namespace
