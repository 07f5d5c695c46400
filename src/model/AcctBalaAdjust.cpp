/*
 * Maps a balance adjustment to a transaction with exactly one statement line and back. Save
 * rebuilds that line and the summary from the fields, and Load takes the fields from the first
 * line. The derived classes differ only in the kind and direction that their Clear sets.
 */
#include "model/AcctBalaAdjust.h"

#include "model/CashTransKinds.h"

// ---- TAcctBalaAdjust ----

TAcctBalaAdjust::TAcctBalaAdjust(int store)
    : TStdTransaction(store)
{
    // Virtual calls do not reach derived classes during construction, so each constructor calls
    // its own Clear by name.
    TAcctBalaAdjust::Clear();
}

void TAcctBalaAdjust::Clear()
{
    TStdTransaction::Clear();
    AcctID = 0;
    ObjectID = 0;
    Amount = Currency();
    Cost = Currency();
    Category.CategoryID = 0;
}

bool TAcctBalaAdjust::Load(int id)
{
    if (!TStdTransaction::Load(id))
        return false;
    if (Lines.Count() > 0) {
        const TStatementLine &line = Lines[0];
        // Direction is not stored but read from the sign; an amount of 0 comes back as -1.
        Direction = line.Amount > Currency() ? 1 : -1;
        AcctID = line.AcctID;
        ObjectID = line.TransObjectID;
        Amount = line.Amount;
        Cost = line.Cost;
    }
    return true;
}

bool TAcctBalaAdjust::Save()
{
    if (AcctID <= 0 || ObjectID == 0)
        return RefuseTransaction(QStringLiteral("账户、交易对象信息不足，或调整额为0均不可保存成功！"));
    // Emptied first, so that saving a loaded adjustment again does not add a second line.
    Lines.Clear();
    Lines.Add({AcctID, 0, ObjectID, Amount, Cost, Currency()});
    SetSummary(*this, 0, AcctID, ObjectID, Amount);
    return TStdTransaction::Save();
}

// ---- TCashAdjust ----

TCashAdjust::TCashAdjust(int store)
    : TAcctBalaAdjust(store)
{
    TCashAdjust::Clear();
}

void TCashAdjust::Clear()
{
    TAcctBalaAdjust::Clear();
    Category.TransType = 0;
    SetDirection(1);
}

void TCashAdjust::SetDirection(int direction)
{
    Direction = direction;
    // The size is taken unsigned before it is signed again: -50 with direction 1 becomes 50.
    const Currency size = GetAmount();
    Amount = direction == 1 ? size : -size;
}

// ---- TDebtAdjust ----

TDebtAdjust::TDebtAdjust(int store)
    : TCashAdjust(store)
{
    TDebtAdjust::Clear();
}

void TDebtAdjust::Clear()
{
    TCashAdjust::Clear();
    Category.TransType = 51;
    SetDirection(1);
}
