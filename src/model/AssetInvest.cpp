/*
 * Turns purchases and sales of assets into transaction lines and back, and sets up the one-sided
 * changes of an account's value. Save looks up the currencies and leaves the lines to the virtual
 * BuildLines; Load hands them to the matching ReadLines, so the two must agree on line order in
 * each class. Amounts stay signed as the account sees them.
 */
#include "model/AssetInvest.h"

#include "model/CashTransKinds.h"

namespace {

constexpr int AssetCategory = 40;

} // namespace

void RegisterAssetTransKinds()
{
    RegisterKindClass<TAssetInvest>(42);
    RegisterKindClass<TAssetEncash>(43);
    RegisterKindClass<TAssetIncrement>(44);
    RegisterKindClass<TAssetDevaluate>(45);
}

// ---- bought with cash ----

TAssetInvest::TAssetInvest(int store)
    : TStdTransaction(store)
{
    // Qualified because a virtual call here would not reach a derived class; each derived
    // constructor runs its own Clear afterwards.
    TAssetInvest::Clear();
}

void TAssetInvest::Clear()
{
    TStdTransaction::Clear();
    Category.TransType = 42;
    Category.CategoryID = 0;
    CashAmount = AssetValue = Currency();
    CashAcct = AssetAcct = 0;
}

bool TAssetInvest::Load(int id)
{
    if (!TStdTransaction::Load(id))
        return false;
    if (Lines.Count() >= 2)
        ReadLines();
    return true;
}

void TAssetInvest::ReadLines()
{
    AssetAcct = Lines[0].AcctID;
    // A third line exists only when value and cash differ, so the asset's full value is both of
    // its lines together.
    AssetValue = Lines[0].Amount + (Lines.Count() > 2 ? Lines[2].Amount : Currency());
    CashAcct = Lines[1].AcctID;
    CashAmount = Lines[1].Amount;
}

bool TAssetInvest::LoadFromHeader(int id)
{
    if (!HasSummary())
        return Load(id);
    if (!TStdTransaction::Load(id))
        return false;
    AssetAcct = AcctNo1;
    AssetValue = Sum1;
    CashAcct = AcctNo2;
    CashAmount = Sum2;
    return true;
}

bool TAssetInvest::Save()
{
    if (AssetAcct <= 0)
        return RefuseTransaction(QStringLiteral("账户信息不足。"));
    const std::optional<int> assetCurrency = AccountCurrency(AssetAcct);
    if (!assetCurrency)
        return false;
    const int cashCurrency = AccountCurrency(CashAcct).value_or(*assetCurrency);
    // Cleared only after the refusals above, so a refused save keeps the old lines and a repeated
    // save does not double them.
    Lines.Clear();
    BuildLines(*assetCurrency, cashCurrency);
    SetSummary(*this, 0, AssetAcct, *assetCurrency, AssetValue, CashAcct, *assetCurrency, CashAmount);
    return TStdTransaction::Save();
}

void TAssetInvest::BuildLines(int assetCurrency, int cashCurrency)
{
    // Value 1000 for cash -900 gives 100: the asset gets 900 and then 100, the cash account -900,
    // and account -1 takes -100 so that the lines sum to zero.
    const Currency difference = AssetValue + CashAmount;
    AddLine(*this, AssetAcct, AssetCategory, assetCurrency, -CashAmount);
    AddLine(*this, CashAcct, AssetCategory, cashCurrency, CashAmount);
    if (difference.isZero())
        return;
    AddLine(*this, AssetAcct, DifferenceCategory(difference), assetCurrency, difference);
    AddLine(*this, -1, DifferenceCategory(difference), assetCurrency, -difference);
}

// ---- turned into cash ----

TAssetEncash::TAssetEncash(int store)
    : TAssetInvest(store)
{
    TAssetEncash::Clear();
}

void TAssetEncash::Clear()
{
    TAssetInvest::Clear();
    // Must follow the inherited Clear, which sets 42.
    Category.TransType = 43;
}

void TAssetEncash::BuildLines(int, int cashCurrency)
{
    // Here the cash account takes the difference: value -1000 for cash 1200 gives it 1000 and then
    // 200, which ReadLines adds up to 1200 again.
    const Currency difference = CashAmount + AssetValue;
    AddLine(*this, AssetAcct, AssetCategory, cashCurrency, AssetValue);
    AddLine(*this, CashAcct, AssetCategory, cashCurrency, -AssetValue);
    if (difference.isZero())
        return;
    AddLine(*this, CashAcct, DifferenceCategory(difference), cashCurrency, difference);
    AddLine(*this, -1, DifferenceCategory(difference), cashCurrency, -difference);
}

void TAssetEncash::ReadLines()
{
    AssetAcct = Lines[0].AcctID;
    AssetValue = Lines[0].Amount;
    CashAcct = Lines[1].AcctID;
    CashAmount = Lines[1].Amount + (Lines.Count() > 2 ? Lines[2].Amount : Currency());
}

// ---- value changes ----

TAcctValueChange::TAcctValueChange(int store, int transType, int direction)
    : TAcctBalaAdjust(store)
    , m_transType(transType)
    , m_direction(direction)
{
    TAcctValueChange::Clear();
}

void TAcctValueChange::Clear()
{
    TAcctBalaAdjust::Clear();
    // Set again after the base has cleared, from members initialised before the constructor's body
    // calls this.
    Category.TransType = m_transType;
    Direction = m_direction;
}

void TAcctValueChange::SetAcct(int id)
{
    if (const std::optional<int> currency = AccountCurrency(id)) {
        AcctID = id;
        ObjectID = *currency;
    }
}
