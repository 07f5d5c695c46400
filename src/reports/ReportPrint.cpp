// The report engine's painting: pages painted onto the preview, a printer or a PDF file, in the
// reports' face.
#include "reports/ReportEngine.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <cmath>

#include "controls/PdfTextNames.h"
#include "reports/ReportEngineParts.h"
#include "shell/platform/FontSubstitution.h"
#include "store/platform/AtomicFile.h"

namespace rpt {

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

} // namespace rpt
