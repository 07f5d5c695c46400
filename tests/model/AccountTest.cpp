// The account base on real books: the factory, save rules, the delete and write-off cascades, the
// balance queries, and what every kind keeps through save, reload, write-off and delete.

#include "model/PriceMemory.h"
#include <functional>
#include <typeinfo>

#include "AcctTestSupport.h"
#include "model/AcctKinds.h"
#include "model/DebtAcct.h"
#include "model/DepositAcct.h"
#include "store/GbkText.h"

namespace {

// Every table with a column naming an account, and that column.
const std::vector<std::pair<QString, QString>> AcctColumns{
    {"TBStdAcct", "ID"},           {"TBAcctDetail", "AcctID"},     {"TBAcctState", "AcctID"},
    {"TBAcctRelation", "AcctID"},  {"TBAcctTransFee", "AcctID"},   {"TBCreditCardAcct", "AcctID"},
    {"TBDepositAcct", "AcctID"},   {"TBDebtAcct", "AcctID"},       {"TBDebtRate", "AcctID"},
    {"TBAssetAcct", "AcctID"},     {"TBSecurityAcct", "AcctID"},   {"TBInsure", "AcctID"},
    {"TBSchedule", "AcctID"},      {"TBStatement", "AcctID"},      {"TBOldStatement", "AcctID"},
    {"TBPlanStatement", "AcctID"}, {"TBTransaction", "AcctNo1"},   {"TBTransaction", "AcctNo2"},
    {"TBOldTransaction", "AcctNo1"}, {"TBPlanTransaction", "AcctNo1"},
};

} // namespace

// The helpers below count rows straight from the database, so the tests check what was stored
// rather than what the account objects remember.
class AccountTest : public AcctBookTest
{
protected:
    // Adds up the rows naming the account over every pair in AcctColumns. A transaction with the
    // account on both sides is counted twice, so the sum serves to prove that nothing is left (0),
    // not as an exact number of rows.
    static int RowsNaming(int acct)
    {
        // ObjectID names an account only for reminder types 1 and 2. Type 3 uses the same column
        // for a trade object, whose number may equal an account's.
        int n = Count(QStringLiteral("select ID from TBRemindSetting where RemindType in (1,2) and ObjectID=?"), {acct});
        for (const auto &[table, column] : AcctColumns)
            n += Count(QStringLiteral("select 1 from %1 where %2=?").arg(table, column), {acct});
        return n;
    }
    // Counts current lines only; planned and old statements live in tables of their own.
    static int LinesOf(int acct) { return Count(QStringLiteral("select ID from TBStatement where AcctID=?"), {acct}); }
};

// ---- save ----

TEST_F(AccountTest, SaveStoresOwnCapitalAccountAsNone)
{
    auto acct = SavedAcct<TSecurityAcct>(QStringLiteral("证券"));
    // The first save gives the account its ID, so it can point to itself only now and needs a
    // second save.
    acct->cacct = acct->ID;
    ASSERT_TRUE(acct->Save());
    // The reference is cleared in the object as well as in the row, so the two agree after the
    // save.
    EXPECT_EQ(acct->cacct, 0);
    EXPECT_EQ(Value(QStringLiteral("select CAcct as V from TBStdAcct where ID=?"), {acct->ID}), "0");
}

TEST_F(AccountTest, DuplicateNameWritesNothing)
{
    SavedAcct<TCashAcct>(QStringLiteral("Wallet"));
    const int accounts = Count(QStringLiteral("select ID from TBStdAcct"));
    // The variants differ from the stored name in case and in surrounding spaces, so both must be
    // ignored when names are compared.
    for (const char *name : {"Wallet", "wALLET", " Wallet "}) {
        // A different kind than the stored wallet: names are unique across kinds, and the card's
        // own table shows whether a refused save left a part behind.
        TCreditCardAcct card;
        card.Name = QString::fromUtf8(name);
        card.Limited = 5000;
        EXPECT_FALSE(card.Save()) << name;
        // A refused save must leave the ID at 0, or the object would look like a stored account.
        EXPECT_EQ(card.ID, 0);
        EXPECT_EQ(Count(QStringLiteral("select ID from TBStdAcct")), accounts);
        EXPECT_EQ(Count(QStringLiteral("select AcctID from TBCreditCardAcct")), 0);
        // Each account has one detail row and one state row, so both tables must still match the
        // number of accounts.
        EXPECT_EQ(Count(QStringLiteral("select AcctID from TBAcctDetail")), accounts);
        EXPECT_EQ(Count(QStringLiteral("select ID from TBAcctState")), accounts);
    }
    // The log holds GBK bytes and must be decoded before the search. The message quotes the name
    // as it was typed, not as it is stored.
    EXPECT_TRUE(gbk::decode(LogBytes()).contains(QStringLiteral("账户wALLET已存在！")));
}

TEST_F(AccountTest, RenamingToOwnNameAndCuttingLongNames)
{
    auto acct = SavedAcct<TCashAcct>(QStringLiteral("Purse"));
    EXPECT_TRUE(acct->Save()); // its own name is no duplicate
    // 49 ASCII bytes and a double-byte character across byte 50: the character goes.
    acct->Name = QString(49, QLatin1Char('a')) + QStringLiteral("中");
    ASSERT_TRUE(acct->Save());
    EXPECT_EQ(TStdAcct::GetNameByID(acct->ID), QString(49, QLatin1Char('a')));
}

// ---- factory ----

TEST_F(AccountTest, CreateFromIdGivesNoneOutsideTheKinds)
{
    auto cash = SavedAcct<TCashAcct>(QStringLiteral("现金"));
    // The book holds a single account, so this ID has no row.
    EXPECT_EQ(TStdAcct::CreateFromID(cash->ID + 100), nullptr);
    // The kinds run from 1 to 13; these are the nearest values outside on either side.
    for (int type : {0, 14}) {
        // The type is changed by SQL so that the row still exists and only its kind is out of
        // range.
        ASSERT_TRUE(Exec(QStringLiteral("update TBStdAcct set AcctType=? where ID=?"), {type, cash->ID}));
        EXPECT_EQ(TStdAcct::CreateFromID(cash->ID), nullptr) << type;
        EXPECT_EQ(TStdAcct::GetAcctTypeName(type), QString()) << type;
    }
    EXPECT_EQ(TStdAcct::GetAcctTypeName(1), QStringLiteral("现金账户"));
    EXPECT_EQ(TStdAcct::GetAcctTypeName(13), QStringLiteral("保险账户"));
}

// ---- every kind through its whole life ----

struct TKindCase {
    int AcctType;
    // Called inside the test, so each case gets a new object there and not when the suite is
    // registered.
    std::function<std::unique_ptr<TStdAcct>()> Make;
    // A pointer because type_info can't be copied; the object it points to lives as long as the
    // program.
    const std::type_info *Class;
    const char *KindTable; // "" for none
};

// The lambda needs no capture, since the class comes from the template argument. The number is
// given separately so that the test can compare it with what the constructor sets.
template <class Acct>
TKindCase KindCase(int type, const char *table = "")
{
    return {type, [] { return std::unique_ptr<TStdAcct>(new Acct); }, &typeid(Acct), table};
}

class AccountKindTest : public AccountTest, public ::testing::WithParamInterface<TKindCase>
{
};

// Each step works on what the one before stored: the account is reloaded through the factory
// before the write-off and again before the delete, so the data has to survive in the book and not
// just in memory.
TEST_P(AccountKindTest, CreateSaveReloadWriteOffDelete)
{
    const TKindCase &kind = GetParam();
    // This account must come through both cascades with its own income untouched.
    auto other = SavedAcct<TCurrentAcct>(QStringLiteral("其他账户"));
    const int otherIncome = AddIncome(other->ID, 300);

    std::unique_ptr<TStdAcct> acct = kind.Make();
    EXPECT_EQ(acct->AcctType, kind.AcctType);
    acct->Name = QStringLiteral("账户") + QString::number(kind.AcctType);
    acct->CurrType = 1;
    acct->Description = QStringLiteral("说明");
    acct->Detail().SetAcctNo(QStringLiteral("6222-01"));
    ASSERT_TRUE(acct->Save());
    // An empty table name starts with the terminating zero, so kinds without a table skip the
    // check.
    if (*kind.KindTable) {
        EXPECT_EQ(Count(QStringLiteral("select AcctID from %1 where AcctID=?").arg(QLatin1String(kind.KindTable)),
                        {acct->ID}),
                  1);
    }

    std::unique_ptr<TStdAcct> loaded = TStdAcct::CreateFromID(acct->ID);
    ASSERT_NE(loaded, nullptr);
    // Through a reference to a polymorphic class typeid gives the class of the actual object,
    // which here is the one the factory chose.
    const TStdAcct &reloaded = *loaded;
    EXPECT_EQ(typeid(reloaded), *kind.Class);
    EXPECT_TRUE(loaded->Loaded);
    EXPECT_EQ(loaded->Name, acct->Name);
    EXPECT_EQ(loaded->Description, QStringLiteral("说明"));
    EXPECT_EQ(loaded->Detail().AcctNo(), QStringLiteral("6222-01"));
    EXPECT_EQ(loaded->LoadAcctType(), kind.AcctType);

    AddIncome(loaded->ID, 100);
    const int transfer = AddTransfer(loaded->ID, other->ID, 40);
    ASSERT_TRUE(loaded->WriteOff());
    EXPECT_EQ(LinesOf(loaded->ID), 1); // its side of the transfer
    // The transfer also belongs to the other account, so the write-off keeps both of its lines,
    // while the account's own income goes.
    EXPECT_EQ(Count(QStringLiteral("select ID from TBStatement where TransID=?"), {transfer}), 2);
    // The ID at the end keeps the names of several written-off accounts distinct.
    EXPECT_EQ(TStdAcct::GetNameByID(loaded->ID), QStringLiteral("已注销账户 %1").arg(loaded->ID));

    std::unique_ptr<TStdAcct> writtenOff = TStdAcct::CreateFromID(loaded->ID);
    ASSERT_NE(writtenOff, nullptr);
    EXPECT_TRUE(writtenOff->IsWrittenOff());
    // Deleting goes further than writing off: the transfer that was kept now goes too, with the
    // other account's side.
    ASSERT_TRUE(writtenOff->Delete());
    EXPECT_EQ(RowsNaming(writtenOff->ID), 0);
    EXPECT_EQ(OrphanLines(), 0);
    EXPECT_EQ(Count(QStringLiteral("select ID from TBStatement where TransID=?"), {otherIncome}), 2);
    // Of the income and the transfer only the income line remains.
    EXPECT_EQ(LinesOf(other->ID), 1);
}

// The numbers also form the test names, Kind1 to Kind13, which have to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, AccountKindTest,
    ::testing::Values(KindCase<TCashAcct>(1), KindCase<TCurrentAcct>(2),
                      KindCase<TCreditCardAcct>(3, "TBCreditCardAcct"), KindCase<TCheckAcct>(4),
                      KindCase<TFixedDepositAcct>(5, "TBDepositAcct"), KindCase<TDebtAcct>(6, "TBDebtAcct"),
                      KindCase<TAssetAcct>(7, "TBAssetAcct"), KindCase<TSecurityAcct>(8, "TBSecurityAcct"),
                      KindCase<TNMarketDebtAcct>(9), KindCase<TOpenFundAcct>(10), KindCase<TPracAcct>(11),
                      KindCase<TExchangeAcct>(12), KindCase<TInsureAcct>(13, "TBInsure")),
    [](const ::testing::TestParamInfo<TKindCase> &info) { return "Kind" + std::to_string(info.param.AcctType); });

// ---- delete ----

TEST_F(AccountTest, DeleteRemovesEveryRowOfTheAccountAndNothingElse)
{
    RecordingAcctCaches caches;
    auto a = SavedAcct<TFixedDepositAcct>(QStringLiteral("A"));
    auto b = SavedAcct<TCashAcct>(QStringLiteral("B"));
    auto c = SavedAcct<TCashAcct>(QStringLiteral("C"));
    a->GroupIDs = {QStringLiteral("1")};
    ASSERT_TRUE(a->Save());
    // From here on A gets rows in the current, planned and old tables, and B and C get some that
    // must stay.
    AddIncome(a->ID, 100);
    const int transfer = AddTransfer(a->ID, b->ID, 50);
    const int cIncome = AddIncome(c->ID, 70);
    const int bToC = AddTransfer(b->ID, c->ID, 10);
    AddIncome(a->ID, 20, QDate(2005, 7, 1), QStringLiteral("Plan")); // planned, with its counter line
    AddTransfer(b->ID, a->ID, 5, QDate(2005, 7, 2), QStringLiteral("Plan"));
    AddIncome(a->ID, 30, QDate(2004, 1, 1), QStringLiteral("Old"));
    ASSERT_TRUE(Exec(QStringLiteral("insert into TBAcctTransFee (AcctID, Type) values (?, 1)"), {a->ID}));
    ASSERT_TRUE(Exec(QStringLiteral("insert into TBDebtRate (AcctID, TDate, Rate) values (?, '2005-01-01', 5)"), {a->ID}));
    ASSERT_TRUE(Exec(QStringLiteral("insert into TBRemindSetting (RemindType, ObjectID) values (1, ?)"), {a->ID}));
    ASSERT_TRUE(Exec(QStringLiteral("insert into TBRemindSetting (RemindType, ObjectID) values (3, ?)"), {a->ID}));
    // Taken after all the setup, so the difference at the end comes from the delete alone.
    const int changes = ChangeCount();

    auto loaded = TStdAcct::CreateFromID(a->ID);
    ASSERT_TRUE(loaded->Delete());

    EXPECT_EQ(RowsNaming(a->ID), 0);
    EXPECT_EQ(OrphanLines(), 0);
    // A transaction shared with B goes as a whole; leaving B's half would unbalance it.
    EXPECT_EQ(Count(QStringLiteral("select ID from TBTransaction where ID=?"), {transfer}), 0);
    EXPECT_EQ(LinesOf(b->ID), 1); // B keeps only its side of the transfer to C
    // Two lines each for C's income and the transfer from B to C.
    EXPECT_EQ(Count(QStringLiteral("select ID from TBStatement where TransID in (?, ?)"), {cIncome, bToC}), 4);
    // Both planned transactions involved A, one as first account and one as second, so none is
    // left.
    EXPECT_EQ(Count(QStringLiteral("select ID from TBPlanTransaction")), 0);
    // The price reminder of a trade object with the same number is not the account's.
    EXPECT_EQ(Count(QStringLiteral("select ID from TBRemindSetting where RemindType=3")), 1);
    // Several transactions went, yet there is a single rebuild and a single new change entry for
    // the whole delete.
    EXPECT_EQ(caches.Rebuilds, 1);
    EXPECT_EQ(caches.Removed, std::vector<int>{a->ID});
    EXPECT_EQ(ChangeCount(), changes + 1);
}

// An account that was never saved has no row to work on, so both calls must refuse and report
// false.
TEST_F(AccountTest, DeleteAndWriteOffNeedAStoredLoadedAccount)
{
    TCashAcct fresh;
    EXPECT_FALSE(fresh.Delete());
    EXPECT_FALSE(fresh.WriteOff());
}

// ---- write-off ----

TEST_F(AccountTest, WriteOffDropsOnlyTheAccountsOwnTransactions)
{
    RecordingAcctCaches caches;
    auto a = SavedAcct<TCashAcct>(QStringLiteral("A"));
    auto b = SavedAcct<TCashAcct>(QStringLiteral("B"));
    auto c = SavedAcct<TCashAcct>(QStringLiteral("C"));
    AddIncome(a->ID, 100);
    // Each line gives account, object and quantity. Both sides name A, so no other account has a
    // share in this transaction and it goes.
    AddTransaction({}, a->ID, a->ID, QDate(2005, 3, 3), {{a->ID, 1, -10}, {a->ID, 1, 10}}); // within A
    // The first account is 0, meaning none, so A still counts as the only owner although it stands
    // second.
    AddTransaction({}, 0, a->ID, QDate(2005, 3, 4), {{a->ID, 1, 5}, {-1, 1, -5}});         // A on the second side
    const int transfer = AddTransfer(a->ID, b->ID, 50);
    const int cIncome = AddIncome(c->ID, 70);
    // A line of account 0 elsewhere in the book is not this account's.
    const int stray = AddTransaction({}, c->ID, 0, QDate(2005, 3, 5), {{0, 1, 1}, {c->ID, 1, 1}});
    // Both account numbers are 0, so a condition that took 0 for a match would delete this one as
    // well.
    const int unset = AddTransaction({}, 0, 0, QDate(2005, 3, 6), {{0, 1, 2}});
    AddIncome(a->ID, 30, QDate(2004, 1, 1), QStringLiteral("Old"));

    auto loaded = TStdAcct::CreateFromID(a->ID);
    ASSERT_TRUE(loaded->WriteOff());

    // Only the transfer to B is left. ?1 is used twice but bound once.
    EXPECT_EQ(Count(QStringLiteral("select ID from TBTransaction where AcctNo1=?1 or AcctNo2=?1"), {a->ID}), 1);
    EXPECT_EQ(Count(QStringLiteral("select ID from TBStatement where TransID=?"), {transfer}), 2);
    // Two lines of C's income, two of the stray transaction and one of the unset one make 5.
    EXPECT_EQ(Count(QStringLiteral("select ID from TBStatement where TransID in (?, ?, ?)"), {cIncome, stray, unset}), 5);
    EXPECT_EQ(Count(QStringLiteral("select ID from TBTransaction where ID=?"), {unset}), 1);
    EXPECT_EQ(Count(QStringLiteral("select ID from TBOldStatement")), 0);
    EXPECT_EQ(OrphanLines(), 0);
    const QString stored = QStringLiteral("已注销账户 %1").arg(a->ID);
    EXPECT_EQ(TStdAcct::GetNameByID(a->ID), stored);
    EXPECT_EQ(loaded->Name, stored);
    // Asserted, because back() on an empty vector is undefined.
    ASSERT_FALSE(caches.Added.empty());
    EXPECT_TRUE(caches.Added.back().Hidden);
    // The cache gets the bare name, while the row and the object carry the ID behind it.
    EXPECT_EQ(caches.Added.back().Name, QStringLiteral("已注销账户"));
    EXPECT_EQ(caches.Rebuilds, 1);

    // Saved again (as the import does), it keeps its stored name and stays hidden.
    ASSERT_TRUE(loaded->Save());
    EXPECT_EQ(TStdAcct::GetNameByID(a->ID), stored);
    EXPECT_TRUE(caches.Added.back().Hidden);
}

// ---- balance queries ----

TEST_F(AccountTest, CashBalanceBeforeADateUsesTheCapitalAccount)
{
    auto cash = SavedAcct<TCashAcct>(QStringLiteral("资金"));
    TSecurityAcct stock;
    stock.Name = QStringLiteral("股票");
    // The security account keeps its cash in another account, and the cash balance is read from
    // there.
    stock.cacct = cash->ID;
    stock.CurrType = 1;
    ASSERT_TRUE(stock.Save());
    // With no transactions yet the balance is zero and the last date is null, not an error.
    EXPECT_EQ(stock.GetCashBalanceBefore(QDate(2005, 12, 31)), Currency());
    EXPECT_TRUE(stock.GetLastTransDate().isNull());

    AddIncome(cash->ID, 100, QDate(2005, 3, 1));
    AddIncome(cash->ID, 7, QDate(2005, 3, 10)); // on the date: not before it
    AddTransaction({}, cash->ID, 0, QDate(2005, 3, 2), {{cash->ID, 2, 99}, {-1, 2, -99}}); // another currency
    AddTransaction({}, stock.ID, 0, QDate(2005, 4, 1), {{stock.ID, 1, 5}, {-1, 1, -5}});
    // Of the four transactions only the first counts: 7 falls on the date itself, 99 is in object
    // 2, and the stock line is dated later.
    EXPECT_EQ(stock.GetCashBalanceBefore(QDate(2005, 3, 10)), Currency::fromInt(100));
    EXPECT_EQ(stock.GetLastTransDate(), QDate(2005, 4, 1));
}

TEST_F(AccountTest, IterBalanceSumsPerTransactionOverBothAccounts)
{
    auto cash = SavedAcct<TCashAcct>(QStringLiteral("资金"));
    TSecurityAcct stock;
    stock.Name = QStringLiteral("股票");
    stock.cacct = cash->ID;
    ASSERT_TRUE(stock.Save());
    const int first = AddIncome(cash->ID, 100, QDate(2005, 3, 1));
    // The account receives 10 of object 7 and its capital account pays 30 of object 1, all in one
    // transaction.
    const int second = AddTransaction({}, stock.ID, cash->ID, QDate(2005, 3, 2),
                                      {{stock.ID, 7, 10}, {cash->ID, 1, -30}});
    AddIncome(cash->ID, 1, QDate(2005, 4, 1)); // after the range

    TLbQuery q;
    // Asks for object 1 only. The first transaction lies on the start date and is included.
    ASSERT_TRUE(stock.OpenIterBalance(q, 1, QDate(2005, 3, 1), QDate(2005, 3, 31)));
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("TransID")->AsInteger(), first);
    EXPECT_EQ(q.FieldByName("inc")->AsCurrency(), Currency::fromInt(100));
    q.Next();
    EXPECT_EQ(q.FieldByName("TransID")->AsInteger(), second);
    // The 10 units of object 7 stay out of the sum, leaving -30. A negative sum appears as a
    // positive 30 in Exp and as zero in inc.
    EXPECT_EQ(q.FieldByName("IterBala")->AsCurrency(), Currency::fromInt(-30));
    EXPECT_EQ(q.FieldByName("Exp")->AsCurrency(), Currency::fromInt(30));
    EXPECT_EQ(q.FieldByName("inc")->AsCurrency(), Currency());
}

TEST_F(AccountTest, BalanceValuesEveryObjectInTheAccountCurrency)
{
    auto acct = SavedAcct<TSecurityAcct>(QStringLiteral("股票"));
    AddIncome(acct->ID, 50, QDate(2005, 3, 1));
    // The counter line of -100 belongs to -1, so the purchase leaves the account's own 50 in
    // currency as it was.
    AddTransaction({}, acct->ID, 0, QDate(2005, 7, 1), {{acct->ID, 7, 100}, {-1, 1, -100}});
    ASSERT_TRUE(Exec(QStringLiteral("insert into TBStdPrice (PriceDate, ObjectID, MessureObjectID, ObjectQuant, "
                                    "MessureQuant) values ('2005-01-01', 7, 1, 10000, 125000)")));
    PriceMemory()->Load(); // a price written behind the cache's back is read again
    // The price is 125000 / 10000 = 12.5 for each unit, so 100 units are worth 1250, on top of the
    // 50 in cash.
    EXPECT_EQ(acct->GetBalance(), Currency::fromInt(50 + 1250));
    // The price is already valid in June, but the units arrive on 1 July, so only the cash counts.
    EXPECT_EQ(acct->GetBalanceAt(QDate(2005, 6, 30)), Currency::fromInt(50));
}
