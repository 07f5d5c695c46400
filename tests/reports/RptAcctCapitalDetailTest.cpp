// The cash-flow report on the report book over all dates: the flows per account in the account's
// currency and the totals in RMB, as worked out by hand in ReportFixtureBook.h.
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QImage>
#include <QRegularExpression>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "PdfText.h"
#include "support/RecordingUserInterface.h"
#include "support/ScratchFiles.h"
#include "support/WhenTrue.h"
#include "controls/ProgressUnit.h"
#include "reports/HeldBook.h"
#include "reports/ReportFixtureBook.h"
#include "reports/ReportOptionDlg.h"
#include "reports/ReportEngine.h"
#include "reports/ReportPreview.h"
#include "reports/ReportReading.h"
#include "reports/RptAcctCapitalDetail.h"
#include "shell/FileChooser.h"
#include "shell/platform/FontSubstitution.h"
#include "store/BaseObject.h"
#include "store/Book.h"
#include <QProgressBar>
#include <QLabel>
#include <sqlite3.h>

namespace {

using Rows = std::vector<QStringList>;

class RptAcctCapitalDetailTest : public ReportBookTest
{
protected:
    static std::unique_ptr<TRptAcctCapitalDetailFm> open() { return OpenReportPage<TRptAcctCapitalDetailFm>(); }

    // The report's scratch files open in the test's temporary folder.
    int openRowFiles() const { return OpenScratchFiles(temp, TCapitalRowFile::NamePrefix); }

    // The temporary folder of the test, where the report keeps its rows.
    const QString temp = [this] {
        const QString folder = fixture.root.file(QStringLiteral("tmp"));
        QDir().mkpath(folder);
        return folder;
    }();
    const TempFolderAt tempAt{temp};

    // A gift (礼金收入) of 2024-04-15 into an account, in a currency, written straight into the book.
    static bool bookGift(int acct, int currency, Currency amount)
    {
        TLbQuery q;
        qint64 trans = 0;
        return q.InsertRow(QStringLiteral("TBTransaction"), {{QStringLiteral("TransType"), 1},
                                                             {QStringLiteral("TDate"), QDate(2024, 4, 15)},
                                                             {QStringLiteral("CategoryID"), ReportFixtureBook::Gifts},
                                                             {QStringLiteral("AcctNo1"), acct}},
                           &trans)
               && q.InsertRow(QStringLiteral("TBStatement"), {{QStringLiteral("TransID"), trans},
                                                              {QStringLiteral("AcctID"), acct},
                                                              {QStringLiteral("CategoryID"), ReportFixtureBook::Gifts},
                                                              {QStringLiteral("TransObjectID"), currency},
                                                              {QStringLiteral("Amount"), amount},
                                                              {QStringLiteral("TransDate"), QDate(2024, 4, 15)}});
    }
};

} // namespace

TEST_F(RptAcctCapitalDetailTest, EachAccountsLinesWithSubtotalsInItsCurrencyAndTotalsInTheBase)
{
    auto page = open();
    QString title;
    page->GetPageTitle(title);
    EXPECT_EQ(title, QStringLiteral("资金流量表"));
    EXPECT_EQ(page->windowTitle(), QStringLiteral("资金流量"));
    EXPECT_EQ(page->Options.BeginDate, QDate(2023, 12, 28)); // all dates
    const Rows rows = ReportRows(page->ReportView->Document());
    const Rows expected = {
        {"现金"},
        {"支出", "早午晚餐", "2023-12-28", "50.00", "人民币"},
        {"支出", "早午晚餐", "2024-01-12", "35.50", "人民币"},
        {"支出", "食品酒水", "2024-01-20", "120.00", "人民币"},
        {"转账", "2024-01-25", "1,000.00", "人民币"},
        {"支出", "衣服裤子", "2024-02-14", "300.00", "人民币"},
        {"收入", "礼金收入", "2024-03-08", "888.00", "人民币"},
        {"支出", "买菜做饭", "2024-03-15", "64.50", "人民币"},
        {"转账", "2024-04-02", "500.00", "人民币"},
        {"小计（按人民币）", "1,888.00", "1,070.00"},
        {"美元现金"},
        {"支出", "早午晚餐", "2024-02-20", "25.00", "美元"},
        {"收入", "其他收入", "2024-03-18", "100.00", "美元"},
        {"小计（按美元）", "100.00", "25.00"},
        {"活期"},
        {"收入", "基本工资", "2024-01-05", "5,000.00", "人民币"},
        {"转账", "2024-01-25", "1,000.00", "人民币"},
        {"收入", "基本工资", "2024-02-05", "5,000.00", "人民币"},
        {"收入", "奖金", "2024-02-10", "2,000.00", "人民币"},
        {"收入", "基本工资", "2024-03-05", "5,000.00", "人民币"},
        {"转账", "2024-04-02", "500.00", "人民币"},
        {"支出", "衣服饰品", "2024-04-10", "150.00", "人民币"},
        {"小计（按人民币）", "17,500.00", "1,150.00"},
        {"合计（按人民币）", "20,188.00", "2,420.00"},
    };
    EXPECT_EQ(rows, expected) << RowsText(rows);
    // The transfer of 2024-01-25 flows out of 活期 and into 现金.
    const rpt::Document &doc = page->ReportView->Document();
    const auto column = [&doc](const char *memo) {
        QStringList texts;
        for (const rpt::PageItem *item : MemoItems(doc, QLatin1String(memo)))
            texts << item->Text;
        return texts;
    };
    EXPECT_EQ(column("mInAmount").value(3), QStringLiteral("1,000.00"));
    EXPECT_EQ(column("mOutAmount").value(11), QStringLiteral("1,000.00"));
    EXPECT_EQ(column("mInAmount").value(11), QString());
    // A second build gives the same totals.
    EXPECT_EQ(RefreshedRows(*page).back(), expected.back());
}

TEST_F(RptAcctCapitalDetailTest, WithoutSingleLinesEachKindCurrencyAndDirectionIsOneRow)
{
    auto page = open();
    ClickBox(page->RzCBListChild);
    EXPECT_FALSE(page->Options.ListDetail);
    // Per account: the three salaries and the bonus of 活期 are one inflow row.
    Rows rows = RefreshedRows(*page);
    const Rows bank = {{"活期"},
                       {"支出", "150.00", "人民币"},
                       {"收入", "17,000.00", "人民币"},
                       {"转账", "500.00", "人民币"},
                       {"转账", "1,000.00", "人民币"},
                       {"小计（按人民币）", "17,500.00", "1,150.00"}};
    EXPECT_NE(std::search(rows.begin(), rows.end(), bank.begin(), bank.end()), rows.end()) << RowsText(rows);
    EXPECT_EQ(rows.back(), (QStringList{"合计（按人民币）", "20,188.00", "2,420.00"}));
    EXPECT_TRUE(MemoItems(page->ReportView->Document(), QStringLiteral("mhCategory")).empty());

    // Over all accounts: by direction (流出 before 流入 in the code page's order), then kind.
    ClickBox(page->AcctGroupCk);
    rows = RefreshedRows(*page);
    const Rows expected = {
        {"支出", "720.00", "人民币"}, {"支出", "25.00", "美元"},  {"转账", "1,500.00", "人民币"},
        {"收入", "17,888.00", "人民币"}, {"收入", "100.00", "美元"}, {"转账", "1,500.00", "人民币"},
        {"合计（按人民币）", "20,188.00", "2,420.00"},
    };
    EXPECT_EQ(rows, expected) << RowsText(rows);
    EXPECT_TRUE(MemoItems(page->ReportView->Document(), QStringLiteral("mhAcct")).empty());
}

TEST_F(RptAcctCapitalDetailTest, ALineOfNoAmountCountsAsAnInflow)
{
    ASSERT_TRUE(bookGift(data.dollars, ReportFixtureBook::Usd, Currency()));
    auto page = open();
    const Rows rows = ReportRows(page->ReportView->Document());
    const Rows dollars = {{"收入", "其他收入", "2024-03-18", "100.00", "美元"},
                          {"收入", "礼金收入", "2024-04-15", "0", "美元"},
                          {"小计（按美元）", "100.00", "25.00"}};
    EXPECT_NE(std::search(rows.begin(), rows.end(), dollars.begin(), dollars.end()), rows.end()) << RowsText(rows);
    EXPECT_EQ(MemoItems(page->ReportView->Document(), QStringLiteral("mInAmount"))[10]->Text, QStringLiteral("0"));
}

// The report reads its lines off the window's thread: while another program holds the book the
// window keeps turning its event loop, the progress pop-up says what is being prepared, Esc on it
// stops the build without a word and with nothing shown, and once the book is free 刷新 lists it all.
TEST_F(RptAcctCapitalDetailTest, WhileTheBookIsHeldTheWindowAnswersAndEscStopsTheBuild)
{
    RecordingUserInterface ui;
    auto page = open();
    const Rows whole = ReportRows(page->ReportView->Document());
    ASSERT_EQ(whole.size(), 24u);

    OtherWriter other;
    ASSERT_TRUE(other.Holds());
    ExpectStoppedWithoutAWord(RefreshStoppedByEsc(*page), *page);
    EXPECT_TRUE(page->Table().Rows.empty());
    EXPECT_TRUE(ui.takeBoxTexts().isEmpty());
    // Neither the former build's rows nor any of the stopped one's are kept.
    EXPECT_EQ(openRowFiles(), 0);

    // The same build, the book let go while it waits: every row as before.
    const Rows again = RefreshLettingGo(*page, other);
    EXPECT_EQ(again, whole) << RowsText(again);
    EXPECT_EQ(ProgressForm(), nullptr);
    EXPECT_TRUE(page->HasData());
    EXPECT_TRUE(ui.takeBoxTexts().isEmpty());
    EXPECT_EQ(openRowFiles(), 1);
}

// The rows lie in one scratch file while the page shows them, never in the folder itself; a new
// build replaces it, and closing the page lets it go.
TEST_F(RptAcctCapitalDetailTest, TheRowsLieInAScratchFileThatGoesWithThePage)
{
    auto page = open();
    EXPECT_EQ(openRowFiles(), 1);
    EXPECT_TRUE(QDir(temp).isEmpty());
    EXPECT_EQ(page->Table().Rows.size(), 17u);
    EXPECT_EQ(RefreshedRows(*page).size(), 24u);
    EXPECT_EQ(openRowFiles(), 1);
    page.reset();
    EXPECT_EQ(openRowFiles(), 0);
    EXPECT_TRUE(QDir(temp).isEmpty());
}

// A temporary folder that takes no file: the page says why and shows nothing.
TEST_F(RptAcctCapitalDetailTest, RowsThatCannotBeWrittenOutAreRefusedWithTheCause)
{
    RecordingUserInterface ui;
    const TempFolderAt missing(fixture.root.file(QStringLiteral("没有的文件夹")));
    auto page = open();
    const QStringList boxes = ui.takeBoxTexts();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.front().contains(QStringLiteral("没有的文件夹"))) << boxes.front().toStdString();
    EXPECT_TRUE(boxes.front().contains(QStringLiteral("无法写入"))) << boxes.front().toStdString();
    EXPECT_FALSE(page->HasData());
    EXPECT_TRUE(ReportRows(page->ReportView->Document()).empty());
    EXPECT_EQ(OpenScratchFiles(fixture.root.file(QStringLiteral("没有的文件夹")), TCapitalRowFile::NamePrefix), 0);
}

TEST_F(RptAcctCapitalDetailTest, TheOptionsDialogTurnsTheAccountGroupsOff)
{
    auto page = open();
    SetReportOptionsRunner([](TReportOptionDlgFm &dialog) {
        dialog.show();
        ClickBox(dialog.CkAcct);
        QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
        return dialog.result() == QDialog::Accepted ? 1 : 0;
    });
    QTest::mouseClick(page->sbOption, Qt::LeftButton);
    SetReportOptionsRunner({});
    EXPECT_FALSE(page->Options.GroupByAcct);
    EXPECT_FALSE(page->AcctGroupCk->isChecked());
    // Every line by direction, outflows first, then by account kind: the current account's last.
    const Rows rows = ReportRows(page->ReportView->Document());
    ASSERT_EQ(rows.size(), 17u + 1u) << RowsText(rows);
    EXPECT_EQ(rows.front(), (QStringList{"支出", "早午晚餐", "2023-12-28", "50.00", "人民币"}));
    EXPECT_EQ(rows[8], (QStringList{"支出", "衣服饰品", "2024-04-10", "150.00", "人民币"}));
    EXPECT_EQ(rows[9], (QStringList{"转账", "2024-01-25", "1,000.00", "人民币"}));
    EXPECT_EQ(rows[16], (QStringList{"转账", "2024-04-02", "500.00", "人民币"}));
    EXPECT_EQ(rows.back(), (QStringList{"合计（按人民币）", "20,188.00", "2,420.00"}));
    EXPECT_TRUE(MemoItems(page->ReportView->Document(), QStringLiteral("mSubtotal")).empty());
}

namespace {

// The texts of a page of the preview.
QStringList pageTexts(TReportFormFm &page, int number)
{
    QStringList texts;
    for (const rpt::PageItem &item : page.ReportView->Pages()->PageAt(number - 1)->Items)
        texts << item.Text;
    return texts;
}

// The preview as the user sees it: whether its viewport shows dark pixels (the texts of a page).
bool previewShowsText(TReportFormFm &page)
{
    QWidget *viewport = page.ReportView->View()->viewport();
    QImage image(viewport->size(), QImage::Format_RGB32);
    viewport->render(&image);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 60)
                return true;
    return false;
}

} // namespace

// 150 gifts of 2.00 into 现金 on 2024-04-15 make the report 174 rows: the 3 account heads, 158 + 2 +
// 7 lines and 3 subtotals (22 units each), and the total (24). A page holds the rows from 37.80 +
// 90 = 127.80 while they end by 1084.72 (no page footer): 43 rows. 173 rows of 22 fill four pages
// and one row of the fifth, which takes the total: five pages.
TEST_F(RptAcctCapitalDetailTest, AManyPageReportIsPagedThroughToItsLastPageAndPrintsEveryPage)
{
    for (int i = 0; i < 150; ++i)
        ASSERT_TRUE(bookGift(data.cash, 1, Currency::fromInt(2)));
    auto page = open();
    // The first page shows at once, from its top.
    EXPECT_EQ(page->ReportView->CurrentPage(), 1);
    EXPECT_TRUE(previewShowsText(*page));
    const QStringList first = pageTexts(*page, 1);
    EXPECT_TRUE(first.contains(QStringLiteral("资金流量表")));
    EXPECT_TRUE(first.contains(QStringLiteral("第1页")));
    EXPECT_TRUE(first.contains(QStringLiteral("现金")));

    // "下一页" to the last page, and no further; "上一页" back.
    for (int expected = 2; expected <= 5; ++expected) {
        QTest::mouseClick(page->Spnext, Qt::LeftButton);
        EXPECT_EQ(page->ReportView->CurrentPage(), expected);
    }
    QTest::mouseClick(page->Spnext, Qt::LeftButton);
    EXPECT_EQ(page->ReportView->CurrentPage(), 5);
    EXPECT_EQ(page->ReportView->PageCount(), 5);
    EXPECT_TRUE(previewShowsText(*page));
    const QStringList last = pageTexts(*page, 5);
    EXPECT_TRUE(last.contains(QStringLiteral("第5页")));
    EXPECT_TRUE(last.contains(QStringLiteral("合计（按人民币）")));
    EXPECT_TRUE(last.contains(QStringLiteral("20,488.00")));
    EXPECT_TRUE(last.contains(QStringLiteral("2,420.00")));
    QTest::mouseClick(page->SpPre, Qt::LeftButton);
    EXPECT_EQ(page->ReportView->CurrentPage(), 4);

    // The rows: the gifts at the end of 现金, its subtotal 1,888.00 + 300.00 in.
    const Rows rows = ReportRows(page->ReportView->Document());
    const QStringList gift = {"收入", "礼金收入", "2024-04-15", "2.00", "人民币"};
    EXPECT_EQ(std::count(rows.begin(), rows.end(), gift), 150);
    EXPECT_EQ(rows[9], gift) << RowsText(rows);
    EXPECT_EQ(rows[159], (QStringList{"小计（按人民币）", "2,188.00", "1,070.00"})) << RowsText(rows);
    EXPECT_EQ(rows.back(), (QStringList{"合计（按人民币）", "20,488.00", "2,420.00"}));

    // Without a printer the report goes to a PDF file: every page, each with its number.
    const QString target = fixture.root.file(QStringLiteral("资金流量.pdf"));
    SetFileChooser([&](QWidget *, const TFileChoice &) { return target; });
    page->Print();
    SetFileChooser({});
    EXPECT_EQ(PdfPageCount(target), 5);
    const QString text = PdfGlyphs(target);
    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(text.contains(ByGlyphs(QStringLiteral("第%1页").arg(n)))) << n;
    EXPECT_TRUE(text.contains(ByGlyphs(QStringLiteral("2,188.00"))));
    EXPECT_TRUE(text.contains(ByGlyphs(QStringLiteral("20,488.00"))));
}

// "保存为PDF": the file's text reads back (pdftotext) as the characters the report shows, in the
// face the preview paints with, and the page says where the file went.
TEST_F(RptAcctCapitalDetailTest, ThePdfReadsBackAsTheReportShowsAndThePageSaysWhereItWent)
{
    auto page = open();
    const QString target = fixture.root.file(QStringLiteral("资金流量表.pdf"));
    SetFileChooser([&](QWidget *, const TFileChoice &) { return target; });
    page->PrintToPdf();
    SetFileChooser({});
    ASSERT_FALSE(fixture.ui.boxes.empty());
    EXPECT_EQ(fixture.ui.boxes.back().text, QStringLiteral("报表已导出到文件：\n%1").arg(target));

    const QString text = PdfText(target);
    for (const char *shown : {"资金流量表", "人民币", "小计（按人民币）", "合计（按人民币）", "账户名称", "流入金额", "礼金收入",
                              "早午晚餐", "美元现金", "20,188.00", "第1页", "制表日期：2024-04-20"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
    // No character of the radical blocks, which share their glyphs with the ideographs.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[\\x{2E80}-\\x{2FDF}]")))) << text.toStdString();
    EXPECT_EQ(PdfFontFamilies(target), QStringList{ChineseFontFamily().remove(QLatin1Char(' ')).toLower()});

    // The rules print in one thickness: along the top of the first subtotal's frame, over the
    // grounds of its cells, the ink across the rule is the same (the strip of the first page around
    // it at 600 dpi, 6.25 pixels a unit).
    const std::vector<const rpt::PageItem *> frames = MemoItems(page->ReportView->Document(), QStringLiteral("mFooterBg"));
    ASSERT_FALSE(frames.empty());
    constexpr double scale = 600.0 / 96;
    const QRectF frame = frames.front()->Rect;
    const int left = int(frame.left() * scale), top = int(frame.top() * scale) - 20, width = int(frame.width() * scale);
    const QString picture = fixture.root.file(QStringLiteral("rule"));
    RunPdfTool(QStringLiteral("pdftoppm"),
               {QStringLiteral("-r"), QStringLiteral("600"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                QStringLiteral("1"), QStringLiteral("-x"), QString::number(left), QStringLiteral("-y"), QString::number(top),
                QStringLiteral("-W"), QString::number(width), QStringLiteral("-H"), QStringLiteral("40"), QStringLiteral("-gray"),
                QStringLiteral("-png"), QStringLiteral("-singlefile"), target, picture});
    const QImage strip(picture + QStringLiteral(".png"));
    ASSERT_EQ(strip.height(), 40);
    std::vector<int> ink;
    for (int x = 20; x < strip.width() - 20; x += 3) {
        int sum = 0;
        for (int y = 10; y < 30; ++y)
            sum += 255 - qGray(strip.pixel(x, y));
        ink.push_back(sum);
    }
    ASSERT_FALSE(ink.empty());
    const auto [thinnest, thickest] = std::minmax_element(ink.begin(), ink.end());
    EXPECT_GT(*thinnest, 500) << "the rule is there";
    EXPECT_LE(*thickest - *thinnest, *thickest / 8) << *thinnest << " to " << *thickest;
}

// The print dialog's "print to file" writes a PDF that reads back as the report shows, as 保存为PDF does.
TEST_F(RptAcctCapitalDetailTest, APrintIntoAPdfFileReadsBackAsTheReportShows)
{
    auto page = open();
    const QString target = fixture.root.file(QStringLiteral("打印.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(target);
    ASSERT_TRUE(rpt::PrintDocument(*page->ReportView->Pages(), printer));

    const QString text = PdfText(target);
    for (const char *shown : {"资金流量表", "人民币", "账户名称", "流入金额", "早午晚餐", "第1页"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[\\x{2E80}-\\x{2FDF}]")))) << text.toStdString();
}
