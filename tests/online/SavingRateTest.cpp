// The deposit-rate viewer: the fixed tables, the rates an update stored, the currencies shown.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <tuple>
#include <QTreeWidget>

#include "online/SavingRate.h"
#include "online/UpdateRate.h"
#include "store/BaseObject.h"
#include "support/BookFixture.h"
#include "support/FakeRateService.h"

namespace {

// Only top-level items are read, so a heading kept as an item counts as row 0 and shifts the data
// rows down by one.
QStringList column(QTreeWidget *tree, int c)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(c);
    return texts;
}

// The row r must exist, because topLevelItem gives null outside the range and the result is used
// at once.
QStringList row(QTreeWidget *tree, int r)
{
    QStringList texts;
    for (int c = 0; c < tree->columnCount(); ++c)
        texts << tree->topLevelItem(r)->text(c);
    return texts;
}

class SavingRateTest : public ::testing::Test
{
protected:
    // gtest builds a new fixture object for each test and runs this first, so the SQL in exec and
    // every viewer find an open book.
    void SetUp() override { f.openNewBook(); }
    // A failed ASSERT_TRUE returns from exec only: the test is marked failed but its body goes on.
    // The macro also needs a function that returns void.
    static void exec(const QString &sql) { ASSERT_TRUE(TLbQuery().ExecSQL(sql)); }

    BookFixture f;
};

} // namespace

TEST(DepositRateText, WritesThePercentWithoutTrailingZeros)
{
    // A rate is a whole number of ten-thousandths of a percent: 13500 / 10000 gives 1.35 and 12345
    // keeps all four decimals as 1.2345. Zero and negative values stand for no rate and give a
    // dash.
    const std::pair<int, const char *> rows[] = {{13500, "1.35"}, {22500, "2.25"}, {20000, "2"}, {12345, "1.2345"},
                                                 {7200, "0.72"},  {0, "-"},        {-1, "-"}};
    for (const auto &[rate, text] : rows)
        EXPECT_EQ(DepositRateText(rate), QString::fromLatin1(text)) << rate;
}

TEST_F(SavingRateTest, AnEmptyTableLeavesTheFixedRowsAndOnlyTheHeading)
{
    exec(QStringLiteral("delete from common.HbRate"));
    TSavingRateFm viewer;
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("存款利率表"));
    ASSERT_EQ(viewer.dxTreeList1->topLevelItemCount(), 26);
    // With no rates stored at all the rate cells are empty. Once some are stored, the rows without
    // one show a dash instead, as the next test expects.
    EXPECT_EQ(column(viewer.dxTreeList1, 2), QStringList(26, QString()));
    EXPECT_EQ(row(viewer.dxTreeList1, 21), (QStringList{QStringLiteral("通知存款"), QStringLiteral("一天"), QString()}));
    // The heading of the foreign table is itself a top-level item, so a table without currencies
    // still counts one row.
    EXPECT_EQ(viewer.dxTreeList2->topLevelItemCount(), 1);
    EXPECT_EQ(row(viewer.dxTreeList2, 0)[7], QStringLiteral("七天通知存款"));
}

TEST_F(SavingRateTest, ShowsTheRatesTheUpdateWrote)
{
    exec(QStringLiteral("delete from common.HbRate"));
    // The currencies shown depend on the book's own list, so the yen has to leave it before the
    // viewer is made.
    exec(QStringLiteral("delete from TBCurrency where ChineseName like '日元%'"));
    FakeRateService service;
    // The type and the term together choose the row: type 2 with term 12 lands in row 3, type 8
    // with term 7 in row 22.
    service.Serve(QStringLiteral("RMBSaveRate"),
                  FakeRateService::Envelope("INFORMBSAVERATE", {{{"TYPEID", "2"}, {"SAVEENDTERM", "12"}, {"RATE", "2.25"}},
                                                                {{"TYPEID", "8"}, {"SAVEENDTERM", "7"}, {"RATE", "1.35"}}}));
    // Both entries have the same ID, so only the currency name tells them apart. The term picks
    // the column: 3 goes to column 3 and 12 to column 5.
    service.Serve(QStringLiteral("ForeignSaveRate"),
                  FakeRateService::Envelope("INFOFOREIGNSAVERATE", {{{"ID", "2"}, {"CURRNAME", "美元"}, {"SAVEENDTERM", "3"}, {"RATE", "1.0"}},
                                                                    {{"ID", "2"}, {"CURRNAME", "欧元"}, {"SAVEENDTERM", "12"}, {"RATE", "2"}}}));
    service.Serve(QStringLiteral("OtherSaveRate"),
                  FakeRateService::Envelope("INFOOTHERSAVERATE", {{{"SAVETERM", "72"}, {"RATE", "3.6"}}}));
    TRateUpdate update{service.baseUrl()};
    // Run counts the rates it wrote over all three replies: 2 + 2 + 1 = 5. If that fails, the
    // tables below would prove nothing, so the test stops here.
    ASSERT_EQ(update.Run(TRateKind::Deposit), 5);

    TSavingRateFm viewer;
    // Starting from dashes in all 26 rows also proves that no served rate strays into a row it
    // does not belong to.
    QStringList rmb(26, QStringLiteral("-"));
    rmb[3] = QStringLiteral("2.25"); // 整存整取 一年期
    rmb[22] = QStringLiteral("1.35"); // 通知存款 七天
    rmb[25] = QStringLiteral("3.6");  // 教育储蓄 六年期
    EXPECT_EQ(column(viewer.dxTreeList1, 2), rmb);
    // US and Hong Kong dollars always; the euro because the book has it; no yen row without a yen.
    EXPECT_EQ(column(viewer.dxTreeList2, 0),
              (QStringList{QString(), QStringLiteral("美元"), QStringLiteral("港元"), QStringLiteral("加拿大元"), QStringLiteral("欧元"),
                           QStringLiteral("瑞士法郎"), QStringLiteral("英镑")}));
    // The served "1.0" is shown as "1", because the text is made again from the stored number.
    EXPECT_EQ(row(viewer.dxTreeList2, 1), (QStringList{QStringLiteral("美元"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("1"),
                                                       QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")}));
    // Row 4 is the euro, counting the heading as row 0.
    EXPECT_EQ(row(viewer.dxTreeList2, 4)[5], QStringLiteral("2"));
    // The Hong Kong dollar was served no rate, so after its name is skipped all seven rate cells
    // are dashes.
    EXPECT_EQ(row(viewer.dxTreeList2, 2).mid(1), QStringList(7, QStringLiteral("-")));
}

// At the window's size every column of the foreign table shows its texts whole, within the window.
TEST_F(SavingRateTest, TheForeignTableFitsItsColumnsInTheWindow)
{
    exec(QStringLiteral("delete from common.HbRate"));
    // Only the first element names std::tuple: the list takes its element type from it, and the
    // later braces convert to that. The last two rows are the ones read back below, 13500 as 1.35
    // and 1234 as 0.1234.
    for (const auto &[currency, type, time, rate] : {std::tuple{2, 2, 0, 7200}, {2, 40, 1, 18750}, {2, 61, 0, 13500}, {3, 40, 24, 1234}})
        exec(QStringLiteral("insert into common.HbRate (CurrType, DepoType, DepoTime, ARate) values (%1, %2, %3, %4)")
                 .arg(currency).arg(type).arg(time).arg(rate));
    TSavingRateFm viewer;
    viewer.resize(640, 600);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    QTabBar *tabs = viewer.PageControl->tabBar();
    // The foreign table is on the second tab, and a page that is not shown has no final column
    // widths to measure.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QTreeWidget *tree = viewer.dxTreeList2;
    // The columns are laid out once the table shows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->isVisible() && tree->header()->length() > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(row(tree, 1)[7], QStringLiteral("1.35"));
    EXPECT_EQ(row(tree, 2)[6], QStringLiteral("0.1234"));
    int total = 0;
    for (int c = 0; c < tree->columnCount(); ++c) {
        for (int r = 0; r < tree->topLevelItemCount(); ++r) {
            const QString text = tree->topLevelItem(r)->text(c);
            // Row 0 is the heading, so the headings are measured as well as the rates. Each text
            // needs its own width and 6 pixels more.
            EXPECT_GE(tree->columnWidth(c), tree->fontMetrics().horizontalAdvance(text) + 6)
                << "column " << c << " row " << r << ": " << text.toStdString();
        }
        total += tree->columnWidth(c);
    }
    // If the columns together are no wider than the viewport, no sideways scrolling is needed.
    EXPECT_LE(total, tree->viewport()->width());
    // The check above would also pass for a tree that is itself wider than the window, so its
    // right edge is compared in the window's coordinates.
    EXPECT_LE(tree->mapTo(&viewer, QPoint(tree->width(), 0)).x(), viewer.width());
}
