#include "model/PriceMemory.h"
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScopeGuard>
#include <QTimer>

#include <map>
#include <random>
#include <tuple>

#include "ModelBook.h"
#include "model/BalanceBuild.h"
#include "model/BalanceLookups.h"
#include "model/TranslList.h"
#include "store/ChangeCount.h"
#include "store/WriteScope.h"

#include <QFile>
#include <sqlite3.h>

namespace {

struct Sums {
    Currency total, today, cost;
    bool operator==(const Sums &) const = default;
};
using PairSums = std::map<std::pair<int, int>, Sums>;

void PrintTo(const PairSums &sums, std::ostream *os)
{
    for (const auto &[key, s] : sums)
        *os << "(" << key.first << "," << key.second << ")=" << s.total.toString(4).toStdString() << "/"
            << s.today.toString(4).toStdString() << "/" << s.cost.toString(4).toStdString() << " ";
}

class BalanceTest : public ModelBook
{
protected:
    // What the cache must hold, worked out from the lines themselves: the pairs of existing accounts
    // and objects, nothing for an insurance policy without savings value, no pair at 0 and 0.
    static PairSums fromLines()
    {
        TLbQuery q;
        EXPECT_TRUE(q.OpenSQL(QStringLiteral(
            "select s.AcctID, s.TransObjectID, s.Amount, s.Cost, s.TransDate,"
            " exists(select 1 from TBStdAcct where ID = s.AcctID) as AcctExists,"
            " exists(select 1 from TBStdTransObject where TransObjID = s.TransObjectID) as ObjExists,"
            " coalesce((select AsSave from TBInsure where AcctID = s.AcctID), 1) as Keeps from TBStatement s")));
        PairSums sums;
        const QString today = Clock::today().toString(QLatin1String(DateFormat));
        for (; !q.Eof(); q.Next()) {
            const auto f = [&q](const char *name) { return q.FieldByName(QLatin1String(name)); };
            if (!f("AcctExists")->AsBoolean() || !f("ObjExists")->AsBoolean() || !f("Keeps")->AsBoolean())
                continue;
            Sums &s = sums[{f("AcctID")->AsInteger(), f("TransObjectID")->AsInteger()}];
            s.total += f("Amount")->AsCurrency();
            s.cost += f("Cost")->AsCurrency();
            if (f("TransDate")->AsString() <= today)
                s.today += f("Amount")->AsCurrency();
        }
        std::erase_if(sums, [](const auto &entry) { return entry.second.total.isZero() && entry.second.today.isZero(); });
        return sums;
    }
    static PairSums held(TAcctObjBalance &cache)
    {
        std::vector<std::pair<QString, TAcctObjBalanceItem *>> items;
        cache.CopyItemsTo(items);
        PairSums sums;
        for (const auto &[key, item] : items) {
            EXPECT_EQ(key, TAcctObjBalance::MakeKey(item->AcctID, item->ObjID));
            sums[{item->AcctID, item->ObjID}] = {item->Total, item->TodaySum, item->Cost};
        }
        return sums;
    }
    static PairSums rebuilt()
    {
        TAcctObjBalance fresh;
        fresh.LoadFromQuery();
        return held(fresh);
    }
    // The cache as saves and deletes left it, a fresh rebuild and the lines agree.
    static void expectInvariant()
    {
        const PairSums lines = fromLines();
        EXPECT_EQ(held(*AcctObjBalance()), lines);
        EXPECT_EQ(rebuilt(), lines);
    }
    static void expectItem(int acct, int obj, double total, double today)
    {
        const TAcctObjBalanceItem *item = AcctObjBalance()->FindItem(acct, obj);
        ASSERT_NE(item, nullptr) << acct << "," << obj;
        EXPECT_EQ(item->Total, Currency::fromDouble(total));
        EXPECT_EQ(item->TodaySum, Currency::fromDouble(today));
    }
    static void expectNoItem(int acct, int obj) { EXPECT_EQ(AcctObjBalance()->FindItem(acct, obj), nullptr); }
    // The book closed and opened again, WhileClosed run in between.
    void reopen(const std::function<void()> &whileClosed = {})
    {
        const QString file = fixture.book.BookFile;
        fixture.book.CloseBook();
        if (whileClosed)
            whileClosed();
        QString hash;
        ASSERT_EQ(fixture.book.CanOpenBook(file, hash), 0);
        fixture.book.OpenBook(file, hash);
    }
    // Lines of the account in object 1 dated today, written by another program (which waits for a
    // read that holds the book to let it go).
    static void writeLinesAsAnotherProgram(const QString &file, int acct, qint64 rawAmount, int count = 1)
    {
        sqlite3 *other = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_busy_timeout(other, 10000);
        const QByteArray sql = "insert into TBStatement (TransID, AcctID, TransObjectID, Amount, TransDate) values (0, "
                             + QByteArray::number(acct) + ", 1, " + QByteArray::number(rawAmount) + ", '"
                             + TestToday.toString(Qt::ISODate).toLatin1() + "')";
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(sqlite3_exec(other, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
        sqlite3_close(other);
    }
};

TEST(AcctObjBalanceKey, BothIdsRightAlignedInTenCharacters)
{
    EXPECT_EQ(TAcctObjBalance::MakeKey(5, 1), QStringLiteral("         5         1"));
}

TEST_F(BalanceTest, SavesAndDeletesMoveThePairsAsTheLinesSay)
{
    const QDate yesterday = TestToday.addDays(-1), tomorrow = TestToday.addDays(1);
    const int cash = addAccount(QStringLiteral("现金"));
    const int card = addAccount(QStringLiteral("信用卡"), 3);
    const int premiums = addInsurance(QStringLiteral("意外险"), false);
    const int savings = addInsurance(QStringLiteral("分红险"), true);

    saved(yesterday, {line(cash, 1, 100), line(-1, 1, -100)});
    expectItem(cash, 1, 100, 100);
    expectNoItem(-1, 1); // counter lines count for no account

    const int later = saved(tomorrow, {line(cash, 1, -30), line(-1, 1, 30)});
    expectItem(cash, 1, 70, 100);

    const int first = saved(tomorrow, {line(card, 1, -12.5)});
    expectItem(card, 1, -12.5, 0);
    ASSERT_TRUE(TStdTransaction::CreateFromID(first)->Delete());
    expectNoItem(card, 1);
    saved(yesterday, {line(card, 1, -1)});
    expectItem(card, 1, -1, -1);

    saved(yesterday, {line(premiums, 1, 500), line(savings, 1, 800)});
    expectNoItem(premiums, 1);
    expectItem(savings, 1, 800, 800);

    saved(yesterday, {line(0, 1, 5), line(cash, 9999, 5)}); // no account; no such object
    expectNoItem(0, 1);
    expectNoItem(cash, 9999);

    // Deleting with the date changed in memory still takes the lines back as they were stored.
    auto moved = TStdTransaction::CreateFromID(later);
    moved->TransDate = DateToDateTime(yesterday);
    ASSERT_TRUE(moved->Delete());
    expectItem(cash, 1, 100, 100);
    expectInvariant();

    // The book's next opening builds the same cache.
    reopen([] { EXPECT_EQ(AcctObjBalance(), nullptr); });
    ASSERT_NE(AcctObjBalance(), nullptr);
    expectItem(cash, 1, 100, 100);
    expectInvariant();
}

TEST_F(BalanceTest, TodaySumFollowsTheClockAndRebuildsWaitForTheCommit)
{
    const int cash = addAccount(QStringLiteral("现金"));
    saved(TestToday.addDays(1), {line(cash, 1, 40)});
    expectItem(cash, 1, 40, 0);

    Clock::setFixed(QDateTime(TestToday.addDays(1), QTime(0, 0, 1)));
    {
        WriteScope scope;
        expectItem(cash, 1, 40, 0); // inside a scope the book may hold lines that are rolled back
    }
    expectItem(cash, 1, 40, 40);
    EXPECT_EQ(AcctObjBalance()->Today(), TestToday.addDays(1));

    {
        WriteScope scope;
        saved(TestToday, {line(cash, 1, 1)});
        LoadAcctObjBalance(); // runs on the commit, after the moves queued so far
        saved(TestToday, {line(cash, 1, 2)});
        ASSERT_TRUE(scope.commit());
    }
    expectItem(cash, 1, 43, 43);
    {
        WriteScope scope;
        saved(TestToday, {line(cash, 1, 4)});
        LoadAcctObjBalance();
    }
    expectItem(cash, 1, 43, 43);
    expectInvariant();
}

TEST_F(BalanceTest, TheOpeningsBuildInTheBackgroundCountsEverySaveMadeWhileItRuns)
{
    const int cash = addAccount(QStringLiteral("现金"));
    const int card = addAccount(QStringLiteral("信用卡"), 3);
    for (int day = 0; day < 40; ++day)
        saved(TestToday.addDays(day - 30), {line(cash, 1, 10), line(card, 1, -2.5), line(-1, 1, -7.5)});

    // Saves right after the opening, before the event loop ran once: each is counted once, on top
    // of the book as it was opened (31 days up to today, 9 after it).
    reopen();
    saved(TestToday, {line(cash, 1, 1000)});
    saved(TestToday.addDays(3), {line(card, 1, -40)});
    expectItem(cash, 1, 400 + 1000, 310 + 1000);
    expectItem(card, 1, -100 - 40, -77.5);
    expectInvariant();

    // A rebuild asked for while the build runs, and a delete: the same sums as the lines.
    reopen();
    LoadAcctObjBalance();
    const int late = saved(TestToday, {line(cash, 1, 5)});
    ASSERT_TRUE(TStdTransaction::CreateFromID(late)->Delete());
    expectItem(cash, 1, 1400, 1310);
    expectInvariant();

    // A waiting page is called back from the event loop once the cache is ready, never at once,
    // and never once it is gone.
    reopen();
    int calls = 0;
    bool readyWhenCalled = false;
    QObject receiver, gone;
    auto *leaving = new QObject;
    QEventLoop loop;
    WhenAcctObjBalanceReady(&receiver, [&] {
        ++calls;
        readyWhenCalled = AcctObjBalanceReady();
        loop.quit();
    });
    WhenAcctObjBalanceReady(leaving, [&] { ++calls; });
    delete leaving;
    EXPECT_EQ(calls, 0);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(readyWhenCalled);
    expectItem(cash, 1, 1400, 1310);

    // A book closed while its build runs leaves no cache and calls nobody.
    reopen();
    WhenAcctObjBalanceReady(&gone, [&] { ++calls; });
    fixture.book.CloseBook();
    EXPECT_EQ(AcctObjBalance(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
}

// A build begun before the book opens (at the program's start) is the opening's own when nothing was
// written to the book since it began; a book another program wrote to meanwhile is read again. A
// commit of the book's own connection that finds the book held by the early read ends that read.
TEST_F(BalanceTest, ABuildBegunAheadIsTheOpeningsOnlyForTheBookAsItBegan)
{
    const int cash = addAccount(QStringLiteral("现金"));
    saved(TestToday, {line(cash, 1, 100), line(-1, 1, -100)});
    const QString file = fixture.book.BookFile;
    int builds = 0;
    std::vector<std::function<void()>> keptBack;
    SetBalanceBuildRunner([&](std::function<void()> begin) {
        ++builds;
        keptBack.push_back(std::move(begin));
    });
    const auto beginAll = [&] {
        for (auto &begin : std::exchange(keptBack, {}))
            begin();
    };
    // The book opened again with a build begun ahead of it, Meanwhile run before the opening.
    const auto reopenAhead = [&](const std::function<void()> &meanwhile) {
        reopen([&] {
            PrepareAcctObjBalance(file);
            meanwhile();
            builds = 0;
        });
        beginAll();
    };

    reopenAhead([] {});
    EXPECT_EQ(builds, 0) << "the opening takes the early build over";
    expectItem(cash, 1, 100, 100);

    reopenAhead([&] {
        beginAll();
        writeLinesAsAnotherProgram(file, cash, 70000); // waits for the early read to let go
    });
    EXPECT_EQ(builds, 1) << "the opening builds its own";
    expectItem(cash, 1, 107, 107);
    expectInvariant();

    PrepareAcctObjBalance(file);
    ASSERT_EQ(keptBack.size(), 1u) << "the early read holds the book";
    saved(TestToday, {line(cash, 1, 3), line(-1, 1, -3)});
    EXPECT_FALSE(EndAcctObjBalancePreparation()) << "the save ended it";
    expectItem(cash, 1, 110, 110);
    expectInvariant();
    SetBalanceBuildRunner({});
}

namespace {

// The footer sums of a register over every date as the book's opening read them: what the cache
// gives once the opening's read of the footers has ended, none when it gives none.
std::optional<TInOutSums> keptFooters(int acct, int obj, const TDateRange &range = {AllBeginDate(), AllEndDate()})
{
    EXPECT_NE(AcctObjBalance(), nullptr); // the items in place
    QElapsedTimer waited;
    waited.start();
    while (AcctFooterSumsComing(acct) && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return AcctFooterSums(acct, obj, range);
}

void expectFooters(int acct, int obj, double in, double out)
{
    const std::optional<TInOutSums> sums = keptFooters(acct, obj);
    ASSERT_TRUE(sums) << acct << "," << obj;
    EXPECT_EQ(sums->In, Currency::fromDouble(in)) << acct << "," << obj;
    EXPECT_EQ(sums->Out, Currency::fromDouble(out)) << acct << "," << obj;
}

} // namespace

// The opening reads each register's footer sums beside the balances: a row's amount is its
// transaction's lines of the account in the object added up (a row of lines of both signs counts
// by its sum), lines outside every register's dates count nowhere. A save of an account sets its
// sums aside (its register then sums its own); another program's commit has them read again.
TEST_F(BalanceTest, TheOpeningReadsTheRegistersFooterSumsASaveOfTheAccountSetsThemAside)
{
    const int cash = addAccount(QStringLiteral("现金"));
    const int card = addAccount(QStringLiteral("信用卡"), 3);
    saved(TestToday, {line(cash, 1, 100), line(-1, 1, -100)});
    saved(TestToday.addDays(5), {line(cash, 1, -30), line(-1, 1, 30)});
    saved(TestToday, {line(cash, 1, 50), line(cash, 1, -20), line(-1, 1, -30)});
    saved(TestToday, {line(cash, 1, 10), line(cash, 2, -5), line(-1, 1, -5)});
    saved(QDate(1899, 12, 31), {line(cash, 1, 1000), line(-1, 1, -1000)});
    saved(TestToday, {line(card, 1, -12.5), line(-1, 1, 12.5)});
    const QString file = fixture.book.BookFile;

    reopen();
    expectFooters(cash, 1, 100 + 30 + 10, 30);
    expectFooters(cash, 2, 0, 5);
    expectFooters(card, 1, 0, 12.5);
    expectFooters(cash, 9, 0, 0); // an object without lines
    EXPECT_FALSE(keptFooters(cash, 1, {TestToday, AllEndDate()})) << "only the dates they were read over";
    EXPECT_FALSE(keptFooters(-1, 1)) << "no account";

    saved(TestToday, {line(card, 1, -1), line(-1, 1, 1)});
    EXPECT_FALSE(keptFooters(card, 1));
    expectFooters(cash, 1, 140, 30);
    saved(TestToday, {line(cash, 2, 1), line(-1, 2, -1)});
    EXPECT_FALSE(keptFooters(cash, 1)) << "any object of the account";

    writeLinesAsAnotherProgram(file, cash, -70000);
    EXPECT_TRUE(FollowOtherConnections());
    expectFooters(cash, 1, 140, 37);
    expectFooters(card, 1, 0, 13.5);
}

// A book written ahead of its file (a write-ahead log) has no footers read at its opening (a commit
// could come between the two reads); its balances are read as ever.
TEST_F(BalanceTest, ABookWrittenAheadOfItsFileHasItsFootersSummedByItsRegisters)
{
    const int cash = addAccount(QStringLiteral("现金"));
    saved(TestToday, {line(cash, 1, 100), line(-1, 1, -100)});
    const QString file = fixture.book.BookFile;
    reopen([&] {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    });
    expectItem(cash, 1, 100, 100);
    EXPECT_FALSE(keptFooters(cash, 1));
}

// The footers' read holds the book while it runs: a commit of the book's own connection that finds
// it there ends it and goes in at once; the accounts not read by then have their registers sum
// their own.
TEST_F(BalanceTest, ACommitThatFindsTheFootersReadHoldingTheBookEndsIt)
{
    const int cash = addAccount(QStringLiteral("现金"));
    const int card = addAccount(QStringLiteral("信用卡"), 3);
    saved(TestToday, {line(cash, 1, 100), line(-1, 1, -100)});
    std::vector<std::function<void()>> keptBack;
    SetFooterReadRunner([&](std::function<void()> begin) { keptBack.push_back(std::move(begin)); });
    const auto restore = qScopeGuard([] { SetFooterReadRunner({}); });
    reopen();
    expectItem(cash, 1, 100, 100);
    ASSERT_EQ(keptBack.size(), 1u) << "the footers' read holds the book, not begun";

    // Saved (a read left holding the book would have the save wait and then fail).
    saved(TestToday, {line(card, 1, -2), line(-1, 1, 2)});
    expectItem(card, 1, -2, -2);
    for (auto &begin : keptBack)
        begin(); // too late: nothing begins
    EXPECT_FALSE(keptFooters(cash, 1));
    EXPECT_FALSE(keptFooters(card, 1));
    expectInvariant();
}

TEST_F(BalanceTest, ThousandsOfSmallMovesComeBackToExactlyNothing)
{
    const int cash = addAccount(QStringLiteral("现金"));
    std::vector<Currency> moves;
    for (int i = 0; i < 2500; ++i)
        for (const Currency step : {Currency::fromRaw(1), Currency::fromDouble(0.1)})
            moves.insert(moves.end(), {step, -step});
    std::shuffle(moves.begin(), moves.end(), std::mt19937(7));
    const TDateTime today = Clock::todayValue();
    TAcctObjBalanceItem *last = nullptr;
    for (const Currency move : moves)
        last = AcctObjBalance()->UpdateBalance(cash, 1, today, move);
    EXPECT_EQ(last, nullptr);
    expectNoItem(cash, 1);
}

TEST_F(BalanceTest, APrivateCacheCountsUpToItsOwnDayOrReadsAGivenQuery)
{
    const int cash = addAccount(QStringLiteral("现金"));
    saved(TestToday.addDays(-5), {line(cash, 1, 10)});
    saved(TestToday.addDays(-1), {line(cash, 1, 20)});
    TAcctObjBalance atDate(TestToday.addDays(-3));
    atDate.LoadFromQuery();
    Clock::setFixed(QDateTime(TestToday.addDays(4), QTime(9, 0)));
    ASSERT_NE(atDate.FindItem(cash, 1), nullptr);
    EXPECT_EQ(atDate.FindItem(cash, 1)->TodaySum, Currency::fromInt(10));
    EXPECT_EQ(atDate.FindItem(cash, 1)->Total, Currency::fromInt(30));

    TLbQuery q;
    TAcctObjBalance given;
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select 3 as AcctID, 1 as TransObjectID, 50000 as LastSum, 'x' as Name")));
    given.LoadFromQuery(&q);
    ASSERT_NE(given.FindItem(3, 1), nullptr);
    EXPECT_EQ(given.FindItem(3, 1)->Total, Currency::fromInt(5));
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select 3 as AcctID, 1 as TransObjectID, 'x' as Name"))); // no total
    given.LoadFromQuery(&q);
    EXPECT_EQ(given.Count(), 0);
}

class FixedPrice : public IPriceLookup
{
public:
    double GetPrice(int, int) override { return 2; }
};

TEST_F(BalanceTest, AnAccountsValueIsItsQuantitiesAtTheirPrices)
{
    const int broker = addAccount(QStringLiteral("证券"), 8);
    const int priced = addSecurity(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    const int unpriced = addSecurity(QStringLiteral("600001"), QStringLiteral("邯郸钢铁"));
    ASSERT_TRUE(exec(QStringLiteral("insert into TBStdPrice (PriceDate, ObjectID, MessureObjectID, ObjectQuant, MessureQuant)"
                                    " values ('2024-06-01', ?, 1, 10000, 125000)"),
                     {priced}));
    PriceMemory()->Load(); // prices written behind the cache's back are read again
    saved(TestToday.addDays(-3), {line(broker, priced, 60, 0, 700)});
    saved(TestToday.addDays(2), {line(broker, priced, 40, 0, 500)});
    saved(TestToday.addDays(-3), {line(broker, unpriced, 10)});

    TAcctObjBalance &cache = *AcctObjBalance();
    EXPECT_DOUBLE_EQ(cache.GetAcctValue(broker, true), 100 * 12.5 + 10);
    EXPECT_DOUBLE_EQ(cache.GetAcctValue(broker, false), 60 * 12.5 + 10);
    EXPECT_EQ(cache.FindItem(broker, priced)->Cost, Currency::fromInt(1200));
    EXPECT_EQ(cache.FindItem(broker, priced)->GetObjName(), QStringLiteral("600000|浦发银行"));
    cache.RenameObject(priced, QStringLiteral("浦发"));
    EXPECT_EQ(cache.FindItem(broker, priced)->GetObjName(), QStringLiteral("浦发"));

    const int dollars = addAccount(QStringLiteral("美元"), 2, 2);
    // The template's rate of the dollar, then a newer one.
    EXPECT_NEAR(cache.ConvertToCurrency(dollars, 1, 100), 797, 1e-9); // no item: the account's own currency
    ASSERT_TRUE(exec(QStringLiteral("insert into TBStdPrice (PriceDate, ObjectID, MessureObjectID, ObjectQuant, MessureQuant)"
                                    " values ('2024-06-01', 2, 1, 10000, 71000)")));
    PriceMemory()->Load();
    EXPECT_NEAR(cache.ConvertToCurrency(dollars, 1, 100), 710, 1e-9);
    EXPECT_NEAR(cache.ConvertToCurrency(broker, 2, 710), 100, 1e-9); // the price read the other way
    EXPECT_DOUBLE_EQ(cache.ConvertToCurrency(9999, 1, 100), 100);     // no such account
    EXPECT_DOUBLE_EQ(cache.ConvertToCurrency(dollars, 1, 0), 0);

    FixedPrice fixed; // the price cache plugs in here
    SetPriceLookup(&fixed);
    EXPECT_DOUBLE_EQ(cache.GetAcctValue(broker, true), 2 * 110);
    SetPriceLookup(nullptr);
}

TEST_F(BalanceTest, HeldObjectsAreListedForAnInCondition)
{
    const int a = addAccount(QStringLiteral("甲")), b = addAccount(QStringLiteral("乙")), empty = addAccount(QStringLiteral("丙"));
    saved(TestToday, {line(a, 7, 1), line(a, 1, 2), line(b, 7, 3)});
    const QString ida = QString::number(a), idb = QString::number(b);
    const struct {
        QStringList accounts;
        const char *held;
    } cases[] = {
        {{ida, idb}, "-2,1,7,-1"},
        {{idb, QStringLiteral("x"), ida}, "-2,1,7,-1"},
        {{QString::number(empty)}, "-2,-1"},
        {{}, "-1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AcctObjBalance()->GetHeldObjectIDs(c.accounts), QLatin1String(c.held)) << c.accounts.join(u',').toStdString();
}

// Another program saves into the open book: the cache never moves for those saves, so it is built
// again (in the background) once the book's data version shows them, before it is read; the saves
// of the book's own connection never cause a build.
TEST_F(BalanceTest, SavesOfAnotherConnectionAreCountedBeforeTheCacheIsReadAgain)
{
    const int cash = addAccount(QStringLiteral("现金"));
    saved(TestToday, {line(cash, 1, 100), line(-1, 1, -100)});
    const quint64 epoch = AcctObjBalance()->Epoch();
    saved(TestToday, {line(cash, 1, 20), line(-1, 1, -20)});
    EXPECT_EQ(AcctObjBalance()->Epoch(), epoch) << "an own save moves the cache, it builds nothing";
    expectItem(cash, 1, 120, 120);

    writeLinesAsAnotherProgram(fixture.book.BookFile, cash, 5000000, 3);

    const int seen = ChangeCount();
    AcctObjBalanceReady(); // looks, and starts the build in the background
    EXPECT_GT(ChangeCount(), seen) << "the pages are told";
    expectItem(cash, 1, 120 + 1500, 120 + 1500);
    EXPECT_NE(AcctObjBalance()->Epoch(), epoch);
    expectInvariant();
    // Nothing more to follow: no further build.
    const quint64 rebuiltEpoch = AcctObjBalance()->Epoch();
    saved(TestToday, {line(cash, 1, 1), line(-1, 1, -1)});
    EXPECT_TRUE(AcctObjBalanceReady());
    EXPECT_EQ(AcctObjBalance()->Epoch(), rebuiltEpoch);
    expectItem(cash, 1, 1621, 1621);
}

namespace {

// Overwrites the first page of a table or index of a closed book with noise.
void damage(const QString &file, const char *name)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *q = nullptr;
    qint64 page = 0, size = 0;
    if (sqlite3_prepare_v2(db, "select rootpage, (select page_size from pragma_page_size) from sqlite_master where name=?",
                           -1, &q, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(q, 1, name, -1, SQLITE_STATIC);
        if (sqlite3_step(q) == SQLITE_ROW) {
            page = sqlite3_column_int64(q, 0);
            size = sqlite3_column_int64(q, 1);
        }
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
    ASSERT_GT(page, 1);
    QFile book(file);
    ASSERT_TRUE(book.open(QIODevice::ReadWrite));
    ASSERT_TRUE(book.seek((page - 1) * size));
    ASSERT_EQ(book.write(QByteArray(int(size), char(0x5a))), size);
}

} // namespace

// A book whose index of the lines is damaged: the balances are read from the lines themselves, and
// a save, which the damaged index refuses, says that the book is damaged.
TEST_F(BalanceTest, ADamagedIndexOfTheLinesStillGivesTheBalancesAndASaveNamesTheDamage)
{
    const int cash = addAccount(QStringLiteral("现金"));
    for (int day = 0; day < 5; ++day)
        saved(TestToday.addDays(-day), {line(cash, 1, 10), line(-1, 1, -10)});
    const QString file = fixture.book.BookFile;
    fixture.book.CloseBook();
    damage(file, "TBStatement_AcctObjDate");
    QString hash;
    ASSERT_EQ(fixture.book.CanOpenBook(file, hash), 0);
    EXPECT_FALSE(fixture.ui.takeBoxTexts().filter(QStringLiteral("可能已经损坏")).isEmpty());
    fixture.book.OpenBook(file, hash);
    ASSERT_NE(AcctObjBalance(), nullptr);
    expectItem(cash, 1, 50, 50);

    EXPECT_FALSE(transaction(TestToday, {line(cash, 1, 1), line(-1, 1, -1)})->Save());
    EXPECT_TRUE(SaveFailedText(SharedConnection()).contains(QStringLiteral("账簿文件已经损坏")))
        << SaveFailedText(SharedConnection()).toStdString();
    expectItem(cash, 1, 50, 50);
}

// A book whose lines cannot be read at all: no balance can be right, so saves are refused with that
// cause rather than taken into a book whose balances show nothing.
TEST_F(BalanceTest, ABookWhoseLinesCannotBeReadRefusesSavesWithTheCause)
{
    const int cash = addAccount(QStringLiteral("现金"));
    saved(TestToday, {line(cash, 1, 10), line(-1, 1, -10)});
    const QString file = fixture.book.BookFile;
    fixture.book.CloseBook();
    damage(file, "TBStatement");
    damage(file, "TBStatement_AcctObjDate");
    QString hash;
    ASSERT_EQ(fixture.book.CanOpenBook(file, hash), 0);
    fixture.book.OpenBook(file, hash);
    ASSERT_NE(AcctObjBalance(), nullptr);
    EXPECT_EQ(AcctObjBalance()->Count(), 0);
    const qint64 diaries = value(QStringLiteral("select count(*) as v from TBDiary"));
    {
        WriteScope scope;
        EXPECT_FALSE(TLbQuery().ExecSQL(QStringLiteral("insert into TBDiary (Content, TheDate) values ('x', '2024-06-15')"))
                     && scope.commit());
    }
    EXPECT_EQ(SaveFailedText(SharedConnection()), QString::fromUtf16(TAcctObjBalance::BalancesUnreadable));
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBDiary")), diaries);
}

TEST_F(BalanceTest, TheBuildReadsOnlyTheCoveringIndexOfTheLines)
{
    TLbQuery q;
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("explain query plan ") + AcctObjBalance()->BuildSQL, {TestToday}));
    QStringList plan;
    for (; !q.Eof(); q.Next())
        plan << q.FieldByName(QStringLiteral("detail"))->AsString();
    const QString text = plan.join(u'\n');
    EXPECT_TRUE(text.contains(QStringLiteral("USING COVERING INDEX TBStatement_AcctObjDate"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("SCAN s"))) << text.toStdString();
}

// ---- The invariant over a random sequence of saves, edits and deletes ----

class BalanceInvariantTest : public BalanceTest
{
protected:
    void SetUp() override
    {
        BalanceTest::SetUp();
        ASSERT_TRUE(exec(QStringLiteral("create trigger poison before insert on TBStatement when new.Amount = 7777770000"
                                        " begin select raise(abort, 'injected'); end")));
        accounts = {addAccount(QStringLiteral("现金")),       addAccount(QStringLiteral("活期"), 2),
                    addAccount(QStringLiteral("美元"), 2, 2), addAccount(QStringLiteral("证券"), 8),
                    addInsurance(QStringLiteral("意外险"), false), addInsurance(QStringLiteral("分红险"), true)};
        objects = {1, 2, addSecurity(QStringLiteral("600000"), QStringLiteral("浦发银行")),
                   addSecurity(QStringLiteral("000001"), QStringLiteral("平安银行"))};
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    Currency amount()
    {
        const int64_t scale = pick(3) == 0 ? 1 : pick(2) == 0 ? 1000 : 10000; // 0.0001, 0.1 or whole units
        return Currency::fromRaw(std::uniform_int_distribution<int64_t>(-5000, 5000)(rng) * scale);
    }
    int account() { return pick(12) == 0 ? (pick(2) ? 0 : 9999) : accounts[size_t(pick(int(accounts.size())))]; }
    int object() { return pick(15) == 0 ? 9999 : objects[size_t(pick(int(objects.size())))]; }
    QDate date() { return Clock::today().addDays(pick(40) - 30); }

    // The lines of one of the shapes the kinds write.
    std::vector<TStatementLine> lines()
    {
        const Currency a = amount();
        const int obj = object();
        switch (pick(4)) {
        case 0: // income or expense with its counter line
            return {{account(), 10, obj, a, {}, {}}, {-1, 10, obj, -a, {}, {}}};
        case 1: // transfer
            return {{account(), 0, obj, -a, {}, {}}, {account(), 0, obj, a, {}, {}}};
        case 2: // purchase of a holding with its cost, paid from an account
            return {{account(), 0, obj, a, a + amount(), {}}, {account(), 0, 1, -a, {}, a}};
        default: // adjustment
            return {{account(), 0, obj, a, amount(), {}}};
        }
    }
    std::unique_ptr<TStdTransaction> fresh(int store = tsLive)
    {
        return transaction(date(), lines(), store, pick(TStdTransaction::MaxTransType + 1));
    }
    int storedId()
    {
        TLbQuery q;
        std::vector<int> ids;
        q.OpenSQL(QStringLiteral("select ID from TBTransaction order by ID"));
        for (; !q.Eof(); q.Next())
            ids.push_back(q.FieldByName(QStringLiteral("ID"))->AsInteger());
        return ids.empty() ? 0 : ids[size_t(pick(int(ids.size())))];
    }
    void edit(TStdTransaction &t)
    {
        t.Lines.Clear();
        for (const TStatementLine &l : lines())
            t.Lines.Add(l);
        if (pick(2))
            t.TransDate = DateToDateTime(date());
    }
    static void poison(TStdTransaction &t)
    {
        TStatementLine bad{1, 0, 1, Currency::fromRaw(7777770000), {}, {}};
        if (t.Lines.Count() < 2)
            t.Lines.Add(bad);
        else
            t.Lines.Put(1, bad);
    }

    std::mt19937 rng{20240615};
    std::vector<int> accounts, objects;
};

TEST_F(BalanceInvariantTest, TheCacheIsTheSumOfTheLinesAfterEveryStep)
{
    for (int step = 0; step < 400; ++step) {
        const int op = pick(20);
        SCOPED_TRACE(::testing::Message() << "step " << step << " operation " << op);
        const PairSums before = fromLines();
        if (op < 7) {
            ASSERT_TRUE(fresh()->Save());
        } else if (op < 12) {
            if (auto t = TStdTransaction::CreateFromID(storedId())) {
                edit(*t);
                ASSERT_TRUE(t->Save());
            }
        } else if (op < 15) {
            if (auto t = TStdTransaction::CreateFromID(storedId())) {
                ASSERT_TRUE(t->Delete());
            }
        } else if (op < 17) {
            auto t = pick(2) ? TStdTransaction::CreateFromID(storedId()) : fresh();
            if (t) {
                edit(*t);
                poison(*t);
                ASSERT_FALSE(t->Save());
                ASSERT_EQ(fromLines(), before);
            }
        } else if (op == 17) {
            WriteScope scope;
            ASSERT_TRUE(fresh()->Save());
            if (auto t = TStdTransaction::CreateFromID(storedId())) {
                ASSERT_TRUE(t->Delete());
            }
            if (pick(2)) {
                ASSERT_TRUE(scope.commit());
            }
        } else if (op == 18) {
            ASSERT_TRUE(fresh(pick(2) ? tsArchived : tsPlanned)->Save());
        } else {
            Clock::setFixed(QDateTime(Clock::today().addDays(1), QTime(8, 0)));
        }
        const PairSums after = fromLines();
        ASSERT_EQ(held(*AcctObjBalance()), after);
        ASSERT_EQ(rebuilt(), after);
    }
    EXPECT_GT(value(QStringLiteral("select count(*) as v from TBTransaction")), 20);
}

} // namespace
