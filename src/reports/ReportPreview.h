#pragma once
// The preview of a prepared report: its pages one below the other (or two side by side, the first
// on the right as in a book) on a grey ground, each painted when it comes into view, with zoom in
// percent of the page's real size, page width, one page and two pages, and page navigation (pages
// counted from 1; 0 when there are none). A report laid out page by page shows its first pages at
// once: the pages further on are found while the preview is idle or when the user goes there.

#include <QWidget>
#include <memory>

#include "reports/ReportEngine.h"

class QAbstractScrollArea;
class QTimer;
class TReportPageView;

class TReportPreview : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { Zoom, PageWidth, OnePage, TwoPages };

    explicit TReportPreview(QWidget *parent = nullptr);
    ~TReportPreview() override;

    void SetPages(std::shared_ptr<rpt::PageSource> pages);
    void SetDocument(const rpt::Document &doc);
    // The pages shown (none while cleared), for printing and export.
    std::shared_ptr<rpt::PageSource> Pages() const { return m_pages; }
    // Every page shown, laid out whole (kept until the pages change).
    const rpt::Document &Document() const;
    // Drops the prepared pages.
    void Clear();

    // Every page (the pages further on are found first).
    int PageCount() const;
    // Whether the report has that page (from 1), finding it when needed.
    bool HasPage(int page) const;
    int CurrentPage() const;
    void SetCurrentPage(int page);
    void Next() { SetCurrentPage(CurrentPage() + 1); }
    void Prior() { SetCurrentPage(CurrentPage() - 1); }

    // Zoom in percent of the page's real size.
    void SetZoom(int percent);
    int Zoom() const;
    void SetMode(Mode mode);
    Mode CurrentMode() const { return m_mode; }

    QAbstractScrollArea *View() const;

private:
    void FindMorePages();

    std::shared_ptr<rpt::PageSource> m_pages;
    mutable std::unique_ptr<rpt::Document> m_whole;
    TReportPageView *m_view;
    QTimer *m_finder;
    Mode m_mode = Mode::Zoom;
};
