// The cash register's rows and running balances on a book with every kind of transaction that a
// cash account takes part in: the rows are those of the register's former statement (one search
// over both sides, sorted), and the balances those of the per-transaction sums of the account's
// lines, whether the rows' own amounts serve or the lines are read.

#include "KindBook.h"
#include "model/AcctBalaAdjust.h"
#include "model/AssetInvest.h"
#include "model/Balance.h"
#include "model/Cashwithdraw.h"
#include "model/DebtAcct.h"
#include "model/DebtLend.h"
#include "model/IncExp.h"
#include "model/InsurePayFee.h"
#include "model/IterBalance.h"
#include "model/PracAssetBuy.h"
#include "model/Reconcile.h"
#include "model/Split.h"
#include "model/StdTransObject.h"
#include "model/StockTrans.h"
#include "model/TranslList.h"
#include "model/Xfer.h"

namespace {

// The register's statement as it was: both sides in one search, the rows sorted afterwards.
const char *FormerRowsSQL = R"(
select r.*,
       case when r.TransType in (1, 2) then c.CName
            when r.XX > 0 then a.Name || '|' || r.TransName
            else r.TransName end as CategoryName
from (select s.*, coalesce(iif(s.Inc <> 0, s.Inc, -s.Exp), 0) as Iterbala
      from (select t.ID as ID, t.ID as TransId,
                   case when t.AcctNo1 <> ?1 and t.AcctNo1 > 0 then t.AcctNo1
                        when t.AcctNo2 = ?1 then 0
                        else t.AcctNo2 end as XX,
                   t.AcctNo1 as AcctNO1, t.AcctNo2 as AcctNO2, t.Description, t.TransType, t.PersonID, t.FIID,
                   t.CategoryID, t.AssetID1, t.AssetID2, t.Sum1, t.Sum2, t.TDate as TransDate, ?1 as AID,
                   case when t.AcctNo1 = ?1 and t.AssetID1 = ?2 and t.Sum1 > 0 then t.Sum1
                        when t.AcctNo2 = ?1 and t.AssetID2 = ?2 and t.Sum2 > 0 then t.Sum2 end as Inc,
                   case when t.AcctNo1 = ?1 and t.AssetID1 = ?2 and t.Sum1 < 0 then abs(t.Sum1)
                        when t.AcctNo2 = ?1 and t.AssetID2 = ?2 and t.Sum2 < 0 then abs(t.Sum2) end as Exp,
                   y.Name as TransName
            from TBTransaction t join TBTransType y on t.TransType = y.ID
            where (t.AcctNo1 = ?1 or t.AcctNo2 = ?1) and t.TDate >= ?3 and t.TDate <= ?4) s) r
left join TBCategory c on c.ID = r.CategoryID
left join TBStdAcct a on a.ID = r.XX
order by r.TransDate, r.ID)";

// The account's lines summed per transaction in one currency, as the running balances stand for.
const char *LineSumsSQL = "select TransID, sum(iif(TransObjectID = ?2, Amount, 0)) as Amount from TBStatement"
                          " where AcctID = ?1 and TransDate >= ?3 and TransDate <= ?4 group by TransDate, TransID"
                          " order by TransDate, TransID";

const QDate From(2024, 5, 1);
const QDate To(2024, 5, 31);

class RegisterBalanceTest : public KindBook
{
protected:
    void SetUp() override
    {
        KindBook::SetUp();
        A = newAccount<TCashAcct>(QStringLiteral("现金"));
        B = newAccount<TCurrentAcct>(QStringLiteral("活期"));
        V = newAccount<TCurrentAcct>(QStringLiteral("美元活期"), 2);
        D = newDeposit(QStringLiteral("定期"), QDate(2024, 5, 8), 12);
        TSecurityAcct securities;
        securities.cacct = A;
        S = saveAccount(securities, QStringLiteral("证券"));
        salary = newCategory(QStringLiteral("工资"), 1);
        meal = newCategory(QStringLiteral("餐饮"), 2);
    }

    template <typename T>
    static int saved(std::unique_ptr<T> t, const QDate &date)
    {
        t->TransDate = DateToDateTime(date);
        EXPECT_TRUE(t->Save()) << t->Category.TransType;
        return t->ID;
    }
    int incExp(int category, double amount, const QDate &date)
    {
        auto t = std::make_unique<TIncExp>();
        t->SetAcct(A);
        t->SetCategory(category);
        t->SetAmount(Money(amount));
        return saved(std::move(t), date);
    }
    int adjustment(int object, double amount, const QDate &date)
    {
        auto t = std::make_unique<TCashAdjust>();
        t->SetAcct(A);
        t->ObjectID = object;
        t->SetAmount(Money(amount));
        return saved(std::move(t), date);
    }
    template <typename T>
    int transfer(int out, int in, double amount, const QDate &date)
    {
        auto t = std::make_unique<T>();
        t->SetOutAcct(out);
        t->SetInAcct(in);
        t->SetCurrency(1);
        t->SetAmount(Money(amount));
        return saved(std::move(t), date);
    }
    int trade(int kind, int object, double quantity, double cash, const QDate &date)
    {
        auto t = ofKindAs<TStockTrans>(kind, date);
        t->SetAcct(S);
        t->SecurityID = object;
        t->SetQuantity(Money(quantity));
        t->SetCashAmount(Money(cash));
        return saved(std::move(t), date);
    }

    // Every kind a cash account takes part in, within the range, and one line before and after it.
    void storeEveryKind()
    {
        adjustment(1, 1000, QDate(2024, 4, 20));
        incExp(salary, 5, QDate(2024, 6, 1));

        incExp(salary, 200, QDate(2024, 5, 2));
        incExp(meal, 50, QDate(2024, 5, 2));
        incExp(meal, 0, QDate(2024, 5, 3));
        auto split = std::make_unique<TSplit>();
        split->SetAcct(A);
        split->Items = {{salary, Money(100)}, {meal, Money(-30)}};
        saved(std::move(split), QDate(2024, 5, 4));
        transfer<TCashXfer>(A, B, 300, QDate(2024, 5, 5));
        transfer<TCashXfer>(B, A, 40, QDate(2024, 5, 5));
        auto exchange = std::make_unique<TCurrChgXfer>();
        exchange->SetOutAcct(A);
        exchange->SetInAcct(V);
        exchange->SetOutAmount(Money(797));
        exchange->InAmount = Money(100);
        exchange->Price = 7.97;
        saved(std::move(exchange), QDate(2024, 5, 6));
        auto check = std::make_unique<TReconcile>();
        check->AcctID = A;
        check->CurrencyID = 1;
        check->Amount = Money(12);
        saved(std::move(check), QDate(2024, 5, 7));
        transfer<TFixedLZDeposit>(A, D, 1000, QDate(2024, 5, 8));
        auto withdrawal = std::make_unique<TCashwithdraw>();
        withdrawal->FromAcct = D;
        withdrawal->ToAcct = A;
        withdrawal->CurrencyID = 1;
        withdrawal->Principal = Money(1000);
        withdrawal->Interest = Money(25);
        saved(std::move(withdrawal), QDate(2024, 5, 9));
        auto fee = std::make_unique<TInvestFee>();
        fee->SetAcct(A);
        fee->SetAmount(Money(8));
        fee->SetIsExpense(true);
        saved(std::move(fee), QDate(2024, 5, 10));

        TSecuritiesObj stock;
        stock.SecuCode = QStringLiteral("600000");
        stock.SecuName = QStringLiteral("浦发银行");
        ASSERT_TRUE(stock.Save());
        trade(13, stock.ID, 100, 1000, QDate(2024, 5, 11));
        // Shares received: listed with the cash account second, without a line of it.
        sharesReceived = trade(15, stock.ID, 20, 0, QDate(2024, 5, 12));
        trade(14, stock.ID, 60, 450, QDate(2024, 5, 13));
        trade(18, stock.ID, 0, 30, QDate(2024, 5, 14));

        const int debt = newAccount<TDebtAcct>(QStringLiteral("借款"));
        auto lend = ofKindAs<TDebtLend>(33, QDate(2024, 5, 15));
        lend->DebtAcct = debt;
        lend->FundAcct = A;
        lend->SetAmount(Money(500));
        saved(std::move(lend), QDate(2024, 5, 15));
        auto repaid = ofKindAs<TDebtwithdrawal>(36, QDate(2024, 5, 16));
        repaid->DebtAcct = debt;
        repaid->FundAcct = A;
        repaid->SetPrincipal(Money(200));
        repaid->SetInterest(Money(15));
        saved(std::move(repaid), QDate(2024, 5, 16));

        TPracObject item;
        item.PracName = QStringLiteral("冰箱");
        ASSERT_TRUE(item.Save());
        auto bought = ofKindAs<TPracAssetBuy>(39, QDate(2024, 5, 17));
        bought->PracAcct = newAccount<TPracAcct>(QStringLiteral("物品"));
        bought->ObjectID = item.ID;
        bought->CashAcct = A;
        bought->SetQuantity(Money(1));
        bought->SetCashAmount(Money(3000));
        saved(std::move(bought), QDate(2024, 5, 17));
        auto asset = ofKindAs<TAssetInvest>(42, QDate(2024, 5, 18));
        asset->AssetAcct = newAccount<TAssetAcct>(QStringLiteral("住房"));
        asset->CashAcct = A;
        asset->SetAssetValue(Money(12000));
        asset->SetCashSum(Money(10000));
        saved(std::move(asset), QDate(2024, 5, 18));
        auto premium = ofKindAs<TInsurePayFee>(46, QDate(2024, 5, 19));
        premium->InsureAcct = newAccount<TInsureAcct>(QStringLiteral("保险"));
        premium->FundAcct = A;
        premium->SetFee(Money(500));
        saved(std::move(premium), QDate(2024, 5, 19));
        // A move of the account in another currency: a row of its own, moving nothing here; then an
        // exchange within the account, the account on both sides.
        adjustment(2, 7, QDate(2024, 5, 20));
        auto exchangeWithin = std::make_unique<TCurrExchange>();
        exchangeWithin->SetAcct(A);
        exchangeWithin->OutCurrency = 2;
        exchangeWithin->SetOutAmount(Money(5));
        exchangeWithin->InCurrency = 1;
        exchangeWithin->InAmount = Money(40);
        exchangeWithin->Price = 8;
        saved(std::move(exchangeWithin), QDate(2024, 5, 20));
    }
    // A fund's dividend reinvested: listed as paid out, while the account's lines of it cancel.
    void storeReinvestment()
    {
        TOpenFundObj fund;
        fund.Code = QStringLiteral("110011");
        fund.ShortName = QStringLiteral("易方达");
        ASSERT_TRUE(fund.Save());
        trade(32, fund.ID, 50, 60, QDate(2024, 5, 21));
    }

    // Every row of a query, every column as text (NULL as "-"), in the columns given.
    static std::vector<QStringList> rowsOf(TBaseQuery &q, const QStringList &columns)
    {
        std::vector<QStringList> rows;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList row;
            for (const QString &c : columns) {
                TField *f = q.FieldByName(c);
                row << (!f ? QStringLiteral("<missing>") : f->IsNull() ? QStringLiteral("-") : f->AsString());
            }
            rows.push_back(row);
        }
        return rows;
    }
    // The balance after each of the register's rows, by the lines: the opening before the range
    // plus the per-transaction sums up to the row; "" for a row whose transaction has no line of
    // the account.
    QStringList expectedBalances(TBaseQuery &rows)
    {
        std::map<int, qint64> after;
        qint64 balance = value(QStringLiteral("select coalesce(sum(Amount), 0) as v from TBStatement"
                                              " where AcctID = ? and TransObjectID = 1 and TransDate < ?"),
                               {A, From});
        TLbQuery sums;
        EXPECT_TRUE(sums.OpenSQL(QLatin1String(LineSumsSQL), {A, 1, From, pageTo}));
        for (; !sums.Eof(); sums.Next())
            after[sums.Fields(0)->AsInteger()] = balance += sums.Fields(1)->AsInt64();
        QStringList out;
        for (rows.First(); !rows.Eof(); rows.Next()) {
            const auto it = after.find(rows.FieldByName(QStringLiteral("ID"))->AsInteger());
            out << (it == after.end() ? QString() : QString::number(it->second));
        }
        return out;
    }
    static QStringList balancesOf(const TIterBalance &balances, TBaseQuery &rows)
    {
        QStringList out;
        for (rows.First(); !rows.Eof(); rows.Next()) {
            const QString key = IterBalanceKey(rows.FieldByName(QStringLiteral("ID"))->AsInteger(),
                                               rows.FieldByName(QStringLiteral("TransDate"))->AsDateTime());
            const TSumIter *item = const_cast<TIterBalance &>(balances).FindItem(key);
            out << (item ? QString::number(item->Balance.raw()) : QString());
        }
        return out;
    }

    // The register's rows against the former statement's, and its balances against the lines';
    // whether the rows' own amounts served.
    bool expectRegisterAsBefore()
    {
        TLbQuery former;
        EXPECT_TRUE(former.OpenSQL(QLatin1String(FormerRowsSQL), {A, 1, From, pageTo}));
        TTranslList list;
        EXPECT_TRUE(list.OpenCashAcctList(A, 1, From, pageTo));
        // The register holds the columns its page reads: each the same as the former statement's.
        QStringList columns;
        for (int c = 0; c < list.Query().FieldCount(); ++c)
            columns << list.Query().Fields(c)->FieldName();
        EXPECT_EQ(rowsOf(list.Query(), columns), rowsOf(former, columns));

        TStdAcct acct;
        EXPECT_TRUE(acct.Load(A));
        TIterBalance balances;
        balances.SetIDFieldName(QStringLiteral("TransId"));
        TLbQuery sums;
        const bool fromRows = acct.LoadRegisterBalances(balances, list.Query(), sums, From, pageTo);
        const QStringList expected = expectedBalances(list.Query());
        EXPECT_EQ(balancesOf(balances, list.Query()), expected);
        EXPECT_EQ(balances.OpeningBalance.raw(), Raw(1000));
        return fromRows;
    }

    int A = 0, B = 0, V = 0, D = 0, S = 0, salary = 0, meal = 0, sharesReceived = 0;
    QDate pageTo = To; // the register's last date
};

TEST_F(RegisterBalanceTest, RowsAndBalancesOfEveryKindAreThoseOfTheLines)
{
    storeEveryKind();
    // The rows' amounts add up to the lines: they serve, with the same balances.
    EXPECT_TRUE(expectRegisterAsBefore());

    // Worked by hand: 1000 before the range, then +200 and −50 on the 2nd; the shares received
    // move no money of the account and have no balance.
    TTranslList list;
    ASSERT_TRUE(list.OpenCashAcctList(A, 1, From, To));
    TStdAcct acct;
    ASSERT_TRUE(acct.Load(A));
    TIterBalance balances;
    balances.SetIDFieldName(QStringLiteral("TransId"));
    TLbQuery sums;
    acct.LoadRegisterBalances(balances, list.Query(), sums, From, To);
    const QStringList shown = balancesOf(balances, list.Query());
    EXPECT_EQ(shown.mid(0, 2), (QStringList{QString::number(Raw(1200)), QString::number(Raw(1150))}));
    ASSERT_TRUE(list.Query().Locate(QStringLiteral("ID"), {sharesReceived}));
    EXPECT_EQ(shown[list.Query().GetRecNo() - 1], QString());

    // A reinvested dividend lists as paid while its lines cancel: the lines are read instead.
    storeReinvestment();
    EXPECT_FALSE(expectRegisterAsBefore());
}

TEST_F(RegisterBalanceTest, APageUpToTheBalanceCachesDayChecksItsRowsAgainstTheCachedTotal)
{
    storeEveryKind();
    ASSERT_TRUE(AcctObjBalanceReady());
    pageTo = AcctObjBalance()->Today();
    // Lines after the page (dated later than the cache's day) are no part of it.
    incExp(salary, 9, pageTo.addDays(1));
    incExp(meal, 4, pageTo.addDays(30));
    EXPECT_TRUE(expectRegisterAsBefore());

    // Rows whose amounts do not add up to the lines are still found out.
    storeReinvestment();
    EXPECT_FALSE(expectRegisterAsBefore());
}

} // namespace
