// The statistics over one fixture book: every expected figure is summed by hand from the lines listed
// in StatisticBook.h.

#include <tuple>

#include "StatisticBook.h"

namespace {

// Runs the SQL and the summed lists that TStatistic builds against a book that SetUp writes anew
// for each fixture test. Statements go through rows(), which executes them and returns the named
// columns as texts, while raw() and n() bring expected amounts and ids into the same form. The
// summed lists are flattened into pairs or tuples instead. Where whole vectors are compared, the
// order of the rows counts as much as their values. Tests that need further lines add them with
// book() and pick a date range that decides which fixture lines take part.
class StatisticTest : public StatisticBook
{
protected:
    // Every row of a statement: the named columns as texts ("" for NULL).
    static std::vector<QStringList> rows(const TSqlStatement &s, const QStringList &columns)
    {
        TLbQuery q;
        // EXPECT, because ASSERT returns without a value and cannot stand in a function that
        // returns a vector. A failed statement prints its SQL here.
        EXPECT_TRUE(q.OpenSQL(s.Text, s.Params)) << s.Text.toStdString();
        std::vector<QStringList> result;
        for (; !q.Eof(); q.Next()) {
            QStringList row;
            for (const QString &c : columns)
                row << q.FieldByName(c)->AsString();
            result.push_back(row);
        }
        return result;
    }
    // Amounts are compared on the integer scale of Currency::raw(), so a sum must match exactly
    // and not just to some printed decimals.
    static QString raw(double amount) { return QString::number(Raw(amount)); }
    static QString n(int value) { return QString::number(value); }

    // GoogleTest builds a new fixture object for each test, so filters prepared in one test do not
    // reach the next. Within a test the object is reused, and each call has to replace what the
    // call before it prepared.
    TStatistic stat;
};

// A plain TEST without the book: the filters are checked as condition text, and no query is run.
TEST(StatisticFilters, OnlyIntegerListsNarrowTheScope)
{
    EXPECT_EQ(ParseIntegerList(QStringLiteral("1,2,3")), QStringLiteral("1,2,3"));
    // The list is rebuilt from the parsed numbers and not copied, which is why 07 comes back as 7.
    EXPECT_EQ(ParseIntegerList(QStringLiteral("-5,07")), QStringLiteral("-5,7"));
    // One bad element empties the whole list, not just its own place: "1,,2" does not become
    // "1,2". 99999999999 is all digits but does not fit a 32-bit integer.
    for (const char *bad : {"", "1) or (1=1", "1,,2", "1,", " 1", "+1", "1.5", "99999999999", "-"})
        EXPECT_EQ(ParseIntegerList(QLatin1String(bad)), QString()) << bad;

    TStatistic stat;
    TReportSet options;
    options.AcctSetString = QStringLiteral("3,4");
    options.CategorySetStr = QStringLiteral("1) or (1=1");
    // The set is a bit mask with bit k standing for type k, so bits 2 and 5 must come out as the
    // list (2,5).
    options.AcctTypeSet = (1u << 2) | (1u << 5);
    stat.PrepareFilters(options);
    // The text is compared exactly, including the two spaces before "in" where the other form has
    // "not".
    EXPECT_EQ(stat.Acct.Condition(QStringLiteral("c.ID")), QStringLiteral("c.ID  in (3,4)"));
    // The rejected category list gives the same form of condition as the object filter further
    // down, for which nothing was set. It excludes just -1 instead of matching nothing.
    EXPECT_EQ(stat.Category.Condition(QStringLiteral("a.ID")), QStringLiteral("a.ID not in (-1)"));
    EXPECT_EQ(stat.Type.Condition(QStringLiteral("t")), QStringLiteral("t  in (2,5)"));
    EXPECT_EQ(stat.Obj.Condition(QStringLiteral("o")), QStringLiteral("o not in (-1)"));
    // The same TStatistic is prepared a second time: the emptied account list and the zero type
    // mask must remove the earlier (3,4) and (2,5). An empty account list excludes 0, whereas the
    // other filters exclude -1.
    options.AcctSetString.clear();
    options.AcctTypeSet = 0;
    stat.PrepareFilters(options);
    EXPECT_EQ(stat.Acct.Condition(QStringLiteral("c.ID")), QStringLiteral("c.ID not in (0)"));
    EXPECT_EQ(stat.Type.Condition(QStringLiteral("t")), QStringLiteral("t not in (-1)"));
}

TEST_F(StatisticTest, IncomeAndExpenseLinesOfTheFirstRange)
{
    // Quant keeps the sign of the line, while InQuant and OutQuant split it into two amounts
    // without sign, the unused one being 0. Amounts stay in the account's currency, so T4 shows
    // 100 and not 827. A line booked straight to a top category, like T8 on 110, has that category
    // as its own FatherID.
    const QStringList columns = {"TransID", "AcctID", "TransObjectID", "Quant", "InQuant", "OutQuant", "CType",
                                 "CategoryID", "FatherID", "CName", "PersonID"};
    // Both bounds count (T1, T8); the transfer, the linked account's line and April are left out; the
    // staged payment is an expense under its kind's name.
    const std::vector<QStringList> expected = {
        {n(t1), n(cash), "1", raw(5000), raw(5000), "0", "1", "101", "100", "基本工资", n(p1)},
        {n(t2), n(cash), "1", raw(-30), "0", raw(30), "2", "111", "110", "早午晚餐", n(p2)},
        {n(t3), n(cash), "1", raw(-20), "0", raw(20), "2", "111", "110", "早午晚餐", n(p1)},
        {n(t3), n(cash), "1", raw(-10), "0", raw(10), "2", "112", "110", "买菜做饭", n(p1)},
        {n(t4), n(card), "2", raw(-100), "0", raw(100), "2", "111", "110", "早午晚餐", n(p2)},
        {n(t5), n(cash), "1", raw(1000), raw(1000), "0", "1", "102", "100", "奖金", n(p1)},
        {n(t7), n(cash), "1", raw(-300), "0", raw(300), "2", "0", "0", "分期还款", n(p1)},
        {n(t8), n(cash), "1", raw(-40), "0", raw(40), "2", "110", "110", "食品酒水", "0"},
    };
    EXPECT_EQ(rows(stat.GetIncExpSQL(quarter(), false), columns), expected);

    // The scopes: one person; one account; one category.
    TReportSet options = quarter();
    // The second person also has T12 in this range, but a debt movement of kind 35 is no income or
    // expense and must not show up.
    options.PersonSetStr = QString::number(p2);
    EXPECT_EQ(rows(stat.GetIncExpSQL(options, false), {"TransID"}), (std::vector<QStringList>{{n(t2)}, {n(t4)}}));
    options = quarter();
    options.AcctSetString = QString::number(card);
    EXPECT_EQ(rows(stat.GetIncExpSQL(options, false), {"TransID"}), (std::vector<QStringList>{{n(t4)}}));
    options = quarter();
    // Categories select single lines, not whole transactions: T3 comes once, for its line on 112.
    // The result follows the dates, not the order of the list, in which 112 stands before 102.
    options.CategorySetStr = QStringLiteral("112,102");
    EXPECT_EQ(rows(stat.GetIncExpSQL(options, false), {"TransID"}), (std::vector<QStringList>{{n(t3)}, {n(t5)}}));
    // The second range is April.
    EXPECT_EQ(rows(stat.GetIncExpSQL(quarter(), true), {"Quant", "CategoryID"}),
              (std::vector<QStringList>{{raw(-70), "111"}}));
}

// A transaction's lines on one account, object and category are one line of the statement; the
// lines of a day come by transaction, then account, object and category.
TEST_F(StatisticTest, SplitLinesOfOneCategoryAreSummedInTransactionOrder)
{
    // Booked on the day of T2 but later, so it must follow T2. Its card line is written first yet
    // expected last, because cash has the lower account id. The two cash lines on 111 are kept
    // apart by one on 112 and must still add up to -20.
    const int split = book(QDate(2024, 1, 10), 3, p2,
                           {{card, Usd, -5, 111}, {cash, 1, -12, 111}, {cash, 1, -3, 112}, {cash, 1, -8, 111}});
    TReportSet options = quarter();
    // The end date falls on the day of the split, which leaves out T3 and everything later.
    options.EndDate = QDate(2024, 1, 10);
    const QStringList columns = {"TransID", "AcctID", "TransObjectID", "CategoryID", "Quant", "OutQuant", "PersonID"};
    EXPECT_EQ(rows(stat.GetIncExpSQL(options, false), columns),
              (std::vector<QStringList>{
                  {n(t1), n(cash), "1", "101", raw(5000), "0", n(p1)},
                  {n(t2), n(cash), "1", "111", raw(-30), raw(30), n(p2)},
                  {n(split), n(cash), "1", "111", raw(-20), raw(20), n(p2)},
                  {n(split), n(cash), "1", "112", raw(-3), raw(3), n(p2)},
                  {n(split), n(card), "2", "111", raw(-5), raw(5), n(p2)},
              }));
    // One account's lines come in the same order.
    options.AcctSetString = QString::number(cash);
    // Narrowing to one account can lead SQLite to another index, so the order has to come from the
    // statement itself and is checked again. The split's card line drops out.
    EXPECT_EQ(rows(stat.GetIncExpSQL(options, false), {"TransID", "CategoryID", "Quant"}),
              (std::vector<QStringList>{{n(t1), "101", raw(5000)}, {n(t2), "111", raw(-30)},
                                        {n(split), "111", raw(-20)}, {n(split), "112", raw(-3)}}));
}

// The same lines one by one, for a reader that sums them: the lines of one transaction, account,
// object and category follow each other, in the order of the summed statement.
TEST_F(StatisticTest, UnsummedLinesOfOneKeyFollowEachOther)
{
    // The same split as in the test before, so that the two statements can be compared line by
    // line.
    const int split = book(QDate(2024, 1, 10), 3, p2,
                           {{card, Usd, -5, 111}, {cash, 1, -12, 111}, {cash, 1, -3, 112}, {cash, 1, -8, 111}});
    TReportSet options = quarter();
    options.EndDate = QDate(2024, 1, 10);
    using C = TIncExpUnsummedColumns;
    std::vector<QStringList> lines;
    TLbQuery q;
    const TSqlStatement s = stat.GetIncExpUnsummedSQL(options, false);
    // Columns are read by position here, so TIncExpUnsummedColumns has to match the select list of
    // the statement. A changed column order would show up as wrong values, not as a missing name.
    ASSERT_TRUE(q.ForEachRow(s.Text, s.Params, [&lines](const TBaseQuery::TRowValues &row) {
        QStringList line;
        // The order of this list must match the one in which the line() helper below puts its
        // values together.
        for (int c : {C::TransID, C::AcctID, C::TransObjectID, C::CategoryID, C::Amount, C::CType, C::FatherID, C::PersonID})
            line << QString::number(row.Integer(c));
        lines.push_back(line);
    }));
    // The split's two lines of cash on 111 (-12 and -8) stand together; 111 is under 110.
    const auto line = [&](int trans, int acct, int object, int category, double amount, int person) {
        // Type and parent are derived from the category alone: 101 is income under 100, anything
        // else counts as expense under 110. That fits the categories used in this test; a line on
        // 102 would need a further case.
        return QStringList{n(trans), n(acct), n(object), n(category), raw(amount), category == 101 ? "1" : "2",
                           category == 101 ? "100" : "110", n(person)};
    };
    // Within one key, -12 stands before -8, as they were booked.
    const std::vector<QStringList> expected = {line(t1, cash, 1, 101, 5000, p1), line(t2, cash, 1, 111, -30, p2),
                                               line(split, cash, 1, 111, -12, p2), line(split, cash, 1, 111, -8, p2),
                                               line(split, cash, 1, 112, -3, p2), line(split, card, 2, 111, -5, p2)};
    EXPECT_EQ(lines, expected);
}

TEST_F(StatisticTest, ComparisonOfTwoRangesInTheBaseCurrency)
{
    TReportSet options = quarter();
    using Row = std::tuple<QString, qint64, qint64>;
    // Takes options by reference, so a change made to them between two calls takes effect in the
    // next one. A key is made of type, parent and category, the ids padded to ten digits so that
    // text order equals numeric order, then the name. A category without lines in one of the
    // ranges gets 0 there.
    const auto list = [&] {
        std::vector<Row> result;
        for (const TCompareEntry &e : stat.GetCompareIncExpList(options))
            result.emplace_back(e.Key, e.First.raw(), e.Second.raw());
        return result;
    };
    // Subcategories summed into their parent; 100 USD count 827.
    EXPECT_EQ(list(), (std::vector<Row>{
                          {QStringLiteral("1,0000000100,0000000100,工资收入,"), Raw(6000), 0},
                          {QStringLiteral("2,0000000000,0000000000,分期还款,"), Raw(-300), 0},
                          {QStringLiteral("2,0000000110,0000000110,食品酒水,"), Raw(-30 - 20 - 10 - 40 - 827), Raw(-70)},
                      }));
    // Each category now has its own entry, with subcategory names indented by four spaces. The
    // parent's entry keeps just what was booked on it directly: -40 for 110, beside -877 for 111
    // and -10 for 112, which together make the -927 of the list above.
    options.ListChild = true;
    EXPECT_EQ(list(), (std::vector<Row>{
                          {QStringLiteral("1,0000000100,0000000101,    基本工资,"), Raw(5000), 0},
                          {QStringLiteral("1,0000000100,0000000102,    奖金,"), Raw(1000), 0},
                          {QStringLiteral("2,0000000000,0000000000,分期还款,"), Raw(-300), 0},
                          {QStringLiteral("2,0000000110,0000000110,食品酒水,"), Raw(-40), 0},
                          {QStringLiteral("2,0000000110,0000000111,    早午晚餐,"), Raw(-30 - 20 - 827), Raw(-70)},
                          {QStringLiteral("2,0000000110,0000000112,    买菜做饭,"), Raw(-10), 0},
                      }));
}

// The summary in one step gives what summing the per-transaction lines gave, for every grouping.
TEST_F(StatisticTest, SummaryOfTheLinesAsTheirPerTransactionSumsAddUp)
{
    for (const bool listChild : {false, true}) {
        for (const bool byPerson : {false, true}) {
            // Names the failing combination: "01" is by parent category and per person.
            SCOPED_TRACE(std::to_string(listChild) + std::to_string(byPerson));
            TReportSet options = quarter();
            options.ListChild = listChild;
            options.GroupByPerson = byPerson;
            // The sums of the lines' statement, grouped again.
            const QString person = byPerson ? QStringLiteral("PersonID, ") : QString();
            // The keys serve for grouping and for ordering, so this also fixes the order in which
            // GetIncExpSummary must deliver its sums. The person, when asked for, comes first.
            const QString keys = person + QStringLiteral("CType, FatherID, ")
                + (listChild ? QStringLiteral("CategoryID, ") : QString()) + QStringLiteral("AcctID");
            TSqlStatement former = stat.GetIncExpSQL(options, false);
            // The text is wrapped while the parameters stay as they are, since the outer select
            // adds no placeholder. Passing the four texts to one arg() call replaces them in a
            // single pass, so a percent sign inside the inner statement is left alone.
            former.Text = QStringLiteral("select CType, %1FatherID, %2 as CategoryID, AcctID, max(CName) as ccname, "
                                         "sum(Quant) as Cquant from (%3) as incexp group by %4 order by %4")
                              .arg(person, listChild ? QStringLiteral("CategoryID") : QStringLiteral("FatherID"),
                                   former.Text, keys);
            QStringList columns = {"CType", "FatherID", "CategoryID", "AcctID", "ccname", "Cquant"};
            if (byPerson)
                columns.insert(1, QStringLiteral("PersonID"));
            std::vector<QStringList> summary;
            for (const TIncExpSum &sum : stat.GetIncExpSummary(options, false)) {
                QStringList row = {n(sum.CType), n(sum.FatherID), n(sum.CategoryID), n(sum.AcctID), sum.CName,
                                   QString::number(sum.Amount.raw())};
                // Position 1 here has to agree with the position at which PersonID was put into
                // the columns above.
                if (byPerson)
                    row.insert(1, n(sum.PersonID));
                summary.push_back(row);
            }
            EXPECT_EQ(summary, rows(former, columns));
            // Two empty results would also be equal. The coarsest grouping already gives four
            // rows: income 100 on cash, the staged payment on cash, and 110 on cash and on card.
            EXPECT_GE(summary.size(), 4u);
        }
    }
}

// A top category's sum carries the greatest of its lines' names with letters compared without case,
// as the book's own max() gives it: "Banana" before "apple".
TEST_F(StatisticTest, SummaryNamesTheGreatestNameWithoutCase)
{
    // A parent of 0 makes a top category. Type 2 marks an expense.
    const auto category = [&](int parent, const char *name) {
        return newId(QStringLiteral("TBCategory"), {{QStringLiteral("ID1"), parent}, {QStringLiteral("CName"), QLatin1String(name)},
                                                    {QStringLiteral("CType"), 2}});
    };
    const int misc = category(0, "Misc");
    // apple is created first and so gets the lower id, which decides the order of the two rows
    // once children are listed.
    const int apple = category(misc, "apple"), banana = category(misc, "Banana");
    // Banana lies between two apple lines, so taking the first or the last name would give the
    // wrong answer, and so would a comparison by bytes, where "a" sorts after "B". The amounts 1,
    // 2 and 4 have a different total for each combination, so -7 shows that all three lines are
    // in.
    book(QDate(2024, 1, 5), 2, 0, {{cash, 1, -1, apple}});
    book(QDate(2024, 1, 6), 2, 0, {{cash, 1, -2, banana}});
    book(QDate(2024, 1, 7), 2, 0, {{cash, 1, -4, apple}});
    TReportSet options = quarter();
    using Row = std::tuple<int, QString, qint64>;
    const auto miscRows = [&] {
        std::vector<Row> result;
        for (const TIncExpSum &sum : stat.GetIncExpSummary(options, false))
            if (sum.FatherID == misc)
                result.emplace_back(sum.CategoryID, sum.CName, sum.Amount.raw());
        return result;
    };
    EXPECT_EQ(miscRows(), (std::vector<Row>{{misc, QStringLiteral("Banana"), Raw(-7)}}));
    options.ListChild = true;
    EXPECT_EQ(miscRows(),
              (std::vector<Row>{{apple, QStringLiteral("apple"), Raw(-5)}, {banana, QStringLiteral("Banana"), Raw(-2)}}));
}

TEST_F(StatisticTest, TheLinesOfEveryAccountAreWalkedByDate)
{
    // The statistics a large book of some fifty accounts keeps, as its closing analysis leaves them.
    TLbQuery q;
    // The order of these steps matters: analyze creates sqlite_stat1, which cannot be created by
    // hand, then its rows are replaced, and the final analyze makes the open connection load the
    // new figures. Without that last step the planner would go on with those of the small fixture
    // book.
    for (const char *sql : {"analyze",
                            "delete from sqlite_stat1",
                            "insert into sqlite_stat1 values ('TBStatement', 'TBStatement_AcctDate', '1035432 401 81'), "
                            "('TBStatement', 'TBStatement_DateLines', '1000000 550 2 1 1 1 1'), "
                            "('TBStatement', 'TBStatement_AcctObjDate', '1019520 401 401 62 1 1'), "
                            "('TBStatement', 'TBStatement_ObjDate', '1209915 401 161'), "
                            "('TBStatement', 'TBStatement_Trans', '1336104 2'), "
                            "('TBStdAcct', 'sqlite_autoindex_TBStdAcct_1', '50 1')",
                            "analyze sqlite_schema"})
        ASSERT_TRUE(q.ExecSQL(QLatin1String(sql))) << sql;
    const TSqlStatement s = stat.GetIncExpLinesSQL(quarter(), false);
    QStringList details;
    // The plan is only described, not run, but the statement's parameters are still passed along
    // with it.
    for (const QStringList &row : rows({QStringLiteral("explain query plan ") + s.Text, s.Params}, {"detail"}))
        details << row.join(u' ');
    const QString text = details.join(u'\n');
    // The first step of the plan is the outer loop. It has to be the lines, under their alias a,
    // found through the date index, and not the accounts with a search for each of them. COVERING
    // means that the index alone supplies the columns, so a column added to the statement can
    // break this. The wording is SQLite's own and may differ in another release of it.
    EXPECT_TRUE(text.startsWith(QStringLiteral("SEARCH a USING COVERING INDEX TBStatement_DateLines"))) << text.toStdString();
}

TEST_F(StatisticTest, MonthlyAveragesInHundredthsAscending)
{
    // All sums are divided by three, even for a category with lines in one month only, such as the
    // staged payment of March.
    TReportSet options = quarter(); // three months
    using Row = std::pair<QString, qint64>;
    const auto list = [&] {
        std::vector<Row> result;
        for (const TMonthAvgEntry &e : stat.GetMonthAvgList(options))
            result.emplace_back(e.Key, e.Hundredths);
        return result;
    };
    EXPECT_EQ(list(), (std::vector<Row>{
                          {QStringLiteral("0,1,0000000100,0000000100,工资收入,"), 600000 / 3},
                          {QStringLiteral("0,2,0000000000,0000000000,分期还款,"), -30000 / 3},
                          {QStringLiteral("0,2,0000000110,0000000110,食品酒水,"), (-10000 - 82700) / 3},
                      }));
    // Per person, in person order; the averages are truncated toward zero.
    options.GroupByPerson = true;
    // Grouped keys carry the person padded to ten digits, where the ungrouped ones above have a
    // plain 0. Lines without a person come first.
    const QString none = QStringLiteral("0000000000"), dad = QString::number(p1).rightJustified(10, u'0'),
                  mum = QString::number(p2).rightJustified(10, u'0');
    // Without a person there is T8: -4000 / 3 = -1333.3, so -1333. The second person has T2 and
    // T4: (-3000 - 82700) / 3 = -28566.7, so -28566, where rounding either down or to the nearest
    // would give -28567.
    EXPECT_EQ(list(), (std::vector<Row>{
                          {none + QStringLiteral(",2,0000000110,0000000110,食品酒水,"), -1333},
                          {dad + QStringLiteral(",1,0000000100,0000000100,工资收入,"), 200000},
                          {dad + QStringLiteral(",2,0000000000,0000000000,分期还款,"), -10000},
                          {dad + QStringLiteral(",2,0000000110,0000000110,食品酒水,"), -1000},
                          {mum + QStringLiteral(",2,0000000110,0000000110,食品酒水,"), -28566},
                      }));
}

TEST_F(StatisticTest, MonthlyAverageCountsCalendarMonthsAndTruncatesHundredths)
{
    // The half hundredth is there to be dropped: rounding would give 1001.
    book(QDate(2024, 5, 31), 2, 0, {{cash, 1, 10.005, 113}});
    TReportSet options;
    options.BeginDate = QDate(2024, 5, 31);
    options.EndDate = QDate(2024, 5, 31);
    TStatistic stat;
    // ASSERT, because the lines below index the first entry, which an empty list does not have.
    ASSERT_EQ(stat.GetMonthAvgList(options).size(), 1u);
    EXPECT_EQ(stat.GetMonthAvgList(options)[0].Hundredths, 1000); // 1000.5 hundredths, truncated
    // Two days that lie in two calendar months divide by 2, although the range is far shorter than
    // a month: 1000 / 2 = 500.
    options.EndDate = QDate(2024, 6, 1);                              // May and June: two months
    EXPECT_EQ(stat.GetMonthAvgList(options)[0].Hundredths, 500);
}

// Every line is converted and truncated to hundredths on its own, whatever its currency, before the
// lines of a category's accounts are added: in May, 早午晚餐 has three lines of 0.005 yuan (0 each),
// three of 0.015 USD at 8.27 (12.405, so 12 each) and two of 0.5 HKD at 0.91 (45.5, so 45 each):
// −126 hundredths, where truncating each account's sum would give −1 − 37 − 91.
TEST_F(StatisticTest, MonthlyAveragesTruncateEveryLineInEveryCurrency)
{
    const int hkd = 3;
    const int hkdCash = newAccount<TCashAcct>(QStringLiteral("港元现金"), hkd);
    PriceMemory()->UpdatePrice(hkd, 1, true, Currency::fromDouble(0.91), Currency::fromInt(1),
                               DateToDateTime(QDate(2024, 1, 1)));
    const QDate may(2024, 5, 2);
    for (int i = 0; i < 3; ++i) {
        book(may, 2, 0, {{cash, 1, -0.005, 111}});
        book(may, 2, 0, {{card, Usd, -0.015, 111}});
    }
    // Two lines of one transaction on the same account but in different categories: each is cut to
    // 45 by itself, where their sum of 91.0 would lose nothing.
    book(may, 2, 0, {{hkdCash, hkd, -0.5, 111}, {hkdCash, hkd, -0.5, 112}});
    book(may, 2, 0, {{hkdCash, hkd, -0.5, 111}});
    TReportSet options;
    // The range is one month, so the averages equal the sums and no division hides the truncation.
    // The fixture has no lines of its own in May.
    options.BeginDate = QDate(2024, 5, 1);
    options.EndDate = QDate(2024, 5, 31);
    options.ListChild = true;
    using Row = std::pair<QString, qint64>;
    std::vector<Row> list;
    for (const TMonthAvgEntry &e : stat.GetMonthAvgList(options))
        list.emplace_back(e.Key, e.Hundredths);
    EXPECT_EQ(list, (std::vector<Row>{
                        {QStringLiteral("0,2,0000000110,0000000111,    早午晚餐,"), 3 * 0 - 3 * 12 - 2 * 45},
                        {QStringLiteral("0,2,0000000110,0000000112,    买菜做饭,"), -45},
                    }));
}

TEST_F(StatisticTest, CapitalMovementsPerAccountAndTransaction)
{
    // One row for each account and transaction: the two lines of T3 become -30. CAcct names the
    // other account of a transfer, so T6 appears twice, with cash and bank pointing at each other,
    // and is 0 elsewhere. The lines of the debt account and of the linked account are not among
    // the rows.
    const QStringList columns = {"AcctID", "TransID", "Amount", "CAcct"};
    const std::vector<QStringList> expected = {
        {n(cash), n(t1), raw(5000), "0"},  {n(cash), n(t2), raw(-30), "0"}, {n(cash), n(t3), raw(-30), "0"},
        {n(cash), n(t5), raw(1000), "0"},  {n(cash), n(t6), raw(-200), n(bank)}, {n(cash), n(t7), raw(-300), "0"},
        {n(cash), n(t8), raw(-40), "0"},   {n(card), n(t4), raw(-100), "0"}, {n(bank), n(t6), raw(200), n(cash)},
    };
    EXPECT_EQ(rows(stat.GetAcctCapitalSQL(quarter()), columns), expected);
    // A chosen category keeps only income and expense transactions: the split T3 goes.
    TReportSet options = quarter();
    // The kind of the transaction decides here: the header of T3 carries 111 as well, from its
    // first line, and the split is still left out.
    options.CategorySetStr = QStringLiteral("111");
    EXPECT_EQ(rows(stat.GetAcctCapitalSQL(options), {"TransID", "Amount"}),
              (std::vector<QStringList>{{n(t2), raw(-30)}, {n(t4), raw(-100)}}));
}

TEST_F(StatisticTest, OneAccountsIncomeAndExpense)
{
    EXPECT_EQ(rows(stat.GetAcctIncExpSQL(card, QDate(2024, 1, 1), QDate(2024, 12, 31)), {"TransID", "Quant"}),
              (std::vector<QStringList>{{n(t4), raw(-100)}}));
    // Both bounds count: T7 lies on the first day and T8 on the last.
    EXPECT_EQ(rows(stat.GetAcctIncExpSQL(cash, QDate(2024, 3, 1), QDate(2024, 3, 31)), {"TransID"}),
              (std::vector<QStringList>{{n(t7)}, {n(t8)}}));
}

TEST_F(StatisticTest, BalancesPerAccountObjectAndDebtPerson)
{
    // The cash account's lines of three persons give one row; the debt account one per person.
    const std::vector<QStringList> expected = {
        {n(cash), "1", "0", raw(5000 - 30 - 30 + 1000 - 200 - 300 - 40)},
        {n(card), "2", "0", raw(-100)},
        {n(bank), "1", "0", raw(200)},
        {n(debt), "1", n(p1), raw(100)},
        {n(debt), "1", n(p2), raw(-40)},
        {n(linked), "1", "0", raw(-999)},
    };
    EXPECT_EQ(rows(stat.GetAcctBalanceSQL(quarter()), {"AcctId", "TransObjectID", "PersonID", "Bala"}), expected);
    // A finished account loses its row even though its balance is not zero, leaving five of the
    // six.
    ASSERT_TRUE(exec(QStringLiteral("update TBStdAcct set Finished=1 where ID=?"), {linked}));
    EXPECT_EQ(rows(stat.GetAcctBalanceSQL(quarter()), {"AcctId"}).size(), expected.size() - 1);
}

} // namespace
