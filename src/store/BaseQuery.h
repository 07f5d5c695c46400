#pragma once
// A query on a book connection. Statements take their values as bound parameters ("?" in the text,
// one SqlValue each, in order); a value never becomes part of the statement text. A select's rows
// are read into the query's row set at once, so the cursor, Locate, the filter and the grids work on
// memory.
//
// A statement that fails answers false and writes one record to the error log (class "ESqlError",
// the engine's message, and the statement text with its placeholders as debug text; bound values are
// never written, they may hold passwords). Nothing is shown to the user. Inside a write scope the
// failure also dooms the scope (see WriteScope).
//
// Editing: Edit or Append, then the fields' SetValue, then Post, which writes the row with an UPDATE
// or INSERT of its own. The row's table is the one table all of the select's plain columns come from;
// an edited row is found by that table's primary key when the select has all of its columns, else by
// the row's former values (one row of those values is updated). Expression columns are not written.
// After an insert the row is read back from the table, so it shows the new id and the defaults.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "store/RowSet.h"

class TDBConnect;
struct sqlite3_stmt;

// One column's value for InsertRow and UpdateRow.
struct TColumnValue {
    QString column;
    SqlValue value;
};
using TColumnValues = std::vector<TColumnValue>;

class TBaseQuery
{
public:
    explicit TBaseQuery(TDBConnect *connect = nullptr);
    virtual ~TBaseQuery();
    TBaseQuery(const TBaseQuery &) = delete;
    TBaseQuery &operator=(const TBaseQuery &) = delete;

    // Binds the query to a connection (closing it first); none unbinds.
    void SetConnect(TDBConnect *connect);
    TDBConnect *GetConnect() const { return m_connect; }

    // A statement that returns no rows; the query is closed first.
    bool ExecSQL(const QString &sql, const SqlParams &params = {});
    // A select: the query is closed, then opened on the rows found, on the first of them.
    bool OpenSQL(const QString &sql, const SqlParams &params = {});
    // The named field of the first row as text; "" when the statement fails or finds no row. The
    // query is closed afterwards. A field the select does not return raises ESqlError.
    QString GetSQLValue(const QString &sql, const QString &fieldName, const SqlParams &params = {});
    // Whether the select finds a row; the query is closed afterwards.
    bool RecordExists(const QString &sql, const SqlParams &params = {});
    // The select the open rows came from and its values (the grids re-run it with a sort order).
    const QString &SQL() const { return m_sql; }
    const SqlParams &Params() const { return m_params; }
    // The select the open rows stand for when they were read in parts (the last rows first, the
    // earlier ones later): what the grids re-run with a sort order.
    void SetStatement(const QString &sql, const SqlParams &params)
    {
        m_sql = sql;
        m_params = params;
    }
    // Rows changed by the last successful ExecSQL, InsertRow or UpdateRow.
    int RowsAffected() const { return m_rowsAffected; }

    // insert into Table (columns) values (?...); NewId receives the new row's id.
    // Table may name its schema: "common.TBSecuPrice".
    bool InsertRow(const QString &table, const TColumnValues &values, qint64 *newId = nullptr);
    // update Table set columns where KeyColumn = Key.
    bool UpdateRow(const QString &table, const TColumnValues &values, const QString &keyColumn, const SqlValue &key);

    // A select read row by row without holding its rows, for a long pass that needs a few numbers
    // of each row: Row gets the row's first Count columns (at most MaxRowIntegers) as integers.
    // The query is closed first; false (logged) when the select fails.
    static constexpr int MaxRowIntegers = 8;
    bool ForEachIntegerRow(const QString &sql, const SqlParams &params, int count,
                           const std::function<void(const qint64 *values)> &row);
    // The same for a long pass that needs numbers and texts of each row: Row gets the row's values,
    // which hold only during the call.
    class TRowValues
    {
    public:
        explicit TRowValues(sqlite3_stmt *stmt) : m_stmt(stmt) {}
        int Count() const; // the columns
        qint64 Integer(int column) const;
        QString Text(int column) const; // "" for NULL
        QByteArrayView Utf8(int column) const; // the text's bytes as stored, valid until the next row
        QDate Date(int column) const;   // a stored date ("yyyy-MM-dd", or a date and time)

    private:
        sqlite3_stmt *m_stmt;
    };
    bool ForEachRow(const QString &sql, const SqlParams &params, const std::function<void(const TRowValues &row)> &row);

    // The open rows.
    bool Active() const { return m_rows.Active(); }
    void Close();
    int RecordCount() const { return m_rows.RecordCount(); } // −1 when closed
    // The field of that name (case ignored): none when the query is closed; ESqlError when the open
    // query has no such field.
    TField *FieldByName(const QString &name);
    TField *FindField(const QString &name) { return m_rows.FindField(name); } // none when missing
    int FieldCount() const { return m_rows.FieldCount(); }
    TField *Fields(int index) { return m_rows.Field(index); }

    // Moving posts a row being edited first, and stays put when that fails.
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return m_rows.Eof(); }
    bool Bof() const { return m_rows.Bof(); }
    int GetRecNo() const { return m_rows.RecNo(); }
    void SetRecNo(int recNo);
    bool Locate(const QString &keyFields, const QVariantList &values, unsigned options = 0);
    void SetFilter(TRowSet::Filter filter) { m_rows.SetFilter(std::move(filter)); }
    void SetFiltered(bool on) { m_rows.SetFiltered(on); }

    void Edit();
    void Append();
    bool Post();
    void Cancel() { m_rows.CancelEdit(); }

    // The rows themselves, for grids.
    TRowSet &RowSet() { return m_rows; }
    const TRowSet &RowSet() const { return m_rows; }
    // The collation the engine orders a column of the open rows by: its table column's ("BINARY",
    // "NOCASE", ...) for a plain column of a table, "BINARY" for an expression; empty when the
    // table's column is not found.
    QString ColumnCollation(int column) const;

    // Adds a column unless the table has it: "string" or "string|N" gives a text column (its width
    // is kept by the callers' CopyDBCS), other type texts their column type (sqltext::ColumnType).
    bool AddColumn(const QString &table, const QString &column, const QString &typeText);
    // Gives a column a new type by rebuilding its table as the program's own structure defines it
    // (ProgramSchema): the rows (a column the program lacks kept undeclared) and the id sequence stay, the indexes
    // are the program's; indexes and triggers stored in the book are not made again. Refused for a
    // table the program does not know and inside a write scope (the rebuild switches foreign keys off).
    bool AlterColumn(const QString &table, const QString &column, const QString &typeText);

protected:
    // Logs a failure of a statement and dooms the open write scope; answers false.
    bool Fail(const QString &message, const QString &sql);

private:
    // The cached statement of Sql with Params bound; none (logged) when that fails. The caller
    // resets it after use.
    sqlite3_stmt *Prepared(const QString &sql, const SqlParams &params);
    bool Execute(const QString &sql, const SqlParams &params, TRowSet *into);
    // Runs a select up to its first row and lets Read (if any) take its values there, without
    // filling the row set: false when it finds no row or fails. The query is closed first.
    bool ReadFirstRow(const QString &sql, const SqlParams &params, const std::function<void(sqlite3_stmt *)> &read);
    static const QString &InsertText(const QString &table, const QStringList &columns);
    bool Bind(sqlite3_stmt *stmt, const SqlParams &params, const QString &sql);
    bool LeaveEditState();
    const TColumnInfo *UpdateTable(QString *failure) const;
    std::vector<int> ModifiedColumns() const;
    bool HasRowId(const TColumnInfo &table) const;
    bool PostInsert(const TColumnInfo &table);
    bool PostUpdate(const TColumnInfo &table);
    QStringList PrimaryKey(const TColumnInfo &table);
    std::vector<int> KeyColumns(const TColumnInfo &table, bool *byKey);
    void ReadBack(const QString &table, qint64 rowId);
    bool RebuildTable(const QString &table, const QString &create, const QStringList &dependents);

    friend class TRowPass;

    TDBConnect *m_connect = nullptr;
    TRowSet m_rows;
    QString m_sql; // the text the rows were selected with
    SqlParams m_params;
    int m_rowsAffected = 0;
};

// A select read row by row in turns, for a long pass that the window's thread reads a slice at a
// time between its other work: each ReadOn hands Row the rows until Row answers false (the turn
// ends after that row) or the rows end. The statement is the pass's own, never one that another read
// shares, and stays open between turns: until the pass has ended it holds the moment of the book
// its first row saw, and another program's save waits for it as for any read. The pass ends with its
// last row, a failure (logged as the query logs one), or its destruction.
class TRowPass
{
public:
    enum class TState { Reading, Ended, Failed };
    TRowPass(TBaseQuery &query, const QString &sql, const SqlParams &params);
    ~TRowPass();
    TRowPass(const TRowPass &) = delete;
    TRowPass &operator=(const TRowPass &) = delete;

    TState ReadOn(const std::function<bool(const TBaseQuery::TRowValues &row)> &row);

private:
    bool Failed(const QString &message);

    TBaseQuery &m_query;
    QString m_sql;
    sqlite3_stmt *m_stmt = nullptr;
    TState m_state = TState::Failed;
};
