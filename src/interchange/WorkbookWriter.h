#pragma once
// A workbook (".xlsx") in the making, a sheet (or more, one after the other): header cells, then
// cells of text, amounts (numbers shown in an amount form such as "#,##0.00") and days (dates shown
// in the sheet's date form).
// A sheet is written a row at a time: the rows come in order (a cell of a row above the one in
// the making is refused), each row goes to an unnamed file in the workbook's own folder once the
// next begins, and texts stand in their cells (no shared table of strings), so a sheet of any length
// takes the memory of one row. Closing it writes the file; the callers write beside their target
// and rename it over the target only when it is whole.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <map>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// One workbook cell: a text, an amount (a number shown with thousands separators and its decimals)
// or a day (a date shown in the sheet's date form).
struct TExportCell {
    enum TKind { PlainText, Amount, Day } Kind = PlainText;
    QString Text;
    double Number = 0;
    int Decimals = 2;
    QDate Date;
    bool Bold = false;
};

class TWorkbookWriter
{
public:
    // The long date form of the registers' workbooks.
    static QString LongDayFormat() { return QStringLiteral("yyyy\"年\"m\"月\"d\"日\""); }

    explicit TWorkbookWriter(const QString &path);
    ~TWorkbookWriter();
    TWorkbookWriter(const TWorkbookWriter &) = delete;
    TWorkbookWriter &operator=(const TWorkbookWriter &) = delete;

    // The rows a sheet holds (rows 0 to SheetRows − 1).
    static constexpr int SheetRows = 1048576;

    // The sheet, its cells in FontSize points and its days in DayFormat; once more, a further sheet
    // that the cells then go to (the rows of the one before are written then).
    bool AddSheet(const QString &name, double fontSize, const QString &dayFormat = LongDayFormat());
    // A centred caption in row 0 and the column's width.
    bool Header(int column, const QString &caption, int pixelWidth);
    bool Cell(int row, int column, const TExportCell &cell);
    // Writes the file: false when it could not be written whole.
    bool Close();

private:
    // Whether every row reached the sheet's temporary file (the last one is put there now).
    bool RowsStored();
    bool WriteText(int row, int column, const QString &text, lxw_format *format);
    lxw_format *NumberFormat(const QString &code, bool bold);
    // "#,##0.00" for two decimals; one format a number of decimals (and weight).
    lxw_format *AmountFormat(int decimals, bool bold);
    lxw_format *TextFormat(bool bold);

    QByteArray m_tempFolder; // the library's temporary files go there
    lxw_workbook *m_book;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_header = nullptr;
    lxw_format *m_cell = nullptr;
    lxw_format *m_boldCell = nullptr;
    lxw_format *m_day = nullptr;
    std::map<std::pair<int, bool>, lxw_format *> m_amounts;
    double m_fontSize = 9;
};
