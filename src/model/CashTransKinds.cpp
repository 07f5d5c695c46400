/*
 * Ties transaction kind numbers to the classes that handle them and gives their saves common
 * steps: refuse, look up an account's currency, fill the summary, append a line. A refusing save
 * leaves its message in a slot that the code receiving false can empty. The two filling helpers
 * change only the object in memory, so they must run before the transaction is saved.
 */
#include "model/CashTransKinds.h"

#include "model/AcctBalaAdjust.h"
#include "model/BusiTransUT.h"
#include "model/BussAccountUT.h"
#include "model/Cashwithdraw.h"
#include "model/IncExp.h"
#include "model/Reconcile.h"
#include "model/Split.h"
#include "model/Xfer.h"

#include <utility>

void RegisterCashTransKinds()
{
    RegisterKindClass<TAcctBalaAdjust>(0);
    RegisterKindClass<TIncExp>(1);
    RegisterKindClass<TIncExp>(2);
    RegisterKindClass<TSplit>(3);
    RegisterKindClass<TCashXfer>(4);
    RegisterKindClass<TCurrExchange>(5);
    RegisterKindClass<TCurrChgXfer>(6);
    RegisterKindClass<TReconcile>(7);
    RegisterKindClass<TFixedLZDeposit>(8);
    RegisterKindClass<TCashwithdraw>(9);
    RegisterKindClass<TFixedDepositMature>(10);
    RegisterKindClass<TDebtAdjust>(51);
    RegisterKindClass<TInvestFee>(52);
}

namespace {

// One slot per thread, so a refusal on one thread cannot replace another's message. A second
// refusal before the first is taken overwrites it.
thread_local QString lastRefusal;

} // namespace

bool RefuseTransaction(const QString &message)
{
    TErrProcess::WriteLog(message);
    lastRefusal = message;
    return false;
}

QString TakeTransactionRefusal() { return std::exchange(lastRefusal, QString()); }

std::optional<int> AccountCurrency(int acctId)
{
    if (acctId <= 0)
        return std::nullopt;
    // One read: no row for a missing account, 0 for an account without a currency.
    TLbQuery q;
    bool found = false;
    const int currency = q.GetSQLValue(QStringLiteral("select coalesce(CurrType, 0) as CurrType from TBStdAcct where ID=?"),
                                       QStringLiteral("CurrType"), {acctId})
                             .toInt(&found);
    // An empty answer does not parse as a number, so a missing account gives none, while a stored
    // 0 parses and is returned as currency 0.
    if (!found)
        return std::nullopt;
    return currency;
}

void SetSummary(TStdTransaction &transaction, int categoryId, int acctNo1, int assetId1, Currency sum1, int acctNo2,
                int assetId2, Currency sum2)
{
    transaction.Category.CategoryID = categoryId;
    transaction.AcctNo1 = acctNo1;
    transaction.AssetID1 = assetId1;
    transaction.Sum1 = sum1;
    transaction.AcctNo2 = acctNo2;
    transaction.AssetID2 = assetId2;
    transaction.Sum2 = sum2;
}

void AddLine(TStdTransaction &transaction, int acctId, int categoryId, int objectId, Currency amount)
{
    transaction.Lines.Add({acctId, categoryId, objectId, amount, Currency(), Currency()});
}
