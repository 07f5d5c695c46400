/*
 * Tests what TBaseObject gives to a stored entity, using a small diary note as the example. Save
 * and Delete go through SaveRow and DeleteRow, and ChangeCount tells how many writes took effect.
 * Objects and queries made without a connection work on the one of the fixture's ScratchDb. The
 * last test covers who owns the query of a TBaseListQ.
 */
#include <gtest/gtest.h>

#include "store/BaseObject.h"
#include "store/WriteScope.h"
#include "support/ScratchDb.h"

namespace {

// The not null on Title gives the tests a save that fails, and autoincrement keeps a deleted id
// from being used again.
const char *Schema = "create table TBDiary (ID integer primary key autoincrement, Title text not null, Body text);";

// A stored entity as the business classes write them.
class TDiaryNote : public TBaseObject
{
public:
    bool Load(int id) override
    {
        // Eof is asked only after a select that worked, so Loaded means that a row was really
        // found.
        Loaded = Query().OpenSQL(QStringLiteral("select * from TBDiary where ID = ?"), {id}) && !Query().Eof();
        if (Loaded) {
            // Filled in only for a found row: after a failed Load the note still has its former ID
            // and Title.
            ID = id;
            Title = Query().FieldByName(QStringLiteral("Title"))->AsString();
        }
        Query().Close();
        return Loaded;
    }
    bool Save() override
    {
        // A null QString goes in as NULL, which the column refuses; an empty but non-null title
        // would be stored as "".
        return SaveRow(QStringLiteral("TBDiary"),
                       {{QStringLiteral("Title"), Title.isNull() ? SqlValue() : SqlValue(Title)}});
    }
    void Clear() override
    {
        TBaseObject::Clear();
        Title.clear();
    }
    bool Delete() override { return DeleteRow(QStringLiteral("TBDiary")); }

    QString Title;
};

class BaseObjectTest : public ::testing::Test
{
protected:
    int count()
    {
        TLbQuery q;
        return q.GetSQLValue(QStringLiteral("select count(*) as n from TBDiary"), QStringLiteral("n")).toInt();
    }

    // gtest builds a new fixture for each test, so every test starts with an empty table and a
    // fresh id counter.
    ScratchDb db{Schema};
};

TEST_F(BaseObjectTest, SaveInsertsWithTheNewIdThenUpdatesAndEachWriteIsAChange)
{
    // Uses up id 1 and empties the table again. The note must then get 2, where a guess from the
    // remaining rows would give 1.
    ASSERT_TRUE(TLbQuery().ExecSQL(QStringLiteral("insert into TBDiary (Title) values ('x')")));
    ASSERT_TRUE(TLbQuery().ExecSQL(QStringLiteral("delete from TBDiary")));
    const int32_t before = ChangeCount();
    TDiaryNote note;
    note.Title = QStringLiteral("元旦");
    ASSERT_TRUE(note.Save());
    EXPECT_EQ(note.ID, 2); // from the insert itself; id 1 is never handed out again
    note.Title = QStringLiteral("春节");
    ASSERT_TRUE(note.Save());
    EXPECT_EQ(note.ID, 2);
    EXPECT_EQ(ChangeCount(), before + 2);

    TDiaryNote loaded;
    ASSERT_TRUE(loaded.Load(2));
    EXPECT_TRUE(loaded.Loaded);
    EXPECT_EQ(loaded.Title, QStringLiteral("春节"));
    EXPECT_FALSE(loaded.Load(99));
    EXPECT_FALSE(loaded.Loaded);
}

TEST_F(BaseObjectTest, AFailedSaveChangesNothing)
{
    const int32_t before = ChangeCount();
    TDiaryNote note; // no title: the column refuses NULL
    EXPECT_FALSE(note.Save());
    EXPECT_EQ(note.ID, 0);
    EXPECT_EQ(ChangeCount(), before);
    EXPECT_EQ(count(), 0);
}

TEST_F(BaseObjectTest, ASaveInsideAWriteThatRollsBackIsNoChange)
{
    const int32_t before = ChangeCount();
    {
        WriteScope outer;
        TDiaryNote note;
        note.Title = QStringLiteral("元旦");
        EXPECT_TRUE(note.Save());
        EXPECT_EQ(ChangeCount(), before); // waits for the outermost commit
        // Marks the write as failed; the rollback is complete once the scope ends at the brace
        // below.
        outer.fail();
    }
    EXPECT_EQ(ChangeCount(), before);
    EXPECT_EQ(count(), 0);
}

TEST_F(BaseObjectTest, DeleteAnswersWhetherARowWentAndClearForgetsTheId)
{
    TDiaryNote note;
    note.Title = QStringLiteral("元旦");
    ASSERT_TRUE(note.Save());
    // Taken after the save, so the difference counts deletes alone. The second Delete finds no row
    // and adds nothing.
    const int32_t before = ChangeCount();
    EXPECT_TRUE(note.Delete());
    EXPECT_FALSE(note.Delete());
    EXPECT_EQ(ChangeCount(), before + 1);
    EXPECT_EQ(count(), 0);
    note.Clear();
    EXPECT_EQ(note.ID, 0);
    EXPECT_TRUE(note.Title.isEmpty());
}

TEST_F(BaseObjectTest, AListQueryBindsAGivenQueryToTheSharedConnectionAndLeavesItToItsOwner)
{
    // A second connection, so that the move to the shared one can be seen at the end. The inner
    // block ends the list first: formQuery must still be usable afterwards.
    TDBConnect other;
    TBaseQuery formQuery(&other);
    {
        TBaseListQ list(&formQuery);
        EXPECT_FALSE(list.OwnsQuery());
        EXPECT_EQ(&list.Query(), &formQuery);
    }
    EXPECT_EQ(formQuery.GetConnect(), &db.connect);
    EXPECT_TRUE(formQuery.OpenSQL(QStringLiteral("select * from TBDiary")));

    TBaseListQ own;
    EXPECT_TRUE(own.OwnsQuery());
    EXPECT_EQ(own.Query().GetConnect(), &db.connect);
}

} // namespace
