/*
 * Makes a database from a script, opens the fixture's connection on it and puts that in place of
 * the shared one. CreateFile works through a connection of its own, closed before the fixture's
 * opens.
 */
#include "support/ScratchDb.h"

#include "store/ErrProcess.h"
#include "store/GbkText.h"

#include <QFile>
#include <sqlite3.h>
#include <stdexcept>

ScratchDb::ScratchDb(const char *schema)
    : file(root.file(QStringLiteral("book.tb1")))
    , m_previousShared(SharedConnection())
{
    CreateFile(file, schema);
    connect.SetDBFile(file);
    connect.Open();
    SetSharedConnection(&connect);
}

ScratchDb::~ScratchDb()
{
    // The former connection returns before the members are destroyed, so the shared pointer does
    // not outlast the fixture's connection.
    SetSharedConnection(m_previousShared);
}

void ScratchDb::CreateFile(const QString &fileName, const char *schema)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, schema, nullptr, nullptr, &error);
    // The message is copied before SQLite frees it, and the handle is closed before the throw.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("schema: " + message);
}

QString ScratchDb::Log() const
{
    return gbk::decode(TempRoot::readBytes(TErrProcess::LogFileName()));
}

int ScratchDb::LogRecords() const
{
    return int(Log().count(QStringLiteral("错误信息：")));
}
