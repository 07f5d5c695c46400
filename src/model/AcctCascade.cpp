/*
 * Collects and deletes whole transactions in one of three stores that differ only in their table
 * names. TransactionsOfAcct gathers the IDs through SelectIds, and DeleteTransactions passes such
 * a set to both of its deletes as one JSON parameter. Reading the IDs first matters, since the
 * lines that link a transaction to an account are among the rows deleted.
 */
#include "model/AcctCascade.h"

#include "store/BaseQuery.h"

#include <QStringList>

TStoreTables StoreTables(TTransStore store)
{
    switch (store) {
    case TTransStore::Archived:
        return {"TBOldTransaction", "TBOldStatement"};
    case TTransStore::Planned:
        return {"TBPlanTransaction", "TBPlanStatement"};
    case TTransStore::Live:
        break;
    }
    return {"TBTransaction", "TBStatement"};
}

bool SelectIds(TBaseQuery &query, const QString &sql, const SqlParams &params, std::vector<qint64> &ids)
{
    // Emptied before the query runs, so a failed select leaves no IDs of an earlier call behind.
    ids.clear();
    if (!query.OpenSQL(sql, params))
        return false;
    for (; !query.Eof(); query.Next())
        ids.push_back(query.Fields(0)->AsInt64());
    query.Close();
    return true;
}

QString IdArray(const std::vector<qint64> &ids)
{
    QStringList texts;
    for (qint64 id : ids)
        texts << QString::number(id);
    return QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']');
}

bool DeleteTransactions(TBaseQuery &query, TTransStore store, const std::vector<qint64> &ids)
{
    // An empty set counts as success and touches no table.
    if (ids.empty())
        return true;
    const TStoreTables tables = StoreTables(store);
    const SqlParams set{IdArray(ids)};
    // The second delete runs only when the first succeeded. Nothing here restores the lines if the
    // headers then fail, so the caller has to hold a transaction around the call.
    return query.ExecSQL(
               QStringLiteral("delete from %1 where TransID in (select value from json_each(?))").arg(QLatin1String(tables.Lines)),
               set) &&
           query.ExecSQL(
               QStringLiteral("delete from %1 where ID in (select value from json_each(?))").arg(QLatin1String(tables.Header)),
               set);
}

bool TransactionsOfAcct(TBaseQuery &query, TTransStore store, int acctId, std::vector<qint64> &ids)
{
    const TStoreTables tables = StoreTables(store);
    // The union drops duplicates, so a transaction found by both header and line is listed once;
    // ?1 binds the one account ID to all three places.
    return SelectIds(query,
                     QStringLiteral("select ID from %1 where AcctNo1=?1 or AcctNo2=?1 "
                                    "union select TransID from %2 where AcctID=?1")
                         .arg(QLatin1String(tables.Header), QLatin1String(tables.Lines)),
                     {acctId}, ids);
}
