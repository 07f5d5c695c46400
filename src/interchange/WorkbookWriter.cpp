#include "interchange/WorkbookWriter.h"

#include <QFileInfo>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <utility>
#include <xlsxwriter.h>

namespace {

// A workbook written in the library's constant-memory mode, its temporary files in TempFolder.
// The library does not check what it writes into those files as it puts the workbook together, but
// it does check its writes of the workbook itself: with its temporary files on the workbook's own
// disk, a disk that fills while it works fails the workbook rather than cutting a sheet short.
lxw_workbook *rowByRowWorkbook(const QString &path, QByteArray &tempFolder)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tempFolder.data();
    return workbook_new_opt(QFile::encodeName(path).constData(), &options);
}

} // namespace

TWorkbookWriter::TWorkbookWriter(const QString &path)
    : m_tempFolder(QFile::encodeName(QFileInfo(path).absolutePath()))
    , m_book(rowByRowWorkbook(path, m_tempFolder))
{
}

TWorkbookWriter::~TWorkbookWriter()
{
    if (m_book)
        workbook_close(m_book);
}

bool TWorkbookWriter::AddSheet(const QString &name, double fontSize, const QString &dayFormat)
{
    if (!m_book || !RowsStored())
        return false;
    m_fontSize = fontSize;
    m_sheet = workbook_add_worksheet(m_book, name.toUtf8().constData());
    m_header = workbook_add_format(m_book);
    format_set_align(m_header, LXW_ALIGN_CENTER);
    format_set_font_size(m_header, fontSize);
    m_day = NumberFormat(dayFormat, false);
    return m_sheet != nullptr;
}

bool TWorkbookWriter::Header(int column, const QString &caption, int pixelWidth)
{
    worksheet_set_column(m_sheet, lxw_col_t(column), lxw_col_t(column), pixelWidth / 4, nullptr);
    return WriteText(0, column, caption, m_header);
}

bool TWorkbookWriter::Cell(int row, int column, const TExportCell &cell)
{
    switch (cell.Kind) {
    case TExportCell::Amount:
        return worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), cell.Number,
                                      AmountFormat(cell.Decimals, cell.Bold))
               == LXW_NO_ERROR;
    case TExportCell::Day: {
        lxw_datetime day{cell.Date.year(), cell.Date.month(), cell.Date.day(), 0, 0, 0};
        return worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(column), &day, m_day) == LXW_NO_ERROR;
    }
    case TExportCell::PlainText:
        break;
    }
    return WriteText(row, column, cell.Text, TextFormat(cell.Bold));
}

bool TWorkbookWriter::Close()
{
    lxw_workbook *book = std::exchange(m_book, nullptr);
    if (!book)
        return false;
    const bool stored = RowsStored();
    const int cause = errno;
    const bool closed = workbook_close(book) == LXW_NO_ERROR;
    if (!stored)
        errno = cause;
    return stored && closed;
}

bool TWorkbookWriter::RowsStored()
{
    // The library does not check its writes of the rows: a disk that fills would leave the
    // sheet cut short in a workbook it reports as written.
    if (!m_sheet)
        return true;
    lxw_worksheet_write_single_row(m_sheet);
    errno = 0;
    return std::fflush(m_sheet->optimize_tmpfile) == 0 && !std::ferror(m_sheet->optimize_tmpfile);
}

bool TWorkbookWriter::WriteText(int row, int column, const QString &text, lxw_format *format)
{
    // The library takes C strings and spells the other control characters "_x0001_" and so on (in
    // the cell's own text as in a shared table): a NUL is spelt so as well, or the text would end
    // at it.
    const QByteArray bytes = text.toUtf8().replace('\0', "_x0000_");
    return worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), bytes.constData(), format) == LXW_NO_ERROR;
}

lxw_format *TWorkbookWriter::NumberFormat(const QString &code, bool bold)
{
    lxw_format *format = workbook_add_format(m_book);
    format_set_font_size(format, m_fontSize);
    if (bold)
        format_set_bold(format);
    format_set_num_format(format, code.toUtf8().constData());
    return format;
}

lxw_format *TWorkbookWriter::AmountFormat(int decimals, bool bold)
{
    lxw_format *&format = m_amounts[{decimals, bold}];
    if (!format)
        format = NumberFormat(decimals > 0 ? QStringLiteral("#,##0.") + QString(decimals, QLatin1Char('0')) : QStringLiteral("#,##0"),
                              bold);
    return format;
}

lxw_format *TWorkbookWriter::TextFormat(bool bold)
{
    lxw_format *&format = bold ? m_boldCell : m_cell;
    if (!format) {
        format = workbook_add_format(m_book);
        format_set_font_size(format, m_fontSize);
        if (bold)
            format_set_bold(format);
    }
    return format;
}
