/*
 * Resets, loads and saves the extra table row that credit cards, assets, listed securities and
 * insurance policies keep beside the common account rows. Each constructor runs Clear, so a new
 * object starts with its kind number and defaults. LoadKind fills the fields from the row found by
 * ID, and SaveKind hands the columns to SaveKindRow. Insurance also feeds the balance cache: a
 * successful save queues a refresh for the commit, and RefreshBalance does the same work on
 * demand.
 */
#include "model/AcctKinds.h"

#include "store/Clock.h"
#include "store/GbkText.h"
#include "store/WriteScope.h"

// ---- credit card ----

TCreditCardAcct::TCreditCardAcct()
{
    // Named with its class because virtual dispatch inside a constructor would not reach an
    // override in a derived class anyway.
    TCreditCardAcct::Clear();
}

void TCreditCardAcct::Clear()
{
    ClearAs(3);
    Limited = 0;
}

bool TCreditCardAcct::LoadKind()
{
    const TAcctKindRow row(Query(), QStringLiteral("TBCreditCardAcct"), ID);
    Limited = row.Amount("limited");
    return row.Ok();
}

bool TCreditCardAcct::SaveKind(WriteScope &)
{
    return SaveKindRow(QStringLiteral("TBCreditCardAcct"), {{QStringLiteral("Limited"), AmountValue(Limited)}});
}

// ---- asset ----

TAssetAcct::TAssetAcct()
{
    TAssetAcct::Clear();
}

void TAssetAcct::Clear()
{
    ClearAs(7);
    AssetValue = 0;
    AssetName.clear();
    AssetType = 0;
}

bool TAssetAcct::LoadKind()
{
    const TAcctKindRow row(Query(), QStringLiteral("TBAssetAcct"), ID);
    AssetName = row.Text("AssetName");
    AssetValue = row.Amount("AssetValue");
    AssetType = row.Int("AssetType");
    DebtAcctID = row.Int("DebtAcctID");
    return row.Ok();
}

bool TAssetAcct::SaveKind(WriteScope &)
{
    // Trimmed before the cut, so that leading blanks do not use up the cap. The field itself is
    // changed, which keeps the object equal to the row written.
    AssetName = CopyDBCS(AssetName.trimmed(), 1, AssetNameCap);
    // AssetCalueCurrency takes the account's own CurrType. LoadKind does not read it back, as the
    // asset has no currency field of its own.
    return SaveKindRow(QStringLiteral("TBAssetAcct"), {{QStringLiteral("AssetName"), AssetName},
                                                       {QStringLiteral("AssetValue"), AmountValue(AssetValue)},
                                                       {QStringLiteral("AssetCalueCurrency"), CurrType},
                                                       {QStringLiteral("AssetType"), AssetType},
                                                       {QStringLiteral("DebtAcctID"), DebtAcctID}});
}

// ---- listed securities ----

TSecurityAcct::TSecurityAcct()
{
    TSecurityAcct::Clear();
}

void TSecurityAcct::Clear()
{
    ClearAs(8);
    code1.clear();
    code2.clear();
    SecuAcctType = 1;
}

void TSecurityAcct::SetSecuAcctType(int type)
{
    // Stored before the switch, so a type without a case is kept as well: 5 stores 5 and sets
    // currency 2, while 6 stores 6 and leaves the currency alone.
    SecuAcctType = uint8_t(type);
    switch (type) {
    case 1:
        CurrType = 1;
        break;
    case 2:
    case 5:
        CurrType = 2;
        break;
    case 3:
    case 4:
        CurrType = 3;
        break;
    default:
        break;
    }
}

bool TSecurityAcct::LoadKind()
{
    const TAcctKindRow row(Query(), QStringLiteral("TBSecurityAcct"), ID);
    code1 = row.Text("code1");
    code2 = row.Text("code2");
    // Assigned directly, not through SetSecuAcctType, so loading the type does not change
    // CurrType.
    SecuAcctType = uint8_t(row.Int("SecuAcctType"));
    return row.Ok();
}

bool TSecurityAcct::SaveKind(WriteScope &)
{
    code1 = CopyDBCS(code1.trimmed(), 1, CodeCap);
    code2 = CopyDBCS(code2.trimmed(), 1, CodeCap);
    return SaveKindRow(QStringLiteral("TBSecurityAcct"), {{QStringLiteral("Code1"), code1},
                                                          {QStringLiteral("Code2"), code2},
                                                          {QStringLiteral("SecuAcctType"), int(SecuAcctType)}});
}

// ---- insurance ----

namespace {

// The pair (account, currency) of an insurance account in the balance cache.
void RefreshInsureBalance(int acctId, const QString &name, int currType, bool asSave)
{
    Currency total, todaySum;
    TLbQuery q;
    // One pass gives both sums, over the lines held in the account's own currency only. With 1000
    // dated yesterday and 500 dated next month, Total is 1500 and TodaySum 1000. The coalesce
    // turns the null sum of an account without lines into 0. A policy that does not count as
    // savings skips the query.
    if (asSave &&
        q.OpenSQL(QStringLiteral("select coalesce(sum(Amount),0) as Total, "
                                 "coalesce(sum(case when TransDate<=? then Amount else 0 end),0) as TodaySum "
                                 "from TBStatement where AcctID=? and TransObjectID=?"),
                  {Clock::today(), acctId, currType})) {
        total = q.FieldByName(QStringLiteral("Total"))->AsCurrency();
        todaySum = q.FieldByName(QStringLiteral("TodaySum"))->AsCurrency();
    }
    // Called for a policy without savings value too, so that an item left from when it did count
    // goes away: the default balance source deletes the pair when asSave is false or both sums are
    // 0.
    AcctBalances().SetCurrencyPair(acctId, name, currType, asSave, total, todaySum);
}

} // namespace

TInsureAcct::TInsureAcct()
{
    TInsureAcct::Clear();
}

void TInsureAcct::Clear()
{
    ClearAs(13);
    PolicyOwner = Beneficiary = Insurer = Institution = 0;
    Amount = 0;
    BeginDate = EndDate = Clock::today();
    Years = 0;
    IsForLife = false;
    InsureType = 0;
    AsSave = false;
}

void TInsureAcct::RefreshBalance()
{
    // Nothing is queried or cached for an ID of 0 or less.
    if (ID > 0)
        RefreshInsureBalance(ID, Name, CurrType, AsSave);
}

bool TInsureAcct::LoadKind()
{
    const TAcctKindRow row(Query(), QStringLiteral("TBInsure"), ID);
    PolicyOwner = row.Int("Owner");
    Beneficiary = row.Int("Beneficiary");
    Insurer = row.Int("Insurer");
    Amount = row.Amount("Amount");
    BeginDate = row.Date("BeginDate");
    EndDate = row.Date("EndDate");
    Years = row.Int("Years");
    IsForLife = row.Flag("IsForLife");
    Institution = row.Int("Institution");
    InsureType = row.Int("InsureType");
    AsSave = row.Flag("AsSave");
    return row.Ok();
}

bool TInsureAcct::SaveKind(WriteScope &scope)
{
    // Returning here keeps a failed write from queuing a balance refresh.
    if (!SaveKindRow(QStringLiteral("TBInsure"), {{QStringLiteral("Owner"), PolicyOwner},
                                                  {QStringLiteral("Beneficiary"), Beneficiary},
                                                  {QStringLiteral("Insurer"), Insurer},
                                                  {QStringLiteral("Institution"), Institution},
                                                  {QStringLiteral("Amount"), AmountValue(Amount)},
                                                  {QStringLiteral("BeginDate"), BeginDate},
                                                  {QStringLiteral("EndDate"), EndDate},
                                                  {QStringLiteral("Years"), Years},
                                                  {QStringLiteral("IsForLife"), IsForLife},
                                                  {QStringLiteral("InsureType"), InsureType},
                                                  {QStringLiteral("AsSave"), AsSave}}))
        return false;
    // The refresh waits for the commit, so the cache does not take over a savings flag that is not
    // yet committed. The values are captured as copies, not through this, because the object may
    // be changed or destroyed before the callback runs.
    scope.onCommit([id = ID, name = Name, currType = CurrType, asSave = AsSave] {
        RefreshInsureBalance(id, name, currType, asSave);
    });
    return true;
}
