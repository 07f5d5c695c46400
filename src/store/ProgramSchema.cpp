#include "store/ProgramSchema.h"

#include <QHash>
#include <sqlite3.h>

namespace {

struct TableSchema {
    QString create;
    QStringList indexes;
};

// The script run once on an in-memory database; its tables and indexes by lower-case table name.
QHash<QString, TableSchema> buildSchema()
{
    QHash<QString, TableSchema> tables;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && sqlite3_exec(db, ProgramSchema::Script(), nullptr, nullptr, nullptr) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, "select type, tbl_name, sql from sqlite_master where sql is not null "
                               "and type in ('table', 'index') order by rowid", -1, &stmt, nullptr);
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            const auto text = [stmt](int column) {
                return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)));
            };
            TableSchema &table = tables[text(1).toLower()];
            if (text(0) == QLatin1String("table"))
                table.create = text(2);
            else
                table.indexes << text(2);
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(db);
    return tables;
}

const QHash<QString, TableSchema> &schema()
{
    static const QHash<QString, TableSchema> tables = buildSchema();
    return tables;
}

} // namespace

namespace ProgramSchema {

void Prepare() { schema(); }

QString TableStatement(const QString &table)
{
    return schema().value(table.toLower()).create;
}

QStringList IndexStatements(const QString &table)
{
    return schema().value(table.toLower()).indexes;
}

} // namespace ProgramSchema
