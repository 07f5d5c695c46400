// The daily report's charts and its pure building blocks: chart points, the order of the lines, the
// column layout and the report functions.
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabBar>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QPieSeries>
#include <QtCharts/QValueAxis>

#include "reports/IncExpGraph.h"
#include "reports/ReportFixtureBook.h"
#include "reports/ReportReading.h"
#include "reports/RptIncExp.h"

namespace {

// Builds one report line. The sign of the amount tells income from expense, and both amounts are
// set alike, as if in the local currency. CType, FatherID and Person are not set here; tests that
// depend on them fill them in afterwards.
RIncExpItem line(const QDate &date, int category, double local, const QString &name = {}, int person = 0)
{
    RIncExpItem item;
    item.TransDate = date;
    item.CategoryID = category;
    item.CName = name.isEmpty() ? QStringLiteral("类%1").arg(category) : name;
    item.PersonID = person;
    item.Quant = item.LocalQuant = Currency::fromDouble(local);
    return item;
}

using Slices = chartkit::Values;

// The bars' labels and the values of each set.
struct ShownBars {
    // The values are indexed by set first and then by label, so values[1][0] is the second set's
    // bar over the first label.
    QStringList labels;
    std::vector<std::vector<double>> values;
};
ShownBars shownBars(TRptIncExpFm &page)
{
    // Only the window of categories now shown is read, not all the data behind the pager.
    ShownBars bars{page.BarPages().Shown(), {}};
    for (QAbstractSeries *series : page.Bar->chart()->series())
        if (auto *bar = qobject_cast<QBarSeries *>(series))
            for (QBarSet *set : bar->barSets()) {
                std::vector<double> values;
                for (int i = 0; i < set->count(); ++i)
                    values.push_back(set->at(i));
                bars.values.push_back(values);
            }
    return bars;
}

Slices slices(const QPieSeries &pie)
{
    Slices list;
    for (const QPieSlice *slice : pie.slices())
        list.push_back({slice->label(), slice->value()});
    return list;
}

using RptIncExpChartTest = ReportBookTest;

} // namespace

TEST(IncExpGraph, MonthsWithLinesOnlyAndTheLargestEightSlices)
{
    // The lines are out of date order and February has none, so two sorted bars are expected.
    // March holds +7 and -5, which are not netted: 7 goes to the income and 5, without its sign,
    // to the expense.
    const auto bars = IncExpBarPoints({line({2024, 3, 9}, 111, -5), line({2024, 1, 2}, 111, 40), line({2024, 3, 1}, 112, 7)}, false);
    ASSERT_EQ(bars.Items.size(), 2u);
    EXPECT_EQ(bars.Items[0].Name, QStringLiteral("2024-01"));
    EXPECT_EQ(bars.Items[1].Name, QStringLiteral("2024-03"));
    EXPECT_EQ(bars.Items[1].InSum, Currency::fromInt(7));
    EXPECT_EQ(bars.Items[1].OutSum, Currency::fromInt(5));

    std::vector<RIncExpItem> ten;
    for (int i = 1; i <= 10; ++i)
        ten.push_back(line({2024, 1, i}, 120 + i, -10.0 * i));
    const TIncExpPie pie = IncExpPiePoints(ten, false, false);
    Slices expected;
    for (int i = 10; i >= 3; --i)
        expected.push_back({QStringLiteral("类%1").arg(120 + i), 10.0 * i});
    // The two smallest, 10 and 20, are joined in one slice of 30. The expense total still covers
    // all ten lines: 10 * (1 + 2 + ... + 10) = 550.
    expected.push_back({QStringLiteral("其他"), 30});
    EXPECT_EQ(pie.Slices, expected);
    EXPECT_EQ(pie.Expense, Currency::fromInt(550));

    // Income only, the expense side: no slices, no expense. A refund on an expense category is income.
    const TIncExpPie income = IncExpPiePoints({line({2024, 1, 1}, 101, 300), line({2024, 1, 2}, 111, 20)}, false, false);
    EXPECT_TRUE(income.Slices.empty());
    EXPECT_EQ(income.Income, Currency::fromInt(320));
    EXPECT_EQ(FormatReportNumber(2, true, income.Expense.toDouble()), QStringLiteral("0"));
}

TEST(IncExpGraph, PersonsInTheCodePagesOrderAndBarsSixToAPage)
{
    // These lines carry no names of their own and differ in PersonID, yet they must give three
    // bars: persons without distinct names are not merged into one.
    const auto persons = IncExpBarPoints({line({2024, 1, 1}, 1, 5, {}, 2), line({2024, 1, 1}, 1, 6, {}, 1),
                                          line({2024, 1, 1}, 1, 7, {}, 0)},
                                         true);
    // The persons' names arrive with the lines.
    std::vector<RIncExpItem> named = {line({2024, 1, 1}, 1, 5, {}, 2), line({2024, 1, 1}, 1, 6, {}, 1), line({2024, 1, 1}, 1, 7, {}, 0)};
    named[0].Person = QStringLiteral("妈妈");
    named[1].Person = QStringLiteral("爸爸");
    named[2].Person = QStringLiteral("无");
    QStringList names;
    for (const TIncExpGraphItem &point : IncExpBarPoints(named, true).Items)
        names << point.Name;
    // In the GBK code page the order is 爸, 妈, 无. Unicode would give 妈, 无, 爸 and the ids 无, 爸爸, 妈妈,
    // so this result tells the three orders apart.
    EXPECT_EQ(names, (QStringList{"爸爸", "妈妈", "无"}));
    EXPECT_EQ(persons.Items.size(), 3u);

    QChart chart;
    chartkit::BarPager pager(&chart, 6);
    QStringList months;
    for (int m = 1; m <= 8; ++m)
        months << QStringLiteral("2024-%1").arg(m, 2, 10, QLatin1Char('0'));
    pager.SetData(months, {QStringLiteral("收入"), QStringLiteral("支出")}, {std::vector<double>(8, 1), std::vector<double>(8, 2)});
    EXPECT_EQ(pager.PageCount(), 2);
    EXPECT_EQ(pager.Shown().size(), 6);
    pager.Next();
    EXPECT_EQ(pager.Shown(), (QStringList{"2024-07", "2024-08"}));
}

TEST(IncExpItems, AParentsOwnLinesComeBeforeItsSubCategoriesWhateverTheirIds)
{
    // 101 was moved under 106: its id is below its parent's.
    std::vector<RIncExpItem> lines = {line({2024, 1, 1}, 101, 5), line({2024, 1, 2}, 106, 6), line({2024, 1, 3}, 107, 7)};
    // All three lines share the parent 106, and the line whose CategoryID equals its FatherID is
    // the parent's own. It has to come first, then the sub-categories by id: 106, 101, 107 and not
    // 101, 106, 107.
    for (RIncExpItem &item : lines) {
        item.CType = 1;
        item.FatherID = 106;
    }
    TReportSet options;
    options.GroupByCategory = options.ListChild = true;
    SortIncExpLines(lines, options);
    EXPECT_EQ((std::vector<int>{lines[0].CategoryID, lines[1].CategoryID, lines[2].CategoryID}), (std::vector<int>{106, 101, 107}));
    // By amount, descending, once single lines are listed.
    options.ListChild = false;
    options.SortBySum = true;
    SortIncExpLines(lines, options);
    EXPECT_EQ((std::vector<int>{lines[0].CategoryID, lines[1].CategoryID, lines[2].CategoryID}), (std::vector<int>{107, 106, 101}));
}

TEST(IncExpItems, SingleLinesFollowTheDateAndAmountOrdersAskedFor)
{
    // Read by date as the statement gives them; two days hold two lines each. Categories name the
    // lines.
    const std::vector<RIncExpItem> read = {line({2024, 1, 1}, 1, 5), line({2024, 1, 1}, 2, 9), line({2024, 1, 2}, 3, 7),
                                           line({2024, 1, 3}, 4, 2), line({2024, 1, 3}, 5, 8)};
    struct Case {
        bool dateAscending, sumAscending;
        std::vector<int> expected;
    };
    // The date decides first and the amount only orders lines of one day. With dates falling and
    // amounts rising, 3 January comes first with 4 (2) and 5 (8), then 3, then 1 January with 1
    // (5) and 2 (9): 4, 5, 3, 1, 2.
    for (const Case &c : {Case{true, true, {1, 2, 3, 4, 5}}, Case{true, false, {2, 1, 3, 5, 4}},
                          Case{false, true, {4, 5, 3, 1, 2}}, Case{false, false, {5, 4, 3, 2, 1}}}) {
        // SortIncExpLines sorts in place, so each case starts from a fresh copy in the order of
        // reading and gets no help from the case before.
        std::vector<RIncExpItem> lines = read;
        // All lines get the same kind, so that only the date and the amount can decide the order.
        for (RIncExpItem &item : lines)
            item.CType = 2;
        TReportSet options;
        options.SortByDate = options.SortBySum = true;
        options.DateOrderAscending = c.dateAscending;
        options.SumOrderAscending = c.sumAscending;
        SortIncExpLines(lines, options);
        std::vector<int> order;
        for (const RIncExpItem &item : lines)
            order.push_back(item.CategoryID);
        EXPECT_EQ(order, c.expected) << c.dateAscending << c.sumAscending;
    }
}

TEST(IncExpItems, PersonsOfOneNameStandTogetherUnderTheFirstId)
{
    // 爸爸 has the ids 3 and 1, with 妈妈's 2 between them. Sorting by id alone would give 1, 2, 3 and
    // split his lines; the expected 3, 1, 2 keeps them together, the earlier date first.
    std::vector<RIncExpItem> lines = {line({2024, 1, 1}, 101, 5, {}, 3), line({2024, 1, 2}, 101, 6, {}, 2), line({2024, 1, 3}, 101, 7, {}, 1)};
    lines[0].Person = lines[2].Person = QStringLiteral("爸爸");
    lines[1].Person = QStringLiteral("妈妈");
    TReportSet options;
    options.GroupByPerson = true;
    SortIncExpLines(lines, options);
    EXPECT_EQ((std::vector<int>{lines[0].PersonID, lines[1].PersonID, lines[2].PersonID}), (std::vector<int>{3, 1, 2}));
    // Both of 爸爸's lines stand together, so that one person row covers them.
    EXPECT_EQ((QStringList{lines[0].Person, lines[1].Person, lines[2].Person}), (QStringList{"爸爸", "爸爸", "妈妈"}));
}

TEST(IncExpItems, ColumnsGrowByTheirShareAndStandRightToLeft)
{
    using L = TIncExpLayout;
    TReportSet options;
    options.GroupByCategory = options.ListDetail = true;
    // Every start width counts but the category's: 109+66+77+133+75+56 = 516 share 60.
    const TIncExpLayout detail = ArrangeIncExpColumns(options);
    // Each start width w becomes w + 60 * w / 516, rounded: 109 + 12.67 gives 122, and 133 + 15.47
    // gives 148. A hidden column has the width 0. Changing one start width changes the sum, and
    // with it the share of every other column.
    const double widths[] = {122, 0, 74, 86, 148, 84, 63};
    for (int c = 0; c < L::ColumnCount; ++c)
        EXPECT_EQ(detail.Cols[c].W, widths[c]) << c;
    EXPECT_FALSE(detail.Cols[L::Description].Visible);
    // Places are worked out from the right edge at 708, each column standing left of the one
    // before: 645 for the currency, 561 for the amount, 475 for the date and 279 for the account.
    EXPECT_EQ(detail.Cols[L::CurrencyName].X, 708 - 63);
    EXPECT_EQ(detail.Cols[L::Amount].X, 708 - 63 - 84);
    EXPECT_EQ(detail.Cols[L::Date].X, 708 - 63 - 84 - 86);
    EXPECT_EQ(detail.Cols[L::Account].X, 708 - 63 - 84 - 86 - 74 - 122);
    EXPECT_EQ(detail.LevelX[L::CategoryLevel], 5 + 20);
    EXPECT_EQ(detail.GroupHead, QStringLiteral("收支类目"));

    // Four groupings without single lines: only amount and currency, with their gaps of 30.
    options = TReportSet();
    options.GroupByAcct = options.GroupByPerson = options.GroupByCategory = options.GroupByDescri = true;
    options.ListChild = true;
    const TIncExpLayout grouped = ArrangeIncExpColumns(options);
    // With two columns left, the start widths 75 and 56 grow by 51 and 38, again in proportion, as
    // there is more free room to share.
    EXPECT_EQ(grouped.Cols[L::Amount].W, 126);
    EXPECT_EQ(grouped.Cols[L::CurrencyName].W, 94);
    // Here a gap of 30 stands right of each column, also between the last one and the edge: 708 -
    // 30 - 94 = 584, then 584 - 30 - 126 = 428.
    EXPECT_EQ(grouped.Cols[L::CurrencyName].X, 708 - 30 - 94);
    EXPECT_EQ(grouped.Cols[L::Amount].X, 708 - 30 - 94 - 30 - 126);
    // The levels are indented by steps of 35, except for the step of 15 from the fourth to the
    // fifth.
    const double levels[] = {45, 80, 115, 150, 165, 200};
    for (int level = 0; level < L::LevelCount; ++level)
        EXPECT_EQ(grouped.LevelX[level], levels[level]) << level;
}

TEST_F(RptIncExpChartTest, TheChartsHoldTheReportsSums)
{
    auto page = OpenReportPage<TRptIncExpFm>();
    ReportFixtureBook::SetRange(page->Options);
    // The charts are on the second tab, so a real click on it comes first; the checks below read
    // what the page shows after that.
    QTest::mouseClick(page->RzTabControl, Qt::LeftButton, {}, page->RzTabControl->tabRect(1).center());
    ASSERT_EQ(page->RzTabControl->currentIndex(), 1);
    EXPECT_TRUE(page->rzGpperchart->isVisible());
    EXPECT_EQ(page->PnSimpleCustom->height(), 30);

    ShownBars bars = shownBars(*page);
    EXPECT_EQ(bars.labels, (QStringList{"2024-01", "2024-02", "2024-03", "2024-04"}));
    // Income comes first, then expense. April has no income but still gets its place because it
    // has an expense. The sets add up to the totals checked below: 5000 + 7000 + 6688 = 18688 and
    // 155.5 + 500 + 64.5 + 150 = 870, which leaves 17818.
    EXPECT_EQ(bars.values, (std::vector<std::vector<double>>{{5000, 7000, 6688, 0}, {155.5, 500, 64.5, 150}}));
    // Each percentage is the slice's part of 18688, rounded on its own: 15000 gives 80.3 and 888
    // gives 4.8. The four therefore add up to 100.1 and not to 100.
    EXPECT_EQ(slices(*page->Series2), (Slices{{"基本工资 80.3%", 15000}, {"奖金 10.7%", 2000}, {"礼金收入 4.8%", 888}, {"其他收入 4.3%", 800}}));
    EXPECT_EQ(page->LBtolin->text(), QStringLiteral("18,688.00"));
    EXPECT_EQ(page->LBtolout->text(), QStringLiteral("870.00"));
    EXPECT_EQ(page->LBtol->text(), QStringLiteral("17,818.00"));

    ClickBox(page->RzRBout);
    EXPECT_EQ(page->pnlPieTitleText->text(), QStringLiteral("支出对比饼图"));
    const Slices expense = slices(*page->Series2);
    ASSERT_EQ(expense.size(), 5u);
    EXPECT_EQ(expense[0].second, 300);
    EXPECT_EQ(expense[1].second, 235.5);
    // 64.5 of the whole expense of 870 is 7.4 percent.
    EXPECT_EQ(expense[4], (std::pair<QString, double>{"买菜做饭 7.4%", 64.5}));

    ClickBox(page->rzGpperchart);
    bars = shownBars(*page);
    EXPECT_EQ(bars.labels, (QStringList{"爸爸", "妈妈", "无"}));
    // The same lines are now summed by person instead of by month, so the totals stay: 17000 + 888
    // + 800 = 18688 and 470 + 400 = 870.
    EXPECT_EQ(bars.values, (std::vector<std::vector<double>>{{17000, 888, 800}, {470, 400, 0}}));

    // The axis moves by a tenth of its range; a page button puts it back.
    QValueAxis *axis = chartkit::ValueAxisOf(*page->Bar->chart());
    // Both ends are read before the click, as the expected step depends on the range before the
    // move. The axis is asked for again after each click, so the test does not rely on the page
    // keeping the same axis object.
    const double low = axis->min(), high = axis->max();
    QTest::mouseClick(page->btnChartUp, Qt::LeftButton);
    axis = chartkit::ValueAxisOf(*page->Bar->chart());
    EXPECT_DOUBLE_EQ(axis->min(), low + (high - low) / 10);
    QTest::mouseClick(page->btnChartLeft, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(chartkit::ValueAxisOf(*page->Bar->chart())->min(), low);

    // A click on the bars enlarges them; another puts the pie back.
    QTest::mouseClick(page->Bar->viewport(), Qt::LeftButton);
    EXPECT_TRUE(page->BarEnlarged());
    EXPECT_FALSE(page->pnlPie->isVisible());
    QTest::mouseClick(page->Bar->viewport(), Qt::LeftButton);
    EXPECT_TRUE(page->pnlPie->isVisible());
}

TEST_F(RptIncExpChartTest, ReportFunctionsAnswerForAnyTemplate)
{
    // Arguments stand without quotes, and '' is an empty one, which gives the person name 无. In
    // the fixture book one unit of currency 2 is worth 8 local ones, so 25 becomes 200.0000;
    // currency 1 leaves the amount as it is and has an empty name.
    const std::pair<const char *, const char *> cases[] = {
        {"GetCTypeName(2)", "支出"},          {"GetCTypeName(4)", "其他"},   {"GetLocalQuant(25, 2)", "200.0000"},
        {"GetLocalQuant(25, 1)", "25.0000"}, {"GetCurrencyName(1)", ""},    {"GetCurrencyName(2)", "美元"},
        {"GetPersonName('')", "无"},          {"GetPersonName(爸爸)", "爸爸"},
    };
    for (const auto &[call, expected] : cases) {
        QString value;
        // The return value only says whether the function is known. It is true for
        // GetCurrencyName(1) too, whose answer is empty, so an empty value must not be taken for a
        // failure.
        EXPECT_TRUE(TRptIncExpFm::ReportUserFunction(QString::fromUtf8(call), value)) << call;
        EXPECT_EQ(value, QString::fromUtf8(expected)) << call;
    }
    QString value;
    EXPECT_FALSE(TRptIncExpFm::ReportUserFunction(QStringLiteral("Other(1)"), value));
}
