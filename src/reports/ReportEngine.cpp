#include "reports/ReportEngine.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <map>
#include <xlsxwriter.h>

#include "store/Clock.h"
#include "store/GbkText.h"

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

void PaintPage(QPainter &painter, const Page &page)
{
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
        painter.setFont(font);
        painter.setPen(item.Style.FontColor);
        const QRectF inner = item.Rect.adjusted(2, 0, -2, 0);
        const QString text = painter.fontMetrics().elidedText(item.Text, Qt::ElideRight, int(inner.width()));
        painter.drawText(inner, int(item.Style.Align) | Qt::TextSingleLine, text);
    }
}

void PrintDocument(const Document &doc, QPagedPaintDevice &device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), doc.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
    QPainter painter(&device);
    // Fonts are sized in points; the template in units of 1/96 inch.
    const double scale = device.logicalDpiX() / Report::UnitsPerInch;
    painter.scale(scale, scale);
    for (size_t i = 0; i < doc.Pages.size(); ++i) {
        if (i > 0)
            device.newPage();
        PaintPage(painter, doc.Pages[i]);
    }
}

bool WritePdf(const Document &doc, const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QPdfWriter writer(&file);
    writer.setResolution(300);
    writer.setTitle(doc.Title);
    PrintDocument(doc, writer);
    return true;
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

QString cellHtml(const PageItem &item)
{
    QString style = QStringLiteral("color:%1").arg(colorText(item.Style.FontColor));
    if (item.Style.BackColor.alpha() > 0)
        style += QStringLiteral(";background:%1").arg(colorText(item.Style.BackColor));
    if (item.Style.Bold)
        style += QLatin1String(";font-weight:bold");
    QString align;
    if (item.Style.Align & Qt::AlignRight)
        align = QStringLiteral(" align=\"right\"");
    else if (item.Style.Align & Qt::AlignHCenter)
        align = QStringLiteral(" align=\"center\"");
    return QStringLiteral("<TD%1 style=\"%2\">%3</TD>").arg(align, style, HtmlEscape(item.Text));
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

namespace {

QString plainCell(QString text)
{
    for (QChar &ch : text)
        if (ch == QLatin1Char('\t') || ch == QLatin1Char('\n') || ch == QLatin1Char('\r'))
            ch = QLatin1Char(' ');
    return text;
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

bool ExportWorkbook(const Document &doc, const QString &fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    lxw_workbook *book = workbook_new(path.constData());
    if (!book)
        return false;
    QString sheetName = doc.Title.left(31);
    for (const char bad : {'[', ']', ':', '*', '?', '/', '\\'})
        sheetName.replace(QLatin1Char(bad), QLatin1Char('_'));
    const QByteArray name = (sheetName.isEmpty() ? QStringLiteral("Sheet1") : sheetName).toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(book, name.constData());
    if (!sheet)
        sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_row_t r = 0;
    for (const auto &row : DocumentRows(doc)) {
        lxw_col_t c = 0;
        for (const PageItem *item : row) {
            const QByteArray text = item->Text.toUtf8();
            worksheet_write_string(sheet, r, c++, text.constData(), item->Style.Bold ? bold : nullptr);
        }
        ++r;
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

bool ExportToFile(const Document &doc, const QString &fileName)
{
    const QString lower = fileName.toLower();
    if (lower.endsWith(QLatin1String(".xlsx")))
        return ExportWorkbook(doc, fileName);
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = lower.endsWith(QLatin1String(".txt")) ? ExportText(doc) : ExportHtmlTable(doc);
    return file.write(bytes) == bytes.size();
}

} // namespace rpt
