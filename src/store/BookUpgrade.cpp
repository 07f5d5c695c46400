/*
 * Brings books of older 4.x versions up to the structure the program expects, and tells beforehand
 * what a book lacks that no upgrade would add. Versions are compared as whole numbers, the version
 * times 10000, so "4.06" is 40600. The upgrade functions work through Upgrader on the shared
 * connection, which must already be open on the book, and choose their steps by the version held
 * in TBook. Columns are added only where absent and a step's version is stored after its changes,
 * so a step that was cut short can run again.
 */
#include "store/BookUpgrade.h"

#include "store/BaseQuery.h"
#include "store/Book.h"
#include "store/BusiSetting.h"
#include "store/Currency.h"
#include "store/DBConnect.h"
#include "store/Exception.h"
#include "store/ProgramSchema.h"
#include "store/WriteScope.h"

#include <QRegularExpression>
#include <QSet>
#include <vector>

namespace {

// A text column, named by its table, that ReplaceEdgeBlanks goes through.
struct EdgeBlankColumn {
    const char *table;
    const char *column;
};

// The name columns whose edge blanks become underscores, in this order.
constexpr EdgeBlankColumn EdgeBlankColumns[] = {
    {"TBAcctGroup", "Name"},       {"TBAssetAcct", "AssetName"},   {"TBBudget", "Name"},
    {"TBCategory", "CName"},       {"TBCurrency", "ChineseName"},  {"TBCurrency", "EnglishAbbr"},
    {"TBOpenFund", "FullName"},    {"TBOpenFund", "ShortName"},    {"TBOpenFund", "Code"},
    {"TBPerson", "Name"},          {"TBPracObj", "PracName"},      {"TBPracType", "TypeName"},
    {"TBSecurities", "SecuName"},  {"TBSecurities", "SecuCode"},   {"TBSecurityAcct", "Code1"},
    {"TBSecurityAcct", "Code2"},   {"TBStdAcct", "Name"},          {"TBStdTransObject", "ObjName"},
};

// The columns the upgrades add, with the version from which the book has them.
struct AddedColumn {
    const char *table;
    const char *column;
    // The version times 10000; a book below it may still lack the column.
    int since;
};

// This list must agree with the AddColumn calls in Upgrade406BookStructure: a column added there
// but absent here would make MissingBookStructure refuse the very books that the upgrade is for.
constexpr AddedColumn AddedColumns[] = {
    {"TBCategory", "HideFlag", 40300},     {"TBStdAcct", "HideFlag", 40400}, {"TBAcctDetail", "Password", 40400},
    {"TBAcctDetail", "Note", 40400},       {"TBPerson", "Icon", 40400},      {"TBStdAcct", "WriteOff", 40600},
    {"TBDepositAcct", "RemindFlag", 40600}, {"TBTransaction", "UpdateTime", 40600},
};

// Tells whether a missing column is excused because an upgrade will add it. For version 40300,
// TBStdAcct.HideFlag (since 40400) is excused, but TBCategory.HideFlag (since 40300) is not.
bool upgradeAdds(const QString &table, const QString &column, int version)
{
    for (const AddedColumn &added : AddedColumns)
        if (version < added.since && table.compare(QLatin1String(added.table), Qt::CaseInsensitive) == 0
            && column.compare(QLatin1String(added.column), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

class Upgrader
{
public:
    // The shared connection is dereferenced at once, so it must exist before an Upgrader is made.
    explicit Upgrader(TBook &book) : m_book(book), m_connection(*SharedConnection()), m_query(&m_connection) {}

    // Adds a column unless it is there; then runs the follow-up statements.
    void AddColumn(const char *table, const char *column, const char *type, std::initializer_list<QString> followUps = {})
    {
        // When the column is there the follow-ups are skipped too, so a repeated upgrade does not
        // overwrite values set since.
        if (m_connection.FieldExists(QLatin1String(table), QLatin1String(column)))
            return;
        if (!m_query.AddColumn(QLatin1String(table), QLatin1String(column), QLatin1String(type)))
            return;
        for (const QString &sql : followUps)
            m_query.ExecSQL(sql);
    }

    void Exec(const QString &sql, const SqlParams &params = {}) { m_query.ExecSQL(sql, params); }

    void SetVersion(const QString &version)
    {
        TBusiSetting settings(&m_connection);
        // The version in memory changes only when the book has taken it, so the two do not drift
        // apart.
        if (settings.SetVersion(version))
            m_book.Version = version;
    }

    // Rewrites only the values that begin or end with a blank. Rows are addressed by rowid, so the
    // tables' own key columns need not be known.
    void ReplaceEdgeBlanks(const QString &table, const QString &column)
    {
        TBaseQuery select(&m_connection);
        if (!select.OpenSQL(QStringLiteral("select rowid as RowKey, [%2] as Value from [%1] where [%2] like ' %' or [%2] like '% '")
                                .arg(table, column)))
            return;
        for (; !select.Eof(); select.Next())
            m_query.ExecSQL(QStringLiteral("update [%1] set [%2]=? where rowid=?").arg(table, column),
                            {BlanksToUnderscores(select.FieldByName(QStringLiteral("Value"))->AsString()),
                             select.FieldByName(QStringLiteral("RowKey"))->AsInt64()});
    }

    // Spreads the Freq values of the categories ten apart while keeping their order. A category
    // with a parent sorts by the parent's Freq less 0.1: under a parent of 998 it gets 997.9,
    // after the parent and before a top category of 996. Where the parent is not found the key is
    // -0.1.
    void RenumberCategoryFreq()
    {
        TBaseQuery q(&m_connection);
        if (!q.OpenSQL(QStringLiteral(
                "select c.ID, c.Freq from TBCategory c left join TBCategory p on p.ID = c.ID1 "
                "where c.CType in (1, 2) and c.CName <> '' "
                "order by case when c.ID1 > 0 then coalesce(p.Freq, 0) - 0.1 else c.Freq end desc, "
                "c.Freq desc, c.CName collate GBK")))
            return;
        std::vector<std::pair<int, int>> rows; // id, freq
        for (; !q.Eof(); q.Next())
            rows.emplace_back(q.FieldByName(QStringLiteral("ID"))->AsInteger(), q.FieldByName(QStringLiteral("Freq"))->AsInteger());
        // Only a list that starts with exactly 1000, 998, 996 is renumbered. The new values are
        // ten apart, so a second run finds no such start and changes nothing.
        if (rows.size() < 3 || rows[0].second != 1000 || rows[1].second != 998 || rows[2].second != 996)
            return;
        // With 50 rows the first gets 500, the next 490 and the last 10.
        int freq = int(rows.size()) * 10;
        for (const auto &[id, old] : rows) {
            m_query.ExecSQL(QStringLiteral("update TBCategory set Freq=? where ID=?"), {freq, id});
            freq -= 10;
        }
    }

    TDBConnect &Connection() { return m_connection; }
    TBaseQuery &Query() { return m_query; }

private:
    TBook &m_book;
    // Must stay declared before m_query, which is constructed with its address.
    TDBConnect &m_connection;
    TBaseQuery m_query;
};

} // namespace

// Returns the first thing missing, as "Table" or "Table.Column", or an empty text when the
// structure is complete. It only reads, so it can run on a file that is not yet accepted as a
// book.
QString MissingBookStructure(TDBConnect &connection, const QString &version)
{
    bool numeric = false;
    const double v = version.trimmed().toDouble(&numeric);
    // A version that is no number counts as 0, which excuses every column the upgrades add;
    // BookVersionX10000 throws in that case.
    const int versionX10000 = numeric ? int(Round(v * 10000)) : 0;
    // A view in a table's place answers the reads, but no save could go into it.
    QStringList tables;
    // Called with an empty name to fill the list of tables, which is then searched without regard
    // to case.
    connection.TableExists(QString(), &tables);
    for (const QString &table : ProgramSchema::Tables()) {
        // A book without this one table is not refused.
        if (table.compare(QLatin1String("TbLastRegisterAcct"), Qt::CaseInsensitive) == 0)
            continue;
        QStringList held;
        if (tables.contains(table, Qt::CaseInsensitive))
            connection.FieldExists(table, QString(), &held);
        // No columns means that the table is absent or that its columns could not be read; either
        // way the table itself is named.
        if (held.isEmpty())
            return table;
        for (const QString &column : ProgramSchema::Columns(table))
            if (!held.contains(column, Qt::CaseInsensitive) && !upgradeAdds(table, column, versionX10000))
                return table + QLatin1Char('.') + column;
    }
    return {};
}

int BookVersionX10000(const QString &version)
{
    bool ok = false;
    const double v = version.trimmed().toDouble(&ok);
    if (!ok)
        throw Exception(QStringLiteral("'%1' 不是有效的版本号").arg(version));
    // Rounded, not cut: a product that comes out a hair below 40600 would otherwise become 40599
    // and count as an older version.
    return int(Round(v * 10000));
}

// Replaces each blank at the two ends by one underscore, so the length stays the same: " a b "
// becomes "_a b_". A text of blanks alone is fully replaced by the first loop, and an empty one
// passes through both loops unchanged.
QString BlanksToUnderscores(const QString &text)
{
    QString t = text;
    for (qsizetype i = 0; i < t.size() && t[i] == QLatin1Char(' '); ++i)
        t[i] = QLatin1Char('_');
    for (qsizetype i = t.size() - 1; i >= 0 && t[i] == QLatin1Char(' '); --i)
        t[i] = QLatin1Char('_');
    return t;
}

void Upgrade406BookStructure(TBook &book)
{
    // Read once: the steps below all go by the version the book came with, even after SetVersion
    // has raised it. A book at 4.02 therefore runs through every step, one at 4.04 only through
    // the last.
    const int v = BookVersionX10000(book.Version);
    if (v >= 40600)
        return;
    Upgrader up(book);
    if (v < 40300) {
        {
            WriteScope scope(&up.Connection());
            // The follow-ups split the rows at ID 100: 99 gets 1, 100 gets 0. Rows whose CType is
            // not above 0 are not touched.
            up.AddColumn("TBCategory", "HideFlag", "Byte",
                         {QStringLiteral("update TBCategory set HideFlag=1 where CType>0 and ID<100"),
                          QStringLiteral("update TBCategory set HideFlag=0 where CType>0 and ID>=100")});
            scope.commit();
        }
        // A table rebuild runs outside of write scopes.
        up.Query().AlterColumn(QStringLiteral("TBSystem"), QStringLiteral("NameValue"), QStringLiteral("String(50)"));
        // Stored only after both the new column and the rebuild; a run that ends earlier finds the
        // old version and repeats the step.
        up.SetVersion(QStringLiteral("4.03"));
    }
    if (v < 40400) {
        WriteScope scope(&up.Connection());
        up.AddColumn("TBStdAcct", "HideFlag", "Byte", {QStringLiteral("update TBStdAcct set HideFlag=0")});
        up.AddColumn("TBAcctDetail", "Password", "string|20");
        up.AddColumn("TBAcctDetail", "Note", "string|200");
        up.AddColumn("TBPerson", "Icon", "Integer",
                     {QStringLiteral("update TBPerson set Icon=-1 where Type<>2"),
                      QStringLiteral("update TBPerson set Icon=0 where Type=2")});
        scope.commit();
        up.SetVersion(QStringLiteral("4.04"));
    }
    WriteScope scope(&up.Connection());
    if (v < 40500)
        up.RenumberCategoryFreq();
    up.AddColumn("TBStdAcct", "WriteOff", "Byte", {QStringLiteral("update TBStdAcct set WriteOff=0")});
    up.AddColumn("TBDepositAcct", "RemindFlag", "Byte", {QStringLiteral("update TBDepositAcct set RemindFlag=1")});
    // Existing transactions have no recorded update time and take their own date for it.
    up.AddColumn("TBTransaction", "UpdateTime", "DateTime", {QStringLiteral("update TBTransaction set UpdateTime=TDate")});
    for (const EdgeBlankColumn &c : EdgeBlankColumns)
        up.ReplaceEdgeBlanks(QLatin1String(c.table), QLatin1String(c.column));
    // AddColumn fills WriteOff only when it creates the column; this also covers books that
    // already had it with empty values in some rows.
    up.Exec(QStringLiteral("update TBStdAcct set WriteOff=0 where WriteOff IS NULL"));
    scope.commit();
}

void Upgrade41BookStructure(TBook &book)
{
    const int v = BookVersionX10000(book.Version);
    // Takes versions from 40600 up to, but not including, 41000. From 4.06 on HideFlag is part of
    // the structure, so the statement below can set it.
    if (v < 40600 || v >= 41000)
        return;
    Upgrader up(book);
    {
        WriteScope scope(&up.Connection());
        const QString sql = QStringLiteral("update TBCategory set CName=?,CType=?,Description=?,HideFlag=1,Freq=0 where ID=?");
        const QString fixed = QStringLiteral("系统预置类目，不能修改删除");
        // Rows 6 and 7 are overwritten with fixed values, so a repeated run gives the same result.
        // These are updates only: a book without such a row does not get one.
        up.Exec(sql, {QStringLiteral("对账收入"), 1, fixed, 6});
        up.Exec(sql, {QStringLiteral("对账支出"), 2, fixed, 7});
        scope.commit();
    }
    // Placed after the scope has closed, since it rebuilds the table.
    up.Query().AlterColumn(QStringLiteral("TBPerson"), QStringLiteral("Connect"), QStringLiteral("String(100)"));
    up.SetVersion(QStringLiteral("4.1"));
}

void ResetFixedDepositCAcct(TBook &book)
{
    // Version 4.05 itself is still included. The version is taken as it stands at the call: once
    // Upgrade41BookStructure has set 4.1, nothing happens here.
    if (BookVersionX10000(book.Version) > 40500)
        return;
    Upgrader up(book);
    up.Exec(QStringLiteral("update tbStdAcct set cAcct=0 where AcctType=5"));
}

// Replaces the indexes of TBStatement whose definition differs from the program's. The comparison
// is by the exact text SQLite keeps, so even another spacing leads to a rebuild, and a book that
// already agrees is not written to.
void RenewStatementIndexes(TBook &book)
{
    Upgrader up(book);
    TBaseQuery q(&up.Connection());
    // Indexes that SQLite makes itself for keys have no sql text and are left out.
    if (!q.OpenSQL(QStringLiteral("select sql from sqlite_master where type='index' and sql is not null "
                                  "and lower(tbl_name)='tbstatement'")))
        return;
    QSet<QString> held;
    for (; !q.Eof(); q.Next())
        held.insert(q.Fields(0)->AsString());
    // The reading must end first: SQLite refuses to drop an index while a statement is still
    // reading.
    q.Close();
    static const QRegularExpression name(QStringLiteral("^CREATE INDEX (\\S+) ON"), QRegularExpression::CaseInsensitiveOption);
    for (const QString &sql : ProgramSchema::IndexStatements(QStringLiteral("TBStatement"))) {
        if (held.contains(sql))
            continue;
        // The index name is taken from the program's own statement. One of another form, such as
        // "CREATE UNIQUE INDEX", does not match and is skipped.
        const QRegularExpressionMatch match = name.match(sql);
        if (!match.hasMatch())
            continue;
        // Drop and create share one scope, a new one for each index. "if exists" lets the same two
        // statements serve an index that is outdated and one that is absent.
        WriteScope scope(&up.Connection());
        up.Exec(QStringLiteral("drop index if exists %1").arg(match.captured(1)));
        up.Exec(sql);
        scope.commit();
    }
}
