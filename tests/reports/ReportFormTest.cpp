// The report page base: date sections, the number format, the options per book, memo styles, zoom,
// the no-data message, printing without printer and the export.
#include <QComboBox>
#include <QtCharts/QChartView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "support/FileLimit.h"
#include "PdfText.h"
#include "reports/ReportOptionDlg.h"
#include "reports/ReportPreview.h"
#include "reports/ReportTestPage.h"
#include "reports/TypeKeys.h"
#include "shell/FileChooser.h"
#include "store/Clock.h"
#include "store/GbkText.h"
#include "store/platform/WindowMessage.h"
#include "support/BookFixture.h"
#include "support/TempRoot.h"
#include "support/WorkbookReader.h"

namespace {

QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

struct SectionCase {
    QDate today;
    int index;
    QDate begin, end;
};

class ReportFormTest : public ::testing::Test
{
protected:
    void SetUp() override { Clock::setFixed(QDateTime(d(2024, 11, 20), QTime(9, 30))); }
    void TearDown() override
    {
        Clock::reset();
        SetFileChooser({});
        SetReportOptionsRunner({});
    }

    QStringList messages() const
    {
        QStringList texts;
        for (const auto &box : fixture.ui.boxes)
            texts << box.text;
        return texts;
    }

    BookFixture fixture;
};

const rpt::PageItem *itemWithText(const rpt::Document &doc, const QString &text)
{
    for (const rpt::Page &page : doc.Pages)
        for (const rpt::PageItem &item : page.Items)
            if (item.Text == text)
                return &item;
    return nullptr;
}

// Rows of the sample page: "<name>第i笔" with the amount first + i (first − i when negative), i from 1.
QStringList numberedRows(const QString &name, double first, int count)
{
    QStringList rows;
    for (int i = 1; i <= count; ++i)
        rows << QStringLiteral("%1第%2笔|%3").arg(name).arg(i).arg(first < 0 ? first - i : first + i);
    return rows;
}

} // namespace

TEST_F(ReportFormTest, EachDateSectionGivesItsRange)
{
    const SectionCase cases[] = {
        {d(2024, 11, 20), 1, d(2024, 11, 1), d(2024, 11, 30)},
        {d(2024, 2, 10), 1, d(2024, 2, 1), d(2024, 2, 29)},
        {d(2024, 11, 20), 2, d(2024, 10, 1), d(2024, 12, 31)},
        {d(2024, 11, 20), 3, d(2024, 1, 1), d(2024, 12, 31)},
        {d(2024, 11, 20), 4, d(2024, 11, 1), d(2024, 11, 20)},
        {d(2024, 11, 20), 5, d(2024, 10, 1), d(2024, 11, 20)},
        {d(2024, 11, 20), 6, d(2024, 1, 1), d(2024, 11, 20)},
        {d(2024, 1, 15), 7, d(2023, 12, 1), d(2023, 12, 31)},
        {d(2024, 3, 31), 7, d(2024, 2, 1), d(2024, 2, 29)},
        {d(2024, 1, 15), 8, d(2023, 10, 1), d(2023, 12, 31)},  // 70 days before 01-01 is in October
        {d(2024, 4, 10), 8, d(2024, 1, 1), d(2024, 3, 31)},    // 70 days before 04-01 is 01-22
        {d(2024, 3, 15), 8, d(2023, 10, 1), d(2023, 12, 31)},  // 70 days before 03-01 is 2023-12-22
        {d(2024, 11, 20), 9, d(2023, 1, 1), d(2023, 12, 31)},
        {d(2008, 2, 29), 10, d(2007, 2, 28), d(2008, 2, 29)},
        {d(2008, 3, 1), 10, d(2007, 3, 1), d(2008, 3, 1)},
        {d(2024, 11, 20), 12, d(2024, 11, 20), d(2024, 11, 20)},
    };
    for (const SectionCase &c : cases) {
        QDate begin, end;
        EXPECT_TRUE(DateSectionRangeOn(c.index, c.today, begin, end)) << c.index;
        EXPECT_EQ(begin, c.begin) << c.index << " on " << c.today.toString().toStdString();
        EXPECT_EQ(end, c.end) << c.index << " on " << c.today.toString().toStdString();
    }
    // 11 and indexes outside the table leave the dates; through the clock they give this month.
    for (int index : {11, 13, -1}) {
        QDate begin = d(2000, 1, 2), end = d(2000, 1, 3);
        EXPECT_FALSE(DateSectionRangeOn(index, d(2024, 11, 20), begin, end));
        EXPECT_EQ(begin, d(2000, 1, 2));
        GetDateSectionRange(index, begin, end);
        EXPECT_EQ(begin, d(2024, 11, 1));
        EXPECT_EQ(end, d(2024, 11, 30));
    }
    // "所有" on a book without transactions.
    fixture.openNewBook();
    QDate begin, end;
    GetDateSectionRange(0, begin, end);
    EXPECT_EQ(begin, d(1900, 1, 1));
    EXPECT_EQ(end, d(2024, 11, 20));
}

TEST_F(ReportFormTest, AmountsPrintWithTwoDecimalsAndThousands)
{
    const std::pair<double, const char *> cases[] = {
        {0, "0"}, {1234.5, "1,234.50"}, {-1234.5, "-1,234.50"}, {1234567.891, "1,234,567.89"},
        {0.004, "0.00"}, {-0.001, "0.00"}, {999, "999.00"}, {100000, "100,000.00"}};
    for (const auto &[value, text] : cases)
        EXPECT_EQ(FormatReportNumber(2, true, value), QString::fromUtf8(text)) << value;
}

TEST_F(ReportFormTest, OptionsRoundTripPerBook)
{
    const QString first = fixture.openNewBook(QStringLiteral("甲"));
    {
        TRptSampleFm page;
        EXPECT_EQ(page.Options.Section, QStringLiteral("TRptSampleFm"));
        EXPECT_EQ(page.windowTitle(), QStringLiteral("日常收支"));
        EXPECT_EQ(page.Options.GetReportTitle(), QStringLiteral("日常收支表"));
        EXPECT_EQ(page.Options.BeginDate, d(2024, 11, 1));
        // The options dialog: a title with brackets, then "本日" and by hand "自定义日期".
        SetReportOptionsRunner([](TReportOptionDlgFm &dialog) {
            dialog.show();
            typeKeys(dialog.EdTitle, QStringLiteral("家庭[月]报"));
            dialog.CbDateSect->setFocus();
            QTest::keyClick(dialog.CbDateSect, Qt::Key_End);
            QTest::keyClick(dialog.CbDateSect, Qt::Key_Up);
            QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
            return dialog.result() == QDialog::Accepted ? 1 : 0;
        });
        QTest::mouseClick(page.sbOption, Qt::LeftButton);
        EXPECT_EQ(page.Options.GetReportTitle(), QStringLiteral("家庭【月】报"));
        EXPECT_EQ(page.Options.DateSectIndex, 11);
        EXPECT_EQ(page.Options.BeginDate, d(2024, 11, 20));
        EXPECT_EQ(page.Builds, 1);
    }
    QFile ini(first + QStringLiteral(".RPTSet"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(gbk::decode(ini.readAll()).contains(QStringLiteral("[TRptSampleFm]")));

    // A custom range survives another day; a saved section is worked out again.
    Clock::setFixed(QDateTime(d(2024, 12, 5), QTime(8, 0)));
    {
        TRptSampleFm page;
        EXPECT_EQ(page.Options.DateSectIndex, 11);
        EXPECT_EQ(page.Options.BeginDate, d(2024, 11, 20));
        EXPECT_EQ(page.Options.EndDate, d(2024, 11, 20));
        EXPECT_EQ(page.Options.GetReportTitle(), QStringLiteral("家庭【月】报"));
        page.Options.DateSectIndex = 7;
    }
    {
        TRptSampleFm page;
        EXPECT_EQ(page.Options.DateSectIndex, 7);
        EXPECT_EQ(page.Options.BeginDate, d(2024, 11, 1));
        EXPECT_EQ(page.Options.EndDate, d(2024, 11, 30));
    }
    // Another book has options of its own.
    fixture.openNewBook(QStringLiteral("乙"));
    TRptSampleFm other;
    EXPECT_EQ(other.Options.GetReportTitle(), QStringLiteral("日常收支表"));
    EXPECT_EQ(other.Options.DateSectIndex, 1);
    EXPECT_EQ(other.Options.BeginDate, d(2024, 12, 1));
}

TEST_F(ReportFormTest, NegativeAmountsPrintRedOnTheDetailStyle)
{
    fixture.openNewBook();
    TRptSampleFm page({QStringLiteral("工资|-1234.5"), QStringLiteral("餐饮|12")});
    page.RefreshData();
    const rpt::Document &doc = page.ReportView->Document();
    const rpt::PageItem *negative = itemWithText(doc, QStringLiteral("-1,234.50"));
    const rpt::PageItem *positive = itemWithText(doc, QStringLiteral("12.00"));
    const rpt::PageItem *name = itemWithText(doc, QStringLiteral("工资"));
    const rpt::PageItem *title = itemWithText(doc, QStringLiteral("日常收支表"));
    ASSERT_TRUE(negative && positive && name && title);
    EXPECT_EQ(negative->Style.FontColor, QColor(Qt::red));
    EXPECT_EQ(negative->Style.BackColor, QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(positive->Style.FontColor, QColor(Qt::black));
    EXPECT_EQ(name->Style.FontColor, QColor(Qt::black));
    EXPECT_FALSE(name->Style.Bold);
    // The title style: navy and bold.
    EXPECT_EQ(title->Style.FontColor, QColor(0, 0, 0x80));
    EXPECT_TRUE(title->Style.Bold);
    EXPECT_TRUE(itemWithText(doc, QStringLiteral("第1页")));
    EXPECT_TRUE(itemWithText(doc, QStringLiteral("从2024-11-01到2024-11-30")));
    EXPECT_TRUE(itemWithText(doc, QStringLiteral("本位币：人民币")));
    EXPECT_TRUE(page.GetCanPrint());
}

// The times a file of the folder was put in place under Name (renamed onto it), since the watch began.
class FileReplacements
{
public:
    explicit FileReplacements(const QString &path) : m_name(QFileInfo(path).fileName().toLocal8Bit())
    {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        inotify_add_watch(m_fd, QFile::encodeName(QFileInfo(path).absolutePath()).constData(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~FileReplacements() { ::close(m_fd); }

    // The kernel queues each event as the rename happens: reading the queue needs no wait.
    int count() const
    {
        int n = 0;
        alignas(inotify_event) char buffer[8192];
        for (ssize_t got; (got = ::read(m_fd, buffer, sizeof buffer)) > 0;)
            for (char *at = buffer; at < buffer + got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                if (event->len > 0 && m_name == event->name)
                    ++n;
                at += sizeof(inotify_event) + event->len;
            }
        return n;
    }

private:
    QByteArray m_name;
    int m_fd = -1;
};

TEST_F(ReportFormTest, TheFirstBuildWritesTheDefaultStylesInOneWrite)
{
    fixture.openNewBook();
    TLBIniFile &ini = fixture.settings.IniFile();
    const QString section = QStringLiteral("ReportTypeSet");
    ASSERT_EQ(ini.ReadSection(section), 0);
    TRptSampleFm page({QStringLiteral("工资|100")});
    FileReplacements writes(ini.FileName);
    page.RefreshData();
    EXPECT_EQ(writes.count(), 1);
    // Six styles of three keys each and the colour switch: the title navy and bold, the sub-totals,
    // the total and the column heads bold, every back white.
    EXPECT_EQ(ini.ReadSection(section), 19);
    const auto value = [&](const char *key) { return ini.ReadString(section, QLatin1String(key), QStringLiteral("?")); };
    EXPECT_EQ(value("TitleStyleFontColor"), QStringLiteral("#000080"));
    EXPECT_EQ(value("TitleStyleBolded"), QStringLiteral("1"));
    for (const char *bold : {"SubtotalStyleBolded", "AlltoldStyleBolded", "HeadStyleBolded"})
        EXPECT_EQ(value(bold), QStringLiteral("1")) << bold;
    for (const char *plain : {"PageheadStyleBolded", "DetailBolded"})
        EXPECT_EQ(value(plain), QStringLiteral("0")) << plain;
    for (const char *back : {"TitleStyleBackColor", "DetailBackColor", "HeadStyleBackColor"})
        EXPECT_EQ(value(back), QStringLiteral("#FFFFFF")) << back;
    EXPECT_EQ(value("PrintColorFul"), QStringLiteral("1"));

    // A later build reads what the settings hold and writes them no more.
    ini.WriteString(section, QStringLiteral("DetailFontColor"), QStringLiteral("#0000FF"));
    FileReplacements later(ini.FileName);
    page.RefreshData();
    EXPECT_EQ(later.count(), 0);
    EXPECT_EQ(itemWithText(page.ReportView->Document(), QStringLiteral("工资"))->Style.FontColor, QColor(Qt::blue));
}

TEST_F(ReportFormTest, ZoomStaysWithinItsBoundsAndIsRemembered)
{
    fixture.openNewBook();
    TLBIniFile &ini = fixture.settings.IniFile();
    ini.WriteInteger(QStringLiteral("ReportZoom"), QStringLiteral("TRptSampleFm"), 0);
    EXPECT_EQ(TRptSampleFm().ZoomSize(), 98);

    ini.WriteInteger(QStringLiteral("ReportZoom"), QStringLiteral("TRptSampleFm"), 498);
    {
        TRptSampleFm page({QStringLiteral("餐饮|12")});
        EXPECT_EQ(page.ZoomSize(), 498);
        QTest::mouseClick(page.SpZoomout, Qt::LeftButton);
        EXPECT_EQ(page.ZoomSize(), 500);
        QTest::mouseClick(page.SpZoomout, Qt::LeftButton);
        QTest::keyClick(&page, Qt::Key_Plus);
        EXPECT_EQ(page.ZoomSize(), 500);
        EXPECT_EQ(page.ReportView->Zoom(), 500);
    }
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("ReportZoom"), QStringLiteral("TRptSampleFm"), 0), 500);

    ini.WriteInteger(QStringLiteral("ReportZoom"), QStringLiteral("TRptSampleFm"), 10);
    TRptSampleFm page;
    QTest::mouseClick(page.SpZoomIn, Qt::LeftButton);
    EXPECT_EQ(page.ZoomSize(), 10);
    QTest::mouseClick(page.SpZoomout, Qt::LeftButton);
    EXPECT_EQ(page.ZoomSize(), 12);
}

TEST_F(ReportFormTest, NoRecordsSaysSoAndOffersNoPrintOrExport)
{
    fixture.openNewBook();
    TRptSampleFm page;
    page.RefreshData(); // the controller's first build, silent
    EXPECT_TRUE(messages().isEmpty());
    // Each showing of a page without records says so, and so does "刷新".
    page.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("本次查询没有记录！")});
    QTest::mouseClick(page.Sprefurbish, Qt::LeftButton);
    EXPECT_FALSE(page.HasData());
    EXPECT_FALSE(page.GetCanPrint());
    EXPECT_EQ(messages().size(), 2);
    page.hide();
    page.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(messages().size(), 3);
    // No printer in this system; a report without records offers no PDF either.
    bool asked = false;
    SetFileChooser([&](QWidget *, const TFileChoice &) {
        asked = true;
        return QString();
    });
    page.Print();
    EXPECT_EQ(messages().last(), QStringLiteral("打印机没有正确安装，系统将无法打印！"));
    EXPECT_FALSE(asked);
}

TEST_F(ReportFormTest, WithoutPrinterTheReportGoesToAPdfFile)
{
    fixture.openNewBook();
    TRptSampleFm page({QStringLiteral("餐饮|-30")});
    page.RefreshData();
    TFileChoice asked;
    const QString target = fixture.root.file(QStringLiteral("report.pdf"));
    SetFileChooser([&](QWidget *, const TFileChoice &choice) {
        asked = choice;
        return target;
    });
    page.Print();
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("打印机没有正确安装，系统将无法打印！"),
                                       QStringLiteral("报表已导出到文件：\n%1").arg(target)}));
    EXPECT_TRUE(asked.InitialDir.endsWith(QStringLiteral("/日常收支_2024-11-20.pdf")));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
}

TEST_F(ReportFormTest, ExportWritesTheSheetUnderTheProposedName)
{
    fixture.openNewBook();
    TRptSampleFm page({QStringLiteral("水电<煤>&气|-35")});
    page.RefreshData();
    page.show();
    TFileChoice asked;
    const QString target = fixture.root.file(QStringLiteral("out.xls"));
    SetFileChooser([&](QWidget *, const TFileChoice &choice) {
        asked = choice;
        return target;
    });
    QTest::mouseClick(page.exportToExcel, Qt::LeftButton);
    EXPECT_TRUE(asked.InitialDir.endsWith(QStringLiteral("/日常收支_2024-11-20.xls"))) << asked.InitialDir.toStdString();
    EXPECT_EQ(asked.DefaultExt, QStringLiteral(".xls"));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("<HTML>\r\n<head><meta http-equiv=Content-Type content=\"text/html; charset=GB2312\">"));
    EXPECT_TRUE(bytes.contains(gbk::encode(QStringLiteral("水电&lt;煤&gt;&amp;气"))));
    EXPECT_TRUE(bytes.contains("-35.00"));

    // On the chart tab there is nothing to print or export.
    const QRect chartTab = page.RzTabControl->tabRect(1);
    QTest::mouseClick(page.RzTabControl, Qt::LeftButton, {}, chartTab.center());
    EXPECT_EQ(page.GetPage(), 1);
    EXPECT_FALSE(page.GetCanPrint());
    EXPECT_FALSE(page.exportToExcel->isVisible());
    EXPECT_FALSE(page.SpZoomout->isVisible());
    asked = TFileChoice();
    QTest::mouseClick(page.exportToExcel, Qt::LeftButton);
    EXPECT_TRUE(asked.Caption.isEmpty());
}

// The PDF lays the report out as the preview does, at its own resolution: every text the preview
// shows is in the PDF whole (none cut short with "…"), on as many pages.
TEST_F(ReportFormTest, ThePdfHoldsThePreviewsTextsWholeOnAsManyPages)
{
    fixture.openNewBook();
    TRptSampleFm page(numberedRows(QStringLiteral("工资收入"), 118200, 110));
    page.RefreshData();
    const QString target = fixture.root.file(QStringLiteral("report.pdf"));
    SetFileChooser([&](QWidget *, const TFileChoice &) { return target; });
    page.Print();

    const rpt::Document &shown = page.ReportView->Document();
    ASSERT_GE(page.ReportView->PageCount(), 3);
    EXPECT_EQ(PdfPageCount(target), page.ReportView->PageCount());
    const QString text = PdfGlyphs(target);
    EXPECT_FALSE(text.contains(ByGlyphs(QStringLiteral("…"))));
    int texts = 0;
    for (const rpt::Page &p : shown.Pages)
        for (const rpt::PageItem &item : p.Items)
            if (!item.Text.isEmpty()) {
                ++texts;
                EXPECT_TRUE(text.contains(ByGlyphs(item.Text))) << item.Text.toStdString();
            }
    EXPECT_GT(texts, 140);
    EXPECT_TRUE(text.contains(ByGlyphs(QStringLiteral("118,310.00"))));
}

// The export says where the file went; on a full disk it keeps the former file and says why, and
// so does the PDF.
TEST_F(ReportFormTest, ExportSaysWhereTheFileWentOrWhyItWasNot)
{
    fixture.openNewBook();
    TRptSampleFm page(numberedRows(QStringLiteral("餐饮"), -1234.5, 40));
    page.RefreshData();
    page.show();
    const QString target = fixture.root.file(QStringLiteral("报表.xlsx"));
    SetFileChooser([&](QWidget *, const TFileChoice &) { return target; });
    QTest::mouseClick(page.exportToExcel, Qt::LeftButton);
    EXPECT_EQ(messages().last(), QStringLiteral("报表已导出到文件：\n%1").arg(target));
    const TWorkbookSheet sheet = ReadFirstSheet(target);
    const QString cell = sheet.Cells.key(QStringLiteral("-1235.5"));
    EXPECT_FALSE(cell.isEmpty());
    EXPECT_EQ(sheet.Formats.value(cell), QStringLiteral("#,##0.00"));

    const QByteArray former = TempRoot::readBytes(target);
    const QString pdf = fixture.root.file(QStringLiteral("报表.pdf"));
    {
        const TFileLimitHere full(2048);
        QTest::mouseClick(page.exportToExcel, Qt::LeftButton);
        EXPECT_TRUE(messages().last().startsWith(QStringLiteral("文件“%1”无法写入：磁盘空间已满").arg(target)))
            << messages().last().toStdString();
        SetFileChooser([&](QWidget *, const TFileChoice &) { return pdf; });
        page.PrintToPdf();
        EXPECT_TRUE(messages().last().startsWith(QStringLiteral("文件“%1”无法写入：磁盘空间已满").arg(pdf)))
            << messages().last().toStdString();
    }
    EXPECT_EQ(TempRoot::readBytes(target), former);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(ReportFormTest, ChartTabTurnsThePieOnARightClick)
{
    fixture.openNewBook();
    TRptSampleFm page({QStringLiteral("餐饮|-30"), QStringLiteral("交通|-10")});
    page.RefreshData();
    page.show();
    QTest::mouseClick(page.RzTabControl, Qt::LeftButton, {}, page.RzTabControl->tabRect(1).center());
    ASSERT_TRUE(page.Pie);
    EXPECT_EQ(page.Pie->count(), 2);
    auto *view = page.TabSheet2->findChild<QWidget *>(QStringLiteral("PieView"));
    ASSERT_TRUE(view);
    QWidget *area = static_cast<QAbstractScrollArea *>(view)->viewport();
    // The chart lays its items out at a later turn of the event loop (later still on a busy machine).
    auto *chartView = qobject_cast<QChartView *>(view);
    ASSERT_TRUE(chartView);
    ASSERT_TRUE(QTest::qWaitFor([chartView] { return chartView->isVisible() && !chartView->chart()->plotArea().isEmpty(); },
                                30000));
    QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
    EXPECT_FALSE(page.Timer2->isActive());
    QTest::mouseClick(area, Qt::RightButton, {}, area->rect().center());
    EXPECT_TRUE(page.Timer2->isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.Pie->pieStartAngle() >= 1; }, 3000));
    QTest::mouseClick(area, Qt::RightButton, {}, area->rect().center());
    EXPECT_FALSE(page.Timer2->isActive());
}

TEST_F(ReportFormTest, ZoomMenuAndShortCutKeys)
{
    fixture.openNewBook();
    TRptSampleFm page({QStringLiteral("餐饮|-30")});
    page.resize(800, 600);
    page.RefreshData();
    page.show();
    const QList<QAction *> items = page.ProcMenu->actions();
    const auto item = [&](const QString &text) {
        for (QAction *action : items)
            if (action->text() == text)
                return action;
        return static_cast<QAction *>(nullptr);
    };
    item(QStringLiteral("150%"))->trigger();
    EXPECT_EQ(page.ZoomSize(), 150);
    EXPECT_TRUE(item(QStringLiteral("150%"))->isChecked());
    // A whole page: the zoom becomes what the preview shows, and is kept.
    item(QStringLiteral("显示一页(&S)"))->trigger();
    EXPECT_EQ(page.ReportView->CurrentMode(), TReportPreview::Mode::OnePage);
    EXPECT_LT(page.ZoomSize(), 150);
    EXPECT_EQ(page.ZoomSize(), page.ReportView->Zoom());
    EXPECT_EQ(fixture.settings.IniFile().ReadInteger(QStringLiteral("ReportZoom"), QStringLiteral("TRptSampleFm"), 0), page.ZoomSize());
    // The main window's short-cut keys: "-" (not below 50 %) and F5.
    const int small = page.ZoomSize();
    ASSERT_LT(small, 50); // a whole A4 page in 600 pixels
    SendMessage(&page, WM_HOTKEY, 0, 0x6D);
    EXPECT_EQ(page.ZoomSize(), small);
    item(QStringLiteral("100%"))->trigger();
    SendMessage(&page, WM_HOTKEY, 0, 0x6D);
    EXPECT_EQ(page.ZoomSize(), 98);
    const int builds = page.Builds;
    SendMessage(&page, WM_HOTKEY, 0, 0x74);
    EXPECT_EQ(page.Builds, builds + 1);
}

// The preview goes from page to page from each page's top, and the keys scroll it.
TEST_F(ReportFormTest, ThePreviewGoesFromPageToPageAndScrollsByKeys)
{
    fixture.openNewBook();
    TRptSampleFm page(numberedRows(QStringLiteral("餐饮"), -10, 110));
    page.resize(800, 600);
    page.RefreshData();
    page.show();
    QScrollBar *down = page.ReportView->View()->verticalScrollBar();
    ASSERT_GE(page.ReportView->PageCount(), 3);
    EXPECT_EQ(page.ReportView->CurrentPage(), 1);
    const int firstTop = down->value();
    QTest::mouseClick(page.Spnext, Qt::LeftButton);
    EXPECT_EQ(page.ReportView->CurrentPage(), 2);
    const int secondTop = down->value();
    EXPECT_GT(secondTop, firstTop + page.ReportView->View()->viewport()->height());
    // The page down key scrolls by a screen; the page is still the second.
    SendMessage(&page, WM_HOTKEY, 0, 0x22);
    EXPECT_EQ(down->value(), secondTop + down->pageStep());
    EXPECT_EQ(page.ReportView->CurrentPage(), 2);
    QTest::mouseClick(page.SpPre, Qt::LeftButton);
    EXPECT_EQ(page.ReportView->CurrentPage(), 1);
    EXPECT_EQ(down->value(), firstTop);
    // Two pages side by side: the whole of the first page fits, and the pages still follow.
    for (QAction *action : page.ProcMenu->actions())
        if (action->text() == QStringLiteral("显示两页(&T)"))
            action->trigger();
    EXPECT_EQ(page.ReportView->CurrentMode(), TReportPreview::Mode::TwoPages);
    EXPECT_LT(page.ZoomSize(), 50);
    QTest::mouseClick(page.Spnext, Qt::LeftButton);
    EXPECT_EQ(page.ReportView->CurrentPage(), 2);
}

// A long report laid out page by page shows its first page at once; while the preview is idle it
// finds the pages further on, so that its scroll bar comes to span them all, and the last page can
// be dragged into view with the mouse.
TEST_F(ReportFormTest, ALongReportShowsAtOnceAndIsFoundToItsEndWhileIdle)
{
    rpt::Report report;
    report.AddBand(rpt::BandKind::MasterData, QStringLiteral("Data"), 100)
        .AddMemo(QStringLiteral("mRow"), QRectF(0, 0, 700, 100), QStringLiteral("[Row]"));
    // 10 rows of 100 a page (37.80 to 1084.72): 20,000 rows are 2,000 pages.
    const auto rows = report.LayOutFromRows(20000, [](int row, const QString &, QString &value) {
        value = QStringLiteral("行%1").arg(row + 1);
        return true;
    });
    TReportPreview preview;
    preview.resize(600, 500);
    preview.show();
    preview.SetPages(rows);
    preview.SetZoom(50);
    EXPECT_EQ(preview.CurrentPage(), 1);
    EXPECT_FALSE(rows->Complete());
    QScrollBar *down = preview.View()->verticalScrollBar();
    const int early = down->maximum();
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows->Complete(); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(rows->PagesKnown(), 2000);
    EXPECT_GT(down->maximum(), early);
    // Dragged up from the foot: the view moves down by as much.
    down->setValue(down->maximum() - 300);
    QWidget *paper = preview.View()->viewport();
    QTest::mousePress(paper, Qt::LeftButton, {}, QPoint(300, 400));
    QMouseEvent move(QEvent::MouseMove, QPointF(300, 150), paper->mapToGlobal(QPointF(300, 150)), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(paper, &move);
    QTest::mouseRelease(paper, Qt::LeftButton, {}, QPoint(300, 150));
    EXPECT_EQ(down->value(), down->maximum() - 50);
    EXPECT_EQ(preview.CurrentPage(), 2000);
    EXPECT_TRUE(rows->PageAt(1999)->ItemsWithText(QStringLiteral("行20000")).size() == 1);
}
