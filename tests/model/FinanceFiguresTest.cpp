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
    LoadAcctObjBalance();
    EXPECT_EQ(BuildAssetEntries(TAssetPie::Assets, true), money({{"现金", 5400}, {"活期", 200}}));
    EXPECT_EQ(BuildAssetEntries(TAssetPie::Assets, false), money({{"现金", 5330}, {"活期", 200}, {"零钱", 70}}));
    EXPECT_EQ(BuildAssetEntries(TAssetPie::Claims, false), money({{"借款", 60}}));
    EXPECT_EQ(BuildAssetEntries(TAssetPie::Debts, false), money({{"证券", 999}, {"美元现金", 827}}));
    // A hidden account is in no pie.
    ASSERT_TRUE(exec(QStringLiteral("update TBStdAcct set HideFlag=1 where ID=?"), {bank}));
    EXPECT_EQ(BuildAssetEntries(TAssetPie::Assets, true), money({{"现金", 5400}}));
}

// Every account kind beside the book's own accounts (the fixture's 现金 5330, 美元现金 -100 USD = -827,
// 活期 200, 证券 -999 and 借款 P1 +100 P2 -40 = +60), each with its sum worked out by hand:
//   信用卡 (3) -250; 支票 (4) +80; 定期 (5) +1000; 房子 (7) +3000; 股票账户 (8) 10 shares at 12.50 and
//   50 in cash = 175; 债券 (9) +400; 基金 (10) +600; 家电 (11) +900; 外汇 (12) 20 USD = 165.40;
//   保险存 (13, kept as savings) +500; 保险不存 (13, no savings value) +700 counts nowhere; 美元借款 (6, USD) P1 +1.0001 and P2 +1.0001, each valued on its own: 2 × 8.270827 → 2 ×
//   8.2708 = 16.5416 (the account valued whole would give 16.5417); 欠款 (6) P1 -30; 隐藏 (hidden)
//   +111 and 已结束 (finished) +222 count in no pie; 现金 +10000 dated after today counts in no pie.
// The pies read the balance cache, and the same pies asked of the book's statement lines agree.
TEST_F(FinanceFiguresTest, ThePiesFromTheCacheAreTheBooksSumsOfEveryKind)
{
    const int security = addSecurity(QStringLiteral("600001"), QStringLiteral("样本股票"));
    PriceMemory()->UpdatePrice(security, 1, true, Money(12.5), Money(1), DateToDateTime(QDate(2024, 1, 1)));
    const QDate day(2024, 5, 1);
    const auto single = [&](const char *name, int kind, int object, double amount, int currency = 1) {
        book(day, 4, 0, {{addAccount(QString::fromUtf8(name), kind, currency), object, amount, 0}});
    };
    single("信用卡", 3, 1, -250);
    single("支票", 4, 1, 80);
    single("定期", 5, 1, 1000);
    single("房子", 7, 1, 3000);
    const int shares = addAccount(QStringLiteral("股票账户"), 8);
    book(day, 4, 0, {{shares, security, 10, 0}, {shares, 1, 50, 0}});
    single("债券", 9, 1, 400);
    single("基金", 10, 1, 600);
    single("家电", 11, 1, 900);
    single("外汇", 12, Usd, 20);
    const int kept = addInsurance(QStringLiteral("保险存"), true), notKept = addInsurance(QStringLiteral("保险不存"), false);
    book(day, 4, 0, {{kept, 1, 500, 0}, {notKept, 1, 700, 0}});
    const int usdLoan = addAccount(QStringLiteral("美元借款"), 6, Usd);
    book(day, 34, p1, {{usdLoan, Usd, 1.0001, 0}});
    book(day, 34, p2, {{usdLoan, Usd, 1.0001, 0}});
    book(day, 35, p1, {{addAccount(QStringLiteral("欠款"), 6), 1, -30, 0}});
    const int hidden = addAccount(QStringLiteral("隐藏")), finished = addAccount(QStringLiteral("已结束"), 5);
    ASSERT_TRUE(exec(QStringLiteral("update TBStdAcct set HideFlag=1 where ID=?"), {hidden}));
    ASSERT_TRUE(exec(QStringLiteral("update TBStdAcct set Finished=1 where ID=?"), {finished}));
    book(day, 4, 0, {{hidden, 1, 111, 0}, {finished, 1, 222, 0}});
    book(TestToday.addDays(20), 1, 0, {{cash, 1, 10000, 101}});
    LoadAcctObjBalance();

    struct Case {
        TAssetPie pie;
        bool byKind;
        std::vector<TLegendNode> expected;
    };
    const Case cases[] = {
        {TAssetPie::Assets, true,
         money({{"现金", 5330}, {"重大资产", 3000}, {"定期", 1000}, {"家居物品", 900}, {"开放式基金", 600}, {"保险", 500},
                {"非上市证券", 400}, {"活期", 200}, {"上市证券", 175}, {"外汇交易", 165.4}, {"个人支票", 80}})},
        {TAssetPie::Assets, false,
         money({{"现金", 5330}, {"房子", 3000}, {"定期", 1000}, {"家电", 900}, {"基金", 600}, {"保险存", 500},
                {"债券", 400}, {"活期", 200}, {"股票账户", 175}, {"外汇", 165.4}, {"支票", 80}})},
        {TAssetPie::Claims, false, money({{"借款", 60}, {"美元借款", 16.5416}})},
        {TAssetPie::Claims, true, money({{"债权", 76.5416}})},
        {TAssetPie::Debts, false, money({{"证券", 999}, {"美元现金", 827}, {"信用卡", 250}, {"欠款", 30}})},
    };
    TReportSet upToToday;
    upToToday.EndDate = TestToday;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "pie " << int(c.pie) << (c.byKind ? " by kind" : " by account"));
        EXPECT_EQ(BuildAssetEntries(c.pie, c.byKind), c.expected);
        EXPECT_EQ(BuildAssetEntries(c.pie, c.byKind, &upToToday), c.expected);
    }

    // The table counts every date and values each account whole (美元借款 2.0002 × 8.27 = 16.5417);
    // finished accounts count there: assets 5330 + 10000 + 200 + 80 + 1000 + 3000 + 175 + 400 + 600 +
    // 900 + 165.40 + 500 + 222 = 22572.40; claims 60 + 16.5417; debts -827 - 999 - 250 - 30.
    const TAssetTotals totals = ComputeAssetTotals();
    EXPECT_EQ(totals.Assets, Money(22572.4));
    EXPECT_EQ(totals.Claims, Money(76.5417));
    EXPECT_EQ(totals.Debts, Money(-2106));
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
