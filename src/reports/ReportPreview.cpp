#include "reports/ReportPreview.h"

#include <QAbstractScrollArea>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Pages found per idle step of the preview, in milliseconds.
constexpr int FindingStepMs = 15;
// How far above its page a page shown from its top begins, in template units.
constexpr double AbovePage = 8;

} // namespace

// The pages on a grey ground, each in a slot of its size and a border of a 25th of its longer
// side; only the pages in view are laid out and painted.
class TReportPageView : public QAbstractScrollArea
{
public:
    enum class Fit { None, Width, Whole };

    explicit TReportPageView(QWidget *parent) : QAbstractScrollArea(parent)
    {
        setObjectName(QStringLiteral("ReportView"));
        viewport()->setAutoFillBackground(false);
        viewport()->setCursor(Qt::OpenHandCursor);
    }

    std::shared_ptr<rpt::PageSource> Pages;
    int Columns = 1; // two: pages side by side, the first on the right
    Fit FitMode = Fit::None;
    double ZoomFactor = 1; // of the page's real size
    int Current = 0;       // from 1; 0 without pages

    void Reset()
    {
        Current = Pages && Pages->HasPage(0) ? 1 : 0;
        Relayout();
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(0);
        viewport()->update();
    }

    // Fits the zoom to the mode, the scroll bars to the pages known.
    void Relayout()
    {
        ApplyFit();
        UpdateBars();
        viewport()->update();
    }

    // Shows a page from its top, centred across.
    void ShowPage(int page)
    {
        Current = page;
        const QRectF slot = SlotRect(page - 1);
        const double scale = Scale();
        horizontalScrollBar()->setValue(int(std::lround(slot.center().x() * scale - viewport()->width() / 2.0)));
        verticalScrollBar()->setValue(int(std::lround((slot.top() - AbovePage) * scale)));
        Current = page; // the page asked for, even where the bars could not bring it to the top
    }

    // The pages further on became known.
    void PagesFound()
    {
        UpdateBars();
        viewport()->update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(viewport());
        painter.fillRect(event->rect(), Qt::gray);
        if (!Pages)
            return;
        const auto [first, last] = PagesInView();
        const double scale = Scale();
        const QPointF origin = Origin();
        const QSizeF paper = Pages->PageSize();
        for (int index = first; index <= last && index < Pages->PagesKnown(); ++index) {
            const QRectF slot = SlotRect(index);
            const QPointF at = origin + (slot.topLeft() + QPointF(Border(), Border())) * scale;
            const QRectF sheet(at, paper * scale);
            if (!sheet.intersects(QRectF(event->rect())))
                continue;
            PaintShadow(painter, sheet);
            painter.fillRect(sheet, Qt::white);
            painter.save();
            painter.setClipRect(sheet);
            painter.translate(at);
            painter.scale(scale, scale);
            rpt::PaintPage(painter, *Pages->PageAt(index));
            painter.restore();
            painter.setPen(QPen(Qt::black, 0));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(sheet);
        }
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        Relayout();
        if (Current > 0)
            ShowPage(Current);
    }

    // The pages are dragged with the mouse, as a hand moves paper.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return QAbstractScrollArea::mousePressEvent(event);
        m_dragFrom = event->position().toPoint();
        viewport()->setCursor(Qt::ClosedHandCursor);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!(event->buttons() & Qt::LeftButton))
            return QAbstractScrollArea::mouseMoveEvent(event);
        const QPoint at = event->position().toPoint();
        const QPoint moved = at - m_dragFrom;
        m_dragFrom = at;
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - moved.x());
        verticalScrollBar()->setValue(verticalScrollBar()->value() - moved.y());
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        viewport()->setCursor(Qt::OpenHandCursor);
        QAbstractScrollArea::mouseReleaseEvent(event);
    }

    void scrollContentsBy(int, int) override
    {
        FindPagesInView();
        UpdateCurrent();
        viewport()->update();
    }

private:
    double Border() const
    {
        const QSizeF paper = Pages ? Pages->PageSize() : QSizeF();
        return std::max(paper.width(), paper.height()) / 25;
    }
    QSizeF Slot() const
    {
        const QSizeF paper = Pages ? Pages->PageSize() : QSizeF();
        return paper + QSizeF(2 * Border(), 2 * Border());
    }
    // Device pixels per template unit.
    double Scale() const { return ZoomFactor * logicalDpiX() / rpt::Report::UnitsPerInch; }
    int PlaceOf(int index) const { return Columns == 2 ? index + 1 : index; }

    QRectF SlotRect(int index) const
    {
        const int place = PlaceOf(index);
        const QSizeF slot = Slot();
        return QRectF(QPointF(place % Columns * slot.width(), place / Columns * slot.height()), slot);
    }

    int RowsKnown() const
    {
        const int known = Pages ? Pages->PagesKnown() : 0;
        return known == 0 ? 0 : PlaceOf(known - 1) / Columns + 1;
    }

    QSizeF SceneSize() const // in pixels
    {
        const QSizeF slot = Slot();
        return QSizeF(Columns * slot.width(), RowsKnown() * slot.height()) * Scale();
    }

    // Where the scene's top left lies in the viewport: centred while it is smaller.
    QPointF Origin() const
    {
        const QSizeF scene = SceneSize();
        const double x = std::max(0.0, (viewport()->width() - scene.width()) / 2) - horizontalScrollBar()->value();
        const double y = std::max(0.0, (viewport()->height() - scene.height()) / 2) - verticalScrollBar()->value();
        return QPointF(x, y);
    }

    // The first and last page (from 0) whose rows are in view.
    std::pair<int, int> PagesInView() const
    {
        const double rowHeight = Slot().height() * Scale();
        if (rowHeight <= 0)
            return {0, -1};
        const double top = -Origin().y();
        const int firstRow = std::max(0, int(std::floor(top / rowHeight)));
        const int lastRow = std::max(firstRow, int(std::floor((top + viewport()->height()) / rowHeight)));
        const int offset = Columns == 2 ? 1 : 0;
        return {std::max(0, firstRow * Columns - offset), (lastRow + 1) * Columns - 1 - offset};
    }

    // The pages in view and one row beyond are found, so that scrolling can go on.
    void FindPagesInView()
    {
        if (!Pages || Pages->Complete())
            return;
        const int known = Pages->PagesKnown();
        Pages->Paginate(PagesInView().second + 1 + 2 * Columns);
        if (Pages->PagesKnown() != known)
            UpdateBars();
    }

    void ApplyFit()
    {
        if (FitMode == Fit::None || !Pages)
            return;
        const QSizeF target(Slot().width() * Columns, Slot().height());
        const double unitsToPixels = logicalDpiX() / rpt::Report::UnitsPerInch;
        // A whole page keeps a margin of two pixels around it, as a fitted view does.
        const double across = FitMode == Fit::Width ? viewport()->width() : viewport()->width() - 4.0;
        double scale = across / target.width();
        if (FitMode == Fit::Whole)
            scale = std::min(scale, (viewport()->height() - 4.0) / target.height());
        ZoomFactor = std::max(scale, 0.01) / unitsToPixels;
    }

    void UpdateBars()
    {
        const QSizeF scene = SceneSize();
        QScrollBar *h = horizontalScrollBar();
        QScrollBar *v = verticalScrollBar();
        h->setRange(0, std::max(0, int(std::ceil(scene.width())) - viewport()->width()));
        h->setPageStep(viewport()->width());
        h->setSingleStep(20);
        v->setRange(0, std::max(0, int(std::ceil(scene.height())) - viewport()->height()));
        // A whole page in view steps a page at a time.
        const int pageStep = FitMode == Fit::Whole ? int(std::lround(Slot().height() * Scale())) : viewport()->height();
        v->setPageStep(std::max(1, pageStep));
        v->setSingleStep(FitMode == Fit::Whole ? std::max(1, pageStep) : 20);
    }

    // The current page: the one with the most of it in view (the lower number on a tie).
    void UpdateCurrent()
    {
        if (!Pages || Current == 0)
            return;
        const auto [first, last] = PagesInView();
        const QRectF view(QPointF(0, 0), QSizeF(viewport()->size()));
        const double scale = Scale();
        double most = 0;
        int page = Current;
        for (int index = first; index <= last && index < Pages->PagesKnown(); ++index) {
            const QRectF slot = SlotRect(index);
            const QRectF shown = QRectF(Origin() + slot.topLeft() * scale, slot.size() * scale) & view;
            const double area = shown.width() * shown.height();
            if (area > most || (area == most && area > 0 && index + 1 < page)) {
                most = area;
                page = index + 1;
            }
        }
        Current = page;
    }

    QPoint m_dragFrom;

    static void PaintShadow(QPainter &painter, const QRectF &sheet)
    {
        const double width = sheet.width() / 100;
        const QRectF right(sheet.topRight() + QPointF(0, width), sheet.bottomRight() + QPointF(width, 0));
        QLinearGradient across(right.topLeft(), right.topRight());
        across.setColorAt(0, QColor(0, 0, 0, 255));
        across.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillRect(right, across);
        const QRectF below(sheet.bottomLeft() + QPointF(width, 0), sheet.bottomRight() + QPointF(0, width));
        QLinearGradient down(below.topLeft(), below.bottomLeft());
        down.setColorAt(0, QColor(0, 0, 0, 255));
        down.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillRect(below, down);
    }
};

TReportPreview::TReportPreview(QWidget *parent)
    : QWidget(parent)
{
    m_view = new TReportPageView(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_finder = new QTimer(this);
    m_finder->setInterval(0);
    connect(m_finder, &QTimer::timeout, this, &TReportPreview::FindMorePages);
}

TReportPreview::~TReportPreview() = default;

QAbstractScrollArea *TReportPreview::View() const
{
    return m_view;
}

void TReportPreview::SetPages(std::shared_ptr<rpt::PageSource> pages)
{
    m_pages = std::move(pages);
    m_whole.reset();
    m_view->Pages = m_pages;
    m_view->Reset();
    if (m_pages && !m_pages->Complete())
        m_finder->start();
    else
        m_finder->stop();
    SetCurrentPage(1);
}

void TReportPreview::SetDocument(const rpt::Document &doc)
{
    SetPages(rpt::DocumentPages(std::make_shared<const rpt::Document>(doc)));
}

void TReportPreview::Clear()
{
    SetPages(nullptr);
}

const rpt::Document &TReportPreview::Document() const
{
    static const rpt::Document none;
    if (!m_pages)
        return none;
    if (const rpt::Document *whole = m_pages->Whole())
        return *whole;
    if (!m_whole)
        m_whole = std::make_unique<rpt::Document>(rpt::WholeDocument(*m_pages));
    return *m_whole;
}

void TReportPreview::FindMorePages()
{
    if (m_pages)
        m_pages->Paginate(std::numeric_limits<int>::max(), FindingStepMs);
    m_view->PagesFound();
    if (!m_pages || m_pages->Complete())
        m_finder->stop();
}

int TReportPreview::PageCount() const
{
    if (!m_pages)
        return 0;
    const int count = m_pages->PageCount();
    m_view->PagesFound();
    return count;
}

bool TReportPreview::HasPage(int page) const
{
    if (!m_pages || !m_pages->HasPage(page - 1))
        return false;
    m_view->PagesFound();
    return true;
}

int TReportPreview::CurrentPage() const
{
    return m_pages ? m_view->Current : 0;
}

void TReportPreview::SetCurrentPage(int page)
{
    if (page >= 1 && HasPage(page))
        m_view->ShowPage(page);
}

void TReportPreview::SetZoom(int percent)
{
    m_mode = Mode::Zoom;
    const int page = CurrentPage();
    m_view->Columns = 1;
    m_view->FitMode = TReportPageView::Fit::None;
    m_view->ZoomFactor = percent / 100.0;
    m_view->Relayout();
    SetCurrentPage(page); // the page shows from its top
}

int TReportPreview::Zoom() const
{
    return int(std::lround(m_view->ZoomFactor * 100));
}

void TReportPreview::SetMode(Mode mode)
{
    m_mode = mode;
    const int page = CurrentPage();
    switch (mode) {
    case Mode::Zoom: break;
    case Mode::PageWidth:
        m_view->Columns = 1;
        m_view->FitMode = TReportPageView::Fit::Width;
        break;
    case Mode::OnePage:
        m_view->Columns = 1;
        m_view->FitMode = TReportPageView::Fit::Whole;
        break;
    case Mode::TwoPages:
        m_view->Columns = 2;
        m_view->FitMode = TReportPageView::Fit::Whole;
        break;
    }
    m_view->Relayout();
    SetCurrentPage(page);
}
