/*
 * Prints the contents of a grid view, or ready-made rows of strings, on the pages of a QPrinter.
 * For a view, TGridPrintJob first copies columns and cell texts; Print then has PlanGridPrint work
 * out the layout for the printer's page, and DrawPage draws each page from that stored plan. A
 * preview runs Print repeatedly on the same copied rows. PrintStringGrid has a separate, simpler
 * layout of lines padded with blanks. Both ways end the painter before calling FinishPrint, which
 * works on the finished output.
 */
#include "controls/PrintGR.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTreeView>
#include <cerrno>
#include <cmath>

#include "controls/LBBrowseGrid.h"
#include "controls/PdfTextNames.h"
#include "controls/RowSetModel.h"
#include "store/Clock.h"
#include "store/GbkText.h"
#include "store/MessageBox.h"
#include "store/Utils.h"
#include "store/platform/AtomicFile.h"

namespace {

constexpr double TableHeight = 0.8;   // of the page height
constexpr double TableTop = 2.0 / 15; // of the page height
constexpr double LabelRight = 0.95;   // of the page width
constexpr double LabelTop = 0.95;     // of the page height
constexpr double FooterLeft = 0.05;   // of the page width
constexpr double RowFactor = 109.0 / 65; // row height ÷ character height
constexpr int FirstGuessRows = 50;

// While this is set, RunPrintDialog calls it instead of showing the print dialog.
TPrintSetup printSetup;

QFont printerFont(const QString &family, int pixelHeight, bool bold = false)
{
    QFont font(family);
    // The layout counts in device pixels, so the font is sized in pixels and not in points. Qt
    // accepts only sizes above 0, hence the lower limit.
    font.setPixelSize(std::max(pixelHeight, 1));
    font.setBold(bold);
    return font;
}

// Measures with the font and device used for drawing, so that planned widths agree with the
// printed text. The device is only pointed to and must outlive this object.
class TPrinterMetrics : public IPrintMetrics
{
public:
    TPrinterMetrics(const QString &family, QPaintDevice *device) : m_family(family), m_device(device) {}
    int TextWidth(const QString &text, int fontHeight) const override
    {
        return QFontMetrics(printerFont(m_family, fontHeight), m_device).horizontalAdvance(text);
    }

private:
    QString m_family;
    QPaintDevice *m_device;
};

// Text drawn with its top (not its baseline) at y.
void drawTextTop(QPainter &painter, int x, int y, const QString &text)
{
    painter.drawText(x, y + painter.fontMetrics().ascent(), text);
}

// False when the printer is not valid or the dialog is cancelled; the callers then print nothing.
// Name and copy count are set first, so the dialog opens with them.
bool askPrintSetup(QPrinter &printer, const QString &title)
{
    if (!printer.isValid()) {
        ShowErrorMsg(QStringLiteral("打印机没有正确安装，系统将无法打印！"), QStringLiteral("E_00401"));
        return false;
    }
    printer.setDocName(title);
    printer.setCopyCount(1);
    printer.setCollateCopies(true);
    return RunPrintDialog(printer);
}

QSize pageSize(const QPrinter &printer)
{
    // The printable area without the margins, in device pixels at the printer's resolution.
    return printer.pageLayout().paintRectPixels(printer.resolution()).size();
}

} // namespace

// ---- the layout ----

TGridPrintPlan PlanGridPrint(QSize page, int gridWidth, bool autoWidth, const std::vector<TPrintColumn> &columns,
                             int screenFontHeight, bool walkRecords, const IPrintMetrics &metrics)
{
    TGridPrintPlan plan;
    const int tableHeight = int(page.height() * TableHeight);
    // The first guess for the character height, which the loop below can only reduce. A page 6000
    // high has a table of 4800; 4800 / 50 = 96, and 80 % of that, cut to a whole number, is 76.
    plan.CharHeight = int((tableHeight / FirstGuessRows) * 0.8);

    // The columns' widths on the screen.
    const int available = std::min(page.width() - 16, gridWidth);
    int fixedSum = 0, allSum = 0;
    for (const TPrintColumn &c : columns) {
        if (!c.Visible)
            continue;
        allSum += c.ScreenWidth;
        if (!c.Sizable)
            fixedSum += c.ScreenWidth;
    }
    std::vector<int> screenWidths;
    for (const TPrintColumn &c : columns) {
        int width = c.Visible ? c.ScreenWidth : 0;
        // Sizable columns share what the fixed ones leave, in proportion to their screen widths.
        // With 800 available, 100 fixed and sizable columns of 200 and 300, they become 280 and
        // 420. The test allSum > fixedSum prevents a division by zero.
        if (c.Visible && autoWidth && c.Sizable && allSum > fixedSum)
            width = int(double(c.ScreenWidth) * (available - fixedSum) / (allSum - fixedSum));
        screenWidths.push_back(width);
    }

    const QString unitText = walkRecords ? QStringLiteral(" ") : QStringLiteral("A");
    // This is a divisor below, so it must not be 0.
    const int fontHeight = std::max(screenFontHeight, 1);
    for (;;) {
        // The unit is the spare width of a column: half of it is the inset before the text, and
        // FitCellText keeps the text narrower than the column less one unit.
        plan.Unit = metrics.TextWidth(unitText, plan.CharHeight);
        plan.Inset = plan.Unit / 2;
        plan.TopOffset = plan.Unit / 6;
        plan.Columns.clear();
        plan.TotalWidth = 0;
        for (size_t i = 0; i < columns.size(); ++i) {
            AList col;
            col.Caption = columns[i].Caption;
            col.X = plan.TotalWidth;
            // A column left out keeps its place with width 0, because DrawPage uses one index for
            // the plan's columns, m_columns and the texts of a row.
            const bool printed = screenWidths[i] >= 6 && columns[i].Visible && (!walkRecords || columns[i].HasField);
            // Scales the screen width by the ratio of the two font heights: 100 pixels at screen
            // height 16 and character height 76 give 475, plus one unit.
            col.Width = printed ? int(double(screenWidths[i]) * plan.CharHeight / fontHeight) + plan.Unit : 0;
            plan.TotalWidth += col.Width;
            plan.Columns.push_back(col);
        }
        // The table may take 95 % of the page width plus five units. Otherwise the characters
        // shrink by 5 % and everything is measured again. Cutting to a whole number lowers the
        // height by at least 1 each time (76, 72, 68), so the loop ends at height 1 at the latest.
        if (plan.TotalWidth <= page.width() * 0.95 + 5 * plan.Unit || plan.CharHeight <= 1)
            break;
        plan.CharHeight = int(plan.CharHeight * 0.95);
    }

    // At least two rows, one for the header and one for data. For height 76 a row needs 127, so
    // 4800 holds 37 rows; the row height is then stretched to 4800 / 37 = 129 to use up the table
    // height.
    plan.RowsAPage = std::max(tableHeight / std::max(int(plan.CharHeight * RowFactor), 1), 2);
    plan.RowHeight = tableHeight / plan.RowsAPage;
    plan.Left = int((page.width() - plan.TotalWidth) / 2.0);
    plan.Top = int(page.height() * TableTop);
    return plan;
}

int GridPrintPages(int rows, int rowsAPage)
{
    // One row of each page is the header's, even when no header is drawn. With 37 rows a page, 100
    // data rows need (100 + 35) / 36 = 3 pages. Print steps through the rows by the same count.
    const int perPage = std::max(rowsAPage - 1, 1);
    return rows <= 0 ? 0 : (rows + perPage - 1) / perPage;
}

TPrintedCell FitCellText(const QString &text, int columnWidth, int unit, Qt::Alignment alignment, int fontHeight,
                         const IPrintMetrics &metrics)
{
    const int room = columnWidth - unit;
    const int width = metrics.TextWidth(text, fontHeight);
    // The offset is counted from the inset, which the caller adds. In a column of 200 with unit
    // 20, a text 100 wide leaves 80: offset 80 when right-aligned, 40 when centred.
    if (width < room) {
        const int spare = columnWidth - width - unit;
        if (alignment & Qt::AlignRight)
            return {text, spare};
        if (alignment & Qt::AlignHCenter)
            return {text, spare / 2};
        return {text, 0};
    }
    QString cut = text;
    // Shortens by one GBK byte at a time. If CopyDBCS returns nothing shorter, the last QChar is
    // dropped instead, so each round makes progress and the loop ends. A cut text starts at the
    // left whatever the alignment.
    while (!cut.isEmpty() && metrics.TextWidth(cut, fontHeight) >= room) {
        const int bytes = gbk::byteLength(cut);
        const QString shorter = CopyDBCS(cut, 1, bytes - 1);
        cut = shorter.size() < cut.size() ? shorter : cut.left(cut.size() - 1);
    }
    return {cut, 0};
}

// ---- the rows ----

TGridPrintJob::TGridPrintJob(QAbstractItemView *grid, const QString &title, const QStringList &headerLines,
                             const QStringList &footerLines)
    : m_title(title), m_headerLines(headerLines), m_footerLines(footerLines)
{
    // The view is read only here; the job keeps no pointer to it. Without a grid or model there
    // are no rows, and Print then produces no page.
    if (grid && grid->model())
        CollectRows(grid);
}

void TGridPrintJob::CollectRows(QAbstractItemView *grid)
{
    QAbstractItemModel *model = grid->model();
    auto *browse = qobject_cast<TLBBrowseGrid *>(grid);
    auto *tree = qobject_cast<QTreeView *>(grid);
    QHeaderView *header = browse ? browse->horizontalHeader() : tree ? tree->header() : nullptr;
    // Decides how rows are read below and, in PlanGridPrint, which unit text is measured and
    // whether columns without a field are left out.
    m_walkRecords = browse && !browse->LoadAllRecords();
    m_header = !(tree && tree->isHeaderHidden());
    m_fontName = m_walkRecords ? QStringLiteral("Ms Sans Serif") : grid->font().family();
    m_screenFontHeight = QFontMetrics(grid->font()).height();
    m_gridWidth = grid->viewport()->width();

    const int columns = model->columnCount();
    for (int v = 0; v < columns; ++v) {
        // Columns are taken in the order seen on screen, which the user may have changed.
        // m_modelColumns keeps the model column for each position, so the row texts follow the
        // same order.
        const int c = header ? header->logicalIndex(v) : v;
        TPrintColumn col;
        col.Caption = model->headerData(c, Qt::Horizontal).toString();
        col.Visible = header ? !header->isSectionHidden(c) : true;
        col.ScreenWidth = header ? header->sectionSize(c) : 80;
        if (browse) {
            col.HasField = !browse->GridColumn(c).FieldName.isEmpty();
            col.Alignment = browse->GridColumn(c).Alignment;
        }
        m_columns.push_back(col);
        m_modelColumns.push_back(c);
    }

    if (m_walkRecords) {
        const TRowSetModel *rows = browse->GridModel();
        for (int r = 0; r < rows->RecordCount(); ++r) {
            QStringList texts;
            for (int c : m_modelColumns)
                texts << rows->DisplayText(rows->RecordOfRow(r), c);
            m_rows.push_back(texts);
        }
        return;
    }
    // Rows in display order, each followed by its expanded children.
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            QStringList texts;
            for (int c : m_modelColumns)
                texts << model->index(r, c, parent).data(Qt::DisplayRole).toString();
            m_rows.push_back(texts);
            const QModelIndex first = model->index(r, 0, parent);
            if (tree && tree->isExpanded(first))
                walk(first);
        }
    };
    // A model may deliver its top-level rows in portions; they are fetched to the end before the
    // walk counts them.
    while (model->canFetchMore({}))
        model->fetchMore({});
    walk({});
}

// ---- the pages ----

void TGridPrintJob::Print(QPrinter &printer)
{
    // Print can run several times on one job, so the page count starts again each time.
    m_pages = 0;
    if (m_rows.empty())
        return;
    const QSize page = pageSize(printer);
    TPrinterMetrics metrics(m_fontName, &printer);
    // The plan depends on the page size and the device's fonts, so each run makes its own.
    m_plan = PlanGridPrint(page, m_gridWidth, false, m_columns, m_screenFontHeight, m_walkRecords, metrics);
    QPainter painter;
    if (painter.begin(&printer)) {
        const int perPage = m_plan.RowsAPage - 1;
        const int pages = GridPrintPages(int(m_rows.size()), m_plan.RowsAPage);
        for (int n = 1; n <= pages; ++n) {
            // Beginning the painter already opens the first page; only later pages need newPage.
            if (n > 1)
                printer.newPage();
            DrawPage(painter, page, n, (n - 1) * perPage);
            ++m_pages;
        }
        painter.end();
    }
    // Comes after the painter has ended, when the output is complete, and also runs when the
    // painter could not begin.
    FinishPrint(printer, QFont(m_fontName));
}

// Draws one page from the stored plan; pageNo counts from 1, firstRow is an index into the copied
// rows. The first row position of the table belongs to the header, so data row r stands at
// position r - firstRow + 1.
void TGridPrintJob::DrawPage(QPainter &painter, QSize page, int pageNo, int firstRow) const
{
    const TGridPrintPlan &plan = m_plan;
    const QFont font = printerFont(m_fontName, plan.CharHeight);
    TPrinterMetrics metrics(m_fontName, painter.device());
    painter.setFont(font);
    const QPen pen(Qt::black, 1);
    painter.setPen(pen);
    const int right = plan.Left + plan.TotalWidth;

    // Draws the left, bottom and right side of each cell. The top side is the bottom of the row
    // above or the outer frame.
    auto drawBoxes = [&](int rowTop) {
        for (const AList &col : plan.Columns) {
            if (col.Width == 0)
                continue;
            const int x0 = plan.Left + col.X, x1 = x0 + col.Width, y1 = rowTop + plan.RowHeight;
            painter.drawLine(x0, rowTop, x0, y1);
            painter.drawLine(x0, y1, x1, y1);
            painter.drawLine(x1, y1, x1, rowTop);
        }
    };

    // The header row.
    if (m_header) {
        painter.drawLine(right, plan.Top + plan.RowHeight + plan.TopOffset, plan.Left,
                         plan.Top + plan.RowHeight + plan.TopOffset);
        drawBoxes(plan.Top);
        for (const AList &col : plan.Columns) {
            if (col.Width == 0)
                continue;
            const int x = plan.Left + col.X + int((col.Width - painter.fontMetrics().horizontalAdvance(col.Caption)) / 2.0);
            drawTextTop(painter, x, plan.Top + plan.TopOffset + 4, col.Caption);
        }
    }

    // The rows of this page.
    const int last = std::min(int(m_rows.size()), firstRow + plan.RowsAPage - 1);
    // With 37 rows a page and 100 rows in all, page 2 starts at row 36 and stops before 72; page 3
    // starts at 72 and stops before 100.
    for (int r = firstRow; r < last; ++r) {
        const int rowTop = plan.Top + (r - firstRow + 1) * plan.RowHeight;
        drawBoxes(rowTop);
        for (size_t c = 0; c < plan.Columns.size(); ++c) {
            const AList &col = plan.Columns[c];
            if (col.Width == 0)
                continue;
            const TPrintedCell cell = FitCellText(m_rows[size_t(r)].value(int(c)), col.Width, plan.Unit,
                                                  m_columns[c].Alignment, plan.CharHeight, metrics);
            drawTextTop(painter, plan.Left + col.X + plan.Inset + cell.Offset, rowTop + plan.TopOffset + 4, cell.Text);
        }
    }

    // The frame around the header and the rows printed.
    const int frameTop = m_header ? plan.Top : plan.Top + plan.RowHeight;
    // The frame ends below the last row printed, so a partly filled last page gets a shorter one.
    // Without a header it begins one row lower.
    const int frameBottom = plan.Top + (last - firstRow + 1) * plan.RowHeight;
    painter.setPen(QPen(Qt::black, pen.width() * 2));
    painter.drawRect(plan.Left, frameTop, plan.TotalWidth, frameBottom - frameTop);
    painter.setPen(pen);

    // The page label, the footer lines and the header lines.
    const QString label = QStringLiteral("第%1页").arg(pageNo);
    // Placed by the width of a sample label and not of the real one, so the label starts at the
    // same x on each page, however many digits the number has.
    drawTextTop(painter, int(page.width() * LabelRight) - painter.fontMetrics().horizontalAdvance(QStringLiteral("第几页")),
                int(page.height() * LabelTop), label);
    for (int i = 0; i < m_footerLines.size(); ++i)
        drawTextTop(painter, int(page.width() * FooterLeft), int(page.height() * LabelTop) + (i + 1) * plan.RowHeight,
                    m_footerLines[i]);
    // Header lines stack upwards from the table, the first one nearest to it, each ending at the
    // table's right edge.
    for (int i = 0; i < m_headerLines.size(); ++i)
        drawTextTop(painter, right - painter.fontMetrics().horizontalAdvance(m_headerLines[i]),
                    plan.Top - (i + 1) * plan.RowHeight, m_headerLines[i]);

    // The title at twice the height.
    painter.setFont(printerFont(m_fontName, plan.CharHeight * 2));
    // Measured without the suffix for continued pages, so the title starts at the same place on
    // each page.
    const int titleWidth = painter.fontMetrics().horizontalAdvance(m_title);
    drawTextTop(painter, (page.width() - titleWidth) / 2, int(page.height() * TableTop) / 2,
                pageNo > 1 ? m_title + QStringLiteral("(续)") : m_title);
}

// ---- printing ----

void SetPrintSetup(TPrintSetup setup)
{
    // An empty setup brings the print dialog back.
    printSetup = std::move(setup);
}

void FinishPrint(const QPrinter &printer, const QFont &font)
{
    if (!NamePrintedPdfTexts(printer, font))
        ShowMsgBox(FileNotWrittenText(printer.outputFileName(), errno));
}

bool RunPrintDialog(QPrinter &printer, QWidget *parent)
{
    if (printSetup)
        return printSetup(printer);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void PrintGrid(QAbstractItemView *grid, const QString &title, const QStringList &headerLines,
               const QStringList &footerLines)
{
    if (!grid || !grid->model() || grid->model()->rowCount() == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // The rows are collected only after the dialog is accepted, so a cancelled print does not read
    // the grid.
    if (!askPrintSetup(printer, title))
        return;
    TGridPrintJob job(grid, title, headerLines, footerLines);
    job.Print(printer);
}

void PreviewGrid(QAbstractItemView *grid, const QString &title, const QStringList &headerLines,
                 const QStringList &footerLines)
{
    if (!grid || !grid->model() || grid->model()->rowCount() == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    TGridPrintJob job(grid, title, headerLines, footerLines);
    QPrintPreviewDialog dialog(&printer, grid->window());
    // The dialog emits this whenever it needs the pages drawn, for instance after a change of
    // paper or orientation. The job is captured by reference, which holds because exec returns
    // before the job goes out of scope.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&job](QPrinter *p) { job.Print(*p); });
    dialog.exec();
}

// ---- the string grid ----

QString StringGridLine(const QStringList &texts, const std::vector<int> &widths)
{
    QString line;
    for (size_t i = 0; i < widths.size(); ++i) {
        const QString text = texts.value(int(i));
        // Right-aligns each text in a width counted in GBK bytes, where a Chinese character counts
        // as two: "收入12" is 6 bytes and gets 2 blanks in a width of 8. A missing text gives a
        // blank column. A text longer than its width is not cut and pushes the rest of the line to
        // the right. Columns line up only in a font whose Chinese characters are twice as wide as
        // its ASCII ones.
        line += QString(std::max(widths[i] - gbk::byteLength(text), 0), QLatin1Char(' ')) + text;
    }
    return line;
}

void PrintStringGrid(const QString &title, const QStringList &columnTitles, const QStringList &totals,
                     const std::vector<int> &widths, const std::vector<QStringList> &rows)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!askPrintSetup(printer, title))
        return;
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    QPainter painter;
    if (!painter.begin(&printer)) {
        FinishPrint(printer, font);
        return;
    }
    const QSize page = pageSize(printer);
    QFont titleFont(QStringLiteral("宋体"));
    titleFont.setPointSize(12);
    titleFont.setBold(true);
    painter.setFont(font);
    painter.setPen(QPen(Qt::black, 2, Qt::SolidLine));
    const int lineHeight = int(std::lround(painter.fontMetrics().height() * 1.5));
    const int top = 3 * lineHeight + 10;
    const int left = 2 * lineHeight;
    // Leaves room for the heading lines and the top distance twice. With line height 100, top is
    // 310 and a page 6000 high holds (6000 - 300 - 620) / 100 = 50 lines. The minimum of 1 keeps
    // the divisor of the page count above 0.
    const int linesAPage = std::max((page.height() - 3 * lineHeight - 2 * top) / lineHeight, 1);
    const int ruleRight = page.width() - 2 * left;

    std::vector<QString> lines;
    for (const QStringList &row : rows)
        lines.push_back(StringGridLine(row, widths));
    // The closing line is added even without totals, then blank, so there is at least one line and
    // one page even when no rows are given.
    lines.push_back(totals.size() >= 2 ? StringGridLine(totals, widths) : QString());
    const int pages = (int(lines.size()) + linesAPage - 1) / linesAPage;
    const QString date = DateToChineseText(Clock::todayValue());

    for (int n = 1; n <= pages; ++n) {
        if (n > 1)
            printer.newPage();
        painter.setFont(font);
        drawTextTop(painter, left, 2 * lineHeight + top, QStringLiteral("打印日期: %1").arg(date));
        const QString pageText = QStringLiteral("第%1页 共%2页").arg(n).arg(pages);
        drawTextTop(painter, ruleRight - painter.fontMetrics().horizontalAdvance(pageText), 2 * lineHeight + top, pageText);
        painter.setFont(titleFont);
        drawTextTop(painter, (page.width() - painter.fontMetrics().horizontalAdvance(title)) / 2, lineHeight + top - 10, title);
        painter.setFont(font);
        drawTextTop(painter, left, 3 * lineHeight + top, StringGridLine(columnTitles, widths));
        painter.drawLine(left, 3 * lineHeight + top - 2, ruleRight, 3 * lineHeight + top - 2);
        painter.drawLine(left, 4 * lineHeight + top - 2, ruleRight, 4 * lineHeight + top - 2);
        const int first = (n - 1) * linesAPage;
        const int end = std::min(int(lines.size()), first + linesAPage);
        for (int i = first; i < end; ++i)
            drawTextTop(painter, left, (4 + i - first) * lineHeight + top, lines[size_t(i)]);
        painter.drawLine(left, (linesAPage + 4) * lineHeight + top + 2, ruleRight, (linesAPage + 4) * lineHeight + top + 2);
        // True only on the last page, where line end - 1 is the closing line; closingTop repeats
        // the position at which the loop above drew it.
        if (end == int(lines.size())) {
            // The closing line between two rules.
            const int closingTop = (4 + end - 1 - first) * lineHeight + top;
            painter.drawLine(left, closingTop, ruleRight, closingTop);
            painter.drawLine(left, closingTop + lineHeight + 2, ruleRight, closingTop + lineHeight + 2);
        }
    }
    painter.end();
    FinishPrint(printer, font);
}
