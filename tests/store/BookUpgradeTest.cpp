/*
 * Builds account books of older structures, opens them, and checks what opening did to their
 * tables, indexes and stored version. The fixture tests shape a file through olderBook, make it
 * the current book with open, and read single results back through the settings connection. Where
 * a book is opened a second time, its file must stay the same byte for byte. The last test needs
 * no book and calls two text helpers directly.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <sqlite3.h>

#include "store/BaseQuery.h"
#include "store/BookUpgrade.h"
#include "store/Exception.h"
#include "support/BookFixture.h"

namespace {

class BookUpgradeTest : public ::testing::Test, public BookFixture
{
protected:
    // A book of an older structure: the template with the given statements run on it.
    QString olderBook(const QString &version, const QStringList &statements)
    {
        const QString file = createBook(QStringLiteral("旧账簿"));
        // Connection and query are locals, so both are gone, the query first, before the caller
        // receives the path and opens the book itself.
        TDBConnect c;
        c.SetDBFile(file);
        c.Open();
        TBaseQuery q(&c);
        for (const QString &sql : statements)
            EXPECT_TRUE(q.ExecSQL(sql)) << sql.toStdString();
        // Both version columns get the same text, so the book counts as this version whichever of
        // the two is read.
        q.ExecSQL(QStringLiteral("update TBSystem set NameValue=?, SysValue=? where ID=0"), {version, version});
        return file;
    }
    void open(const QString &file)
    {
        QString hash;
        // The hash goes from the first call into the second, so the order matters. A failed ASSERT
        // leaves only this helper; the calling test still runs on.
        ASSERT_EQ(book.CanOpenBook(file, hash), 0);
        ASSERT_EQ(book.OpenBook(file, hash), 0);
    }
    QString value(const QString &sql)
    {
        TBaseQuery q(&settings.DBConnect());
        return q.OpenSQL(sql) && q.RecordCount() > 0 ? q.Fields(0)->AsString() : QStringLiteral("<none>");
    }
};

} // namespace

TEST_F(BookUpgradeTest, A402BookGainsEveryColumnAndEndsAt404)
{
    // TBPerson is rebuilt from a select that leaves out Icon. A table made this way has no primary
    // key, so the two persons inserted afterwards get a null ID.
    const QString file = olderBook(QStringLiteral("4.02"), {
        QStringLiteral("alter table TBCategory drop column HideFlag"),
        QStringLiteral("alter table TBStdAcct drop column HideFlag"),
        QStringLiteral("alter table TBAcctDetail drop column Note"),
        QStringLiteral("create table OldPerson as select ID, Name, Type, Connect, Address, Birth, Sex from TBPerson"),
        QStringLiteral("drop table TBPerson"),
        QStringLiteral("alter table OldPerson rename to TBPerson"),
        QStringLiteral("alter table TBStdAcct drop column WriteOff"),
        QStringLiteral("alter table TBDepositAcct drop column RemindFlag"),
        QStringLiteral("insert into TBPerson (Name, Type) values (' 张三 ', 0)"),
        QStringLiteral("insert into TBPerson (Name, Type) values ('张 三', 2)"),
    });
    open(file);
    TDBConnect &c = settings.DBConnect();
    // These are the columns the statements above took away. The first entry spells out std::pair
    // to give the list its element type; the other braces convert to it.
    for (const auto &[table, column] : {std::pair{"TBCategory", "HideFlag"}, {"TBStdAcct", "HideFlag"},
                                        {"TBAcctDetail", "Note"}, {"TBPerson", "Icon"},
                                        {"TBStdAcct", "WriteOff"}, {"TBDepositAcct", "RemindFlag"}})
        EXPECT_TRUE(c.FieldExists(QLatin1String(table), QLatin1String(column))) << table << "." << column;
    EXPECT_EQ(value(QStringLiteral("select SysValue from TBSystem where ID=0")), QStringLiteral("4.04"));
    EXPECT_EQ(book.GetBookVersion(), QStringLiteral("4.04"));
    EXPECT_EQ(value(QStringLiteral("select HideFlag from TBCategory where ID=6")), QStringLiteral("1"));
    // Name and Icon are matched in one condition, so both must be right in the same row: ' 张三 ' of
    // Type 0 ends with Icon -1, '张 三' of Type 2 keeps its inner blank and ends with Icon 0.
    EXPECT_EQ(value(QStringLiteral("select count(*) from TBPerson where Name='_张三_' and Icon=-1")), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from TBPerson where Name='张 三' and Icon=0")), QStringLiteral("1"));
}

TEST_F(BookUpgradeTest, A406BookGetsItsReconciliationCategoriesAndEndsAt41)
{
    // Both rows start with values that differ from the expected ones, so a match shows that
    // opening rewrote them: for ID 6, CType goes from 4 to 1 and Freq from 5 to 0.
    const QString file = olderBook(QStringLiteral("4.06"), {
        QStringLiteral("update TBCategory set CName='旧名', CType=4, Freq=5 where ID in (6, 7)"),
    });
    open(file);
    EXPECT_EQ(value(QStringLiteral("select CName || '/' || CType || '/' || Freq from TBCategory where ID=6")), QStringLiteral("对账收入/1/0"));
    EXPECT_EQ(value(QStringLiteral("select CName || '/' || CType from TBCategory where ID=7")), QStringLiteral("对账支出/2"));
    EXPECT_EQ(book.GetBookVersion(), QStringLiteral("4.1"));
    book.CloseBook();
    // The bytes are taken while the book is closed, after the first upgrade, so any write by the
    // second opening shows up as a difference.
    const QByteArray once = TempRoot::readBytes(file);
    open(file);
    book.CloseBook();
    EXPECT_EQ(TempRoot::readBytes(file), once);
}

TEST_F(BookUpgradeTest, FixedDepositsLoseTheirCashAccountOnlyUpTo405)
{
    // Account 2 has AcctType 5 and points to account 1. Opened as 4.05 its cAcct becomes 0; opened
    // as 4.1 it stays 1.
    for (const auto &[version, reset] : {std::pair{"4.05", true}, {"4.1", false}}) {
        const QString file = olderBook(QLatin1String(version), {
            QStringLiteral("delete from TBStdAcct"),
            QStringLiteral("insert into TBStdAcct (ID, Name, AcctType, cAcct) values (1, '现金', 1, 0), (2, '定期', 5, 1)"),
        });
        open(file);
        EXPECT_EQ(value(QStringLiteral("select cAcct from TBStdAcct where ID=2")), reset ? QStringLiteral("0") : QStringLiteral("1")) << version;
        book.CloseBook();
    }
}

TEST_F(BookUpgradeTest, TheStatementLinesGetTheIndexesOfThisReleaseOnce)
{
    const auto columns = [this](const char *index) {
        return value(QStringLiteral("select group_concat(name) from (select name from pragma_index_info('%1') order by seqno)")
                         .arg(QLatin1String(index)));
    };
    // An index the book lacks, and one it holds with other columns.
    const QString file = olderBook(QStringLiteral("4.1"), {
        QStringLiteral("drop index TBStatement_DateLines"),
        QStringLiteral("drop index TBStatement_AcctDate"),
        QStringLiteral("create index TBStatement_AcctDate on TBStatement (AcctID)"),
    });
    open(file);
    EXPECT_EQ(columns("TBStatement_DateLines"), QStringLiteral("TransDate,TransID,AcctID,TransObjectID,CategoryID,Amount"));
    // This index existed by name but covered AcctID alone, so creating only missing names would
    // not be enough. The book already says 4.1, so the repair cannot depend on an older version.
    EXPECT_EQ(columns("TBStatement_AcctDate"), QStringLiteral("AcctID,TransDate,TransID,TransObjectID,Amount"));
    book.CloseBook();
    // Opened again, the book is left as it is.
    const QByteArray once = TempRoot::readBytes(file);
    open(file);
    book.CloseBook();
    EXPECT_EQ(TempRoot::readBytes(file), once);
}

TEST_F(BookUpgradeTest, ACrafted402BookLeavesTheCommonDatabaseAsItWas)
{
    const QString file = olderBook(QStringLiteral("4.02"), {});
    // The stored text of a trigger is not the one it was made with: run again, it would become a
    // temporary trigger that empties the common database's rates at the next version write.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // The trigger is made first because the update needs its row in sqlite_master, and that table
    // accepts writes only while writable_schema is on.
    ASSERT_EQ(sqlite3_exec(db, "create trigger TBSystem_Mark after update on TBSystem begin select 1; end;"
                               "PRAGMA writable_schema=ON;"
                               "update sqlite_master set sql='CREATE TEMP TRIGGER TBSystem_Mark AFTER UPDATE ON TBSystem "
                               "BEGIN DELETE FROM HbRate; DELETE FROM TbTransFee; END' where name='TBSystem_Mark';"
                               "PRAGMA writable_schema=OFF;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const QString common = settings.GetDataPath() + QStringLiteral("lblink.mdb");
    const QByteArray before = QCryptographicHash::hash(TempRoot::readBytes(common), QCryptographicHash::Sha256);
    // Without rates in the table, emptying it would change nothing and the comparison at the end
    // would prove little.
    ASSERT_NE(value(QStringLiteral("select count(*) from common.HbRate")), QStringLiteral("0"));

    open(file);
    EXPECT_EQ(book.GetBookVersion(), QStringLiteral("4.04"));
    // Temporary objects belong to the connection, so this is asked while the book is still open.
    EXPECT_EQ(value(QStringLiteral("select count(*) from temp.sqlite_master")), QStringLiteral("0"));
    book.CloseBook();
    EXPECT_EQ(QCryptographicHash::hash(TempRoot::readBytes(common), QCryptographicHash::Sha256).toHex(), before.toHex());
}

TEST(BookUpgradeText, EdgeBlanksBecomeUnderscoresAndVersionsAreNumbers)
{
    EXPECT_EQ(BlanksToUnderscores(QStringLiteral(" 张三 ")), QStringLiteral("_张三_"));
    // Each edge blank becomes its own underscore, so two blanks give two.
    EXPECT_EQ(BlanksToUnderscores(QStringLiteral("  x")), QStringLiteral("__x"));
    EXPECT_EQ(BlanksToUnderscores(QStringLiteral("张 三")), QStringLiteral("张 三"));
    EXPECT_EQ(BookVersionX10000(QStringLiteral("4.05")), 40500);
    // The version is read as a decimal number: 4.1 gives 41000 and so ranks above 4.06, which
    // would be 40600.
    EXPECT_EQ(BookVersionX10000(QStringLiteral("4.1")), 41000);
    EXPECT_THROW(BookVersionX10000(QStringLiteral("x")), Exception);
}
