#pragma once
// A scratch book for a test: an SQLite file made in a fresh user root from a schema script, with a
// connection open on it that is the shared connection for the fixture's life.

#include <QString>

#include "store/DBConnect.h"
#include "support/TempRoot.h"

class ScratchDb
{
public:
    explicit ScratchDb(const char *schema = "");
    ~ScratchDb();
    ScratchDb(const ScratchDb &) = delete;
    ScratchDb &operator=(const ScratchDb &) = delete;

    // Creates a database file and runs a script in it (the only place that creates one).
    static void CreateFile(const QString &fileName, const char *schema);

    // The error log of the fixture's user root, decoded, and the number of records in it.
    QString Log() const;
    int LogRecords() const;

    TempRoot root;
    QString file;
    TDBConnect connect;

private:
    TDBConnect *m_previousShared;
};
