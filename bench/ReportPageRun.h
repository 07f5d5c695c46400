#pragma once
// A report page opened for a benchmark as the report centre opens it:
// made, given a date range, shown and built ("刷新"), then its preview painted into an image, so that
// the pages in view are laid out and painted as on a screen. The programs that use it link the
// report pages (tb_reports).

#include <QAbstractScrollArea>
#include <QDate>
#include <QImage>
#include <QPainter>
#include <memory>

#include "reports/ReportForm.h"
#include "reports/ReportPreview.h"

// What the preview shows now, painted into the image: the viewport rendered (its paint events run).
// An image of the viewport's size is painted over, as a window paints over its backing store; any
// other is made anew.
inline void PaintReportPreview(TReportFormFm &page, QImage &image)
{
    QWidget *viewport = page.ReportView->View()->viewport();
    if (image.size() != viewport->size() || image.format() != QImage::Format_RGB32)
        image = QImage(viewport->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    viewport->render(&image);
}
inline QImage PaintReportPreview(TReportFormFm &page)
{
    QImage image;
    PaintReportPreview(page, image);
    return image;
}

// Whether a painted preview shows a page: some pixels are neither the ground's grey nor white.
inline bool PreviewShowsText(const QImage &image)
{
    const QRgb grey = QColor(Qt::gray).rgb();
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QRgb pixel = image.pixel(x, y);
            if (pixel != grey && pixel != qRgb(255, 255, 255) && qGray(pixel) < 100)
                return true;
        }
    return false;
}

// Opens the page over Begin..End (a custom range), 1000 by 700 pixels, builds it and paints its
// preview. The page is the caller's.
template <typename Page>
std::unique_ptr<Page> OpenPaintedReportPage(const QDate &begin, const QDate &end, QImage *painted = nullptr)
{
    auto page = std::make_unique<Page>();
    page->Options.DateSectIndex = 11;
    page->Options.BeginDate = begin;
    page->Options.EndDate = end;
    page->resize(1000, 700);
    page->show();
    page->RefreshData();
    const QImage image = PaintReportPreview(*page);
    if (painted)
        *painted = image;
    return page;
}
