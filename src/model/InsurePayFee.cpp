/*
 * Stores premiums and policy payments as three lines for policy, fund account and counter side,
 * and reads them back. TInsureGetFee reuses this with the sign of the fee turned round, and
 * TInsureOver also marks the policy finished. The derived Clear methods run the base's first and
 * then set their own kind, which SaveLines uses to choose the category.
 */
#include "model/InsurePayFee.h"

#include "model/BussAccountUT.h"
#include "model/CashTransKinds.h"

void RegisterInsureTransKinds()
{
    RegisterKindClass<TInsurePayFee>(46);
    RegisterKindClass<TInsureOver>(47);
    RegisterKindClass<TInsureGetFee>(48);
    RegisterKindClass<TInsureBalaIn>(49);
    RegisterKindClass<TInsureBalaOut>(50);
}

// ---- premiums and payments ----

TInsurePayFee::TInsurePayFee(int store)
    : TStdTransaction(store)
{
    TInsurePayFee::Clear();
}

void TInsurePayFee::Clear()
{
    TStdTransaction::Clear();
    Category.TransType = 46;
    Category.CategoryID = 0;
    Fee = Currency();
    NoSave = false;
    InsureAcct = FundAcct = 0;
}

bool TInsurePayFee::Load(int id)
{
    if (!TStdTransaction::Load(id))
        return false;
    if (Lines.Count() >= 2) {
        InsureAcct = Lines[0].AcctID;
        // NoSave is not stored by itself but shows as a zero policy line, which is why the fee
        // comes from the fund line. A premium of 500 with NoSave has the amounts 0, -500 and 500.
        NoSave = Lines[0].Amount.isZero();
        FundAcct = Lines[1].AcctID;
        Fee = -Lines[1].Amount;
    }
    return true;
}

bool TInsurePayFee::LoadFromHeader(int id)
{
    if (!HasSummary())
        return Load(id);
    if (!TStdTransaction::Load(id))
        return false;
    InsureAcct = AcctNo1;
    Fee = Sum1;
    FundAcct = AcctNo2;
    // The summary holds the full fee even with NoSave, so only the policy line can tell.
    NoSave = Lines.Count() > 0 && Lines[0].Amount.isZero();
    return true;
}

bool TInsurePayFee::Save()
{
    if (InsureAcct <= 0 && FundAcct <= 0)
        return RefuseTransaction(QStringLiteral("账户信息不足"));
    return SaveLines();
}

bool TInsurePayFee::SaveLines()
{
    // A missing fund account is stored as 0, which keeps it apart from the -1 of the counter line.
    FundAcct = FundAcct > 0 ? FundAcct : 0;
    const std::optional<int> currency = AccountCurrency(InsureAcct > 0 ? InsureAcct : FundAcct);
    if (!currency)
        return false;
    const int category = Category.TransType == 46 ? 60 : 61;
    Lines.Clear();
    AddLine(*this, InsureAcct, category, *currency, NoSave ? Currency() : Fee);
    // A payment of 800 received is held as Fee -800, so this line adds 800 to the fund account
    // while the policy line takes 800 off.
    AddLine(*this, FundAcct, category, *currency, -Fee);
    AddLine(*this, -1, category, *currency, Fee);
    SetSummary(*this, 0, InsureAcct, *currency, Fee, FundAcct, *currency, -Fee);
    return TStdTransaction::Save();
}

TInsureGetFee::TInsureGetFee(int store)
    : TInsurePayFee(store)
{
    TInsureGetFee::Clear();
}

void TInsureGetFee::Clear()
{
    TInsurePayFee::Clear();
    Category.TransType = 48;
}

// ---- the end of the policy ----

TInsureOver::TInsureOver(int store)
    : TInsureGetFee(store)
{
    TInsureOver::Clear();
}

void TInsureOver::Clear()
{
    TInsureGetFee::Clear();
    Category.TransType = 47;
}

bool TInsureOver::Save()
{
    if (InsureAcct <= 0 && FundAcct <= 0)
        return RefuseTransaction(QStringLiteral("账户信息不足"));
    // Outside the live store only the lines are written and the policy stays open.
    if (!IsLiveStore())
        return SaveLines();
    return WriteWithFollowUps(*this, [this] {
        if (!SaveLines())
            return false;
        std::unique_ptr<TStdAcct> policy = InsureAcct > 0 ? TStdAcct::CreateFromID(InsureAcct) : nullptr;
        // A policy that is not given or not loaded does not fail the save; a failure to mark it
        // finished does.
        return !policy || !policy->Loaded || policy->SetFinished(true);
    });
}
