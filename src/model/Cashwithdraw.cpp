/*
 * Books money leaving a deposit as lines that cancel out, and for a maturity in the live store
 * also moves the deposit account. Saving or deleting such a maturity opens one write scope and
 * first undoes what the stored version did; a save then loads the deposit, applies the new state
 * and commits. The TBRollOver row, found by the transaction's ID, carries the former term from the
 * save to a later undo. The undo reads the stored lines, so it has to run before they are replaced
 * or deleted.
 */
#include "model/Cashwithdraw.h"

#include "model/CashTransKinds.h"
#include "model/DepositAcct.h"
#include "store/WriteScope.h"

namespace {

const char *IncompleteWithdrawal = "账户、币种信息不足";

// The deposit account of a maturity; none when the account is missing or no fixed deposit.
std::unique_ptr<TFixedDepositAcct> LoadDeposit(int acctId)
{
    std::unique_ptr<TStdAcct> account = acctId > 0 ? TStdAcct::CreateFromID(acctId) : nullptr;
    auto *deposit = dynamic_cast<TFixedDepositAcct *>(account.get());
    // CreateFromID hands back an object even when its Load failed, so Loaded is tested as well as
    // the class.
    if (!deposit || !deposit->Loaded)
        return nullptr;
    // Both pointers name the same object. Ownership is given up here before the typed pointer
    // takes it, otherwise the account would be destroyed twice.
    account.release();
    return std::unique_ptr<TFixedDepositAcct>(deposit);
}

void RecomputeEndAmount(TFixedDepositAcct &deposit)
{
    // Works from the deposit's current fields, so InitSum and BeginDate must have their new values
    // before this is called.
    deposit.EndAmount = TFixedDepositAcct::CalcEndAmount(deposit.DepositType, deposit.TaxDeduct, deposit.GetYRate(),
                                                         deposit.Term, deposit.InitSum, deposit.BeginDate);
}

QDate DateField(TBaseQuery &q, const char *name)
{
    return QDate::fromString(q.FieldByName(QLatin1String(name))->AsString(), QLatin1String(DateFormat));
}

} // namespace

// ---- TCashwithdraw ----

TCashwithdraw::TCashwithdraw(int store)
    : TStdTransaction(store)
{
    TCashwithdraw::Clear();
}

void TCashwithdraw::Clear()
{
    TStdTransaction::Clear();
    Category.TransType = 9;
    Category.CategoryID = 0;
    FromAcct = 0;
    Principal = Currency();
    Interest = Currency();
    ToAcct = 0;
    CurrencyID = 0;
}

bool TCashwithdraw::Load(int id)
{
    if (!TStdTransaction::Load(id))
        return false;
    // The fields are read by position, so the order in which Save adds the lines must not change:
    // deposit, principal, interest. The fourth line only mirrors the interest and is not read.
    if (Lines.Count() >= 3) {
        FromAcct = Lines[0].AcctID;
        CurrencyID = Lines[0].TransObjectID;
        Principal = Lines[1].Amount;
        ToAcct = Lines[1].AcctID;
        Interest = Lines[2].Amount;
    }
    FieldsLoaded();
    return true;
}

bool TCashwithdraw::LoadFromHeader(int id)
{
    if (!HasSummary())
        return Load(id);
    if (!TStdTransaction::Load(id))
        return false;
    FromAcct = AcctNo1;
    Principal = -Sum1;
    // Sum2 holds principal plus interest and Sum1 the negative principal, so the sum leaves the
    // interest: 1030 + (−1000) = 30.
    Interest = Sum2 + Sum1;
    ToAcct = AcctNo2;
    CurrencyID = AssetID1;
    FieldsLoaded();
    return true;
}

bool TCashwithdraw::Save()
{
    // Without a receiving account the money leaves the book (its lines carry account 0).
    if (FromAcct <= 0 || CurrencyID == 0)
        return RefuseTransaction(QString::fromUtf8(IncompleteWithdrawal));
    Lines.Clear();
    // With principal 1000 and interest 30 the lines are −1000, +1000, +30 and −30, which add up to
    // zero.
    AddLine(*this, FromAcct, 0, CurrencyID, -Principal);
    AddLine(*this, ToAcct, 0, CurrencyID, Principal);
    AddLine(*this, ToAcct, InterestCategory, CurrencyID, Interest);
    AddLine(*this, -1, InterestCategory, CurrencyID, -Interest);
    SetSummary(*this, 0, FromAcct, CurrencyID, -Principal, ToAcct, CurrencyID, Principal + Interest);
    return TStdTransaction::Save();
}

// ---- TFixedDepositMature ----

TFixedDepositMature::TFixedDepositMature(int store)
    : TCashwithdraw(store)
{
    // A virtual call in the base constructor does not reach this class, so Clear runs again here
    // to set kind 10.
    TFixedDepositMature::Clear();
}

void TFixedDepositMature::Clear()
{
    TCashwithdraw::Clear();
    Category.TransType = 10;
    RollOver = false;
}

bool TFixedDepositMature::Save()
{
    if (!IsLiveStore())
        return TCashwithdraw::Save();
    const int formerId = ID;
    if (GuardedWrite([this] { return SaveInScope(); }))
        return true;
    // An ID given during the failed write has no row after the rollback. Keeping it would make the
    // next save try to undo a maturity that was never stored.
    ID = formerId;
    return false;
}

bool TFixedDepositMature::SaveInScope()
{
    WriteScope scope(Query().GetConnect());
    // Must come before LoadDeposit, so that the deposit is read with its former term back in
    // place. Otherwise saving a roll-over again would move the deposit on by a second term.
    if (ID > 0 && !UndoStored())
        return false;
    std::unique_ptr<TFixedDepositAcct> deposit = LoadDeposit(FromAcct);
    if (!deposit)
        return RefuseTransaction(QString::fromUtf8(IncompleteWithdrawal));
    // Equal accounts are how FieldsLoaded recognises a roll-over. Without RollOver a receiver
    // equal to the deposit is therefore set to 0, or the maturity would load as a roll-over.
    if (RollOver)
        ToAcct = deposit->ID;
    else if (ToAcct == deposit->ID)
        ToAcct = 0;
    // Taken before ApplyRollOver overwrites these four fields.
    const TTermBefore before{deposit->BeginDate, deposit->EndDate, Currency::fromDouble(deposit->InitSum),
                             Currency::fromDouble(deposit->EndAmount)};
    if (RollOver && !ApplyRollOver(*deposit))
        return false;
    // The account's save keeps the stored Finished flag; SetFinished writes it.
    return TCashwithdraw::Save() && (!RollOver || KeepTermBefore(deposit->ID, before)) && deposit->Save() &&
           deposit->SetFinished(!RollOver) && scope.commit();
}

bool TFixedDepositMature::ApplyRollOver(TFixedDepositAcct &deposit)
{
    if (!deposit.EndDate.isValid())
        return false;
    // The old end date is copied first because the next line replaces it.
    deposit.BeginDate = deposit.EndDate;
    deposit.EndDate = deposit.MaturityDate();
    // A principal of 10000 with 250 interest starts the new term at 10250.
    deposit.InitSum = (Principal + Interest).toDouble();
    RecomputeEndAmount(deposit);
    return true;
}

bool TFixedDepositMature::KeepTermBefore(int acctId, const TTermBefore &term)
{
    // Uses the transaction's ID, so a new maturity must have been saved before this runs.
    return Query().ExecSQL(QStringLiteral("insert or replace into TBRollOver (TransID, AcctID, BeginDate, EndDate,"
                                          " InitSum, EndAmount) values (?, ?, ?, ?, ?, ?)"),
                           {ID, acctId, term.BeginDate, term.EndDate, term.InitSum, term.EndAmount});
}

bool TFixedDepositMature::Delete()
{
    if (!IsLiveStore() || ID == 0)
        return TCashwithdraw::Delete();
    return GuardedWrite([this] { return DeleteInScope(); });
}

bool TFixedDepositMature::DeleteInScope()
{
    WriteScope scope(Query().GetConnect());
    return UndoStored() && TStdTransaction::Delete() && scope.commit();
}

bool TFixedDepositMature::UndoStored()
{
    TTransStatementList stored;
    if (!LoadLines(ID, stored))
        return false;
    // Judged by the stored lines and not by RollOver, which may have been changed since the
    // maturity was loaded.
    const bool rolledOver = stored.Count() >= 2 && stored[0].AcctID > 0 && stored[0].AcctID == stored[1].AcctID;
    if (rolledOver) {
        std::unique_ptr<TFixedDepositAcct> deposit = LoadDeposit(stored[0].AcctID);
        if (deposit && !RestoreTerm(*deposit, stored[1].Amount))
            return false;
    }
    // Reopens the accounts through the lines still in TBStatement, whether or not the maturity was
    // a roll-over.
    return Query().ExecSQL(QStringLiteral("delete from TBRollOver where TransID=?"), {ID}) &&
           Query().ExecSQL(QStringLiteral("update TBStdAcct set Finished=0 where ID in"
                                          " (select AcctID from TBStatement where TransID=?)"),
                           {ID});
}

bool TFixedDepositMature::RestoreTerm(TFixedDepositAcct &deposit, Currency storedPrincipal)
{
    TLbQuery q;
    if (!q.OpenSQL(QStringLiteral("select BeginDate, EndDate, InitSum, EndAmount from TBRollOver where TransID=?"), {ID}))
        return false;
    // ApplyRollOver made the former end the new start, so the two dates match only while this
    // roll-over is the latest. A kept term ending 2024-01-10 is restored if the deposit now begins
    // that day, but not if it begins 2025-01-10.
    if (!q.Eof()) {
        // A later roll-over has moved the deposit on: its term is not this maturity's to undo.
        if (deposit.BeginDate != DateField(q, "EndDate"))
            return true;
        deposit.BeginDate = DateField(q, "BeginDate");
        deposit.EndDate = DateField(q, "EndDate");
        deposit.InitSum = q.FieldByName(QStringLiteral("InitSum"))->AsCurrency().toDouble();
        deposit.EndAmount = q.FieldByName(QStringLiteral("EndAmount"))->AsCurrency().toDouble();
    } else {
        // A roll-over booked without its former term: one term back.
        deposit.EndDate = deposit.BeginDate;
        // Runs after EndDate has taken the current start. Term counts months, and a missing day
        // falls back to the month's last: 2024-03-31 less one month is 2024-02-29.
        deposit.BeginDate = deposit.BeginDate.addMonths(-deposit.Term);
        deposit.InitSum = storedPrincipal.toDouble();
        RecomputeEndAmount(deposit);
    }
    // Finished is cleared by the caller with every account on the maturity's lines.
    return deposit.Save();
}
