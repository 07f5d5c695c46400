#pragma once
// The book structure of this release as the program itself defines it: the script that the book
// template is built from, compiled into the program. Upgrades make their tables and indexes from
// these statements; statement texts stored in a book are never run.

#include <QString>
#include <QStringList>

namespace ProgramSchema {

// Compiles the script once for the process (the statements below need it), so that a caller may do
// it ahead on a thread of its own; safe on any thread.
void Prepare();
// The script itself.
const char *Script();
// The CREATE TABLE statement of a book table (case ignored); "" when the program has no such table.
QString TableStatement(const QString &table);
// The CREATE INDEX statements of that table's indexes.
QStringList IndexStatements(const QString &table);
// The names of the program's book tables, in the script's order, and the columns of one of them.
QStringList Tables();
QStringList Columns(const QString &table);

} // namespace ProgramSchema
