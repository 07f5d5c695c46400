// Book settlement: the snapshot, the removal of the old transactions, the adjustments that keep
// every balance, the backup it never runs without, and a failure that leaves the book whole.

#include <QDir>
#include <QFile>
#include <map>

#include "CashBook.h"
#include "model/AcctBalaAdjust.h"
#include "model/Cashwithdraw.h"
#include "model/CheckBook.h"
#include "model/IncExp.h"
#include "model/Xfer.h"

namespace {

using TPairTotals = std::map<std::pair<int, int>, std::pair<qint64, qint64>>;

const QDate SettleDay(2024, 3, 31);

class CheckBookTest : public CashBook
{
protected:
    // Every pair's summed amount and cost over the live lines dated up to Day (all when null).
    static TPairTotals totals(const QDate &day = QDate())
    {
        TLbQuery q;
        EXPECT_TRUE(q.OpenSQL(QStringLiteral("select AcctID, TransObjectID, sum(Amount), sum(Cost) from TBStatement "
                                             "where AcctID>0 and (?1 is null or TransDate<=?1) group by AcctID, TransObjectID"),
                              {day}));
        TPairTotals out;
        for (; !q.Eof(); q.Next())
            out[{q.Fields(0)->AsInteger(), q.Fields(1)->AsInteger()}] = {q.Fields(2)->AsInt64(), q.Fields(3)->AsInt64()};
        return out;
    }
    static qint64 rows(const char *table) { return value(QStringLiteral("select count(*) as v from %1").arg(QLatin1String(table))); }

    void fill()
    {
        cash = newAccount<TCashAcct>(QStringLiteral("现金"));
        bank = newAccount<TCurrentAcct>(QStringLiteral("活期"));
        deposit = newDeposit(QStringLiteral("定期"), QDate(2024, 1, 1), 12);
        stocks = addAccount(QStringLiteral("股票"), 8);
        stock = addSecurity(QStringLiteral("600000"), QStringLiteral("浦发银行"));
        const int salary = newCategory(QStringLiteral("工资"), 1);
        const int meal = newCategory(QStringLiteral("餐饮"), 2);
        auto incExp = [](int acct, int category, double amount, const QDate &day) {
            TIncExp t;
            t.TransDate = DateToDateTime(day);
            t.SetAcct(acct);
            t.SetCategory(category);
            t.SetAmount(Money(amount));
            EXPECT_TRUE(t.Save());
        };
        auto transfer = [](int from, int to, double amount, const QDate &day) {
            TCashXfer t;
            t.TransDate = DateToDateTime(day);
            t.SetOutAcct(from);
            t.SetInAcct(to);
            t.SetCurrency(1);
            t.SetAmount(Money(amount));
            EXPECT_TRUE(t.Save());
            return t.ID;
        };
        incExp(bank, salary, 5000, QDate(2024, 1, 5));
        incExp(cash, meal, 120, QDate(2024, 2, 1));
        transfer(bank, cash, 800, QDate(2024, 2, 10));
        settledTransfer = transfer(bank, cash, 300, SettleDay);
        transfer(bank, deposit, 1000, QDate(2024, 1, 1));
        TCashwithdraw w;
        w.TransDate = DateToDateTime(QDate(2024, 3, 1));
        w.FromAcct = deposit;
        w.ToAcct = bank;
        w.CurrencyID = 1;
        w.Principal = Money(200);
        w.Interest = Money(3.5);
        EXPECT_TRUE(w.Save());
        incExp(cash, meal, 45, QDate(2024, 4, 1)); // after the day
        // Shares bought with a cost, some sold at a loss of the cost basis, and a pair that nets to 0.
        saved(QDate(2024, 2, 20), {line(stocks, stock, 100, 0, 1500), line(bank, 1, -1500)});
        saved(QDate(2024, 3, 5), {line(stocks, stock, -40, 0, -600), line(bank, 1, 610)});
        saved(QDate(2024, 3, 6), {line(stocks, 2, 10), line(stocks, 2, -10)});
        saved(QDate(2024, 5, 6), {line(stocks, stock, 10, 0, 170), line(bank, 1, -170)});
        // The other stores.
        saved(QDate(2024, 1, 2), {line(cash, 1, 9)}, tsArchived);
        saved(QDate(2024, 1, 3), {line(cash, 1, 8)}, tsPlanned);
    }

    int cash = 0, bank = 0, deposit = 0, stocks = 0, stock = 0, settledTransfer = 0;
};

TEST_F(CheckBookTest, SettlementKeepsEveryBalanceAndLeavesNoOldLine)
{
    fill();
    const TPairTotals before = totals();
    const TPairTotals beforeAtDay = totals(SettleDay);
    const qint64 archived = rows("TBOldStatement"), planned = rows("TBPlanStatement");
    const QString backup = SettleBackupFileName(fixture.book);
    EXPECT_TRUE(backup.endsWith(QStringLiteral("_2024-06-15 结算备份.tb1k"))) << backup.toStdString();

    ASSERT_EQ(SettleBook(fixture.book, SettleDay, backup), TSettleResult::Settled);
    EXPECT_TRUE(QFile::exists(backup));
    EXPECT_EQ(totals(), before);
    EXPECT_EQ(totals(SettleDay), beforeAtDay);
    expectCacheMatchesBook();
    // Only the adjustments remain up to the day, dated the day before it; later lines stay.
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBTransaction where TDate<=? and TDate<>?"),
                    {SettleDay, SettleDay.addDays(-1)}),
              0);
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBTransaction where ID=?"), {settledTransfer}), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBStatement where TransID=?"), {settledTransfer}), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBStatement where TransID not in (select ID from TBTransaction)")), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBTransaction where TDate>?"), {SettleDay}), 2);
    EXPECT_EQ(rows("TBOldStatement"), archived);
    EXPECT_EQ(rows("TBPlanStatement"), planned);
    // One adjustment per pair, of the kind its object asks for; a pair netting to 0 has one too.
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBTransaction where TDate=?"), {SettleDay.addDays(-1)}),
              qint64(beforeAtDay.size()));
    EXPECT_EQ(value(QStringLiteral("select TransType as v from TBTransaction t join TBStatement s on s.TransID=t.ID "
                                   "where s.AcctID=? and s.TransObjectID=?"),
                    {stocks, stock}),
              11);
    EXPECT_EQ(TLbQuery().GetSQLValue(QStringLiteral("select Description from TBTransaction where TDate=? limit 1"),
                                     QStringLiteral("Description"), {SettleDay.addDays(-1)}),
              QStringLiteral("2024年3月31日结算记录"));
}

TEST_F(CheckBookTest, SnapshotTable)
{
    fill();
    TCheckBook early;
    early.SetSettleDate(QDate(2023, 12, 31));
    const auto liveBefore = liveRows();
    ASSERT_TRUE(early.Settle());
    EXPECT_EQ(early.GetCount(), 0);
    EXPECT_EQ(liveRows(), liveBefore);

    TCheckBook check;
    check.SetSettleDate(SettleDay);
    ASSERT_TRUE(check.Settle());
    std::map<std::pair<int, int>, TCheckBookItem> byPair;
    for (int i = 0; i < check.GetCount(); ++i) {
        TCheckBookItem item;
        ASSERT_TRUE(check.GetItem(i, item));
        byPair[{item.AcctID, item.TransObjectID}] = item;
    }
    auto pair = [&](int acct, int obj) { return byPair[std::make_pair(acct, obj)]; };
    TCheckBookItem none;
    EXPECT_FALSE(check.GetItem(check.GetCount(), none));
    // Cash: 800 + 300 − 120; the transfer on the day counts on both sides; April's meal is not in.
    EXPECT_EQ(pair(cash, 1).Amount, Money(980));
    EXPECT_EQ(pair(cash, 1).MaxTransDate, SettleDay);
    EXPECT_EQ(pair(bank, 1).Amount, Money(5000 - 800 - 300 - 1000 + 203.5 - 1500 + 610));
    EXPECT_EQ(pair(stocks, stock).Amount, Money(60));
    EXPECT_EQ(pair(stocks, stock).Cost, Money(900));
    EXPECT_EQ(pair(stocks, stock).ObjType, 3);
    EXPECT_EQ(pair(stocks, stock).AcctType, 8);
    EXPECT_EQ(pair(stocks, 2).Amount, Money(0));
    EXPECT_EQ(byPair.count(std::make_pair(-1, 1)), 0u);
}

TEST_F(CheckBookTest, LinesWithoutATransactionJoinTheTotalsOfTheirPairs)
{
    fill();
    // Lines whose transaction is gone: two up to the day (one of a pair with lines of transactions,
    // one of a pair with none) and one after it.
    const int lost = 99999;
    for (const auto &[acct, obj, day, amount, cost] :
         {std::tuple{cash, 1, QDate(2024, 3, 15), 7.0, 0.0}, std::tuple{bank, stock, QDate(2024, 2, 1), 5.0, 50.0},
          std::tuple{cash, 1, QDate(2024, 4, 15), 11.0, 0.0}})
        ASSERT_TRUE(exec(QStringLiteral("insert into TBStatement (TransID, AcctID, TransObjectID, Amount, Cost, TransDate) "
                                        "values (?, ?, ?, ?, ?, ?)"),
                         {lost, acct, obj, Raw(amount), Raw(cost), day}));
    const TPairTotals before = totals();

    ASSERT_EQ(SettleBook(fixture.book, SettleDay, SettleBackupFileName(fixture.book)), TSettleResult::Settled);
    EXPECT_EQ(totals(), before);
    expectCacheMatchesBook();
    // The adjustments carry them: cash 800 + 300 − 120 + 7; the lost shares with their cost.
    const auto adjustment = [](int acct, int obj) {
        TLbQuery q;
        EXPECT_TRUE(q.OpenSQL(QStringLiteral("select Amount, Cost from TBStatement where AcctID=? and TransObjectID=? "
                                             "and TransDate=?"),
                              {acct, obj, SettleDay.addDays(-1)}));
        return q.Eof() ? std::pair<qint64, qint64>{} : std::pair{q.Fields(0)->AsInt64(), q.Fields(1)->AsInt64()};
    };
    EXPECT_EQ(adjustment(cash, 1), std::pair(Raw(987), Raw(0)));
    EXPECT_EQ(adjustment(bank, stock), std::pair(Raw(5), Raw(50)));
    // Only the lost line after the day is left of them.
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBStatement where TransID=?"), {lost}), 1);
    EXPECT_EQ(value(QStringLiteral("select Amount as v from TBStatement where TransID=?"), {lost}), Raw(11));
}

TEST(CheckBookKinds, AdjustmentKindByObjectAndSign)
{
    struct Case {
        int acctType, objType;
        double amount;
        int kind;
    };
    for (const Case c : {Case{1, 1, 5, 0}, Case{1, 1, -5, 0}, Case{7, 1, 5, 44}, Case{7, 1, 0, 45}, Case{13, 1, 5, 49},
                         Case{13, 1, -5, 50}, Case{11, 2, -5, 41}, Case{8, 3, 5, 11}, Case{8, 3, -5, 12}, Case{10, 4, 5, 27},
                         Case{10, 4, -5, 28}, Case{9, 5, 5, 20}, Case{9, 5, 0, 21}, Case{1, 9, 5, 0}}) {
        TCheckBookItem item;
        item.AcctType = c.acctType;
        item.ObjType = c.objType;
        item.Amount = Money(c.amount);
        EXPECT_EQ(TCheckBook::AdjustmentKind(item), c.kind) << c.acctType << "/" << c.objType << "/" << c.amount;
    }
}

TEST_F(CheckBookTest, NoSettlementWithoutABackupAndNoneHalfDone)
{
    fill();
    const TPairTotals before = totals();
    const auto live = liveRows();
    // The backup folder cannot be made: a file stands where it would be.
    const QString blocker = fixture.root.path() + QStringLiteral("/blocker");
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(SettleBook(fixture.book, SettleDay, blocker + QStringLiteral("/x 结算备份.tb1k")), TSettleResult::NoBackup);
    EXPECT_EQ(liveRows(), live);

    // A failure after the backup, while the adjustments are written, keeps the book whole.
    ASSERT_TRUE(exec(QStringLiteral("create trigger NoAdjust before insert on TBTransaction when new.TransType=11 "
                                    "begin select raise(abort, 'refused'); end")));
    const auto cacheBefore = cacheRows(*AcctObjBalance());
    EXPECT_EQ(SettleBook(fixture.book, SettleDay, SettleBackupFileName(fixture.book)), TSettleResult::Failed);
    EXPECT_EQ(liveRows(), live);
    EXPECT_EQ(totals(), before);
    EXPECT_EQ(cacheRows(*AcctObjBalance()), cacheBefore);
}

} // namespace
