/*
 * Turns the purchase, sale or stock count of an item into transaction fields and lines. Save
 * writes the item line first and the cash line second, and Load relies on that order. Amounts are
 * held with the signs of the lines, so a sale shares the purchase's Save and Load and differs only
 * in its kind, category and setters.
 */
#include "model/PracAssetBuy.h"

#include "model/BalanceList.h"
#include "model/CashTransKinds.h"

void RegisterPracTransKinds()
{
    RegisterKindClass<TPracAssetBuy>(39);
    RegisterKindClass<TPracAssetSell>(40);
    RegisterKindClass<TPracInOut>(41);
}

// ---- bought and sold ----

TPracAssetBuy::TPracAssetBuy(int store)
    : TStdTransaction(store)
{
    TPracAssetBuy::Clear();
}

void TPracAssetBuy::Clear()
{
    TStdTransaction::Clear();
    Category.TransType = 39;
    Category.CategoryID = 30;
    Quantity = CashAmount = Currency();
    ObjectID = CashAcct = PracAcct = 0;
}

bool TPracAssetBuy::Load(int id)
{
    if (!TStdTransaction::Load(id))
        return false;
    // The third line only mirrors the cash amount, so the first two restore all five fields.
    if (Lines.Count() >= 2) {
        PracAcct = Lines[0].AcctID;
        ObjectID = Lines[0].TransObjectID;
        Quantity = Lines[0].Amount;
        CashAmount = Lines[1].Amount;
        CashAcct = Lines[1].AcctID;
    }
    return true;
}

bool TPracAssetBuy::LoadFromHeader(int id)
{
    if (!HasSummary())
        return Load(id);
    if (!TStdTransaction::Load(id))
        return false;
    // Takes back what Save handed to SetSummary, without reading the lines.
    PracAcct = AcctNo1;
    ObjectID = AssetID1;
    Quantity = Sum1;
    CashAmount = Sum2;
    CashAcct = AcctNo2;
    return true;
}

bool TPracAssetBuy::Save()
{
    const QString incomplete = QStringLiteral("账户,物品信息不足。");
    if (PracAcct <= 0 || ObjectID == 0)
        return RefuseTransaction(incomplete);
    const std::optional<int> cashCurrency = AccountCurrency(CashAcct);
    // A cash account that is gone would keep lines no account shows.
    if (CashAcct > 0 && !cashCurrency)
        return RefuseTransaction(incomplete);
    const int category = Category.TransType == 40 ? 31 : 30;
    // When no currency is found, the lines fall back to object 1 while the summary records 0.
    const int currency = cashCurrency.value_or(1);
    Lines.Clear();
    // Buying 10 for 500 writes 10 of the item, -500 on the cash account and 500 on account -1;
    // selling them writes -10, 500 and -500.
    AddLine(*this, PracAcct, category, ObjectID, Quantity);
    AddLine(*this, CashAcct, category, currency, CashAmount);
    AddLine(*this, -1, category, currency, -CashAmount);
    SetSummary(*this, category, PracAcct, ObjectID, Quantity, CashAcct, cashCurrency.value_or(0), CashAmount);
    return TStdTransaction::Save();
}

TPracAssetSell::TPracAssetSell(int store)
    : TPracAssetBuy(store)
{
    TPracAssetSell::Clear();
}

void TPracAssetSell::Clear()
{
    // The purchase's Clear sets 39 and 30, so the sale's own values must come after it.
    TPracAssetBuy::Clear();
    Category.TransType = 40;
    Category.CategoryID = 31;
}

// ---- stock check ----

TPracInOut::TPracInOut(int store)
    : TAcctBalaAdjust(store)
{
    TPracInOut::Clear();
}

void TPracInOut::Clear()
{
    TAcctBalaAdjust::Clear();
    Category.TransType = 41;
    Direction = 1;
}

Currency TPracInOut::StockBefore() const
{
    return Currency::fromDouble(TBalanceList::GetQuantityBefore(AcctID, ObjectID, TransDate, ID));
}

void TPracInOut::SetAmount(Currency amount)
{
    // With 7 in stock before and 5 counted, Amount becomes -2; GetAmount adds the 7 back and
    // returns 5.
    Amount = amount - StockBefore();
}

Currency TPracInOut::GetAmount() const
{
    return StockBefore() + Amount;
}
