#include "reports/ReportEngine.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <deque>
#include <limits>
#include <map>

#include "interchange/WorkbookWriter.h"
#include "controls/PdfTextNames.h"
#include "shell/platform/FontSubstitution.h"
#include "store/Clock.h"
#include "store/GbkText.h"
#include "store/platform/AtomicFile.h"
#include "store/platform/Folders.h"

namespace rpt {

Memo &Band::AddMemo(const QString &name, const QRectF &rect, const QString &text, const QString &tag)
{
    Memo memo;
    memo.Name = name;
    memo.Rect = rect;
    memo.Text = text;
    memo.Tag = tag;
    Memos.push_back(memo);
    return Memos.back();
}

Memo *Band::FindMemo(const QString &name)
{
    for (Memo &memo : Memos)
        if (memo.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &memo;
    return nullptr;
}

std::vector<const PageItem *> Page::ItemsWithText(const QString &text) const
{
    std::vector<const PageItem *> found;
    for (const PageItem &item : Items)
        if (item.Text == text)
            found.push_back(&item);
    return found;
}

// ---- page sources ----

PageSource::PageSource(QString title, QSizeF pageSize, bool landscape)
    : m_title(std::move(title))
    , m_pageSize(pageSize)
    , m_landscape(landscape)
{
}

bool PageSource::HasPage(int index)
{
    if (index < 0)
        return false;
    Paginate(index + 1);
    return index < PagesKnown();
}

int PageSource::PageCount()
{
    Paginate(std::numeric_limits<int>::max());
    return PagesKnown();
}

namespace {

class DocumentSource : public PageSource
{
public:
    explicit DocumentSource(std::shared_ptr<const Document> doc)
        : PageSource(doc->Title, doc->PageSize, doc->Landscape)
        , m_doc(std::move(doc))
    {
    }
    int PagesKnown() const override { return int(m_doc->Pages.size()); }
    bool Complete() const override { return true; }
    void Paginate(int, int) override {}
    std::shared_ptr<const Page> PageAt(int index) override
    {
        return std::shared_ptr<const Page>(m_doc, &m_doc->Pages[size_t(index)]);
    }
    const Document *Whole() const override { return m_doc.get(); }

private:
    std::shared_ptr<const Document> m_doc;
};

// A document borrowed for one call.
std::shared_ptr<const Document> borrowed(const Document &doc)
{
    return std::shared_ptr<const Document>(&doc, [](const Document *) {});
}

} // namespace

std::shared_ptr<PageSource> DocumentPages(std::shared_ptr<const Document> doc)
{
    return std::make_shared<DocumentSource>(std::move(doc));
}

Document WholeDocument(PageSource &pages)
{
    if (const Document *whole = pages.Whole())
        return *whole;
    Document doc;
    doc.Title = pages.Title();
    doc.PageSize = pages.PageSize();
    doc.Landscape = pages.Landscape();
    for (int i = 0; pages.HasPage(i); ++i)
        doc.Pages.push_back(*pages.PageAt(i));
    return doc;
}

// ---- laying bands onto pages ----

// What a layout reads of its template: the report's own members during a manual or whole build, a
// copy of them for a build laid out page by page.
struct LayoutTemplate {
    const std::vector<Band> *Bands = nullptr;
    const QHash<QString, QString> *Variables = nullptr;
    const std::function<bool(const QString &, QString &)> *UserFunction = nullptr;
    const std::function<void(Memo &, QString &)> *BeforePrint = nullptr;
    const std::function<void(Band &)> *BeforeBand = nullptr;
    double Margin = 0;
    QSizeF PageSize;
    QString Today; // "[DATE]": the day the build began, on every page
};

// Lays bands onto one page after the other: the page frame (its header, the report title on the
// first page, the column head, and its footer at the foot) and the breaks. Without Out it only
// finds where the bands go (no texts are made).
class PageWriter
{
public:
    explicit PageWriter(const LayoutTemplate &t)
        : m_t(t)
    {
        for (const Band &band : *m_t.Bands)
            if (band.Kind == BandKind::PageFooter)
                m_footer += band.Height;
    }

    Page *Out = nullptr;
    const Report::RowField *Field = nullptr;
    int FieldRow = -1; // the row whose fields the texts read; none below 0
    int PageNumber = 0;
    // A band does not fit: true when a new page was begun for it, false to leave it.
    std::function<bool()> OnBreak;
    // The next band goes onto the page whether it fits or not (it opened the page).
    bool ForceNext = false;

    double Bottom() const { return m_t.PageSize.height() - m_t.Margin - m_footer; }
    double SpaceLeft() const { return Bottom() - m_y; }

    void StartPage(int number)
    {
        PageNumber = number;
        m_y = m_t.Margin;
        m_inFrame = true;
        EmitKind(BandKind::PageHeader);
        if (number == 1)
            EmitKind(BandKind::ReportTitle);
        EmitKind(BandKind::ColumnHeader);
        m_inFrame = false;
    }

    void EndPage()
    {
        m_y = Bottom();
        m_inFrame = true;
        EmitKind(BandKind::PageFooter);
        m_inFrame = false;
    }

    void EmitKind(BandKind kind)
    {
        for (const Band &band : *m_t.Bands)
            if (band.Kind == kind)
                Emit(band);
    }

    // Prints a band where it fits, on a new page when it does not: false when the break left it.
    bool Emit(const Band &source)
    {
        Band copy;
        const Band *band = &source;
        if (*m_t.BeforeBand) {
            copy = source;
            (*m_t.BeforeBand)(copy);
            band = &copy;
        }
        if (!band->Visible)
            return true;
        if (!m_inFrame && !ForceNext && m_y + band->Height > Bottom() && !OnBreak())
            return false;
        if (!m_inFrame)
            ForceNext = false;
        if (Out)
            Put(*band);
        m_y += band->Height;
        return true;
    }

    QString Substitute(const QString &text) const
    {
        QString out;
        int pos = 0;
        while (pos < text.size()) {
            const int open = text.indexOf(QLatin1Char('['), pos);
            const int close = open < 0 ? -1 : text.indexOf(QLatin1Char(']'), open + 1);
            if (close < 0) {
                out += QStringView(text).mid(pos);
                break;
            }
            out += QStringView(text).mid(pos, open - pos);
            const QString name = text.mid(open + 1, close - open - 1).trimmed();
            QString value;
            if (name.compare(QLatin1String("PAGE#"), Qt::CaseInsensitive) == 0)
                value = QString::number(PageNumber);
            else if (name.compare(QLatin1String("DATE"), Qt::CaseInsensitive) == 0)
                value = m_t.Today;
            else if (const auto found = m_t.Variables->constFind(name.toLower()); found != m_t.Variables->constEnd())
                value = *found;
            else if (!(Field && FieldRow >= 0 && (*Field)(FieldRow, name, value)) && *m_t.UserFunction)
                (*m_t.UserFunction)(name, value);
            out += value;
            pos = close + 1;
        }
        return out;
    }

private:
    void Put(const Band &band)
    {
        for (Memo memo : band.Memos) {
            if (!memo.Visible)
                continue;
            QString text = Substitute(memo.Text);
            if (*m_t.BeforePrint)
                (*m_t.BeforePrint)(memo, text);
            PageItem item;
            item.MemoName = memo.Name;
            item.Tag = memo.Tag;
            item.Rect = memo.Rect.translated(m_t.Margin, m_y);
            item.Text = text;
            item.Style = memo.Style;
            item.Band = band.Kind;
            item.ExportText = memo.ExportText;
            Out->Items.push_back(std::move(item));
        }
    }

    const LayoutTemplate &m_t;
    double m_footer = 0;
    double m_y = 0;
    bool m_inFrame = false;
};

namespace {

// The bands of a row-driven build in print order. A place in it: before row Row (< rows) the
// footers closing the group before it (stage 0), the headers opening its group (1) and its master
// bands (2); at Row = rows the footers of the last group (0) and the summary (3). Band indexes the
// template's bands.
struct RowPlace {
    int Row = 0;
    int Stage = 0;
    size_t Band = 0;
};

class RowSequence
{
public:
    RowSequence(const LayoutTemplate &t, const Report::RowField &field, int rows)
        : m_t(t)
        , m_rows(rows)
        , m_conditionWriter(t)
    {
        m_conditionWriter.Field = &field;
    }

    // Moves Place onto the next band to print from it on; false at the end of the report.
    bool Find(RowPlace &place)
    {
        const std::vector<Band> &bands = *m_t.Bands;
        for (;;) {
            if (StageActive(place))
                for (; place.Band < bands.size(); ++place.Band)
                    if (bands[place.Band].Kind == KindOf(place.Stage))
                        return true;
            place.Band = 0;
            if (place.Row < m_rows) {
                if (++place.Stage > 2) {
                    place.Stage = 0;
                    ++place.Row;
                }
            } else if (place.Stage == 0) {
                place.Stage = 3;
            } else {
                return false;
            }
        }
    }

    const Band &BandAt(const RowPlace &place) const { return (*m_t.Bands)[place.Band]; }
    // The row whose fields a band at Place reads: the group's last row for its footers, none for
    // the summary.
    static int FieldRow(const RowPlace &place) { return place.Stage == 0 ? place.Row - 1 : place.Stage == 3 ? -1 : place.Row; }

private:
    static BandKind KindOf(int stage)
    {
        switch (stage) {
        case 0: return BandKind::GroupFooter;
        case 1: return BandKind::GroupHeader;
        case 2: return BandKind::MasterData;
        default: return BandKind::ReportSummary;
        }
    }

    bool StageActive(const RowPlace &place)
    {
        switch (place.Stage) {
        case 0: return place.Row > 0 && (place.Row == m_rows || GroupStarts(place.Row));
        case 1: return place.Row < m_rows && GroupStarts(place.Row);
        case 2: return place.Row < m_rows;
        default: return place.Row == m_rows;
        }
    }

    bool GroupStarts(int row) { return row == 0 || Condition(row) != Condition(row - 1); }

    // The group headers' conditions for a row, with their brackets replaced; the last two asked
    // are kept, as the rows are asked for in order.
    const QString &Condition(int row)
    {
        for (auto &kept : m_conditions)
            if (kept.first == row)
                return kept.second;
        m_conditionWriter.FieldRow = row;
        QString condition;
        for (const Band &band : *m_t.Bands)
            if (band.Kind == BandKind::GroupHeader)
                condition += m_conditionWriter.Substitute(band.Condition) + QChar(0);
        auto &slot = m_conditions[m_nextSlot];
        m_nextSlot = 1 - m_nextSlot;
        slot = {row, condition};
        return slot.second;
    }

    const LayoutTemplate &m_t;
    int m_rows;
    PageWriter m_conditionWriter;
    std::pair<int, QString> m_conditions[2] = {{-1, QString()}, {-1, QString()}};
    int m_nextSlot = 0;
};

// The copy of a template that a build laid out page by page keeps.
struct TemplateCopy {
    std::vector<Band> Bands;
    QHash<QString, QString> Variables;
    std::function<bool(const QString &, QString &)> UserFunction;
    std::function<void(Memo &, QString &)> BeforePrint;
    std::function<void(Band &)> BeforeBand;
    LayoutTemplate Layout;
};

// A row-driven build laid out page by page: where each known page begins is kept, the pages
// themselves only while they are among the last few asked for.
class RowPages : public PageSource
{
public:
    static constexpr size_t KeptPages = 8;

    RowPages(const Report &report, std::unique_ptr<TemplateCopy> copy, Report::RowField field, int rows)
        : PageSource(report.Title, report.PageSize(), report.Landscape())
        , m_copy(std::move(copy))
        , m_field(std::move(field))
        , m_sequence(m_copy->Layout, m_field, rows)
    {
        m_starts.push_back(RowPlace());
    }

    int PagesKnown() const override { return int(m_starts.size()); }
    bool Complete() const override { return m_complete; }

    void Paginate(int count, int budgetMs) override
    {
        QElapsedTimer timer;
        timer.start();
        while (!m_complete && PagesKnown() < count && (budgetMs <= 0 || timer.elapsed() < budgetMs))
            LayOut(PagesKnown() - 1, nullptr);
    }

    std::shared_ptr<const Page> PageAt(int index) override
    {
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
            if (it->first == index) {
                std::rotate(m_kept.begin(), it, it + 1); // the most recent first
                return m_kept.front().second;
            }
        auto page = std::make_shared<Page>();
        LayOut(index, page.get());
        m_kept.insert(m_kept.begin(), {index, page});
        if (m_kept.size() > KeptPages)
            m_kept.pop_back();
        return page;
    }

private:
    // Lays out a known page from where it begins (its items into Out when given), learning where the
    // next begins when that was not known.
    void LayOut(int index, Page *out)
    {
        PageWriter writer(m_copy->Layout);
        writer.Out = out;
        writer.Field = &m_field;
        bool broke = false;
        writer.OnBreak = [&] {
            writer.EndPage();
            broke = true;
            return false;
        };
        RowPlace place = m_starts[size_t(index)];
        const bool any = m_sequence.Find(place);
        // A page after the first is opened by the band that did not fit on the one before.
        writer.FieldRow = index > 0 && any ? RowSequence::FieldRow(place) : -1;
        writer.StartPage(index + 1);
        writer.ForceNext = index > 0;
        for (bool more = any; more; more = m_sequence.Find(place)) {
            writer.FieldRow = RowSequence::FieldRow(place);
            if (!writer.Emit(m_sequence.BandAt(place)))
                break;
            ++place.Band;
        }
        if (!broke) {
            writer.FieldRow = -1;
            writer.EndPage();
        }
        if (index == PagesKnown() - 1 && !m_complete) {
            if (broke)
                m_starts.push_back(place);
            else
                m_complete = true;
        }
    }

    std::unique_ptr<TemplateCopy> m_copy;
    Report::RowField m_field;
    RowSequence m_sequence;
    std::vector<RowPlace> m_starts;
    bool m_complete = false;
    std::vector<std::pair<int, std::shared_ptr<Page>>> m_kept;
};

} // namespace

// The writer of a manual build reads the report's members as they are when each band prints.
struct ManualBuild {
    LayoutTemplate Template;
    PageWriter Writer;
    explicit ManualBuild(const LayoutTemplate &t) : Template(t), Writer(Template) {}
};

// ---- Report ----

Report::Report() = default;
Report::~Report() = default;
Report::Report(Report &&) noexcept = default;
Report &Report::operator=(Report &&) noexcept = default;

QSizeF Report::PageSize() const
{
    const QSizeF a4(MmToUnits(210), MmToUnits(297));
    return m_landscape ? a4.transposed() : a4;
}

Band &Report::AddBand(BandKind kind, const QString &name, double height)
{
    Band band;
    band.Kind = kind;
    band.Name = name;
    band.Height = height;
    m_bands.push_back(band);
    return m_bands.back();
}

Band *Report::FindBand(const QString &name)
{
    for (Band &band : m_bands)
        if (band.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &band;
    return nullptr;
}

namespace {

LayoutTemplate liveTemplate(const Report &report, const std::vector<Band> &bands, const QHash<QString, QString> &variables)
{
    LayoutTemplate t;
    t.Bands = &bands;
    t.Variables = &variables;
    t.UserFunction = &report.UserFunction;
    t.BeforePrint = &report.BeforePrint;
    t.BeforeBand = &report.BeforeBand;
    t.Margin = report.Margin;
    t.PageSize = report.PageSize();
    t.Today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    return t;
}

std::shared_ptr<Document> emptyDocument(const Report &report)
{
    auto doc = std::make_shared<Document>();
    doc->PageSize = report.PageSize();
    doc->Landscape = report.Landscape();
    doc->Title = report.Title;
    return doc;
}

} // namespace

QString Report::Substitute(const QString &text) const
{
    if (m_build)
        return m_build->Writer.Substitute(text);
    const LayoutTemplate t = liveTemplate(*this, m_bands, m_variables);
    PageWriter writer(t);
    writer.PageNumber = CurrentPageNumber();
    return writer.Substitute(text);
}

int Report::CurrentPageNumber() const
{
    if (m_build)
        return m_build->Writer.PageNumber;
    return m_doc ? int(m_doc->Pages.size()) : 0;
}

double Report::SpaceLeft() const
{
    return m_build ? m_build->Writer.SpaceLeft() : 0;
}

void Report::NewPageNow()
{
    if (m_build)
        NewPage();
    else
        Begin();
}

void Report::NewPage()
{
    m_build->Writer.EndPage();
    m_doc->Pages.emplace_back();
    m_build->Writer.Out = &m_doc->Pages.back();
    m_build->Writer.StartPage(int(m_doc->Pages.size()));
}

void Report::Begin()
{
    m_doc = emptyDocument(*this);
    m_pages.reset();
    m_build = std::make_unique<ManualBuild>(liveTemplate(*this, m_bands, m_variables));
    m_build->Writer.OnBreak = [this] {
        NewPage();
        return true;
    };
    m_doc->Pages.emplace_back();
    m_build->Writer.Out = &m_doc->Pages.back();
    m_build->Writer.StartPage(1);
}

void Report::ShowBand(const QString &name)
{
    if (!m_build)
        Begin();
    if (const Band *band = FindBand(name))
        m_build->Writer.Emit(*band);
}

const Document &Report::End()
{
    if (!m_build)
        Begin();
    m_build->Writer.EmitKind(BandKind::ReportSummary);
    m_build->Writer.EndPage();
    m_build.reset();
    m_pages = DocumentPages(m_doc);
    return *m_doc;
}

const Document &Report::BuildFromRows(int rowCount, const RowField &field)
{
    m_build.reset();
    m_doc = emptyDocument(*this);
    const LayoutTemplate t = liveTemplate(*this, m_bands, m_variables);
    RowSequence sequence(t, field, rowCount);
    PageWriter writer(t);
    writer.Field = &field;
    Document &doc = *m_doc;
    const auto newPage = [&] {
        doc.Pages.emplace_back();
        writer.Out = &doc.Pages.back();
        writer.StartPage(int(doc.Pages.size()));
    };
    writer.OnBreak = [&] {
        writer.EndPage();
        newPage();
        return true;
    };
    newPage();
    for (RowPlace place; sequence.Find(place); ++place.Band) {
        writer.FieldRow = RowSequence::FieldRow(place);
        writer.Emit(sequence.BandAt(place));
    }
    writer.FieldRow = -1;
    writer.EndPage();
    m_pages = DocumentPages(m_doc);
    return doc;
}

std::shared_ptr<PageSource> Report::LayOutFromRows(int rowCount, RowField field)
{
    m_build.reset();
    m_doc.reset();
    auto copy = std::make_unique<TemplateCopy>();
    copy->Bands = m_bands;
    copy->Variables = m_variables;
    copy->UserFunction = UserFunction;
    copy->BeforePrint = BeforePrint;
    copy->BeforeBand = BeforeBand;
    copy->Layout = liveTemplate(*this, copy->Bands, copy->Variables);
    copy->Layout.UserFunction = &copy->UserFunction;
    copy->Layout.BeforePrint = &copy->BeforePrint;
    copy->Layout.BeforeBand = &copy->BeforeBand;
    m_pages = std::make_shared<RowPages>(*this, std::move(copy), std::move(field), rowCount);
    return m_pages;
}

const Document &Report::Prepared() const
{
    static const Document none;
    if (!m_doc && m_pages)
        m_doc = std::make_shared<Document>(WholeDocument(*m_pages));
    return m_doc ? *m_doc : none;
}

// ---- painting ----

namespace {

// A device of 96 dots per inch, on which a font sized in points measures in template units: the
// texts are cut to their cells by these measures on every device, so that a printer or a PDF file
// shows each text as the preview does.
const QPaintDevice *unitDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = int(std::lround(Report::UnitsPerInch / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

// The painter's font in the face of the reports (its own where there is none).
QFont reportFont(const QFont &painterFont)
{
    static const QString family = ChineseFontFamily();
    QFont font = painterFont;
    if (!family.isEmpty())
        font.setFamily(family);
    return font;
}

} // namespace

void PaintPage(QPainter &painter, const Page &page)
{
    // The painter maps template units onto the device; a point size is resolved at the device's own
    // resolution, so it is scaled back by the painter's scale to keep glyphs the size of the template.
    const double fontScale = Report::UnitsPerInch / painter.device()->logicalDpiY();
    // The grounds first, then the frames over them, so that no ground of a cell covers part of a
    // rule and every rule prints in one thickness; the texts last.
    for (const PageItem &item : page.Items)
        if (item.Style.BackColor.alpha() > 0)
            painter.fillRect(item.Rect, item.Style.BackColor);
    painter.setPen(QPen(Qt::black, 0.8));
    painter.setBrush(Qt::NoBrush);
    for (const PageItem &item : page.Items)
        if (item.Style.Frame)
            painter.drawRect(item.Rect);
    for (const PageItem &item : page.Items) {
        QFont font = reportFont(painter.font());
        font.setPointSizeF(item.Style.PointSize);
        font.setBold(item.Style.Bold);
        const QRectF inner = item.Rect.adjusted(2, 0, -2, 0);
        const QString text = QFontMetricsF(font, unitDevice()).elidedText(item.Text, Qt::ElideRight, inner.width());
        font.setPointSizeF(item.Style.PointSize * fontScale);
        painter.setFont(font);
        painter.setPen(item.Style.FontColor);
        painter.drawText(inner, int(item.Style.Align) | Qt::TextSingleLine | Qt::TextDontClip, text);
    }
}

void PrintDocument(PageSource &pages, QPagedPaintDevice &device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), pages.Landscape() ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
    QPainter painter(&device);
    // The template is in units of 1/96 inch; the device at its own resolution.
    const double scale = device.logicalDpiX() / Report::UnitsPerInch;
    painter.scale(scale, scale);
    for (int i = 0; pages.HasPage(i); ++i) {
        if (i > 0)
            device.newPage();
        PaintPage(painter, *pages.PageAt(i));
    }
}

bool PrintDocument(PageSource &pages, QPrinter &printer)
{
    PrintDocument(pages, static_cast<QPagedPaintDevice &>(printer));
    return NamePrintedPdfTexts(printer, reportFont(QFont()));
}

namespace {

// Has Write fill a file beside the target (appending to it, or by its scratch name), renamed over
// the target only when whole: false when it cannot be written, the former file then kept and Error
// saying why.
bool writeBeside(const QString &fileName, QString *error, const std::function<bool(TFileReplacement &file)> &write)
{
    TFileReplacement file(fileName);
    bool written = file.Begin();
    if (written) {
        errno = 0;
        written = write(file);
        if (!written)
            file.Abandon(errno);
    }
    if (written && file.Commit())
        return true;
    if (error)
        *error = file.FailureText();
    return false;
}

} // namespace

bool WritePdf(PageSource &pages, const QString &fileName, QString *error)
{
    return writeBeside(fileName, error, [&pages](TFileReplacement &file) {
        const QString &scratch = file.ScratchName();
        QFile pdf(scratch);
        if (!pdf.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        {
            QPdfWriter writer(&pdf);
            writer.setResolution(300);
            writer.setTitle(pages.Title());
            PrintDocument(pages, writer); // page by page; the document is ended when its painter goes
        }
        if (!pdf.flush() || pdf.error() != QFileDevice::NoError)
            return false;
        pdf.close();
        // Its texts read back, and are found, as the characters the report shows.
        return NamePdfTexts(scratch, reportFont(QFont()));
    });
}

bool WritePdf(const Document &doc, const QString &fileName, QString *error)
{
    return WritePdf(*DocumentPages(borrowed(doc)), fileName, error);
}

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
