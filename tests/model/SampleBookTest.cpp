// The sample book the program ships: it opens through the book check at the current structure, and
// holds what a household's book of a year holds.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <memory>

#include "model/Balance.h"
#include "model/BusiTransUT.h"
#include "model/BussAccountUT.h"
#include "model/ModelHooks.h"
#include "model/SampleBook.h"
#include "store/Clock.h"
#include "store/BaseObject.h"
#include "support/BookFixture.h"

namespace {

// Checks the sample book from two sides: the shipped file is opened and inspected, and the routine
// that makes the entries is run on an empty book with a fixed date. Opening needs the model's
// hooks and transaction kinds, which SetUp installs and TearDown removes again. Most checks query
// the tables directly, while balances and transactions are also loaded through the model, so the
// stored rows and the classes that read them are both covered.
class SampleBookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Hooks and kinds are in place before a test opens a book, because loading a transaction
        // by ID depends on its kind being registered.
        InstallModelHooks(fixture.book);
        RegisterModelTransKinds();
    }
    void TearDown() override
    {
        // The book is closed while the kinds are still registered. They are kept outside the
        // fixture, so each one is reset here and does not carry over into other tests of the same
        // program.
        fixture.book.CloseBook();
        for (int kind = 0; kind <= TStdTransaction::MaxTransType; ++kind)
            RegisterTransKind(kind, nullptr);
    }

    // Finds the account by its name, because IDs depend on how the book was made, and takes the
    // balance from the loaded account.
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
    // The check fills in the hash that opening the book then takes. Both calls report success as
    // 0.
    ASSERT_EQ(fixture.book.CanOpenBook(file, hash), 0);
    ASSERT_EQ(fixture.book.OpenBook(file, hash), 0);
    // Opening must go through without showing the user a message box.
    EXPECT_TRUE(fixture.ui.boxes.empty());

    EXPECT_GT(balanceOf(QStringLiteral("钱包现金")), 0);
    EXPECT_GT(balanceOf(QStringLiteral("工资卡")), 0);
    // A card balance is negative while money is owed on it.
    EXPECT_LT(balanceOf(QStringLiteral("信用卡")), 0);
    EXPECT_EQ(balanceOf(QStringLiteral("一年定期")), 10000);

    // Every month has its income and its expenses, and every transaction loads as its kind.
    for (const int kind : {1, 2}) {
        // Dates are stored as text beginning with year and month, so the first seven characters
        // identify the month.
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
    // Makes sure the book has a real number of rows. Comparing loaded with rows alone would also
    // hold for an empty table.
    EXPECT_GT(rows, 100);
    EXPECT_EQ(loaded, rows);
}

TEST_F(SampleBookTest, IsDatedUpToTheDayItIsMadeAndPaysEachCardStatement)
{
    // Made on the 4th of a month: that month has begun, its card statement is not yet due.
    Clock::setFixed(QDateTime(QDate(2025, 3, 4), QTime(9, 0)));
    // The book is opened after the clock is fixed, so everything dated in it relates to 4 March
    // 2025.
    fixture.openNewBook(QStringLiteral("例子"));
    ASSERT_TRUE(MakeSampleEntries());
    TLbQuery q;
    // Runs a query for a single value, which has to be named v.
    const auto text = [&q](const QString &sql) { return q.GetSQLValue(sql, QStringLiteral("v")); };
    EXPECT_EQ(text(QStringLiteral("select max(TDate) as v from TBTransaction")), QStringLiteral("2025-03-04"));
    // From 1 May 2024 to 4 March 2025 touches eleven calendar months, the number checked for each
    // kind below.
    EXPECT_EQ(text(QStringLiteral("select min(TDate) as v from TBTransaction")), QStringLiteral("2024-05-01"));
    // Eleven months, each with its income and its expenses, the current one too.
    for (const int kind : {1, 2})
        EXPECT_EQ(text(QStringLiteral("select count(distinct substr(TDate, 1, 7)) as v from TBTransaction where TransType=%1").arg(kind)),
                  QStringLiteral("11"))
            << "kind " << kind;

    // Each repayment into the card is the card's spending of the month before; the months whose 10th
    // has come are paid, the rest is still owed.
    const QString card = text(QStringLiteral("select ID as v from TBStdAcct where Name='信用卡'"));
    // On the card's lines a positive amount is a repayment and a negative one is spending.
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select TransDate, Amount from TBStatement where AcctID=? and Amount>0 order by TransDate"),
                          {card.toInt()}));
    QStringList paid;
    std::vector<std::pair<QDate, qint64>> repayments;
    for (; !q.Eof(); q.Next())
        repayments.emplace_back(QDate::fromString(q.Fields(0)->AsString(), QStringLiteral("yyyy-MM-dd")), q.Fields(1)->AsCurrency().raw());
    // The repayments were copied into a vector first, so the loop below can run its own queries
    // without depending on this one.
    q.Close();
    for (const auto &[date, amount] : repayments) {
        paid << date.toString(QStringLiteral("yyyy-MM-dd"));
        const QDate before = date.addMonths(-1);
        // Sums the whole month before the repayment. For one dated 10 June 2024 that is 1 to 31
        // May. The minus sign turns spending into a positive figure, and a month without spending
        // gives 0.
        const qint64 spent = TLbQuery()
                                 .GetSQLValue(QStringLiteral("select coalesce(-sum(Amount), 0) as v from TBStatement "
                                                             "where AcctID=? and Amount<0 and TransDate>=? and TransDate<=?"),
                                              QStringLiteral("v"),
                                              {card.toInt(), QDate(before.year(), before.month(), 1),
                                               QDate(before.year(), before.month(), before.daysInMonth())})
                                 .toLongLong();
        EXPECT_EQ(amount, spent) << "repaid on " << date.toString(Qt::ISODate).toStdString();
    }
    // Nine repayments, June to February. The one for 10 March is missing because the book ends on
    // the 4th.
    EXPECT_EQ(paid, (QStringList{QStringLiteral("2024-06-10"), QStringLiteral("2024-07-10"), QStringLiteral("2024-08-10"),
                                 QStringLiteral("2024-09-10"), QStringLiteral("2024-10-10"), QStringLiteral("2024-11-10"),
                                 QStringLiteral("2024-12-10"), QStringLiteral("2025-01-10"), QStringLiteral("2025-02-10")}));
    // The February spending would be repaid on 10 March, so everything spent since 1 February is
    // still open.
    const qint64 owed = TLbQuery()
                            .GetSQLValue(QStringLiteral("select coalesce(-sum(Amount), 0) as v from TBStatement "
                                                        "where AcctID=? and Amount<0 and TransDate>='2025-02-01'"),
                                         QStringLiteral("v"), {card.toInt()})
                            .toLongLong();
    // The balance is in whole currency units and the stored amounts are in ten-thousandths, hence
    // the factor. The sign is turned because a debt is a negative balance.
    EXPECT_EQ(qint64(-balanceOf(QStringLiteral("信用卡")) * 10000), owed);
    Clock::reset();
}

} // namespace
