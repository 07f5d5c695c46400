#pragma once
// The report engine of the report pages: a template of bands holding memos, laid out into pages of
// positioned text items (the page model), painted with QPainter onto the preview, a printer or a PDF
// file, and written out as an HTML table, plain text or a workbook. A build is laid out whole, or page
// by page as its pages are asked for (a row-driven build of many rows); either way the preview, the
// printer and the exports read it through its page source, one page after the other.
//
// Lengths are template units of 1/96 inch. Memo texts name variables in brackets: "[Name]" prints a
// variable (names compared without regard to case), a field of the current data row or a user
// function's answer; "[PAGE#]" prints the page number and "[DATE]" the day the build began as
// yyyy-MM-dd. A text is substituted once: what a variable brings in is never read for brackets again.
//
// ReportEngine.cpp lays out and builds, ReportPrint.cpp paints, prints and writes the PDF, and
// ReportExport.cpp writes the exports.

#include <QColor>
#include <QHash>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPagedPaintDevice;
class QPrinter;

namespace rpt {

struct TextStyle {
    double PointSize = 9;
    bool Bold = false;
    QColor FontColor = Qt::black;
    QColor BackColor = Qt::transparent;
    Qt::Alignment Align = Qt::AlignLeft | Qt::AlignVCenter;
    bool Frame = false;
};

struct Memo {
    QString Name;
    QRectF Rect; // within its band
    QString Text;
    QString Tag; // selects a report text style ("1".."6")
    TextStyle Style;
    bool Visible = true;
    // What the exports write in place of the printed text, set while it prints (empty: the text):
    // a page that shows a sign by colour alone gives its exports the sign.
    QString ExportText;
};

enum class BandKind { PageHeader, ReportTitle, ColumnHeader, GroupHeader, MasterData, GroupFooter, ReportSummary, PageFooter };

struct Band {
    QString Name;
    BandKind Kind = BandKind::MasterData;
    double Height = 20;
    std::vector<Memo> Memos;
    bool Visible = true;
    // Group headers of a row-driven build: a new group begins where this text, with its brackets
    // replaced for the row, changes (an empty condition makes one group of all rows).
    QString Condition;

    Memo &AddMemo(const QString &name, const QRectF &rect, const QString &text, const QString &tag = {});
    Memo *FindMemo(const QString &name);
};

// One printed text on a page, in page coordinates.
struct PageItem {
    QString MemoName;
    QString Tag;
    QRectF Rect;
    QString Text;
    TextStyle Style;
    BandKind Band = BandKind::MasterData; // the kind of band that printed it
    QString ExportText; // the memo's, when it gives the exports a text of their own
};

struct Page {
    std::vector<PageItem> Items;
    // The items whose text is the given one.
    std::vector<const PageItem *> ItemsWithText(const QString &text) const;
};

struct Document {
    QString Title;
    QSizeF PageSize; // template units
    bool Landscape = false;
    std::vector<Page> Pages;

    bool IsEmpty() const { return Pages.empty(); }
};

// The pages of a prepared report as the preview, the printer and the exports read them: a whole
// document, or a build whose pages are laid out when they are asked for.
class PageSource
{
public:
    PageSource(QString title, QSizeF pageSize, bool landscape);
    virtual ~PageSource() = default;
    PageSource(const PageSource &) = delete;
    PageSource &operator=(const PageSource &) = delete;

    const QString &Title() const { return m_title; }
    QSizeF PageSize() const { return m_pageSize; }
    bool Landscape() const { return m_landscape; }

    // The pages whose place in the report is known so far; all of them once Complete.
    virtual int PagesKnown() const = 0;
    virtual bool Complete() const = 0;
    // Finds where further pages begin until Count pages are known or the report ends; with a
    // budget (milliseconds, 0 for none) it stops when that has run out.
    virtual void Paginate(int count, int budgetMs = 0) = 0;
    // A known page (from 0) with its items.
    virtual std::shared_ptr<const Page> PageAt(int index) = 0;
    // The document itself when the pages are one, else none.
    virtual const Document *Whole() const { return nullptr; }

    // Whether page Index (from 0) exists, finding its place when needed.
    bool HasPage(int index);
    // Every page, found to the end.
    int PageCount();

private:
    QString m_title;
    QSizeF m_pageSize;
    bool m_landscape;
};

// The pages of a whole document (shared, not copied).
std::shared_ptr<PageSource> DocumentPages(std::shared_ptr<const Document> doc);
// Every page of a source laid out into one document.
Document WholeDocument(PageSource &pages);

struct ManualBuild;

class Report
{
public:
    static constexpr double UnitsPerInch = 96;
    static double MmToUnits(double mm) { return mm * UnitsPerInch / 25.4; }

    Report();
    ~Report();
    Report(Report &&) noexcept;
    Report &operator=(Report &&) noexcept;

    // Template.
    void SetLandscape(bool landscape) { m_landscape = landscape; }
    bool Landscape() const { return m_landscape; }
    QSizeF PageSize() const; // A4
    double Margin = MmToUnits(10);
    // A band stays where it is while further bands are added: the band AddBand gives (and the one
    // FindBand finds) holds until ClearBands.
    Band &AddBand(BandKind kind, const QString &name, double height);
    Band *FindBand(const QString &name);
    void ClearBands() { m_bands.clear(); }

    // Variables; the pages set them before each build.
    void SetVariable(const QString &name, const QString &value) { m_variables.insert(name.toLower(), value); }
    QString Variable(const QString &name) const { return m_variables.value(name.toLower()); }
    void ClearVariables() { m_variables.clear(); }

    // A name that is no variable nor field: true when the function knows it, with its value.
    std::function<bool(const QString &name, QString &value)> UserFunction;
    // Just before a memo prints: may change its text and style (the memo is the page's copy).
    std::function<void(Memo &memo, QString &text)> BeforePrint;
    // Just before a band prints (the band scripts): may hide it or change its memos (the page's copy).
    std::function<void(Band &band)> BeforeBand;
    // The title the exports give the document.
    QString Title;

    // Manual build: Begin, ShowBand once per printed band (page headers, the report title and the
    // column head are printed by the engine), End.
    void Begin();
    void ShowBand(const QString &name);
    const Document &End();

    // Field answers a field of a row for the row-driven builds.
    using RowField = std::function<bool(int row, const QString &field, QString &value)>;
    // Row-driven build: each row prints the master-data bands, framed by the group bands (a group
    // footer before each change of its header's condition and at the end), then the summary. The
    // whole document is laid out at once, each band's hook called once, in print order.
    const Document &BuildFromRows(int rowCount, const RowField &field);
    // The same build laid out page by page as its pages are asked for, on a copy of the template,
    // its variables and hooks: the first pages are there at once however many rows follow. A page
    // is laid out again when it is asked for again, so the hooks and Field must answer the same for
    // the same row each time (no running sums in the hooks: the page works them out beforehand).
    std::shared_ptr<PageSource> LayOutFromRows(int rowCount, RowField field);

    // The pages of the last build (none before the first).
    std::shared_ptr<PageSource> Pages() const { return m_pages; }
    // Forgets the last build, with what its pages hold (their rows), as a new build begins.
    void DropPages()
    {
        m_pages.reset();
        m_doc.reset();
    }
    // The last build whole (a build laid out page by page is laid out to its end first).
    const Document &Prepared() const;
    int CurrentPageNumber() const;
    // Room left on the current page above the page footer; a new page on request.
    double SpaceLeft() const;
    void NewPageNow();

    // The text of a memo with its brackets replaced.
    QString Substitute(const QString &text) const;

private:
    void NewPage();

    bool m_landscape = false;
    std::deque<Band> m_bands;
    QHash<QString, QString> m_variables;
    mutable std::shared_ptr<Document> m_doc;
    std::shared_ptr<PageSource> m_pages;
    std::unique_ptr<ManualBuild> m_build; // while a manual build runs
};

// Painting. The reports print in one face on the preview, the printer and the PDF: the program's
// Chinese font (ChineseFontFamily, a Song face where one is installed), else the painter's own.
void PaintPage(QPainter &painter, const Page &page);
// Prints every page onto a printer or PDF writer (each page after the first on a new sheet), one
// page laid out after the other.
void PrintDocument(PageSource &pages, QPagedPaintDevice &device);
// The same on a printer; a print into a PDF file reads back as the characters shown. False when
// that file could not be finished.
bool PrintDocument(PageSource &pages, QPrinter &printer);
// Writes the pages as a PDF file, whole or not at all (written beside it, page by page): false when
// it cannot be written, the former file then kept and Error saying why.
bool WritePdf(PageSource &pages, const QString &fileName, QString *error = nullptr);
bool WritePdf(const Document &doc, const QString &fileName, QString *error = nullptr);

// The rows of a page as it prints, every item (blank ones too): items with the same top (to a unit)
// form a row, in reading order; a document's rows are its pages' rows one page after the other.
std::vector<std::vector<const PageItem *>> PageRows(const Page &page);
std::vector<std::vector<const PageItem *>> DocumentRows(const Document &doc);

// Exports. They write each line's texts (not the blank items: backgrounds and rules) as cells of a
// sheet whose columns are the report's column heads: the lowest line of texts printed by the page
// head of the first page, with its blank heads where nothing else prints over them. A line is the
// items whose tops lie within three units of its first. A text stands
// in the column it prints under: the one that holds its right edge when it is right-aligned, else
// its left edge, or the nearest; texts that meet in one column are joined by a blank. A report
// without such a head writes each line's texts one after the other.
QString HtmlEscape(const QString &text);
// The HTML table that a spreadsheet opens as a sheet: the 209-byte head, a <TR> per row, in GBK.
QByteArray ExportHtmlTable(PageSource &pages);
QByteArray ExportHtmlTable(const Document &doc);
// Whether a text reads as a number once its thousands separators are gone.
bool IsNumberText(const QString &text);
// Tab-separated rows, UTF-8; tabs and line breaks inside a text become blanks. A text that is no
// number and begins with =, +, -, @, a tab or a carriage return (also after blanks, line feeds or
// other control characters) gets a leading apostrophe, so that a spreadsheet reads it as text and
// never as a formula; in the HTML table such a cell is typed as text.
QByteArray ExportText(PageSource &pages);
QByteArray ExportText(const Document &doc);
// A workbook with a sheet of the rows named as the report: amounts ("#,##0.00", "0") as numbers in
// that form, days ("yyyy-MM-dd") as dates, other texts as texts (TWorkbookWriter: a row at a time).
// Rows past the 1,048,576 a sheet holds go on to a further sheet, "<name> (2)", and so on.
bool ExportWorkbook(PageSource &pages, const QString &fileName, QString *error = nullptr);
// By the file's extension: .xlsx a workbook, .txt text, anything else the HTML table (the bytes
// ExportText and ExportHtmlTable give). Each is written beside the file as its rows are made, one
// page laid out after the other, so that a report of any length takes the memory of a few pages,
// and replaces the file only when whole: false when it cannot be written (a write that fails ends
// the export), the former file then kept and Error saying why.
bool ExportToFile(PageSource &pages, const QString &fileName, QString *error = nullptr);
bool ExportToFile(const Document &doc, const QString &fileName, QString *error = nullptr);

} // namespace rpt
