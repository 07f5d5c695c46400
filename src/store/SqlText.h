#pragma once
// The few statement texts the query layer writes itself: quoted identifiers, the INSERT and UPDATE
// of a row, column types, and the column list of a CREATE TABLE text with one column's type changed.
// Values never enter these texts; they are bound to the "?" placeholders.

#include <QString>
#include <QStringList>
#include <optional>

namespace sqltext {

// "name" with every embedded double quote doubled: always an identifier, never a string.
QString QuoteIdentifier(const QString &name);
// A table name, qualified by its schema unless that is "main" or empty.
QString QualifiedTable(const QString &schema, const QString &table);

// insert into T ("a","b") values (?,?)   (default values when no column is given)
QString InsertStatement(const QString &table, const QStringList &columns);
// update T set "a"=?,"b"=? where <condition>
QString UpdateStatement(const QString &table, const QStringList &columns, const QString &condition);
// "a"=? and "b"=?   (or with "is" in place of "=", which matches NULL to NULL)
QString KeyCondition(const QStringList &columns, bool nullSafe = false);

// Whether a type text holds only what a column type may hold (letters, digits, blanks, "()|,_").
bool IsPlainTypeText(const QString &typeText);
// The column type for a type text: the program's type names ("string|20", "String(100)", "Byte",
// "Integer", "DateTime", "Double", ...) map to the book's column forms (texts compare without regard
// to case; dates are texts; Booleans and amounts integers); anything else is used as it stands.
QString ColumnType(const QString &typeText);

// Rewrites a CREATE TABLE text for a new table name, with the declared type of one column replaced by
// a new type (a COLLATE clause of the new type is dropped when the column has its own). None when the
// text cannot be read or the column is not among its columns.
std::optional<QString> RetypeColumn(const QString &createSql, const QString &newTableName,
                                    const QString &column, const QString &newType);

} // namespace sqltext
