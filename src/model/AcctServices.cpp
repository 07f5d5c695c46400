#include "model/AcctServices.h"

#include "model/Balance.h"
#include "model/PriceMemory.h"
#include "model/DicTableUT.h"

#include "store/BaseObject.h"
#include "store/DBConnect.h"

namespace {

// The last day any line can carry: "all lines" as a date bound.
const QDate LastDay(9999, 12, 31);

// The price cache of the open book; 1 while there is none.
class TCachePrices final : public IAcctPriceSource
{
public:
    double GetPrice(int objectId, int measureId) override
    {
        const TPriceMemory *prices = PriceMemory();
        return prices ? double(prices->GetPrice(objectId, measureId)) : 1.0;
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
            QStringLiteral("select ARate from common.HbRate where CurrType=? and DepoType=? and DepoTime<=? "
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
TServiceSlot<IAcctPriceSource, TCachePrices> prices;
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
