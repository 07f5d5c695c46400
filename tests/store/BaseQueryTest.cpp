/*
 * Tests TBaseQuery against a scratch database, from running statements with bound values to
 * editing rows and changing tables. An opened select holds its rows in memory, where the cursor,
 * Locate and the filter work without asking the database again. Edit or Append, SetValue and Post
 * write a row back. Statements that fail answer false and leave a log record, while misuse such as
 * an unknown field raises an exception. Most tests check the stored result through value(), which
 * runs on the same query and closes the rows it had open.
 */
#include <gtest/gtest.h>

#include "store/BaseQuery.h"
#include "store/Exception.h"
#include "store/WriteScope.h"
#include "support/RecordingUserInterface.h"
#include "support/ScratchDb.h"

namespace {

// Name ignores case in SQL comparisons, which the in-memory Locate does not follow. TBAcct has a
// unique Name for failing writes, and the index is there to see what a table rebuild does with it.
const char *Schema =
    "create table TBPerson (ID integer primary key autoincrement, Name text collate nocase,"
    " Type integer not null default 0, Note text);"
    "create table TBAcct (ID integer primary key autoincrement, Name text unique, Balance integer);"
    "create index IX_Person_Type on TBPerson (Type);";

class BaseQueryTest : public ::testing::Test
{
protected:
    // A null note is stored as NULL, an empty one as "". The ASSERT leaves this helper only, so a
    // failed insert marks the test as failed but does not stop it.
    void addPerson(const QString &name, int type, const QString &note = QString())
    {
        ASSERT_TRUE(q.ExecSQL(QStringLiteral("insert into TBPerson (Name, Type, Note) values (?, ?, ?)"),
                              {name, type, note.isNull() ? SqlValue() : SqlValue(note)}));
    }
    // The select has to name its column v. No row gives an empty text. Whatever q had open before
    // is closed, so call this when its rows are no longer needed.
    QString value(const QString &sql, const SqlParams &params = {})
    {
        return q.GetSQLValue(sql, QStringLiteral("v"), params);
    }

    // Must stand before q, which takes the address of its connection; members are built in this
    // order and destroyed in reverse.
    ScratchDb db{Schema};
    TBaseQuery q{&db.connect};
};

// ---- failures ----

struct FailureCase {
    // Becomes part of the test's name, where gtest accepts letters, digits and underscores but no
    // spaces; the readable form is in what.
    const char *name;
    const char *what;
    // True runs the statement through OpenSQL, false through ExecSQL.
    bool select;
    const char *sql;
};

class FailedStatementTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailedStatementTest, AnswersFalseLogsOneRecordWithoutTheValuesAndShowsNothing)
{
    const FailureCase &c = GetParam();
    RecordingUserInterface ui;
    ScratchDb db(Schema);
    TBaseQuery q(&db.connect);
    // Takes id 1, which the Constraint case then tries to insert again.
    ASSERT_TRUE(q.ExecSQL(QStringLiteral("insert into TBPerson (ID, Name) values (1, 'x')")));
    // Bound to every case's statement. The log must show the statement with its placeholders but
    // not this value, which could be a user's password.
    const QString secret = QStringLiteral("密码Pw#4711");
    const QString sql = QString::fromUtf8(c.sql);

    const bool ok = c.select ? q.OpenSQL(sql, {secret}) : q.ExecSQL(sql, {secret});

    EXPECT_FALSE(ok) << c.what;
    EXPECT_EQ(db.LogRecords(), 1) << c.what;
    const QString log = db.Log();
    EXPECT_TRUE(log.contains(QStringLiteral("错误对象：ESqlError"))) << c.what;
    EXPECT_TRUE(log.contains(QStringLiteral("调试信息：") + sql)) << log.toStdString();
    EXPECT_FALSE(log.contains(secret)) << c.what;
    EXPECT_TRUE(ui.boxes.empty()) << c.what;
    EXPECT_FALSE(q.Active());
}

// Every case gets exactly one value. TooFewValues asks for ?1 and ?2, so the second is left
// without one. In TwoStatements the part after the semicolon would empty the table, so the whole
// text has to be refused instead of running its first half.
INSTANTIATE_TEST_SUITE_P(
    BaseQuery, FailedStatementTest,
    ::testing::Values(FailureCase{"SyntaxError", "syntax error", false, "insert into TBPerson (Name values (?)"},
                      FailureCase{"Constraint", "constraint", false, "insert into TBPerson (ID, Name) values (1, ?)"},
                      FailureCase{"MissingTable", "missing table", false, "update TBNone set Name = ? where ID = 1"},
                      FailureCase{"MissingColumn", "select on a missing column", true, "select Password from TBPerson where Name = ?"},
                      FailureCase{"TooFewValues", "too few values", false, "delete from TBPerson where ID = 1 and 1 = ?1 and ?2"},
                      FailureCase{"TwoStatements", "two statements", false, "delete from TBPerson where Name = ?; delete from TBPerson"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(BaseQueryTest, AMissingBoundValueIsAFailureToo)
{
    EXPECT_FALSE(q.ExecSQL(QStringLiteral("insert into TBPerson (Name, Type) values (?, ?)"), {QStringLiteral("x")}));
    EXPECT_EQ(db.LogRecords(), 1);
    // The row must not go in with NULL or a default in place of the missing value.
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBPerson")), QStringLiteral("0"));
}

// ---- values ----

TEST_F(BaseQueryTest, TextsThatLookLikeNamesOrHoldQuotesStayTexts)
{
    // Spliced into the text as "Name", the value would be the column itself and match every row.
    addPerson(QStringLiteral("Name"), 0);
    // Spliced into the statement, this note would end it and drop the table. Bound, it comes back
    // letter for letter and the table still counts three rows.
    addPerson(QStringLiteral("He said \"Name\""), 0, QStringLiteral("'; drop table TBPerson; --"));
    addPerson(QStringLiteral("张三"), 0);

    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBPerson where Name = ?"), {QStringLiteral("Name")}),
              QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("select Note as v from TBPerson where Name = ?"),
                    {QStringLiteral("He said \"Name\"")}),
              QStringLiteral("'; drop table TBPerson; --"));
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBPerson")), QStringLiteral("3"));
}

TEST_F(BaseQueryTest, BoundValuesKeepTheirKind)
{
    // Columns without a declared type convert nothing in SQLite, so typeof shows the kind that was
    // really bound.
    ASSERT_TRUE(q.ExecSQL(QStringLiteral("create table T (c, b, r, n, t, d)")));
    // The amount is given by its raw integer and must return as exactly that integer, without
    // passing through a floating-point number. The bool is stored as 1 and the date as the text
    // 2005-05-10.
    ASSERT_TRUE(q.ExecSQL(QStringLiteral("insert into T values (?, ?, ?, ?, ?, ?)"),
                          {Currency::fromRaw(-123456789012LL), true, 0.25, SqlValue(), QStringLiteral("中文"),
                           QDate(2005, 5, 10)}));
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select c, b, r, n, t, d, typeof(c) as tc, typeof(b) as tb from T")));
    EXPECT_EQ(q.FieldByName(QStringLiteral("c"))->AsCurrency(), Currency::fromRaw(-123456789012LL));
    EXPECT_EQ(q.FieldByName(QStringLiteral("tc"))->AsString(), QStringLiteral("integer"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("b"))->AsInteger(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("tb"))->AsString(), QStringLiteral("integer"));
    EXPECT_TRUE(q.FieldByName(QStringLiteral("b"))->AsBoolean());
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("r"))->AsFloat(), 0.25);
    // NULL also reads as an empty text, so IsNull is the way to tell it from a stored "".
    EXPECT_TRUE(q.FieldByName(QStringLiteral("n"))->IsNull());
    EXPECT_EQ(q.FieldByName(QStringLiteral("n"))->AsString(), QString());
    EXPECT_EQ(q.FieldByName(QStringLiteral("t"))->AsString(), QStringLiteral("中文"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("d"))->AsString(), QStringLiteral("2005-05-10"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("d"))->AsDateTime(), DateToDateTime(QDate(2005, 5, 10)));
}

// ---- reading ----

TEST_F(BaseQueryTest, AClosedQueryAnswersMinusOneNoFieldAndDoesNotMove)
{
    // -1 differs from the 0 of an open select without rows. Likewise a closed query answers no
    // field at all, whereas an open one raises for a name it does not have.
    EXPECT_EQ(q.RecordCount(), -1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID")), nullptr);
    q.Next();
    q.Prior();
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.GetRecNo(), 0);
}

TEST_F(BaseQueryTest, RecordCountIsTheRealNumberOfRows)
{
    for (const int rows : {0, 1, 1000}) {
        ASSERT_TRUE(q.ExecSQL(QStringLiteral("delete from TBPerson")));
        // Puts the inserts of one round into a single transaction; otherwise each of the 1000 rows
        // would be committed by itself.
        WriteScope scope(&db.connect);
        for (int i = 0; i < rows; ++i)
            addPerson(QStringLiteral("p%1").arg(i), i % 3);
        ASSERT_TRUE(scope.commit());
        ASSERT_TRUE(q.OpenSQL(QStringLiteral("select * from TBPerson")));
        EXPECT_EQ(q.RecordCount(), rows);
        // Without rows the query stands at its end right after opening, so a loop on Eof runs zero
        // times.
        EXPECT_EQ(q.Eof(), rows == 0);
    }
}

TEST_F(BaseQueryTest, OneShotReadsCloseTheQuery)
{
    addPerson(QStringLiteral("张三"), 2);
    // No person has type 7: the answer is empty, and the query is closed just as after a hit.
    EXPECT_EQ(value(QStringLiteral("select Name as v from TBPerson where Type = ?"), {7}), QString());
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(value(QStringLiteral("select Name as v from TBPerson where Type = ?"), {2}), QStringLiteral("张三"));
    EXPECT_FALSE(q.Active());
    EXPECT_TRUE(q.RecordExists(QStringLiteral("select 1 from TBPerson where Name = ?"), {QStringLiteral("张三")}));
    EXPECT_FALSE(q.RecordExists(QStringLiteral("select 1 from TBPerson where Name = ?"), {QStringLiteral("李四")}));
    EXPECT_FALSE(q.Active());
    // A field the select does not return is a caller's mistake: it raises, and the query is closed.
    EXPECT_THROW(q.GetSQLValue(QStringLiteral("select Name from TBPerson"), QStringLiteral("Note")), ESqlError);
    EXPECT_FALSE(q.Active());
}

// A select read row by row hands over each row's first columns as integers in the select's order,
// holds no rows afterwards, and answers false for a statement that fails.
TEST_F(BaseQueryTest, RowsReadOneByOneGiveTheirIntegersInOrder)
{
    for (const auto &[name, type] : {std::pair{"a", 3}, std::pair{"b", 1}, std::pair{"c", 2}})
        addPerson(QString::fromLatin1(name), type);
    std::vector<std::pair<qint64, qint64>> rows;
    // The 2 asks for the first two columns, so Name is never read as an integer. With Type > 1 and
    // the highest type first, a (type 3, id 1) gives 3 and 10, c (type 2, id 3) gives 2 and 30,
    // and b is left out.
    ASSERT_TRUE(q.ForEachIntegerRow(QStringLiteral("select Type, ID * 10, Name from TBPerson where Type > ? order by Type desc"), {1}, 2,
                                    [&](const qint64 *v) { rows.emplace_back(v[0], v[1]); }));
    const std::vector<std::pair<qint64, qint64>> expected{{3, 10}, {2, 30}};
    EXPECT_EQ(rows, expected);
    EXPECT_FALSE(q.Active());
    EXPECT_FALSE(q.ForEachIntegerRow(QStringLiteral("select Type from TBNoSuchTable"), {}, 1, [](const qint64 *) {}));

    // With their texts: NULL reads as "".
    std::vector<std::pair<qint64, QString>> named;
    // Now in ascending order: c comes first, its name turned into NULL by the iif, then a.
    ASSERT_TRUE(q.ForEachRow(QStringLiteral("select Type, iif(Type=2, null, Name) from TBPerson where Type > ? order by Type"), {1},
                             [&](const TBaseQuery::TRowValues &r) { named.emplace_back(r.Integer(0), r.Text(1)); }));
    EXPECT_EQ(named, (std::vector<std::pair<qint64, QString>>{{2, QString()}, {3, QStringLiteral("a")}}));
    EXPECT_FALSE(q.Active());
    EXPECT_FALSE(q.ForEachRow(QStringLiteral("select Type from TBNoSuchTable"), {}, [](const TBaseQuery::TRowValues &) {}));
    // Dates as stored, with a time, and no date.
    std::vector<QDate> dates;
    // 2024 is a leap year, so February 29 is a date but February 30 is not; the latter reads as an
    // invalid QDate, the same as NULL. A time after the date is cut off.
    ASSERT_TRUE(q.ForEachRow(QStringLiteral("select '2024-02-29', '2024-03-01 10:30:00', '2024-02-30', null"), {},
                             [&](const TBaseQuery::TRowValues &r) {
                                 for (int c = 0; c < r.Count(); ++c)
                                     dates.push_back(r.Date(c));
                             }));
    EXPECT_EQ(dates, (std::vector<QDate>{QDate(2024, 2, 29), QDate(2024, 3, 1), QDate(), QDate()}));
}

TEST_F(BaseQueryTest, CursorWalksTheRowsAndFieldsAreFoundWithoutRegardToCase)
{
    for (const char *name : {"a", "b", "c"})
        addPerson(QString::fromLatin1(name), 0);
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select ID, Name from TBPerson order by ID")));
    EXPECT_TRUE(q.Bof());
    EXPECT_EQ(q.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("a"));
    q.Next();
    q.Next();
    // Record numbers count from 1. Standing on the last row is not yet Eof; it takes one more
    // Next, and even then the last row's fields stay readable.
    EXPECT_EQ(q.GetRecNo(), 3);
    EXPECT_FALSE(q.Eof());
    q.Next();
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("c"));
    q.First();
    // Prior on the first row sets Bof without moving: the record number stays 1.
    q.Prior();
    EXPECT_TRUE(q.Bof());
    EXPECT_EQ(q.GetRecNo(), 1);
    q.SetRecNo(2);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("b"));
    q.Last();
    EXPECT_EQ(q.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("c"));
    EXPECT_THROW(q.FieldByName(QStringLiteral("Password")), ESqlError);
}

TEST_F(BaseQueryTest, LocateAndFilterWorkOnTheRowsInMemory)
{
    addPerson(QStringLiteral("Alice"), 0);
    addPerson(QStringLiteral("Bob"), 1);
    addPerson(QStringLiteral("Bobby"), 2);
    addPerson(QStringLiteral("Carol"), 1);
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select * from TBPerson order by ID")));

    // Field names are separated by semicolons and pair up with the values in order. Bob has type 1
    // too, but only Carol matches both, which is row 4.
    EXPECT_TRUE(q.Locate(QStringLiteral("Type;Name"), {1, QStringLiteral("Carol")}));
    EXPECT_EQ(q.GetRecNo(), 4);
    // Letter case counts by default although the column is declared nocase, because the search
    // runs in memory. A failed search leaves the cursor where it was.
    EXPECT_FALSE(q.Locate(QStringLiteral("Name"), {QStringLiteral("bob")}));
    EXPECT_EQ(q.GetRecNo(), 4);
    EXPECT_TRUE(q.Locate(QStringLiteral("Name"), {QStringLiteral("bob")}, loCaseInsensitive));
    EXPECT_EQ(q.GetRecNo(), 2);
    // A partial key matches the start of the text: "Bobb" passes over Bob and finds Bobby.
    EXPECT_TRUE(q.Locate(QStringLiteral("name"), {QStringLiteral("Bobb")}, loPartialKey));
    EXPECT_EQ(q.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Bobby"));

    // The filter gets the row set and a row number and takes effect with SetFiltered. Keeping type
    // 1 leaves Bob and Carol and moves the cursor off the hidden Bobby to Bob. Locate does not see
    // hidden rows either, so Alice is not found until the filter is off.
    q.SetFilter([](const TRowSet &rows, int row) { return rows.RawValue(row, rows.IndexOf(QStringLiteral("type"))) == 1; });
    q.SetFiltered(true);
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Bob"));
    q.Next();
    EXPECT_EQ(q.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Carol"));
    EXPECT_FALSE(q.Locate(QStringLiteral("Name"), {QStringLiteral("Alice")}));
    q.SetFiltered(false);
    EXPECT_EQ(q.RecordCount(), 4);
}

// ---- editing ----

TEST_F(BaseQueryTest, PostWritesTheEditedRowByItsKeyAndAnAppendedOneWithItsNewId)
{
    addPerson(QStringLiteral("张三"), 0);
    addPerson(QStringLiteral("张三"), 1); // same name: only the key tells them apart
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select ID, Name, Type from TBPerson order by ID")));
    // SetValue needs a row in editing: without Edit or Append before it, it raises.
    q.Edit();
    q.FieldByName(QStringLiteral("name"))->SetValue(QStringLiteral("李四"));
    ASSERT_TRUE(q.Post());

    q.Append();
    q.FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("王五"));
    ASSERT_TRUE(q.Post());
    // The appended row learns its id from the insert and joins the open rows without a new select.
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Type"))->AsInteger(), 0); // the column's default, read back
    EXPECT_EQ(q.RecordCount(), 3);

    // The inner select fixes the order in which group_concat joins the names. The second 张三 must
    // still be there, since an update by name would have changed it as well.
    EXPECT_EQ(value(QStringLiteral("select group_concat(Name, ',') as v from (select Name from TBPerson order by ID)")),
              QStringLiteral("李四,张三,王五"));
}

TEST_F(BaseQueryTest, CancelDropsTheEditAndTheAppendedRow)
{
    addPerson(QStringLiteral("张三"), 0);
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select * from TBPerson")));
    q.Edit();
    q.FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("李四"));
    q.Cancel();
    EXPECT_EQ(q.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("张三"));
    // Cancelling an append takes the new row out again, so one row remains.
    q.Append();
    q.Cancel();
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_THROW(q.FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("x")), Exception);
    EXPECT_EQ(value(QStringLiteral("select Name as v from TBPerson")), QStringLiteral("张三"));
}

// Rows of one text hold it once: an edit of one row's copy leaves the other rows' as they were.
TEST_F(BaseQueryTest, RowsOfOneTextKeepTheirOwnValuesThroughAnEdit)
{
    addPerson(QStringLiteral("张三"), 0, QStringLiteral("同学"));
    addPerson(QStringLiteral("李四"), 0, QStringLiteral("同学"));
    // An empty note, not NULL. It explains the comma at the end of the expected list below:
    // group_concat would skip a NULL without a trace.
    addPerson(QStringLiteral("王五"), 1, QStringLiteral(""));
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select ID, Name, Note from TBPerson order by ID")));
    q.Edit();
    q.FieldByName(QStringLiteral("Note"))->SetValue(QStringLiteral("同事"));
    ASSERT_TRUE(q.Post());
    q.Next();
    EXPECT_EQ(q.FieldByName(QStringLiteral("Note"))->AsString(), QStringLiteral("同学"));
    q.Next();
    EXPECT_TRUE(q.FieldByName(QStringLiteral("Note"))->AsString().isEmpty());
    EXPECT_FALSE(q.FieldByName(QStringLiteral("Note"))->IsNull());
    EXPECT_EQ(value(QStringLiteral("select group_concat(Note, ',') as v from (select Note from TBPerson order by ID)")),
              QStringLiteral("同事,同学,"));
}

// Texts come back as the book holds them however often they repeat: names that recur among more
// than the last few rows, and notes that are new on almost every row.
TEST_F(BaseQueryTest, RepeatedAndDistinctTextsReadBackAsStored)
{
    // Stepping by 7 through 8 names visits them all, and a name returns after 8 rows. Every fifth
    // note is the same text, 200 of the 1000, while the other 800 are all different.
    const QStringList names = {"甲", "乙", "丙", "丁", "戊", "己", "", "甲乙"};
    {
        WriteScope scope(&db.connect);
        for (int i = 0; i < 1000; ++i)
            addPerson(names[(i * 7) % names.size()], i, i % 5 == 0 ? QStringLiteral("同学") : QStringLiteral("第%1位").arg(i));
        ASSERT_TRUE(scope.commit());
    }
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select Name, Type, Note from TBPerson order by ID")));
    int i = 0;
    for (; !q.Eof(); q.Next(), ++i) {
        ASSERT_EQ(q.FieldByName(QStringLiteral("Name"))->AsString(), names[(i * 7) % names.size()]) << i;
        ASSERT_EQ(q.FieldByName(QStringLiteral("Note"))->AsString(),
                  i % 5 == 0 ? QStringLiteral("同学") : QStringLiteral("第%1位").arg(i))
            << i;
    }
    // Guards against a walk that ends early, which would otherwise pass with fewer rows compared.
    EXPECT_EQ(i, 1000);
}

TEST_F(BaseQueryTest, ARowSelectedWithoutItsKeyIsFoundByItsFormerValues)
{
    // Walking a column's values and rewriting each through the open query, as the upgrade does.
    addPerson(QStringLiteral(" 张三 "), 0);
    addPerson(QStringLiteral("李四"), 0);
    addPerson(QStringLiteral(" 张三 "), 1);
    // The select leaves out ID, and both rows it finds hold the same text, so Post has nothing but
    // the former value to go by.
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select Name from TBPerson where Name like ' %' or Name like '% '")));
    ASSERT_EQ(q.RecordCount(), 2);
    for (; !q.Eof(); q.Next()) {
        q.Edit();
        // The new text no longer matches the where clause, yet the loop still reaches the second
        // row because it walks the rows read at opening.
        q.FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("_张三_"));
        ASSERT_TRUE(q.Post());
    }
    EXPECT_EQ(value(QStringLiteral("select group_concat(Name, ',') as v from (select Name from TBPerson order by ID)")),
              QStringLiteral("_张三_,李四,_张三_"));
}

TEST_F(BaseQueryTest, AFailedPostKeepsTheRowInEditingAndIsLogged)
{
    ASSERT_TRUE(q.ExecSQL(QStringLiteral("insert into TBAcct (Name) values ('现金'), ('银行')")));
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select * from TBAcct order by ID")));
    q.Edit();
    q.FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("银行")); // unique
    EXPECT_FALSE(q.Post());
    // The row stays in editing, so the value can be corrected and posted again or given up with
    // Cancel.
    EXPECT_EQ(q.RowSet().State(), TRowSetState::Edit);
    EXPECT_EQ(db.LogRecords(), 1);
    q.Cancel();

    // Rows of two tables have no one table to go back to.
    addPerson(QStringLiteral("x"), 0);
    // A join of both tables: Post cannot tell which one the row belongs to and answers false
    // instead of choosing.
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select a.Name, p.Name as PName from TBAcct a, TBPerson p")));
    q.Edit();
    q.FieldByName(QStringLiteral("PName"))->SetValue(QStringLiteral("y"));
    EXPECT_FALSE(q.Post());
}

// ---- columns ----

TEST_F(BaseQueryTest, AddColumnFindsTheTableInAnyCaseAndASecondAddDoesNothing)
{
    // The types are the program's own words with an optional length. In the database "string|20"
    // becomes TEXT and "Byte" becomes INTEGER.
    ASSERT_TRUE(q.AddColumn(QStringLiteral("tbperson"), QStringLiteral("Password"), QStringLiteral("string|20")));
    ASSERT_TRUE(q.AddColumn(QStringLiteral("TBPERSON"), QStringLiteral("HideFlag"), QStringLiteral("Byte")));
    EXPECT_EQ(value(QStringLiteral("select type as v from pragma_table_info('TBPerson') where name = 'Password'")),
              QStringLiteral("TEXT"));
    EXPECT_EQ(value(QStringLiteral("select type as v from pragma_table_info('TBPerson') where name = 'HideFlag'")),
              QStringLiteral("INTEGER"));

    // Column names ignore case as well, so password is already there: the answer is true, nothing
    // is logged, and the count stays at 6, four from the schema plus the two added above.
    EXPECT_TRUE(q.AddColumn(QStringLiteral("TBPerson"), QStringLiteral("password"), QStringLiteral("string|20")));
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from pragma_table_info('TBPerson')")), QStringLiteral("6"));
    EXPECT_EQ(db.LogRecords(), 0);
}

TEST_F(BaseQueryTest, AlterColumnRebuildsTheTableAsTheProgramMakesItKeepingRowsAndIds)
{
    addPerson(QStringLiteral("张三"), 1, QStringLiteral("甲"));
    addPerson(QStringLiteral("李四"), 2);
    addPerson(QStringLiteral("王五"), 0);
    ASSERT_TRUE(q.ExecSQL(QStringLiteral("delete from TBPerson where ID = 3"))); // id 3 must not come back
    // A trigger of the book's own: never made again by the rebuild.
    ASSERT_TRUE(q.ExecSQL(QStringLiteral("create trigger TBPerson_Audit after update on TBPerson begin "
                                         "update TBAcct set Balance = 0; end")));

    // Connect is not in the test's schema. It appears, together with Icon, because the rebuild
    // uses the program's own definition of the table and then brings the old rows over.
    ASSERT_TRUE(q.AlterColumn(QStringLiteral("tbperson"), QStringLiteral("Connect"), QStringLiteral("String(100)")));

    // ifnull is needed because joining with NULL gives NULL, and group_concat would then leave out
    // the whole person.
    EXPECT_EQ(value(QStringLiteral("select group_concat(ID || ':' || Name || ':' || Type || ':' || ifnull(Note, '-'), ',') as v "
                                   "from (select * from TBPerson order by ID)")),
              QStringLiteral("1:张三:1:甲,2:李四:2:-"));
    EXPECT_EQ(value(QStringLiteral("select type as v from pragma_table_info('TBPerson') where name = 'Connect'")),
              QStringLiteral("TEXT"));
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from pragma_table_info('TBPerson') where name = 'Icon'")),
              QStringLiteral("1"));
    // The schema's index goes with the old table just as the trigger does; neither is carried over
    // to the new one.
    EXPECT_FALSE(q.RecordExists(QStringLiteral("select 1 from sqlite_master where name in ('IX_Person_Type', 'TBPerson_Audit')")));
    ASSERT_TRUE(q.ExecSQL(QStringLiteral("insert into TBPerson (Name) values ('赵六')")));
    // The highest id left is 2, so a counter starting afresh would hand out 3, the id of the
    // deleted person. Getting 4 shows that the rebuild carried the counter over.
    EXPECT_EQ(value(QStringLiteral("select ID as v from TBPerson where Name = '赵六'")), QStringLiteral("4"));
    // The name used while rebuilding must not stay behind in the database.
    EXPECT_FALSE(db.connect.TableExists(QStringLiteral("TBPerson_rebuild")));

    // A table the program does not know is not rebuilt; inside a write nothing is.
    EXPECT_FALSE(q.AlterColumn(QStringLiteral("TBAcct"), QStringLiteral("Name"), QStringLiteral("String(50)")));
    // From here a write is open on the connection, and the rebuild is refused although TBPerson is
    // a table it knows.
    WriteScope scope(&db.connect);
    EXPECT_FALSE(q.AlterColumn(QStringLiteral("TBPerson"), QStringLiteral("Name"), QStringLiteral("String(40)")));
}

} // namespace
