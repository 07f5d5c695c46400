// The exports of the report pages read back as a spreadsheet reads them, cell by column: every text
// stands in the column of the heading it shows under in the preview, in the sheet (".xls"), the
// workbook (".xlsx") and the text file (".txt"). The figures are those worked out by hand in
// ReportFixtureBook.h and the tests of each report page (RptIncExpTest.cpp, RptMonthIncExpTest.cpp,
// RptYearIncExpTest.cpp, RptCompareIncExpTest.cpp).
#include <QCheckBox>
#include <QComboBox>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "controls/fqDatetimePicker.h"
#include "reports/ReportDateBar.h"
#include "reports/ReportFixtureBook.h"
#include "reports/ReportReading.h"
#include "reports/RptAcctCapitalDetail.h"
#include "reports/RptCompareIncExp.h"
#include "reports/RptIncExp.h"
#include "reports/RptMonthIncExp.h"
#include "reports/RptYearIncExp.h"
#include "reports/TypeKeys.h"
#include "shell/FileChooser.h"
#include "store/GbkText.h"
#include "support/TempRoot.h"
#include "support/WorkbookReader.h"

namespace {

// The rows of an exported sheet, each its cells by column (A first), trimmed.
using Sheet = std::vector<QStringList>;

QStringList trimmed(QStringList cells)
{
    for (QString &cell : cells)
        cell = cell.trimmed();
    return cells;
}

Sheet readText(const QString &file)
{
    Sheet sheet;
    for (const QString &line : QString::fromUtf8(TempRoot::readBytes(file)).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        sheet.push_back(trimmed(line.split(QLatin1Char('\t'))));
    return sheet;
}

QString htmlText(QString text)
{
    return text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&#39;"), QStringLiteral("'"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

Sheet readHtmlTable(const QString &file)
{
    static const QRegularExpression row(QStringLiteral("<TR>(.*?)</TR>"));
    static const QRegularExpression cell(QStringLiteral("<TD[^>]*>(.*?)</TD>"));
    Sheet sheet;
    const QString html = gbk::decode(TempRoot::readBytes(file));
    for (auto rows = row.globalMatch(html); rows.hasNext();) {
        QStringList cells;
        for (auto found = cell.globalMatch(rows.next().captured(1)); found.hasNext();)
            cells << htmlText(found.next().captured(1)).trimmed();
        sheet.push_back(cells);
    }
    return sheet;
}

// A workbook's cells at their references; amounts as stored (numbers), days back as yyyy-MM-dd.
Sheet readWorkbook(const QString &file)
{
    static const QRegularExpression reference(QStringLiteral("^([A-Z]+)([0-9]+)$"));
    const TWorkbookSheet book = ReadFirstSheet(file);
    Sheet sheet;
    for (auto it = book.Cells.begin(); it != book.Cells.end(); ++it) {
        const QRegularExpressionMatch at = reference.match(it.key());
        if (!at.hasMatch())
            continue;
        int column = 0;
        for (const QChar letter : at.captured(1))
            column = column * 26 + (letter.unicode() - 'A' + 1);
        const int row = at.captured(2).toInt();
        if (int(sheet.size()) < row)
            sheet.resize(size_t(row));
        QStringList &cells = sheet[size_t(row - 1)];
        while (cells.size() < column)
            cells << QString();
        QString text = it.value().trimmed();
        if (book.Formats.value(it.key()) == QLatin1String("yyyy-mm-dd"))
            text = QDate(1899, 12, 30).addDays(text.toLongLong()).toString(QStringLiteral("yyyy-MM-dd"));
        cells[column - 1] = text;
    }
    // Rows without a cell are none of the report's.
    std::erase_if(sheet, [](const QStringList &cells) { return cells.isEmpty(); });
    return sheet;
}

// An amount as a number, whether written "1,888.00" or stored 1888.
double amount(const QString &cell)
{
    return QString(cell).remove(QLatin1Char(',')).toDouble();
}

// The first row with a cell of this text, or null.
const QStringList *rowWith(const Sheet &sheet, const QString &text)
{
    for (const QStringList &cells : sheet)
        if (cells.contains(text))
            return &cells;
    return nullptr;
}

// The rows with a cell that begins so, in order.
std::vector<QStringList> rowsStarting(const Sheet &sheet, const QString &start)
{
    std::vector<QStringList> found;
    for (const QStringList &cells : sheet)
        if (std::any_of(cells.begin(), cells.end(), [&](const QString &cell) { return cell.startsWith(start); }))
            found.push_back(cells);
    return found;
}

std::string shown(const Sheet &sheet)
{
    std::string text;
    for (const QStringList &cells : sheet)
        text += cells.join(QStringLiteral(" | ")).toStdString() + "\n";
    return text;
}

const QStringList Formats = {QStringLiteral(".xls"), QStringLiteral(".xlsx"), QStringLiteral(".txt")};

class ReportExportColumnsTest : public ReportBookTest
{
protected:
    void TearDown() override
    {
        SetFileChooser({});
        ReportBookTest::TearDown();
    }

    // "导出" of the page to a file of the given kind, as the user saves it; the sheet read back.
    Sheet exported(TReportFormFm &page, const QString &name, const QString &suffix)
    {
        const QString target = fixture.root.file(name + suffix);
        SetFileChooser([&](QWidget *, const TFileChoice &) { return target; });
        QTest::mouseClick(page.exportToExcel, Qt::LeftButton);
        EXPECT_FALSE(fixture.ui.boxes.empty());
        if (!fixture.ui.boxes.empty()) {
            EXPECT_EQ(fixture.ui.boxes.back().text, QStringLiteral("报表已导出到文件：\n%1").arg(target));
        }
        if (suffix == QLatin1String(".xlsx"))
            return readWorkbook(target);
        return suffix == QLatin1String(".txt") ? readText(target) : readHtmlTable(target);
    }
};

} // namespace

// 资金流量 per account with its single lines: the heads in their order, each account's name under
// 账户名称, every subtotal and the total with their amounts under 流入金额 and 流出金额, a line's
// texts each under its own head.
TEST_F(ReportExportColumnsTest, CashFlowCellsStandUnderTheirHeadsInEveryFormat)
{
    auto page = OpenReportPage<TRptAcctCapitalDetailFm>();
    ASSERT_TRUE(page->Options.GroupByAcct);
    ASSERT_TRUE(page->Options.ListDetail);
    const QStringList heads = {"账户名称", "交易类型", "收支类目", "交易日期", "流入金额", "流出金额", "币种"};
    constexpr int acct = 0, kind = 1, category = 2, day = 3, in = 4, out = 5, currency = 6;
    struct Sum {
        QString label;
        int column;
        double in, out;
    };
    const std::vector<Sum> sums = {{"小计（按人民币）", kind, 1888, 1070},
                                   {"小计（按美元）", kind, 100, 25},
                                   {"小计（按人民币）", kind, 17500, 1150},
                                   {"合计（按人民币）", acct, 20188, 2420}};
    for (const QString &suffix : Formats) {
        SCOPED_TRACE(suffix.toStdString());
        const Sheet sheet = exported(*page, QStringLiteral("资金流量"), suffix);
        const QStringList *head = rowWith(sheet, QStringLiteral("账户名称"));
        ASSERT_TRUE(head) << shown(sheet);
        EXPECT_EQ(*head, heads) << shown(sheet);

        std::vector<QStringList> totals = rowsStarting(sheet, QStringLiteral("小计（按"));
        for (const QStringList &total : rowsStarting(sheet, QStringLiteral("合计（按")))
            totals.push_back(total);
        ASSERT_EQ(totals.size(), sums.size()) << shown(sheet);
        for (size_t i = 0; i < sums.size(); ++i) {
            const QStringList &cells = totals[i];
            EXPECT_EQ(cells.value(sums[i].column), sums[i].label) << shown(sheet);
            EXPECT_EQ(amount(cells.value(in)), sums[i].in) << cells.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(amount(cells.value(out)), sums[i].out) << cells.join(QLatin1Char('|')).toStdString();
        }
        for (const char *name : {"现金", "美元现金", "活期"}) {
            const QStringList *row = rowWith(sheet, QString::fromUtf8(name));
            ASSERT_TRUE(row) << name;
            EXPECT_EQ(*row, QStringList{QString::fromUtf8(name)});
        }
        // L10, the gift into 现金, and L8, the dollars spent.
        const QStringList *gift = rowWith(sheet, QStringLiteral("2024-03-08"));
        ASSERT_TRUE(gift) << shown(sheet);
        EXPECT_EQ(gift->value(kind), QStringLiteral("收入"));
        EXPECT_EQ(gift->value(category), QStringLiteral("礼金收入"));
        EXPECT_EQ(gift->value(day), QStringLiteral("2024-03-08"));
        EXPECT_EQ(amount(gift->value(in)), 888);
        EXPECT_EQ(gift->value(out), QString());
        EXPECT_EQ(gift->value(currency), QStringLiteral("人民币"));
        const QStringList *dollars = rowWith(sheet, QStringLiteral("2024-02-20"));
        ASSERT_TRUE(dollars);
        EXPECT_EQ(amount(dollars->value(out)), 25);
        EXPECT_EQ(dollars->value(currency), QStringLiteral("美元"));
    }
}

// 月平均收支 without persons: its three heads (收支人 blank) over their columns, every category,
// parent total, subtotal and total under 收支类目 with its average under 金额.
TEST_F(ReportExportColumnsTest, MonthAverageCellsStandUnderTheirHeadsInEveryFormat)
{
    auto page = OpenReportPage<TRptMonthIncExpfm>();
    typeDate(page->Range.Begin, QStringLiteral("2024-01-15"));
    typeDate(page->Range.End, QStringLiteral("2024-03-03"));
    QTest::mouseClick(page->Sprefurbish, Qt::LeftButton);
    // Expenses print red as magnitudes; the exports give them their sign.
    const std::vector<std::pair<QString, QString>> averages = {
        {"工资收入", "0.00"},         {"基本工资", "1,666.66"}, {"奖金", "666.66"},     {"工资收入合计", "2,333.32"},
        {"食品酒水", "-40.00"},       {"早午晚餐", "-66.66"},   {"食品酒水合计", "-106.66"}, {"衣服饰品", "0.00"},
        {"衣服裤子", "-100.00"},      {"衣服饰品合计", "-100.00"}, {"总计", "2,126.66"}};
    constexpr int person = 0, category = 1, sum = 2;
    for (const QString &suffix : Formats) {
        SCOPED_TRACE(suffix.toStdString());
        const Sheet sheet = exported(*page, QStringLiteral("月平均收支"), suffix);
        const QStringList *head = rowWith(sheet, QStringLiteral("收支类目"));
        ASSERT_TRUE(head) << shown(sheet);
        EXPECT_EQ(*head, (QStringList{QString(), QStringLiteral("收支类目"), QStringLiteral("金额")})) << shown(sheet);
        for (const auto &[label, average] : averages) {
            const QStringList *row = rowWith(sheet, label);
            ASSERT_TRUE(row) << label.toStdString() << "\n" << shown(sheet);
            EXPECT_EQ(row->value(category), label);
            EXPECT_EQ(amount(row->value(sum)), amount(average)) << label.toStdString();
        }
        const std::vector<QStringList> subtotals = rowsStarting(sheet, QStringLiteral("小计"));
        ASSERT_EQ(subtotals.size(), 2u) << shown(sheet);
        EXPECT_EQ(subtotals[0].value(category), QStringLiteral("小计"));
        EXPECT_EQ(amount(subtotals[0].value(sum)), 2333.32);
        EXPECT_EQ(amount(subtotals[1].value(sum)), -206.66);
        for (const char *kindName : {"收入", "支出"}) {
            const QStringList *kindRow = rowWith(sheet, QString::fromUtf8(kindName));
            ASSERT_TRUE(kindRow) << kindName;
            EXPECT_EQ(*kindRow, QStringList{QString::fromUtf8(kindName)}) << "under the blank head of " << person;
        }
    }
}

// 年度收支统计 by month: 收支类别, the twelve months and 全年 over their columns; each category's
// amounts under its months ("0" where nothing was booked) and its year's sum under 全年.
TEST_F(ReportExportColumnsTest, YearCellsStandUnderTheirMonthsInEveryFormat)
{
    auto page = OpenReportPage<TRptYearIncExpFm>();
    QStringList heads{QStringLiteral("收支类别")};
    for (int m = 1; m <= 12; ++m)
        heads << QStringLiteral("第%1月").arg(m);
    heads << QStringLiteral("全年");
    const std::vector<std::pair<QString, std::map<int, double>>> booked = {
        {"工资收入", {{1, 5000}, {2, 7000}, {3, 5000}, {13, 17000}}},
        {"食品酒水", {{1, 155.5}, {2, 200}, {3, 64.5}, {13, 420}}},
        {"衣服饰品", {{2, 300}, {4, 150}, {13, 450}}},
    };
    for (const QString &suffix : Formats) {
        SCOPED_TRACE(suffix.toStdString());
        const Sheet sheet = exported(*page, QStringLiteral("年度收支统计"), suffix);
        const QStringList *head = rowWith(sheet, QStringLiteral("收支类别"));
        ASSERT_TRUE(head) << shown(sheet);
        EXPECT_EQ(*head, heads) << shown(sheet);
        for (const auto &[label, sums] : booked) {
            const QStringList *row = rowWith(sheet, label);
            ASSERT_TRUE(row) << label.toStdString() << "\n" << shown(sheet);
            EXPECT_EQ(row->size(), heads.size()) << row->join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(row->value(0), label);
            for (int column = 1; column <= 13; ++column)
                EXPECT_EQ(amount(row->value(column)), sums.count(column) ? sums.at(column) : 0.0)
                    << label.toStdString() << " under " << heads.value(column).toStdString();
        }
    }
}

// 日常收支 of 2024 by account with its single lines: an account's row under 账户/收支类目 with its sum
// under 金额, a single line's person, day, amount and currency each under its own head.
TEST_F(ReportExportColumnsTest, DailyCellsStandUnderTheirHeadsInEveryFormat)
{
    auto page = OpenReportPage<TRptIncExpFm>();
    QComboBox *sections = page->DateBar->CbDateSect;
    sections->setFocus();
    while (sections->currentIndex() < 3)
        QTest::keyClick(sections, Qt::Key_Down);
    ClickBox(page->CkAcct);
    ClickBox(page->ckbDetail);
    QTest::mouseClick(page->Sprefurbish, Qt::LeftButton);
    const QStringList heads = {"账户/收支类目", "收支人", "日期", "金额", "币种"};
    constexpr int label = 0, sum = 3, currency = 4; // 收支人 and 日期 stand between them
    for (const QString &suffix : Formats) {
        SCOPED_TRACE(suffix.toStdString());
        const Sheet sheet = exported(*page, QStringLiteral("日常收支"), suffix);
        const QStringList *head = rowWith(sheet, heads[label]);
        ASSERT_TRUE(head) << shown(sheet);
        EXPECT_EQ(*head, heads) << shown(sheet);
        // The income of 现金, then the dollars spent on 2024-02-20 and the total.
        const QStringList *cash = rowWith(sheet, QStringLiteral("现金"));
        ASSERT_TRUE(cash) << shown(sheet);
        EXPECT_EQ(cash->value(label), QStringLiteral("现金"));
        EXPECT_EQ(amount(cash->value(sum)), 888);
        EXPECT_EQ(cash->value(currency), QStringLiteral("人民币"));
        const QStringList *dollars = rowWith(sheet, QStringLiteral("2024-02-20"));
        ASSERT_TRUE(dollars) << shown(sheet);
        EXPECT_EQ(*dollars, (QStringList{QString(), QStringLiteral("爸爸"), QStringLiteral("2024-02-20"), dollars->value(sum), QStringLiteral("美元")}))
            << shown(sheet);
        EXPECT_EQ(amount(dollars->value(sum)), 25);
        const QStringList *total = rowWith(sheet, QStringLiteral("合计："));
        ASSERT_TRUE(total) << shown(sheet);
        EXPECT_EQ(amount(total->value(sum)), 17818);
        EXPECT_EQ(total->value(currency), QStringLiteral("人民币"));
        EXPECT_EQ(*rowWith(sheet, QStringLiteral("收入")), QStringList{QStringLiteral("收入")});
    }
}

// 两段时间收支对比 of the first quarter of 2024 against April: each category's two sums and its 差额
// under the heads of the ranges and of the difference.
TEST_F(ReportExportColumnsTest, CompareCellsStandUnderTheirRangesInEveryFormat)
{
    auto page = OpenReportPage<TRptCompareIncExpFm>();
    typeDate(page->First.Begin, QStringLiteral("2024-01-01"));
    typeDate(page->First.End, QStringLiteral("2024-03-31"));
    typeDate(page->Second.Begin, QStringLiteral("2024-04-01"));
    typeDate(page->Second.End, QStringLiteral("2024-04-30"));
    QTest::mouseClick(page->Sprefurbish, Qt::LeftButton);
    const QStringList heads = {"收支类目", "2024年01月01日到2024年03月31日", "2024年04月01日到2024年04月30日", "差额"};
    // What prints red (expenses, and a 差额 where the first range comes off worse) is exported with
    // its sign.
    const std::vector<std::pair<QString, std::array<double, 3>>> sums = {
        {"基本工资", {15000, 0, 15000}}, {"早午晚餐", {-235.5, 0, -235.5}}, {"衣服饰品合计", {-300, -150, -150}}, {"总计", {17968, -150, 18118}}};
    for (const QString &suffix : Formats) {
        SCOPED_TRACE(suffix.toStdString());
        const Sheet sheet = exported(*page, QStringLiteral("两段时间收支对比"), suffix);
        const QStringList *head = rowWith(sheet, heads[0]);
        ASSERT_TRUE(head) << shown(sheet);
        EXPECT_EQ(*head, heads) << shown(sheet);
        for (const auto &[label, figures] : sums) {
            const QStringList *row = rowWith(sheet, label);
            ASSERT_TRUE(row) << label.toStdString() << "\n" << shown(sheet);
            EXPECT_EQ(row->size(), heads.size()) << row->join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(row->value(0), label);
            for (int column = 1; column <= 3; ++column)
                EXPECT_EQ(amount(row->value(column)), figures[size_t(column - 1)]) << label.toStdString() << " under " << column;
        }
    }
}
