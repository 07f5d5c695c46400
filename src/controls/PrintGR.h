#pragma once
// Plain printing of what a grid shows, without a report template: page by page with the title
// (followed by "(续)" from the second page), header and footer lines, "第n页", ruled cells and a
// double frame; the columns are scaled to the paper and the font shrinks by 5 percent a step until
// the table fits the page width. PrintStringGrid prints a table of texts in fixed-width fields (the
// loan schedule) with the print date, "第n页 共N页" and a totals line.
//
// A grid over a row set that loads on demand is printed record by record from its rows; any other
// view (a tree, a grid that holds all its rows) row by row as shown, each row followed by its
// expanded children. Both first ask the print set-up (the print dialog; tests install their own);
// without a usable printer the error box says so. Where no printer queue exists the print dialog
// still offers printing to a PDF file.

#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QAbstractItemView;
class QFont;
class QPainter;
class QPrinter;
class QWidget;

// Widths of texts in the printer font of a height.
class IPrintMetrics
{
public:
    virtual ~IPrintMetrics() = default;
    virtual int TextWidth(const QString &text, int fontHeight) const = 0;
};

// A grid column as printing sees it.
struct TPrintColumn {
    QString Caption;
    int ScreenWidth = 0;
    bool Visible = true;
    bool Sizable = true;
    bool HasField = true;
    Qt::Alignment Alignment = Qt::AlignLeft;
};

// A printed column: its x offset from the table's left edge, its printed width (0: not printed) and
// its caption.
struct AList {
    int X = 0;
    int Width = 0;
    QString Caption;
};

struct TGridPrintPlan {
    int CharHeight = 0; // the printer font's height
    int Unit = 0;       // the spacing unit: the width of " " (records) or "A" (rows)
    int Inset = 0;      // the text inset: Unit div 2
    int TopOffset = 0;  // the text top offset: Unit div 6
    std::vector<AList> Columns;
    int TotalWidth = 0;
    int RowsAPage = 0; // the header row included
    int RowHeight = 0;
    int Left = 0;
    int Top = 0;
};

// The layout of a grid on a page of printer pixels.
TGridPrintPlan PlanGridPrint(QSize page, int gridWidth, bool autoWidth, const std::vector<TPrintColumn> &columns,
                             int screenFontHeight, bool walkRecords, const IPrintMetrics &metrics);
// The pages for a number of rows: (rows a page − 1) rows a page, no page without rows.
int GridPrintPages(int rows, int rowsAPage);
// A cell text as printed: cut by whole characters until it is narrower than the column less the
// spacing unit, and its offset from the column's left edge by its alignment.
struct TPrintedCell {
    QString Text;
    int Offset = 0;
};
TPrintedCell FitCellText(const QString &text, int columnWidth, int unit, Qt::Alignment alignment,
                         int fontHeight, const IPrintMetrics &metrics);

// The texts and layout of a grid's print, and the drawing of its pages.
class TGridPrintJob
{
public:
    TGridPrintJob(QAbstractItemView *grid, const QString &title, const QStringList &headerLines,
                  const QStringList &footerLines);

    int RowCount() const { return int(m_rows.size()); }
    // Plans the layout for the printer and draws every page on it.
    void Print(QPrinter &printer);
    // The pages of the last Print.
    int PageCount() const { return m_pages; }

private:
    void DrawPage(QPainter &painter, QSize page, int pageNo, int firstRow) const;
    void CollectRows(QAbstractItemView *grid);

    QString m_title;
    QStringList m_headerLines;
    QStringList m_footerLines;
    std::vector<TPrintColumn> m_columns;
    std::vector<int> m_modelColumns; // the model column of each print column
    std::vector<QStringList> m_rows;
    QString m_fontName;
    int m_screenFontHeight = 12;
    int m_gridWidth = 0;
    bool m_walkRecords = false;
    bool m_header = true;
    TGridPrintPlan m_plan;
    int m_pages = 0;
};

// The print set-up: asked before anything is printed; false cancels. Without one the print dialog
// is shown (copies 1, collated).
using TPrintSetup = std::function<bool(QPrinter &printer)>;
void SetPrintSetup(TPrintSetup setup);
// The print dialog on the printer (or the installed set-up); false when cancelled.
bool RunPrintDialog(QPrinter &printer, QWidget *parent = nullptr);
// After a print painted in the font: a print into a PDF file reads back as the characters shown
// (NamePrintedPdfTexts); a file that could not be written or finished says why in a box.
void FinishPrint(const QPrinter &printer, const QFont &font);

void PrintGrid(QAbstractItemView *grid, const QString &title, const QStringList &headerLines = {},
               const QStringList &footerLines = {});
// The print preview of the same pages.
void PreviewGrid(QAbstractItemView *grid, const QString &title, const QStringList &headerLines = {},
                 const QStringList &footerLines = {});

// Widths are in characters (double-byte characters count two).
void PrintStringGrid(const QString &title, const QStringList &columnTitles, const QStringList &totals,
                     const std::vector<int> &widths, const std::vector<QStringList> &rows);
// One table line: each text right-aligned in its field; a longer text is not cut.
QString StringGridLine(const QStringList &texts, const std::vector<int> &widths);
