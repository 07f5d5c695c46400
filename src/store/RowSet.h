#pragma once
// The rows a select brought back, held in memory: columns with a lookup by name that ignores case,
// a cursor (First/Next/Prior/Last, Bof/Eof, RecNo), an optional filter, Locate, and the edit state
// of one row (Edit/Append). The row set knows nothing of SQL; TBaseQuery fills it and writes the
// edited row back to the book.
//
// Values read as QVariant: INTEGER columns come back as qint64, REAL as double, TEXT as QString, BLOB
// as QByteArray and NULL as an invalid QVariant. They are held compactly (a register holds 100,000
// rows): 16 bytes a value, and a text repeated in a column (dates, names) mostly once, so that
// a row costs little more than its values. SqlValue is the one conversion of program values into
// bindable values (Currency as its raw integer, bool as 1/0, dates as "yyyy-MM-dd" texts).

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <concepts>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/Currency.h"
#include "store/DateTime.h"

// A value bound to a statement parameter or stored into a field.
class SqlValue
{
public:
    SqlValue() = default; // NULL
    SqlValue(std::nullptr_t) {}
    SqlValue(const QString &text) : m_value(text) {}
    SqlValue(QLatin1String text) : m_value(QString(text)) {}
    SqlValue(const char *utf8) : m_value(QString::fromUtf8(utf8)) {}
    SqlValue(bool flag) : m_value(qint64(flag ? 1 : 0)) {}
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    SqlValue(T number) : m_value(qint64(number)) {}
    SqlValue(double number) : m_value(number) {}
    SqlValue(Currency amount) : m_value(qint64(amount.raw())) {}
    SqlValue(const QDate &date) : m_value(date.isValid() ? QVariant(date.toString(QLatin1String(DateFormat))) : QVariant()) {}
    SqlValue(const QDateTime &moment)
        : m_value(moment.isValid() ? QVariant(moment.toString(QLatin1String(DateTimeFormat))) : QVariant()) {}
    SqlValue(const QByteArray &blob) : m_value(blob) {}
    // A value read from a field; strings, integers, reals, blobs and NULL keep their kind.
    static SqlValue fromVariant(const QVariant &value);

    const QVariant &variant() const { return m_value; }
    bool isNull() const { return !m_value.isValid() || m_value.isNull(); }

private:
    QVariant m_value;
};

using SqlParams = std::vector<SqlValue>;

// One column of a row set: its name in the result, and where it comes from when it is a plain column
// of a table (empty origin for an expression).
struct TColumnInfo {
    QString name;
    QString schema; // "main", or the schema of an attached database
    QString table;
    QString origin; // the column's name in its table
};

class TRowSet;

// A column of the row set seen through the cursor: reads the current row, writes it while the row
// set is in edit or append state. Valid until the row set is opened again.
class TField
{
public:
    TField(TRowSet *rows, int column) : m_rows(rows), m_column(column) {}

    const QString &FieldName() const;
    int Index() const { return m_column; }

    QVariant Value() const;
    bool IsNull() const;
    QString AsString() const;     // NULL gives ""
    int AsInteger() const;        // NULL and texts that are no number give 0
    qint64 AsInt64() const;
    double AsFloat() const;
    Currency AsCurrency() const;  // the stored raw value (amount × 10000)
    bool AsBoolean() const;       // any non-zero number is true; texts "true"/"-1"/"1" too
    TDateTime AsDateTime() const; // from a "yyyy-MM-dd[ HH:mm:ss]" text; 0 when there is none

    // Writes the field of the row being edited or appended; raises Exception otherwise.
    void SetValue(const SqlValue &value);
    void Clear() { SetValue(SqlValue()); }

private:
    TRowSet *m_rows;
    int m_column;
};

enum class TRowSetState { Inactive, Browse, Edit, Insert };

// Options of Locate.
enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };

// One held value: its kind, and the number, or the index of the text or blob in the row set's pool.
struct TCell {
    enum Kind : uint8_t { Null, Integer, Real, Text, Blob };
    Kind kind = Null;
    union {
        qint64 integer = 0;
        double real;
        int index;
    };
};

class TRowSet
{
public:
    using Filter = std::function<bool(const TRowSet &rows, int row)>; // row: index among all rows

    TRowSet() = default;
    TRowSet(const TRowSet &) = delete;
    TRowSet &operator=(const TRowSet &) = delete;

    // Filling (by the query): columns first, then the rows; Activate puts the cursor on the first row.
    void Reset(std::vector<TColumnInfo> columns);
    // A row is added value by value, FieldCount() of them, in column order.
    void AddNull() { m_cells.emplace_back(); }
    void AddInteger(qint64 value);
    void AddReal(double value);
    void AddText(const char *utf8, int bytes);
    void AddBlob(const void *data, int bytes);
    void EndRow() { ++m_rowCount; }
    // A whole row of values held in memory (rows not read from a statement).
    void AddRow(const QVariantList &values);
    void Activate();
    void Close();
    // Puts the rows of another row set of the same columns before the first row (the earlier rows of
    // a row set read from its end), all of them shown: the cursor, the rows the filter hides and the
    // row being edited stay with their rows.
    void PrependRows(const TRowSet &front);

    TRowSetState State() const { return m_state; }
    bool Active() const { return m_state != TRowSetState::Inactive; }
    bool Editing() const { return m_state == TRowSetState::Edit || m_state == TRowSetState::Insert; }

    // Columns.
    int FieldCount() const { return int(m_columns.size()); }
    const TColumnInfo &Column(int column) const { return m_columns[size_t(column)]; }
    int IndexOf(const QString &name) const; // case ignored; −1 when there is no such column
    TField *FindField(const QString &name);  // none when closed or missing
    TField *Field(int column) { return &m_fields[size_t(column)]; }

    // Rows that pass the filter ("visible" rows), addressed 0..RecordCount()−1.
    int RecordCount() const { return Active() ? int(m_visible.size()) : -1; }
    QVariant Value(int visibleRow, int column) const;
    QVariant RawValue(int row, int column) const { return VariantOf(Cell(row, column)); }
    // The held value itself, and texts and numbers read from it without a QVariant.
    const TCell &Cell(int row, int column) const { return m_cells[size_t(row) * m_columns.size() + size_t(column)]; }
    const QString &TextOf(const TCell &cell) const { return m_texts[size_t(cell.index)]; }
    QVariant VariantOf(const TCell &cell) const;

    // The cursor.
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    int RecNo() const { return m_pos < 0 ? 0 : m_pos + 1; } // one-based; 0 without a current row
    void SetRecNo(int recNo);                                  // out of range: nothing
    bool HasCurrent() const { return m_pos >= 0 && m_pos < int(m_visible.size()); }
    int CurrentRow() const { return HasCurrent() ? m_visible[size_t(m_pos)] : -1; }
    // The index among all rows of a visible row.
    int RowIndex(int visibleRow) const { return m_visible[size_t(visibleRow)]; }

    // The filter: a test on a row; applied while Filtered is on. Changing either puts the cursor on
    // the first passing row.
    void SetFilter(Filter filter);
    void SetFiltered(bool on);
    bool Filtered() const { return m_filtered; }

    // Moves to the first row whose KeyFields ("ID" or "AcctID;TransObjectID") hold Values.
    bool Locate(const QString &keyFields, const QVariantList &values, unsigned options = 0);

    // The edit state of the current row (Edit) or of a new row put after the last one (Append).
    bool BeginEdit();
    void BeginAppend();
    void SetValue(int column, const SqlValue &value);
    bool Modified(int column) const { return m_modified[size_t(column)]; }
    bool AnyModified() const;
    QVariant OriginalValue(int column) const { return VariantOf(m_original[size_t(column)]); }
    // Ends the edit state: the row keeps its new values (Post succeeded) or gets its old ones back.
    void EndEdit();
    void CancelEdit();
    // Replaces values of the current row (the stored row read back after an insert).
    void StoreValue(int column, const QVariant &value);

private:
    TCell &CellAt(int row, int column) { return m_cells[size_t(row) * m_columns.size() + size_t(column)]; }
    TCell CellOf(const QVariant &value);
    int PoolText(const QString &text);
    int TextIndex(const char *utf8, int bytes);
    void RebuildVisible();
    bool Passes(int row) const { return !m_filtered || !m_filter || m_filter(*this, row); }
    bool Matches(int row, const std::vector<int> &columns, const QVariantList &values, unsigned options) const;

    std::vector<TColumnInfo> m_columns;
    std::vector<TField> m_fields;
    QHash<QString, int> m_index; // case-folded name → column
    std::deque<TCell> m_cells; // row by row; a deque grows without moving what it holds
    int m_rowCount = 0;
    std::vector<QString> m_texts;
    std::vector<QByteArray> m_blobs;
    // Per column, the texts met lately by their UTF-8 bytes, each in the slot its hash picks (a
    // later text of the same slot takes it), so that a text repeated in the column is held once.
    // The slots double, up to a bound, while the column keeps meeting texts it does not hold.
    struct TTextSlot {
        std::string bytes;
        int index = -1; // in the pool; −1 for an empty slot
    };
    struct TColumnTexts {
        std::vector<TTextSlot> slots;
        size_t last = 0; // the slot of the column's last text
        size_t misses = 0;
    };
    std::vector<TColumnTexts> m_columnTexts;
    std::vector<int> m_visible;
    int m_pos = -1;
    bool m_bof = true;
    bool m_eof = true;
    TRowSetState m_state = TRowSetState::Inactive;
    Filter m_filter;
    bool m_filtered = false;
    std::vector<TCell> m_original;
    std::vector<bool> m_modified;
};
