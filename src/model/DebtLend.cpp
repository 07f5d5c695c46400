/*
 * Books lending, borrowing and repayments as transactions that carry their debt account along.
 * Saving builds lines that balance, sets a summary and stores the transaction; in the live store
 * the outstanding principal is then taken from the sum of the debt's lines in the same write.
 * Deleting instead subtracts the transaction's own principal. Saving and loading share one line
 * order: debt account, money account, then interest.
 */
#include "model/DebtLend.h"

#include "model/CashTransKinds.h"
#include "model/DebtAcct.h"

namespace {

constexpr int DebtCategory = 50;
const char *IncompleteDebt = "账户信息不足。";

std::unique_ptr<TDebtAcct> LoadDebt(int acctId)
{
    std::unique_ptr<TStdAcct> account = acctId > 0 ? TStdAcct::CreateFromID(acctId) : nullptr;
    auto *debt = dynamic_cast<TDebtAcct *>(account.get());
    if (!debt || !debt->Loaded)
        return nullptr;
    // Both pointers name one object, so the first owner lets go before the new one takes over;
    // otherwise it would be destroyed twice.
    account.release();
    return std::unique_ptr<TDebtAcct>(debt);
}

// The lines of the principal: it moves between the debt account and the money account, in the
// debt's currency (the lines cleared first). The debt account; none, with the save refused, without
// one.
std::unique_ptr<TDebtAcct> PrincipalLines(TStdTransaction &t, int debtAcct, int fundAcct, Currency principal)
{
    if (debtAcct <= 0) {
        RefuseTransaction(QString::fromUtf8(IncompleteDebt));
        return nullptr;
    }
    std::unique_ptr<TDebtAcct> debt = LoadDebt(debtAcct);
    if (!debt)
        return nullptr;
    t.Lines.Clear();
    AddLine(t, debtAcct, DebtCategory, debt->CurrType, principal);
    AddLine(t, fundAcct, DebtCategory, debt->CurrType, -principal);
    return debt;
}

// The principal outstanding: the sum of the debt account's lines in its currency.
bool FollowLines(TDebtAcct &debt)
{
    // Runs after the save, so the new lines are in the sum. No lines give 0 through coalesce,
    // while a failed query fails the whole write.
    TLbQuery q;
    if (!q.OpenSQL(QStringLiteral("select coalesce(sum(Amount), 0) from TBStatement where AcctID=? and TransObjectID=?"),
                   {debt.ID, debt.CurrType})
        || q.Eof())
        return false;
    return debt.SetRemainSum(q.Fields(0)->AsCurrency().toDouble());
}

// The debt account after a delete: one period more to pay for a staged repayment, the principal
// outstanding without the deleted one.
bool AfterDelete(int acctId, bool staged, Currency principal)
{
    // Without a loadable debt account there is nothing to adjust, and the delete still succeeds.
    std::unique_ptr<TDebtAcct> debt = LoadDebt(acctId);
    if (!debt)
        return true;
    // Subtracting suits either sign: a debt of −1000 stands at −800 after a repayment of 200, and
    // deleting that repayment gives −800 − 200 = −1000.
    return (!staged || debt->SetPaidTimes(debt->PaidTimes + 1))
        && debt->SetRemainSum(debt->RemainSum - principal.toDouble());
}

// Deletes a stored lend or repayment; the debt account follows in the same write.
template <typename Trans>
bool DeleteWithDebt(Trans &t, bool staged)
{
    // AfterDelete needs DebtAcct and Principal, so the transaction must be loaded before it is
    // deleted.
    if (t.ID == 0 || (!t.Loaded && !t.Load(t.ID)))
        return false;
    if (!t.IsLiveStore())
        return t.TStdTransaction::Delete();
    // The delete comes first so that GetLastPayDate no longer finds a removed staged repayment
    // when the plan is moved.
    return WriteWithFollowUps(t, [&] { return t.TStdTransaction::Delete() && AfterDelete(t.DebtAcct, staged, t.Principal); });
}

} // namespace

// GetLastPayDate looks for kinds 37 and 38 as staged repayments, so a change of these numbers must
// be made there too.
void RegisterDebtTransKinds()
{
    RegisterKindClass<TDebtLend>(33);
    RegisterKindClass<TDebtBorrow>(34);
    RegisterKindClass<TDebtPay>(35);
    RegisterKindClass<TDebtwithdrawal>(36);
    RegisterKindClass<TDebtStagePay>(37);
    RegisterKindClass<TDebtStageWithdrawal>(38);
}

// ---- lent and borrowed ----

TDebtLend::TDebtLend(int store)
    : TStdTransaction(store)
{
    TDebtLend::Clear();
}

void TDebtLend::Clear()
{
    TStdTransaction::Clear();
    Category.TransType = 33;
    Category.CategoryID = 0;
    DebtAcct = FundAcct = 0;
    Principal = Currency();
}

bool TDebtLend::Load(int id)
{
    if (!TStdTransaction::Load(id))
        return false;
    if (Lines.Count() >= 2) {
        DebtAcct = Lines[0].AcctID;
        Principal = Lines[0].Amount;
        FundAcct = Lines[1].AcctID;
    }
    return true;
}

bool TDebtLend::LoadFromHeader(int id)
{
    if (!HasSummary())
        return Load(id);
    if (!TStdTransaction::Load(id))
        return false;
    DebtAcct = AcctNo1;
    Principal = Sum1;
    FundAcct = AcctNo2;
    return true;
}

bool TDebtLend::Save()
{
    std::unique_ptr<TDebtAcct> debt = PrincipalLines(*this, DebtAcct, FundAcct, Principal);
    if (!debt)
        return false;
    const int currency = debt->CurrType;
    SetSummary(*this, 0, DebtAcct, currency, Principal, FundAcct, currency, -Principal);
    if (!IsLiveStore())
        return TStdTransaction::Save();
    return WriteWithFollowUps(*this, [&] { return TStdTransaction::Save() && FollowLines(*debt); });
}

bool TDebtLend::Delete()
{
    return DeleteWithDebt(*this, false);
}

TDebtBorrow::TDebtBorrow(int store)
    : TDebtLend(store)
{
    TDebtBorrow::Clear();
}

void TDebtBorrow::Clear()
{
    TDebtLend::Clear();
    // Must follow the base Clear, which sets 33.
    Category.TransType = 34;
}

// ---- repayments ----

TDebtwithdrawal::TDebtwithdrawal(int store)
    : TStdTransaction(store)
{
    TDebtwithdrawal::Clear();
}

void TDebtwithdrawal::Clear()
{
    TStdTransaction::Clear();
    Category.TransType = 36;
    Category.CategoryID = 0;
    Principal = Interest = Currency();
    DebtAcct = FundAcct = 0;
}

bool TDebtwithdrawal::Load(int id)
{
    if (!TStdTransaction::Load(id))
        return false;
    if (Lines.Count() >= 3) {
        Principal = Lines[0].Amount;
        DebtAcct = Lines[0].AcctID;
        FundAcct = Lines[1].AcctID;
        Interest = Lines[2].Amount;
    }
    return true;
}

bool TDebtwithdrawal::LoadFromHeader(int id)
{
    if (!HasSummary())
        return Load(id);
    if (!TStdTransaction::Load(id))
        return false;
    Principal = Sum1;
    // Sum2 is −Principal + Interest, so adding Sum1 leaves the interest: −200 and 210 give 10.
    Interest = Sum1 + Sum2;
    DebtAcct = AcctNo1;
    FundAcct = AcctNo2;
    return true;
}

bool TDebtwithdrawal::Save()
{
    std::unique_ptr<TDebtAcct> debt = PrincipalLines(*this, DebtAcct, FundAcct, Principal);
    if (!debt)
        return false;
    const int currency = debt->CurrType;
    const int category = InterestCategory();
    AddLine(*this, FundAcct, category, currency, Interest);
    // The counter line on account −1 makes the four lines add up to zero.
    AddLine(*this, -1, category, currency, -Interest);
    SetSummary(*this, 0, DebtAcct, currency, Principal, FundAcct, currency, -Principal + Interest);
    if (!IsLiveStore())
        return TStdTransaction::Save();
    // Whether it is new is known only before the save gives it its ID.
    const bool isNew = ID <= 0 || !Query().RecordExists(QStringLiteral("select ID from TBTransaction where ID=?"), {ID});
    return WriteWithFollowUps(*this, [&] {
        // Only a new staged repayment uses up a period; editing a stored one does not.
        // DecPaidTimes runs after the save, so the plan's next due date follows the stored
        // repayment, and before FollowLines, so a new instalment is spread over the reduced number
        // of periods.
        return TStdTransaction::Save() && (!isNew || !IsStaged() || debt->DecPaidTimes()) && FollowLines(*debt);
    });
}

bool TDebtwithdrawal::Delete()
{
    return DeleteWithDebt(*this, IsStaged());
}


TDebtPay::TDebtPay(int store)
    : TDebtwithdrawal(store)
{
    TDebtPay::Clear();
}

void TDebtPay::Clear()
{
    TDebtwithdrawal::Clear();
    Category.TransType = 35;
}

