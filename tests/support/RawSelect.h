#pragma once
// What a select gives, read through SQLite itself on a read-only connection of the caller's own:
// the expected values of a test that come from the engine rather than from the code under test.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <vector>

// The first column of every row of Sql on the book File, as integers; a select the engine refuses
// fails the test.
inline std::vector<int> RawIntColumn(const QString &file, const QString &sql)
{
    std::vector<int> values;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << file.toStdString();
        sqlite3_close(db);
        return values;
    }
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK)
        while (sqlite3_step(stmt) == SQLITE_ROW)
            values.push_back(sqlite3_column_int(stmt, 0));
    else
        ADD_FAILURE() << sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return values;
}
