/*
 * Looks for what could keep other programs from the book, from the nearest cause to the widest:
 * the connection's own running statements, then its open transaction, then a trial write from a
 * second connection. The first obstacle found is returned as text.
 */
#include "support/BookFree.h"

#include "store/DBConnect.h"

#include <QFile>
#include <sqlite3.h>

QString WhatHoldsTheBook(TDBConnect &connection)
{
    sqlite3 *db = connection.Handle();
    if (!db)
        return QStringLiteral("the book is not open");
    for (sqlite3_stmt *stmt = sqlite3_next_stmt(db, nullptr); stmt; stmt = sqlite3_next_stmt(db, stmt))
        if (sqlite3_stmt_busy(stmt))
            return QStringLiteral("a statement still reads: ") + QString::fromUtf8(sqlite3_sql(stmt));
    if (!sqlite3_get_autocommit(db))
        return QStringLiteral("a transaction is open");
    sqlite3 *other = nullptr;
    QString held;
    // The second connection has no busy timeout, so a lock fails it at once. The update changes no
    // value, yet goes through a real write. The message is read before the handle closes.
    if (sqlite3_open_v2(QFile::encodeName(connection.GetDBFile()).constData(), &other, SQLITE_OPEN_READWRITE, nullptr)
            != SQLITE_OK
        || sqlite3_exec(other, "BEGIN IMMEDIATE; update TBSystem set SysValue=SysValue where ID=0; COMMIT", nullptr, nullptr,
                        nullptr)
               != SQLITE_OK)
        held = QStringLiteral("another connection cannot write: ") + QString::fromUtf8(sqlite3_errmsg(other));
    sqlite3_close_v2(other);
    return held;
}
