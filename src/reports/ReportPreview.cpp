#include "reports/ReportPreview.h"

#include <QGraphicsItem>
#include <QGraphicsView>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QVBoxLayout>
#include <QScopeGuard>
#include <cmath>

TReportPreview::TReportPreview(QWidget *parent)
    : QWidget(parent)
    , m_printer(std::make_unique<QPrinter>(QPrinter::ScreenResolution))
{
    m_printer->setOutputFormat(QPrinter::PdfFormat); // the preview never reaches a real printer
    m_view = new QPrintPreviewWidget(m_printer.get(), this);
    m_view->setObjectName(QStringLiteral("ReportView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(m_view, &QPrintPreviewWidget::paintRequested, this, &TReportPreview::Paint);
}

TReportPreview::~TReportPreview() = default;

void TReportPreview::Paint(QPrinter *printer)
{
    if (!m_doc.IsEmpty())
        rpt::PrintDocument(m_doc, *printer);
}

void TReportPreview::SetDocument(const rpt::Document &doc)
{
    m_doc = doc;
    m_view->updatePreview();
    SetCurrentPage(1);
}

void TReportPreview::Clear()
{
    SetDocument(rpt::Document());
}

int TReportPreview::CurrentPage() const
{
    return m_doc.IsEmpty() ? 0 : m_view->currentPage();
}

void TReportPreview::SetCurrentPage(int page)
{
    if (page >= 1 && page <= PageCount()) {
        m_view->setCurrentPage(page);
        ShowPageTop();
    }
}

void TReportPreview::ShowPageTop()
{
    // The preview centres the current page; a report is read from the top of its page.
    auto *view = m_view->findChild<QGraphicsView *>();
    if (!view)
        return;
    const QGraphicsItem *item = view->itemAt(view->viewport()->rect().center());
    if (!item)
        return;
    const QRectF page = item->sceneBoundingRect();
    const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
    view->centerOn(page.center().x(), page.top() - 8 + shown.height() / 2);
}

void TReportPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (PageCount() > 0)
        ShowPageTop();
}

void TReportPreview::SetZoom(int percent)
{
    m_mode = Mode::Zoom;
    m_view->setViewMode(QPrintPreviewWidget::SinglePageView);
    m_view->setZoomMode(QPrintPreviewWidget::CustomZoom);
    const int page = CurrentPage();
    m_view->setZoomFactor(percent / 100.0);
    SetCurrentPage(page); // the page shows from its top
}

int TReportPreview::Zoom() const
{
    return int(std::lround(m_view->zoomFactor() * 100));
}

void TReportPreview::SetMode(Mode mode)
{
    m_mode = mode;
    const int page = CurrentPage();
    const auto keepPage = qScopeGuard([this, page] { SetCurrentPage(page); });
    switch (mode) {
    case Mode::Zoom: break;
    case Mode::PageWidth:
        m_view->setViewMode(QPrintPreviewWidget::SinglePageView);
        m_view->fitToWidth();
        break;
    case Mode::OnePage:
        m_view->setViewMode(QPrintPreviewWidget::SinglePageView);
        m_view->fitInView();
        break;
    case Mode::TwoPages:
        m_view->setViewMode(QPrintPreviewWidget::FacingPagesView);
        m_view->fitInView();
        break;
    }
}
