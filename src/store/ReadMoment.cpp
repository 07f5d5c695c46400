#include "store/ReadMoment.h"

#include <sqlite3.h>

#include "store/DBConnect.h"

TReadMoment::TReadMoment() : TReadMoment(SharedConnection()) {}

TReadMoment::TReadMoment(TDBConnect *connection)
{
    sqlite3 *db = connection ? connection->Handle() : nullptr;
    if (db && sqlite3_get_autocommit(db) && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK)
        m_db = db;
}

TReadMoment::~TReadMoment()
{
    // A read transaction ends without anything to write: its end cannot wait for another program.
    if (m_db && !sqlite3_get_autocommit(m_db) && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}
