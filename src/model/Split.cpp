/*
 * Converts between a split's items and the paired statement lines of its transaction: Save
 * rebuilds lines and summary from the items, and Load recovers the items from the lines.
 */
#include "model/Split.h"

#include "model/CashTransKinds.h"

TSplit::TSplit(int store)
    : TStdTransaction(store)
{
    TSplit::Clear();
}

void TSplit::Clear()
{
    TStdTransaction::Clear();
    AcctID = 0;
    CurrencyID = 0;
    Category.TransType = 3;
    Category.CategoryID = SplitCategory;
}

void TSplit::SetAcct(int id)
{
    if (const std::optional<int> currency = AccountCurrency(id)) {
        AcctID = id;
        CurrencyID = *currency;
    }
}

bool TSplit::Load(int id)
{
    if (!TStdTransaction::Load(id))
        return false;
    // Save adds the account's line before its counter line, so the first line names the account
    // and not −1.
    AcctID = Lines.Count() > 0 ? Lines[0].AcctID : AcctNo1;
    CurrencyID = Lines.Count() > 0 ? Lines[0].TransObjectID : AssetID1;
    Category.CategoryID = SplitCategory;
    Items.clear();
    // Counter lines carry account −1; taking them too would return each item twice, with opposite
    // signs.
    for (const TStatementLine &line : Lines)
        if (line.AcctID > 0)
            Items.push_back({line.CategoryID, line.Amount});
    return true;
}

bool TSplit::Save()
{
    if (AcctID <= 0 || CurrencyID == 0)
        return RefuseTransaction(QStringLiteral("账户信息不足"));
    // Emptied first so that a repeated save doesn't double the lines; items of 100 and −30 give
    // four lines and a total of 70.
    Lines.Clear();
    Currency total;
    for (const TSplitItem &item : Items) {
        AddLine(*this, AcctID, item.CategoryID, CurrencyID, item.Amount);
        AddLine(*this, -1, item.CategoryID, CurrencyID, -item.Amount);
        total += item.Amount;
    }
    SetSummary(*this, SplitCategory, AcctID, CurrencyID, total);
    return TStdTransaction::Save();
}
