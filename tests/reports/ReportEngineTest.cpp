// The report engine: pagination of the page model, substitution, the exports and the PDF.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>

#include "PdfText.h"
#include "support/FileLimit.h"
#include "reports/ReportEngine.h"
#include "support/WorkbookReader.h"
#include "store/Clock.h"
#include "store/GbkText.h"
#include "support/TempRoot.h"

namespace {

// A4 portrait is 1122.52 units high (297 mm at 96 units per inch); the margin is 37.80 (10 mm).
// Page header 30, report title 100 (first page only), master data 100, page footer 20:
// the body ends at 1122.52 − 37.80 − 20 = 1064.72; a row fits while its top is at most 964.72.
// First page: rows from 37.80 + 30 + 100 = 167.80 → tops 167.80 .. 867.80, 8 rows.
// Later pages: rows from 67.80 → tops 67.80 .. 867.80, 9 rows. 20 rows → 8, 9, 3.
rpt::Report threeBandReport()
{
    rpt::Report report;
    report.AddBand(rpt::BandKind::PageHeader, QStringLiteral("Header"), 30)
        .AddMemo(QStringLiteral("mHeader"), QRectF(0, 0, 700, 30), QStringLiteral("[rptitle]"));
    report.AddBand(rpt::BandKind::ReportTitle, QStringLiteral("Title"), 100)
        .AddMemo(QStringLiteral("mTitle"), QRectF(0, 0, 700, 100), QStringLiteral("标题"));
    report.AddBand(rpt::BandKind::MasterData, QStringLiteral("Data"), 100)
        .AddMemo(QStringLiteral("mRow"), QRectF(0, 0, 700, 100), QStringLiteral("[Row]"));
    report.AddBand(rpt::BandKind::PageFooter, QStringLiteral("Foot"), 20)
        .AddMemo(QStringLiteral("mPage"), QRectF(0, 0, 700, 20), QStringLiteral("第[PAGE#]页"));
    report.SetVariable(QStringLiteral("RpTitle"), QStringLiteral("月报"));
    return report;
}

int rowsOn(const rpt::Page &page)
{
    int rows = 0;
    for (const rpt::PageItem &item : page.Items)
        rows += item.MemoName == QLatin1String("mRow");
    return rows;
}

const rpt::PageItem *itemNamed(const rpt::Page &page, const QString &name)
{
    for (const rpt::PageItem &item : page.Items)
        if (item.MemoName == name)
            return &item;
    return nullptr;
}

rpt::Document buildRows(rpt::Report &report, const QStringList &rows)
{
    return report.BuildFromRows(int(rows.size()), [&](int row, const QString &field, QString &value) {
        if (field != QLatin1String("Row"))
            return false;
        value = rows[row];
        return true;
    });
}

// The CJK font gives some characters the glyph of a radical of the same look (页 and ⻚), and a PDF
// text extractor answers either: texts compare by their glyphs.
// A one-column report whose rows are the given texts, beside a fixed amount.
rpt::Document textRows(const QStringList &rows)
{
    rpt::Report report;
    rpt::Band &data = report.AddBand(rpt::BandKind::MasterData, QStringLiteral("Data"), 20);
    data.AddMemo(QStringLiteral("a"), QRectF(0, 0, 300, 20), QStringLiteral("[Row]"));
    data.AddMemo(QStringLiteral("b"), QRectF(300, 0, 100, 20), QStringLiteral("-35.00"));
    return buildRows(report, rows);
}

} // namespace

TEST(ReportEngineTest, ThreeBandsPaginateAsWorkedOut)
{
    rpt::Report report = threeBandReport();
    QStringList rows;
    for (int i = 1; i <= 20; ++i)
        rows << QStringLiteral("行%1").arg(i);
    const rpt::Document doc = buildRows(report, rows);

    ASSERT_EQ(doc.Pages.size(), 3u);
    EXPECT_EQ(rowsOn(doc.Pages[0]), 8);
    EXPECT_EQ(rowsOn(doc.Pages[1]), 9);
    EXPECT_EQ(rowsOn(doc.Pages[2]), 3);
    // The title on the first page only, the header and the page number on each.
    EXPECT_TRUE(itemNamed(doc.Pages[0], QStringLiteral("mTitle")));
    EXPECT_FALSE(itemNamed(doc.Pages[1], QStringLiteral("mTitle")));
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(itemNamed(doc.Pages[p], QStringLiteral("mHeader"))->Text, QStringLiteral("月报"));
        const rpt::PageItem *foot = itemNamed(doc.Pages[p], QStringLiteral("mPage"));
        EXPECT_EQ(foot->Text, QStringLiteral("第%1页").arg(p + 1));
        EXPECT_NEAR(foot->Rect.top(), 1064.72, 0.01);
    }
    EXPECT_NEAR(doc.Pages[0].ItemsWithText(QStringLiteral("行1")).front()->Rect.top(), 167.80, 0.01);
    EXPECT_NEAR(doc.Pages[0].ItemsWithText(QStringLiteral("行8")).front()->Rect.top(), 867.80, 0.01);
    EXPECT_NEAR(doc.Pages[1].ItemsWithText(QStringLiteral("行9")).front()->Rect.top(), 67.80, 0.01);
    EXPECT_NEAR(doc.Pages[0].ItemsWithText(QStringLiteral("行1")).front()->Rect.left(), 37.80, 0.01);
}

// A page builds its template through the bands AddBand gives, and goes on filling a band after the
// next ones were added: each band keeps what it was given.
TEST(ReportEngineTest, ABandTakesItsMemosAfterFurtherBandsWereAdded)
{
    rpt::Report report;
    rpt::Band &header = report.AddBand(rpt::BandKind::PageHeader, QStringLiteral("Header"), 30);
    rpt::Band &data = report.AddBand(rpt::BandKind::MasterData, QStringLiteral("Data"), 100);
    for (const char *name : {"Foot1", "Foot2", "Foot3"})
        report.AddBand(rpt::BandKind::PageFooter, QLatin1String(name), 10);
    header.AddMemo(QStringLiteral("mHeader"), QRectF(0, 0, 700, 30), QStringLiteral("表头"));
    data.AddMemo(QStringLiteral("mRow"), QRectF(0, 0, 700, 100), QStringLiteral("[Row]"));
    EXPECT_EQ(report.FindBand(QStringLiteral("header")), &header);

    const rpt::Document doc = buildRows(report, {QStringLiteral("行1"), QStringLiteral("行2")});
    ASSERT_EQ(doc.Pages.size(), 1u);
    const rpt::PageItem *head = itemNamed(doc.Pages[0], QStringLiteral("mHeader"));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->Text, QStringLiteral("表头"));
    EXPECT_EQ(rowsOn(doc.Pages[0]), 2);
}

TEST(ReportEngineTest, ManualBuildShowsNamedBandsAndSubstitutesOnce)
{
    Clock::setFixed(QDateTime(QDate(2024, 3, 9), QTime(10, 0)));
    rpt::Report report;
    rpt::Band &line = report.AddBand(rpt::BandKind::GroupHeader, QStringLiteral("Line"), 20);
    line.AddMemo(QStringLiteral("m"), QRectF(0, 0, 300, 20), QStringLiteral("[Descr]/[DATE]/[Fn]/[Unknown]"));
    report.UserFunction = [](const QString &name, QString &value) {
        if (name != QLatin1String("Fn"))
            return false;
        value = QStringLiteral("函数");
        return true;
    };
    report.Begin();
    // What a variable brings in is printed as it is, brackets and all.
    report.SetVariable(QStringLiteral("descr"), QStringLiteral("[PAGE#][Fn]"));
    report.ShowBand(QStringLiteral("line"));
    report.ShowBand(QStringLiteral("NoSuchBand"));
    const rpt::Document &doc = report.End();
    Clock::reset();

    ASSERT_EQ(doc.Pages.size(), 1u);
    ASSERT_EQ(doc.Pages[0].Items.size(), 1u);
    EXPECT_EQ(doc.Pages[0].Items[0].Text, QStringLiteral("[PAGE#][Fn]/2024-03-09/函数/"));
}

TEST(ReportEngineTest, HtmlExportEscapesEveryTextAndIsWellFormed)
{
    rpt::Report report;
    rpt::Band &data = report.AddBand(rpt::BandKind::MasterData, QStringLiteral("Data"), 20);
    data.AddMemo(QStringLiteral("mRow"), QRectF(0, 0, 300, 20), QStringLiteral("[Row]"));
    data.AddMemo(QStringLiteral("mAmount"), QRectF(300, 0, 100, 20), QStringLiteral("12.50"));
    const rpt::Document doc = buildRows(report, {QStringLiteral("水电<煤>&\"气\""), QStringLiteral("餐饮")});
    const QByteArray html = rpt::ExportHtmlTable(doc);

    // The head a spreadsheet opens as a sheet, exactly 209 bytes.
    const QByteArray head = "<HTML>\r\n<head><meta http-equiv=Content-Type content=\"text/html; charset=GB2312\">"
                            "<meta name=ProgId content=Excel.Sheet><meta name=Generator content=\"Microsoft Excel 9\">"
                            "</head><Body bgColor=\"#FFFFFF\">\r\n<Table>\r\n";
    ASSERT_EQ(head.size(), 209);
    EXPECT_TRUE(html.startsWith(head));
    EXPECT_TRUE(html.endsWith("</Table>\r\n</Body>\r\n</HTML>\r\n"));

    const QString text = gbk::decode(html);
    EXPECT_TRUE(text.contains(QStringLiteral(">水电&lt;煤&gt;&amp;&quot;气&quot;</TD>")));
    EXPECT_EQ(gbk::decode(gbk::encode(QStringLiteral("餐饮"))), QStringLiteral("餐饮"));
    EXPECT_TRUE(html.contains(gbk::encode(QStringLiteral("餐饮"))));
    // Every "<" opens a known tag, every "&" an entity, and the rows and cells are closed.
    const QString body = text.mid(head.size());
    static const QRegularExpression tag(QStringLiteral("<(/?)(TR|TD|Table|Body|HTML)( [^<>]*)?>"));
    static const QRegularExpression entity(QStringLiteral("&(amp|lt|gt|quot|#39);"));
    QString stripped = body;
    stripped.remove(tag).remove(entity);
    EXPECT_FALSE(stripped.contains(QLatin1Char('<')));
    EXPECT_FALSE(stripped.contains(QLatin1Char('>')));
    EXPECT_FALSE(stripped.contains(QLatin1Char('&')));
    EXPECT_EQ(body.count(QStringLiteral("<TR>")), 2);
    EXPECT_EQ(body.count(QStringLiteral("</TR>")), 2);
    EXPECT_EQ(body.count(QStringLiteral("<TD")), 4);
    EXPECT_EQ(body.count(QStringLiteral("</TD>")), 4);
}

TEST(ReportEngineTest, TextAndWorkbookExportsHoldTheRows)
{
    rpt::Report report;
    rpt::Band &data = report.AddBand(rpt::BandKind::MasterData, QStringLiteral("Data"), 20);
    data.AddMemo(QStringLiteral("b"), QRectF(300, 0, 100, 20), QStringLiteral("9.00"));
    data.AddMemo(QStringLiteral("a"), QRectF(0, 0, 300, 20), QStringLiteral("[Row]"));
    const rpt::Document doc = buildRows(report, {QStringLiteral("买\t菜\n"), QStringLiteral("交通")});

    EXPECT_EQ(QString::fromUtf8(rpt::ExportText(doc)), QStringLiteral("买 菜 \t9.00\n交通\t9.00\n"));

    TempRoot root;
    const QString book = QDir(root.path()).filePath(QStringLiteral("导出.xlsx"));
    ASSERT_TRUE(rpt::ExportToFile(doc, book));
    QFile file(book);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(2) == "PK"); // a zip package
}

TEST(ReportEngineTest, PdfOfTwoPagesHoldsTitleAndPageNumbers)
{
    rpt::Report report = threeBandReport();
    report.Title = QStringLiteral("月报");
    QStringList rows;
    for (int i = 1; i <= 12; ++i)
        rows << QStringLiteral("行%1").arg(i);
    const rpt::Document doc = buildRows(report, rows);
    ASSERT_EQ(doc.Pages.size(), 2u); // 8 rows, then 4

    TempRoot root;
    const QString pdf = QDir(root.path()).filePath(QStringLiteral("report.pdf"));
    ASSERT_TRUE(rpt::WritePdf(doc, pdf));
    const QString text = PdfGlyphs(pdf);
    EXPECT_TRUE(text.contains(ByGlyphs(QStringLiteral("月报")))) << text.toStdString();
    EXPECT_TRUE(text.contains(ByGlyphs(QStringLiteral("第1页"))));
    EXPECT_TRUE(text.contains(ByGlyphs(QStringLiteral("第2页"))));
    EXPECT_FALSE(text.contains(ByGlyphs(QStringLiteral("第3页"))));
    EXPECT_TRUE(text.contains(ByGlyphs(QStringLiteral("行12"))));
}

// A PDF written to a symbolic link goes into the file the link names, and the link stays; one
// written to what is no regular file (a pipe here, a device node alike) is refused with the cause.
TEST(ReportEngineTest, APdfThroughASymbolicLinkReplacesTheLinkedFile)
{
    rpt::Report report = threeBandReport();
    const rpt::Document doc = buildRows(report, {QStringLiteral("行1")});
    TempRoot root;
    const QString kept = QDir(root.path()).filePath(QStringLiteral("报表/月报.pdf"));
    QDir().mkpath(QFileInfo(kept).absolutePath());
    { QFile old(kept); ASSERT_TRUE(old.open(QIODevice::WriteOnly)); old.write("old"); }
    const QString link = QDir(root.path()).filePath(QStringLiteral("月报链接.pdf"));
    ASSERT_TRUE(QFile::link(kept, link));

    QString error;
    ASSERT_TRUE(rpt::WritePdf(doc, link, &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    QFile written(kept);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.read(5), QByteArray("%PDF-"));
    EXPECT_TRUE(PdfGlyphs(kept).contains(ByGlyphs(QStringLiteral("行1"))));
    EXPECT_EQ(QDir(QFileInfo(kept).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    const QString pipe = QDir(root.path()).filePath(QStringLiteral("管道.pdf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_FALSE(rpt::WritePdf(doc, pipe, &error));
    EXPECT_EQ(error, QStringLiteral("文件“%1”不是普通文件，不能写入！").arg(QDir::toNativeSeparators(pipe)));
    EXPECT_TRUE(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile());
}

TEST(ReportEngineTest, GroupsFrameTheRowsAndBandHooksActAsScripts)
{
    rpt::Report report;
    rpt::Band &head = report.AddBand(rpt::BandKind::GroupHeader, QStringLiteral("GH"), 20);
    head.Condition = QStringLiteral("[Acct]");
    head.AddMemo(QStringLiteral("gh"), QRectF(0, 0, 300, 20), QStringLiteral("账户：[Acct]"));
    rpt::Band &data = report.AddBand(rpt::BandKind::MasterData, QStringLiteral("MD"), 20);
    data.AddMemo(QStringLiteral("md"), QRectF(0, 0, 300, 20), QStringLiteral("[Amount]"));
    data.AddMemo(QStringLiteral("note"), QRectF(300, 0, 100, 20), QStringLiteral("[Note]")).Visible = false;
    report.AddBand(rpt::BandKind::GroupFooter, QStringLiteral("GF"), 20)
        .AddMemo(QStringLiteral("gf"), QRectF(0, 0, 300, 20), QStringLiteral("小计 [Acct] [GroupIn]"));
    report.AddBand(rpt::BandKind::ReportSummary, QStringLiteral("SUM"), 20)
        .AddMemo(QStringLiteral("sum"), QRectF(0, 0, 300, 20), QStringLiteral("合计 [InAll]"));
    const QStringList accts = {QStringLiteral("现金"), QStringLiteral("现金"), QStringLiteral("工资卡")};
    const QList<int> amounts = {10, 25, 7};
    int groupIn = 0, inAll = 0, row = 0;
    // The scripts of the bands: the header resets the group sum, the data band adds to both sums.
    report.BeforeBand = [&](rpt::Band &band) {
        if (band.Name == QLatin1String("GH")) {
            groupIn = 0;
        } else if (band.Name == QLatin1String("MD")) {
            groupIn += amounts[row];
            inAll += amounts[row];
            ++row;
        }
        report.SetVariable(QStringLiteral("GroupIn"), QString::number(groupIn));
        report.SetVariable(QStringLiteral("InAll"), QString::number(inAll));
    };
    const rpt::Document doc = report.BuildFromRows(3, [&](int r, const QString &name, QString &value) {
        if (name == QLatin1String("Acct"))
            value = accts[r];
        else if (name == QLatin1String("Amount"))
            value = QString::number(amounts[r]);
        else
            return false;
        return true;
    });
    QStringList texts;
    for (const auto &rowItems : rpt::DocumentRows(doc))
        texts << rowItems.front()->Text;
    EXPECT_EQ(texts, (QStringList{QStringLiteral("账户：现金"), QStringLiteral("10"), QStringLiteral("25"), QStringLiteral("小计 现金 35"),
                                  QStringLiteral("账户：工资卡"), QStringLiteral("7"), QStringLiteral("小计 工资卡 7"),
                                  QStringLiteral("合计 42")}));
    // The hidden memo prints nowhere.
    EXPECT_EQ(doc.Pages[0].Items.size(), 8u);
}

// Texts that a spreadsheet would take for formulas are written so that it reads them as text:
// a leading apostrophe in the text file, the cell typed as text in the sheet; numbers stay as they
// are, and the workbook keeps every text a text.
TEST(ReportEngineTest, FormulaTextsAreWrittenAsTexts)
{
    struct Case {
        QString text;
        bool formula;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("=HYPERLINK(\"http://127.0.0.1/?\"&A3,\"点这里\")"), true},
        {QStringLiteral("=1+41"), true},
        {QStringLiteral("=cmd|' /C calc'!A0"), true},
        {QStringLiteral("+86 10 1234"), true},
        {QStringLiteral("-退款"), true},
        {QStringLiteral("@SUM(A1:A2)"), true},
        {QStringLiteral("\t=1+1"), true},
        {QStringLiteral("\r=1+1"), true},
        // A spreadsheet passes over blanks and line feeds before the sign.
        {QStringLiteral(" =7+8"), true},
        {QStringLiteral("\n=HYPERLINK(\"http://127.0.0.1/?\"&A3)"), true},
        {QStringLiteral(" \n\n +86 10 1234"), true},
        {QStringLiteral("\u3000-退款"), true},
        {QStringLiteral("  @SUM(A1:A2)"), true},
        // A spreadsheet drops the other control characters before it reads the sign (a NUL as well).
        {QChar(0x01) + QStringLiteral("=1+41"), true},
        {QChar(0x00) + QStringLiteral("=HYPERLINK(\"http://127.0.0.1/?\"&A3,\"点这里\")"), true},
        {QChar(0x1F) + QStringLiteral("+86 10 1234"), true},
        {QString(QChar(0x08)) + QChar(0x0E) + QStringLiteral("-退款"), true},
        {QStringLiteral(" ") + QChar(0x1B) + QStringLiteral("\n@SUM(A1:A2)"), true},
        {QChar(0x01) + QStringLiteral("工资"), false},
        {QStringLiteral(" -12.50"), false},
        {QStringLiteral("\n 工资"), false},
        {QStringLiteral("-1,234.50"), false},
        {QStringLiteral("+12"), false},
        {QStringLiteral("午餐 =1+1"), false},
    };
    QStringList rows;
    for (const Case &c : cases)
        rows << c.text;
    const rpt::Document doc = textRows(rows);

    const QStringList lines = QString::fromUtf8(rpt::ExportText(doc)).split(QLatin1Char('\n'));
    const QString html = gbk::decode(rpt::ExportHtmlTable(doc));
    const QStringList cells = html.split(QStringLiteral("</TD>"));
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        QString plain = c.text;
        plain.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        EXPECT_EQ(lines[int(i)], (c.formula ? QStringLiteral("'") : QString()) + plain + QStringLiteral("\t-35.00"))
            << c.text.toStdString();
        // Each row holds the text cell, then the amount cell, which is a number and never typed as text.
        const QString textCell = cells[int(2 * i)], amountCell = cells[int(2 * i + 1)];
        EXPECT_EQ(textCell.contains(QStringLiteral(" x:str sdnum=\"2052;0;@\"")), c.formula) << c.text.toStdString();
        EXPECT_EQ(textCell.contains(QStringLiteral("mso-number-format:'\\@'")), c.formula) << c.text.toStdString();
        EXPECT_FALSE(amountCell.contains(QStringLiteral("x:str")));
    }

    TempRoot root;
    const QString book = QDir(root.path()).filePath(QStringLiteral("公式.xlsx"));
    ASSERT_TRUE(rpt::ExportToFile(doc, book));
    const TWorkbookSheet sheet = ReadFirstSheet(book);
    // The workbook spells a control character "_x" and its four hexadecimal digits "_" (a carriage
    // return "_x000D_").
    const auto unescaped = [](QString cell) {
        static const QRegularExpression control(QStringLiteral("_x([0-9A-F]{4})_"));
        for (QRegularExpressionMatch m = control.match(cell); m.hasMatch(); m = control.match(cell, m.capturedStart() + 1))
            cell.replace(m.capturedStart(), m.capturedLength(), QChar(m.captured(1).toUShort(nullptr, 16)));
        return cell;
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const QString cell = sheet.Cells.value(QStringLiteral("A%1").arg(i + 1));
        if (cases[i].formula) {
            EXPECT_EQ(unescaped(cell), cases[i].text) << cases[i].text.toStdString();
        }
    }
    EXPECT_FALSE(UnzipMember(book, QStringLiteral("xl/worksheets/sheet1.xml")).contains("<f>"));
}

// The workbook holds amounts as numbers in the amount form and days as dates; other texts as texts.
TEST(ReportEngineTest, WorkbookHoldsAmountsAsNumbersAndDaysAsDates)
{
    rpt::Report report;
    rpt::Band &data = report.AddBand(rpt::BandKind::MasterData, QStringLiteral("Data"), 20);
    data.AddMemo(QStringLiteral("a"), QRectF(0, 0, 300, 20), QStringLiteral("[Row]"));
    const rpt::Document doc = buildRows(report, {QStringLiteral("118,200.00"), QStringLiteral("-35.50"), QStringLiteral("0"),
                                                 QStringLiteral("2024-11-05"), QStringLiteral("2026"), QStringLiteral("工资")});
    TempRoot root;
    const QString book = QDir(root.path()).filePath(QStringLiteral("报表.xlsx"));
    ASSERT_TRUE(rpt::ExportToFile(doc, book));
    const TWorkbookSheet sheet = ReadFirstSheet(book);
    const QString amount = QStringLiteral("#,##0.00");
    EXPECT_EQ(sheet.Cells.value(QStringLiteral("A1")), QStringLiteral("118200"));
    EXPECT_EQ(sheet.Formats.value(QStringLiteral("A1")), amount);
    EXPECT_EQ(sheet.Cells.value(QStringLiteral("A2")), QStringLiteral("-35.5"));
    EXPECT_EQ(sheet.Formats.value(QStringLiteral("A2")), amount);
    EXPECT_EQ(sheet.Cells.value(QStringLiteral("A3")), QStringLiteral("0"));
    EXPECT_EQ(sheet.Formats.value(QStringLiteral("A3")), amount);
    // 5 November 2024 is day 45601 counted from 30 December 1899.
    EXPECT_EQ(sheet.Cells.value(QStringLiteral("A4")), QStringLiteral("45601"));
    EXPECT_EQ(sheet.Formats.value(QStringLiteral("A4")), QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(sheet.Cells.value(QStringLiteral("A5")), QStringLiteral("2026"));
    EXPECT_EQ(sheet.Formats.value(QStringLiteral("A5")), QStringLiteral("General"));
    EXPECT_EQ(sheet.Cells.value(QStringLiteral("A6")), QStringLiteral("工资"));
    const QByteArray xml = UnzipMember(book, QStringLiteral("xl/worksheets/sheet1.xml"));
    // "2026" is a text (written into its cell), not a number.
    EXPECT_TRUE(QString::fromUtf8(xml).contains(QRegularExpression(QStringLiteral("<c r=\"A5\"[^>]* t=\"inlineStr\"")))) << xml.toStdString();
}

// Every writer of the report's files writes beside its target and replaces it only when whole: on
// a full disk the former file stays as it was, nothing is left beside it, and the cause is named.
TEST(ReportEngineTest, AFullDiskKeepsTheFormerFileAndNamesTheCause)
{
    QStringList rows;
    for (int i = 0; i < 200; ++i)
        rows << QStringLiteral("第%1笔支出的说明文字").arg(i);
    const rpt::Document doc = textRows(rows);
    TempRoot root;
    const QByteArray former = "the former file, whole";
    for (const QString &name : {QStringLiteral("r.pdf"), QStringLiteral("r.xls"), QStringLiteral("r.txt"), QStringLiteral("r.xlsx")}) {
        const QString target = QDir(root.path()).filePath(name);
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(former);
        file.close();
        QString error;
        bool written = true;
        {
            const TFileLimitHere full(1024);
            written = name.endsWith(QLatin1String(".pdf")) ? rpt::WritePdf(doc, target, &error)
                                                           : rpt::ExportToFile(doc, target, &error);
        }
        EXPECT_FALSE(written) << name.toStdString();
        EXPECT_TRUE(error.startsWith(QStringLiteral("文件“%1”无法写入：磁盘空间已满").arg(target))) << error.toStdString();
        EXPECT_EQ(TempRoot::readBytes(target), former) << name.toStdString();
        EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << name.toStdString();
        QFile::remove(target);
        // With room on the disk the same write replaces the file.
        ASSERT_TRUE(QFile(target).open(QIODevice::WriteOnly));
        EXPECT_TRUE(name.endsWith(QLatin1String(".pdf")) ? rpt::WritePdf(doc, target, &error) : rpt::ExportToFile(doc, target, &error));
        EXPECT_GT(QFileInfo(target).size(), 1024) << name.toStdString();
        QFile::remove(target);
    }
}

namespace {

// A report with every kind of band: the page number in the page header and footer, a title on the
// first page, groups of seven rows with a footer each, and the summary.
rpt::Report groupedReport()
{
    rpt::Report report;
    report.AddBand(rpt::BandKind::PageHeader, QStringLiteral("PH"), 30)
        .AddMemo(QStringLiteral("ph"), QRectF(0, 0, 700, 30), QStringLiteral("[rptitle] 第[PAGE#]页"));
    report.AddBand(rpt::BandKind::ReportTitle, QStringLiteral("T"), 100).AddMemo(QStringLiteral("t"), QRectF(0, 0, 700, 100), QStringLiteral("标题"));
    rpt::Band &head = report.AddBand(rpt::BandKind::GroupHeader, QStringLiteral("GH"), 40);
    head.Condition = QStringLiteral("[Group]");
    head.AddMemo(QStringLiteral("gh"), QRectF(0, 0, 700, 40), QStringLiteral("组[Group]"));
    report.AddBand(rpt::BandKind::MasterData, QStringLiteral("MD"), 60).AddMemo(QStringLiteral("md"), QRectF(0, 0, 700, 60), QStringLiteral("[Row]"));
    report.AddBand(rpt::BandKind::GroupFooter, QStringLiteral("GF"), 50)
        .AddMemo(QStringLiteral("gf"), QRectF(0, 0, 700, 50), QStringLiteral("小计 组[Group] 末行[Row]"));
    report.AddBand(rpt::BandKind::ReportSummary, QStringLiteral("S"), 80).AddMemo(QStringLiteral("s"), QRectF(0, 0, 700, 80), QStringLiteral("合计"));
    report.AddBand(rpt::BandKind::PageFooter, QStringLiteral("PF"), 20)
        .AddMemo(QStringLiteral("pf"), QRectF(0, 0, 700, 20), QStringLiteral("第[PAGE#]页"));
    report.SetVariable(QStringLiteral("RpTitle"), QStringLiteral("月报"));
    return report;
}

rpt::Report::RowField groupedRows(int *lastAsked = nullptr)
{
    return [lastAsked](int row, const QString &field, QString &value) {
        if (lastAsked)
            *lastAsked = std::max(*lastAsked, row);
        if (field == QLatin1String("Row"))
            value = QStringLiteral("行%1").arg(row + 1);
        else if (field == QLatin1String("Group"))
            value = QString::number(row / 7 + 1);
        else
            return false;
        return true;
    };
}

QStringList pageTexts(const rpt::Page &page)
{
    QStringList texts;
    for (const rpt::PageItem &item : page.Items)
        texts << QStringLiteral("%1@%2,%3:%4").arg(item.MemoName).arg(item.Rect.left(), 0, 'f', 2).arg(item.Rect.top(), 0, 'f', 2).arg(item.Text);
    return texts;
}

} // namespace

// A build laid out page by page gives the pages of the whole build, whichever page is asked for
// first and however often (a page asked for again after others is laid out again).
TEST(ReportEngineTest, APageByPageBuildGivesTheWholeBuildsPages)
{
    for (int rows : {0, 1, 13, 14, 15, 57, 200}) {
        rpt::Report whole = groupedReport();
        const rpt::Document expected = whole.BuildFromRows(rows, groupedRows());
        rpt::Report lazy = groupedReport();
        const std::shared_ptr<rpt::PageSource> pages = lazy.LayOutFromRows(rows, groupedRows());
        const int count = int(expected.Pages.size());
        ASSERT_EQ(pages->PageCount(), count) << rows;
        // The last page first, then from the first on, then every page again backwards.
        std::vector<int> order{count - 1};
        for (int i = 0; i < count; ++i)
            order.push_back(i);
        for (int i = count - 1; i >= 0; --i)
            order.push_back(i);
        for (int i : order)
            EXPECT_EQ(pageTexts(*pages->PageAt(i)), pageTexts(expected.Pages[size_t(i)])) << rows << " rows, page " << i + 1;
        EXPECT_FALSE(pages->HasPage(count));
        // The whole document of the last build is the same.
        EXPECT_EQ(rpt::DocumentRows(lazy.Prepared()).size(), rpt::DocumentRows(expected).size()) << rows;
    }
}

// The first page of a long report is there without the rows further on being read.
TEST(ReportEngineTest, TheFirstPageOfALongReportNeedsOnlyItsOwnRows)
{
    rpt::Report report = groupedReport();
    int lastAsked = -1;
    const std::shared_ptr<rpt::PageSource> pages = report.LayOutFromRows(100000, groupedRows(&lastAsked));
    const QStringList first = pageTexts(*pages->PageAt(0));
    // 37.80 + 30 + 100 = 167.80 down to 1064.72: a group of 7 rows (40 + 7 × 60 + 50 = 510), the next
    // group's head and 5 of its rows (40 + 5 × 60 = 340) reach 1017.80, the fifth of them (行12) from
    // 957.80; the sixth would end at 1077.80 and does not fit.
    EXPECT_TRUE(first.contains(QStringLiteral("md@37.80,957.80:行12"))) << first.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(first.filter(QStringLiteral("行13")).isEmpty());
    EXPECT_LE(lastAsked, 13);
    EXPECT_FALSE(pages->Complete());
    EXPECT_LE(pages->PagesKnown(), 2);
    // The next page begins with the row that did not fit.
    EXPECT_EQ(pageTexts(*pages->PageAt(1)).value(1), QStringLiteral("md@37.80,67.80:行13"));
}

namespace {

// The rows of threeBandReport laid out page by page; Asked, when given, follows the highest row
// asked for.
std::shared_ptr<rpt::PageSource> threeBandPages(rpt::Report &report, int rows, const std::function<void(int row)> &asked = {})
{
    return report.LayOutFromRows(rows, [asked](int row, const QString &field, QString &value) {
        if (field != QLatin1String("Row"))
            return false;
        if (asked)
            asked(row);
        value = QStringLiteral("第%1行的说明<&>").arg(row + 1);
        return true;
    });
}

// The lines threeBandReport prints for Rows rows, worked out from its layout: on each page the
// header 月报, the title 标题 on the first, 8 rows on the first page and 9 on each later one, and
// the page's footer.
QStringList threeBandLines(int rows)
{
    QStringList lines;
    for (int page = 1, row = 0; row < rows; ++page) {
        lines << QStringLiteral("月报");
        if (page == 1)
            lines << QStringLiteral("标题");
        for (int k = 0; k < (page == 1 ? 8 : 9) && row < rows; ++k)
            lines << QStringLiteral("第%1行的说明<&>").arg(++row);
        lines << QStringLiteral("第%1页").arg(page);
    }
    return lines;
}

// The bytes of the files beside Target that a writer fills before it renames one over it.
qint64 bytesBeside(const QString &target)
{
    qint64 bytes = 0;
    const QFileInfo info(target);
    for (const QFileInfo &scratch : QDir(info.absolutePath()).entryInfoList({info.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden))
        bytes += scratch.size();
    return bytes;
}

} // namespace

// The sheet and the text are written into their files as the pages are laid out, a chunk at a
// time, and hold exactly the bytes of the in-memory exports: here the 3,000 rows of 334 pages (8
// rows on the first, 9 on each later one, 4 on the last), each line one cell, as worked out.
TEST(ReportEngineTest, TheSheetAndTheTextAreWrittenAsThePagesAreLaidOut)
{
    const int rows = 3000;
    const QStringList lines = threeBandLines(rows);
    ASSERT_EQ(lines.size(), 1 + 334 * 2 + rows);
    QByteArray html = "<HTML>\r\n<head><meta http-equiv=Content-Type content=\"text/html; charset=GB2312\">"
                      "<meta name=ProgId content=Excel.Sheet><meta name=Generator content=\"Microsoft Excel 9\">"
                      "</head><Body bgColor=\"#FFFFFF\">\r\n<Table>\r\n";
    QString text;
    for (QString line : lines) {
        text += line + QLatin1Char('\n');
        line.replace(QLatin1Char('&'), QStringLiteral("&amp;")).replace(QLatin1Char('<'), QStringLiteral("&lt;")).replace(QLatin1Char('>'), QStringLiteral("&gt;"));
        html += gbk::encode(QStringLiteral("<TR><TD style=\"color:#000000\">%1</TD></TR>\r\n").arg(line));
    }
    html += "</Table>\r\n</Body>\r\n</HTML>\r\n";

    struct Case {
        QString name;
        QByteArray expected;
        std::function<QByteArray(rpt::PageSource &)> inMemory;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("资金.xls"), html, [](rpt::PageSource &pages) { return rpt::ExportHtmlTable(pages); }},
        {QStringLiteral("资金.txt"), text.toUtf8(), [](rpt::PageSource &pages) { return rpt::ExportText(pages); }},
    };
    for (const Case &c : cases) {
        TempRoot root;
        const QString target = QDir(root.path()).filePath(c.name);
        TempRoot::writeBytes(target, "the former file");
        qint64 besideAtTheLastRow = -1;
        rpt::Report report = threeBandReport();
        const auto pages = threeBandPages(report, rows, [&](int row) {
            if (row == rows - 1 && besideAtTheLastRow < 0)
                besideAtTheLastRow = bytesBeside(target);
        });
        QString error;
        ASSERT_TRUE(rpt::ExportToFile(*pages, target, &error)) << error.toStdString();
        EXPECT_EQ(TempRoot::readBytes(target), c.expected) << c.name.toStdString();
        EXPECT_EQ(c.inMemory(*pages), c.expected) << c.name.toStdString();
        // When the last row was laid out, the rows before it were in the file beside the target.
        EXPECT_GT(besideAtTheLastRow, 0) << c.name.toStdString();
        EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList{c.name});
    }
}

// The workbook is written a row at a time, its texts in their cells: over two pages it reads back
// amounts as numbers in the amount form, days as dates, bold texts bold, and texts as they are, the
// control characters spelt "_x" and four hexadecimal digits "_" (a NUL too), a text that reads as a
// formula a text.
TEST(ReportEngineTest, TheWorkbookReadsBackRowByRowCells)
{
    const QStringList texts = {QStringLiteral("工资"), QChar(0) + QStringLiteral("=1+41"), QStringLiteral("a") + QChar(0x1F) + QStringLiteral("b"),
                               QStringLiteral("=HYPERLINK(\"http://127.0.0.1/\")"), QStringLiteral("回车\r"), QStringLiteral(" 前后有空格 "),
                               QStringLiteral("-退款"), QStringLiteral("2026"), QStringLiteral("x&<y>"), QChar(0x0B) + QStringLiteral("竖"),
                               QStringLiteral("第十一"), QStringLiteral("第十二")};
    const QStringList stored = {QStringLiteral("工资"), QStringLiteral("_x0000_=1+41"), QStringLiteral("a_x001F_b"),
                                QStringLiteral("=HYPERLINK(\"http://127.0.0.1/\")"), QStringLiteral("回车_x000D_"), QStringLiteral(" 前后有空格 "),
                                QStringLiteral("-退款"), QStringLiteral("2026"), QStringLiteral("x&<y>"), QStringLiteral("_x000B_竖"),
                                QStringLiteral("第十一"), QStringLiteral("第十二")};
    // Row r's amount (r − 5) × 1,000.25 as the reports print it, its day 5 November 2024 + r.
    const auto amount = [](int r) { return (r - 5) * 1000.25; };
    const auto amountText = [&](int r) { return QLocale(QLocale::English).toString(amount(r), 'f', 2); };
    rpt::Report report;
    rpt::Band &data = report.AddBand(rpt::BandKind::MasterData, QStringLiteral("Data"), 100); // 10 rows a page
    data.AddMemo(QStringLiteral("a"), QRectF(0, 0, 200, 20), QStringLiteral("[Text]"));
    data.AddMemo(QStringLiteral("b"), QRectF(200, 0, 100, 20), QStringLiteral("[Amount]"));
    data.AddMemo(QStringLiteral("c"), QRectF(300, 0, 100, 20), QStringLiteral("[Day]"));
    data.AddMemo(QStringLiteral("d"), QRectF(400, 0, 100, 20), QStringLiteral("小计")).Style.Bold = true;
    const auto pages = report.LayOutFromRows(int(texts.size()), [&](int r, const QString &field, QString &value) {
        if (field == QLatin1String("Text"))
            value = texts[r];
        else if (field == QLatin1String("Amount"))
            value = amountText(r);
        else if (field == QLatin1String("Day"))
            value = QDate(2024, 11, 5).addDays(r).toString(QStringLiteral("yyyy-MM-dd"));
        else
            return false;
        return true;
    });
    ASSERT_EQ(pages->PageCount(), 2);
    TempRoot root;
    const QString book = QDir(root.path()).filePath(QStringLiteral("报表.xlsx"));
    QString error;
    ASSERT_TRUE(rpt::ExportToFile(*pages, book, &error)) << error.toStdString();

    const TWorkbookSheet sheet = ReadFirstSheet(book);
    ASSERT_EQ(sheet.Cells.size(), 4 * texts.size());
    for (int r = 0; r < int(texts.size()); ++r) {
        const QString row = QString::number(r + 1);
        EXPECT_EQ(sheet.Cells.value(QStringLiteral("A") + row), stored[r]) << r;
        EXPECT_DOUBLE_EQ(sheet.Cells.value(QStringLiteral("B") + row).toDouble(), amount(r)) << amountText(r).toStdString();
        EXPECT_EQ(sheet.Formats.value(QStringLiteral("B") + row), QStringLiteral("#,##0.00"));
        // 5 November 2024 is day 45601 counted from 30 December 1899.
        EXPECT_EQ(sheet.Cells.value(QStringLiteral("C") + row), QString::number(45601 + r));
        EXPECT_EQ(sheet.Formats.value(QStringLiteral("C") + row), QStringLiteral("yyyy-mm-dd"));
        EXPECT_EQ(sheet.Cells.value(QStringLiteral("D") + row), QStringLiteral("小计"));
        EXPECT_TRUE(sheet.Bold.contains(QStringLiteral("D") + row));
        EXPECT_FALSE(sheet.Bold.contains(QStringLiteral("A") + row));
    }
    // Every text stands in its cell: there is no shared table of strings, and no formula.
    const QByteArray xml = UnzipMember(book, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_EQ(xml.count("t=\"inlineStr\""), 2 * texts.size());
    EXPECT_FALSE(xml.contains("<f>"));
    EXPECT_TRUE(UnzipMember(book, QStringLiteral("xl/sharedStrings.xml")).isEmpty());
}

// A write that fails part of the way (the file may grow no further, as on a full disk) ends the
// export with the cause and keeps the former file, nothing left beside it; the sheet and the text
// stop laying out pages there.
TEST(ReportEngineTest, AWriteFailingMidwayEndsTheExportAndKeepsTheFormerFile)
{
    const int rows = 20000; // about 1.3 MB of sheet, 0.6 MB of text, 2 MB of the workbook's rows
    for (const QString &name : {QStringLiteral("r.xls"), QStringLiteral("r.txt"), QStringLiteral("r.xlsx")}) {
        TempRoot root;
        const QString target = QDir(root.path()).filePath(name);
        const QByteArray former = "the former file, whole";
        TempRoot::writeBytes(target, former);
        rpt::Report report = threeBandReport();
        int lastAsked = -1;
        const auto pages = threeBandPages(report, rows, [&](int row) { lastAsked = std::max(lastAsked, row); });
        QString error;
        bool written = true;
        {
            const TFileLimitHere full(128 * 1024);
            written = rpt::ExportToFile(*pages, target, &error);
        }
        EXPECT_FALSE(written) << name.toStdString();
        EXPECT_TRUE(error.startsWith(QStringLiteral("文件“%1”无法写入：磁盘空间已满").arg(target))) << error.toStdString();
        EXPECT_EQ(TempRoot::readBytes(target), former) << name.toStdString();
        EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        if (!name.endsWith(QLatin1String(".xlsx"))) {
            EXPECT_LT(lastAsked, rows / 2) << name.toStdString();
        }
    }
}

// A sheet holds 1,048,576 rows: the rows of a longer report go on to a further sheet named as the
// first with its number, and the workbook holds them all.
TEST(ReportEngineTest, TheRowsPastAFullSheetGoOnToAFurtherSheet)
{
    const int rows = 1048576 + 2;
    rpt::Report report;
    report.Title = QStringLiteral("长报表");
    report.AddBand(rpt::BandKind::MasterData, QStringLiteral("Data"), 10)
        .AddMemo(QStringLiteral("a"), QRectF(0, 0, 200, 10), QStringLiteral("[Row]"));
    const auto pages = report.LayOutFromRows(rows, [](int row, const QString &, QString &value) {
        value = QStringLiteral("行%1").arg(row + 1);
        return true;
    });
    TempRoot root;
    const QString book = QDir(root.path()).filePath(QStringLiteral("长报表.xlsx"));
    QString error;
    ASSERT_TRUE(rpt::ExportToFile(*pages, book, &error)) << error.toStdString();

    const QString workbook = QString::fromUtf8(UnzipMember(book, QStringLiteral("xl/workbook.xml")));
    EXPECT_TRUE(workbook.contains(QStringLiteral("name=\"长报表\""))) << workbook.toStdString();
    EXPECT_TRUE(workbook.contains(QStringLiteral("name=\"长报表 (2)\""))) << workbook.toStdString();
    const QByteArray first = UnzipMember(book, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_EQ(first.count("<row "), 1048576);
    EXPECT_TRUE(first.contains(QStringLiteral("<t>行1</t>").toUtf8()));
    EXPECT_TRUE(first.contains(QStringLiteral("<c r=\"A1048576\"").toUtf8()));
    EXPECT_TRUE(first.contains(QStringLiteral("<t>行1048576</t>").toUtf8()));
    const QString second = QString::fromUtf8(UnzipMember(book, QStringLiteral("xl/worksheets/sheet2.xml")));
    EXPECT_EQ(second.count(QStringLiteral("<row ")), 2);
    static const QRegularExpression cell(QStringLiteral("<c r=\"(A[0-9]+)\"[^>]*><is><t>([^<]*)</t>"));
    QStringList cells;
    for (auto m = cell.globalMatch(second); m.hasNext();) {
        const auto found = m.next();
        cells << found.captured(1) + QLatin1Char('=') + found.captured(2);
    }
    EXPECT_EQ(cells, (QStringList{QStringLiteral("A1=行1048577"), QStringLiteral("A2=行1048578")}));
}

namespace {

// Runs Work on a thread of its own in a mount namespace of its own, with a full file system of 64
// KiB mounted on Folder; false (and Work not run) where this process may not make one (no
// CAP_SYS_ADMIN). The file system goes with the thread.
bool withFullFolder(const QString &folder, const std::function<void()> &work)
{
    bool made = false;
    std::thread thread([&] {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
            return;
        made = true;
        QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
        if (filler.open(QIODevice::WriteOnly)) {
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        work();
    });
    thread.join();
    return made;
}

} // namespace

// The workbook's rows and parts wait in unnamed files beside the workbook, not in the system's
// temporary folder: a full temporary folder neither stops the export nor cuts its sheet short.
TEST(ReportEngineTest, AFullTemporaryFolderNeitherStopsAWorkbookNorCutsItShort)
{
    TempRoot root;
    const QString temporary = root.file(QStringLiteral("temporary"));
    ASSERT_TRUE(QDir().mkpath(temporary));
    const QString target = root.file(QStringLiteral("r.xlsx"));
    const int rows = 20000;
    rpt::Report report = threeBandReport();
    const auto pages = threeBandPages(report, rows);
    const QByteArray formerTemp = qgetenv("TMPDIR");
    bool written = false;
    QString error;
    const bool full = withFullFolder(temporary, [&] {
        qputenv("TMPDIR", QFile::encodeName(temporary));
        written = rpt::ExportToFile(*pages, target, &error);
    });
    formerTemp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", formerTemp);
    if (!full)
        GTEST_SKIP() << "this process may not mount a file system of its own";
    ASSERT_TRUE(written) << error.toStdString();
    const QByteArray sheet = UnzipMember(target, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_EQ(sheet.count("<row "), threeBandLines(rows).size());
    EXPECT_TRUE(sheet.endsWith("</worksheet>")) << sheet.right(80).toStdString();
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("r.xlsx")});
}
