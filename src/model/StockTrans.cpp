/*
 * Stores transactions of securities, bonds and funds as statement lines with a header summary, and
 * keeps the cost of the holding in step. A save has the kind build its lines, passes them to the
 * common save, then recomputes costs from that transaction on, all in one write. Loading runs the
 * other way: the security side comes from the first line or the header, the money side from the
 * kind's own read methods. Building and reading therefore rely on the same line order, with the
 * security always first.
 */
#include "model/StockTrans.h"

#include "model/BalanceList.h"
#include "model/BussAccountUT.h"
#include "model/CashTransKinds.h"

namespace {

constexpr int TradeCategory = 20;
constexpr int InterestCategory = 24;

// The stored sign of an entered quantity or cash amount: +1, −1 or 0, by kind.
int QuantitySign(int kind)
{
    switch (kind) {
    case 11: case 13: case 15: case 16: case 17: case 20: case 22: case 27: case 29: case 32: return 1;
    case 12: case 14: case 19: case 21: case 23: case 24: case 25: case 28: case 30: return -1;
    // Interest kinds 18, 26 and 31 move no units, so whatever quantity is entered for them is
    // stored as 0.
    default: return 0;
    }
}

int CashSign(int kind)
{
    switch (kind) {
    case 13: case 16: case 17: case 22: case 29: case 32: return -1;
    case 14: case 18: case 19: case 23: case 24: case 25: case 26: case 30: case 31: return 1;
    default: return 0;
    }
}

Currency Signed(Currency value, int sign)
{
    return sign > 0 ? value : sign < 0 ? -value : Currency();
}

Currency Abs(Currency value)
{
    return value < Currency() ? -value : value;
}

// Only the live store gets its costs recomputed; for another store the answer is true, so the save
// or delete still succeeds. A failed recomputation returns false and fails the write around it.
bool RecalcAfter(const TStdTransaction &transaction, int acctId, int objectId, TDateTime date, int transId)
{
    return !transaction.IsLiveStore() || TBalanceList::RecalcCosts(acctId, objectId, date, transId);
}

// The holding of a stored transaction as its lines hold it (the first line), to recompute from
// after a delete.
struct THoldingPoint {
    int AcctID = 0;
    int ObjectID = 0;
    TDateTime Date = 0;
    int TransID = 0;
};

} // namespace

// Each number must equal the kind the class sets for itself, because the sign tables go by that
// kind.
void RegisterStockTransKinds()
{
    RegisterKindClass<TStockIn>(11);
    RegisterKindClass<TStockOut>(12);
    RegisterKindClass<TStockBuy>(13);
    RegisterKindClass<TStockSell>(14);
    RegisterKindClass<TStockDivid>(15);
    RegisterKindClass<TStockQuota>(16);
    RegisterKindClass<TStockBuyNew>(17);
    RegisterKindClass<TStockInterest>(18);
    RegisterKindClass<TStockBondMature>(19);
    RegisterKindClass<TNMarketBondIn>(20);
    RegisterKindClass<TNMarketBondOut>(21);
    RegisterKindClass<TNMarketBondBuy>(22);
    RegisterKindClass<TNMarketBondSell>(23);
    RegisterKindClass<TNMarketBondMature>(24);
    RegisterKindClass<TNMarketBondCashAhead>(25);
    RegisterKindClass<TNMarketBondInterest>(26);
    RegisterKindClass<TFundIn>(27);
    RegisterKindClass<TFundOut>(28);
    RegisterKindClass<TFundBuy>(29);
    RegisterKindClass<TFundSell>(30);
    RegisterKindClass<TFundInterest>(31);
    RegisterKindClass<TFundReInvest>(32);
}

// ---- moves in and out ----

TStockIn::TStockIn(int store)
    : TAcctBalaAdjust(store)
{
    TStockIn::Clear();
}

void TStockIn::Clear()
{
    TAcctBalaAdjust::Clear();
    Category.TransType = 11;
    Direction = 1;
}

bool TStockIn::Save()
{
    // The recomputation runs second and reads ID only then, since it starts from the transaction
    // as stored.
    return WriteWithFollowUps(*this, [this] {
        return TAcctBalaAdjust::Save() && RecalcAfter(*this, AcctID, ObjectID, TransDate, ID);
    });
}

bool TStockIn::Delete()
{
    if (ID == 0)
        return false;
    // The fields must be loaded before the delete, as they tell which holding to recompute.
    if (!Loaded && !Load(ID))
        return false;
    const THoldingPoint point{AcctID, ObjectID, TransDate, ID};
    return WriteWithFollowUps(*this, [&] {
        return TAcctBalaAdjust::Delete() && RecalcAfter(*this, point.AcctID, point.ObjectID, point.Date, point.TransID);
    });
}

TStockOut::TStockOut(int store)
    : TStockIn(store)
{
    // The base constructor has just set kind 11 and direction 1; this call turns them into 12 and
    // −1.
    TStockOut::Clear();
}

void TStockOut::Clear()
{
    TStockIn::Clear();
    Category.TransType = 12;
    Direction = -1;
}

bool TStockOut::Save()
{
    Cost = Currency();
    return TStockIn::Save();
}

// ---- TStockTrans ----

TStockTrans::TStockTrans(int store)
    : TStdTransaction(store)
{
    TStockTrans::Clear();
}

void TStockTrans::Clear()
{
    TStdTransaction::Clear();
    Category.CategoryID = 0;
    Cost = Currency();
    CashCurrency = 0;
    Quantity = Currency();
    SecurityID = 0;
    CashAmount = Currency();
    SecAcct = 0;
    CashAcct = 0;
}

// Call it before setting a different cash currency, which it would overwrite. CashAcct stays as it
// is.
void TStockTrans::SetAcct(int id)
{
    SecAcct = id;
    CashCurrency = TStdAcct::GetCurrTypeByID(id);
}

// Expects a positive quantity and the kind already set: 100 becomes −100 for a sale (14) and stays
// 100 for a buy (13). A negative input would come out with the opposite sign.
void TStockTrans::SetQuantity(Currency quantity)
{
    Quantity = Signed(quantity, QuantitySign(Category.TransType));
}

void TStockTrans::SetCashAmount(Currency amount)
{
    CashAmount = Signed(amount, CashSign(Category.TransType));
}

// The result is not kept in CashAcct, so an account left at 0 is resolved again by the next save.
int TStockTrans::ResolveCashAcct()
{
    if (CashAcct > 0)
        return CashAcct;
    const int linked =
        Query().GetSQLValue(QStringLiteral("select CAcct from TBStdAcct where ID=?"), QStringLiteral("CAcct"), {SecAcct}).toInt();
    return linked != 0 ? linked : SecAcct;
}

bool TStockTrans::Save()
{
    if (SecAcct <= 0 || SecurityID == 0)
        return RefuseTransaction(QStringLiteral("账户、证券信息不足"));
    return WriteWithFollowUps(*this, [this] { return SaveInScope(); });
}

bool TStockTrans::SaveInScope()
{
    const int cashAcct = ResolveCashAcct();
    Lines.Clear();
    BuildLines(cashAcct);
    // Puts the signed cash on the security's line, so BuildLines must add at least one line and
    // the security's first.
    TStatementLine first = Lines[0];
    first.ESum = CashAmount;
    Lines.Put(0, first);
    AcctNo1 = SecAcct;
    AcctNo2 = cashAcct;
    AssetID1 = SecurityID;
    // The second line's object is the cash currency for buys, sales and interest, but the security
    // itself for kind 15.
    AssetID2 = Lines.Count() >= 2 ? Lines[1].TransObjectID : 0;
    Sum1 = Quantity;
    Sum2 = CashAmount;
    return TStdTransaction::Save() && RecalcAfter(*this, SecAcct, SecurityID, TransDate, ID);
}

bool TStockTrans::Delete()
{
    if (ID == 0)
        return false;
    if (!Loaded && !Load(ID))
        return false;
    return WriteWithFollowUps(*this, [this] { return DeleteInScope(); });
}

bool TStockTrans::DeleteInScope()
{
    // Copied before the delete so that the recomputation does not depend on what the delete leaves
    // in the fields.
    const THoldingPoint point{SecAcct, SecurityID, TransDate, ID};
    return TStdTransaction::Delete() && RecalcAfter(*this, point.AcctID, point.ObjectID, point.Date, point.TransID);
}

bool TStockTrans::Load(int id)
{
    if (!TStdTransaction::Load(id))
        return false;
    if (Lines.Count() > 0) {
        const TStatementLine &line = Lines[0];
        SecAcct = line.AcctID;
        SecurityID = line.TransObjectID;
        Quantity = line.Amount;
        // The line's cost counts only in the live store and when the line names the same account
        // and security as the header; otherwise it reads as zero.
        Cost = IsLiveStore() && line.AcctID == AcctNo1 && line.TransObjectID == AssetID1 ? line.Cost : Currency();
    }
    ReadCashLines();
    return true;
}

bool TStockTrans::LoadFromHeader(int id)
{
    if (!HasSummary())
        return Load(id);
    // Calls the common load directly, because this class's Load would fill the fields from the
    // lines instead of the header.
    if (!TStdTransaction::Load(id))
        return false;
    SecAcct = AcctNo1;
    SecurityID = AssetID1;
    Quantity = Sum1;
    // The cost is taken from the first line even here, and only if that line belongs to the
    // header's holding.
    const bool matches = Lines.Count() > 0 && Lines[0].AcctID == AcctNo1 && Lines[0].TransObjectID == AssetID1;
    Cost = matches ? Lines[0].Cost : Currency();
    ReadCashSummary();
    return true;
}

void TStockTrans::ReadCashSummary()
{
    CashAcct = AcctNo2;
    CashCurrency = AssetID2;
    CashAmount = Sum2;
}

// ---- buys and sales ----

void TBuy::BuildLines(int cashAcct)
{
    // CashAmount is negative for a buy, so the cost is positive: 100 units for 1000 give quantity
    // 100, cost 1000 and a cash line of −1000.
    Lines.Add({SecAcct, TradeCategory, SecurityID, Quantity, -CashAmount, Currency()});
    AddLine(*this, cashAcct, TradeCategory, CashCurrency, CashAmount);
}

void TBuy::ReadCashLines()
{
    if (Lines.Count() < 2)
        return;
    CashAcct = Lines[1].AcctID;
    CashCurrency = Lines[1].TransObjectID;
    CashAmount = Lines[1].Amount;
}

void TSell::BuildLines(int cashAcct)
{
    AddLine(*this, SecAcct, TradeCategory, SecurityID, Quantity);
    AddLine(*this, cashAcct, TradeCategory, CashCurrency, Abs(CashAmount));
    // The two zero lines are for the cost recomputation, which finishes the sale once it is
    // stored.
    AddLine(*this, cashAcct, 0, CashCurrency, Currency());
    AddLine(*this, -1, 0, CashCurrency, Currency());
}

void TSell::ReadCashLines()
{
    if (Lines.Count() < 2)
        return;
    CashAcct = Lines[1].AcctID;
    CashCurrency = Lines[1].TransObjectID;
    // The proceeds may stand on two cash lines, so both are added: 1000 and 200 read back as 1200.
    CashAmount = Lines[1].Amount + (Lines.Count() > 2 ? Lines[2].Amount : Currency());
}

// ---- shares without cash ----

TStockDivid::TStockDivid(int store)
    : TStockTrans(store)
{
    TStockDivid::Clear();
}

void TStockDivid::Clear()
{
    TStockTrans::Clear();
    Category.TransType = 15;
}

void TStockDivid::BuildLines(int)
{
    AddLine(*this, SecAcct, 0, SecurityID, Quantity);
    // The counter line on account −1 carries the same security, so the quantities add up to zero.
    AddLine(*this, -1, 0, SecurityID, -Quantity);
}

// ---- interest and cash dividends ----

TStockInterest::TStockInterest(int store)
    : TStockTrans(store)
{
    TStockInterest::Clear();
}

void TStockInterest::Clear()
{
    TStockTrans::Clear();
    Category.TransType = 18;
    ReduceCost = false;
}

void TStockInterest::BuildLines(int cashAcct)
{
    // With cash 50 and ReduceCost, the security's cost drops by 50 and the cash line has category
    // 0. Without it the cost is untouched, and 50 of income is balanced by −50 on account −1.
    Lines.Add({SecAcct, InterestCategory, SecurityID, Currency(), ReduceCost ? -CashAmount : Currency(), Currency()});
    AddLine(*this, cashAcct, ReduceCost ? 0 : InterestCategory, CashCurrency, CashAmount);
    if (!ReduceCost)
        AddLine(*this, -1, InterestCategory, CashCurrency, -CashAmount);
}

void TStockInterest::ReadCashLines()
{
    if (Lines.Count() < 2)
        return;
    CashAcct = Lines[1].AcctID;
    CashAmount = Lines[1].Amount;
    CashCurrency = Lines[1].TransObjectID;
    ReduceCost = !Lines[0].Cost.isZero();
}

void TStockInterest::ReadCashSummary()
{
    // The header fields read here hold no ReduceCost, so the flag is derived from the first line's
    // cost, as in ReadCashLines.
    TStockTrans::ReadCashSummary();
    ReduceCost = Lines.Count() > 0 && !Lines[0].Cost.isZero();
}

// ---- dividend reinvested ----

TFundReInvest::TFundReInvest(int store)
    : TBuy(store)
{
    TFundReInvest::Clear();
}

void TFundReInvest::Clear()
{
    TBuy::Clear();
    Category.TransType = 32;
}

void TFundReInvest::BuildLines(int cashAcct)
{
    // For cash 50 the security gains cost 50, while the cash account gets −50 and then 50, leaving
    // its balance unchanged. The negative line must come second: the inherited ReadCashLines takes
    // the signed amount from there.
    const Currency cash = Abs(CashAmount);
    Lines.Add({SecAcct, TradeCategory, SecurityID, Quantity, cash, Currency()});
    AddLine(*this, cashAcct, TradeCategory, CashCurrency, -cash);
    AddLine(*this, cashAcct, InterestCategory, CashCurrency, cash);
    AddLine(*this, -1, InterestCategory, CashCurrency, -cash);
}
