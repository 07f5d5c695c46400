#pragma once
// The registers' "导出记录": the grid's visible columns and rows written to a workbook (".xlsx"), one
// sheet, row 1 the captions, then one row per grid row, as the grid shows it: amounts as numbers in
// the amount form "#,##0.00", dates as dates in the long date form, everything else as text.
//
// The file is written next to its target under a temporary name and renamed over the target only
// when it is whole (TFileReplacement), so that a failed export leaves an existing file as it was.

#include <QDate>
#include <QString>
#include <functional>

#include "store/Currency.h"

class QWidget;
class TLBBrowseGrid;
class TRowSetModel;

// An amount in the registers' ",0.00" form: thousands separators, the decimals, a leading minus.
QString GridAmountText(Currency amount, int decimals = 2);

// The text a workbook cell gets for a grid cell: the column's own text when it has one; else a date
// as the long date ("2026年12月15日"), an amount with thousands separators and its decimals, any
// other value as the grid shows it; trimmed.
QString ExportCellText(const TRowSetModel &model, int record, int column);

// The proposed file name: the account's name with every character a file name may not hold replaced
// by "_", then "_", the day as yyyy-MM-dd and ".xlsx".
QString ExportFileName(const QString &accountName, const QDate &day);

// A sheet name from a file title: the characters []:*?/\ replaced by "_", no leading or trailing
// apostrophe, at most 31 characters; "Sheet1" when nothing is left.
QString ExportSheetName(const QString &fileTitle);

// What the user is told once the export is done: where the file is.
QString ExportDoneText(const QString &fileName);

// Writes the grid to the file: 0, or −1 when the workbook could not be written (the file is left as
// it was, and Failure says why: "文件“…”无法写入：磁盘空间已满"). Shows the progress pop-up
// "导出交易记录..." while it runs.
int WriteGridToExcel(const TLBBrowseGrid &grid, const QString &fileName, QString *failure = nullptr);

// The save dialog of the export: the proposed path in, the chosen path out (empty when cancelled).
// The program's is a file dialog asking before it overwrites; tests install their own.
using TExportFileChooser = std::function<QString(QWidget *parent, const QString &proposedPath)>;
void SetExportFileChooser(TExportFileChooser chooser);

// "导出记录": asks for the file (proposed: fileName, else ExportFileName of the account's name and
// today), writes it, and says where the file went, or shows "导出失败！" (E_00204) with the cause
// when the write fails. True when written.
bool ExportToExcel(TLBBrowseGrid &grid, const QString &accountName, const QString &fileName = {});
