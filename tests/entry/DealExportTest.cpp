// The registers' workbook export: what the sheet holds, the names proposed, and that a failed write
// leaves the old file alone.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/WorkbookReader.h"
#include "controls/LBBrowseGrid.h"
#include "controls/RowSetModel.h"
#include "entry/registers/DealExport.h"
#include "store/RowSet.h"
#include "store/Utils.h"
#include "support/FileLimit.h"
#include "support/RecordingUserInterface.h"
#include "support/TempRoot.h"

namespace {

class DealExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order of the fields counts: the category column below reads its value by index 4.
        rows.Reset({{"id", "main", "T", "id"},
                    {"TransDate", "main", "T", "TransDate"},
                    {"Inc", "main", "T", "Inc"},
                    {"Description", "main", "T", "Description"},
                    {"CategoryID", "main", "T", "CategoryID"}});
        // Amounts are in ten-thousandths: 12345670000 is 1234567 in the sheet and -250000 is -25.
        // The blanks around 工资 are there to be trimmed, and the third record has no amount and no
        // description.
        rows.AddRow({qint64(1), QStringLiteral("2026-03-05"), qint64(12345670000), QStringLiteral("  工资 "), qint64(7)});
        rows.AddRow({qint64(2), QStringLiteral("2026-11-30"), qint64(-250000), QStringLiteral("午饭"), qint64(9)});
        rows.AddRow({qint64(3), QStringLiteral("2026-12-01"), QVariant(), QString(), qint64(7)});
        rows.Activate();
        TGridColumn day{.FieldName = "TransDate", .Caption = " 交易日期 ", .Width = 100, .Kind = TColumnKind::Date};
        TGridColumn category{.FieldName = "CategoryID", .Caption = "收支分类", .Kind = TColumnKind::PickList,
                             .OnGetText = [](const TRowSet &r, int record) {
                                 return r.Value(record, 4).toInt() == 7 ? QStringLiteral("工资") : QStringLiteral("餐费");
                             }};
        TGridColumn income{.FieldName = "Inc", .Caption = "收 入", .Width = 120, .Kind = TColumnKind::Calc};
        TGridColumn id{.FieldName = "id", .Caption = "编号", .Kind = TColumnKind::Integer};
        TGridColumn description{.FieldName = "Description", .Caption = "说 明"};
        // The sheet follows this order, which differs from the row set's. Index 3 is the id column
        // here; with it hidden, 说 明 moves up to column D of the sheet.
        grid.SetColumns({day, category, income, id, description});
        grid.SetRowSet(&rows);
        grid.SetColumnVisible(3, false);
        file = dir.filePath(QStringLiteral("现金_2026-12-15.xlsx"));
    }

    // Declared before the grid, so the grid that points at it is destroyed first.
    TRowSet rows;
    TLBBrowseGrid grid;
    QTemporaryDir dir;
    QString file;
};

TEST_F(DealExportTest, TheSheetHoldsTheVisibleColumnsAsTheGridShowsThem)
{
    ASSERT_EQ(WriteGridToExcel(grid, file), 0);
    const TWorkbookSheet sheet = ReadFirstSheet(file);
    EXPECT_EQ(sheet.Name, QStringLiteral("现金_2026-12-15"));
    // Dates are day numbers counted from 1899-12-30 (2026-03-05 is day 46086), amounts plain numbers;
    // their formats show them as the long date and with thousands separators.
    const QMap<QString, QString> expected{
        {"A1", "交易日期"}, {"B1", "收支分类"}, {"C1", "收 入"}, {"D1", "说 明"},
        {"A2", "46086"}, {"B2", "工资"}, {"C2", "1234567"}, {"D2", "工资"},
        {"A3", "46356"}, {"B3", "餐费"}, {"C3", "-25"}, {"D3", "午饭"},
        {"A4", "46357"}, {"B4", "工资"}, {"C4", ""}, {"D4", ""},
    };
    // value() gives an empty string for a cell that is not in the sheet, so C4 and D4 pass whether
    // the cell is blank or left out.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(sheet.Cells.value(it.key()), it.value()) << it.key().toStdString();
    const QString longDate = QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
    for (const char *day : {"A2", "A3", "A4"})
        EXPECT_EQ(sheet.Formats.value(QLatin1String(day)), longDate) << day;
    for (const char *amount : {"C2", "C3"})
        EXPECT_EQ(sheet.Formats.value(QLatin1String(amount)), QStringLiteral("#,##0.00")) << amount;
    EXPECT_EQ(sheet.Formats.value(QStringLiteral("B2")), QStringLiteral("General"));
    EXPECT_FALSE(sheet.Cells.contains(QStringLiteral("E1"))); // the hidden id column
    EXPECT_FALSE(sheet.Cells.contains(QStringLiteral("A5")));
}

TEST_F(DealExportTest, ANewRowThatWasNeverSavedIsNotExported)
{
    // The three stored records fill rows 2 to 4 under the captions, so the appended one would show
    // up in row 5.
    grid.GridModel()->AppendRecord();
    ASSERT_EQ(WriteGridToExcel(grid, file), 0);
    const TWorkbookSheet sheet = ReadFirstSheet(file);
    EXPECT_TRUE(sheet.Cells.contains(QStringLiteral("A4")));
    EXPECT_FALSE(sheet.Cells.contains(QStringLiteral("A5")));
}

TEST(DealExportNames, TheFileNameIsTheAccountNameMadeSafeAndTheDay)
{
    const QDate day(2026, 12, 15);
    EXPECT_EQ(ExportFileName(QStringLiteral("现金"), day), QStringLiteral("现金_2026-12-15.xlsx"));
    EXPECT_EQ(ExportFileName(QStringLiteral("现金/日常"), day), QStringLiteral("现金_日常_2026-12-15.xlsx"));
    // A character not allowed in a file name becomes an underscore, one for one, and so does the
    // leading dot, while the second dot stays. After b come six replaced characters and the
    // underscore before the date, seven in all.
    EXPECT_EQ(ExportFileName(QStringLiteral("..\\a:b*?\"<>|"), day), QStringLiteral("_._a_b_______2026-12-15.xlsx"));
    EXPECT_TRUE(IsValidFileName(ExportFileName(QStringLiteral("a/../../b"), day)));
}

TEST(DealExportNames, TheSheetNameIsCutAndCleaned)
{
    const struct {
        QString title;
        QString sheet;
    } cases[] = {
        {"现金_2026-12-15", "现金_2026-12-15"},
        {"a[b]c:d*e?f/g\\h", "a_b_c_d_e_f_g_h"},
        {QString(40, QChar(u'账')), QString(31, QChar(u'账'))},
        {"'quoted'", "quoted"},
        {"", "Sheet1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExportSheetName(c.title), c.sheet) << c.title.toStdString();
}

TEST_F(DealExportTest, ALongAccountNameStillGivesAWorkbook)
{
    const QString longName = dir.filePath(ExportFileName(QString(40, QChar(u'账')), QDate(2026, 12, 15)));
    ASSERT_EQ(WriteGridToExcel(grid, longName), 0);
    // The sheet's name is cut to 31 characters, so the day at its end is lost there.
    EXPECT_EQ(ReadFirstSheet(longName).Name, QString(31, QChar(u'账')));
}

TEST_F(DealExportTest, AFailedWriteLeavesTheOldFileAsItWas)
{
    TempRoot::writeBytes(file, "old workbook");
    rows.Close(); // nothing to write: the export fails
    grid.SetRowSet(nullptr);
    EXPECT_EQ(WriteGridToExcel(grid, file), -1);
    EXPECT_EQ(TempRoot::readBytes(file), QByteArray("old workbook"));

    // A folder where the file should go cannot be replaced: nothing is left behind either.
    const QString blocked = dir.filePath(QStringLiteral("blocked.xlsx"));
    QDir().mkpath(blocked);
    grid.SetRowSet(&rows);
    EXPECT_EQ(WriteGridToExcel(grid, blocked), -1);
    // Hidden files are listed too, so a temporary file left by a failed write would show. The
    // blocked folder is not a file and does not appear.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("现金_2026-12-15.xlsx")});
}

TEST_F(DealExportTest, TheExportAsksForTheFileAndReportsAFailure)
{
    RecordingUserInterface ui;
    QString proposed;
    // The chooser takes the place of the file dialog and stays set after the call. It refers to
    // locals of this test, so it has to be replaced before they go; the last one set below
    // captures nothing.
    SetExportFileChooser([&](QWidget *, const QString &path) {
        proposed = path;
        return file;
    });
    EXPECT_TRUE(ExportToExcel(grid, QStringLiteral("现金")));
    EXPECT_TRUE(proposed.endsWith(QStringLiteral(".xlsx")) && proposed.startsWith(QStringLiteral("现金_")));
    EXPECT_EQ(ReadFirstSheet(file).Cells.value(QStringLiteral("B2")), QStringLiteral("工资"));
    // The user is told where the file went.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes.front().text.contains(QDir::toNativeSeparators(file))) << ui.boxes.front().text.toStdString();

    // The folder does not exist, so the write fails and a second box reports it.
    SetExportFileChooser([&](QWidget *, const QString &) { return dir.filePath(QStringLiteral("no/such/x.xlsx")); });
    EXPECT_FALSE(ExportToExcel(grid, QStringLiteral("现金")));
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_TRUE(ui.boxes.back().text.contains(QStringLiteral("导出失败！")));
    // An empty path is a cancelled choice: the export returns false as it does on a failure but
    // shows no box, so the count stays 2.
    SetExportFileChooser([](QWidget *, const QString &) { return QString(); });
    EXPECT_FALSE(ExportToExcel(grid, QStringLiteral("现金")));
    EXPECT_EQ(ui.boxes.size(), 2u);
}

TEST_F(DealExportTest, AnExportOntoAFullDiskKeepsTheOldFileAndNamesTheCause)
{
    TempRoot::writeBytes(file, "old workbook");
    SetExportFileChooser([&](QWidget *, const QString &) { return file; });
    RecordingUserInterface ui;
    {
        // The limit ends with the block, so that the steps after it do not work under the full
        // disk.
        const TFileLimitHere full(2000);
        EXPECT_FALSE(ExportToExcel(grid, QStringLiteral("现金")));
    }
    // This replaces the chooser that captured the fixture, and does so before the first ASSERT,
    // which could leave the test early.
    SetExportFileChooser([](QWidget *, const QString &) { return QString(); });
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.contains(
        QStringLiteral("导出失败！\n文件“%1”无法写入：磁盘空间已满").arg(QDir::toNativeSeparators(file))))
        << ui.boxes[0].text.toStdString();
    EXPECT_EQ(TempRoot::readBytes(file), QByteArray("old workbook"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("现金_2026-12-15.xlsx")});
}

} // namespace
