// The yearly income and expense report and its charts on the report tests' book (ReportFixtureBook.h),
// with two loan instalments added in March: one paid by 爸爸 (kind 37, -60.00) and one received by
// 妈妈 (kind 38, +40.00). Every cell below is summed by hand from the lines listed there; December
// 2023 (L0) stays out of 2024.
#include <optional>

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QtCharts/QBarSet>
#include <QtCharts/QChartView>
#include <QtCharts/QPieSeries>
#include <QtCharts/QValueAxis>

#include "reports/ReportFixtureBook.h"
#include "store/BaseQuery.h"
#include "reports/ReportChartPanel.h"
#include "reports/ReportPreview.h"
#include "reports/RptYearIncExp.h"
#include "reports/ReportRows.h"

namespace {

// Checks the yearly income and expense report and its charts cell by cell against sums worked out
// by hand. The fixture opens a book, adds two loan instalments and shows a report page. A test
// then sets options or clicks the page's controls, refreshes, and compares the printed lines with
// lists built by row() and months(). Options written directly need RefreshData() or the refresh
// button before the document shows them. The expected cells are literal texts, so a change to the
// book's lines, the number format or the category order has to be carried into the lists here.
QStringList row(const QString &label, const std::vector<const char *> &cells)
{
    // The label is the first entry, so a list built here is one longer than cells: two entries for
    // a year-only row, six for a quarter row.
    QStringList texts{label};
    for (const char *cell : cells)
        texts << QString::fromUtf8(cell);
    return texts;
}

// A month row: the twelve months and the year, "0" where nothing was booked.
QStringList months(const QString &label, const std::map<int, const char *> &booked, const char *year)
{
    std::vector<const char *> cells;
    // The keys of booked are month numbers from 1. {{3, "40.00"}} gives "0", "0", "40.00" and nine
    // more "0"; a key outside 1 to 12 would be dropped without notice.
    for (int m = 1; m <= 12; ++m)
        cells.push_back(booked.count(m) ? booked.at(m) : "0");
    // The year is passed in and not summed from the months, so a wrong sum on either side shows up
    // as a difference.
    cells.push_back(year);
    return row(label, cells);
}

// Holds one page per test, made after the book is ready and destroyed before the book is taken
// down. The instalments are written before the page exists, so its first refresh already finds
// them.
class RptYearIncExpTest : public ReportBookTest
{
protected:
    void SetUp() override
    {
        // The base class comes first, because instalment() needs an open book and takes the cash
        // account and the persons from data.
        ReportBookTest::SetUp();
        // The sign says which way the money went: -60 is expected as 60.00 on the expense side,
        // +40 as 40.00 on the income side.
        instalment(QDate(2024, 3, 10), 37, data.dad, -60);
        instalment(QDate(2024, 3, 12), 38, data.mum, 40);
        page = std::make_unique<TRptYearIncExpFm>();
        page->resize(1000, 700);
        page->show();
    }
    void TearDown() override
    {
        // The page goes before the book it reads from.
        page.reset();
        ReportBookTest::TearDown();
    }

    // A loan instalment of the cash account, booked on a category as the debt pages book it.
    void instalment(const QDate &date, int kind, int person, double amount)
    {
        TLbQuery q;
        // InsertRow() hands back the key of the new transaction here. The statement line needs it
        // as TransID, so the transaction has to be written first.
        qint64 id = 0;
        const Currency sum = Currency::fromDouble(amount);
        // A failed ASSERT_TRUE leaves this helper and not the calling test, though the test still
        // counts as failed. Both rows carry the category BasicPay, yet the report is expected to
        // list them under the name of their kind: 基本工资 stays at 15,000.00 for the first quarter,
        // with neither 40 nor 60 in it.
        ASSERT_TRUE(q.InsertRow(QStringLiteral("TBTransaction"),
                                {{QStringLiteral("TransType"), kind}, {QStringLiteral("PersonID"), person},
                                 {QStringLiteral("TDate"), date}, {QStringLiteral("CategoryID"), ReportFixtureBook::BasicPay},
                                 {QStringLiteral("AcctNo1"), data.cash}, {QStringLiteral("AssetID1"), 1},
                                 {QStringLiteral("Sum1"), sum}},
                                &id));
        ASSERT_TRUE(q.InsertRow(QStringLiteral("TBStatement"),
                                {{QStringLiteral("TransID"), id}, {QStringLiteral("AcctID"), data.cash},
                                 {QStringLiteral("CategoryID"), ReportFixtureBook::BasicPay},
                                 {QStringLiteral("TransObjectID"), 1}, {QStringLiteral("Amount"), sum},
                                 {QStringLiteral("TransDate"), date}}));
    }

    // Goes through the button and not through RefreshData(), so the button's own path is covered
    // as well. The document belongs to the page's view and must be read before page is reset.
    const rpt::Document &refresh()
    {
        QTest::mouseClick(page->Sprefurbish, Qt::LeftButton);
        return page->ReportView->Document();
    }
    // Refreshes on every call, then keeps the lines from 收入 on, which leaves out the title and the
    // column heads.
    std::vector<QStringList> rows() { return LinesFrom(refresh(), QStringLiteral("收入")); }
    void clickRadio(int index)
    {
        // Index 1 gives the quarter columns and index 2 the year column alone; a page whose
        // buttons were not touched shows months.
        QTest::mouseClick(page->DateGroupButtons->button(index), Qt::LeftButton);
    }

    std::unique_ptr<TRptYearIncExpFm> page;
};

TEST_F(RptYearIncExpTest, EachCategoryAndMonthAsWorkedOutByHand)
{
    page->RefreshData();
    const rpt::Document &doc = page->ReportView->Document();
    // Stops here when nothing was printed, since Pages[0] and the cells below are read without
    // another check.
    ASSERT_FALSE(doc.IsEmpty());
    // The month layout, with thirteen columns of figures, prints landscape; the quarter layout is
    // expected upright.
    EXPECT_TRUE(doc.Landscape);
    // March as an example: income 40 + 5,000 + 1,688 = 6,728, expense 60 + 64.50 = 124.50, net
    // 6,603.50. April has expense alone and its net prints as 150.00 without a sign, but it still
    // counts as negative in the year: 4,844.50 + 6,500 + 6,603.50 - 150 = 17,798.
    const std::vector<QStringList> expected = {
        {QStringLiteral("收入")},
        months(QStringLiteral("分期收款"), {{3, "40.00"}}, "40.00"),
        months(QStringLiteral("工资收入"), {{1, "5,000.00"}, {2, "7,000.00"}, {3, "5,000.00"}}, "17,000.00"),
        months(QStringLiteral("其他收入"), {{3, "1,688.00"}}, "1,688.00"),
        months(QStringLiteral("收入小计："), {{1, "5,000.00"}, {2, "7,000.00"}, {3, "6,728.00"}}, "18,728.00"),
        {QStringLiteral("支出")},
        months(QStringLiteral("分期还款"), {{3, "60.00"}}, "60.00"),
        months(QStringLiteral("食品酒水"), {{1, "155.50"}, {2, "200.00"}, {3, "64.50"}}, "420.00"),
        months(QStringLiteral("衣服饰品"), {{2, "300.00"}, {4, "150.00"}}, "450.00"),
        months(QStringLiteral("支出小计："), {{1, "155.50"}, {2, "500.00"}, {3, "124.50"}, {4, "150.00"}}, "930.00"),
        months(QStringLiteral("合计："), {{1, "4,844.50"}, {2, "6,500.00"}, {3, "6,603.50"}, {4, "150.00"}}, "17,798.00"),
    };
    EXPECT_EQ(LinesFrom(doc, QStringLiteral("收入")), expected);
    // The heads: twelve months and the year; the year of the report and the base currency.
    const std::vector<QStringList> lines = ReportLines(doc);
    // The heads are searched for among all printed lines, because the comparison above starts
    // below them.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        QStringList{QStringLiteral("收支类别"), "第1月", "第2月", "第3月", "第4月", "第5月", "第6月", "第7月",
                                    "第8月", "第9月", "第10月", "第11月", "第12月", "全年"}),
              lines.end());
    EXPECT_FALSE(doc.Pages[0].ItemsWithText(QStringLiteral("统计年度：2024年")).empty());
    // Net expense prints red, net income black.
    EXPECT_EQ(CellOf(doc, QStringLiteral("合计："), QStringLiteral("mdDate4"))->Style.FontColor, QColor(Qt::red));
    EXPECT_EQ(CellOf(doc, QStringLiteral("合计："), QStringLiteral("mdDate3"))->Style.FontColor, QColor(Qt::black));
    // Expense rows print positive figures too, and are told from income by the same red.
    EXPECT_EQ(CellOf(doc, QStringLiteral("食品酒水"), QStringLiteral("mdDateAll"))->Style.FontColor, QColor(Qt::red));
    EXPECT_EQ(CellOf(doc, QStringLiteral("工资收入"), QStringLiteral("mdDateAll"))->Style.FontColor, QColor(Qt::black));
}

// The template that the report is built on: its column heads bold, the lines above them plain.
TEST_F(RptYearIncExpTest, TheTemplatesColumnHeadsAreBoldAndTheLinesAboveThemPlain)
{
    page->RefreshData();
    rpt::Band *head = page->Report.FindBand(QStringLiteral("phTitle"));
    // boldOf reads through head, so a template without this band has to end the test here.
    ASSERT_NE(head, nullptr);
    // An empty optional equals neither true nor false, so a memo that is not in the band fails
    // both loops below and does not pass as plain.
    const auto boldOf = [head](const char *memo) -> std::optional<bool> {
        const rpt::Memo *found = head->FindMemo(QLatin1String(memo));
        return found ? std::optional<bool>(found->Style.Bold) : std::nullopt;
    };
    for (const char *memo : {"mhCategory", "mhDate1", "mhDate12", "mhDateAll", "mhTitle"})
        EXPECT_EQ(boldOf(memo), true) << memo;
    for (const char *memo : {"mhMakeDate", "Memo3", "Memo4"})
        EXPECT_EQ(boldOf(memo), false) << memo;
}

TEST_F(RptYearIncExpTest, SubCategoriesByQuarterFromTheQuickOptions)
{
    page->RefreshData();
    // The choices are made by clicks after a first refresh. The options have to follow at once,
    // before the next refresh reads them.
    QTest::mouseClick(page->ckbListChild, Qt::LeftButton);
    clickRadio(1);
    EXPECT_TRUE(page->Options.ListChild);
    EXPECT_EQ(page->Options.GroupDateSect, 1);
    // First quarter: expense 60 + 420 + 300 = 780, net 18,728 - 780 = 17,948. The second quarter
    // is a net expense of 150, so the year is 17,948 - 150 = 17,798. A category with subs closes
    // with its own 合计 line; one without, such as 分期收款, does not.
    const std::vector<QStringList> expected = {
        {QStringLiteral("收入")},
        row(QStringLiteral("分期收款"), {"40.00", "0", "0", "0", "40.00"}),
        // A top category without lines of its own: its own row is 0, its subs follow, then the total.
        row(QStringLiteral("工资收入"), {"0", "0", "0", "0", "0"}),
        row(QStringLiteral("基本工资"), {"15,000.00", "0", "0", "0", "15,000.00"}),
        row(QStringLiteral("奖金"), {"2,000.00", "0", "0", "0", "2,000.00"}),
        row(QStringLiteral("工资收入合计"), {"17,000.00", "0", "0", "0", "17,000.00"}),
        row(QStringLiteral("其他收入"), {"800.00", "0", "0", "0", "800.00"}),
        row(QStringLiteral("礼金收入"), {"888.00", "0", "0", "0", "888.00"}),
        row(QStringLiteral("其他收入合计"), {"1,688.00", "0", "0", "0", "1,688.00"}),
        row(QStringLiteral("收入小计："), {"18,728.00", "0", "0", "0", "18,728.00"}),
        {QStringLiteral("支出")},
        row(QStringLiteral("分期还款"), {"60.00", "0", "0", "0", "60.00"}),
        row(QStringLiteral("食品酒水"), {"120.00", "0", "0", "0", "120.00"}),
        row(QStringLiteral("早午晚餐"), {"235.50", "0", "0", "0", "235.50"}),
        row(QStringLiteral("买菜做饭"), {"64.50", "0", "0", "0", "64.50"}),
        row(QStringLiteral("食品酒水合计"), {"420.00", "0", "0", "0", "420.00"}),
        row(QStringLiteral("衣服饰品"), {"0", "150.00", "0", "0", "150.00"}),
        row(QStringLiteral("衣服裤子"), {"300.00", "0", "0", "0", "300.00"}),
        row(QStringLiteral("衣服饰品合计"), {"300.00", "150.00", "0", "0", "450.00"}),
        row(QStringLiteral("支出小计："), {"780.00", "150.00", "0", "0", "930.00"}),
        row(QStringLiteral("合计："), {"17,948.00", "150.00", "0", "0", "17,798.00"}),
    };
    const rpt::Document &doc = refresh();
    EXPECT_FALSE(doc.Landscape);
    EXPECT_EQ(LinesFrom(doc, QStringLiteral("收入")), expected);
    const std::vector<QStringList> lines = ReportLines(doc);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        QStringList{QStringLiteral("收支类别"), "第1季度", "第2季度", "第3季度", "第4季度", "全年"}),
              lines.end());

    // The choices stay with the book: a new page shows them.
    page.reset();
    // The new page is neither shown nor refreshed before the checks, so its construction alone has
    // to bring the stored choices back.
    page = std::make_unique<TRptYearIncExpFm>();
    EXPECT_TRUE(page->ckbListChild->isChecked());
    EXPECT_TRUE(page->DateGroupButtons->button(1)->isChecked());
}

TEST_F(RptYearIncExpTest, PersonsWithTheYearColumnOnly)
{
    // Set in the options directly and not through a control, so it must stand before RefreshData()
    // runs.
    page->Options.GroupByPerson = true;
    page->RefreshData();
    clickRadio(2);
    // Both sides are split by person, and lines without a person come first, under 无. Income: 800
    // + 17,000 + 928 = 18,728. Expense: 530 + 400 = 930, so the net matches the month and quarter
    // layouts.
    const std::vector<QStringList> expected = {
        {QStringLiteral("收入")},
        {QStringLiteral("无")},
        row(QStringLiteral("其他收入"), {"800.00"}),
        row(QStringLiteral("无小计："), {"800.00"}),
        {QStringLiteral("爸爸")},
        row(QStringLiteral("工资收入"), {"17,000.00"}),
        row(QStringLiteral("爸爸小计："), {"17,000.00"}),
        {QStringLiteral("妈妈")},
        row(QStringLiteral("分期收款"), {"40.00"}),
        row(QStringLiteral("其他收入"), {"888.00"}),
        row(QStringLiteral("妈妈小计："), {"928.00"}),
        row(QStringLiteral("收入小计："), {"18,728.00"}),
        {QStringLiteral("支出")},
        {QStringLiteral("爸爸")},
        row(QStringLiteral("分期还款"), {"60.00"}),
        row(QStringLiteral("食品酒水"), {"320.00"}),
        row(QStringLiteral("衣服饰品"), {"150.00"}),
        row(QStringLiteral("爸爸小计："), {"530.00"}),
        {QStringLiteral("妈妈")},
        row(QStringLiteral("食品酒水"), {"100.00"}),
        row(QStringLiteral("衣服饰品"), {"300.00"}),
        row(QStringLiteral("妈妈小计："), {"400.00"}),
        row(QStringLiteral("支出小计："), {"930.00"}),
        row(QStringLiteral("合计："), {"17,798.00"}),
    };
    EXPECT_EQ(rows(), expected);
}

TEST_F(RptYearIncExpTest, TheReportCoversTheYearOfTheRangeStartAndTheYearTyped)
{
    // A range over two years from the options: only 2024 is summed.
    page->Options.DateSectIndex = 11;
    // The refresh is expected to widen the range to the whole year of its start, and to cut off
    // the part that reaches into 2025.
    page->Options.BeginDate = QDate(2024, 3, 1);
    page->Options.EndDate = QDate(2025, 2, 28);
    // Dated inside the range as given but outside 2024. If the range were used unchanged, the 777
    // would turn up in the net total checked below.
    instalment(QDate(2025, 1, 5), 38, data.dad, 777);
    page->RefreshData();
    EXPECT_EQ(page->Options.BeginDate, QDate(2024, 1, 1));
    EXPECT_EQ(page->Options.EndDate, QDate(2024, 12, 31));
    // The last cell of the last row is the net total of the year.
    EXPECT_EQ(rows().back().last(), QStringLiteral("17,798.00"));

    // The year typed: the range becomes that year, and the report shows it after 刷新.
    page->edtStatYear->setFocus();
    // With the old year selected, the first digit typed replaces it.
    QTest::keyClick(page->edtStatYear, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(page->edtStatYear, QStringLiteral("2025"));
    // Typing alone moves the range; no refresh has run at this point.
    EXPECT_EQ(page->Options.BeginDate, QDate(2025, 1, 1));
    EXPECT_EQ(page->Options.EndDate, QDate(2025, 12, 31));
    // The year has no expense line, so the 支出 part is absent altogether and not printed with
    // zeros.
    const std::vector<QStringList> expected = {
        {QStringLiteral("收入")},
        months(QStringLiteral("分期收款"), {{1, "777.00"}}, "777.00"),
        months(QStringLiteral("收入小计："), {{1, "777.00"}}, "777.00"),
        months(QStringLiteral("合计："), {{1, "777.00"}}, "777.00"),
    };
    EXPECT_EQ(rows(), expected);

    // A year without lines: no rows, and the page says so.
    QTest::keyClick(page->edtStatYear, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(page->edtStatYear, QStringLiteral("2022"));
    refresh();
    EXPECT_FALSE(page->HasData());
    // back() on an empty list is undefined, hence the ASSERT.
    ASSERT_FALSE(fixture.ui.boxes.empty());
    EXPECT_EQ(fixture.ui.boxes.back().text, QStringLiteral("本次查询没有记录！"));
}

TEST_F(RptYearIncExpTest, ChartsHoldTheMonthsAndTheComposition)
{
    page->RefreshData();
    // Aims at the middle of the second tab, since the middle of the whole bar need not lie on it.
    QTest::mouseClick(page->RzTabControl, Qt::LeftButton, {}, page->RzTabControl->tabRect(1).center());
    ASSERT_EQ(page->RzTabControl->currentIndex(), 1);
    EXPECT_FALSE(page->ckbListChild->isVisible());
    EXPECT_TRUE(page->edtStatYear->isVisible());
    EXPECT_EQ(page->pnlBar->Title->text(), QStringLiteral("2024年收入/支出对比图"));
    // The same figures as the subtotal rows of the month table; index 0 is January.
    const std::vector<double> income = {5000, 7000, 6728, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<double> expense = {155.5, 500, 124.5, 150, 0, 0, 0, 0, 0, 0, 0, 0};
    // The loop reads twelve points by index, so the count is settled first.
    ASSERT_EQ(page->Series1->count(), 12);
    for (int m = 0; m < 12; ++m) {
        EXPECT_DOUBLE_EQ(page->Series1->at(m), income[size_t(m)]) << m;
        EXPECT_DOUBLE_EQ(page->Series3->at(m), expense[size_t(m)]) << m;
    }
    const auto slices = [this] {
        std::vector<std::pair<QString, double>> out;
        // The label is cut at its first blank, so the name is compared and the text after it is
        // not.
        for (QPieSlice *slice : page->Series2->slices())
            out.push_back({slice->label().section(QLatin1Char(' '), 0, 0), slice->value()});
        return out;
    };
    EXPECT_EQ(page->pnlPie->Title->text(), QStringLiteral("2024年收入构成图"));
    // The instalments received and paid are items of their own, named by their kind.
    EXPECT_EQ(slices(), (std::vector<std::pair<QString, double>>{{QStringLiteral("工资收入"), 17000},
                                                                 {QStringLiteral("其他收入"), 1688},
                                                                 {QStringLiteral("分期收款"), 40}}));

    // The pie kind switches without reading the book again.
    const int reads = TYearStatistic::Reads();
    QTest::mouseClick(page->btnChangePieType, Qt::LeftButton);
    EXPECT_EQ(TYearStatistic::Reads(), reads);
    EXPECT_EQ(page->pnlPie->Title->text(), QStringLiteral("2024年支出构成图"));
    EXPECT_EQ(page->btnChangePieType->text(), QStringLiteral("点击显示收入"));
    // The largest slice comes first, as in the income pie, and the three add up to the 930 of the
    // report.
    EXPECT_EQ(slices(), (std::vector<std::pair<QString, double>>{{QStringLiteral("衣服饰品"), 450},
                                                                 {QStringLiteral("食品酒水"), 420},
                                                                 {QStringLiteral("分期还款"), 60}}));

    // The axis buttons move the value range by a tenth of it; Up raises it.
    QValueAxis *axis = chartkit::ValueAxisOf(*page->pnlBar->Chart);
    ASSERT_NE(axis, nullptr);
    // Taken before the first click, as the axis moves with each one. A range from 0 to 8,000, for
    // instance, would give steps of 800. Up followed by Down must end where it began.
    const double low = axis->min(), high = axis->max(), tenth = (high - low) / 10;
    QTest::mouseClick(page->pnlBar->btnChartUp, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(axis->min(), low + tenth);
    QTest::mouseClick(page->pnlBar->btnChartDown, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(axis->min(), low);

    // A click on the bars gives them the tab; the next gives the pie back.
    QTest::mouseClick(page->pnlBar->View->viewport(), Qt::LeftButton);
    EXPECT_FALSE(page->pnlPie->isVisible());
    QTest::mouseClick(page->pnlBar->View->viewport(), Qt::LeftButton);
    EXPECT_TRUE(page->pnlPie->isVisible());
    EXPECT_TRUE(page->pnlBar->isVisible());
}

} // namespace
