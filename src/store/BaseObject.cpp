/*
 * Gives stored objects their insert, update and delete of one row, and list queries their binding
 * to the shared connection. Each row write runs in a write scope and registers the change count
 * with it before committing, so a write that fails earlier registers nothing.
 */
#include "store/BaseObject.h"

#include "store/DBConnect.h"
#include "store/SqlText.h"
#include "store/WriteScope.h"

// ---- TLbQuery ----

TLbQuery::TLbQuery()
    : TBaseQuery(SharedConnection())
{
}

// ---- TBaseObject ----

TBaseObject::TBaseObject()
    : m_query(std::make_unique<TLbQuery>())
{
}

TBaseObject::~TBaseObject() = default;

bool TBaseObject::Save()
{
    return true;
}

void TBaseObject::Clear()
{
    ID = 0;
}

bool TBaseObject::Delete()
{
    return false;
}

bool TBaseObject::SaveRow(const QString &table, const TColumnValues &values, const QString &keyColumn)
{
    WriteScope scope(Query().GetConnect());
    qint64 newId = 0;
    const bool ok = ID == 0 ? Query().InsertRow(table, values, &newId)
                            : Query().UpdateRow(table, values, keyColumn, ID);
    if (!ok)
        return false;
    scope.onCommit(IncChangeCount);
    if (!scope.commit())
        return false;
    // Set only after the commit succeeded, so a failed insert leaves ID at 0 and a later save
    // inserts again.
    if (ID == 0)
        ID = int(newId);
    return true;
}

bool TBaseObject::DeleteRow(const QString &table, const QString &keyColumn)
{
    WriteScope scope(Query().GetConnect());
    // A delete that matches no row is no SQL error, so the row count decides.
    if (!Query().ExecSQL(QStringLiteral("delete from %1 where %2").arg(sqltext::QuoteIdentifier(table),
                                                                     sqltext::KeyCondition({keyColumn})),
                         {ID}) ||
        Query().RowsAffected() == 0)
        return false;
    scope.onCommit(IncChangeCount);
    return scope.commit();
}

// ---- TBaseListQ ----

TBaseListQ::TBaseListQ(TBaseQuery *query)
    : m_owned(query ? nullptr : std::make_unique<TLbQuery>())
    , m_query(query ? query : m_owned.get())
{
    // A query handed in is rebound too, which closes its open rows.
    m_query->SetConnect(SharedConnection());
}

TBaseListQ::~TBaseListQ() = default;
