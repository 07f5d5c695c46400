/*
 * Runs TDBConnect against real SQLite files in a temporary folder, covering the choice and opening
 * of a book, what each opening sets up, name lookups and compaction. Apart from the two cases that
 * begin with a bare TempRoot, each case starts from a ScratchDb, whose connection is already open,
 * and its SQL goes through a TBaseQuery bound to that connection. Several cases close and reopen
 * on purpose, because SQLite keeps such settings per handle and a new handle starts without them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include "store/BaseQuery.h"
#include "store/DBConnect.h"
#include "store/Exception.h"
#include "store/WriteScope.h"
#include "support/ScratchDb.h"

namespace {

const char *PersonSchema = "create table TBPerson (ID integer primary key autoincrement, Name text collate nocase,"
                           " Type integer not null default 0, Note text);";

// Runs fn and hands back the message of the Exception it throws, derived classes included. If
// nothing is thrown the result is a null QString, which equals an empty text, so a case that
// expects a wording still fails. Other exception types pass through to the test framework.
template <typename Fn>
QString raisedMessage(Fn fn)
{
    try {
        fn();
    } catch (const Exception &e) {
        return e.message();
    }
    return QString();
}

// Compaction works in the book's own folder under one fixed name, so two books in the same folder
// would share this path.
QString scratchOf(const QString &book)
{
    return QFileInfo(book).absolutePath() + QStringLiteral("/") + QLatin1String(TDBConnect::CompactScratchName);
}

// Gives compaction free space to reclaim: 2000 rows with 200-character notes go in, then only IDs
// divisible by ten stay, which leaves 200 rows (10, 20 … 2000) in a fresh table. One scope spans
// both steps, so they are committed together.
void fillAndThin(TBaseQuery &q)
{
    WriteScope scope(q.GetConnect());
    for (int i = 0; i < 2000; ++i)
        q.ExecSQL(QStringLiteral("insert into TBPerson (Name, Note) values (?, ?)"),
                  {QStringLiteral("人%1").arg(i), QString(200, QLatin1Char('x'))});
    q.ExecSQL(QStringLiteral("delete from TBPerson where ID % 10 <> 0"));
    // A fatal assertion returns from this helper only; the calling case carries on.
    ASSERT_TRUE(scope.commit());
}

} // namespace

TEST(DBConnect, OpeningAMissingBookRaisesAndNeverCreatesIt)
{
    TempRoot root;
    const QString missing = root.file(QStringLiteral("nobook.tb1"));
    TDBConnect connect;
    EXPECT_EQ(raisedMessage([&] { connect.SetDBFile(missing); }), QStringLiteral("数据库不存在！"));
    EXPECT_FALSE(QFileInfo::exists(missing));

    // A book that vanishes after it was chosen is reported at opening, not recreated empty.
    const QString vanishing = root.file(QStringLiteral("vanishing.tb1"));
    ScratchDb::CreateFile(vanishing, PersonSchema);
    // The file still exists here, so choosing it succeeds and its loss can only be noticed by
    // Open.
    connect.SetDBFile(vanishing);
    QFile::remove(vanishing);
    EXPECT_EQ(raisedMessage([&] { connect.Open(); }), QStringLiteral("数据库不存在！"));
    EXPECT_FALSE(connect.GetConnected());
    EXPECT_FALSE(QFileInfo::exists(vanishing));
}

TEST(DBConnect, AFileThatIsNoDatabaseFailsAtOpening)
{
    TempRoot root;
    const QString file = root.file(QStringLiteral("text.tb1"));
    TempRoot::writeBytes(file, QByteArray(4096, 'x'));
    TDBConnect connect;
    // Kept outside the expectation: a file that exists is accepted here whatever it holds. SQLite
    // reads a file lazily, so bad content shows up only once its pages are touched.
    connect.SetDBFile(file);
    EXPECT_THROW(connect.Open(), ESqlError);
    EXPECT_FALSE(connect.GetConnected());
}

TEST(DBConnect, AMissingWorkgroupFileRefusesTheConnection)
{
    ScratchDb db(PersonSchema);
    db.connect.Close();
    db.connect.SetWorkgroupFile(db.root.file(QStringLiteral("Program/lb.mdw")));
    EXPECT_EQ(raisedMessage([&] { db.connect.Open(); }), QStringLiteral("请重新安装软件！"));
    // Any content will do, since the file's presence is what lets the opening through. The same
    // connection object must recover from the refusal above.
    TempRoot::writeBytes(db.root.file(QStringLiteral("Program/lb.mdw")), "workgroup");
    EXPECT_NO_THROW(db.connect.Open());
}

TEST(DBConnect, EveryOpeningSetsUpQuotingForeignKeysAndTheGbkCollation)
{
    ScratchDb db(PersonSchema);
    // The first round checks the opening made by ScratchDb, the second a reopening through Close
    // and Open.
    for (int opening = 0; opening < 2; ++opening) {
        TBaseQuery q(&db.connect);
        // A double-quoted word is a name only: an unknown one is an error, never a string.
        EXPECT_FALSE(q.OpenSQL(QStringLiteral("select \"NoSuchColumn\" from TBPerson")));
        EXPECT_EQ(q.GetSQLValue(QStringLiteral("PRAGMA foreign_keys"), QStringLiteral("foreign_keys")),
                  QStringLiteral("1"));
        // GBK byte order (阿 B0A2 before 中 D6D0, unlike their code points), ASCII case folded.
        ASSERT_TRUE(q.OpenSQL(QStringLiteral("select column1 as v from (values (?), (?), (?), (?)) "
                                             "order by v collate GBK"),
                              {QStringLiteral("中"), QStringLiteral("b"), QStringLiteral("阿"), QStringLiteral("A")}));
        QStringList order;
        for (; !q.Eof(); q.Next())
            order << q.FieldByName(QStringLiteral("v"))->AsString();
        EXPECT_EQ(order, (QStringList{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("阿"),
                                      QStringLiteral("中")}));
        // The order above puts A (0x41) before b (0x62) even without folding, so it is this
        // comparison that proves the case folding.
        EXPECT_EQ(q.GetSQLValue(QStringLiteral("select ? = ? collate GBK as same"), QStringLiteral("same"),
                                {QStringLiteral("abc"), QStringLiteral("ABC")}),
                  QStringLiteral("1"));
        db.connect.Close();
        db.connect.Open();
    }
}

// A connection is used by the thread that opened it only, so it goes without the engine's mutex.
TEST(DBConnect, AConnectionHasNoMutexOfItsOwn)
{
    ScratchDb db(PersonSchema);
    ASSERT_TRUE(db.connect.GetConnected());
    // SQLite returns null here unless the handle is in serialized mode. Two threads using this
    // handle at once would therefore have no lock between them.
    EXPECT_EQ(sqlite3_db_mutex(db.connect.Handle()), nullptr);
}

TEST(DBConnect, TheCommonDatabaseIsAttachedAtEveryOpening)
{
    ScratchDb db(PersonSchema);
    const QString common = db.root.file(QStringLiteral("Data/lblink.mdb"));
    // SQLite can create a missing database file but not the folder above it.
    QDir().mkpath(QFileInfo(common).absolutePath());
    ScratchDb::CreateFile(common, "create table HbRate (ID integer primary key, Rate integer);"
                                  "insert into HbRate (Rate) values (225);");
    db.connect.SetCommonDBFile(common);
    TBaseQuery q(&db.connect);
    // HbRate is not in the book's schema, and SQLite looks up an unqualified table name in
    // attached databases too, so 225 can only come from the common file. No Close and Open is
    // needed after SetCommonDBFile.
    EXPECT_EQ(q.GetSQLValue(QStringLiteral("select Rate from HbRate"), QStringLiteral("Rate")), QStringLiteral("225"));
    EXPECT_TRUE(db.connect.FieldExists(QStringLiteral("hbrate"), QStringLiteral("RATE")));

    db.connect.Close();
    db.connect.Open();
    // The query object is still usable after the reopening, because it was given the TDBConnect
    // and not a SQLite handle.
    EXPECT_EQ(q.GetSQLValue(QStringLiteral("select Rate from HbRate"), QStringLiteral("Rate")), QStringLiteral("225"));

    // Without its common database the book does not open.
    QFile::remove(common);
    db.connect.Close();
    EXPECT_THROW(db.connect.Open(), EFileError);
    EXPECT_FALSE(db.connect.GetConnected());
    // Attaching a missing path can create an empty database there, so the failed opening must
    // leave no file.
    EXPECT_FALSE(QFileInfo::exists(common));
}

TEST(DBConnect, TableAndFieldLookupsIgnoreCase)
{
    ScratchDb db("create table TBSystem (ID integer primary key, NameValue text, SysValue text);"
                 "create table TBPerson (ID integer primary key autoincrement, Name text);"
                 "insert into TBPerson (Name) values ('x');"); // sqlite_sequence exists now
    QStringList tables;
    EXPECT_TRUE(db.connect.TableExists(QStringLiteral("tbsystem"), &tables));
    // The names come back in their declared spelling and sorted: TBPerson is created second but
    // listed first. SQLite's own sqlite_sequence is left out.
    EXPECT_EQ(tables, (QStringList{QStringLiteral("TBPerson"), QStringLiteral("TBSystem")}));
    EXPECT_FALSE(db.connect.TableExists(QStringLiteral("sqlite_sequence")));
    EXPECT_FALSE(db.connect.TableExists(QStringLiteral("TBNone")));

    QStringList fields;
    EXPECT_TRUE(db.connect.FieldExists(QStringLiteral("tbSYSTEM"), QStringLiteral("sysvalue"), &fields));
    EXPECT_EQ(fields, (QStringList{QStringLiteral("ID"), QStringLiteral("NameValue"), QStringLiteral("SysValue")}));
    EXPECT_FALSE(db.connect.FieldExists(QStringLiteral("TBSystem"), QStringLiteral("Password")));
    // An unknown table gives false, not an exception.
    EXPECT_FALSE(db.connect.FieldExists(QStringLiteral("TBNone"), QStringLiteral("ID")));
}

TEST(DBConnectCompact, KeepsTheDataShrinksTheFileAndLeavesTheConnectionAsFound)
{
    for (const bool open : {true, false}) {
        ScratchDb db(PersonSchema);
        TBaseQuery q(&db.connect);
        fillAndThin(q);
        // The remaining rows are folded into one text, so a single comparison after compaction
        // covers IDs and names together.
        const QString rows = q.GetSQLValue(QStringLiteral("select group_concat(ID || Name, ',') as g from TBPerson"),
                                           QStringLiteral("g"));
        const qint64 before = QFileInfo(db.file).size();
        // A stale scratch file from an earlier run is no obstacle.
        TempRoot::writeBytes(scratchOf(db.file), "stale");
        if (!open)
            db.connect.Close();

        ASSERT_TRUE(db.connect.CompactDB());

        EXPECT_EQ(db.connect.GetConnected(), open);
        EXPECT_LT(QFileInfo(db.file).size(), before);
        EXPECT_FALSE(QFileInfo::exists(scratchOf(db.file)));
        // The round that began closed needs an opening before it can query. This has to follow the
        // state check above, which it would otherwise spoil.
        db.connect.SetConnected(true);
        EXPECT_EQ(q.GetSQLValue(QStringLiteral("select group_concat(ID || Name, ',') as g from TBPerson"),
                                QStringLiteral("g")),
                  rows);
        EXPECT_EQ(q.GetSQLValue(QStringLiteral("PRAGMA integrity_check"), QStringLiteral("integrity_check")),
                  QStringLiteral("ok"));
    }
}

TEST(DBConnectCompact, LeavesTheBookByteIdenticalWhenItCannotRun)
{
    ScratchDb db(PersonSchema);
    TBaseQuery q(&db.connect);
    fillAndThin(q);
    // Both readings of the bytes are taken with the connection closed, so they compare the file at
    // rest.
    db.connect.Close();
    const QByteArray bytes = TempRoot::readBytes(db.file);
    db.connect.Open();

    {
        // The scratch name is taken by something that cannot be removed: the copy cannot be made.
        QDir().mkpath(scratchOf(db.file));
        // With a file inside, the folder cannot be removed as an empty one either.
        TempRoot::writeBytes(scratchOf(db.file) + QStringLiteral("/keep"), "x");
        EXPECT_FALSE(db.connect.CompactDB());
        EXPECT_TRUE(db.connect.GetConnected());
        // The failure is reported by the false result and at least one log record; no exception
        // leaves CompactDB.
        EXPECT_GE(db.LogRecords(), 1);
        // Cleared away so that the next refusal comes from the open write alone.
        QDir(scratchOf(db.file)).removeRecursively();
    }
    {
        // Compaction cannot run inside a write.
        WriteScope scope(&db.connect);
        EXPECT_FALSE(db.connect.CompactDB());
    }
    db.connect.Close();
    EXPECT_EQ(TempRoot::readBytes(db.file), bytes);
}
