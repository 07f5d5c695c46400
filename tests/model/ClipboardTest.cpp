// The transaction clipboard: where a copy may go, what a paste stores, and that a failed paste leaves
// neither the book nor the held copy half changed.

#include "CashBook.h"
#include "model/AcctBalaAdjust.h"
#include "model/Cashwithdraw.h"
#include "model/ClipBoardRecord.h"
#include "model/IncExp.h"
#include "model/Reconcile.h"
#include "model/Split.h"
#include "model/Xfer.h"

namespace {

// Account type numbers in the form the clipboard calls expect; the currency is passed separately.
constexpr int Cash = 1, Current = 2, Credit = 3, Deposit = 5, Exchange = 12;

// Gives each test a fresh set of accounts and its own empty clipboard. The tests store a
// transaction, copy it from one account, paste it into another, and compare the stored lines with
// the source lines after swapping the account.
class ClipboardTest : public CashBook
{
protected:
    void SetUp() override
    {
        CashBook::SetUp();
        A = newAccount<TCashAcct>(QStringLiteral("现金"));
        B = newAccount<TCurrentAcct>(QStringLiteral("活期"));
        C = newAccount<TCashAcct>(QStringLiteral("零钱"));
        D = newAccount<TCreditCardAcct>(QStringLiteral("信用卡"));
        // The two exchange accounts use currencies 2 and 4, so a paste between them can require
        // the money to change currency.
        X = newAccount<TExchangeAcct>(QStringLiteral("美元外汇"), 2);
        Y = newAccount<TExchangeAcct>(QStringLiteral("欧元外汇"), 4);
        F1 = newDeposit(QStringLiteral("定期一"), QDate(2024, 1, 10), 12);
        F2 = newDeposit(QStringLiteral("定期二"), QDate(2024, 2, 10), 12);
        meal = newCategory(QStringLiteral("餐饮"), 2);
    }

    // A failed Save is recorded but does not stop the test, so the returned ID is meaningful only
    // if Save succeeded.
    template <typename T>
    static int save(T &t)
    {
        t.TransDate = DateToDateTime(QDate(2024, 5, 20));
        EXPECT_TRUE(t.Save());
        return t.ID;
    }
    int expense(int acct, double amount)
    {
        TIncExp t;
        t.SetAcct(acct);
        t.SetCategory(meal);
        t.SetAmount(Money(amount));
        return save(t);
    }
    int transfer(int out, int in, double amount)
    {
        TCashXfer t;
        t.SetOutAcct(out);
        t.SetInAcct(in);
        t.SetCurrency(1);
        t.SetAmount(Money(amount));
        return save(t);
    }
    // The new transaction a successful paste stored.
    static int lastTransaction() { return int(value(QStringLiteral("select max(ID) as v from TBTransaction"))); }
    // The lines with one account replaced; with a currency, the money of every line in it.
    static std::vector<TLineRow> withAccount(std::vector<TLineRow> lines, int from, int to, int currency = 0)
    {
        // The vector is passed by value and changed through references, so the caller's source
        // lines stay intact for later comparisons. Amounts are left alone: changing the currency
        // converts nothing.
        for (auto &[acct, category, object, amount] : lines) {
            if (acct == from)
                acct = to;
            if (currency != 0)
                object = currency;
        }
        return lines;
    }

    TClipBoardRecord clipboard;
    int A = 0, B = 0, C = 0, D = 0, X = 0, Y = 0, F1 = 0, F2 = 0, meal = 0;
};

// One row of the permission table: what the copy was declared to come from, where it should go,
// and the expected answer.
struct TPasteRule {
    int sourceType;
    int sourceCurrency;
    int targetType;
    int targetCurrency;
    bool allowed;
};

TEST_F(ClipboardTest, CanPasteBetweenKindsAndCurrencies)
{
    EXPECT_FALSE(clipboard.CanPaste(Cash, 1)); // nothing copied
    const int id = expense(A, 10);
    const TPasteRule rules[] = {
        {Cash, 1, Current, 1, true},    {Cash, 1, Credit, 1, true},       {Credit, 1, Cash, 1, true},
        {Cash, 1, Cash, 1, true},       {Cash, 1, Deposit, 1, false},     {Deposit, 1, Deposit, 1, true},
        {Current, 1, Current, 2, false}, {Exchange, 2, Exchange, 4, true}, {Exchange, 2, Cash, 4, false},
        {Cash, 2, Exchange, 1, false},
    };
    for (const TPasteRule &r : rules) {
        // The same cash expense is copied again for each row under a different declared type and
        // currency. CanPaste therefore has to judge by what CopyRecord was told, not by the real
        // account A.
        ASSERT_TRUE(clipboard.CopyRecord(r.sourceType, A, 2, r.sourceCurrency, id));
        EXPECT_EQ(clipboard.CanPaste(r.targetType, r.targetCurrency), r.allowed)
            << r.sourceType << "/" << r.sourceCurrency << " -> " << r.targetType << "/" << r.targetCurrency;
    }
    // A refused paste writes nothing.
    const auto rows = liveRows();
    EXPECT_FALSE(clipboard.PasteRecord(Deposit, F1, 1));
    EXPECT_EQ(liveRows(), rows);

    // A copy of a missing transaction holds nothing.
    EXPECT_FALSE(clipboard.CopyRecord(Cash, A, 2, 1, 9999));
    EXPECT_EQ(clipboard.Transaction(), nullptr);
    EXPECT_FALSE(clipboard.CanPaste(Cash, 1));
}

TEST_F(ClipboardTest, ATransferKeepsItsOtherSideFromPasteToPaste)
{
    const int id = transfer(A, B, 300);
    const std::vector<TLineRow> source = storedLines(id);

    ASSERT_TRUE(clipboard.CopyRecord(Cash, A, 4, 1, id));
    ASSERT_TRUE(clipboard.PasteRecord(Cash, C, 1));
    EXPECT_EQ(storedLines(lastTransaction()), withAccount(source, A, C));
    // The second paste uses the same held copy. Had the first paste left C as the account to
    // replace, this one would look for the wrong side; the result must be D to B, the same as a
    // first paste from A.
    ASSERT_TRUE(clipboard.PasteRecord(Credit, D, 1));
    EXPECT_EQ(storedLines(lastTransaction()), withAccount(source, A, D));
    EXPECT_EQ(storedLines(id), source);
    expectCacheMatchesBook();

    // Copied in the receiving account, the sending side stays.
    ASSERT_TRUE(clipboard.CopyRecord(Current, B, 4, 1, id));
    ASSERT_TRUE(clipboard.PasteRecord(Cash, C, 1));
    EXPECT_EQ(storedLines(lastTransaction()), withAccount(source, B, C));
    expectCacheMatchesBook();
}

// A transfer A→B copied in A and pasted into B would move money from B to B: refused, nothing stored,
// and the copy still pastes into a third account afterwards.
TEST_F(ClipboardTest, ATransferIsNotPastedIntoItsOtherSide)
{
    const int id = transfer(A, B, 300);
    const std::vector<TLineRow> source = storedLines(id);
    ASSERT_TRUE(clipboard.CopyRecord(Cash, A, 4, 1, id));
    // CanPaste knows only types and currencies, so it still says yes to B's type. CanPasteInto
    // also receives the account and can see that B is already the other side.
    EXPECT_TRUE(clipboard.CanPaste(Current, 1));
    EXPECT_FALSE(clipboard.CanPasteInto(Current, B, 1));
    EXPECT_TRUE(clipboard.CanPasteInto(Cash, C, 1));
    const auto rows = liveRows();
    EXPECT_FALSE(clipboard.PasteRecord(Current, B, 1));
    EXPECT_EQ(liveRows(), rows);
    ASSERT_TRUE(clipboard.PasteRecord(Cash, C, 1));
    EXPECT_EQ(storedLines(lastTransaction()), withAccount(source, A, C));

    // Copied in B, the paste into A is refused the same way.
    ASSERT_TRUE(clipboard.CopyRecord(Current, B, 4, 1, id));
    EXPECT_FALSE(clipboard.CanPasteInto(Cash, A, 1));
    // PasteRecord refuses on its own, so a caller that skips CanPasteInto still cannot store a
    // transfer from an account to itself.
    EXPECT_FALSE(clipboard.PasteRecord(Cash, A, 1));
}

TEST_F(ClipboardTest, APasteStoresTheSameLinesWithTheAccountReplaced)
{
    // store is a function, not a ready ID, so each transaction is created inside the loop just
    // before it is copied, after the earlier cases have made their pastes.
    struct TPasteCase {
        const char *name;
        int sourceType, source, targetType, target;
        int currency; // the currency the pasted account's lines take; 0 keeps them
        std::function<int()> store;
    };
    const TPasteCase cases[] = {
        {"expense", Cash, A, Current, B, 0, [&] { return expense(A, 20); }},
        {"income of another currency", Exchange, X, Exchange, Y, 4,
         [&] {
             // Pasting from X to Y turns currency 2 into 4 on the stored lines while the amount
             // stays 6, as no rate is applied.
             TIncExp t;
             t.SetAcct(X);
             t.SetCategory(3);
             t.SetAmount(Money(6));
             return save(t);
         }},
        {"split", Cash, A, Cash, C, 0,
         [&] {
             TSplit t;
             t.SetAcct(A);
             t.Items = {{meal, Money(-30)}, {3, Money(5)}};
             return save(t);
         }},
        {"investment fee", Cash, A, Credit, D, 0,
         [&] {
             TInvestFee t;
             t.SetAcct(A);
             t.SetAmount(Money(8));
             return save(t);
         }},
        {"reconciliation", Cash, A, Cash, C, 0,
         [&] {
             TReconcile t;
             t.AcctID = A;
             t.CurrencyID = 1;
             t.Amount = Money(12);
             return save(t);
         }},
        {"opening balance", Current, B, Cash, A, 0,
         [&] {
             TCashAdjust t;
             t.SetAcct(B);
             t.ObjectID = 1;
             t.SetAmount(Money(500));
             return save(t);
         }},
        {"currency exchange", Exchange, X, Exchange, Y, 0,
         [&] {
             // Both currencies of the exchange must survive: 100 of currency 2 against 797 of
             // currency 1. The case therefore keeps the currencies, although Y was created with
             // currency 4.
             TCurrExchange t;
             t.SetAcct(X);
             t.OutCurrency = 2;
             t.SetOutAmount(Money(100));
             t.InCurrency = 1;
             t.InAmount = Money(797);
             return save(t);
         }},
        {"exchange transfer", Cash, A, Cash, C, 0,
         [&] {
             // Only the paying side A becomes C; the receiving account X and its 100 stay as they
             // were.
             TCurrChgXfer t;
             t.SetOutAcct(A);
             t.SetInAcct(X);
             t.SetOutAmount(Money(797));
             t.InAmount = Money(100);
             return save(t);
         }},
        {"withdrawal", Deposit, F1, Deposit, F2, 0,
         [&] {
             // The deposit is replaced by F2, while the receiving account B, the principal of 1000
             // and the interest of 25 carry over.
             TCashwithdraw t;
             t.FromAcct = F1;
             t.ToAcct = B;
             t.CurrencyID = 1;
             t.Principal = Money(1000);
             t.Interest = Money(25);
             return save(t);
         }},
    };
    for (const TPasteCase &c : cases) {
        SCOPED_TRACE(c.name);
        const int id = c.store();
        const std::vector<TLineRow> lines = storedLines(id);
        // Must be fatal, because front() on an empty vector is undefined behaviour.
        ASSERT_FALSE(lines.empty());
        const int sourceCurrency = std::get<2>(lines.front());
        ASSERT_TRUE(clipboard.CopyRecord(c.sourceType, c.source, storedKind(id), sourceCurrency, id));
        // A case with currency 0 pastes in the currency of the source's first line, so a change of
        // account is tested without a change of currency.
        ASSERT_TRUE(clipboard.PasteRecord(c.targetType, c.target, c.currency != 0 ? c.currency : sourceCurrency));
        const int pasted = lastTransaction();
        // lastTransaction reads the highest ID, which would still be the source's if the paste had
        // stored nothing; the comparisons below would then look at the wrong transaction.
        ASSERT_NE(pasted, id);
        EXPECT_EQ(storedKind(pasted), storedKind(id));
        EXPECT_EQ(storedLines(pasted), withAccount(lines, c.source, c.target, c.currency));
        EXPECT_EQ(storedLines(id), lines);
        expectCacheMatchesBook();
    }
}

TEST_F(ClipboardTest, AFailedPasteLeavesNothingAndTheCopyReadyForTheNext)
{
    const int id = transfer(A, B, 300);
    ASSERT_TRUE(clipboard.CopyRecord(Cash, A, 4, 1, id));
    const auto rows = liveRows();
    const TCacheRows cache = cacheRows(*AcctObjBalance());
    // The trigger rejects lines of B, the side that the paste from A to C keeps. The paste thus
    // passes the permission checks and fails while storing, which is the case where a transaction
    // without its lines could be left behind.
    ASSERT_TRUE(exec(QStringLiteral("create temp trigger NoLines before insert on TBStatement"
                                    " when new.AcctID = %1 begin select raise(abort, 'refused'); end")
                         .arg(B)));
    EXPECT_FALSE(clipboard.PasteRecord(Cash, C, 1));
    EXPECT_EQ(liveRows(), rows);
    // The balance cache must be undone with the tables, or it would show money that the book does
    // not hold.
    EXPECT_EQ(cacheRows(*AcctObjBalance()), cache);
    // The next paste also writes a line for B, so the trigger has to go first.
    ASSERT_TRUE(exec(QStringLiteral("drop trigger NoLines")));

    // The next paste goes from its own account, not from the one of the failed paste.
    ASSERT_TRUE(clipboard.PasteRecord(Credit, D, 1));
    EXPECT_EQ(storedLines(lastTransaction()), withAccount(storedLines(id), A, D));
    // Exactly one transaction more than before the failure: the successful paste counts and the
    // failed one left no row.
    EXPECT_EQ(liveRows().first, rows.first + 1);
    expectCacheMatchesBook();
}

TEST_F(ClipboardTest, ClosingTheBookEmptiesTheClipboard)
{
    // The hooks act on the shared clipboard returned by ClipBoardRecord(), so this test uses that
    // one instead of the fixture's own member. They are installed before the close that has to
    // trigger them.
    InstallClipboardHooks(fixture.book);
    const int id = expense(A, 10);
    ASSERT_TRUE(ClipBoardRecord().CopyRecord(Cash, A, 2, 1, id));
    // Proves that something was held before the close; without it, the null check afterwards would
    // pass even if the copy had never worked.
    ASSERT_NE(ClipBoardRecord().Transaction(), nullptr);
    fixture.book.CloseBook();
    EXPECT_EQ(ClipBoardRecord().Transaction(), nullptr);
    EXPECT_FALSE(ClipBoardRecord().CanPaste(Cash, 1));
}

} // namespace
