/*
 * Reads and writes single deposit rates by currency, kind and term, keeping them as scaled
 * integers until they are shown.
 */
#include "model/DepositRate.h"

#include "store/BaseObject.h"
#include "store/WriteScope.h"

#include <optional>

void OpenDepositRates(TBaseQuery *query)
{
    if (query)
        query->OpenSQL(QStringLiteral("select * from common.HbRate"));
}

int GetDepositRate(int currType, int depoType, int depoTime)
{
    TLbQuery q;
    const QString rate = q.GetSQLValue(
        QStringLiteral("select ARate from common.HbRate where CurrType = ? and DepoType = ? and DepoTime = ?"),
        QStringLiteral("ARate"), {currType, depoType, depoTime});
    // An empty text means no rate, so −1 stays distinct from a stored rate of 0.
    return rate.isEmpty() ? -1 : rate.toInt();
}

bool SaveDepositRate(int currType, int depoType, int depoTime, TBaseQuery *query, int aRate)
{
    std::optional<TLbQuery> own;
    // A query is created only when the caller gives none; the optional keeps it alive to the end
    // of the function, beyond the write scope that uses its connection.
    TBaseQuery &q = query ? *query : own.emplace();
    WriteScope scope(q.GetConnect());
    return q.ExecSQL(QStringLiteral("insert into common.HbRate (CurrType, DepoType, DepoTime, ARate) values (?, ?, ?, ?) "
                                    "on conflict (CurrType, DepoType, DepoTime) do update set ARate = excluded.ARate"),
                     {currType, depoType, depoTime, aRate})
        && scope.commit();
}

double DepositRatePercent(int aRate)
{
    // Both the −1 of a missing rate and a stored 0 give 0.0.
    return aRate > 0 ? double(aRate) / DepositRateScale : 0.0;
}
