#pragma once
// The running balances of one register page: after each row, the account's balance up to and
// including that row. Loaded once from the register's row query with the balance before its first
// row; afterwards the register reports every added, changed and deleted row, and only the balances
// from that row on are recomputed. Rows are kept in key order: the day, then the transaction id.
// The keys are texts to the callers and held as numbers (24 bytes a row); a load takes rows that come
// in key order, as the register's query gives them, without searching.

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "store/Currency.h"
#include "store/DateTime.h"

class TBaseQuery;
class TRowSet;

// The row key: the date as "yyyyMMdd" followed by the id right-aligned in 12 characters.
QString IterBalanceKey(int id, TDateTime date);
QString IterBalanceKey(int id, const QDate &date);

// One row: its signed amount and the balance after it.
struct TSumIter {
    TSumIter(Currency prevBalance, Currency amount) : Amount(amount) { Recalc(prevBalance); }
    Currency Recalc(Currency prevBalance) { return Balance = prevBalance + Amount; }

    Currency Amount;
    Currency Balance;
};

class TIterBalance
{
public:
    // Rebuilds the rows from an open query (nothing at all for none): one row per record, keyed by
    // its id and date, its amount from AmountField (NULL counts as 0). Balance is left to the
    // caller. A key met twice keeps the later row.
    void LoadFromQuery(TBaseQuery *query, Currency openingBalance);
    void SetIDFieldName(const QString &name) { IDField = name; }
    // Rebuilds the rows from a register's own rows (in key order, their amounts in AmountField) as
    // the per-transaction sums of the account's lines would give them: a row that moves nothing
    // is kept only when HasLine says the account has a line in its transaction. False, and no rows,
    // when the amounts do not add up to LinesTotal, the sum of the account's lines they stand for.
    bool LoadFromRows(const TRowSet &rows, Currency openingBalance, Currency linesTotal,
                      const std::function<bool(int id)> &hasLine);
    // The account's amount of a transaction from its lines; none when it has no line in it.
    using TLineAmount = std::function<std::optional<Currency>(int transId)>;
    // The same for the last rows of a register, ending at ClosingBalance: a row for each of them
    // whose transaction has a line of the account, its amount what LineAmount gives (the sum of
    // those lines, as a load from the lines gives it). InTotal and OutTotal are left to the caller
    // (they stand for all of the register's rows).
    void LoadLastRows(const TRowSet &rows, Currency closingBalance, const TLineAmount &lineAmount);
    // The first Count rows of Rows, which come before every row held, taken as LoadLastRows takes
    // them: OpeningBalance moves back by their amounts; the balances held stay.
    void PrependRows(const TRowSet &rows, int count, const TLineAmount &lineAmount);

    TSumIter *FindItem(const QString &key);
    // Adds the row, or replaces the row of the same key.
    TSumIter *AddItem(const QString &key, Currency amount);
    // For a row whose date, id or amount changed; nothing when OldKey is absent.
    void ReplaceItem(const QString &oldKey, const QString &newKey, Currency amount);
    void DeleteItem(const QString &key);
    // Recomputes the balances from a row on (a negative index counts as 0).
    void RecalcFrom(int index);
    // No rows; InTotal and OutTotal 0.
    void Clear();

    int Count() const { return int(m_rows.size()); }
    QString Key(int index) const;
    const TSumIter &Item(int index) const { return m_rows[size_t(index)].item; }

    Currency OutTotal;       // Σ |amount| of the negative rows
    Currency InTotal;        // Σ amount of the rows at 0 or above
    Currency Balance;        // the account's balance: set by the caller, moved by every change
    Currency OpeningBalance; // the balance before the first row
    QString DateField = QStringLiteral("TransDate");
    QString IDField = QStringLiteral("ID");
    QString AmountField = QStringLiteral("IterBala");

private:
    // The day as yyyymmdd (0 for none) in the high half, the id in the low half, ordered as the texts.
    using RowKey = quint64;
    struct Row {
        RowKey key;
        TSumIter item;
    };
    static RowKey KeyOf(const QString &key);

    int IndexOf(RowKey key) const; // −1 when absent
    int LowerBound(RowKey key) const;
    int Insert(RowKey key, Currency amount); // the new index; the key must be absent
    void Load(RowKey key, Currency amount);
    void Remove(int index);
    void Count(Currency amount, int sign);

    std::vector<Row> m_rows;
};
