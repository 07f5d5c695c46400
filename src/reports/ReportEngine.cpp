// The report engine's page model and page sources, the laying of bands onto pages, and the report's
// builds (whole, or page by page from rows).
#include "reports/ReportEngine.h"

#include <QElapsedTimer>
#include <algorithm>
#include <limits>

#include "store/Clock.h"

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
    const std::deque<Band> *Bands = nullptr;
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
        const std::deque<Band> &bands = *m_t.Bands;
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
    std::deque<Band> Bands;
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

LayoutTemplate liveTemplate(const Report &report, const std::deque<Band> &bands, const QHash<QString, QString> &variables)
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

} // namespace rpt
