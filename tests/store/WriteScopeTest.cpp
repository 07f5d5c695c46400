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
        return q.ExecSQL(QStringLiteral("insert into TBPerson (Name) values (?)"), {name});
    }
    int rows(TDBConnect &connection)
    {
        TBaseQuery reader(&connection);
        return reader.GetSQLValue(QStringLiteral("select count(*) as n from TBPerson"), QStringLiteral("n")).toInt();
    }
    // A write with its cache move and its change, queued in the innermost scope.
    void writeWithMove(WriteScope &scope, const char *name)
    {
        EXPECT_TRUE(insert(name));
        scope.onCommit([this, name] { moves << QString::fromLatin1(name); });
        IncChangeCount();
    }

    ScratchDb db{"create table TBPerson (ID integer primary key autoincrement, Name text not null unique);"};
    TBaseQuery q{&db.connect};
    QStringList moves;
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
    TDBConnect other;
    other.SetDBFile(db.file);
    other.Open();
    WriteScope outer(&db.connect);
    {
        WriteScope inner(&db.connect);
        writeWithMove(inner, "a");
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
                EXPECT_FALSE(inner.commit());
                break;
            case InnerFailure::LeftWithoutCommit:
                break;
            case InnerFailure::Failed:
                inner.fail();
                break;
            }
        }
        EXPECT_TRUE(middle.failed());
        writeWithMove(middle, "d"); // work after the failure is rolled back with the rest
        EXPECT_FALSE(middle.commit());
    }
    EXPECT_FALSE(outer.commit());

    EXPECT_EQ(rows(db.connect), 0);
    EXPECT_TRUE(moves.isEmpty());
    EXPECT_EQ(ChangeCount(), counterBefore);
    EXPECT_FALSE(db.connect.InWriteScope());
    EXPECT_EQ(db.LogRecords(), GetParam() == InnerFailure::FailedStatement ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(WriteScope, NestedFailureTest,
                         ::testing::Values(InnerFailure::FailedStatement, InnerFailure::LeftWithoutCommit,
                                           InnerFailure::Failed),
                         nameOf);

TEST(WriteScopeWithoutConnection, HasFailedFromTheStart)
{
    TempRoot root;
    WriteScope scope(nullptr);
    EXPECT_TRUE(scope.failed());
    EXPECT_FALSE(scope.commit());
}

TEST_F(WriteScopeTest, OutsideAScopeTheCounterMovesAtOnce)
{
    IncChangeCount();
    EXPECT_EQ(ChangeCount(), counterBefore + 1);
    SetChangeCount(1);
    EXPECT_EQ(ChangeCount(), 1);
}

} // namespace
