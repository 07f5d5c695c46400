/*
 * Save derives the statement lines from the signed adjustment and Load restores the adjustment
 * from the first line. GetBalanceBefore sums the earlier lines, which lets a target balance be
 * turned into an adjustment. AcctID, CurrencyID and, for a stored transaction, ID must be set
 * before the balance is asked for, because they are the query's parameters.
 */
#include "model/Reconcile.h"

#include "model/CashTransKinds.h"
#include "store/Clock.h"

TReconcile::TReconcile(int store)
    : TStdTransaction(store)
{
    // The base constructor cannot reach this override, so kind 7 and the empty fields are set
    // here.
    TReconcile::Clear();
}

void TReconcile::Clear()
{
    TStdTransaction::Clear();
    AcctID = 0;
    CurrencyID = 0;
    Amount = Currency();
    Category.TransType = 7;
    Category.CategoryID = 0;
}

bool TReconcile::Load(int id)
{
    if (!TStdTransaction::Load(id))
        return false;
    if (Lines.Count() > 0) {
        AcctID = Lines[0].AcctID;
        CurrencyID = Lines[0].TransObjectID;
        Amount = Lines[0].Amount;
    }
    AsIncExp = false;
    return true;
}

bool TReconcile::Save()
{
    if (Amount.isZero() || AcctID <= 0 || CurrencyID == 0)
        return RefuseTransaction(QStringLiteral("账户、交易对象信息不足,或调整额为0均不可保存成功。"));
    // The lines are rebuilt from the fields, so saving a loaded transaction again does not double
    // them.
    Lines.Clear();
    int category = 0;
    if (AsIncExp) {
        const bool income = Amount > Currency();
        category = income ? IncomeCategory : ExpenseCategory;
        Category.TransType = income ? 1 : 2;
        AddLine(*this, AcctID, category, CurrencyID, Amount);
        // For an amount of −50 the account line carries −50 and this one +50, both under category
        // 7.
        AddLine(*this, -1, category, CurrencyID, -Amount);
    } else {
        Category.TransType = 7;
        AddLine(*this, AcctID, 0, CurrencyID, Amount);
    }
    SetSummary(*this, category, AcctID, CurrencyID, Amount);
    return TStdTransaction::Save();
}

Currency TReconcile::GetBalanceBefore()
{
    if (TransDate == 0)
        TransDate = Clock::todayValue();
    const QDate date = DateTimeToDate(TransDate);
    const QString sum = QStringLiteral("select coalesce(sum(Amount), 0) as Bala from TBStatement"
                                       " where AcctID=? and TransObjectID=? and ");
    TLbQuery q;
    const QString bala =
        ID <= 0 ? q.GetSQLValue(sum + QStringLiteral("TransDate<=?"), QStringLiteral("Bala"), {AcctID, CurrencyID, date})
                : q.GetSQLValue(sum + QStringLiteral("(TransDate<? or (TransDate=? and TransID<?))"),
                                QStringLiteral("Bala"), {AcctID, CurrencyID, date, date, ID});
    // The sum comes back as text holding the raw fixed-point integer, hence fromRaw and no decimal
    // parsing.
    return Currency::fromRaw(bala.toLongLong());
}
