/*
 * Answers what tables, indexes and columns the program's script defines, by letting SQLite run it.
 * The first question runs the script on an in-memory database, reads the statements back from
 * sqlite_master and closes the database. The result is kept as a constant for the rest of the
 * process, and the later questions are lookups in it by lower-case table name.
 */
#include "store/ProgramSchema.h"

#include <QHash>
#include <sqlite3.h>

namespace {

struct TableSchema {
    QString name;
    QString create;
    QStringList indexes;
    QStringList columns;
};

struct Schema {
    QStringList order; // the tables' names as the script makes them
    QHash<QString, TableSchema> tables; // by lower-case name
};

QStringList texts(sqlite3 *db, const char *sql, const QString &argument = QString())
{
    QStringList out;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return out;
    // SQLITE_STATIC makes SQLite use these bytes without a copy, so they must live until the
    // statement is finalized.
    const QByteArray bound = argument.toUtf8();
    if (!argument.isNull())
        sqlite3_bind_text(stmt, 1, bound.constData(), int(bound.size()), SQLITE_STATIC);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return out;
}

// The script run once on an in-memory database; its tables with their columns and indexes.
Schema buildSchema()
{
    Schema schema;
    QHash<QString, TableSchema> &tables = schema.tables;
    sqlite3 *db = nullptr;
    // When the script fails at any statement, nothing is read and the schema stays empty, so every
    // lookup finds nothing.
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && sqlite3_exec(db, ProgramSchema::Script(), nullptr, nullptr, nullptr) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        // Indexes that SQLite makes itself for UNIQUE or PRIMARY KEY have a null sql and are left
        // out, as CREATE TABLE brings them back.
        sqlite3_prepare_v2(db, "select type, tbl_name, sql from sqlite_master where sql is not null "
                               "and type in ('table', 'index') order by rowid", -1, &stmt, nullptr);
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            const auto text = [stmt](int column) {
                return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)));
            };
            // For an index row tbl_name is the table it belongs to, so both kinds of row meet in
            // one entry.
            TableSchema &table = tables[text(1).toLower()];
            if (text(0) == QLatin1String("table")) {
                table.name = text(1);
                table.create = text(2);
                // The engine's own tables (the AUTOINCREMENT counters) come with the first row.
                if (!table.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
                    schema.order << table.name;
            } else {
                table.indexes << text(2);
            }
        }
        sqlite3_finalize(stmt);
        for (TableSchema &table : tables)
            table.columns = texts(db, "select name from pragma_table_info(?)", table.name);
    }
    sqlite3_close_v2(db);
    return schema;
}

const Schema &schema()
{
    // C++ initialises a local static once even when threads arrive together; the others wait for
    // it.
    static const Schema built = buildSchema();
    return built;
}

} // namespace

namespace ProgramSchema {

void Prepare() { schema(); }

QString TableStatement(const QString &table)
{
    return schema().tables.value(table.toLower()).create;
}

QStringList IndexStatements(const QString &table)
{
    return schema().tables.value(table.toLower()).indexes;
}

QStringList Tables()
{
    return schema().order;
}

QStringList Columns(const QString &table)
{
    return schema().tables.value(table.toLower()).columns;
}

} // namespace ProgramSchema
