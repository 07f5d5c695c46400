#include "model/AcctServices.h"

#include "model/Balance.h"
#include "model/DicTableUT.h"

#include "store/BaseObject.h"
#include "store/DBConnect.h"

namespace {

// The last day any line can carry: "all lines" as a date bound.
const QDate LastDay(9999, 12, 31);

// The price of the latest row of TBStdPrice that values ObjectID in MeasureID, or its inverse.
class TBookPrices final : public IAcctPriceSource
{
public:
    double GetPrice(int objectId, int measureId) override
    {
        if (objectId == measureId)
            return 1;
        if (double price = 0; LatestQuote(objectId, measureId, price))
            return price;
        if (double inverse = 0; LatestQuote(measureId, objectId, inverse) && inverse != 0)
            return 1 / inverse;
        return 1;
    }

private:
    static bool LatestQuote(int objectId, int measureId, double &price)
    {
        TLbQuery q;
        if (!q.OpenSQL(QStringLiteral("select ObjectQuant, MessureQuant from TBStdPrice where ObjectID=? and "
                                      "MessureObjectID=? order by PriceDate desc, ID desc limit 1"),
                       {objectId, measureId}) ||
            q.Eof() || q.FieldByName(QStringLiteral("ObjectQuant"))->AsInt64() == 0)
            return false;
        price = double(q.FieldByName(QStringLiteral("MessureQuant"))->AsInt64()) /
                double(q.FieldByName(QStringLiteral("ObjectQuant"))->AsInt64());
        return true;
    }
};

// Sums of TBStatement.Amount per object, valued through the installed price source.
class TStatementBalances final : public IAcctBalanceSource
{
public:
    Currency AcctValue(int acctId, int currType) override { return AcctValueAt(acctId, currType, LastDay); }

    Currency AcctValueAt(int acctId, int currType, const QDate &date) override
    {
        TLbQuery q;
        if (!KeepsBalance(q, acctId) ||
            !q.OpenSQL(QStringLiteral("select TransObjectID, coalesce(sum(Amount),0) as Quant from TBStatement "
                                      "where AcctID=? and TransDate<=? group by TransObjectID order by TransObjectID"),
                       {acctId, date}))
            return {};
        Currency value;
        for (; !q.Eof(); q.Next()) {
            const int object = q.FieldByName(QStringLiteral("TransObjectID"))->AsInteger();
            const Currency quantity = q.FieldByName(QStringLiteral("Quant"))->AsCurrency();
            value += object == currType
                         ? quantity
                         : Currency::fromDouble(quantity.toDouble() * AcctPrices().GetPrice(object, currType));
        }
        return value;
    }

    // The balance cache of the open book follows what the accounts changed.
    void Rebuild() override
    {
        if (TAcctObjBalance *cache = AcctObjBalance())
            cache->LoadFromQuery();
    }
    void SetCurrencyPair(int acctId, const QString &acctName, int currType, bool keepsBalance, Currency total,
                         Currency todaySum) override
    {
        TAcctObjBalance *cache = AcctObjBalance();
        if (!cache)
            return;
        // A pair at 0 and 0, or of a policy without savings value, has no item.
        if (!keepsBalance || (total.isZero() && todaySum.isZero())) {
            cache->DeleteItem(acctId, currType);
            return;
        }
        if (TAcctObjBalanceItem *item = cache->GetOrAddItem(acctId, currType)) {
            item->AcctName = acctName;
            item->Total = total;
            item->TodaySum = todaySum;
            item->KeepsBalance = keepsBalance;
        }
    }

private:
    // False for an insurance policy without savings value.
    static bool KeepsBalance(TLbQuery &q, int acctId)
    {
        const QString asSave = q.GetSQLValue(QStringLiteral("select AsSave from TBInsure where AcctID=?"),
                                             QStringLiteral("AsSave"), {acctId});
        return asSave.isEmpty() || asSave.toInt() != 0;
    }
};

// HbRate of the attached common database.
class TCommonDepositRates final : public IDepositRateSource
{
public:
    int RateForTerm(int currType, int depoType, int term) override
    {
        if (!SharedConnection() || !SharedConnection()->GetConnected())
            return -1; // no book open: no common database either
        TLbQuery q;
        const QString rate = q.GetSQLValue(
            QStringLiteral("select ARate from HbRate where CurrType=? and DepoType=? and DepoTime<=? "
                           "order by DepoTime desc limit 1"),
            QStringLiteral("ARate"), {currType, depoType, term});
        return rate.isEmpty() ? -1 : rate.toInt();
    }
};

// The account dictionary of the open book (nothing while no book is open).
class TBookAcctDictionary final : public IAcctDictionary
{
public:
    void AddAcct(const TAcctDicEntry &e) override
    {
        if (TDicTableList *list = DicTableList())
            list->Accounts.AddAcct(e.Name, e.ID, e.Hidden, QString::number(e.AcctType), QString::number(e.CurrType),
                                   e.Finished, e.NoCapitalAcct);
    }
    void RemoveAcct(int id) override
    {
        if (TDicTableList *list = DicTableList())
            list->Accounts.RemoveEntry(id);
    }
};

template <class Interface, class Default>
struct TServiceSlot {
    Default fallback;
    Interface *installed = nullptr;
    Interface &get() { return installed ? *installed : fallback; }
};

TServiceSlot<IAcctBalanceSource, TStatementBalances> balances;
TServiceSlot<IAcctPriceSource, TBookPrices> prices;
TServiceSlot<IDepositRateSource, TCommonDepositRates> depositRates;
TServiceSlot<IAcctDictionary, TBookAcctDictionary> dictionary;

} // namespace

IAcctBalanceSource &AcctBalances() { return balances.get(); }
void SetAcctBalances(IAcctBalanceSource *source) { balances.installed = source; }
IAcctPriceSource &AcctPrices() { return prices.get(); }
void SetAcctPrices(IAcctPriceSource *source) { prices.installed = source; }
IDepositRateSource &DepositRates() { return depositRates.get(); }
void SetDepositRates(IDepositRateSource *source) { depositRates.installed = source; }
IAcctDictionary &AcctDictionary() { return dictionary.get(); }
void SetAcctDictionary(IAcctDictionary *dictionary_) { dictionary.installed = dictionary_; }
