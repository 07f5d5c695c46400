/*
 * Runs SQL on statements prepared by the connection and keeps selected rows in memory for a cursor
 * and for editing. Prepared binds the parameters, a StatementReset gives the statement back, and
 * failures pass through Fail, which logs them and marks the active write scope. Post turns an
 * edited row into an insert or update, using the table and column each field came from. TRowPass
 * reads with a statement of its own, so that it can pause between rows. AlterColumn changes a
 * column's type by rebuilding the whole table.
 */
#include "store/BaseQuery.h"

#include "store/DBConnect.h"
#include "store/DateTime.h"
#include "store/ErrProcess.h"
#include "store/Exception.h"
#include "store/ProgramSchema.h"
#include "store/SqlText.h"
#include "store/WriteScope.h"

#include <QHash>
#include <algorithm>
#include <sqlite3.h>

using sqltext::QuoteIdentifier;

namespace {

// A table name for InsertRow and UpdateRow, quoted; "schema.table" names a table of that schema.
QString QuotedTableName(const QString &table)
{
    // The name is split at its first dot: "main.Entry" becomes schema "main" and table "Entry". A
    // table whose own name holds a dot therefore cannot be passed bare.
    const qsizetype dot = table.indexOf(QLatin1Char('.'));
    return dot < 0 ? QuoteIdentifier(table) : sqltext::QualifiedTable(table.left(dot), table.mid(dot + 1));
}

// Leaves a cached statement ready for its next use, its read of the book ended; a wait for another
// program's hold that it said is over too.
struct StatementReset {
    sqlite3_stmt *stmt;
    TDBConnect *connection;
    ~StatementReset()
    {
        sqlite3_reset(stmt);
        // A reset keeps the bound values, so they are cleared separately; otherwise the cached
        // statement would hold on to the last texts and blobs.
        sqlite3_clear_bindings(stmt);
        connection->EndWaitingNote();
    }
};

QString nameOf(const char *utf8)
{
    // SQLite answers a null pointer for the schema, table and origin of a computed column such as
    // count(*). The empty origin this gives is how the editing code recognises columns it cannot
    // write.
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

std::vector<TColumnInfo> columnsOf(sqlite3_stmt *stmt)
{
    std::vector<TColumnInfo> columns;
    const int n = sqlite3_column_count(stmt);
    for (int c = 0; c < n; ++c)
        columns.push_back({nameOf(sqlite3_column_name(stmt, c)), nameOf(sqlite3_column_database_name(stmt, c)),
                           nameOf(sqlite3_column_table_name(stmt, c)), nameOf(sqlite3_column_origin_name(stmt, c))});
    return columns;
}

// The row's values are read through their value objects: one call a value instead of two or three,
// which counts for the registers' hundred thousand rows. A connection is used by one thread only, so
// the values are read where the statement keeps them.
void addRow(sqlite3_stmt *stmt, TRowSet &rows)
{
    const int n = sqlite3_column_count(stmt);
    for (int c = 0; c < n; ++c) {
        sqlite3_value *value = sqlite3_column_value(stmt, c);
        switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            rows.AddInteger(sqlite3_value_int64(value));
            break;
        case SQLITE_FLOAT:
            rows.AddReal(sqlite3_value_double(value));
            break;
        case SQLITE_TEXT: {
            const unsigned char *text = sqlite3_value_text(value);
            // The text is fetched before its length, because fetching may convert the value and so
            // change the byte count.
            rows.AddText(reinterpret_cast<const char *>(text), sqlite3_value_bytes(value));
            break;
        }
        case SQLITE_BLOB: {
            const void *blob = sqlite3_value_blob(value);
            rows.AddBlob(blob, sqlite3_value_bytes(value));
            break;
        }
        default:
            rows.AddNull();
            break;
        }
    }
    rows.EndRow();
}

int bindOne(sqlite3_stmt *stmt, int index, const QVariant &v)
{
    // An invalid or null variant becomes SQL NULL. Whatever is not a 64-bit integer, a double or a
    // byte array goes in as text, so a variant holding an int 5 would be bound as '5'.
    if (!v.isValid() || v.isNull())
        return sqlite3_bind_null(stmt, index);
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return sqlite3_bind_int64(stmt, index, v.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, index, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray blob = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which it must, since the local array is
        // gone when this function returns and the statement runs later. The same holds for the
        // text below.
        return sqlite3_bind_blob64(stmt, index, blob.constData(), sqlite3_uint64(blob.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray text = v.toString().toUtf8();
        return sqlite3_bind_text64(stmt, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                                   SQLITE_UTF8);
    }
    }
}

// A column of the current row as TField::AsString reads it.
QString textOfColumn(sqlite3_stmt *stmt, int c)
{
    switch (sqlite3_column_type(stmt, c)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(stmt, c));
    case SQLITE_FLOAT:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 reads as "0.3" and not as
        // 0.30000000000000004.
        return QString::number(sqlite3_column_double(stmt, c), 'g', 15);
    case SQLITE_NULL:
        return QString();
    default: // texts, and blobs read as UTF-8
        return QString::fromUtf8(static_cast<const char *>(sqlite3_column_blob(stmt, c)), sqlite3_column_bytes(stmt, c));
    }
}

bool sameTable(const TColumnInfo &a, const TColumnInfo &b)
{
    return a.schema == b.schema && a.table.compare(b.table, Qt::CaseInsensitive) == 0;
}

// Fills both lists in the same order, so that the placeholder at a position belongs to the column
// at that position.
void splitValues(const TColumnValues &values, QStringList *columns, SqlParams *params)
{
    for (const TColumnValue &v : values) {
        *columns << v.column;
        params->push_back(v.value);
    }
}

} // namespace

TBaseQuery::TBaseQuery(TDBConnect *connect)
    : m_connect(connect)
{
}

TBaseQuery::~TBaseQuery() = default;

void TBaseQuery::SetConnect(TDBConnect *connect)
{
    // Rows read through the former connection are dropped, together with an edit that was not
    // posted.
    Close();
    m_connect = connect;
}

bool TBaseQuery::Fail(const QString &message, const QString &sql)
{
    // Answers false on every path, so that callers can report and return in one statement. Without
    // a connection the failure is only logged, as there is no scope to mark.
    TErrProcess::WriteException(message, QStringLiteral("ESqlError"), sql);
    if (!m_connect)
        return false;
    // A read of the save that found the book held counts as the save's cause too.
    m_connect->NoteWriteFailure();
    if (WriteScope *scope = m_connect->ActiveScope())
        scope->fail();
    return false;
}

bool TBaseQuery::Bind(sqlite3_stmt *stmt, const SqlParams &params, const QString &sql)
{
    // SQLite runs a statement with unbound parameters as if they were NULL. A list that is too
    // short would thus go unnoticed, so the counts are compared first.
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != int(params.size()))
        return Fail(QStringLiteral("参数个数不符：语句需要 %1 个，给出 %2 个").arg(expected).arg(params.size()), sql);
    // SQLite numbers parameters from 1, the vector from 0.
    for (int i = 0; i < expected; ++i)
        if (bindOne(stmt, i + 1, params[size_t(i)].variant()) != SQLITE_OK)
            return Fail(m_connect->ErrorMessage(), sql);
    return true;
}

// Gives a bound statement that is ready to step, or null after reporting the failure. The caller
// must place a StatementReset on it at once, because the connection keeps the statement for later
// use.
sqlite3_stmt *TBaseQuery::Prepared(const QString &sql, const SqlParams &params)
{
    if (!m_connect) {
        Fail(QStringLiteral("数据库未连接！"), sql);
        return nullptr;
    }
    sqlite3_stmt *stmt = m_connect->Prepare(sql);
    if (!stmt) {
        Fail(m_connect->ErrorMessage(), sql);
        return nullptr;
    }
    if (!Bind(stmt, params, sql)) {
        // The caller gets null and cannot reset the statement, so values bound before the failure
        // are cleared here.
        StatementReset reset{stmt, m_connect};
        return nullptr;
    }
    return stmt;
}

// Runs the statement to its end and, when a row set is given, copies the whole result into it. The
// query's own open rows stay untouched unless they are that row set, which is why the editing
// methods call this and not ExecSQL.
bool TBaseQuery::Execute(const QString &sql, const SqlParams &params, TRowSet *into)
{
    sqlite3_stmt *stmt = Prepared(sql, params);
    if (!stmt)
        return false;
    // Runs when the method returns, after the error text of a failing step has been read.
    StatementReset reset{stmt, m_connect};
    // A write scope whose transaction is gone (never begun, or ended by the engine) takes no more
    // writes: they would be committed one by one, outside the unit.
    if (m_connect->InWriteScope() && sqlite3_get_autocommit(m_connect->Handle()) && !sqlite3_stmt_readonly(stmt))
        return Fail(QStringLiteral("写入已取消：本次写入未能开始或已经中止"), sql);
    if (into)
        into->Reset(columnsOf(stmt));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        if (into)
            addRow(stmt, *into);
    if (rc != SQLITE_DONE) {
        // A read that breaks off leaves no rows behind, so a partial result is never taken for a
        // whole one.
        if (into)
            into->Close();
        return Fail(m_connect->ErrorMessage(), sql);
    }
    // SQLite changes this count only for inserts, updates and deletes. After a select it still
    // holds the number of the last such write on the connection.
    m_rowsAffected = sqlite3_changes(m_connect->Handle());
    if (into)
        into->Activate();
    return true;
}

bool TBaseQuery::ExecSQL(const QString &sql, const SqlParams &params)
{
    // Open rows are dropped before the statement runs, even if it then fails.
    Close();
    return Execute(sql, params, nullptr);
}

bool TBaseQuery::OpenSQL(const QString &sql, const SqlParams &params)
{
    Close();
    // Kept beyond this call because Post reports failures against the select that produced the
    // rows.
    m_sql = sql;
    m_params = params;
    return Execute(sql, params, &m_rows);
}

// Steps once and lets the callback read straight from the statement, whose column values are gone
// after the callback. False means either no row or a failure; only a failure is reported.
bool TBaseQuery::ReadFirstRow(const QString &sql, const SqlParams &params, const std::function<void(sqlite3_stmt *)> &read)
{
    Close();
    sqlite3_stmt *stmt = Prepared(sql, params);
    if (!stmt)
        return false;
    StatementReset reset{stmt, m_connect};
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        if (read)
            read(stmt);
        return true;
    }
    return rc == SQLITE_DONE ? false : Fail(m_connect->ErrorMessage(), sql);
}

// Reuses one buffer for all rows, so the callback must copy what it wants to keep. Asked for 3
// integers from a statement with 2 columns, it fills the first two places and leaves the third at
// 0.
bool TBaseQuery::ForEachIntegerRow(const QString &sql, const SqlParams &params, int count,
                                   const std::function<void(const qint64 *values)> &row)
{
    qint64 values[MaxRowIntegers] = {};
    // Keeps a count outside the range from writing past the buffer: a negative one becomes 0, a
    // larger one MaxRowIntegers.
    const int wanted = std::clamp(count, 0, MaxRowIntegers);
    int n = -1; // the statement's columns, known at its first row
    return ForEachRow(sql, params, [&](const TRowValues &r) {
        if (n < 0)
            n = std::min(wanted, r.Count());
        for (int c = 0; c < n; ++c)
            values[c] = r.Integer(c);
        row(values);
    });
}

// Hands over the rows while they are being read, without storing them. Unlike ReadFirstRow it
// answers true for an empty result; false means failure, by which time the callback may already
// have seen some rows.
bool TBaseQuery::ForEachRow(const QString &sql, const SqlParams &params, const std::function<void(const TRowValues &row)> &row)
{
    Close();
    sqlite3_stmt *stmt = Prepared(sql, params);
    if (!stmt)
        return false;
    StatementReset reset{stmt, m_connect};
    const TRowValues values(stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        row(values);
    return rc == SQLITE_DONE || Fail(m_connect->ErrorMessage(), sql);
}

int TBaseQuery::TRowValues::Count() const
{
    return sqlite3_column_count(m_stmt);
}

qint64 TBaseQuery::TRowValues::Integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

QString TBaseQuery::TRowValues::Text(int column) const
{
    return textOfColumn(m_stmt, column);
}

// The view points into SQLite's memory and lasts only until the statement steps on or the column
// is read in a converting way. NULL and empty values give a length of 0.
QByteArrayView TBaseQuery::TRowValues::Utf8(int column) const
{
    const auto *bytes = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
    return {bytes, sqlite3_column_bytes(m_stmt, column)};
}

QDate TBaseQuery::TRowValues::Date(int column) const
{
    // A date as the book stores it is read from its bytes, without a text in between.
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    const auto digits = [p](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            if (p[i] < '0' || p[i] > '9')
                return -1;
            value = value * 10 + (p[i] - '0');
        }
        return value;
    };
    // The length is tested before the dashes, so a shorter text is not read past its end. For
    // "2024-03-15" the parts at 0, 5 and 8 give 2024, 3 and 15.
    if (p && sqlite3_column_bytes(m_stmt, column) == 10 && p[4] == '-' && p[7] == '-') {
        const QDate date(digits(0, 4), digits(5, 2), digits(8, 2));
        if (date.isValid())
            return date;
    }
    // Other forms, such as a date with a time, take the slower way through the text. What cannot
    // be read as a date there answers a null QDate.
    TDateTime value = 0;
    return TextToDateTime(Text(column), value) ? DateTimeToDate(value) : QDate();
}

// Gives the named column of the first row as text. The answer is a null string when there is no
// row, when the value is NULL and when the statement fails, so callers cannot tell these apart.
QString TBaseQuery::GetSQLValue(const QString &sql, const QString &fieldName, const SqlParams &params)
{
    QString value;
    ReadFirstRow(sql, params, [&](sqlite3_stmt *stmt) {
        const int n = sqlite3_column_count(stmt);
        int c = 0;
        while (c < n && nameOf(sqlite3_column_name(stmt, c)).compare(fieldName, Qt::CaseInsensitive) != 0)
            ++c;
        // Thrown only when a row was found. The exception passes through ReadFirstRow, whose
        // StatementReset still frees the cached statement on the way out.
        if (c == n)
            throw ESqlError(QStringLiteral("找不到字段 %1").arg(fieldName));
        value = textOfColumn(stmt, c);
    });
    return value;
}

// A failed query answers false as well, after being reported.
bool TBaseQuery::RecordExists(const QString &sql, const SqlParams &params)
{
    return ReadFirstRow(sql, params, nullptr);
}

bool TBaseQuery::InsertRow(const QString &table, const TColumnValues &values, qint64 *newId)
{
    QStringList columns;
    SqlParams params;
    splitValues(values, &columns, &params);
    if (!ExecSQL(InsertText(table, columns), params))
        return false;
    // SQLite keeps this number per connection, so it has to be read before another insert runs
    // there.
    if (newId)
        *newId = sqlite3_last_insert_rowid(m_connect->Handle());
    return true;
}

bool TBaseQuery::UpdateRow(const QString &table, const TColumnValues &values, const QString &keyColumn,
                           const SqlValue &key)
{
    QStringList columns;
    SqlParams params;
    splitValues(values, &columns, &params);
    // The key comes last because its placeholder stands in the where clause, after those of the
    // set list: for two columns the order is first value, second value, key.
    params.push_back(key);
    return ExecSQL(sqltext::UpdateStatement(QuotedTableName(table), columns, sqltext::KeyCondition({keyColumn})),
                   params);
}

// The texts of InsertRow are made once for each table and set of columns.
const QString &TBaseQuery::InsertText(const QString &table, const QStringList &columns)
{
    // One cache per thread, so no lock is needed. The columns are part of the key in their given
    // order: table "Entry" with ID and Name is kept under "Entry(ID,Name". The returned reference
    // points into the hash and should be used before the next call, which may move the entries.
    thread_local QHash<QString, QString> texts;
    const QString key = table + QLatin1Char('(') + columns.join(QLatin1Char(','));
    auto it = texts.constFind(key);
    if (it == texts.cend())
        it = texts.insert(key, sqltext::InsertStatement(QuotedTableName(table), columns));
    return *it;
}

// Prepares a statement of its own instead of taking one from the connection's cache, since it
// stays half read between calls of ReadOn. The query must outlive the pass, which keeps a
// reference to it.
TRowPass::TRowPass(TBaseQuery &query, const QString &sql, const SqlParams &params) : m_query(query), m_sql(sql)
{
    TDBConnect *connect = query.GetConnect();
    if (!connect || !connect->Handle()) {
        Failed(QStringLiteral("数据库未连接！"));
        return;
    }
    const QByteArray text = sql.toUtf8();
    // Empty SQL, or SQL that is only a comment, prepares without error but yields no statement, so
    // the pointer is tested too.
    if (sqlite3_prepare_v3(connect->Handle(), text.constData(), int(text.size()), 0, &m_stmt, nullptr) != SQLITE_OK
        || !m_stmt) {
        Failed(connect->ErrorMessage());
        return;
    }
    if (query.Bind(m_stmt, params, sql))
        m_state = TState::Reading;
}

TRowPass::~TRowPass()
{
    // Finalizing a null pointer does nothing, so this also fits a pass that has failed.
    sqlite3_finalize(m_stmt);
}

bool TRowPass::Failed(const QString &message)
{
    // This state is final: later calls of ReadOn return it at once and do not touch the statement,
    // which is gone.
    m_state = TState::Failed;
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    return m_query.Fail(message, m_sql);
}

// Reads until the callback answers false, the rows end or a step fails. After a false the state
// stays Reading, and the next call goes on with the following row; the row that was refused is not
// shown again.
TRowPass::TState TRowPass::ReadOn(const std::function<bool(const TBaseQuery::TRowValues &row)> &row)
{
    if (m_state != TState::Reading)
        return m_state;
    // A connection opened again since holds another book, or the same one at another moment.
    TDBConnect *connect = m_query.GetConnect();
    if (!connect || connect->Handle() != sqlite3_db_handle(m_stmt)) {
        Failed(QStringLiteral("数据库未连接！"));
        return m_state;
    }
    const TBaseQuery::TRowValues values(m_stmt);
    int rc;
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW)
        if (!row(values))
            return m_state;
    if (rc != SQLITE_DONE) {
        Failed(connect->ErrorMessage());
        return m_state;
    }
    // The moment is let go at once: a save of another program need not wait for the statement's end.
    sqlite3_reset(m_stmt);
    connect->EndWaitingNote();
    // Has to be recorded, because stepping a statement after its reset would start again at the
    // first row.
    m_state = TState::Ended;
    return m_state;
}

void TBaseQuery::Close()
{
    m_rows.Close();
}

// Null means that no rows are open; a name missing from open rows throws instead. Callers on a
// query that may be closed must test the pointer.
TField *TBaseQuery::FieldByName(const QString &name)
{
    if (!Active())
        return nullptr;
    if (TField *field = m_rows.FindField(name))
        return field;
    throw ESqlError(QStringLiteral("找不到字段 %1").arg(name));
}

// ---- cursor ----

bool TBaseQuery::LeaveEditState()
{
    // Moving away from a row under edit posts it first. When the post fails, the cursor methods
    // stay where they are and the edit remains open.
    return !m_rows.Editing() || Post();
}

void TBaseQuery::First()
{
    if (LeaveEditState())
        m_rows.First();
}

void TBaseQuery::Last()
{
    if (LeaveEditState())
        m_rows.Last();
}

void TBaseQuery::Next()
{
    if (LeaveEditState())
        m_rows.Next();
}

void TBaseQuery::Prior()
{
    if (LeaveEditState())
        m_rows.Prior();
}

void TBaseQuery::SetRecNo(int recNo)
{
    if (LeaveEditState())
        m_rows.SetRecNo(recNo);
}

bool TBaseQuery::Locate(const QString &keyFields, const QVariantList &values, unsigned options)
{
    // False can mean that no row matches or that the pending edit could not be posted.
    return LeaveEditState() && m_rows.Locate(keyFields, values, options);
}

// ---- editing ----

void TBaseQuery::Edit()
{
    // Does nothing when the rows are closed or already being edited, so a second call keeps the
    // values entered so far.
    if (m_rows.State() == TRowSetState::Browse)
        m_rows.BeginEdit();
}

void TBaseQuery::Append()
{
    if (LeaveEditState())
        m_rows.BeginAppend();
}

// Finds the one table that an edited row is written to. Computed columns are passed over; a join
// that selects columns of two tables is refused. The pointer refers to column data of the open
// rows, so those must not be closed while it is in use.
const TColumnInfo *TBaseQuery::UpdateTable(QString *failure) const
{
    const TColumnInfo *origin = nullptr;
    for (int c = 0; c < m_rows.FieldCount(); ++c) {
        const TColumnInfo &info = m_rows.Column(c);
        if (info.origin.isEmpty())
            continue;
        if (origin && !sameTable(*origin, info)) {
            *failure = QStringLiteral("数据集的字段来自多个表，不能更新");
            return nullptr;
        }
        origin = &info;
    }
    if (!origin)
        *failure = QStringLiteral("数据集没有可更新的字段");
    return origin;
}

bool TBaseQuery::Post()
{
    // Nothing to write counts as success, so callers may post without testing the state first.
    if (!m_rows.Editing())
        return true;
    QString failure;
    const TColumnInfo *table = UpdateTable(&failure);
    if (!table)
        return Fail(failure, m_sql);
    const bool ok = m_rows.State() == TRowSetState::Insert ? PostInsert(*table) : PostUpdate(*table);
    // Only a successful write ends the edit; after a failure the entered values stay and can be
    // posted again.
    if (ok)
        m_rows.EndEdit();
    return ok;
}

std::vector<int> TBaseQuery::ModifiedColumns() const
{
    std::vector<int> modified;
    for (int c = 0; c < m_rows.FieldCount(); ++c)
        if (m_rows.Modified(c) && !m_rows.Column(c).origin.isEmpty())
            modified.push_back(c);
    return modified;
}

// Asks SQLite for a column called "rowid", which it knows for ordinary tables but not for views or
// tables made WITHOUT ROWID.
bool TBaseQuery::HasRowId(const TColumnInfo &table) const
{
    return sqlite3_table_column_metadata(m_connect->Handle(), table.schema.toUtf8().constData(),
                                         table.table.toUtf8().constData(), "rowid", nullptr, nullptr, nullptr,
                                         nullptr, nullptr) == SQLITE_OK;
}

// Computed columns, indexes out of range and a missing connection answer "BINARY". An empty string
// means that the lookup itself failed. Otherwise the name comes in capitals, so "nocase" is
// returned as "NOCASE".
QString TBaseQuery::ColumnCollation(int column) const
{
    const QString binary = QStringLiteral("BINARY");
    if (column < 0 || column >= m_rows.FieldCount() || !m_connect)
        return binary;
    const TColumnInfo &info = m_rows.Column(column);
    if (info.origin.isEmpty())
        return binary;
    const char *collation = nullptr;
    if (sqlite3_table_column_metadata(m_connect->Handle(), info.schema.toUtf8().constData(), info.table.toUtf8().constData(),
                                      info.origin.toUtf8().constData(), nullptr, &collation, nullptr, nullptr,
                                      nullptr) != SQLITE_OK
        || !collation)
        return QString();
    return QString::fromUtf8(collation).toUpper();
}

// Names only the columns that were set, which leaves the others to the table's defaults; ReadBack
// then brings those defaults and the new key into the row on display.
bool TBaseQuery::PostInsert(const TColumnInfo &table)
{
    const int row = m_rows.CurrentRow();
    QStringList names;
    SqlParams params;
    for (int c : ModifiedColumns()) {
        names << m_rows.Column(c).origin;
        params.push_back(SqlValue::fromVariant(m_rows.RawValue(row, c)));
    }
    const QString name = sqltext::QualifiedTable(table.schema, table.table);
    if (!Execute(sqltext::InsertStatement(name, names), params, nullptr))
        return false;
    // Without a rowid the new row cannot be found this way, so it keeps the values as entered.
    if (HasRowId(table))
        ReadBack(name, sqlite3_last_insert_rowid(m_connect->Handle()));
    return true;
}

QStringList TBaseQuery::PrimaryKey(const TColumnInfo &table)
{
    TRowSet keys;
    QStringList names;
    // The pk value is the column's place in the key, counted from 1, and 0 for columns outside it.
    // Sorting by it gives a composite key in its declared order.
    if (Execute(QStringLiteral("select name from pragma_table_info(?, ?) where pk>0 order by pk"),
                {table.table, table.schema}, &keys))
        for (int r = 0; r < keys.RecordCount(); ++r)
            names << keys.Value(r, 0).toString();
    return names;
}

// Chooses the columns that identify the row. With a key of A and B, a select of A, B and C gives A
// and B and sets byKey; a select of A and C lacks part of the key, so both its columns are
// returned and byKey stays false.
std::vector<int> TBaseQuery::KeyColumns(const TColumnInfo &table, bool *byKey)
{
    std::vector<int> all, key;
    *byKey = false;
    for (int c = 0; c < m_rows.FieldCount(); ++c)
        if (!m_rows.Column(c).origin.isEmpty())
            all.push_back(c);
    for (const QString &k : PrimaryKey(table)) {
        const auto it = std::find_if(all.begin(), all.end(), [&](int c) {
            return m_rows.Column(c).origin.compare(k, Qt::CaseInsensitive) == 0;
        });
        if (it == all.end())
            return all;
        key.push_back(*it);
    }
    *byKey = !key.empty();
    // A table without a primary key, or one whose key could not be read, ends here with all its
    // columns.
    return *byKey ? key : all;
}

bool TBaseQuery::PostUpdate(const TColumnInfo &table)
{
    const std::vector<int> modified = ModifiedColumns();
    // An edit without changes runs no statement and succeeds.
    if (modified.empty())
        return true;
    const int row = m_rows.CurrentRow();
    QStringList names;
    SqlParams params;
    for (int c : modified) {
        names << m_rows.Column(c).origin;
        params.push_back(SqlValue::fromVariant(m_rows.RawValue(row, c)));
    }
    // The row is found by the table's primary key when the select has all of it, else by the former
    // values of every selected column of the table (one row of them).
    bool byKey = false;
    const std::vector<int> key = KeyColumns(table, &byKey);
    QStringList keyNames;
    for (int c : key) {
        keyNames << m_rows.Column(c).origin;
        // The values from before the edit are used, so that a key can be changed itself: turning
        // ID 3 into 7 sets 7 where ID is 3. They follow the new values, as the where clause
        // follows the set list.
        params.push_back(SqlValue::fromVariant(m_rows.OriginalValue(c)));
    }
    const QString name = sqltext::QualifiedTable(table.schema, table.table);
    if (!byKey && !HasRowId(table))
        return Fail(QStringLiteral("找不到要更新的记录的键"), m_sql);
    // Without the key, several rows may hold the same values. The inner select picks the rowid of
    // one of them, so that the update cannot change its twins.
    const QString condition = byKey ? sqltext::KeyCondition(keyNames)
                                    : QStringLiteral("rowid in (select rowid from %1 where %2 limit 1)")
                                          .arg(name, sqltext::KeyCondition(keyNames, true));
    const QString sql = sqltext::UpdateStatement(name, names, condition);
    if (!Execute(sql, params, nullptr))
        return false;
    // An update that matches no row is no error to SQLite, so the count shows whether the row was
    // still there with its former values.
    if (m_rowsAffected == 0)
        return Fail(QStringLiteral("要更新的记录已不存在"), sql);
    return true;
}

// Replaces the row's values with those that the table really holds, so defaults and the assigned
// key become visible. Computed columns keep what they had. If the read fails, the insert still
// stands and the row shows the entered values.
void TBaseQuery::ReadBack(const QString &table, qint64 rowId)
{
    QStringList names;
    std::vector<int> columns;
    for (int c = 0; c < m_rows.FieldCount(); ++c) {
        if (m_rows.Column(c).origin.isEmpty())
            continue;
        names << QuoteIdentifier(m_rows.Column(c).origin);
        // Runs parallel to the names: value i of the row read back belongs to the field numbered
        // columns[i].
        columns.push_back(c);
    }
    TRowSet stored;
    if (!Execute(QStringLiteral("select %1 from %2 where rowid=?").arg(names.join(QLatin1Char(',')), table), {rowId},
                 &stored) ||
        stored.RecordCount() != 1)
        return;
    for (size_t i = 0; i < columns.size(); ++i)
        m_rows.StoreValue(columns[i], stored.Value(0, int(i)));
}

// ---- columns ----

bool TBaseQuery::AddColumn(const QString &table, const QString &column, const QString &typeText)
{
    const QString sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                            .arg(QuoteIdentifier(table), QuoteIdentifier(column), sqltext::ColumnType(typeText));
    // A type cannot be bound as a parameter and goes into the statement as text, so it has to pass
    // this test before anything runs.
    if (!sqltext::IsPlainTypeText(typeText))
        return Fail(QStringLiteral("无效的字段类型"), sql);
    // An existing column counts as success whatever its type, so the call can be repeated.
    if (m_connect && m_connect->FieldExists(table, column))
        return true;
    return ExecSQL(sql);
}

// SQLite has no statement to change a column's type, so the text built here only describes the
// attempt in failure reports. The work is done by making a new table, copying the rows and taking
// over the old name.
bool TBaseQuery::AlterColumn(const QString &table, const QString &column, const QString &typeText)
{
    const QString what = QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 %3")
                             .arg(QuoteIdentifier(table), QuoteIdentifier(column), typeText);
    if (!sqltext::IsPlainTypeText(typeText))
        return Fail(QStringLiteral("无效的字段类型"), what);
    // The rebuild begins a transaction of its own, which SQLite refuses inside an open one.
    if (m_connect && m_connect->InWriteScope())
        return Fail(QStringLiteral("写入单元内不能改变表结构"), what);
    TRowSet schema;
    if (!Execute(QStringLiteral("select name, sql from main.sqlite_master where type='table' and name=? collate nocase"),
                 {table}, &schema))
        return false;
    if (schema.RecordCount() != 1)
        return Fail(QStringLiteral("找不到表 %1").arg(table), what);
    // The search ignores case, so from here on the name is used in the spelling the book has.
    const QString stored = schema.Value(0, 0).toString();
    // The new table and its indexes are the program's own statements, never texts stored in the
    // book: those are outside input and could do anything when run.
    const QString programTable = ProgramSchema::TableStatement(stored);
    if (programTable.isEmpty())
        return Fail(QStringLiteral("账簿结构中没有表 %1").arg(table), what);
    // For a table "Entry" this is the statement that creates "Entry_rebuild" with the new column
    // type; it is empty when the program's table has no such column.
    const auto create = sqltext::RetypeColumn(programTable, stored + QStringLiteral("_rebuild"), column,
                                              sqltext::ColumnType(typeText));
    if (!create)
        return Fail(QStringLiteral("找不到字段 %1").arg(column), what);
    // Dropping the old table takes its indexes with it, so they are made again on the new one.
    const QStringList recreate = ProgramSchema::IndexStatements(stored);

    // Foreign keys must be off while the table is dropped (cascades would fire) and can only be
    // switched outside a transaction.
    ExecSQL(QStringLiteral("PRAGMA foreign_keys=OFF"));
    const bool ok = ExecSQL(QStringLiteral("BEGIN")) && RebuildTable(stored, *create, recreate) &&
                    ExecSQL(QStringLiteral("COMMIT"));
    // Some errors make SQLite roll back by itself. The transaction is therefore ended only if it
    // is still open, since a second rollback would fail.
    if (!ok && !sqlite3_get_autocommit(m_connect->Handle()))
        ExecSQL(QStringLiteral("ROLLBACK"));
    // Comes after the commit or rollback, because SQLite ignores this switch inside a transaction.
    ExecSQL(QStringLiteral("PRAGMA foreign_keys=ON"));
    return ok;
}

// Relies on the caller's transaction: it returns at the first failing step and leaves the undoing
// to the caller's rollback.
bool TBaseQuery::RebuildTable(const QString &table, const QString &create, const QStringList &dependents)
{
    const QString name = QuoteIdentifier(table);
    const QString rebuilt = QuoteIdentifier(table + QStringLiteral("_rebuild"));
    // SQLite makes this table only once a table with AUTOINCREMENT exists, and a select from it
    // before that would fail.
    const bool hasSequence =
        RecordExists(QStringLiteral("select 1 from main.sqlite_master where name='sqlite_sequence'"));
    // Read before the drop, which deletes the entry. If 9 was the last id given but the highest
    // row left is 7, the copy alone would record 7; the update near the end raises it to 9 again.
    const QString sequence =
        hasSequence ? GetSQLValue(QStringLiteral("select seq from sqlite_sequence where name=?"), QStringLiteral("seq"),
                                  {table})
                    : QString();
    if (!ExecSQL(create))
        return false;
    // Every row goes over whole: a column the program's table lacks is kept, without its declaration.
    TRowSet columns;
    // The second result column is 1 for a column that the new table lacks. With ID, Name and Extra
    // in the book and only ID and Name in the program's table, Extra gets 1 and is added below.
    if (!Execute(QStringLiteral("select o.name, n.name is null from pragma_table_info(?) o left join pragma_table_info(?) n "
                                "on n.name = o.name collate nocase order by o.cid"),
                 {table, table + QStringLiteral("_rebuild")}, &columns))
        return false;
    QStringList common;
    for (int r = 0; r < columns.RecordCount(); ++r) {
        const QString column = QuoteIdentifier(columns.Value(r, 0).toString());
        if (columns.Value(r, 1).toInt() != 0 && !ExecSQL(QStringLiteral("alter table %1 add column %2").arg(rebuilt, column)))
            return false;
        common << column;
    }
    const QString list = common.join(QStringLiteral(", "));
    // The same list names the target and the source columns, so values go over by name even where
    // the two tables order their columns differently.
    if (common.isEmpty() || !ExecSQL(QStringLiteral("insert into %1 (%3) select %3 from %2").arg(rebuilt, name, list)) ||
        !ExecSQL(QStringLiteral("drop table %1").arg(name)))
        return false;
    // The legacy rename leaves views and triggers of other tables as they are written.
    ExecSQL(QStringLiteral("PRAGMA legacy_alter_table=ON"));
    const bool renamed = ExecSQL(QStringLiteral("alter table %1 rename to %2").arg(rebuilt, name));
    // Switched back before the result is looked at, so that a failed rename does not leave the
    // connection in legacy mode.
    ExecSQL(QStringLiteral("PRAGMA legacy_alter_table=OFF"));
    if (!renamed)
        return false;
    // These statements name the final table, and their index names are free only after the old
    // table is gone, so they must follow the rename.
    for (const QString &sql : dependents)
        if (!ExecSQL(sql))
            return false;
    // Ids are never handed out twice: the sequence goes on from where the old table left it.
    if (!sequence.isEmpty() &&
        !ExecSQL(QStringLiteral("update sqlite_sequence set seq=max(seq, ?) where name=?"), {sequence.toLongLong(), table}))
        return false;
    // Enforcement is off during the rebuild, so the references this table holds are checked here,
    // while a rollback can still undo everything.
    if (RecordExists(QStringLiteral("select 1 from pragma_foreign_key_check(?)"), {table}))
        return Fail(QStringLiteral("改变字段类型后外键不符"), QStringLiteral("PRAGMA foreign_key_check"));
    return true;
}
