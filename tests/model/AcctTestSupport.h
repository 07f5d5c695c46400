/*
 * Every test starts from a newly opened book at a frozen moment, and its rows are written and read
 * with the static helpers. AddIncome and AddTransfer both pass through AddTransaction, which
 * stores a header first and then lines pointing to it. Accounts themselves are made with
 * SavedAcct, through their real Save. Rows added by SQL bypass the model, so a test has to refresh
 * a balance itself before looking at what was reported. RecordingAcctCaches stands in for the
 * dictionary and the balance cache for as long as it lives.
 */
#pragma once
// A new book opened for account tests, with plain-SQL helpers: statement lines and transactions are
// written straight into the stores, so the tests do not lean on the transaction classes.

#include "model/ModelHooks.h"
#include <QDate>
#include <QString>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <vector>

#include "model/AcctServices.h"
#include "model/BussAccountUT.h"
#include "store/BaseObject.h"
#include "store/ChangeCount.h"
#include "store/Clock.h"
#include "store/ErrProcess.h"
#include "support/BookFixture.h"

// One line of a transaction: account (−1 the counter side), trade object, amount.
struct TTestLine {
    int AcctID;
    int ObjectID;
    // Signed: positive into the account, negative out of it. The helpers below build lines that
    // add up to 0.
    double Amount;
};

class AcctBookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Fixed before anything else, so that whatever asks for today while the book is made
        // already gets 2005-06-15.
        Clock::setFixed(QDateTime(QDate(2005, 6, 15), QTime(9, 0)));
        // The hooks are in place before the book is opened, so they can take part in the opening.
        InstallModelHooks(fixture.book);
        fixture.openNewBook();
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on
        // a closed book.
        ASSERT_TRUE(fixture.book.IsOpen());
    }
    // The clock is shared by the whole process; left fixed, it would give its date to the tests
    // that follow.
    void TearDown() override { Clock::reset(); }

    static bool Exec(const QString &sql, const SqlParams &params = {})
    {
        TLbQuery q;
        return q.ExecSQL(sql, params);
    }
    static int Count(const QString &sql, const SqlParams &params = {})
    {
        TLbQuery q;
        // The query becomes a subquery and its rows are counted, so "select 1 from ..." is enough,
        // and it must not end in a semicolon.
        return q.GetSQLValue(QStringLiteral("select count(*) as N from (%1)").arg(sql), QStringLiteral("N"), params)
            .toInt();
    }
    static QString Value(const QString &sql, const SqlParams &params = {})
    {
        TLbQuery q;
        // The value is picked by column name, so the query has to call its column V.
        return q.GetSQLValue(sql, QStringLiteral("V"), params);
    }

    // A header in the store ("" live, "Old" archived, "Plan" planned) with its lines; its ID.
    static int AddTransaction(const QString &store, int acctNo1, int acctNo2, const QDate &date,
                              std::initializer_list<TTestLine> lines)
    {
        TLbQuery q;
        qint64 id = 0;
        // The store's name goes into the table names: "" gives TBTransaction and "Old" gives
        // TBOldTransaction. InsertRow puts the new ID into id, which the lines need, so the header
        // comes first.
        EXPECT_TRUE(q.InsertRow(QStringLiteral("TB%1Transaction").arg(store),
                                {{QStringLiteral("TransType"), 1},
                                 {QStringLiteral("TDate"), date},
                                 {QStringLiteral("AcctNo1"), acctNo1},
                                 {QStringLiteral("AcctNo2"), acctNo2}},
                                &id));
        for (const TTestLine &line : lines)
            EXPECT_TRUE(q.InsertRow(QStringLiteral("TB%1Statement").arg(store),
                                    {{QStringLiteral("TransID"), id},
                                     {QStringLiteral("AcctID"), line.AcctID},
                                     {QStringLiteral("TransObjectID"), line.ObjectID},
                                     {QStringLiteral("Amount"), Currency::fromDouble(line.Amount)},
                                     {QStringLiteral("TransDate"), date}}));
        return int(id);
    }
    // An income of Amount into the account: its line and the counter line.
    static int AddIncome(int acct, double amount, const QDate &date = QDate(2005, 3, 1), const QString &store = {})
    {
        // 500 into account 7 gives the lines {7, 1, 500} and {−1, 1, −500}. No second account
        // takes part, so the header's AcctNo2 is 0.
        return AddTransaction(store, acct, 0, date, {{acct, 1, amount}, {-1, 1, -amount}});
    }
    static int AddTransfer(int from, int to, double amount, const QDate &date = QDate(2005, 3, 2),
                           const QString &store = {})
    {
        // Both sides are real accounts and balance each other, so there is no line for −1.
        return AddTransaction(store, from, to, date, {{from, 1, -amount}, {to, 1, amount}});
    }

    // Lines of any store whose header is missing.
    static int OrphanLines()
    {
        // A single arg call fills both places in the query, so lines are compared with the headers
        // of their own store.
        int n = 0;
        for (const char *store : {"", "Old", "Plan"})
            n += Count(QStringLiteral("select ID from TB%1Statement where TransID not in (select ID from TB%1Transaction)")
                           .arg(QLatin1String(store)));
        return n;
    }

    template <class Acct>
    static std::unique_ptr<Acct> SavedAcct(const QString &name, int currType = 1)
    {
        auto acct = std::make_unique<Acct>();
        acct->Name = name;
        acct->CurrType = currType;
        // An ASSERT cannot be used in a function that returns a value, so after a failed save the
        // test is marked as failed but goes on with the unsaved account.
        EXPECT_TRUE(acct->Save()) << name.toStdString();
        return acct;
    }

    // These are the raw bytes of the log; decode them from GBK before searching for Chinese text.
    static QByteArray LogBytes() { return TempRoot::readBytes(TErrProcess::LogFileName()); }

    BookFixture fixture;
};

// Records what the accounts hand the dictionary and the balance cache.
class RecordingAcctCaches : public IAcctDictionary, public IAcctBalanceSource
{
public:
    // Registers plain pointers to this object, so it must outlive every use of the model that
    // could report to it.
    RecordingAcctCaches()
    {
        SetAcctDictionary(this);
        SetAcctBalances(this);
    }
    ~RecordingAcctCaches() override
    {
        // Sets the hooks to null and does not restore earlier ones, so two recorders should not be
        // alive at once.
        SetAcctDictionary(nullptr);
        SetAcctBalances(nullptr);
    }

    void AddAcct(const TAcctDicEntry &entry) override { Added.push_back(entry); }
    void RemoveAcct(int id) override { Removed.push_back(id); }
    // The lookups give 0 and are not recorded; a test that needs real balances cannot take them
    // from here.
    Currency AcctValue(int, int) override { return {}; }
    Currency AcctValueAt(int, int, const QDate &) override { return {}; }
    void Rebuild() override { ++Rebuilds; }
    void SetCurrencyPair(int acctId, const QString &, int currType, bool keepsBalance, Currency total,
                         Currency todaySum) override
    {
        Pairs.push_back({acctId, currType, keepsBalance, total, todaySum});
    }

    struct TPair {
        int AcctID;
        int CurrType;
        bool KeepsBalance;
        Currency Total;
        Currency TodaySum;
    };
    std::vector<TAcctDicEntry> Added;
    std::vector<int> Removed;
    std::vector<TPair> Pairs;
    int Rebuilds = 0;
};
