// The sample book the program ships: it opens through the book check at the current structure, and
// holds what a household's book of a year holds.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <memory>

#include "model/Balance.h"
#include "model/BusiTransUT.h"
#include "model/BussAccountUT.h"
#include "model/ModelHooks.h"
#include "store/BaseObject.h"
#include "support/BookFixture.h"

namespace {

class SampleBookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallModelHooks(fixture.book);
        RegisterModelTransKinds();
    }
    void TearDown() override
    {
        fixture.book.CloseBook();
        for (int kind = 0; kind <= TStdTransaction::MaxTransType; ++kind)
            RegisterTransKind(kind, nullptr);
    }

    static double balanceOf(const QString &name)
    {
        const int id = TLbQuery().GetSQLValue(QStringLiteral("select ID from TBStdAcct where Name=?"), QStringLiteral("ID"), {name}).toInt();
        std::unique_ptr<TStdAcct> acct = TStdAcct::CreateFromID(id);
        return acct ? acct->GetBalance().toDouble() : -1e9;
    }

    BookFixture fixture;
};

TEST_F(SampleBookTest, OpensAndHoldsAHouseholdsYear)
{
    const QString file = fixture.dataFile(QStringLiteral("例子账簿.tb1"));
    ASSERT_TRUE(QFileInfo::exists(file)) << "the settings copy the shipped sample into the data folder";
    QString hash;
    ASSERT_EQ(fixture.book.CanOpenBook(file, hash), 0);
    ASSERT_EQ(fixture.book.OpenBook(file, hash), 0);
    EXPECT_TRUE(fixture.ui.boxes.empty());

    EXPECT_GT(balanceOf(QStringLiteral("钱包现金")), 0);
    EXPECT_GT(balanceOf(QStringLiteral("工资卡")), 0);
    EXPECT_LT(balanceOf(QStringLiteral("信用卡")), 0);
    EXPECT_EQ(balanceOf(QStringLiteral("一年定期")), 10000);

    // Every month has its income and its expenses, and every transaction loads as its kind.
    for (const int kind : {1, 2}) {
        const int months = TLbQuery()
                               .GetSQLValue(QStringLiteral("select count(distinct substr(TDate, 1, 7)) as n"
                                                           " from TBTransaction where TransType=?"),
                                            QStringLiteral("n"), {kind})
                               .toInt();
        EXPECT_EQ(months, 11) << "kind " << kind;
    }
    TLbQuery all;
    ASSERT_TRUE(all.OpenSQL(QStringLiteral("select ID from TBTransaction order by ID")));
    int loaded = 0, rows = 0;
    for (; !all.Eof(); all.Next(), ++rows)
        loaded += TStdTransaction::CreateFromID(all.Fields(0)->AsInteger()) ? 1 : 0;
    EXPECT_GT(rows, 100);
    EXPECT_EQ(loaded, rows);
}

} // namespace
