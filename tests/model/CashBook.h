#pragma once
// A book with the cash transaction kinds registered and a few accounts made with the account
// classes, and the checks the cash tests share: the statement lines and summary a transaction
// stored, and a balance cache that agrees with a rebuild from the lines.

#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "ModelBook.h"
#include "model/AcctKinds.h"
#include "model/CashTransKinds.h"
#include "model/Category.h"
#include "model/DepositAcct.h"
#include "model/IncExp.h"
#include "model/Xfer.h"

// A stored line as (AcctID, CategoryID, TransObjectID, Amount) with the amount in raw units.
using TLineRow = std::tuple<int, int, int, qint64>;
// The summary columns: CategoryID, AcctNo1, AcctNo2, AssetID1, AssetID2, Sum1, Sum2 (raw).
using TSummaryRow = std::tuple<int, int, int, int, int, qint64, qint64>;

inline qint64 Raw(double amount)
{
    return Currency::fromDouble(amount).raw();
}
inline Currency Money(double amount)
{
    return Currency::fromDouble(amount);
}

class CashBook : public ModelBook
{
protected:
    void SetUp() override
    {
        ModelBook::SetUp();
        RegisterCashTransKinds();
    }

    template <typename Acct>
    static int saveAccount(Acct &acct, const QString &name, int currType = 1)
    {
        acct.Name = name;
        acct.CurrType = currType;
        EXPECT_TRUE(acct.Save()) << name.toStdString();
        return acct.ID;
    }
    template <typename Acct>
    static int newAccount(const QString &name, int currType = 1)
    {
        Acct acct;
        return saveAccount(acct, name, currType);
    }
    // A lump-sum deposit of 1000 at 2.25 % for Term months from Begin.
    static int newDeposit(const QString &name, const QDate &begin, int term)
    {
        TFixedDepositAcct d;
        d.BeginDate = begin;
        d.Term = term;
        d.InitSum = 1000;
        d.SetYRate(2.25);
        d.TaxDeduct = false; // the tests' figures are untaxed
        d.EndAmount = TFixedDepositAcct::CalcEndAmount(d.DepositType, d.TaxDeduct, d.GetYRate(), term, 1000, begin);
        return saveAccount(d, name);
    }
    static int newCategory(const QString &name, int cType)
    {
        TCategory c;
        c.CName = name;
        c.CType = cType;
        EXPECT_TRUE(c.Save());
        return c.ID;
    }

    // An income or expense (by the category's kind) and a cash transfer, stored on a day.
    static int datedIncExp(int acct, int category, double amount, const QDate &date)
    {
        TIncExp t;
        t.SetAcct(acct);
        t.SetCategory(category);
        t.SetAmount(Money(amount));
        t.TransDate = DateToDateTime(date);
        EXPECT_TRUE(t.Save());
        return t.ID;
    }
    static int datedTransfer(int out, int in, double amount, const QDate &date)
    {
        TCashXfer t;
        t.SetOutAcct(out);
        t.SetInAcct(in);
        t.SetCurrency(1);
        t.SetAmount(Money(amount));
        t.TransDate = DateToDateTime(date);
        EXPECT_TRUE(t.Save());
        return t.ID;
    }

    static std::vector<TLineRow> storedLines(int transId)
    {
        TLbQuery q;
        EXPECT_TRUE(q.OpenSQL(QStringLiteral("select AcctID, CategoryID, TransObjectID, Amount from TBStatement"
                                             " where TransID=? order by ID"),
                              {transId}));
        std::vector<TLineRow> rows;
        for (; !q.Eof(); q.Next())
            rows.emplace_back(q.Fields(0)->AsInteger(), q.Fields(1)->AsInteger(), q.Fields(2)->AsInteger(),
                              q.Fields(3)->AsInt64());
        return rows;
    }
    static TSummaryRow storedSummary(int transId)
    {
        TLbQuery q;
        EXPECT_TRUE(q.OpenSQL(QStringLiteral("select CategoryID, AcctNo1, AcctNo2, AssetID1, AssetID2, Sum1, Sum2"
                                             " from TBTransaction where ID=?"),
                              {transId}));
        if (q.Eof())
            return {};
        return {q.Fields(0)->AsInteger(), q.Fields(1)->AsInteger(), q.Fields(2)->AsInteger(), q.Fields(3)->AsInteger(),
                q.Fields(4)->AsInteger(), q.Fields(5)->AsInt64(),   q.Fields(6)->AsInt64()};
    }
    static int storedKind(int transId)
    {
        return int(value(QStringLiteral("select TransType as v from TBTransaction where ID=?"), {transId}));
    }
    // Headers and lines of the live store.
    static std::pair<qint64, qint64> liveRows()
    {
        return {value(QStringLiteral("select count(*) as v from TBTransaction")),
                value(QStringLiteral("select count(*) as v from TBStatement"))};
    }

    // Every pair of the cache with (Total, TodaySum, Cost) in raw units.
    using TCacheRows = std::map<std::pair<int, int>, std::tuple<qint64, qint64, qint64>>;
    static TCacheRows cacheRows(TAcctObjBalance &cache)
    {
        std::vector<std::pair<QString, TAcctObjBalanceItem *>> items;
        cache.CopyItemsTo(items);
        TCacheRows rows;
        for (const auto &entry : items) {
            const TAcctObjBalanceItem &item = *entry.second;
            rows[{item.AcctID, item.ObjID}] = {item.Total.raw(), item.TodaySum.raw(), item.Cost.raw()};
        }
        return rows;
    }
    // The cache as the saves left it equals a rebuild from the book's lines.
    static void expectCacheMatchesBook()
    {
        TAcctObjBalance fresh;
        fresh.LoadFromQuery();
        EXPECT_EQ(cacheRows(*AcctObjBalance()), cacheRows(fresh));
    }
};
