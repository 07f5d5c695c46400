/*
 * Checks that the writes of a scope are kept or dropped together, and that work tied to them, the
 * queued cache moves and the change counter, waits for the outermost commit. The first fixture
 * pairs an insert with a move and a counter step, so a test can compare all three after a commit,
 * a rollback or a failure in a nested scope. Scopes on one connection nest, and a failure inside
 * spoils the levels around it. A second fixture checks that one large write refreshes the query
 * planner's statistics while small ones do not add up to it.
 */
#include <gtest/gtest.h>

#include "store/BaseObject.h"
#include "store/BaseQuery.h"
#include "store/WriteScope.h"
#include "support/ScratchDb.h"

namespace {

class WriteScopeTest : public ::testing::Test
{
protected:
    bool insert(const char *name)
    {
        // The name is unique in the table, so inserting it twice is a simple way to make a
        // statement fail.
        return q.ExecSQL(QStringLiteral("insert into TBPerson (Name) values (?)"), {name});
    }
    int rows(TDBConnect &connection)
    {
        // A query of its own leaves q alone and lets the rows be counted through another
        // connection too.
        TBaseQuery reader(&connection);
        return reader.GetSQLValue(QStringLiteral("select count(*) as n from TBPerson"), QStringLiteral("n")).toInt();
    }
    // A write with its cache move and its change, queued in the innermost scope.
    void writeWithMove(WriteScope &scope, const char *name)
    {
        EXPECT_TRUE(insert(name));
        // The lambda keeps this and the bare pointer name until the outermost commit, so callers
        // pass string literals, and the scopes end before the fixture does.
        scope.onCommit([this, name] { moves << QString::fromLatin1(name); });
        IncChangeCount();
    }

    // Must be declared before q, which takes the address of its connection and has to be destroyed
    // first.
    ScratchDb db{"create table TBPerson (ID integer primary key autoincrement, Name text not null unique);"};
    TBaseQuery q{&db.connect};
    QStringList moves;
    // The counter carries over from one test to the next, so tests compare it with this starting
    // value.
    int32_t counterBefore = ChangeCount();
};

TEST_F(WriteScopeTest, CommitKeepsTheWritesThenRunsTheQueuedMovesInOrder)
{
    WriteScope scope(&db.connect);
    writeWithMove(scope, "a");
    writeWithMove(scope, "b");
    EXPECT_TRUE(moves.isEmpty());
    EXPECT_EQ(ChangeCount(), counterBefore);

    EXPECT_TRUE(scope.commit());
    EXPECT_EQ(moves, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(ChangeCount(), counterBefore + 2);
    EXPECT_EQ(rows(db.connect), 2);
    EXPECT_FALSE(db.connect.InWriteScope());
}

TEST_F(WriteScopeTest, LeavingWithoutCommitRollsBackAndDropsTheMoves)
{
    {
        WriteScope scope(&db.connect);
        writeWithMove(scope, "a");
    }
    EXPECT_EQ(rows(db.connect), 0);
    EXPECT_TRUE(moves.isEmpty());
    EXPECT_EQ(ChangeCount(), counterBefore);
    // The connection is free for the next write.
    WriteScope next(&db.connect);
    writeWithMove(next, "b");
    EXPECT_TRUE(next.commit());
    EXPECT_EQ(rows(db.connect), 1);
}

TEST_F(WriteScopeTest, OnlyTheOutermostScopeCommits)
{
    // A second connection to the same file sees committed rows only, which tells a real commit
    // from rows that just the writer can see.
    TDBConnect other;
    other.SetDBFile(db.file);
    other.Open();
    WriteScope outer(&db.connect);
    {
        WriteScope inner(&db.connect);
        writeWithMove(inner, "a");
        // True means that nothing has failed so far; the row is not saved and its move has not
        // run.
        EXPECT_TRUE(inner.commit());
    }
    EXPECT_TRUE(moves.isEmpty());
    EXPECT_EQ(rows(other), 0); // not yet visible to another connection
    EXPECT_TRUE(outer.commit());
    EXPECT_EQ(rows(other), 1);
    EXPECT_EQ(moves, QStringList{QStringLiteral("a")});
}

// How the innermost of three scopes goes wrong.
enum class InnerFailure { FailedStatement, LeftWithoutCommit, Failed };

// GoogleTest appends this to the test name, where blanks and punctuation are not allowed; without
// it the runs would be numbered 0 to 2.
std::string nameOf(const ::testing::TestParamInfo<InnerFailure> &info)
{
    switch (info.param) {
    case InnerFailure::FailedStatement:
        return "FailedStatement";
    case InnerFailure::LeftWithoutCommit:
        return "LeftWithoutCommit";
    case InnerFailure::Failed:
        return "Failed";
    }
    return "";
}

class NestedFailureTest : public WriteScopeTest, public ::testing::WithParamInterface<InnerFailure> {};

TEST_P(NestedFailureTest, AFailureThreeDeepRollsBackEveryLevel)
{
    WriteScope outer(&db.connect);
    writeWithMove(outer, "a");
    {
        WriteScope middle(&db.connect);
        writeWithMove(middle, "b");
        {
            WriteScope inner(&db.connect);
            writeWithMove(inner, "c");
            switch (GetParam()) {
            case InnerFailure::FailedStatement:
                EXPECT_FALSE(insert("a")); // unique name
                // The failed statement alone spoils the scope, without a call to fail().
                EXPECT_FALSE(inner.commit());
                break;
            case InnerFailure::LeftWithoutCommit:
                // Nothing to do here: leaving the block without a commit is the failure.
                break;
            case InnerFailure::Failed:
                inner.fail();
                break;
            }
        }
        // The middle scope did nothing wrong itself; it took over the failure when inner ended.
        EXPECT_TRUE(middle.failed());
        writeWithMove(middle, "d"); // work after the failure is rolled back with the rest
        EXPECT_FALSE(middle.commit());
    }
    EXPECT_FALSE(outer.commit());

    EXPECT_EQ(rows(db.connect), 0);
    EXPECT_TRUE(moves.isEmpty());
    EXPECT_EQ(ChangeCount(), counterBefore);
    EXPECT_FALSE(db.connect.InWriteScope());
    // A refused statement leaves a log record; abandoning a scope or calling fail() does not.
    EXPECT_EQ(db.LogRecords(), GetParam() == InnerFailure::FailedStatement ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(WriteScope, NestedFailureTest,
                         ::testing::Values(InnerFailure::FailedStatement, InnerFailure::LeftWithoutCommit,
                                           InnerFailure::Failed),
                         nameOf);

TEST(WriteScopeWithoutConnection, HasFailedFromTheStart)
{
    TempRoot root;
    // Without a connection nothing can be saved, so commit() must not report success.
    WriteScope scope(nullptr);
    EXPECT_TRUE(scope.failed());
    EXPECT_FALSE(scope.commit());
}

// The book's own structure refusing a write is said with the engine's words; a fault of the input
// (a name given twice) is no such cause, and the next scope starts without the former cause.
TEST_F(WriteScopeTest, AWriteTheBookItselfRefusesHasTheEnginesWordsAsItsCause)
{
    // The trigger stops the name x alone, so a second insert of a gets past it and meets the
    // unique constraint.
    ASSERT_TRUE(q.ExecSQL(QStringLiteral("create trigger NoNames before insert on TBPerson when new.Name = 'x' "
                                         "begin select raise(abort, 'no x here'); end")));
    ASSERT_TRUE(q.ExecSQL(QStringLiteral("create table Kept (Name text)")));
    ASSERT_TRUE(q.ExecSQL(QStringLiteral("create view Shown as select Name from Kept")));
    const struct {
        const char *sql;
        QString cause;
    } cases[] = {
        {"insert into TBPerson (Name) values ('x')", QStringLiteral("账簿拒绝了这次修改，修改没有保存：no x here")},
        {"insert into Shown (Name) values ('y')",
         QStringLiteral("账簿拒绝了这次修改，修改没有保存：cannot modify Shown because it is a view")},
        {"insert into TBPerson (Name) values ('a')", QString()},
    };
    // Written outside any scope so that it stays, and the third case finds the name taken.
    ASSERT_TRUE(insert("a"));
    for (const auto &c : cases) {
        // The last case follows two that had a cause, so its empty cause shows that the former one
        // was cleared.
        WriteScope scope(&db.connect);
        EXPECT_FALSE(q.ExecSQL(QString::fromLatin1(c.sql))) << c.sql;
        EXPECT_FALSE(scope.commit());
        EXPECT_EQ(SaveFailureCause(&db.connect), c.cause) << c.sql;
    }
}

TEST_F(WriteScopeTest, OutsideAScopeTheCounterMovesAtOnce)
{
    IncChangeCount();
    EXPECT_EQ(ChangeCount(), counterBefore + 1);
    SetChangeCount(1);
    EXPECT_EQ(ChangeCount(), 1);
}

} // namespace

namespace {

// A table with two indexes that a query has to choose between.
class StatisticsTest : public ::testing::Test
{
protected:
    // Plans the query that meets both indexes, then writes Rows rows in one write.
    void planThenWrite(int rows)
    {
        ASSERT_TRUE(q.OpenSQL(QStringLiteral("select ID from TBLine where Acct = ? and Kind = ?"), {1, 2}));
        q.Close();
        // A failed ASSERT leaves this helper but not the calling test; the scope then ends without
        // a commit and the rows are rolled back.
        WriteScope scope(&db.connect);
        // Acct takes 7 values and Kind 13, so the two indexes narrow a search to different
        // degrees.
        for (int i = 0; i < rows; ++i)
            ASSERT_TRUE(q.ExecSQL(QStringLiteral("insert into TBLine (Acct, Kind) values (?, ?)"), {i % 7, i % 13}));
        ASSERT_TRUE(scope.commit());
    }
    int statisticsRows()
    {
        // SQLite creates sqlite_stat1 with the first ANALYZE; before that the count below would
        // fail for want of the table.
        if (!q.RecordExists(QStringLiteral("select name from sqlite_master where name = 'sqlite_stat1'")))
            return 0;
        return q.GetSQLValue(QStringLiteral("select count(*) as n from sqlite_stat1 where tbl = 'TBLine'"),
                             QStringLiteral("n"))
            .toInt();
    }

    ScratchDb db{"create table TBLine (ID integer primary key, Acct integer, Kind integer);"
                 "create index TBLine_Acct on TBLine (Acct); create index TBLine_Kind on TBLine (Kind);"};
    TBaseQuery q{&db.connect};
};

} // namespace

TEST_F(StatisticsTest, ALargeWriteBringsTheStatisticsUpToDate)
{
    // Together these two writes reach LargeWriteRows, yet neither does alone: the limit applies to
    // a single write, not to a running total.
    planThenWrite(TDBConnect::LargeWriteRows - 1);
    planThenWrite(1);
    EXPECT_EQ(statisticsRows(), 0); // small writes leave them as they are
    planThenWrite(TDBConnect::LargeWriteRows);
    // ID adds no row, because an integer primary key is the row id itself and has no separate
    // index.
    EXPECT_EQ(statisticsRows(), 2); // one row per index
}
