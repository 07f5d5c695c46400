#pragma once
// The removal of whole transactions that the account cascades need: the headers of a set of IDs in
// one of the three stores, with every line of theirs, so that no line is left without its header.
// The ID sets are read from the book first and bound as one JSON array, never spliced into the text.

#include <QString>
#include <vector>

#include "store/RowSet.h"

class TBaseQuery;

enum class TTransStore { Live, Archived, Planned };

struct TStoreTables {
    const char *Header;
    const char *Lines;
};
TStoreTables StoreTables(TTransStore store);

// The integers of the select's first column; false when the select fails.
bool SelectIds(TBaseQuery &query, const QString &sql, const SqlParams &params, std::vector<qint64> &ids);
// "[1,2,3]": a set of IDs for "in (select value from json_each(?))".
QString IdArray(const std::vector<qint64> &ids);
// Deletes the transactions of the store with these IDs: their lines, then their headers.
bool DeleteTransactions(TBaseQuery &query, TTransStore store, const std::vector<qint64> &ids);
// The transactions of the store that name the account in their header or have a line of it.
bool TransactionsOfAcct(TBaseQuery &query, TTransStore store, int acctId, std::vector<qint64> &ids);
