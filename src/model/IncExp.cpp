/*
 * Keeps an income, expense or investment fee as one signed amount and turns it into an account
 * line and an opposite counter line on saving. Setting a category goes through ChangeCategory,
 * which re-signs the amount through the virtual GetAmount and SetAmount, so each class applies its
 * own sign rule: TIncExp by kind, TInvestFee by category.
 */
#include "model/IncExp.h"

#include "model/CashTransKinds.h"

namespace {

const char *IncompleteIncExp = "收支分类、账户、币种信息不足";

} // namespace

// ---- TIncExp ----

TIncExp::TIncExp(int store)
    : TStdTransaction(store)
{
    // Virtual calls in a constructor do not reach derived classes, so TInvestFee clears again in
    // its own constructor.
    TIncExp::Clear();
}

void TIncExp::Clear()
{
    TStdTransaction::Clear();
    Category.CategoryID = 0;
    Category.TransType = 1;
    Amount = Currency();
    AcctID = 0;
    CurrencyID = 0;
}

void TIncExp::ChangeCategory(int id, int transType)
{
    // Read under the old kind, before the change. An income of 100 turned into an expense becomes
    // -100; read afterwards, the entered amount would come out as -100 and the sign would not
    // flip.
    const Currency entered = GetAmount();
    Category.CategoryID = id;
    Category.TransType = transType;
    SetAmount(entered);
}

void TIncExp::SetCategory(int id)
{
    const int cType = CategoryKind(id);
    if (cType == 1 || cType == 2)
        ChangeCategory(id, cType);
}

void TIncExp::SetAmount(Currency amount)
{
    Amount = Category.TransType == 1 ? amount : -amount;
}

Currency TIncExp::GetAmount() const
{
    return Category.TransType == 1 ? Amount : -Amount;
}

void TIncExp::SetAcct(int id)
{
    if (const std::optional<int> currency = AccountCurrency(id)) {
        AcctID = id;
        CurrencyID = *currency;
    }
}

bool TIncExp::Load(int id)
{
    if (!TStdTransaction::Load(id))
        return false;
    if (Lines.Count() > 0) {
        const TStatementLine &line = Lines[0];
        // Set directly first, because SetCategory ignores a category it does not know and the
        // stored id would be lost. The amount follows last, as SetCategory re-signs the one held.
        Category.CategoryID = line.CategoryID;
        SetCategory(line.CategoryID);
        Amount = line.Amount;
        AcctID = line.AcctID;
        CurrencyID = line.TransObjectID;
    }
    return true;
}

bool TIncExp::Save()
{
    const int category = Category.CategoryID;
    if (category == 0 || AcctID <= 0 || CurrencyID == 0)
        return RefuseTransaction(QString::fromUtf8(IncompleteIncExp));
    Lines.Clear();
    AddLine(*this, AcctID, category, CurrencyID, Amount);
    AddLine(*this, -1, category, CurrencyID, -Amount);
    SetSummary(*this, category, AcctID, CurrencyID, Amount);
    return TStdTransaction::Save();
}

// ---- TInvestFee ----

TInvestFee::TInvestFee(int store)
    : TIncExp(store)
{
    TInvestFee::Clear();
}

void TInvestFee::Clear()
{
    TIncExp::Clear();
    // The kind has to be set before SetIsExpense, which passes on the kind it finds.
    Category.TransType = 52;
    SetIsExpense(true);
}

void TInvestFee::SetCategory(int id)
{
    ChangeCategory(id, Category.TransType);
    IsExpense = id == FeeCategory;
}

void TInvestFee::SetIsExpense(bool isExpense)
{
    SetCategory(isExpense ? FeeCategory : InflowCategory);
}

void TInvestFee::SetAmount(Currency amount)
{
    // The kind is 52 in both directions, so the category has to give the sign.
    Amount = Category.CategoryID == FeeCategory ? -amount : amount;
}

Currency TInvestFee::GetAmount() const
{
    return Category.CategoryID == FeeCategory ? -Amount : Amount;
}

bool TInvestFee::Load(int id)
{
    if (!TIncExp::Load(id))
        return false;
    IsExpense = Category.CategoryID == FeeCategory;
    return true;
}
