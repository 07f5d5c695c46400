#pragma once
// What keeps a database file from opening as a book of this program, told as the opening tells it.
// The opening (TBook::CanOpenBook) runs BookContentRefusal on every file it opens; a restore runs
// BackupRefusal on the backup before anything is replaced, so that a backup that would not open
// (made by a newer program, without its version, altered by another program) never takes the place
// of a book.

#include <QString>

class TDBConnect;

struct TBookRefusal {
    // CanOpenBook's answer: 1 a file of another format, 2 a version this program does not read;
    // -3 a file the engine cannot read whole (a backup only). 0: no refusal.
    int Code = 0;
    const char *Id = ""; // the error box's id
    QString Text;        // the error box's text
    explicit operator bool() const { return Code != 0; }
};

// The checks of the content that every opening runs, on a connection to the file: the tables
// "TbSystem" and "TBStdTransObject" (tables, not views), the version (E_01316 none, E_01317 one
// this program does not read) and every table and column of the program's book structure
// (MissingBookStructure; what is missing goes to the log with the file's name).
TBookRefusal BookContentRefusal(TDBConnect &connection, const QString &fileName);

// Whether a backup would open as a book: its integrity check, then BookContentRefusal on a
// connection of its own.
TBookRefusal BackupRefusal(const QString &backup);
