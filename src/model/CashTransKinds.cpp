#include "model/CashTransKinds.h"

#include "model/AcctBalaAdjust.h"
#include "model/BusiTransUT.h"
#include "model/BussAccountUT.h"
#include "model/Cashwithdraw.h"
#include "model/IncExp.h"
#include "model/Reconcile.h"
#include "model/Split.h"
#include "model/Xfer.h"

namespace {

template <typename Kind>
void Register(int transType)
{
    RegisterTransKind(transType, [](int store) { return std::make_unique<Kind>(store); });
}

} // namespace

void RegisterCashTransKinds()
{
    Register<TAcctBalaAdjust>(0);
    Register<TIncExp>(1);
    Register<TIncExp>(2);
    Register<TSplit>(3);
    Register<TCashXfer>(4);
    Register<TCurrExchange>(5);
    Register<TCurrChgXfer>(6);
    Register<TReconcile>(7);
    Register<TFixedLZDeposit>(8);
    Register<TCashwithdraw>(9);
    Register<TFixedDepositMature>(10);
    Register<TDebtAdjust>(51);
    Register<TInvestFee>(52);
}

bool RefuseTransaction(const QString &message)
{
    TErrProcess::WriteLog(message);
    return false;
}

std::optional<int> AccountCurrency(int acctId)
{
    if (acctId <= 0 || !TStdAcct::AcctExists(acctId))
        return std::nullopt;
    return TStdAcct::GetCurrTypeByID(acctId);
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
