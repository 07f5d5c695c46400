#include "reports/ReportEngine.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <map>

#include "interchange/WorkbookWriter.h"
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

// ---- Report ----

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

QString Report::Substitute(const QString &text) const
{
    QString out;
    int pos = 0;
    while (pos < text.size()) {
        const int open = text.indexOf(QLatin1Char('['), pos);
        const int close = open < 0 ? -1 : text.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0) {
            out += text.mid(pos);
            break;
        }
        out += text.mid(pos, open - pos);
        const QString name = text.mid(open + 1, close - open - 1).trimmed();
        QString value;
        if (name.compare(QLatin1String("PAGE#"), Qt::CaseInsensitive) == 0)
            value = QString::number(CurrentPageNumber());
        else if (name.compare(QLatin1String("DATE"), Qt::CaseInsensitive) == 0)
            value = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
        else if (m_variables.contains(name.toLower()))
            value = m_variables.value(name.toLower());
        else if (!(m_field && m_field(name, value)) && UserFunction)
            UserFunction(name, value);
        out += value;
        pos = close + 1;
    }
    return out;
}

double Report::FooterHeight() const
{
    double height = 0;
    for (const Band &band : m_bands)
        if (band.Kind == BandKind::PageFooter)
            height += band.Height;
    return height;
}

double Report::Bottom() const
{
    return PageSize().height() - Margin - FooterHeight();
}

void Report::EmitKind(BandKind kind)
{
    for (const Band &band : m_bands)
        if (band.Kind == kind)
            Emit(band);
}

void Report::NewPage()
{
    if (!m_doc.Pages.empty()) {
        m_y = Bottom();
        m_inPageFrame = true;
        EmitKind(BandKind::PageFooter);
        m_inPageFrame = false;
    }
    m_doc.Pages.emplace_back();
    m_y = Margin;
    m_inPageFrame = true;
    EmitKind(BandKind::PageHeader);
    if (m_doc.Pages.size() == 1)
        EmitKind(BandKind::ReportTitle);
    EmitKind(BandKind::ColumnHeader);
    m_inPageFrame = false;
}

void Report::Emit(const Band &source)
{
    Band band = source;
    if (BeforeBand)
        BeforeBand(band);
    if (!band.Visible)
        return;
    if (!m_inPageFrame && m_y + band.Height > Bottom())
        NewPage();
    Page &page = m_doc.Pages.back();
    for (Memo memo : band.Memos) {
        if (!memo.Visible)
            continue;
        QString text = Substitute(memo.Text);
        if (BeforePrint)
            BeforePrint(memo, text);
        PageItem item;
        item.MemoName = memo.Name;
        item.Tag = memo.Tag;
        item.Rect = memo.Rect.translated(Margin, m_y);
        item.Text = text;
        item.Style = memo.Style;
        page.Items.push_back(item);
    }
    m_y += band.Height;
}

void Report::Begin()
{
    m_doc = Document();
    m_doc.PageSize = PageSize();
    m_doc.Landscape = m_landscape;
    m_doc.Title = Title;
    m_building = true;
    NewPage();
}

void Report::ShowBand(const QString &name)
{
    if (!m_building)
        Begin();
    if (const Band *band = FindBand(name))
        Emit(*band);
}

const Document &Report::End()
{
    if (!m_building)
        Begin();
    EmitKind(BandKind::ReportSummary);
    m_y = Bottom();
    m_inPageFrame = true;
    EmitKind(BandKind::PageFooter);
    m_inPageFrame = false;
    m_building = false;
    m_field = nullptr;
    return m_doc;
}

const Document &Report::BuildFromRows(int rowCount, const std::function<bool(int, const QString &, QString &)> &field)
{
    Begin();
    bool inGroup = false;
    QString group;
    for (int row = 0; row < rowCount; ++row) {
        m_field = [&field, row](const QString &name, QString &value) { return field(row, name, value); };
        QString condition;
        for (const Band &band : m_bands)
            if (band.Kind == BandKind::GroupHeader)
                condition += Substitute(band.Condition) + QChar(0);
        if (!inGroup || condition != group) {
            if (inGroup) {
                // The footer closes the group with the values of its last row.
                m_field = [&field, row](const QString &name, QString &value) { return field(row - 1, name, value); };
                EmitKind(BandKind::GroupFooter);
                m_field = [&field, row](const QString &name, QString &value) { return field(row, name, value); };
            }
            EmitKind(BandKind::GroupHeader);
            group = condition;
            inGroup = true;
        }
        EmitKind(BandKind::MasterData);
    }
    if (inGroup) {
        m_field = [&field, rowCount](const QString &name, QString &value) { return field(rowCount - 1, name, value); };
        EmitKind(BandKind::GroupFooter);
    }
    m_field = nullptr;
    return End();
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

} // namespace

void PaintPage(QPainter &painter, const Page &page)
{
    // The painter maps template units onto the device; a point size is resolved at the device's own
    // resolution, so it is scaled back by the painter's scale to keep glyphs the size of the template.
    const double fontScale = Report::UnitsPerInch / painter.device()->logicalDpiY();
    for (const PageItem &item : page.Items) {
        if (item.Style.BackColor.alpha() > 0)
            painter.fillRect(item.Rect, item.Style.BackColor);
        if (item.Style.Frame) {
            painter.setPen(QPen(Qt::black, 0.8));
            painter.drawRect(item.Rect);
        }
        QFont font = painter.font();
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

void PrintDocument(const Document &doc, QPagedPaintDevice &device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), doc.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
    QPainter painter(&device);
    // The template is in units of 1/96 inch; the device at its own resolution.
    const double scale = device.logicalDpiX() / Report::UnitsPerInch;
    painter.scale(scale, scale);
    for (size_t i = 0; i < doc.Pages.size(); ++i) {
        if (i > 0)
            device.newPage();
        PaintPage(painter, doc.Pages[i]);
    }
}

namespace {

// Replaces the file by the bytes whole, or keeps the former file and says why.
bool writeWhole(const QString &fileName, const QByteArray &bytes, QString *error)
{
    errno = 0;
    if (WriteFileAtomically(fileName, bytes))
        return true;
    const int cause = errno;
    if (error)
        *error = FileNotWrittenText(fileName, cause);
    return false;
}

} // namespace

bool WritePdf(const Document &doc, const QString &fileName, QString *error)
{
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setResolution(300);
        writer.setTitle(doc.Title);
        PrintDocument(doc, writer); // the document is ended when its painter goes
    }
    return writeWhole(fileName, pdf.data(), error);
}

// ---- exports ----

std::vector<std::vector<const PageItem *>> DocumentRows(const Document &doc)
{
    std::vector<std::vector<const PageItem *>> rows;
    for (const Page &page : doc.Pages) {
        std::map<long, std::vector<const PageItem *>> byTop;
        for (const PageItem &item : page.Items)
            byTop[std::lround(item.Rect.top())].push_back(&item);
        for (auto &[top, items] : byTop) {
            std::stable_sort(items.begin(), items.end(),
                             [](const PageItem *a, const PageItem *b) { return a->Rect.left() < b->Rect.left(); });
            rows.push_back(items);
        }
    }
    return rows;
}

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

QString colorText(const QColor &color)
{
    return color.name(QColor::HexRgb).toUpper();
}

// A cell that a spreadsheet would read as a formula: a text (no number) beginning with =, +, -, @,
// a tab or a carriage return.
bool readsAsFormula(const QString &text)
{
    static const QString leads = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && leads.contains(text.front()) && !IsNumberText(text);
}

QString cellHtml(const PageItem &item)
{
    QString style = QStringLiteral("color:%1").arg(colorText(item.Style.FontColor));
    if (item.Style.BackColor.alpha() > 0)
        style += QStringLiteral(";background:%1").arg(colorText(item.Style.BackColor));
    if (item.Style.Bold)
        style += QLatin1String(";font-weight:bold");
    // A text that would read as a formula is typed as text, for Excel and for LibreOffice.
    const bool asText = readsAsFormula(item.Text);
    if (asText)
        style += QLatin1String(";mso-number-format:'\\@'");
    QString align;
    if (item.Style.Align & Qt::AlignRight)
        align = QStringLiteral(" align=\"right\"");
    else if (item.Style.Align & Qt::AlignHCenter)
        align = QStringLiteral(" align=\"center\"");
    const QString text = asText ? QStringLiteral(" x:str sdnum=\"2052;0;@\"") : QString();
    return QStringLiteral("<TD%1%2 style=\"%3\">%4</TD>").arg(align, text, style, HtmlEscape(item.Text));
}

} // namespace

QByteArray ExportHtmlTable(const Document &doc)
{
    QByteArray out;
    out += "<HTML>\r\n";
    out += "<head><meta http-equiv=Content-Type content=\"text/html; charset=GB2312\">";
    out += "<meta name=ProgId content=Excel.Sheet>";
    out += "<meta name=Generator content=\"Microsoft Excel 9\"></head><Body bgColor=\"#FFFFFF\">\r\n";
    out += "<Table>\r\n";
    for (const auto &row : DocumentRows(doc)) {
        QString line = QStringLiteral("<TR>");
        for (const PageItem *item : row)
            line += cellHtml(*item);
        line += QLatin1String("</TR>\r\n");
        out += gbk::encode(line);
    }
    out += "</Table>\r\n</Body>\r\n</HTML>\r\n";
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

QString sheetNameOf(const QString &title)
{
    QString name = title.left(31);
    for (const char bad : {'[', ']', ':', '*', '?', '/', '\\'})
        name.replace(QLatin1Char(bad), QLatin1Char('_'));
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

} // namespace

QByteArray ExportText(const Document &doc)
{
    QString out;
    for (const auto &row : DocumentRows(doc)) {
        QStringList cells;
        for (const PageItem *item : row)
            cells << plainCell(item->Text);
        out += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return out.toUtf8();
}

bool ExportWorkbook(const Document &doc, const QString &fileName, QString *error)
{
    // Written beside the target and renamed over it only when whole.
    TFileReplacement file(fileName);
    bool written = file.Begin();
    if (written) {
        errno = 0;
        TWorkbookWriter book(file.ScratchName());
        written = book.AddSheet(sheetNameOf(doc.Title), 9, QStringLiteral("yyyy-mm-dd"));
        int r = 0;
        for (const auto &row : DocumentRows(doc)) {
            int c = 0;
            for (const PageItem *item : row)
                written = written && book.Cell(r, c++, workbookCell(*item));
            ++r;
        }
        written = book.Close() && written;
        if (!written)
            file.Abandon(errno);
    }
    if (written && file.Commit())
        return true;
    if (error)
        *error = file.FailureText();
    return false;
}

bool ExportToFile(const Document &doc, const QString &fileName, QString *error)
{
    const QString lower = fileName.toLower();
    if (lower.endsWith(QLatin1String(".xlsx")))
        return ExportWorkbook(doc, fileName, error);
    return writeWhole(fileName, lower.endsWith(QLatin1String(".txt")) ? ExportText(doc) : ExportHtmlTable(doc), error);
}

} // namespace rpt
