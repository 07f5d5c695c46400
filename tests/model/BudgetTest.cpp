// Budgets and their items, the default budget of a new book, and the budget month compared with the
// amounts booked in it (figures summed by hand from StatisticBook.h).

#include "StatisticBook.h"
#include "model/Budget.h"
#include "store/BusiSetting.h"

namespace {

// Stores budgets with monthly amounts per category and sets them beside what was booked in the
// month. The helpers newBudget and item write through the model classes, and run hands back the
// rows of TBudgetQuery in their order, in raw units, so that one comparison covers order, names
// and figures. The book brings its own transactions and a default budget that the opening made
// current, which the tests of the current budget build on.
class BudgetTest : public StatisticBook
{
protected:
    // The dates are left at what a new budget has. A helper that returns a value cannot use
    // ASSERT, so a failed save is reported and the ID still comes back.
    static int newBudget(int currency = 1)
    {
        TBudget b;
        b.Name = QStringLiteral("家庭预算");
        b.CurrTypeID = currency;
        EXPECT_TRUE(b.Save());
        return b.ID;
    }
    // Months not listed keep the amount of a new item. Saving a category that the budget already
    // has returns the ID of the stored item.
    static int item(int budget, int category, std::initializer_list<std::pair<int, double>> months)
    {
        TBudgetItem i;
        i.BudgetID = budget;
        i.CategoryID = category;
        for (const auto &[m, amount] : months)
            i.Sum(m) = Money(amount);
        EXPECT_TRUE(i.Save());
        return i.ID;
    }
    static int count(const QString &sql, const SqlParams &params = {}) { return int(value(sql, params)); }

    using Row = std::tuple<int, QString, int, qint64, qint64>; // category, name, kind, actual, budget
    static std::vector<Row> run(int budget, int year, int month, bool listChild)
    {
        TBudgetQuery q;
        q.Options.ListChild = listChild;
        std::vector<BudgetActualRecord> records;
        EXPECT_EQ(q.Run(budget, year, month, records), 1);
        std::vector<Row> rows;
        for (const BudgetActualRecord &r : records)
            rows.emplace_back(r.CategoryID, r.Name, r.CType, r.Actual.raw(), r.Budget.raw());
        return rows;
    }
};

TEST_F(BudgetTest, TheOpeningMakesTheDefaultBudgetForTheCalendarYear)
{
    const int current = BusiSetting()->GetCurBudgetID();
    TBudget b;
    ASSERT_TRUE(b.Load(current));
    EXPECT_EQ(b.Name, QStringLiteral("我的预算"));
    EXPECT_EQ(b.Description, QStringLiteral("收支预算"));
    EXPECT_EQ(b.CurrTypeID, 1);
    EXPECT_EQ(b.BudgetWay, 1);
    EXPECT_EQ(b.BeginDate, QDate(TestToday.year(), 1, 1));
    EXPECT_EQ(b.EndDate, QDate(TestToday.year(), 12, 31));
    EXPECT_TRUE(b.GetItemIDs().empty());

    // A book with budgets gets none more; without a current one its first budget becomes current.
    ASSERT_TRUE(BusiSetting()->SetCurBudgetID(0));
    // The current budget is 0 at this point, but the book still has one. The call adds none and
    // makes the existing one current again.
    CreateDefaultBudget();
    EXPECT_EQ(b.GetBudgetCount(), 1);
    EXPECT_EQ(BusiSetting()->GetCurBudgetID(), current);
}

TEST_F(BudgetTest, SavingLoadingAndRefusals)
{
    TBudget none;
    none.Name = QStringLiteral("无币种");
    // A budget needs a currency; the refused one keeps ID 0, as an object not yet stored.
    EXPECT_FALSE(none.Save());
    EXPECT_EQ(none.ID, 0);
    EXPECT_FALSE(TBudget().Load(9999));

    const int b = newBudget(Usd);
    TBudget loaded;
    ASSERT_TRUE(loaded.Load(b));
    EXPECT_EQ(loaded.CurrTypeID, Usd);
    EXPECT_EQ(loaded.BeginDate, TestToday);
    EXPECT_EQ(loaded.EndDate, TestToday.addYears(1));

    TBudgetItem noCategory;
    noCategory.BudgetID = b;
    EXPECT_FALSE(noCategory.Save());
}

TEST_F(BudgetTest, OneItemPerCategoryInWholeCents)
{
    const int b = newBudget();
    const int first = item(b, 111, {{1, 123.456}, {2, -123.456}, {3, 0.125}, {4, -0.125}});
    // The second save meets the stored item of category 111 and overwrites it. The rounding is
    // therefore checked below on category 112, whose item is saved once.
    const int second = item(b, 111, {{1, 50}});
    EXPECT_EQ(second, first);
    EXPECT_EQ(count(QStringLiteral("select count(*) as v from TBBudgetItem where BudgetID=?"), {b}), 1);
    TBudgetItem i;
    ASSERT_TRUE(item(b, 112, {{1, 123.456}, {2, -123.456}, {3, 0.125}, {4, -0.125}}) > 0);
    ASSERT_TRUE(i.Load(int(value(QStringLiteral("select ID as v from TBBudgetItem where CategoryID=112")))));
    EXPECT_EQ(i.CType, 2);
    EXPECT_EQ(i.Sum(1), Money(123.46));
    EXPECT_EQ(i.Sum(2), Money(-123.46));
    // Half a cent goes away from zero: 0.125 becomes 0.13 and -0.125 becomes -0.13, so both signs
    // give the same size.
    EXPECT_EQ(i.Sum(3), Money(0.13));
    EXPECT_EQ(i.Sum(4), Money(-0.13));
}

TEST_F(BudgetTest, DeletingABudgetRemovesItsItemsAndNeverLeavesItCurrent)
{
    const int defaultBudget = BusiSetting()->GetCurBudgetID();
    const int b = newBudget();
    item(b, 111, {{1, -10}});
    item(b, 100, {{1, 10}});
    // Deleting the current budget has to pass the role on to one that remains; with none left, the
    // setting becomes 0.
    ASSERT_TRUE(BusiSetting()->SetCurBudgetID(b));
    TBudget budget;
    ASSERT_TRUE(budget.Load(b));
    EXPECT_EQ(budget.GetItemIDs().size(), 2u);
    ASSERT_TRUE(budget.Delete());
    EXPECT_EQ(budget.ID, 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) as v from TBBudgetItem where BudgetID=?"), {b}), 0);
    EXPECT_EQ(BusiSetting()->GetCurBudgetID(), defaultBudget);

    ASSERT_TRUE(budget.Load(defaultBudget));
    ASSERT_TRUE(budget.Delete());
    EXPECT_EQ(BusiSetting()->GetCurBudgetID(), 0);
}

TEST_F(BudgetTest, MonthTermsOfTheBudgetExpression)
{
    // The span is taken by whole months, so 15 January to 2 March gives January, February and
    // March once each.
    EXPECT_EQ(TBudgetQuery::BudgetExpression(QDate(2024, 1, 15), QDate(2024, 3, 2)), QStringLiteral(" Sum1*1+ Sum2*1+ Sum3*1"));
    EXPECT_EQ(TBudgetQuery::BudgetExpression(QDate(2024, 5, 1), QDate(2024, 5, 31)), QStringLiteral(" Sum5*1"));
    // Fourteen months: November and December fall twice and are multiplied by 2, the other ten by
    // 1. Terms stand in the order in which their month first comes up.
    EXPECT_EQ(TBudgetQuery::BudgetExpression(QDate(2023, 11, 1), QDate(2024, 12, 1)),
              QStringLiteral(" Sum11*2+ Sum12*2+ Sum1*1+ Sum2*1+ Sum3*1+ Sum4*1+ Sum5*1+ Sum6*1+ Sum7*1+ Sum8*1+ Sum9*1+ Sum10*1"));
}

TEST_F(BudgetTest, BudgetMonthBesideTheActualAmounts)
{
    const int b = newBudget();
    item(b, 110, {{1, -500}, {2, -600}});
    item(b, 111, {{1, -200}});
    item(b, 100, {{1, 5500}});
    // Budgeted for March alone, so the category is missing from January and February, where it has
    // neither amount.
    item(b, 105, {{3, 800}});
    // An unnamed category with a line, and a line in a security: neither shows, neither hides others.
    const int unnamed = newId(QStringLiteral("TBCategory"), {{QStringLiteral("CName"), QString()}, {QStringLiteral("CType"), 2}});
    book(QDate(2024, 1, 25), 2, 0, {{cash, 1, -5, unnamed}});
    // If this line counted, category 110 would show -67 for January instead of -60.
    book(QDate(2024, 1, 26), 2, 0, {{cash, addSecurity(QStringLiteral("600000"), QStringLiteral("浦发银行")), -7, 111}});

    // Subcategories are marked by this character after the name.
    const QString sub = QString(QChar(4));
    // Top categories only: expense before income, each with its subcategories' amounts.
    EXPECT_EQ(run(b, 2024, 1, false), (std::vector<Row>{
                                          {110, QStringLiteral("食品酒水"), 2, Raw(-60), Raw(-500)},
                                          {100, QStringLiteral("工资收入"), 1, Raw(5000), Raw(5500)},
                                      }));
    // The actual amount of a parent includes its children, -50 and -10 making -60, while its
    // budget is that of its own item: -500, not -700 with the -200 of category 111.
    EXPECT_EQ(run(b, 2024, 1, true), (std::vector<Row>{
                                         {110, QStringLiteral("食品酒水"), 2, Raw(-60), Raw(-500)},
                                         {111, QStringLiteral("早午晚餐") + sub, 2, Raw(-50), Raw(-200)},
                                         {112, QStringLiteral("买菜做饭") + sub, 2, Raw(-10), 0},
                                         {100, QStringLiteral("工资收入"), 1, Raw(5000), Raw(5500)},
                                         {101, QStringLiteral("基本工资") + sub, 1, Raw(5000), 0},
                                     }));
    // February: 100 USD at 8.27 in the budget's currency; an actual amount without a budget item.
    EXPECT_EQ(run(b, 2024, 2, false), (std::vector<Row>{
                                          {110, QStringLiteral("食品酒水"), 2, Raw(-827), Raw(-600)},
                                          {100, QStringLiteral("工资收入"), 1, Raw(1000), 0},
                                      }));
    // March: a budget without actual amounts; the staged payment books to no category of its own
    // kind, so it counts under its line's category 101.
    EXPECT_EQ(run(b, 2024, 3, false), (std::vector<Row>{
                                          {110, QStringLiteral("食品酒水"), 2, Raw(-40), 0},
                                          {100, QStringLiteral("工资收入"), 1, Raw(-300), 0},
                                          {105, QStringLiteral("经营收入"), 1, 0, Raw(800)},
                                      }));
}

} // namespace
