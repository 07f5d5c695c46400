/*
 * Checks how business settings are kept as rows of TBSystem, told apart by ID: 0 for the version,
 * 1 base currency, 2 password hash, 3 current budget, 4 home page. Each test starts on a new book
 * and compares what the setters and getters report with the rows read or changed through plain
 * SQL.
 */
#include <gtest/gtest.h>

#include "store/BaseQuery.h"
#include "store/BusiSetting.h"
#include "store/ChangeCount.h"
#include "support/BookFixture.h"

namespace {

class BusiSettingTest : public ::testing::Test, public BookFixture
{
protected:
    void SetUp() override { openNewBook(); }
    TBusiSetting &s() { return *BusiSetting(); }
    void exec(const QString &sql, const SqlParams &params = {}) { TBaseQuery(&settings.DBConnect()).ExecSQL(sql, params); }
    int rows(int id)
    {
        TBaseQuery q(&settings.DBConnect());
        return q.GetSQLValue(QStringLiteral("select count(*) as N from TBSystem where ID=?"), QStringLiteral("N"), {id}).toInt();
    }
    QString sysValue(int id)
    {
        TBaseQuery q(&settings.DBConnect());
        return q.GetSQLValue(QStringLiteral("select SysValue from TBSystem where ID=?"), QStringLiteral("SysValue"), {id});
    }
};

} // namespace

TEST_F(BusiSettingTest, BaseCurrencyDefaultsToOneAndCountsOneChangeWhenSet)
{
    exec(QStringLiteral("delete from TBSystem where ID=1"));
    // The row was deleted by plain SQL, so the setting is loaded again before its default is
    // checked.
    s().LoadBaseCurrency();
    EXPECT_EQ(s().GetBaseCurrency(), 1);
    EXPECT_EQ(s().BaseCurrencyName(), QStringLiteral("人民币"));
    const int before = ChangeCount();
    ASSERT_TRUE(s().SetBaseCurrency(2));
    EXPECT_EQ(ChangeCount(), before + 1);
    EXPECT_EQ(s().GetBaseCurrency(), 2);
    // SysValue holds just a blank here, so the currency number 2 is not to be looked for in this
    // column.
    EXPECT_EQ(sysValue(1), QStringLiteral(" "));
    // Setting the value already in force succeeds but adds no change to the count.
    EXPECT_TRUE(s().SetBaseCurrency(2));
    EXPECT_EQ(ChangeCount(), before + 1);
}

TEST_F(BusiSettingTest, CurrentBudgetReadsZeroForAnythingButAnIntegerAndIsWrittenInPlace)
{
    // A null pointer stands for no row at all; the other texts are stored as SysValue.
    const std::pair<const char *, int> cases[] = {{nullptr, 0}, {"", 0}, {" ", 0}, {"7", 7}, {"x", 0}};
    for (const auto &[stored, expected] : cases) {
        exec(QStringLiteral("delete from TBSystem where ID=3"));
        if (stored)
            exec(QStringLiteral("insert into TBSystem (ID, NameValue, SysValue) values (3, ' ', ?)"), {QString::fromLatin1(stored)});
        EXPECT_EQ(s().GetCurBudgetID(), expected) << (stored ? stored : "(absent)");
        ASSERT_TRUE(s().SetCurBudgetID(9));
        // One row is left whether the setter found none or had one to overwrite.
        EXPECT_EQ(rows(3), 1);
        EXPECT_EQ(s().GetCurBudgetID(), 9);
    }
}

TEST_F(BusiSettingTest, HomePageOfARegisterIsStoredNegated)
{
    ASSERT_TRUE(s().SetDefaultPage(QStringLiteral("TCashRegisterFm"), 12, true));
    // The sign carries the register flag: 12 with true is stored as -12 and read back as 12 and
    // true.
    EXPECT_EQ(sysValue(4), QStringLiteral("-12"));
    QString name;
    int id = 0;
    bool reg = false;
    ASSERT_TRUE(s().GetDefaultPage(name, id, reg));
    EXPECT_EQ(name, QStringLiteral("TCashRegisterFm"));
    EXPECT_EQ(id, 12);
    EXPECT_TRUE(reg);
    exec(QStringLiteral("update TBSystem set SysValue='x' where ID=4"));
    // Text that is no number does not fail the call; the id just reads 0.
    ASSERT_TRUE(s().GetDefaultPage(name, id, reg));
    EXPECT_EQ(id, 0);
}

TEST_F(BusiSettingTest, SetVersionKeepsThePreviousVersionInNameValue)
{
    exec(QStringLiteral("update TBSystem set NameValue='4.04', SysValue='4.04' where ID=0"));
    ASSERT_TRUE(s().SetVersion(QStringLiteral("4.1")));
    EXPECT_EQ(sysValue(0), QStringLiteral("4.1"));
    EXPECT_EQ(s().ReadVersionSysValue(), QStringLiteral("4.1"));
    // GetVersion still answers 4.04, the NameValue side, while ReadVersionSysValue gives the new
    // 4.1.
    EXPECT_EQ(s().GetVersion(), QStringLiteral("4.04"));
}

TEST_F(BusiSettingTest, PasswordVerifierRowIsReplacedAndEmptied)
{
    ASSERT_TRUE(s().SetPasswordHash(QStringLiteral("pbkdf2-sha256$1$00$00")));
    EXPECT_EQ(s().GetPasswordHash(), QStringLiteral("pbkdf2-sha256$1$00$00"));
    ASSERT_TRUE(s().SetPasswordHash(QString()));
    EXPECT_EQ(s().GetPasswordHash(), QString());
    // Clearing the hash empties the row but does not delete it.
    EXPECT_EQ(rows(2), 1);
}
