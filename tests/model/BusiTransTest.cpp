/*
 * Saves, loads and deletes transactions through TStdTransaction in the live, archived and planned
 * stores and checks what a save can move: the stored rows, the balance cache and the change
 * counter. The failure tests make SQLite refuse a line and expect these to be as before, also when
 * the save is nested in a wider WriteScope. The factory tests register classes per kind and ask
 * CreateFromID for them; that registry outlives a test and has to be cleared after it. The last
 * tests cover cutting the description and the rule for changing a date.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "ModelBook.h"
#include "store/ChangeCount.h"
#include "store/Exception.h"
#include "store/WriteScope.h"

namespace {

// ---- Stores ----

struct StoreCase {
    int store;
    bool updateTime;
    // Whether the header stores CategoryID, AcctNo1 and Sum1; where it does not, they read back as
    // zero although the object had them.
    bool summary;
    // Whether saves move the balance cache, which holds for the live store only.
    bool movesCache;
};

class TransactionStoreTest : public ModelBook, public ::testing::WithParamInterface<StoreCase>
{
};

// Runs one transaction through its life. It is the only one in its tables, so the counts at the
// end need no filter, and the change counter goes up by exactly one with each step that succeeds.
TEST_P(TransactionStoreTest, SaveReloadResaveAndDelete)
{
    const StoreCase c = GetParam();
    const QString header = TStdTransaction::HeaderTable(c.store);
    const QString lines = TStdTransaction::LineTable(c.store);
    const int acct = addAccount(QStringLiteral("现金"));
    const QDate day(2024, 5, 3);

    auto t = transaction(day, {line(acct, 1, -30, 10), line(-1, 1, 30, 10)}, c.store, 2);
    t->Description = QStringLiteral("午饭");
    t->FIID = QStringLiteral("BANK-0001");
    // More digits than are kept: the price comes back with four decimals as 12.3457, the fee of
    // 1.235 as 1.24.
    t->Price = 12.34567;
    t->Commission = Currency::fromDouble(5);
    t->TotalFee = Currency::fromDouble(1.235);
    t->PersonID = 3;
    t->Category.CategoryID = 10;
    t->AcctNo1 = acct;
    t->AssetID1 = 1;
    t->Sum1 = Currency::fromDouble(-30);
    int changes = ChangeCount();
    ASSERT_TRUE(t->Save());
    EXPECT_EQ(ChangeCount(), ++changes);
    const int id = t->ID;
    ASSERT_GT(id, 0);

    EXPECT_EQ(value(QStringLiteral("select count(*) as v from %1 where TransID=?").arg(lines), {id}), 2);
    if (c.updateTime) {
        EXPECT_EQ(TLbQuery().GetSQLValue(QStringLiteral("select UpdateTime from %1 where ID=?").arg(header),
                                         QStringLiteral("UpdateTime"), {id}),
                  QStringLiteral("2024-06-15 10:30:00"));
    }
    EXPECT_EQ(value(QStringLiteral("select AcctNo1 as v from %1 where ID=?").arg(header), {id}), c.summary ? acct : 0);
    EXPECT_EQ(value(QStringLiteral("select CategoryID as v from %1 where ID=?").arg(header), {id}), c.summary ? 10 : 0);
    TAcctObjBalanceItem *item = AcctObjBalance()->FindItem(acct, 1);
    ASSERT_EQ(item != nullptr, c.movesCache);
    if (item) {
        EXPECT_EQ(item->Total, Currency::fromInt(-30));
    }

    auto loaded = TStdTransaction::CreateFromID(id, c.store);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->Loaded);
    EXPECT_EQ(loaded->Category.TransType, 2);
    EXPECT_EQ(loaded->Description, QStringLiteral("午饭"));
    EXPECT_EQ(loaded->FIID, QStringLiteral("BANK-0001"));
    EXPECT_DOUBLE_EQ(loaded->Price, 12.3457);
    EXPECT_EQ(loaded->Commission, Currency::fromInt(5));
    EXPECT_EQ(loaded->TotalFee, Currency::fromDouble(1.24));
    EXPECT_EQ(loaded->PersonID, 3);
    EXPECT_EQ(DateTimeToDate(loaded->TransDate), day);
    EXPECT_EQ(loaded->UpdateTime != 0, c.updateTime);
    EXPECT_EQ(loaded->AcctNo1, c.summary ? acct : 0);
    EXPECT_EQ(loaded->Sum1, c.summary ? Currency::fromInt(-30) : Currency());
    ASSERT_EQ(loaded->Lines.Count(), 2);
    EXPECT_EQ(loaded->Lines[0].AcctID, acct);
    EXPECT_EQ(loaded->Lines[1].Amount, Currency::fromInt(30));

    // A resave of the loaded object replaces the lines and keeps what it did not change.
    loaded->Lines.Put(0, line(acct, 1, -50, 10));
    loaded->Lines.Put(1, line(-1, 1, 50, 10));
    ASSERT_TRUE(loaded->Save());
    EXPECT_EQ(ChangeCount(), ++changes);
    EXPECT_EQ(loaded->ID, id);
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from %1 where TransID=?").arg(lines), {id}), 2);
    // Raw units are ten-thousandths, so -50 is -500000. With the former line left in place the sum
    // would be -800000.
    EXPECT_EQ(value(QStringLiteral("select sum(Amount) as v from %1 where AcctID=?").arg(lines), {acct}), -500000);
    EXPECT_EQ(TLbQuery().GetSQLValue(QStringLiteral("select FIID from %1 where ID=?").arg(header), QStringLiteral("FIID"),
                                     {id}),
              QStringLiteral("BANK-0001"));
    if (c.movesCache) {
        // The resave has to take back the former -30 before it adds -50; adding alone would give
        // -80.
        EXPECT_EQ(AcctObjBalance()->FindItem(acct, 1)->Total, Currency::fromInt(-50));
    }

    ASSERT_TRUE(loaded->Delete());
    EXPECT_EQ(ChangeCount(), ++changes);
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from %1").arg(header)), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from %1").arg(lines)), 0);
    EXPECT_EQ(AcctObjBalance()->FindItem(acct, 1), nullptr);
    EXPECT_FALSE(loaded->Delete()); // nothing left to delete
    EXPECT_EQ(ChangeCount(), changes);
}

INSTANTIATE_TEST_SUITE_P(Stores, TransactionStoreTest,
                         ::testing::Values(StoreCase{tsLive, true, true, true}, StoreCase{tsArchived, true, false, false},
                                           StoreCase{tsPlanned, false, false, false}));

TEST_F(ModelBook, TheStoreIsKnownByItsTableNamesWhateverTheirCase)
{
    TStdTransaction t(7);
    // Store 7 does not exist: the object gets no table names, and its save is refused.
    EXPECT_TRUE(t.TransTable.isEmpty());
    EXPECT_FALSE(t.Save());
    t.SetStore(tsPlanned);
    t.TransTable = QStringLiteral("TBPLANTRANSACTION");
    EXPECT_FALSE(t.HasUpdateTime());
    t.SetStore(9); // ignored
    EXPECT_EQ(t.StatementTable, QStringLiteral("TBPlanStatement"));
    t.TransTable = QStringLiteral("tbtransaction");
    t.StatementTable = QStringLiteral("TBSTATEMENT");
    EXPECT_TRUE(t.HasSummary());
    EXPECT_TRUE(t.IsLiveStore());
}

// ---- All or nothing ----

// Makes every insert of a line with this amount fail.
constexpr qint64 PoisonRaw = 7777770000;

class FailingSaveTest : public ModelBook
{
protected:
    void SetUp() override
    {
        ModelBook::SetUp();
        // In SQLite, raise(abort) undoes the refused insert alone and leaves the transaction open
        // with its earlier changes, so it is up to the saving code to roll them back.
        ASSERT_TRUE(exec(QStringLiteral("create trigger poison before insert on TBStatement when new.Amount = %1"
                                        " begin select raise(abort, 'injected'); end")
                             .arg(PoisonRaw)));
        acct = addAccount(QStringLiteral("活期"), 2);
    }
    struct Snapshot {
        qint64 headers, lines, lineSum;
        QString description;
        Currency total;
        int changes;
        bool operator==(const Snapshot &) const = default;
    };
    Snapshot snapshot()
    {
        // A pair without an entry counts as a zero balance, so a test may start on an account with
        // no lines.
        const TAcctObjBalanceItem *item = AcctObjBalance()->FindItem(acct, 1);
        return {value(QStringLiteral("select count(*) as v from TBTransaction")),
                value(QStringLiteral("select count(*) as v from TBStatement")),
                value(QStringLiteral("select coalesce(sum(Amount), 0) as v from TBStatement")),
                TLbQuery().GetSQLValue(QStringLiteral("select group_concat(Description) as d from TBTransaction"),
                                       QStringLiteral("d")),
                item ? item->Total : Currency(),
                ChangeCount()};
    }
    static TStatementLine poison(int acct) { return {acct, 0, 1, Currency::fromRaw(PoisonRaw), {}, {}}; }

    int acct = 0;
};

TEST_F(FailingSaveTest, AFailedSecondLineLeavesBookCacheAndCounterAsTheyWere)
{
    const int stored = saved(QDate(2024, 6, 1), {line(acct, 1, 100), line(-1, 1, -100)});
    const Snapshot before = snapshot();

    // The first line is good and only the second is refused, so a part of the save that did
    // succeed has to be rolled back.
    auto fresh = transaction(QDate(2024, 6, 2), {line(acct, 1, 20), poison(-1)});
    fresh->Description = QStringLiteral("新");
    EXPECT_FALSE(fresh->Save());
    EXPECT_EQ(fresh->ID, 0);
    EXPECT_EQ(snapshot(), before);

    auto edited = TStdTransaction::CreateFromID(stored);
    ASSERT_TRUE(edited);
    edited->Description = QStringLiteral("改");
    // An edit replaces stored lines, so here the removal of the former two has to be undone as
    // well.
    edited->Lines.Clear();
    edited->Lines.Add(line(acct, 1, 40));
    edited->Lines.Add(poison(-1));
    EXPECT_FALSE(edited->Save());
    EXPECT_EQ(edited->ID, stored);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(log().contains(QStringLiteral("injected")));
}

// A kind whose own step after the base save fails, as a save that also writes an account does.
class TFailsAfterBase : public TStdTransaction
{
public:
    bool Save() override
    {
        // Opened before the base save, so that what the base save writes stays pending until this
        // scope commits.
        WriteScope scope;
        // The base save gives a new object its ID before the outcome is known. If the whole is
        // rolled back, that ID names no row, so the former one is restored.
        const int formerId = ID;
        if (!TStdTransaction::Save())
            return false;
        // Read while the scope is still open: an entry here would mean that the cache moved ahead
        // of the commit.
        movedInside = AcctObjBalance()->FindItem(Lines[0].AcctID, Lines[0].TransObjectID) != nullptr;
        if (failOwnStep)
            scope.fail();
        if (scope.commit())
            return true;
        ID = formerId;
        return false;
    }
    bool failOwnStep = true;
    // Starts as true so that a save that ends before the check cannot pass for one that made it.
    bool movedInside = true;
};

TEST_F(FailingSaveTest, AFailureInAnEnclosingScopeRollsBackTheBaseSaveAndItsMoves)
{
    const Snapshot before = snapshot();
    TFailsAfterBase t;
    t.TransDate = DateToDateTime(QDate(2024, 6, 2));
    t.Lines.Add(line(acct, 1, 20));
    EXPECT_FALSE(t.Save());
    EXPECT_FALSE(t.movedInside); // the cache moves wait for the outermost commit
    EXPECT_EQ(t.ID, 0);
    EXPECT_EQ(snapshot(), before);

    t.failOwnStep = false;
    ASSERT_TRUE(t.Save());
    EXPECT_FALSE(t.movedInside);
    EXPECT_EQ(AcctObjBalance()->FindItem(acct, 1)->Total, Currency::fromInt(20));
    // The base save and the save around it count as one change, so the counter moves once.
    EXPECT_EQ(ChangeCount(), before.changes + 1);
}

// ---- The factory ----

class TTestTransfer : public TStdTransaction
{
public:
    using TStdTransaction::TStdTransaction;
};

class TThrowingLoad : public TStdTransaction
{
public:
    using TStdTransaction::TStdTransaction;
    // The base load runs first and the exception comes after it, so the factory has to catch it
    // and drop an object that is already filled.
    bool Load(int id) override
    {
        TStdTransaction::Load(id);
        throw Exception(QStringLiteral("装载失败"));
    }
};

class FactoryTest : public ModelBook
{
protected:
    void TearDown() override
    {
        // A null maker removes the entry. Without this, later tests would get the classes
        // registered here for kinds 4 and 9.
        for (int kind = 0; kind <= TStdTransaction::MaxTransType; ++kind)
            RegisterTransKind(kind, nullptr);
        ModelBook::TearDown();
    }
    // Inserted by SQL and without lines, so that a kind such as 53 or -1 can be stored without
    // going through a transaction class.
    static int header(int transType, int store = tsLive)
    {
        return newId(TStdTransaction::HeaderTable(store),
                     {{QStringLiteral("TransType"), transType}, {QStringLiteral("TDate"), QStringLiteral("2024-01-02")}});
    }
    static int records() { return int(log().count(QStringLiteral("错误信息："))); }
};

TEST_F(FactoryTest, TheKindChoosesTheClassOrNone)
{
    RegisterTransKind(4, [](int store) { return std::make_unique<TTestTransfer>(store); });
    RegisterTransKind(9, [](int store) { return std::make_unique<TThrowingLoad>(store); });
    const int acct = addAccount(QStringLiteral("现金"));
    auto plain = transaction(QDate(2024, 1, 2), {line(acct, 1, 8)}, tsLive, 7);
    ASSERT_TRUE(plain->Save());
    auto planned = transaction(QDate(2024, 1, 2), {line(acct, 1, 8)}, tsPlanned, 4);
    ASSERT_TRUE(planned->Save());

    struct Row {
        const char *what;
        int id;
        int store;
        bool found;
        const std::type_info *type;
        int newRecords;
        const char *logged;
    };
    // The headers are stored while the table is built, before the first record count. A kind
    // without a class of its own gives the base class; kinds 53 and -1 give nothing and log
    // nothing, while a missing ID and a failed load log one record each.
    const Row rows[] = {
        {"a kind without its own class", plain->ID, tsLive, true, &typeid(TStdTransaction), 0, ""},
        {"a registered kind", header(4), tsLive, true, &typeid(TTestTransfer), 0, ""},
        {"the planned store", planned->ID, tsPlanned, true, &typeid(TTestTransfer), 0, ""},
        {"kind 53", header(53), tsLive, false, nullptr, 0, ""},
        {"a negative kind", header(-1), tsLive, false, nullptr, 0, ""},
        {"a missing id", 999, tsLive, false, nullptr, 1, "该交易ID不存在"},
        {"a live id asked of the planned store", header(1), tsPlanned, false, nullptr, 1, "该交易ID不存在"},
        {"a load that raises", header(9), tsLive, false, nullptr, 1, "装载失败"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // The log keeps growing, and two rows expect the same message, so the difference in count
        // is what ties a record to its row.
        const int before = records();
        const auto t = TStdTransaction::CreateFromID(row.id, row.store);
        ASSERT_EQ(t != nullptr, row.found);
        EXPECT_EQ(records() - before, row.newRecords);
        if (*row.logged) {
            EXPECT_TRUE(log().contains(QString::fromUtf8(row.logged)));
        }
        if (!t)
            continue;
        EXPECT_EQ(typeid(*t), *row.type);
        EXPECT_TRUE(t->Loaded);
        EXPECT_EQ(t->ID, row.id);
    }
    EXPECT_EQ(TStdTransaction::CreateFromID(plain->ID)->Lines.Count(), 1);
}

TEST_F(ModelBook, AFailedLoadLeavesANewObjectThatCannotOverwriteTheStoredOne)
{
    const int acct = addAccount(QStringLiteral("现金"));
    const int stored = saved(QDate(2024, 3, 1), {line(acct, 1, 60), line(-1, 1, -60)});
    TStdTransaction t;
    ASSERT_TRUE(t.Load(stored));

    ASSERT_TRUE(exec(QStringLiteral("alter table TBStatement rename to TBStatementAway")));
    EXPECT_FALSE(t.Load(stored)); // the header reads, the lines do not
    ASSERT_TRUE(exec(QStringLiteral("alter table TBStatementAway rename to TBStatement")));
    EXPECT_FALSE(t.Loaded);
    // With ID 0 the save below inserts a new transaction. Had the object kept the ID with no
    // lines, the save would have replaced the two stored lines with nothing.
    EXPECT_EQ(t.ID, 0);
    EXPECT_EQ(t.Lines.Count(), 0);

    ASSERT_TRUE(t.Save());
    EXPECT_NE(t.ID, stored);
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBStatement where TransID=?"), {stored}), 2);
    EXPECT_EQ(AcctObjBalance()->FindItem(acct, 1)->Total, Currency::fromInt(60));
}

// ---- Cuts and the date rule ----

TEST_F(ModelBook, TheDescriptionIsCutToOneHundredBytesWithoutSplittingACharacter)
{
    // The Chinese character takes two bytes here. One letter and 49 of them make 99 bytes, and a
    // fiftieth would need 101, so the cut stops at 99; plain letters fill all 100.
    const struct {
        QString given, stored;
    } cases[] = {
        {QStringLiteral("a") + QString(74, QChar(0x4E2D)), QStringLiteral("a") + QString(49, QChar(0x4E2D))},
        {QString(150, QLatin1Char('x')), QString(100, QLatin1Char('x'))},
        {QString(99, QLatin1Char('y')) + QChar(0x4E2D), QString(99, QLatin1Char('y'))},
    };
    for (const auto &c : cases) {
        auto t = transaction(TestToday, {});
        t->Description = c.given;
        ASSERT_TRUE(t->Save());
        EXPECT_EQ(TStdTransaction::CreateFromID(t->ID)->Description, c.stored);
    }
}

TEST_F(ModelBook, AStoredTransactionKeepsItsDateForAChangeOfLessThanADay)
{
    const TDateTime day = DateToDateTime(QDate(2024, 2, 10));
    TStdTransaction t;
    t.SetTransDate(day + 0.5); // a new transaction takes any date
    EXPECT_EQ(t.TransDate, day + 0.5);
    ASSERT_TRUE(t.Save());
    EXPECT_EQ(t.TransDate, day); // saved as the day
    for (const double change : {0.5, -0.9, 0.999}) {
        t.SetTransDate(day + change);
        EXPECT_EQ(t.TransDate, day);
    }
    t.SetTransDate(day + 1);
    EXPECT_EQ(t.TransDate, day + 1);
    // The distance is measured from the date held now: from day + 1 this is 1.25 days and is
    // taken, while from day itself it would be 0.25 and ignored.
    t.SetTransDate(day - 0.25);
    EXPECT_EQ(t.TransDate, day - 0.25);
}

} // namespace
