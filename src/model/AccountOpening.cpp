#include "model/AccountOpening.h"

#include "model/DepositAcct.h"
#include "store/BaseObject.h"
#include "store/DateTime.h"

QDate AccountOpeningDate(int acctId, int exceptTrans)
{
    const std::unique_ptr<TStdAcct> acct = TStdAcct::CreateFromID(acctId);
    if (!acct)
        return {};
    if (const auto *deposit = dynamic_cast<const TFixedDepositAcct *>(acct.get()))
        return deposit->BeginDate;
    const QString first = TLbQuery().GetSQLValue(
        QStringLiteral("select min(TransDate) as firstdate from TBStatement where AcctID=? and TransID<>?"),
        QStringLiteral("firstdate"), {acctId, exceptTrans});
    return QDate::fromString(first, QLatin1String(DateFormat));
}
