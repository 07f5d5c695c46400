/*
 * Checks grid printing from the arithmetic up to finished documents. The layout tests call the
 * planning functions with invented font metrics, so the expected numbers can be worked out by
 * hand. The print tests replace the printer setup with one that writes a PDF, then read it back
 * with the command line tools pdfinfo and pdftotext. Expected page counts are computed separately
 * in rowsAPage from the page height and compared with what was really printed or previewed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTreeView>

#include "GridTestSupport.h"
#include "controls/PrintGR.h"
#include "store/Clock.h"
#include "store/Utils.h"
#include "support/RecordingUserInterface.h"

namespace {

// Every character is half as wide as the font is high.
class HalfWidthMetrics : public IPrintMetrics
{
public:
    // Makes widths independent of installed fonts: "12.00" at height 20 is 5 * 20 / 2 = 50 pixels,
    // and an ideograph counts the same as a digit.
    int TextWidth(const QString &text, int fontHeight) const override { return int(text.size()) * fontHeight / 2; }
};

// Waits at most 30 seconds and returns standard output only. A tool that cannot be started yields
// an empty string, which the callers' checks then see.
QString runTool(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString &pdf)
{
    for (const QString &line : runTool("pdfinfo", {pdf}).split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    // No "Pages:" line was found, as when the PDF is absent; -1 can't equal a real page count.
    return -1;
}

// The text of each page, as a search in a PDF reader finds it: the ideographs the page shows, never
// the radicals whose glyphs the CJK fonts share with them (⼈ for 人, ⻚ for 页).
QStringList pdfTextPages(const QString &pdf)
{
    const QString text = runTool("pdftotext", {"-layout", pdf, "-"});
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[\\x{2E80}-\\x{2FDF}]")))) << text.toStdString();
    // pdftotext ends each page with a form feed, so the split leaves one empty piece after the
    // last page, which is dropped to keep the list's size equal to the page count.
    QStringList pages = text.split('\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Prints into a PDF file instead of asking for a printer.
struct PdfOutput {
    QString file;
    explicit PdfOutput(const QString &path) : file(path)
    {
        // The hook captures this and reads file only when a print starts, so the object must stay
        // in place and outlive the prints made through it.
        SetPrintSetup([this](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            return true;
        });
    }
    // Takes the hook back, as it would otherwise point to a destroyed object in later prints.
    ~PdfOutput() { SetPrintSetup({}); }
};

// The printable area inside the margins, in pixels at the printer's own resolution, which is the
// unit the layout is computed in.
QSize a4Page()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    return printer.pageLayout().paintRectPixels(printer.resolution()).size();
}

// Rows a page (the header row included) for a page height, while the font need not shrink.
int rowsAPage(int pageHeight)
{
    // The rows get 80% of the height. For 1500 that is 1200; the font is int(24 * 0.8) = 19 high,
    // a row int(19 * 109 / 65) = 31, and 1200 / 31 gives 38 rows. The truncation at each step
    // matters for the result.
    const int table = int(pageHeight * 0.8);
    const int charHeight = int((table / 50) * 0.8);
    return table / int(charHeight * 109.0 / 65);
}

} // namespace

TEST(GridPrintLayoutTest, ATableTooWideShrinksTheFontAndScalesEveryColumnAlike)
{
    const QSize page(1000, 1500);
    const HalfWidthMetrics metrics;
    // The two wide columns need 100 pixels for each pixel of font height, far beyond the 950
    // allowed at the starting height of 19. The last two columns test the reasons for leaving one
    // out.
    std::vector<TPrintColumn> columns{{"甲", 400}, {"乙", 800}, {"窄", 5}, {"藏", 100, false}};
    const TGridPrintPlan plan = PlanGridPrint(page, 2000, false, columns, 12, false, metrics);
    const int first = int((1200 / 50) * 0.8);
    EXPECT_LT(plan.CharHeight, first);
    EXPECT_LE(plan.TotalWidth, 0.95 * page.width() + 5 * plan.Unit);
    // Undoes one shrinking step of 5%. Together the checks admit only height 9: there the columns
    // take 300 + 600 = 900, within 950, while at 10 they take 333 + 666 = 999.
    const int bigger = int(plan.CharHeight / 0.95) + 1;
    EXPECT_GT(400 * bigger / 12 + 800 * bigger / 12, 0.95 * page.width()) << "one step larger would not fit";
    EXPECT_EQ(plan.Unit, plan.CharHeight / 2);
    EXPECT_EQ(plan.Columns[0].Width, 400 * plan.CharHeight / 12 + plan.Unit);
    EXPECT_EQ(plan.Columns[1].Width, 800 * plan.CharHeight / 12 + plan.Unit);
    EXPECT_EQ(plan.Columns[1].X, plan.Columns[0].Width);
    EXPECT_EQ(plan.Columns[2].Width, 0) << "narrower than 6 screen pixels";
    EXPECT_EQ(plan.Columns[3].Width, 0) << "hidden";
    EXPECT_EQ(plan.RowsAPage, 1200 / int(plan.CharHeight * 109.0 / 65));
    EXPECT_EQ(plan.Left, (page.width() - plan.TotalWidth) / 2);
    EXPECT_EQ(plan.Top, 200);

    // Walking records: a column without a field is not printed.
    columns = {{"甲", 100}, {"计算", 100, true, true, false}};
    // Both columns are visible and equally wide, so only the last flag can account for the zero
    // width.
    EXPECT_EQ(PlanGridPrint(page, 2000, false, columns, 12, true, metrics).Columns[1].Width, 0);
}

TEST(GridPrintLayoutTest, PagesHoldAllRowsWithoutAnEmptyLastPage)
{
    // Of 37 rows a page one is the header, leaving 36 for data: 36 rows fill one page exactly, and
    // the 37th starts a second. No rows give no pages.
    for (auto [rows, expected] : {std::pair{0, 0}, {1, 1}, {36, 1}, {37, 2}, {72, 2}, {73, 3}})
        EXPECT_EQ(GridPrintPages(rows, 37), expected) << rows;
}

TEST(GridPrintLayoutTest, LongTextsAreCutAtCharactersAndPlacedByAlignment)
{
    const HalfWidthMetrics metrics; // 10 pixels a character at height 20
    // Ten characters need 100 pixels in a cell of 70, so the text is shortened by whole characters
    // to five, and a cut text starts at offset 0 even when right-aligned.
    const TPrintedCell cut = FitCellText("存款利率调整说明文字", 70, 10, Qt::AlignRight, 20, metrics);
    EXPECT_EQ(cut.Text, "存款利率调");
    EXPECT_EQ(cut.Offset, 0);
    // The text takes 50 of 100 pixels and the unit of 10 is kept free, leaving 40: right alignment
    // shifts by all of it, centring by half, left by none.
    EXPECT_EQ(FitCellText("12.00", 100, 10, Qt::AlignRight, 20, metrics).Offset, 40);
    EXPECT_EQ(FitCellText("12.00", 100, 10, Qt::AlignHCenter, 20, metrics).Offset, 20);
    EXPECT_EQ(FitCellText("12.00", 100, 10, Qt::AlignLeft, 20, metrics).Offset, 0);
}

TEST(GridPrintTest, TwoHundredRowsPrintToPdfPageByPage)
{
    TempRoot root;
    PdfOutput out(root.file("grid.pdf"));
    TRowSet rows;
    FillRows(rows, 200);
    TLBBrowseGrid grid;
    // The columns are narrow enough to keep the font at its starting height, which rowsAPage
    // relies on.
    grid.SetColumns({TGridColumn{.FieldName = "ID", .Caption = "编号", .Width = 60},
                     TGridColumn{.FieldName = "Name", .Caption = "名称", .Width = 120}});
    grid.SetRowSet(&rows);
    grid.resize(400, 300);
    const QString today = DateToChineseText(Clock::todayValue());
    PrintGrid(&grid, "人员机构列表", {today}, {});

    // Rounds 200 / (rows a page - 1) up, the one being the header row. With 38 rows a page it is
    // (200 + 36) / 37 = 6.
    const int pages = (200 + rowsAPage(a4Page().height()) - 2) / (rowsAPage(a4Page().height()) - 1);
    // The checks below index the second page and the last but one, so a single page must stop the
    // test here.
    ASSERT_GT(pages, 1);
    EXPECT_EQ(pdfPages(out.file), pages);
    const QStringList texts = pdfTextPages(out.file);
    ASSERT_EQ(texts.size(), pages);
    EXPECT_TRUE(texts[0].contains("人员机构列表"));
    EXPECT_FALSE(texts[0].contains("(续)"));
    EXPECT_TRUE(texts[0].contains(today));
    EXPECT_TRUE(texts[0].contains("名称"));
    // The closing word boundary keeps 行10 or 行100 from passing as 行1.
    EXPECT_TRUE(texts[0].contains(QRegularExpression("\\b1\\s+行1\\b")));
    for (int n = 1; n <= pages; ++n)
        EXPECT_TRUE(texts[n - 1].contains(QString("第%1页").arg(n))) << n;
    EXPECT_TRUE(texts[1].contains("人员机构列表(续)"));
    EXPECT_TRUE(texts.last().contains("行200"));
    EXPECT_FALSE(texts[pages - 2].contains("行200"));
}

// A print into a PDF file that cannot be written (its folder is gone) says so, the grid's print and
// the string grid's alike; no folder is made.
TEST(GridPrintTest, APrintIntoAPdfFileThatCannotBeWrittenSaysWhy)
{
    TempRoot root;
    RecordingUserInterface ui;
    PdfOutput out(root.file("无此文件夹/grid.pdf"));
    TRowSet rows;
    FillRows(rows, 3);
    TLBBrowseGrid grid;
    grid.SetColumns({TGridColumn{.FieldName = "Name", .Caption = "名称", .Width = 120}});
    grid.SetRowSet(&rows);
    PrintGrid(&grid, "人员机构列表", {}, {});
    PrintStringGrid("还款计划", {"期数", "还款额"}, {"合计", "3.00"}, {6, 12}, {{"1", "3.00"}});

    // Only the start of the message is compared, as the reason follows it. The path appears with
    // the platform's own separators.
    const QString refused = QString("文件“%1”无法写入").arg(QDir::toNativeSeparators(out.file));
    // One box for each of the two prints, so neither fails silently nor reports twice.
    ASSERT_EQ(ui.boxes.size(), 2u);
    for (const RecordingUserInterface::Box &box : ui.boxes)
        EXPECT_TRUE(box.text.startsWith(refused)) << box.text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(out.file).absolutePath()));
}

TEST(GridPrintTest, ATreePrintsExpandedChildrenInOrderAndNoHiddenHeader)
{
    TempRoot root;
    PdfOutput out(root.file("tree.pdf"));
    QStandardItemModel model;
    model.setHorizontalHeaderLabels({"类别名称"});
    auto *food = new QStandardItem("食品");
    food->appendRow(new QStandardItem("水果"));
    food->appendRow(new QStandardItem("蔬菜"));
    auto *car = new QStandardItem("交通");
    car->appendRow(new QStandardItem("油费"));
    model.appendRow(food);
    model.appendRow(car);
    QTreeView tree;
    tree.setModel(&model);
    tree.setHeaderHidden(true);
    // An item has a valid index only once it belongs to the model, so this follows the appendRow
    // calls. 交通 stays collapsed for the last check.
    tree.expand(food->index());
    tree.resize(300, 200);
    PrintGrid(&tree, "收支类别", {}, {});

    const QStringList texts = pdfTextPages(out.file);
    ASSERT_EQ(texts.size(), 1);
    const QString t = texts[0];
    EXPECT_FALSE(t.contains("类别名称"));
    EXPECT_LT(t.indexOf("食品"), t.indexOf("水果"));
    EXPECT_LT(t.indexOf("水果"), t.indexOf("蔬菜"));
    EXPECT_LT(t.indexOf("蔬菜"), t.indexOf("交通"));
    EXPECT_FALSE(t.contains("油费")) << "a collapsed child is not printed";
}

TEST(GridPrintTest, ThePreviewShowsThePagesOfThePrint)
{
    TRowSet rows;
    FillRows(rows, 80);
    TLBBrowseGrid grid;
    grid.SetColumns({TGridColumn{.FieldName = "Name", .Caption = "名称", .Width = 120}});
    grid.SetRowSet(&rows);
    // The job is captured by reference in the paint handler; declared before the preview, it is
    // destroyed after it.
    TGridPrintJob job(&grid, "列表", {}, {});
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewWidget preview(&printer);
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [&job](QPrinter *p) { job.Print(*p); });
    // Emits paintRequested, so the job draws its pages into the preview without the widget being
    // shown.
    preview.updatePreview();
    EXPECT_EQ(preview.pageCount(), (80 + rowsAPage(a4Page().height()) - 2) / (rowsAPage(a4Page().height()) - 1));
    EXPECT_EQ(preview.pageCount(), job.PageCount());
}

TEST(StringGridPrintTest, FieldsAreRightAlignedAndTheLastPageEndsWithTheTotals)
{
    // Widths count GBK bytes, two for an ideograph: 本金 takes 4 of 6 and gets two spaces. The eight
    // digits exceed their width of 4 and are kept whole.
    EXPECT_EQ(StringGridLine({"1", "本金", "12345678"}, {3, 6, 4}), "  1  本金12345678") << "no cut, GBK widths";

    TempRoot root;
    PdfOutput out(root.file("schedule.pdf"));
    std::vector<QStringList> rows;
    // The amounts run from 1001.00 to 1150.00, so 1150.00 marks the last row and can't be confused
    // with the total of 99999.00.
    for (int i = 1; i <= 150; ++i)
        rows.push_back({QString::number(i), QString("%1.00").arg(1000 + i)});
    PrintStringGrid("还款计划", {"期数", "还款额"}, {"合计", "99999.00"}, {6, 12}, rows);
    const QStringList pages = pdfTextPages(out.file);
    // The first and last page must differ for the checks on the totals to mean anything.
    ASSERT_GE(pages.size(), 2);
    EXPECT_EQ(pdfPages(out.file), pages.size());
    for (int n = 1; n <= pages.size(); ++n) {
        EXPECT_TRUE(pages[n - 1].contains(QString("第%1页 共%2页").arg(n).arg(pages.size()))) << n;
        EXPECT_TRUE(pages[n - 1].contains("打印日期: " + DateToChineseText(Clock::todayValue())));
        EXPECT_TRUE(pages[n - 1].contains("还款计划"));
    }
    EXPECT_TRUE(pages.last().contains("99999.00"));
    EXPECT_FALSE(pages.first().contains("99999.00"));
    EXPECT_TRUE(pages.last().contains("1150.00"));
}
