#include "reports/ReportPreview.h"

#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QVBoxLayout>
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
    if (page >= 1 && page <= PageCount())
        m_view->setCurrentPage(page);
}

void TReportPreview::SetZoom(int percent)
{
    m_mode = Mode::Zoom;
    m_view->setViewMode(QPrintPreviewWidget::SinglePageView);
    m_view->setZoomMode(QPrintPreviewWidget::CustomZoom);
    m_view->setZoomFactor(percent / 100.0);
}

int TReportPreview::Zoom() const
{
    return int(std::lround(m_view->zoomFactor() * 100));
}

void TReportPreview::SetMode(Mode mode)
{
    m_mode = mode;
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
