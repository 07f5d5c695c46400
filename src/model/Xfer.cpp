/*
 * Holds a movement of money as an out side and an in side and turns the pair into lines and
 * summary columns. Save writes the out line first and the in line second, and Load reads them back
 * by that position, so the order must stay. LoadFromHeader takes the sides from the summary
 * instead, where there is one.
 */
#include "model/Xfer.h"

#include "model/CashTransKinds.h"

TXfer::TXfer(int store)
    : TStdTransaction(store)
{
}

void TXfer::Clear()
{
    TStdTransaction::Clear();
    OutAcct = InAcct = 0;
    OutCurrency = InCurrency = 0;
    OutAmount = InAmount = Currency();
    // KindOf is virtual and pure here, so each concrete class runs Clear from its own constructor.
    Category.TransType = KindOf();
    Category.CategoryID = 0;
}

void TXfer::SetAmount(Currency amount)
{
    // An amount of 100 gives -100 out and 100 in.
    OutAmount = -amount;
    InAmount = amount;
}

void TXfer::SetCurrency(int id)
{
    OutCurrency = InCurrency = id;
}

bool TXfer::Load(int id)
{
    if (!TStdTransaction::Load(id))
        return false;
    if (Lines.Count() >= 2) {
        OutAcct = Lines[0].AcctID;
        OutCurrency = Lines[0].TransObjectID;
        OutAmount = Lines[0].Amount;
        InAcct = Lines[1].AcctID;
        InCurrency = Lines[1].TransObjectID;
        InAmount = Lines[1].Amount;
    }
    return true;
}

bool TXfer::LoadFromHeader(int id)
{
    if (!HasSummary())
        return Load(id);
    if (!TStdTransaction::Load(id))
        return false;
    OutAcct = AcctNo1;
    InAcct = AcctNo2;
    OutCurrency = AssetID1;
    InCurrency = AssetID2;
    OutAmount = Sum1;
    InAmount = Sum2;
    return true;
}

bool TXfer::Save()
{
    // One side is enough: the other one's line goes to account 0 (money from or to outside the book).
    if (OutAcct <= 0 && InAcct <= 0)
        return RefuseTransaction(QStringLiteral("账户、币种信息不足"));
    // Without this a second Save would add the pair again.
    Lines.Clear();
    AddLine(*this, OutAcct, 0, OutCurrency, OutAmount);
    AddLine(*this, InAcct, 0, InCurrency, InAmount);
    SetSummary(*this, 0, OutAcct, OutCurrency, OutAmount, InAcct, InCurrency, InAmount);
    return TStdTransaction::Save();
}

void TCurrExchange::SetAcct(int id)
{
    OutAcct = InAcct = id;
}

void TCurrChgXfer::SetInAcct(int id)
{
    // Account and currency change together or not at all.
    if (const std::optional<int> currency = AccountCurrency(id)) {
        InAcct = id;
        InCurrency = *currency;
    }
}

void TCurrChgXfer::SetOutAcct(int id)
{
    if (const std::optional<int> currency = AccountCurrency(id)) {
        OutAcct = id;
        OutCurrency = *currency;
    }
}
