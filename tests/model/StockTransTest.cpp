// Securities, bond and fund transactions: the lines and summary each kind stores, the costs the
// recomputation gives them, a balance cache that agrees with the book after every step, and loads
// that give back what was saved.

#include "KindBook.h"
#include "model/AcctKinds.h"
#include "model/StdTransObject.h"
#include "model/StockTrans.h"

namespace {

// One holding family: its name for the trace, its transaction kinds and the object type they
// trade. The kinds under in and out must build a TStockIn, buy and sell a TStockTrans, and
// interest a TStockInterest as well, because the helpers and the first test ask for those classes.
struct TFamily {
    const char *name;
    int in, out, buy, sell, interest;
    int objectType; // 3 security, 4 fund, 5 bond
};

// The rows are filled by position, so the order of the numbers must follow the struct. The last
// number picks the object newObject creates and has to suit the kinds in its row.
const TFamily Families[] = {
    {"securities", 11, 12, 13, 14, 18, 3},
    {"bonds", 20, 21, 22, 23, 26, 5},
    {"funds", 27, 28, 29, 30, 31, 4},
};

// Gives each test two cash accounts, a securities account linked to the first of them and one
// without a link. The helpers store transactions and return their ids, which the tests then use to
// read lines and summaries back.
class StockTransTest : public KindBook
{
protected:
    void SetUp() override
    {
        // This override hides the base fixture's set-up, so it has to be called by hand, before
        // any account is stored.
        KindBook::SetUp();
        cash = newAccount<TCashAcct>(QStringLiteral("资金"));
        other = newAccount<TCashAcct>(QStringLiteral("零钱"));
        TSecurityAcct acct;
        // The link must be set before saveAccount stores the account. Trades that name no cash
        // account depend on it.
        acct.cacct = cash;
        sec = saveAccount(acct, QStringLiteral("证券"));
        bare = newAccount<TSecurityAcct>(QStringLiteral("无资金账户"));
    }

    // Stores a fresh object on every call and returns its id; any type other than 3 and 4 gives a
    // bond. The checks are EXPECT because ASSERT macros can't be used in a function that returns a
    // value.
    static int newObject(int objectType)
    {
        if (objectType == 3) {
            TSecuritiesObj o;
            o.SecuCode = QStringLiteral("600000");
            o.SecuName = QStringLiteral("浦发银行");
            EXPECT_TRUE(o.Save());
            return o.ID;
        }
        if (objectType == 4) {
            TOpenFundObj o;
            o.Code = QStringLiteral("110011");
            o.ShortName = QStringLiteral("易方达");
            EXPECT_TRUE(o.Save());
            return o.ID;
        }
        TNMarketBondObject o;
        o.DebtName = QStringLiteral("凭证式国债");
        o.ParValue = Money(100);
        EXPECT_TRUE(o.Save());
        return o.ID;
    }
    // Quantity and cash are passed unsigned; the setters give them the sign of the kind. The
    // parameter cash is an amount and hides the account member of the same name. A zero cashAcct
    // is handed on as it is, so that the transaction picks the account itself.
    int trade(int kind, int object, const QDate &date, double quantity, double cash, int acct = 0, int cashAcct = 0)
    {
        auto t = ofKindAs<TStockTrans>(kind);
        t->SetAcct(acct ? acct : sec);
        t->SecurityID = object;
        t->CashAcct = cashAcct;
        t->TransDate = DateToDateTime(date);
        t->SetQuantity(Money(quantity));
        t->SetCashAmount(Money(cash));
        EXPECT_TRUE(t->Save()) << kind;
        return t->ID;
    }
    // Moves a holding in or out without cash. The cost counts for a move in; for a move out the
    // recomputation replaces it with the average cost of what leaves.
    int move(int kind, int object, const QDate &date, double quantity, double cost)
    {
        auto t = ofKindAs<TStockIn>(kind);
        t->SetAcct(sec);
        t->ObjectID = object;
        t->TransDate = DateToDateTime(date);
        t->SetAmount(Money(quantity));
        t->SetCost(Money(cost));
        EXPECT_TRUE(t->Save()) << kind;
        return t->ID;
    }
    // Returns the raw fixed-point cost, to be compared with Raw(). An object without a cache item
    // reads as 0, just like one held at no cost.
    qint64 cachedCost(int object)
    {
        TAcctObjBalanceItem *item = AcctObjBalance()->FindItem(sec, object);
        return item ? item->Cost.raw() : 0;
    }

    int cash = 0, other = 0, sec = 0, bare = 0;
};

// Every step builds on the holding the previous ones left, so a changed amount or date shifts all
// later figures. An expected line has the account first, the object third, then quantity and cost;
// the account -1 marks the counter line of a gain, loss or income.
TEST_F(StockTransTest, EachFamilyBooksItsTradesAtTheMovingAverageCost)
{
    for (const TFamily &f : Families) {
        SCOPED_TRACE(f.name);
        const int obj = newObject(f.objectType);
        // 10 moved in at 100, 100 bought for 1,000: 110 held at 1,100.
        const int in = move(f.in, obj, QDate(2024, 1, 5), 10, 100);
        EXPECT_EQ(lines(in), (std::vector<TCostLine>{{sec, 0, obj, Raw(10), Raw(100)}}));
        // The cost sits on the securities line alone. The cash line holds object 1 with the amount
        // paid as a negative quantity and a cost of 0.
        const int buy = trade(f.buy, obj, QDate(2024, 2, 1), 100, 1000);
        EXPECT_EQ(lines(buy), (std::vector<TCostLine>{{sec, 20, obj, Raw(100), Raw(1000)}, {cash, 20, 1, Raw(-1000), 0}}));
        EXPECT_EQ(storedSummary(buy), TSummaryRow(0, sec, cash, obj, 1, Raw(100), Raw(-1000)));
        expectCacheMatchesBook();
        // 44 sold for 500 release 440: a gain of 60.
        const int gain = trade(f.sell, obj, QDate(2024, 3, 1), 44, 500);
        EXPECT_EQ(lines(gain), (std::vector<TCostLine>{{sec, 20, obj, Raw(-44), Raw(-440)},
                                                        {cash, 20, 1, Raw(440), 0},
                                                        {cash, 22, 1, Raw(60), 0},
                                                        {-1, 22, 1, Raw(-60), 0}}));
        EXPECT_EQ(storedSummary(gain), TSummaryRow(0, sec, cash, obj, 1, Raw(-44), Raw(500)));
        // 22 sold for 200 release 220: a loss of 20.
        const int loss = trade(f.sell, obj, QDate(2024, 3, 2), 22, 200);
        EXPECT_EQ(lines(loss), (std::vector<TCostLine>{{sec, 20, obj, Raw(-22), Raw(-220)},
                                                        {cash, 20, 1, Raw(220), 0},
                                                        {cash, 23, 1, Raw(-20), 0},
                                                        {-1, 23, 1, Raw(20), 0}}));
        // 4 moved out take 40 of the cost; 40 left at 400; 10 sold at cost.
        const int out = move(f.out, obj, QDate(2024, 3, 3), 4, 999);
        EXPECT_EQ(lines(out), (std::vector<TCostLine>{{sec, 0, obj, Raw(-4), Raw(-40)}}));
        const int even = trade(f.sell, obj, QDate(2024, 3, 4), 10, 100);
        // A sale at cost keeps its third line, with zero amounts and a second number of 0, rather
        // than dropping it.
        EXPECT_EQ(lines(even)[2], TCostLine(cash, 0, 1, 0, 0));
        EXPECT_EQ(cachedCost(obj), Raw(300));
        // Interest paid out as income, then one that lowers the cost.
        const int income = trade(f.interest, obj, QDate(2024, 4, 1), 0, 30);
        EXPECT_EQ(lines(income), (std::vector<TCostLine>{{sec, 24, obj, 0, 0}, {cash, 24, 1, Raw(30), 0}, {-1, 24, 1, Raw(-30), 0}}));
        // Built by hand because trade cannot set ReduceCost. The quantity of 5 is not stored,
        // since interest moves no units. The cost falls from 300 to 270 and no counter line
        // appears, as nothing is booked as income.
        auto reduce = ofKindAs<TStockInterest>(f.interest);
        reduce->SetAcct(sec);
        reduce->SecurityID = obj;
        reduce->TransDate = DateToDateTime(QDate(2024, 4, 2));
        reduce->SetQuantity(Money(5));
        reduce->SetCashAmount(Money(30));
        reduce->ReduceCost = true;
        ASSERT_TRUE(reduce->Save());
        EXPECT_EQ(lines(reduce->ID), (std::vector<TCostLine>{{sec, 24, obj, 0, Raw(-30)}, {cash, 0, 1, Raw(30), 0}}));
        EXPECT_EQ(cachedCost(obj), Raw(270));
        expectCacheMatchesBook();
        for (int id : {in, buy, gain, loss, out, even, income, reduce->ID})
            expectRoundTrip(id);
        // Compared again because the round trips must leave the cache in step with the book too.
        expectCacheMatchesBook();
    }
}

// Covers shares that arrive without cost and a reinvestment whose dividend pays for the new units.
TEST_F(StockTransTest, SharesReceivedAndDividendsReinvested)
{
    const int stock = newObject(3);
    trade(13, stock, QDate(2024, 2, 1), 100, 1000);
    const int bonus = trade(15, stock, QDate(2024, 2, 5), 20, 0);
    EXPECT_EQ(lines(bonus), (std::vector<TCostLine>{{sec, 0, stock, Raw(20), 0}, {-1, 0, stock, Raw(-20), 0}}));
    // No cash moves, yet the summary still names the linked cash account; its fifth field is the
    // stock itself instead of object 1.
    EXPECT_EQ(storedSummary(bonus), TSummaryRow(0, sec, cash, stock, stock, Raw(20), 0));
    // 120 held at 1,000: 60 sold release 500.
    const int sale = trade(14, stock, QDate(2024, 2, 6), 60, 450);
    EXPECT_EQ(std::get<4>(lines(sale)[0]), Raw(-500));
    const int fund = newObject(4);
    // The cash account pays 60 for the units and receives 60 as income, so its balance does not
    // move, while the fund gains a cost of 60. The summary shows the purchase side only.
    const int reinvest = trade(32, fund, QDate(2024, 3, 1), 50, 60);
    EXPECT_EQ(lines(reinvest), (std::vector<TCostLine>{{sec, 20, fund, Raw(50), Raw(60)},
                                                        {cash, 20, 1, Raw(-60), 0},
                                                        {cash, 24, 1, Raw(60), 0},
                                                        {-1, 24, 1, Raw(-60), 0}}));
    EXPECT_EQ(storedSummary(reinvest), TSummaryRow(0, sec, cash, fund, 1, Raw(50), Raw(-60)));
    for (int id : {bonus, sale, reinvest})
        expectRoundTrip(id);
    expectCacheMatchesBook();
}

// Nothing is saved here: the setters alone must apply the sign, and a factor of 0 means the
// entered value is discarded.
TEST_F(StockTransTest, EnteredValuesAreSignedByKind)
{
    // Quantity: into the account, out of it, or none; cash: paid, received, or none.
    const std::map<int, std::pair<int, int>> signs = {
        {13, {1, -1}}, {14, {-1, 1}}, {15, {1, 0}},  {16, {1, -1}}, {17, {1, -1}}, {18, {0, 1}},  {19, {-1, 1}},
        {22, {1, -1}}, {23, {-1, 1}}, {24, {-1, 1}}, {25, {-1, 1}}, {26, {0, 1}},  {29, {1, -1}}, {30, {-1, 1}},
        {31, {0, 1}},  {32, {1, -1}}};
    for (const auto &[kind, sign] : signs) {
        auto t = ofKindAs<TStockTrans>(kind);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->Category.TransType, kind);
        t->SetQuantity(Money(100));
        t->SetCashAmount(Money(500));
        EXPECT_EQ(t->Quantity.raw(), sign.first * Raw(100)) << kind;
        EXPECT_EQ(t->CashAmount.raw(), sign.second * Raw(500)) << kind;
        // The getter returns the quantity without its sign, so a sale of 100 reads as 100 although
        // -100 is held.
        EXPECT_EQ(t->GetQuantity().raw(), sign.first != 0 ? Raw(100) : 0) << kind;
    }
    // Moves have no signed setter in this test; their direction is fixed by the kind, 1 for in and
    // -1 for out.
    for (int kind : {11, 20, 27})
        EXPECT_EQ(ofKindAs<TStockIn>(kind)->Direction, 1) << kind;
    for (int kind : {12, 21, 28})
        EXPECT_EQ(ofKindAs<TStockOut>(kind)->Direction, -1) << kind;
}

TEST_F(StockTransTest, CashGoesToTheGivenAccountElseTheLinkedOneElseTheSecuritiesAccount)
{
    const int stock = newObject(3);
    // A cash account given on the trade wins over the linked one. With neither, the cash line is
    // booked on the securities account itself.
    const struct {
        int acct, cashAcct, expected;
    } cases[] = {{sec, other, other}, {sec, 0, cash}, {bare, 0, bare}};
    for (const auto &c : cases) {
        const int id = trade(13, stock, QDate(2024, 2, 1), 10, 100, c.acct, c.cashAcct);
        // The second line is the cash line of a buy. It and the summary must name the same
        // account.
        EXPECT_EQ(std::get<0>(lines(id)[1]), c.expected);
        EXPECT_EQ(std::get<2>(storedSummary(id)), c.expected);
    }
    expectCacheMatchesBook();
}

// Before the deletion 200 shares are held at 4,000, so 50 sold release 50 x 20 = 1,000. Without
// the first buy 100 remain at 3,000 and the same sale releases 1,500, which equals its proceeds.
TEST_F(StockTransTest, DeletingABuyRecostsTheLaterSale)
{
    const int stock = newObject(3);
    const int first = trade(13, stock, QDate(2024, 2, 1), 100, 1000);
    trade(13, stock, QDate(2024, 2, 2), 100, 3000);
    const int sale = trade(14, stock, QDate(2024, 3, 1), 50, 1500);
    EXPECT_EQ(std::get<4>(lines(sale)[0]), Raw(-1000));
    auto loaded = TStdTransaction::CreateFromID(first);
    ASSERT_TRUE(loaded && loaded->Delete());
    EXPECT_EQ(lines(sale)[0], TCostLine(sec, 20, stock, Raw(-50), Raw(-1500)));
    // The former gain of 500 is gone, so the result line becomes the empty one of a sale at cost.
    EXPECT_EQ(lines(sale)[2], TCostLine(cash, 0, 1, 0, 0));
    EXPECT_EQ(cachedCost(stock), Raw(1500));
    expectCacheMatchesBook();
}

// A buy dated before an existing sale changes that sale's cost, so saving it needs an update of
// stored lines. When the update fails, the new buy must vanish with it.
TEST_F(StockTransTest, AFailedSaveLeavesEveryCostAsItWas)
{
    const int stock = newObject(3);
    trade(13, stock, QDate(2024, 2, 1), 100, 1000);
    const int sale = trade(14, stock, QDate(2024, 3, 1), 50, 600);
    const auto saleLines = lines(sale);
    const auto rows = liveRows();
    // The recomputation cannot rewrite the sale: the earlier buy is not stored either.
    ASSERT_TRUE(exec(QStringLiteral("create trigger KeepCosts before update on TBStatement begin select raise(abort, 'no'); end")));
    auto t = ofKindAs<TStockTrans>(13);
    t->SetAcct(sec);
    t->SecurityID = stock;
    // The date must lie between the first buy and the sale. Only then would the sale's cost
    // change, from 500 to a third of 1,700.
    t->TransDate = DateToDateTime(QDate(2024, 2, 15));
    t->SetQuantity(Money(50));
    t->SetCashAmount(Money(700));
    EXPECT_FALSE(t->Save());
    // The object must not keep an id for rows that were rolled back.
    EXPECT_EQ(t->ID, 0);
    EXPECT_EQ(lines(sale), saleLines);
    EXPECT_EQ(liveRows(), rows);
    expectCacheMatchesBook();
    // Refused without security.
    t->SecurityID = 0;
    EXPECT_FALSE(t->Save());
    EXPECT_TRUE(log().contains(QStringLiteral("账户、证券信息不足")));
}

} // namespace
