// The daily income and expense report on the report book: every row's sum as worked out by hand in
// ReportFixtureBook.h, with the groupings and listings the user picks.
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "PdfText.h"
#include "model/IncExp.h"
#include "reports/ReportDateBar.h"
#include "reports/ReportOptionDlg.h"
#include "reports/ReportFixtureBook.h"
#include "reports/ReportPreview.h"
#include "reports/ReportReading.h"
#include "reports/RptIncExp.h"
#include "shell/FileChooser.h"
#include "shell/platform/FontSubstitution.h"
#include "store/BaseObject.h"

namespace {

using Rows = std::vector<QStringList>;

class RptIncExpTest : public ReportBookTest
{
protected:
    void TearDown() override
    {
        SetReportOptionsRunner({});
        ReportBookTest::TearDown();
    }
    // The page as the report centre opens it, on this year (2024, which leaves December 2023 out).
    static std::unique_ptr<TRptIncExpFm> open()
    {
        auto page = OpenReportPage<TRptIncExpFm>();
        QComboBox *sections = page->DateBar->CbDateSect;
        sections->setFocus();
        while (sections->currentIndex() < 3)
            QTest::keyClick(sections, Qt::Key_Down);
        return page;
    }
};

} // namespace

TEST_F(RptIncExpTest, DefaultOptionsSumEachParentCategoryPerKind)
{
    auto page = open();
    EXPECT_EQ(page->Options.BeginDate, QDate(2024, 1, 1));
    const Rows rows = RefreshedRows(*page);
    const Rows expected = {
        {"收入"},
        {"工资收入", "17,000.00", "人民币"},
        {"其他收入", "1,688.00", "人民币"},
        {"收入小计：", "18,688.00", "人民币"},
        {"支出"},
        {"食品酒水", "420.00", "人民币"},
        {"衣服饰品", "450.00", "人民币"},
        {"支出小计：", "870.00", "人民币"},
        {"合计：", "17,818.00", "人民币"},
    };
    EXPECT_EQ(rows, expected) << RowsText(rows);
    // Expense amounts print red as magnitudes; the closing rows have their rule.
    std::vector<QColor> colours;
    for (const rpt::PageItem *item : MemoItems(page->ReportView->Document(), QStringLiteral("md6")))
        if (!item->Text.isEmpty())
            colours.push_back(item->Style.FontColor);
    const QColor black(Qt::black), red(Qt::red);
    EXPECT_EQ(colours, (std::vector<QColor>{black, black, black, red, red, red, black}));
    EXPECT_EQ(MemoItems(page->ReportView->Document(), QStringLiteral("LineBg")).size(), 3u);
}

TEST_F(RptIncExpTest, SubCategoriesFollowTheirParentsOwnLinesAndCloseWithTheParentTotal)
{
    auto page = open();
    ClickBox(page->ckbChild);
    const Rows rows = RefreshedRows(*page);
    const Rows expected = {
        {"收入"},
        {"工资收入", "0", "人民币"},
        {"基本工资", "15,000.00", "人民币"},
        {"奖金", "2,000.00", "人民币"},
        {"工资收入合计", "17,000.00", "人民币"},
        {"其他收入", "800.00", "人民币"},
        {"礼金收入", "888.00", "人民币"},
        {"其他收入合计", "1,688.00", "人民币"},
        {"收入小计：", "18,688.00", "人民币"},
        {"支出"},
        {"食品酒水", "120.00", "人民币"},
        {"早午晚餐", "235.50", "人民币"},
        {"买菜做饭", "64.50", "人民币"},
        {"食品酒水合计", "420.00", "人民币"},
        {"衣服饰品", "150.00", "人民币"},
        {"衣服裤子", "300.00", "人民币"},
        {"衣服饰品合计", "450.00", "人民币"},
        {"支出小计：", "870.00", "人民币"},
        {"合计：", "17,818.00", "人民币"},
    };
    EXPECT_EQ(rows, expected) << RowsText(rows);

    // March alone: a parent with lines on itself only prints no total row.
    auto march = std::make_unique<TRptIncExpFm>();
    ReportFixtureBook::SetRange(march->Options, QDate(2024, 4, 1), QDate(2024, 4, 30));
    march->RefreshData();
    EXPECT_EQ(ReportRows(march->ReportView->Document()),
              (Rows{{"支出"}, {"衣服饰品", "150.00", "人民币"}, {"支出小计：", "150.00", "人民币"}, {"合计：", "150.00", "人民币"}}));
}

TEST_F(RptIncExpTest, SingleLinesShowTheirOwnCurrencyUnderBaseCurrencyGroupSums)
{
    auto page = open();
    ClickBox(page->CkAcct);
    ClickBox(page->ckbDetail);
    const Rows rows = RefreshedRows(*page);
    const auto has = [&rows](const QStringList &row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
    // The expense of the dollar account: its group rows in RMB, its line in dollars (account and
    // category are row levels here, so the line shows person, date, amount and currency).
    const Rows dollarExpense = {{"美元现金", "200.00", "人民币"}, {"食品酒水", "200.00", "人民币"}, {"爸爸", "2024-02-20", "25.00", "美元"}};
    const auto at = std::search(rows.begin(), rows.end(), dollarExpense.begin(), dollarExpense.end());
    EXPECT_NE(at, rows.end()) << RowsText(rows);
    EXPECT_TRUE(has({"无", "2024-03-18", "100.00", "美元"})) << RowsText(rows);
    for (const QStringList &row : {QStringList{"现金", "888.00", "人民币"}, {"活期", "17,000.00", "人民币"}, {"美元现金", "800.00", "人民币"},
                                   {"现金", "520.00", "人民币"}, {"活期", "150.00", "人民币"}, {"支出小计：", "870.00", "人民币"}})
        EXPECT_TRUE(has(row)) << row.join(u'|').toStdString();
    EXPECT_EQ(rows.back(), (QStringList{"合计：", "17,818.00", "人民币"}));
    // 12 lines of 2024, 3 + 3 account rows, 3 + 4 category rows under them, 2 kind heads, 2 subtotals
    // and the total.
    EXPECT_EQ(rows.size(), 12u + 6u + 7u + 2u + 2u + 1u) << RowsText(rows);
}

TEST_F(RptIncExpTest, AllFourGroupingsWidenTheAmountAndCurrencyAndKeepBracketsOutOfTheReport)
{
    auto page = open();
    for (QCheckBox *box : {page->CkAcct, page->CkPerson, page->ckbGroupByDescri})
        ClickBox(box);
    const Rows rows = RefreshedRows(*page);
    const rpt::Document &doc = page->ReportView->Document();
    // 现金 / 爸爸 / 食品酒水 / the description of L3.
    EXPECT_NE(std::find(rows.begin(), rows.end(), QStringList{"【年货】", "120.00", "人民币"}), rows.end()) << RowsText(rows);
    for (const char *memo : {"md2", "md3", "md4", "md5", "md8", "mhAccount", "mhCategory", "mhPerson", "mhDate", "mhDescr"})
        EXPECT_TRUE(MemoItems(doc, QLatin1String(memo)).empty()) << memo;
    for (const auto &[memo, width] : {std::pair{"md6", 126.0}, {"md7", 94.0}, {"mhAmount", 126.0}, {"mhCurrName", 94.0}})
        EXPECT_EQ(MemoItems(doc, QLatin1String(memo)).front()->Rect.width(), width) << memo;
    EXPECT_EQ(MemoItems(doc, QStringLiteral("mhGroupName")).front()->Text, QStringLiteral("账户/人员/收支类目/说明"));
    EXPECT_EQ(rows.back(), (QStringList{"合计：", "17,818.00", "人民币"}));
}

TEST_F(RptIncExpTest, EveryGroupRowSumsItsOwnLinesUnderAllGroupingsAndSubCategories)
{
    auto page = open();
    for (QCheckBox *box : {page->CkAcct, page->CkPerson, page->ckbGroupByDescri, page->ckbChild})
        ClickBox(box);
    const Rows rows = RefreshedRows(*page);
    // Account, person, parent (its own lines only), sub-category and description, each summed by
    // hand from the lines of ReportFixtureBook.h; the dollar lines in RMB. Descriptions in the code
    // page's order (二 before 三 before 一), a blank one as "无". A parent's total follows only when
    // the next line has another parent: 妈妈's 衣服饰品 is followed by 活期's.
    const Rows expected = {
        {"收入"},
        {"现金", "888.00", "人民币"},
        {"妈妈", "888.00", "人民币"},
        {"其他收入", "0", "人民币"},
        {"礼金收入", "888.00", "人民币"},
        {"红包", "888.00", "人民币"},
        {"其他收入合计", "888.00", "人民币"},
        {"活期", "17,000.00", "人民币"},
        {"爸爸", "17,000.00", "人民币"},
        {"工资收入", "0", "人民币"},
        {"基本工资", "15,000.00", "人民币"},
        {"二月工资", "5,000.00", "人民币"},
        {"三月工资", "5,000.00", "人民币"},
        {"一月工资", "5,000.00", "人民币"},
        {"奖金", "2,000.00", "人民币"},
        {"无", "2,000.00", "人民币"},
        {"工资收入合计", "17,000.00", "人民币"},
        {"美元现金", "800.00", "人民币"},
        {"无", "800.00", "人民币"},
        {"其他收入", "800.00", "人民币"},
        {"稿费", "800.00", "人民币"},
        {"收入小计：", "18,688.00", "人民币"},
        {"支出"},
        {"现金", "520.00", "人民币"},
        {"爸爸", "120.00", "人民币"},
        {"食品酒水", "120.00", "人民币"},
        {"【年货】", "120.00", "人民币"},
        {"妈妈", "400.00", "人民币"},
        {"食品酒水", "0", "人民币"},
        {"早午晚餐", "35.50", "人民币"},
        {"午饭", "35.50", "人民币"},
        {"买菜做饭", "64.50", "人民币"},
        {"买菜", "64.50", "人民币"},
        {"食品酒水合计", "100.00", "人民币"},
        {"衣服饰品", "0", "人民币"},
        {"衣服裤子", "300.00", "人民币"},
        {"外套", "300.00", "人民币"},
        {"活期", "150.00", "人民币"},
        {"爸爸", "150.00", "人民币"},
        {"衣服饰品", "150.00", "人民币"},
        {"鞋", "150.00", "人民币"},
        {"美元现金", "200.00", "人民币"},
        {"爸爸", "200.00", "人民币"},
        {"食品酒水", "0", "人民币"},
        {"早午晚餐", "200.00", "人民币"},
        {"出差", "200.00", "人民币"},
        {"食品酒水合计", "200.00", "人民币"},
        {"支出小计：", "870.00", "人民币"},
        {"合计：", "17,818.00", "人民币"},
    };
    EXPECT_EQ(rows, expected) << RowsText(rows);
}

TEST_F(RptIncExpTest, LinesOfOneTransactionAccountAndCategoryAreOneSingleLine)
{
    // L2 (午饭, 早午晚餐 -35.50) gets a second line on its category and one on 买菜做饭.
    for (const auto &[category, amount] : {std::pair{ReportFixtureBook::Meals, -4.5}, {ReportFixtureBook::Groceries, -10.0}}) {
        TLbQuery q;
        ASSERT_TRUE(q.InsertRow(QStringLiteral("TBStatement"),
                                {{QStringLiteral("TransID"), data.line[2]}, {QStringLiteral("AcctID"), data.cash},
                                 {QStringLiteral("CategoryID"), category}, {QStringLiteral("TransObjectID"), 1},
                                 {QStringLiteral("Amount"), Currency::fromDouble(amount)},
                                 {QStringLiteral("TransDate"), QDate(2024, 1, 12)}}));
    }
    auto page = open();
    ClickBox(page->ckbChild);
    ClickBox(page->ckbDetail);
    const Rows rows = RefreshedRows(*page);
    Rows ofTheDay;
    for (const QStringList &row : rows)
        if (row.contains(QStringLiteral("2024-01-12")))
            ofTheDay.push_back(row);
    EXPECT_EQ(ofTheDay, (Rows{{"现金", "妈妈", "2024-01-12", "40.00", "人民币"}, {"现金", "妈妈", "2024-01-12", "10.00", "人民币"}}))
        << RowsText(rows);
    const auto has = [&rows](const QStringList &row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
    for (const QStringList &row : {QStringList{"早午晚餐", "240.00", "人民币"}, {"买菜做饭", "74.50", "人民币"},
                                   {"食品酒水合计", "434.50", "人民币"}, {"支出小计：", "884.50", "人民币"}})
        EXPECT_TRUE(has(row)) << row.join(u'|').toStdString() << RowsText(rows);
    EXPECT_EQ(rows.back(), (QStringList{"合计：", "17,803.50", "人民币"}));
}

TEST_F(RptIncExpTest, QuickOptionsAreSavedAtOnceAndTheReportFollowsOnRefresh)
{
    auto page = open();
    QTest::mouseClick(page->Sprefurbish, Qt::LeftButton);
    const size_t before = ReportRows(page->ReportView->Document()).size();
    ClickBox(page->ckbChild);
    EXPECT_TRUE(page->Options.ListChild);
    EXPECT_EQ(ReportRows(page->ReportView->Document()).size(), before);
    {
        TReportSet stored;
        stored.GetIniFile().FileName = page->Options.GetIniFile().FileName;
        stored.Section = QStringLiteral("TRptIncExpFm");
        stored.LoadFromIni();
        EXPECT_TRUE(stored.ListChild);
        EXPECT_EQ(stored.DateSectIndex, 3);
    }
    QTest::keyClick(page.get(), Qt::Key_F5);
    EXPECT_EQ(ReportRows(page->ReportView->Document()).size(), 19u);
}

TEST_F(RptIncExpTest, TheOptionsDialogListsTheSingleLinesInDateOrder)
{
    auto page = open();
    SetReportOptionsRunner([](TReportOptionDlgFm &dialog) {
        dialog.show();
        QTest::mouseClick(dialog.chkListDetail, Qt::LeftButton, {}, QPoint(8, dialog.chkListDetail->height() / 2));
        QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
        return dialog.result() == QDialog::Accepted ? 1 : 0;
    });
    QTest::mouseClick(page->sbOption, Qt::LeftButton);
    EXPECT_TRUE(page->Options.ListDetail);
    EXPECT_TRUE(page->ckbDetail->isChecked());
    const Rows rows = ReportRows(page->ReportView->Document());
    // The lines of 食品酒水 (its own and its sub-categories') by date, each in its own currency.
    const Rows expected = {
        {"支出"},
        {"食品酒水", "420.00", "人民币"},
        {"现金", "妈妈", "2024-01-12", "35.50", "人民币"},
        {"现金", "爸爸", "2024-01-20", "120.00", "人民币"},
        {"美元现金", "爸爸", "2024-02-20", "25.00", "美元"},
        {"现金", "妈妈", "2024-03-15", "64.50", "人民币"},
    };
    ASSERT_GE(rows.size(), 16u) << RowsText(rows);
    EXPECT_EQ(Rows(rows.begin() + 10, rows.begin() + 16), expected) << RowsText(rows);
    // The date and amount orders follow the listing of single lines once "选项" was clicked.
    EXPECT_FALSE(page->Options.SortByDate);
    QTest::mouseClick(page->sbOption, Qt::LeftButton);
    EXPECT_FALSE(page->Options.ListDetail);
    EXPECT_TRUE(page->Options.SortByDate);
}

// An income of 12 digits before the point: its line, its category's sums and the total show whole in
// their cells (each text narrower than its cell less the cell's margins, as the page measures at 96
// dots an inch), and the PDF reads them back whole.
TEST_F(RptIncExpTest, TwelveDigitAmountsShowWholeOnThePageAndInThePdf)
{
    TIncExp big;
    big.SetAcct(data.cash);
    big.SetCategory(ReportFixtureBook::BasicPay);
    big.SetAmount(Currency::fromRaw(1234567890123400)); // 123,456,789,012.34
    big.TransDate = DateToDateTime(QDate(2024, 4, 15));
    ASSERT_TRUE(big.Save());
    auto page = open();
    ClickBox(page->ckbDetail);
    const Rows rows = RefreshedRows(*page);
    ASSERT_EQ(rows.back(), (QStringList{"合计：", "123,456,806,830.34", "人民币"})) << RowsText(rows);

    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(int(std::lround(96 / 0.0254)));
    device.setDotsPerMeterY(int(std::lround(96 / 0.0254)));
    int amounts = 0;
    for (const rpt::PageItem *item : MemoItems(page->ReportView->Document(), QStringLiteral("md6"))) {
        if (item->Text.isEmpty())
            continue;
        QFont font(ChineseFontFamily());
        font.setPointSizeF(item->Style.PointSize);
        font.setBold(item->Style.Bold);
        EXPECT_LE(QFontMetricsF(font, &device).horizontalAdvance(item->Text), item->Rect.width() - 4) << item->Text.toStdString();
        ++amounts;
    }
    EXPECT_GT(amounts, 0);

    const QString target = fixture.root.file(QStringLiteral("日常收支.pdf"));
    SetFileChooser([&](QWidget *, const TFileChoice &) { return target; });
    page->PrintToPdf();
    SetFileChooser({});
    const QString text = PdfText(target);
    // The line, 工资收入's and 收入's sums, and the total.
    for (const char *amount : {"123,456,789,012.34", "123,456,806,012.34", "123,456,807,700.34", "123,456,806,830.34"})
        EXPECT_TRUE(text.contains(QLatin1String(amount))) << amount << "\n" << text.toStdString();
}
