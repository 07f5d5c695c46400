#pragma once
// The book of the report tests: four months of 2024 and one line of December 2023, two currencies
// (the base currency and USD, object 2, at 8.00), transfers, two persons and categories of income and
// expense on two levels (the template's). Every line is booked with the business objects, as the
// registers book it.
//
// Accounts: 现金 (cash, RMB), 活期 (current, RMB), 美元现金 (cash, USD); created in that order.
// Persons: 爸爸, 妈妈. Categories: 100 工资收入 > 101 基本工资, 102 奖金; 106 其他收入 > 107 礼金收入;
// 110 食品酒水 > 111 早午晚餐, 112 买菜做饭; 115 衣服饰品 > 116 衣服裤子.
//
//   L0  2023-12-28 expense 111 现金     -50.00          "早饭"       (before the year)
//   L1  2024-01-05 income  101 活期    5000.00    爸爸  "一月工资"
//   L2  2024-01-12 expense 111 现金     -35.50    妈妈  "午饭"
//   L3  2024-01-20 expense 110 现金    -120.00    爸爸  "[年货]"     (on the parent itself)
//   L4  2024-01-25 transfer 活期 -> 现金 1000.00
//   L5  2024-02-05 income  101 活期    5000.00    爸爸  "二月工资"
//   L6  2024-02-10 income  102 活期    2000.00    爸爸  ""
//   L7  2024-02-14 expense 116 现金    -300.00    妈妈  "外套"
//   L8  2024-02-20 expense 111 美元现金  -25.00 USD 爸爸 "出差"       (-200.00 in RMB)
//   L9  2024-03-05 income  101 活期    5000.00    爸爸  "三月工资"
//   L10 2024-03-08 income  107 现金     888.00    妈妈  "红包"
//   L11 2024-03-15 expense 112 现金     -64.50    妈妈  "买菜"
//   L12 2024-03-18 income  106 美元现金  100.00 USD       "稿费"       (800.00 in RMB; on the parent)
//   L13 2024-04-02 transfer 现金 -> 活期 500.00
//   L14 2024-04-10 expense 115 活期    -150.00    爸爸  "鞋"         (on the parent itself)
//
// Worked by hand, 2024-01-01 to 2024-04-30, in RMB (transfers are neither income nor expense):
//   income 18,688.00 = 工资收入 17,000.00 (基本工资 15,000.00, 奖金 2,000.00)
//                    + 其他收入 1,688.00 (own 800.00, 礼金收入 888.00)
//   expense 870.00   = 食品酒水 420.00 (own 120.00, 早午晚餐 235.50, 买菜做饭 64.50)
//                    + 衣服饰品 450.00 (own 150.00, 衣服裤子 300.00)
//   total 17,818.00
//   per month (income / expense): 2024-01 5,000.00 / 155.50; 2024-02 7,000.00 / 500.00;
//                                 2024-03 6,688.00 / 64.50;  2024-04 0 / 150.00
//   per person: 爸爸 17,000.00 / 470.00; 妈妈 888.00 / 400.00; none 800.00 / 0
//   per account: 活期 17,000.00 / 150.00; 现金 888.00 / 520.00; 美元现金 800.00 / 200.00
//
// Cash flow over all dates (L0 included), per account in its own currency:
//   现金     in 1,888.00 (L4, L10)              out 1,070.00 (L0, L2, L3, L7, L11, L13)
//   美元现金 in   100.00 USD (L12)              out    25.00 USD (L8)
//   活期     in 17,500.00 (L1, L5, L6, L9, L13) out 1,150.00 (L4, L14)
//   totals in RMB: in 20,188.00, out 2,420.00

#include <QDate>
#include <gtest/gtest.h>

#include "model/ReportSet.h"
#include "store/Currency.h"
#include "support/BookFixture.h"

class ReportFixtureBook
{
public:
    static constexpr int Usd = 2;
    static constexpr int Salary = 100, BasicPay = 101, Bonus = 102, OtherIncome = 106, Gifts = 107;
    static constexpr int Food = 110, Meals = 111, Groceries = 112, Clothing = 115, Clothes = 116;
    static inline const QDate First{2024, 1, 1}, Last{2024, 4, 30};

    // Books the accounts, persons, the dollar's rate and the lines above into the open book.
    void Fill();

    // Options over the four months (date section 11, own dates), for a page's Options.
    static void SetRange(TReportSet &options, const QDate &begin = First, const QDate &end = Last);

    int cash = 0, bank = 0, dollars = 0;
    int dad = 0, mum = 0;
    // The transaction ids L0 .. L14.
    int line[15] = {};

private:
    int incExp(int line, const QDate &date, int acct, int category, double amount, int person, const QString &text);
    int transfer(const QDate &date, int out, int in, double amount);
};

// A test on that book, opened with the model's hooks, on 2024-04-20.
class ReportBookTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    BookFixture fixture;
    ReportFixtureBook data;
};
