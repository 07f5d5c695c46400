/*
 * Turns the register grid on screen into a one-sheet workbook and reports the outcome.
 * ExportToExcel drives it: a name is proposed, the chooser answers with a path, WriteGridToExcel
 * does the writing and a message closes the run. The columns and records are listed once before
 * the first cell is written, and each cell is then built from the text ExportCellText gives it, so
 * number and text cells share one source. The file chooser is the only state kept between exports.
 */
#include "entry/registers/DealExport.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QStandardPaths>

#include <cerrno>

#include "controls/ControlUtils.h"
#include "controls/LBBrowseGrid.h"
#include "controls/ProgressUnit.h"
#include "controls/RowSetModel.h"
#include "interchange/WorkbookWriter.h"
#include "store/Clock.h"
#include "store/MessageBox.h"
#include "store/RowSet.h"
#include "store/platform/AtomicFile.h"

namespace {

// Excel takes no longer sheet name.
constexpr int SheetNameLimit = 31;

// Only the first ten characters are parsed, so a time after the date is dropped: "2026-12-05
// 08:30" gives "2026年12月5日", without padding. Text that is no ISO date comes back unchanged.
QString longDate(const QString &stored)
{
    const QDate day = QDate::fromString(stored.left(10), Qt::ISODate);
    return day.isValid() ? QStringLiteral("%1年%2月%3日").arg(day.year()).arg(day.month()).arg(day.day()) : stored;
}

QString replaceChars(QString text, QStringView forbidden)
{
    // Control characters are replaced as well as the forbidden ones, one for one, so the length
    // stays the same.
    for (QChar &c : text)
        if (forbidden.contains(c) || c.unicode() < 0x20)
            c = QLatin1Char('_');
    return text;
}

TExportFileChooser &fileChooser()
{
    // Built on the first call and handed out by reference, which is how SetExportFileChooser
    // replaces it for later exports.
    static TExportFileChooser chooser = [](QWidget *parent, const QString &proposed) {
        // A bare file name is placed in the user's documents folder; an absolute path is proposed
        // as it is.
        const QString start = QFileInfo(proposed).isAbsolute()
                                  ? proposed
                                  : QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(proposed);
        // The dialog adds the extension to a bare name and asks before it overwrites a file.
        QFileDialog dialog(parent, QStringLiteral("导出记录"), start, QStringLiteral("EXCEL 文件(*.xlsx)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("xlsx"));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    return chooser;
}

// The grid's visible columns in their screen order.
std::vector<int> visibleColumns(const TLBBrowseGrid &grid)
{
    std::vector<int> columns;
    const QHeaderView *header = grid.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        // The header counts by screen position, while the grid and model count by logical column,
        // which differ once a column has been moved.
        const int column = header->logicalIndex(visual);
        if (grid.ColumnVisible(column))
            columns.push_back(column);
    }
    return columns;
}

// The grid's records in the grid's order, without a new row that was never saved.
std::vector<int> exportedRecords(const TRowSetModel &model)
{
    std::vector<int> records;
    const TRowSet *rows = model.RowSet();
    // RecNo counts from 1 and records from 0: with the cursor on a new row at RecNo 8, record 7 is
    // left out. When no row is being inserted, −1 matches no record.
    const int unsaved = model.Inserting() ? rows->RecNo() - 1 : -1;
    for (int row = 0; row < model.RecordCount(); ++row) {
        const int record = model.RecordOfRow(row);
        if (record != unsaved)
            records.push_back(record);
    }
    return records;
}

// A grid cell as the workbook keeps it: an amount column's number as the grid shows it, a date
// column's day, any other cell (and an amount or date cell that holds none) as its text.
TExportCell exportCell(const TRowSetModel &model, int record, int column)
{
    const TGridColumn &col = model.Column(column);
    TExportCell cell;
    cell.Text = ExportCellText(model, record, column);
    if (col.Kind == TColumnKind::Currency || col.Kind == TColumnKind::Calc) {
        // The number is parsed back from the shown text, so it carries the grid's rounding:
        // "1,234.50" loses its comma and becomes 1234.5. Text that does not parse leaves the cell
        // a text cell.
        QString plain = cell.Text;
        plain.remove(QLatin1Char(','));
        Currency amount;
        if (!plain.isEmpty() && Currency::tryParse(plain, amount)) {
            cell.Kind = TExportCell::Amount;
            cell.Number = amount.toDouble();
            cell.Decimals = col.Decimals;
        }
    } else if (col.IsDate() && !col.OnGetText) {
        // The day is read from the stored value, as cell.Text already holds the long form, which
        // is not ISO. Columns with a text of their own are kept out, since that text need not be
        // the field's date.
        const int field = model.FieldIndex(column);
        const QDate day = field < 0 ? QDate()
                                    : QDate::fromString(model.RowSet()->Value(record, field).toString().left(10), Qt::ISODate);
        if (day.isValid()) {
            cell.Kind = TExportCell::Day;
            cell.Date = day;
        }
    }
    return cell;
}

bool writeWorkbook(const TLBBrowseGrid &grid, const QString &path, const QString &sheetName)
{
    const TRowSetModel &model = *grid.GridModel();
    const std::vector<int> columns = visibleColumns(grid);
    const std::vector<int> records = exportedRecords(model);
    TWorkbookWriter book(path);
    // Qt reports a point size of −1 for a font sized in pixels; 9 is used then.
    if (!book.AddSheet(sheetName, grid.font().pointSizeF() > 0 ? grid.font().pointSizeF() : 9))
        return false;
    for (size_t n = 0; n < columns.size(); ++n)
        if (!book.Header(int(n), model.Column(columns[n]).Caption.trimmed(), grid.columnWidth(columns[n])))
            return false;
    for (size_t r = 0; r < records.size(); ++r) {
        for (size_t n = 0; n < columns.size(); ++n)
            if (!book.Cell(int(r) + 1, int(n), exportCell(model, records[r], columns[n])))
                return false;
        ShowProgress(int(records.size()), int(r) + 1, QStringLiteral("导出交易记录..."));
    }
    return book.Close();
}

} // namespace

QString GridAmountText(Currency amount, int decimals)
{
    return FormatAmount(amount, decimals);
}

// The column's own text wins over the field. A null value, or a column without a field, falls
// through to the model's display text.
QString ExportCellText(const TRowSetModel &model, int record, int column)
{
    const TGridColumn &col = model.Column(column);
    if (col.OnGetText)
        return col.OnGetText(*model.RowSet(), record).trimmed();
    const int field = model.FieldIndex(column);
    if (field >= 0) {
        const QVariant value = model.RowSet()->Value(record, field);
        if (!value.isNull() && value.isValid()) {
            if (col.IsDate())
                return longDate(value.toString());
            if (col.Kind == TColumnKind::Currency || col.Kind == TColumnKind::Calc)
                return GridAmountText(Currency::fromRaw(value.toLongLong()), col.Decimals);
        }
    }
    return model.DisplayText(record, column).trimmed();
}

QString ExportDoneText(const QString &fileName)
{
    return QStringLiteral("交易记录已导出到文件：\n%1").arg(QDir::toNativeSeparators(fileName));
}

QString ExportFileName(const QString &accountName, const QDate &day)
{
    QString name = replaceChars(accountName.trimmed(), u"\\/:*?\"<>|");
    // A leading dot would make the file hidden on Unix-like systems.
    if (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('_');
    return name + QLatin1Char('_') + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".xlsx");
}

QString ExportSheetName(const QString &fileTitle)
{
    QString name = replaceChars(fileTitle, u"[]:*?/\\");
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    // The cut comes before the trailing apostrophes are removed, because it can leave one at the
    // new end.
    name.truncate(SheetNameLimit);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    return name.trimmed().isEmpty() ? QStringLiteral("Sheet1") : name;
}

int WriteGridToExcel(const TLBBrowseGrid &grid, const QString &fileName, QString *failure)
{
    if (!grid.GridModel() || !grid.GridModel()->RowSet())
        return -1;
    TBusyCursor busy;
    const QFileInfo target(fileName);
    // The workbook is written beside the target and takes its place only when whole.
    TFileReplacement file(target.absoluteFilePath());
    bool written = file.Begin();
    if (written) {
        ShowProgress(grid.GridModel()->RecordCount(), 0, QStringLiteral("导出交易记录..."));
        // Cleared so that an error left by earlier calls is not reported as this one's cause.
        // Abandon reads errno before CloseProgress, which could change it.
        errno = 0;
        written = writeWorkbook(grid, file.ScratchName(), ExportSheetName(target.completeBaseName()));
        if (!written)
            file.Abandon(errno);
        CloseProgress();
    }
    // Commit runs only after a complete write; if it fails, the failure text is fetched below just
    // as for a failed write.
    if (written && file.Commit())
        return 0;
    if (failure)
        *failure = file.FailureText();
    return -1;
}

// The chooser must be callable: an empty std::function would throw at the next export.
void SetExportFileChooser(TExportFileChooser chooser)
{
    fileChooser() = std::move(chooser);
}

bool ExportToExcel(TLBBrowseGrid &grid, const QString &accountName, const QString &fileName)
{
    const QString proposed = fileName.isEmpty() ? ExportFileName(accountName, Clock::today()) : fileName;
    const QString chosen = fileChooser()(grid.window(), proposed);
    // Cancelling returns false without a message, as nothing went wrong; a failed write also
    // returns false, but after showing its cause.
    if (chosen.isEmpty())
        return false;
    QString failure;
    if (WriteGridToExcel(grid, chosen, &failure) < 0) {
        ShowErrorMsg(QStringLiteral("导出失败！\n") + failure, QStringLiteral("E_00204"));
        return false;
    }
    ShowMsgBox(ExportDoneText(chosen), QString(), MB_OK | MB_ICONINFORMATION);
    return true;
}
