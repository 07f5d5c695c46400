// The report book holds the lines its comment lists: the income and expense of each month, summed
// straight from the statement lines in RMB (dollars at 8), and the transfers on both sides.
#include "model/Statistic.h"
#include "reports/ReportFixtureBook.h"
#include "store/BaseObject.h"

namespace {

using ReportFixtureBookTest = ReportBookTest;

// Income and expense (as positive cents) of the lines of a month on income or expense categories.
std::pair<qint64, qint64> monthSums(const QString &month)
{
    TLbQuery q;
    EXPECT_TRUE(q.OpenSQL(QStringLiteral(
        "select sum(iif(a.Amount>0, a.Amount, 0) * iif(a.TransObjectID=2, 8, 1)) as i, "
        "sum(iif(a.Amount<0, -a.Amount, 0) * iif(a.TransObjectID=2, 8, 1)) as o "
        "from TBStatement as a join TBCategory as f on f.ID=a.CategoryID "
        "where a.AcctID>0 and f.CType in (1,2) and substr(a.TransDate,1,7)=?"),
        {month}));
    return {q.FieldByName(QStringLiteral("i"))->AsInt64() / 100, q.FieldByName(QStringLiteral("o"))->AsInt64() / 100};
}

} // namespace

TEST_F(ReportFixtureBookTest, HoldsTheLinesItsCommentWorksOut)
{
    EXPECT_EQ(monthSums(QStringLiteral("2023-12")), std::make_pair(qint64(0), qint64(5000)));
    EXPECT_EQ(monthSums(QStringLiteral("2024-01")), std::make_pair(qint64(500000), qint64(15550)));
    EXPECT_EQ(monthSums(QStringLiteral("2024-02")), std::make_pair(qint64(700000), qint64(50000)));
    EXPECT_EQ(monthSums(QStringLiteral("2024-03")), std::make_pair(qint64(668800), qint64(6450)));
    EXPECT_EQ(monthSums(QStringLiteral("2024-04")), std::make_pair(qint64(0), qint64(15000)));
    // Each transfer moves money out of one account and into the other, under no category.
    TLbQuery q;
    ASSERT_TRUE(q.OpenSQL(QStringLiteral("select count(*) as n, sum(Amount) as s, max(CategoryID) as c from TBStatement "
                                         "where TransID in (?, ?)"),
                          {data.line[4], data.line[13]}));
    EXPECT_EQ(q.FieldByName(QStringLiteral("n"))->AsInteger(), 4);
    EXPECT_EQ(q.FieldByName(QStringLiteral("s"))->AsInt64(), 0);
    EXPECT_EQ(q.FieldByName(QStringLiteral("c"))->AsInteger(), 0);
}
