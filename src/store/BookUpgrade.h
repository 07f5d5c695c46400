#pragma once
// Bringing books of older structures forward in place. OpenBook runs the procedures in this
// order at every opening; each reads the structure version, does the steps below it and writes the
// new version text last. A failing statement is logged and the next step goes on.

#include <QString>

class TBook;
class TDBConnect;

// The structure version as a number × 10000 ("4.05" → 40500); raises Exception when it is no number.
int BookVersionX10000(const QString &version);

void Upgrade406BookStructure(TBook &book);
void Upgrade41BookStructure(TBook &book);
void ResetFixedDepositCAcct(TBook &book);
// The statement lines' indexes as this release defines them: one the book lacks, or holds with
// another definition, is made again from the program's statement.
void RenewStatementIndexes(TBook &book);

// What of the program's book structure a book of a version lacks, that no upgrade of that version
// adds: the first table ("TBStatement") or column ("TBStdAcct.WriteOff") missing; empty when the
// book holds every table the program reads with its columns (a view in a table's place counts as
// missing: nothing could be saved into it). The table of the last register shown
// is made at its first use and may be missing.
QString MissingBookStructure(TDBConnect &connection, const QString &version);

// Leading and trailing blanks of a text become "_"; inner blanks stay.
QString BlanksToUnderscores(const QString &text);
