// The finance centre's figures on the statistics book (see StatisticBook.h): the composition pies by
// kind and by account, the slices of a long list, and the totals of assets, claims and debts, every
// kind counted and hidden accounts left out.
#include "StatisticBook.h"
#include "model/Balance.h"
#include "model/FinanceFigures.h"

namespace {

class FinanceFiguresTest : public StatisticBook
{
protected:
    static std::vector<TLegendNode> money(std::initializer_list<std::pair<const char *, double>> list)
    {
        std::vector<TLegendNode> out;
        for (const auto &[name, amount] : list)
            out.push_back({QString::fromUtf8(name), Money(amount)});
        return out;
    }
};

} // namespace

// By hand: 现金 5000 - 30 - 20 - 10 + 1000 - 200 - 300 - 40 - 70 = 5330; 活期 +200; 美元现金 -100 USD at
// 8.27 = -827; 证券 -999; 借款 +100 - 40 = +60.
TEST_F(FinanceFiguresTest, ThePiesByKindAndByAccount)
{
    const int spare = newAccount<TCashAcct>(QStringLiteral("零钱"));
    book(QDate(2024, 4, 2), 1, 0, {{spare, 1, 70, 101}});
    EXPECT_EQ(BuildAssetEntries(TAssetPie::Assets, true), money({{"现金", 5400}, {"活期", 200}}));
    EXPECT_EQ(BuildAssetEntries(TAssetPie::Assets, false), money({{"现金", 5330}, {"活期", 200}, {"零钱", 70}}));
    EXPECT_EQ(BuildAssetEntries(TAssetPie::Claims, false), money({{"借款", 60}}));
    EXPECT_EQ(BuildAssetEntries(TAssetPie::Debts, false), money({{"证券", 999}, {"美元现金", 827}}));
    // A hidden account is in no pie.
    ASSERT_TRUE(exec(QStringLiteral("update TBStdAcct set HideFlag=1 where ID=?"), {bank}));
    EXPECT_EQ(BuildAssetEntries(TAssetPie::Assets, true), money({{"现金", 5400}}));
}

TEST_F(FinanceFiguresTest, TheTotalsCountEveryKindWithoutHiddenAccounts)
{
    LoadAcctObjBalance();
    TAssetTotals totals = ComputeAssetTotals();
    EXPECT_EQ(totals.Assets, Money(5530));
    EXPECT_EQ(totals.Claims, Money(60));
    EXPECT_EQ(totals.Debts, Money(-1826));
    EXPECT_EQ(totals.Net(), Money(3764));
    ASSERT_TRUE(exec(QStringLiteral("update TBStdAcct set HideFlag=1 where ID=?"), {bank}));
    totals = ComputeAssetTotals();
    EXPECT_EQ(totals.Assets, Money(5330));
    EXPECT_EQ(totals.Net(), Money(3564));
}

TEST_F(FinanceFiguresTest, EightSlicesAndTheRestAsOne)
{
    const auto ten = money({{"a", 10}, {"b", 9}, {"c", 8}, {"d", 7}, {"e", 6}, {"f", 5}, {"g", 4}, {"h", 3}, {"i", 2}, {"j", 1}});
    const std::vector<TLegendNode> slices = PieSlices(ten);
    ASSERT_EQ(slices.size(), 9u);
    EXPECT_EQ(slices[7], ten[7]);
    EXPECT_EQ(slices[8], (TLegendNode{QStringLiteral("其它"), Money(3)}));
    EXPECT_EQ(PieSlices(money({{"a", 1}})), money({{"a", 1}}));
    EXPECT_EQ(AssetKindName(6), QStringLiteral("债权"));
    EXPECT_EQ(AssetKindName(15), QStringLiteral("债务"));
    EXPECT_EQ(AssetKindName(14), QString());
}

TEST_F(FinanceFiguresTest, TheMonthByTopCategory)
{
    // January 2024: income 5000 (工资收入), expense 30 + 20 + 10 (食品酒水).
    const std::vector<TMonthCategory> january = MonthIncExpCategories(QDate(2024, 1, 15));
    ASSERT_EQ(january.size(), 2u);
    EXPECT_EQ(january[0].FatherID, 100);
    EXPECT_EQ(january[0].Amount, Money(5000));
    EXPECT_EQ(january[1].FatherID, 110);
    EXPECT_EQ(january[1].Amount, Money(-60));
    Currency income, expense;
    MonthIncExpTotals(january, income, expense);
    EXPECT_EQ(income, Money(5000));
    EXPECT_EQ(expense, Money(60));
}
