// The yearly statistic over the statistics book (StatisticBook.h): converted lines rounded one by
// one, instalments under their kind, lines of 0 left out, the income and expense of every month.
#include "StatisticBook.h"
#include "model/YearStatistic.h"

namespace {

class YearStatisticTest : public StatisticBook
{
protected:
    static TReportSet year(int y)
    {
        TReportSet options;
        options.BeginDate = QDate(y, 1, 1);
        options.EndDate = QDate(y, 12, 31);
        options.AcctTypeSetStr = QStringLiteral("1,2,3,4,5");
        return options;
    }
    // (kind, person, top, category, month) -> amount, income, expense as raw values.
    using Row = std::tuple<int, int, int, int, int, qint64, qint64, qint64>;
    static std::vector<Row> rows(const TReportSet &options)
    {
        TYearStatistic statistic;
        std::vector<Row> out;
        for (const TYearStatRow &r : statistic.GetYearStatRows(options))
            out.emplace_back(r.CType, r.PersonID, r.FatherID, r.CategoryID, r.Month, r.Amount.raw(), r.Income.raw(),
                             r.Expense.raw());
        return out;
    }
};

TEST_F(YearStatisticTest, TheYearByKindPersonCategoryAndMonth)
{
    const std::vector<Row> expected = {
        {1, p1, 100, 101, 1, Raw(5000), Raw(5000), 0},
        {1, p1, 100, 102, 2, Raw(1000), Raw(1000), 0},
        {2, 0, 110, 110, 3, Raw(-40), 0, Raw(40)},
        {2, 0, 110, 111, 4, Raw(-70), 0, Raw(70)},
        {2, p1, 0, 0, 3, Raw(-300), 0, Raw(300)},
        {2, p1, 110, 111, 1, Raw(-20), 0, Raw(20)},
        {2, p1, 110, 112, 1, Raw(-10), 0, Raw(10)},
        {2, p2, 110, 111, 1, Raw(-30), 0, Raw(30)},
        {2, p2, 110, 111, 2, Raw(-827), 0, Raw(827)},
    };
    EXPECT_EQ(rows(year(2024)), expected);
    TYearStatistic statistic;
    EXPECT_EQ(statistic.GetYearStatRows(year(2024))[4].CName, QStringLiteral("分期还款"));
}

TEST_F(YearStatisticTest, EachConvertedLineIsRoundedBeforeItIsAdded)
{
    PriceMemory()->UpdatePrice(Usd, 1, true, Currency::fromDouble(8.2766), Currency::fromInt(1),
                               DateToDateTime(QDate(2025, 1, 1)));
    for (int day : {3, 4, 5})
        book(QDate(2025, 5, day), 1, p1, {{card, Usd, 1.0001, 101}});
    // A refund in the same month counts as income of the month; a line of 0 is left out.
    book(QDate(2025, 5, 6), 2, p1, {{cash, 1, 12.5, 111}});
    book(QDate(2025, 5, 7), 2, p1, {{cash, 1, 0, 112}});
    book(QDate(2025, 5, 8), 2, p1, {{cash, 1, -2.5, 111}});
    // 1.0001 × 8.2766 = 8.27742766 → 8.2774, three times 24.8322 (one rounding of the sum: 24.8323).
    const std::vector<Row> expected = {
        {1, p1, 100, 101, 5, 248322, 248322, 0},
        {2, p1, 110, 111, 5, Raw(10), Raw(12.5), Raw(2.5)},
    };
    EXPECT_EQ(rows(year(2025)), expected);
}

} // namespace
