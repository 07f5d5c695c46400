// The report engine's exports: the rows of the pages as an HTML table a spreadsheet opens, as text
// or as a workbook, written beside the file as they are made.
#include "reports/ReportEngine.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <map>

#include "interchange/WorkbookWriter.h"
#include "reports/ReportEngineParts.h"
#include "store/GbkText.h"
#include "store/platform/AtomicFile.h"

namespace rpt {

// ---- exports ----

std::vector<std::vector<const PageItem *>> PageRows(const Page &page)
{
    std::vector<std::vector<const PageItem *>> rows;
    std::map<long, std::vector<const PageItem *>> byTop;
    for (const PageItem &item : page.Items)
        byTop[std::lround(item.Rect.top())].push_back(&item);
    for (auto &[top, items] : byTop) {
        std::stable_sort(items.begin(), items.end(), [](const PageItem *a, const PageItem *b) { return a->Rect.left() < b->Rect.left(); });
        rows.push_back(items);
    }
    return rows;
}

std::vector<std::vector<const PageItem *>> DocumentRows(const Document &doc)
{
    std::vector<std::vector<const PageItem *>> rows;
    for (const Page &page : doc.Pages)
        for (auto &row : PageRows(page))
            rows.push_back(std::move(row));
    return rows;
}

namespace {

bool isBlank(const PageItem &item)
{
    return item.Text.trimmed().isEmpty();
}

bool inPageHead(const PageItem &item)
{
    return item.Band == BandKind::PageHeader || item.Band == BandKind::ColumnHeader;
}

double overlapAcross(const QRectF &a, const QRectF &b)
{
    return std::min(a.right(), b.right()) - std::max(a.left(), b.left());
}

// How far below a row's first top an item still prints on that row (the texts of one line of a
// template are set a unit or two apart).
constexpr double RowSlack = 3;

// The rows of a page as the exports read them: items whose tops lie within RowSlack of the row's
// first, top to bottom, each row left to right.
std::vector<std::vector<const PageItem *>> sheetRows(const Page &page, const std::function<bool(const PageItem &)> &take)
{
    std::vector<const PageItem *> items;
    for (const PageItem &item : page.Items)
        if (take(item))
            items.push_back(&item);
    std::stable_sort(items.begin(), items.end(), [](const PageItem *a, const PageItem *b) { return a->Rect.top() < b->Rect.top(); });
    std::vector<std::vector<const PageItem *>> rows;
    double rowTop = 0;
    for (const PageItem *item : items) {
        if (rows.empty() || item->Rect.top() > rowTop + RowSlack) {
            rows.emplace_back();
            rowTop = item->Rect.top();
        }
        rows.back().push_back(item);
    }
    for (auto &row : rows)
        std::stable_sort(row.begin(), row.end(), [](const PageItem *a, const PageItem *b) { return a->Rect.left() < b->Rect.left(); });
    return rows;
}

// The columns of the sheet, left to right: the spans of the column heads (see the header).
std::vector<QRectF> sheetColumns(const Page &first)
{
    std::vector<QRectF> columns;
    for (const auto &row : sheetRows(first, inPageHead)) {
        std::vector<const PageItem *> texts, blanks;
        for (const PageItem *item : row)
            (isBlank(*item) ? blanks : texts).push_back(item);
        if (texts.size() < 2)
            continue;
        columns.clear();
        for (const PageItem *text : texts)
            columns.push_back(text->Rect);
        for (const PageItem *blank : blanks)
            if (std::none_of(texts.begin(), texts.end(), [blank](const PageItem *text) { return overlapAcross(blank->Rect, text->Rect) > 2; }))
                columns.push_back(blank->Rect);
    }
    std::sort(columns.begin(), columns.end(), [](const QRectF &a, const QRectF &b) { return a.left() < b.left(); });
    return columns;
}

// The column a text prints under: the one holding the edge it is aligned to, the nearest where
// none does; of columns that overlap there, the one whose own edge on that side is nearest.
size_t columnOf(const std::vector<QRectF> &columns, const PageItem &item)
{
    const bool right = item.Style.Align & Qt::AlignRight;
    const double edge = right ? item.Rect.right() : item.Rect.left();
    const double anchor = right ? edge - 0.5 : edge + 0.5;
    size_t best = 0;
    double bestGap = std::numeric_limits<double>::max(), bestEdge = bestGap;
    for (size_t c = 0; c < columns.size(); ++c) {
        const QRectF &column = columns[c];
        const double gap = anchor < column.left() ? column.left() - anchor : anchor > column.right() ? anchor - column.right() : 0;
        const double edgeGap = std::abs((right ? column.right() : column.left()) - edge);
        if (gap < bestGap || (gap == bestGap && edgeGap < bestEdge)) {
            best = c;
            bestGap = gap;
            bestEdge = edgeGap;
        }
    }
    return best;
}

// A row's texts by column (none where it prints nothing), each as the exports write it; texts
// joined in one column, and texts of the exports' own, are kept in Joined.
std::vector<const PageItem *> sheetCells(const std::vector<const PageItem *> &row, const std::vector<QRectF> &columns,
                                         std::deque<PageItem> &joined)
{
    std::vector<const PageItem *> cells;
    for (const PageItem *printed : row) {
        const PageItem *item = printed;
        if (!printed->ExportText.isEmpty()) {
            joined.push_back(*printed);
            joined.back().Text = printed->ExportText;
            item = &joined.back();
        }
        const size_t column = columns.empty() ? cells.size() : columnOf(columns, *item);
        if (cells.size() <= column)
            cells.resize(column + 1, nullptr);
        if (cells[column]) {
            joined.push_back(*cells[column]);
            joined.back().Text += QLatin1Char(' ') + item->Text;
            cells[column] = &joined.back();
        } else {
            cells[column] = item;
        }
    }
    return cells;
}

// Each row of the pages' texts, as its cells by column (a null where it has none), in
// reading order, one page laid out after the other, until Take answers false (then false).
bool forEachRow(PageSource &pages, const std::function<bool(const std::vector<const PageItem *> &cells)> &take)
{
    std::vector<QRectF> columns;
    for (int i = 0; pages.HasPage(i); ++i) {
        const std::shared_ptr<const Page> page = pages.PageAt(i);
        if (i == 0)
            columns = sheetColumns(*page);
        for (const auto &row : sheetRows(*page, [](const PageItem &item) { return !isBlank(item); })) {
            std::deque<PageItem> joined;
            const std::vector<const PageItem *> cells = sheetCells(row, columns, joined);
            if (!cells.empty() && !take(cells))
                return false;
        }
    }
    return true;
}

// Where an export's bytes go as they are made, a piece at a time: false when a piece could not be
// taken, and the export stops.
using ByteSink = std::function<bool(const QByteArray &piece)>;

ByteSink appendingTo(QByteArray &out)
{
    return [&out](const QByteArray &piece) {
        out += piece;
        return true;
    };
}

// The pieces of an export gathered into chunks of this size, each appended to the file beside the
// target when full.
constexpr qsizetype ChunkBytes = 1 << 16;

// Has Make write an export into the file beside the target a chunk at a time.
bool writeInChunks(TFileReplacement &file, const std::function<bool(const ByteSink &out)> &make)
{
    QByteArray chunk;
    chunk.reserve(ChunkBytes);
    const auto flush = [&] {
        const bool written = file.Write(chunk);
        chunk.resize(0);
        return written;
    };
    return make([&](const QByteArray &piece) {
        chunk += piece;
        return chunk.size() < ChunkBytes || flush();
    }) && flush();
}

} // namespace

QString HtmlEscape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        default: out += ch;
        }
    }
    return out;
}

namespace {

QByteArray colorText(const QColor &color)
{
    return color.name(QColor::HexRgb).toUpper().toLatin1();
}

// A cell that a spreadsheet would read as a formula: a text (no number) beginning with =, +, -, @,
// a tab or a carriage return, also after blanks, line feeds or other control characters (a
// spreadsheet passes over the blanks and drops the controls).
bool readsAsFormula(const QString &text)
{
    static const QString leads = QStringLiteral("=+-@\t\r");
    const auto passedOver = [](QChar ch) { return ch.isSpace() || ch.unicode() < 0x20; };
    const auto sign = std::find_if(text.cbegin(), text.cend(), [&](QChar ch) { return leads.contains(ch) || !passedOver(ch); });
    return sign != text.cend() && leads.contains(*sign) && !IsNumberText(text);
}

// A cell of the HTML table in GBK: its tag and style are ASCII, its text alone is encoded.
QByteArray cellHtml(const PageItem &item)
{
    QByteArray style = "color:" + colorText(item.Style.FontColor);
    if (item.Style.BackColor.alpha() > 0)
        style += ";background:" + colorText(item.Style.BackColor);
    if (item.Style.Bold)
        style += ";font-weight:bold";
    // A text that would read as a formula is typed as text, for Excel and for LibreOffice.
    const bool asText = readsAsFormula(item.Text);
    if (asText)
        style += ";mso-number-format:'\\@'";
    const char *align = item.Style.Align & Qt::AlignRight     ? " align=\"right\""
                        : item.Style.Align & Qt::AlignHCenter ? " align=\"center\""
                                                              : "";
    return QByteArray("<TD") + align + (asText ? " x:str sdnum=\"2052;0;@\"" : "") + " style=\"" + style + "\">"
           + gbk::encode(HtmlEscape(item.Text)) + "</TD>";
}

// The HTML table, its head, a row at a time and its end.
bool writeHtmlTable(PageSource &pages, const ByteSink &out)
{
    return out("<HTML>\r\n"
               "<head><meta http-equiv=Content-Type content=\"text/html; charset=GB2312\">"
               "<meta name=ProgId content=Excel.Sheet>"
               "<meta name=Generator content=\"Microsoft Excel 9\"></head><Body bgColor=\"#FFFFFF\">\r\n"
               "<Table>\r\n")
           && forEachRow(pages, [&out](const std::vector<const PageItem *> &row) {
                  QByteArray line = "<TR>";
                  for (const PageItem *item : row)
                      line += item ? cellHtml(*item) : QByteArray("<TD></TD>");
                  return out(line + "</TR>\r\n");
              })
           && out("</Table>\r\n</Body>\r\n</HTML>\r\n");
}

} // namespace

QByteArray ExportHtmlTable(PageSource &pages)
{
    QByteArray out;
    writeHtmlTable(pages, appendingTo(out));
    return out;
}

bool IsNumberText(const QString &text)
{
    bool isNumber = false;
    QString(text).remove(QLatin1Char(',')).trimmed().toDouble(&isNumber);
    return isNumber;
}

namespace {

// A cell of the text export: tabs and line breaks become blanks; a text that a spreadsheet would
// read as a formula gets a leading apostrophe, so that it is read as text.
QString plainCell(const QString &cell)
{
    QString text = cell;
    for (QChar &ch : text)
        if (ch == QLatin1Char('\t') || ch == QLatin1Char('\n') || ch == QLatin1Char('\r'))
            ch = QLatin1Char(' ');
    return readsAsFormula(cell) ? QLatin1Char('\'') + text : text;
}

// An amount as the reports print it ("#,##0.00", or "0"), a day as "yyyy-MM-dd", else the text.
TExportCell workbookCell(const PageItem &item)
{
    static const QRegularExpression amount(QStringLiteral("^-?[0-9]{1,3}(,[0-9]{3})*\\.[0-9]{2}$|^0$"));
    TExportCell cell;
    cell.Text = item.Text;
    cell.Bold = item.Style.Bold;
    const QString text = item.Text.trimmed();
    if (amount.match(text).hasMatch()) {
        cell.Kind = TExportCell::Amount;
        cell.Number = QString(text).remove(QLatin1Char(',')).toDouble();
    } else if (text.size() == 10) {
        const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (day.isValid()) {
            cell.Kind = TExportCell::Day;
            cell.Date = day;
        }
    }
    return cell;
}

// The name of the sheet Number (from 1) of a report: its title, then "(2)" and so on after a blank.
QString sheetNameOf(const QString &title, int number)
{
    const QString suffix = number > 1 ? QStringLiteral(" (%1)").arg(number) : QString();
    QString name = (title.isEmpty() ? QStringLiteral("Sheet1") : title).left(31 - suffix.size());
    for (const char bad : {'[', ']', ':', '*', '?', '/', '\\'})
        name.replace(QLatin1Char(bad), QLatin1Char('_'));
    return name + suffix;
}

// The text export, a row at a time.
bool writeText(PageSource &pages, const ByteSink &out)
{
    return forEachRow(pages, [&out](const std::vector<const PageItem *> &row) {
        QStringList cells;
        for (const PageItem *item : row)
            cells << (item ? plainCell(item->Text) : QString());
        return out((cells.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
    });
}

} // namespace

QByteArray ExportText(PageSource &pages)
{
    QByteArray out;
    writeText(pages, appendingTo(out));
    return out;
}

bool ExportWorkbook(PageSource &pages, const QString &fileName, QString *error)
{
    return writeBeside(fileName, error, [&pages](TFileReplacement &file) {
        TWorkbookWriter book(file.ScratchName());
        int sheets = 0, r = 0;
        const auto addSheet = [&] {
            r = 0;
            return book.AddSheet(sheetNameOf(pages.Title(), ++sheets), 9, QStringLiteral("yyyy-mm-dd"));
        };
        const bool rows = addSheet() && forEachRow(pages, [&](const std::vector<const PageItem *> &row) {
            if (r == TWorkbookWriter::SheetRows && !addSheet())
                return false;
            for (size_t c = 0; c < row.size(); ++c)
                if (row[c] && !book.Cell(r, int(c), workbookCell(*row[c])))
                    return false;
            ++r;
            return true;
        });
        return book.Close() && rows;
    });
}

bool ExportToFile(PageSource &pages, const QString &fileName, QString *error)
{
    const QString lower = fileName.toLower();
    if (lower.endsWith(QLatin1String(".xlsx")))
        return ExportWorkbook(pages, fileName, error);
    const auto make = lower.endsWith(QLatin1String(".txt")) ? writeText : writeHtmlTable;
    return writeBeside(fileName, error, [&](TFileReplacement &file) {
        return writeInChunks(file, [&](const ByteSink &out) { return make(pages, out); });
    });
}

QByteArray ExportHtmlTable(const Document &doc)
{
    return ExportHtmlTable(*DocumentPages(borrowed(doc)));
}

QByteArray ExportText(const Document &doc)
{
    return ExportText(*DocumentPages(borrowed(doc)));
}

bool ExportToFile(const Document &doc, const QString &fileName, QString *error)
{
    return ExportToFile(*DocumentPages(borrowed(doc)), fileName, error);
}

} // namespace rpt
