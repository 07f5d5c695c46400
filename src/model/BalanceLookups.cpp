#include "model/BalanceLookups.h"

#include "model/PriceMemory.h"

#include "store/BaseObject.h"

namespace {

// The account's row in TBStdAcct.
class TBookAcctLookup : public IAcctLookup
{
public:
    int GetCurrTypeByID(int acctID) override
    {
        TLbQuery q;
        return q.GetSQLValue(QStringLiteral("select CurrType from TBStdAcct where ID=?"), QStringLiteral("CurrType"),
                             {acctID})
            .toInt();
    }
};

// The price cache of the open book; 1 while there is none.
class TCachePriceLookup : public IPriceLookup
{
public:
    double GetPrice(int objectID, int measureID) override
    {
        const TPriceMemory *prices = PriceMemory();
        return prices ? double(prices->GetPrice(objectID, measureID)) : 1.0;
    }
};

// The display names by object kind: currency, household item, security, fund, bond.
class TBookObjectNames : public ITransObjectNames
{
public:
    QString GetDisplayName(int transObjID) override
    {
        TLbQuery q;
        if (!q.OpenSQL(QStringLiteral(
                           "select o.ObjectTypeID, c.ChineseName, c.CashOrBill, c.EnglishAbbr, p.PracName,"
                           " s.SecuCode, s.SecuName, f.Code, f.ShortName, d.DebtName"
                           " from TBStdTransObject o"
                           " left join TBCurrency c on c.TransObjID = o.TransObjID"
                           " left join TBPracObj p on p.TransObjID = o.TransObjID"
                           " left join TBSecurities s on s.TransObjID = o.TransObjID"
                           " left join TBOpenFund f on f.TransObjID = o.TransObjID"
                           " left join TBDebtObject d on d.TransObjID = o.TransObjID"
                           " where o.TransObjID=?"),
                       {transObjID}) ||
            q.Eof())
            return QString();
        const auto text = [&q](const char *column) { return q.FieldByName(QLatin1String(column))->AsString(); };
        switch (q.FieldByName(QStringLiteral("ObjectTypeID"))->AsInteger()) {
        case 1: {
            QString name = text("ChineseName");
            if (q.FieldByName(QStringLiteral("CashOrBill"))->AsBoolean() && !name.contains(QStringLiteral("汇")))
                name += QStringLiteral("(汇)");
            return name + text("EnglishAbbr");
        }
        case 2:
            return text("PracName");
        case 3:
            return text("SecuCode") + QLatin1Char('|') + text("SecuName");
        case 4:
            return text("Code") + QLatin1Char('|') + text("ShortName");
        case 5:
            return text("DebtName");
        default:
            return QString();
        }
    }
};

template <typename Seam, typename Default>
class SeamSlot
{
public:
    Seam &get() { return m_installed ? *m_installed : m_default; }
    void set(Seam *seam) { m_installed = seam; }

private:
    Default m_default;
    Seam *m_installed = nullptr;
};

SeamSlot<IAcctLookup, TBookAcctLookup> acctSlot;
SeamSlot<IPriceLookup, TCachePriceLookup> priceSlot;
SeamSlot<ITransObjectNames, TBookObjectNames> namesSlot;

} // namespace

IAcctLookup &AcctLookup() { return acctSlot.get(); }
void SetAcctLookup(IAcctLookup *lookup) { acctSlot.set(lookup); }
IPriceLookup &PriceLookup() { return priceSlot.get(); }
void SetPriceLookup(IPriceLookup *lookup) { priceSlot.set(lookup); }
ITransObjectNames &TransObjectNames() { return namesSlot.get(); }
void SetTransObjectNames(ITransObjectNames *names) { namesSlot.set(names); }
