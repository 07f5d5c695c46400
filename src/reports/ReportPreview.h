#pragma once
// The preview of a prepared report: its pages through QPrintPreviewWidget, with zoom in percent,
// page width, one page and two pages side by side, and page navigation (pages counted from 1; 0
// when there are none).

#include <QWidget>

#include "reports/ReportEngine.h"

class QPrinter;
class QPrintPreviewWidget;

class TReportPreview : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { Zoom, PageWidth, OnePage, TwoPages };

    explicit TReportPreview(QWidget *parent = nullptr);
    ~TReportPreview() override;

    void SetDocument(const rpt::Document &doc);
    const rpt::Document &Document() const { return m_doc; }
    // Drops the prepared pages.
    void Clear();

    int PageCount() const { return int(m_doc.Pages.size()); }
    int CurrentPage() const;
    void SetCurrentPage(int page);
    void Next() { SetCurrentPage(CurrentPage() + 1); }
    void Prior() { SetCurrentPage(CurrentPage() - 1); }

    // Zoom in percent of the page's real size.
    void SetZoom(int percent);
    int Zoom() const;
    void SetMode(Mode mode);
    Mode CurrentMode() const { return m_mode; }

    QPrintPreviewWidget *View() const { return m_view; }
    QPrinter &Printer() { return *m_printer; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Paint(QPrinter *printer);
    void ShowPageTop();

    rpt::Document m_doc;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget *m_view;
    Mode m_mode = Mode::Zoom;
};
