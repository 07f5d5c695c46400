#pragma once
// Lists of integers that enter statements as "in (...)" lists (account IDs, groups, scopes).

#include <QString>

// The integers of a list "1,-2,3" joined by ","; empty when the text is not such a list (digits with
// an optional leading "-", single commas, nothing else, each fitting 32 bits).
QString ParseIntegerList(const QString &text);
