/*
 * Shows a scrolling list of bars on two levels, with one bar selected and one under the mouse, and
 * reports clicks through OnChange. The bars lie in one flat vector in display order, and the
 * selected, remembered and hovered bars are indexes into it, so inserting and erasing must keep
 * them in step. Whatever alters the number or height of the items ends in Changed, which renews
 * the scroll range. Painting and hit tests both walk the item heights from the scroll offset. A
 * click selects its bar at once, and the handler may cancel it, which brings back the remembered
 * bar.
 */
#include "controls/ViewBarList.h"

#include <QKeyEvent>
#include <algorithm>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include "controls/ControlUtils.h"
#include "store/GbkText.h"

namespace {

// The indent becomes part of a child's stored text, so it counts when the text is measured or cut.
const QString ChildIndent = QStringLiteral("  ");
// The font heights of 9 and 7 points on the 96-dpi screens the layouts were made for.
constexpr int WideFontPixels = 12;
// 7 points are 7 * 96 / 72 = 9.33 pixels, taken as 9.
constexpr int NarrowFontPixels = 9;

} // namespace

TViewBarList::TViewBarList(QWidget *parent)
    : QAbstractScrollArea(parent), m_bigFont(ProgramFont(true)), m_smallFont(ProgramFont(false))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, moves arrive only while a button is held, and mouseMoveEvent ignores
    // those, so no bar would ever light up.
    viewport()->setMouseTracking(true);
    resize(180, 300);
    FitFonts();
}

// --- Bars --------------------------------------------------------------------------------------

void TViewBarList::AddBar(int parentNo, int barNo, const QString &caption, int innerNum, const QString &classType)
{
    // SelectBarOf puts its argument in upper case too, which makes the lookup by class type
    // independent of case.
    Item item{caption, TBarNode{parentNo, classType.toUpper(), innerNum, barNo}};
    qsizetype at = qsizetype(m_items.size());
    if (parentNo != -1) {
        const auto parent = std::find_if(m_items.begin(), m_items.end(),
                                         [&](const Item &i) { return i.Node.BarNo == parentNo; });
        // An unknown parent number adds nothing and leaves the selection alone.
        if (parent == m_items.end())
            return;
        // A child goes behind the run of entries that already have this parent. With the parent at
        // 2 and children at 3 and 4, the new one lands at 5.
        at = parent - m_items.begin() + 1;
        while (at < qsizetype(m_items.size()) && m_items[size_t(at)].Node.ParentNo == parentNo)
            ++at;
        item.Text = ChildIndent + caption;
    }
    m_items.insert(m_items.begin() + at, item);
    // Keeps the hover on the same bar after the shift. The selection needs no such step, as the
    // new bar is selected next, without a call of OnChange.
    if (m_moveIndex >= at)
        ++m_moveIndex;
    Select(int(at));
    Changed();
}

void TViewBarList::RemoveBar(int barNo, int innerNum, bool anyInner)
{
    // Bars numbered 10 or less cannot be removed one by one; ClearBars does take them out.
    if (barNo <= 10)
        return;
    const int index = FindBar(barNo, innerNum, anyInner);
    if (index < 0)
        return;
    m_items.erase(m_items.begin() + index);
    if (m_moveIndex == index)
        m_moveIndex = -1;
    else if (m_moveIndex > index)
        --m_moveIndex;
    // Removing entry 2 moves a selection at 5 to 4, while a selection at 2 becomes none. OnChange
    // is not called for either.
    if (m_itemIndex == index)
        m_itemIndex = -1;
    else if (m_itemIndex > index)
        --m_itemIndex;
    m_remembered = m_itemIndex;
    Changed();
}

int TViewBarList::FindBar(int barNo, int innerNum, bool anyInner) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        const TBarNode &node = m_items[i].Node;
        if (node.BarNo == barNo && (anyInner || node.InnerNum == innerNum))
            return int(i);
    }
    return -1;
}

void TViewBarList::SelectBarOf(const QString &classType, int innerNum)
{
    const QString wanted = classType.toUpper();
    for (size_t i = 0; i < m_items.size(); ++i) {
        const TBarNode &node = m_items[i].Node;
        if (node.ClassType == wanted && node.InnerNum == innerNum) {
            if (m_itemIndex != int(i))
                Select(int(i));
            break;
        }
    }
    // Needed even when Select did not run: after a click m_itemIndex is already the clicked bar,
    // and this makes it the remembered one. Without a match the current selection is kept.
    m_remembered = m_itemIndex;
}

void TViewBarList::ClearSelection()
{
    Select(-1);
}

void TViewBarList::ClearBars()
{
    m_items.clear();
    m_itemIndex = m_remembered = m_moveIndex = -1;
    Changed();
}

TBarNode TViewBarList::GetBarNode(int index) const
{
    return index >= 0 && index < Count() ? m_items[size_t(index)].Node : TBarNode{0, QString(), 0, 0};
}

QString TViewBarList::ItemText(int index) const
{
    return index >= 0 && index < Count() ? m_items[size_t(index)].Text : QString();
}

void TViewBarList::SetItemText(int index, const QString &text)
{
    if (index < 0 || index >= Count())
        return;
    // Replaces the whole text, so a child's indent must be in the new text. Going to or from an
    // empty text changes the item's height, hence Changed.
    m_items[size_t(index)].Text = text;
    Changed();
}

void TViewBarList::Select(int index)
{
    // Sets both indexes, so there is nothing left to cancel back to. The index is not checked, and
    // OnChange is not called.
    m_itemIndex = m_remembered = index;
    viewport()->update();
}

// --- Properties --------------------------------------------------------------------------------

void TViewBarList::SetColor(TColor color)
{
    // The bars are painted on the viewport, so that is the widget to repaint, not the scroll area
    // around it.
    StoreAndRepaint(viewport(), m_color, color);
}

void TViewBarList::SetBarPen(TColor color)
{
    StoreAndRepaint(viewport(), m_barPen, color);
}

void TViewBarList::SetBigClsBarFont(const QFont &font)
{
    // The font's own pixel size holds until the next resize, when FitFonts sets it by the list's
    // width.
    m_bigFont = font;
    viewport()->update();
}

void TViewBarList::SetSmallClsBarFont(const QFont &font)
{
    m_smallFont = font;
    viewport()->update();
}

void TViewBarList::SetItemHeight(int height)
{
    if (height > 0 && height != m_itemHeight) {
        m_itemHeight = height;
        Changed();
    }
}

void TViewBarList::SetLock(bool lock)
{
    StoreAndRepaint(viewport(), m_lock, lock);
}

void TViewBarList::SetMoveBarColor(TColor color)
{
    StoreAndRepaint(viewport(), m_moveBarColor, color);
}

void TViewBarList::SetSelBarFontColor(TColor color)
{
    StoreAndRepaint(viewport(), m_selBarFontColor, color);
}

void TViewBarList::SetSelectedBarColor(TColor color)
{
    StoreAndRepaint(viewport(), m_selectedBarColor, color);
}

// --- Geometry ----------------------------------------------------------------------------------

int TViewBarList::ItemHeightOf(int index) const
{
    return m_items[size_t(index)].Text.isEmpty() ? SpacerHeight : m_itemHeight;
}

int TViewBarList::ItemTop(int index) const
{
    // Tops are in viewport coordinates and turn negative for items scrolled out above. At offset
    // 10, with two items of 30 before it, an item starts at 50.
    int top = -verticalScrollBar()->value();
    for (int i = 0; i < index; ++i)
        top += ItemHeightOf(i);
    return top;
}

int TViewBarList::TotalHeight() const
{
    int total = 0;
    for (int i = 0; i < Count(); ++i)
        total += ItemHeightOf(i);
    return total;
}

QRect TViewBarList::ItemRect(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return QRect(0, ItemTop(index), viewport()->width(), ItemHeightOf(index));
}

int TViewBarList::ItemAt(const QPoint &pos) const
{
    int top = -verticalScrollBar()->value();
    for (int i = 0; i < Count(); ++i) {
        const int height = ItemHeightOf(i);
        // The lower edge is left out, so a point on the border belongs to one item only. The x
        // position plays no part.
        if (pos.y() >= top && pos.y() < top + height)
            return i;
        top += height;
    }
    return -1;
}

// The bar inside its item: 3 pixels in at the sides, 1 at top and bottom.
QRect TViewBarList::BarRect(int index) const
{
    return ItemRect(index).adjusted(3, 1, -3, -1);
}

const QFont &TViewBarList::FontOf(int index) const
{
    return IsTopLevel(index) ? m_bigFont : m_smallFont;
}

void TViewBarList::Changed()
{
    // A content of 500 in a viewport of 300 scrolls from 0 to 200; when all items fit, the range
    // is 0 to 0.
    verticalScrollBar()->setRange(0, std::max(0, TotalHeight() - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(m_itemHeight);
    viewport()->update();
}

// --- Texts -------------------------------------------------------------------------------------

TColor TViewBarList::BarPenColor(TColor listColor)
{
    const TColor rgb = ColorToRGB(listColor);
    const int r = (rgb & 0xFF) - 25;
    const int g = ((rgb >> 8) & 0xFF) - 20;
    const int b = ((rgb >> 16) & 0xFF) - 33;
    // One channel below zero turns the whole colour black instead of being clamped alone. White
    // gives 230, 235, 222; a red of 20 gives black.
    if (r < 0 || g < 0 || b < 0)
        return 0;
    return RGBToColor(r, g, b);
}

QString TViewBarList::CutBarText(const QString &text, int charBudget, bool *cut)
{
    // The budget counts double-width characters. With a budget of 2 the limit is 4, so of three
    // characters of width 2 the third is dropped.
    const int limit = 2 * charBudget;
    int bytes = 0;
    qsizetype end = 0;
    // Going by code points keeps surrogate pairs whole, while end counts the UTF-16 units that
    // left() needs.
    for (const char32_t ch : text.toUcs4()) {
        const int width = gbk::charWidth(ch);
        if (bytes + width > limit)
            break;
        bytes += width;
        end += QChar::requiresSurrogates(ch) ? 2 : 1;
    }
    const bool stopped = end < text.size();
    if (cut)
        *cut = stopped;
    QString result = text.left(end);
    // If only the indent fits, no dots are added, yet cut still reports true.
    if (stopped && !result.trimmed().isEmpty())
        result += QStringLiteral("...");
    return result;
}

QRect TViewBarList::TextRect(const QRect &bar) const
{
    return QRect(bar.left() + 8, bar.top() + 1, bar.width() - 8, bar.height());
}

QFont TViewBarList::FittingFont(int index, bool *fits) const
{
    const QString text = ItemText(index);
    const int room = TextRect(BarRect(index)).width();
    *fits = true;
    if (QFontMetrics(FontOf(index)).horizontalAdvance(text) <= room)
        return FontOf(index);
    // Tries the font condensed to 94 and then 88 percent before giving up. If neither fits, the
    // plain font comes back with fits false, and ShownText shortens the text for that font.
    for (const int stretch : {94, 88}) {
        QFont condensed = FontOf(index);
        condensed.setStretch(stretch);
        if (QFontMetrics(condensed).horizontalAdvance(text) <= room)
            return condensed;
    }
    *fits = false;
    return FontOf(index);
}

QFont TViewBarList::ShownFont(int index) const
{
    bool fits = false;
    return width() < NarrowWidth || ItemText(index).isEmpty() ? FontOf(index) : FittingFont(index, &fits);
}

QString TViewBarList::ShownText(int index, bool *cut) const
{
    if (cut)
        *cut = false;
    const QString text = ItemText(index);
    if (text.isEmpty() || width() < NarrowWidth)
        return text;
    bool fits = false;
    FittingFont(index, &fits);
    if (fits)
        return text;
    // In a bar 174 wide with a character of 12 pixels this is 14 - 2 = 12 characters, which leaves
    // 30 pixels for the inset of 8 and the dots.
    const int budget = BarRect(index).width() / QFontMetrics(FontOf(index)).horizontalAdvance(QStringLiteral("人")) - 2;
    return CutBarText(text, budget, cut);
}

// --- Drawing -----------------------------------------------------------------------------------

void TViewBarList::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), ToQColor(m_color));
    // When locked or at most 15 pixels wide, the list shows just its background.
    if (m_lock || width() <= 15)
        return;
    m_barPen = BarPenColor(m_color);
    for (int i = 0; i < Count(); ++i) {
        const QRect rect = ItemRect(i);
        // Items run from top to bottom, so those above the viewport are skipped and the first one
        // below it ends the loop.
        if (rect.bottom() < 0)
            continue;
        if (rect.top() > viewport()->height())
            break;
        DrawItem(painter, i);
    }
}

void TViewBarList::DrawItem(QPainter &painter, int index) const
{
    if (m_items[size_t(index)].Text.isEmpty())
        return; // a spacer
    const bool selected = index == m_itemIndex;
    // The line lies on the item's top row, which BarRect leaves free, so the bar drawn afterwards
    // does not cover it.
    if (!selected && IsTopLevel(index)) {
        const QRect rect = ItemRect(index);
        painter.setPen(ToQColor(m_barPen));
        painter.drawLine(rect.left() + 8, rect.top(), rect.right() - 8, rect.top());
    }
    if (selected)
        DrawBar(painter, BarRect(index), m_selectedBarColor, index, true);
    else if (index == m_moveIndex)
        DrawBar(painter, BarRect(index), m_moveBarColor, index, false);
    else
        DrawBar(painter, BarRect(index), m_color, index, false);
}

void TViewBarList::DrawBar(QPainter &painter, const QRect &rect, TColor background, int index, bool selected) const
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(ToQColor(background));
    // The two extra rows reach the top row of the next item: an item of 30 at 0 is filled from 1
    // to 30. Drawing in list order lets the next item's line come out on top.
    painter.drawRoundedRect(QRect(rect.left(), rect.top(), rect.width() + 1, rect.height() + 2), 2, 2);
    painter.setFont(ShownFont(index));
    painter.setPen(selected ? ToQColor(m_selBarFontColor) : palette().color(QPalette::WindowText));
    painter.drawText(TextRect(rect), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ShownText(index));
}

void TViewBarList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    FitFonts();
    Changed();
}

void TViewBarList::FitFonts()
{
    const int pixels = width() >= NarrowWidth ? WideFontPixels : NarrowFontPixels;
    // Only the size is replaced; family and weight stay as set.
    m_bigFont.setPixelSize(pixels);
    m_smallFont.setPixelSize(pixels);
}

// --- Mouse and keys ----------------------------------------------------------------------------

void TViewBarList::SetHover(int index)
{
    if (index == m_moveIndex)
        return;
    m_moveIndex = index;
    viewport()->update();
}

void TViewBarList::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() != Qt::NoButton)
        return;
    const int index = ItemAt(event->position().toPoint());
    const bool overBar = index >= 0 && !ItemText(index).isEmpty();
    if (!overBar) {
        QToolTip::hideText();
        viewport()->unsetCursor();
        SetHover(-1);
        return;
    }
    viewport()->setCursor(Qt::PointingHandCursor);
    // Staying on the same bar ends here, so the tool tip is not raised again at each move.
    if (index == m_moveIndex)
        return;
    QToolTip::hideText();
    SetHover(index);
    bool cut = false;
    // Called for the cut flag alone; a tip with the full text appears only for a shortened bar.
    ShownText(index, &cut);
    if (cut)
        QToolTip::showText(event->globalPosition().toPoint(), ItemText(index).trimmed(), viewport());
}

void TViewBarList::leaveEvent(QEvent *event)
{
    viewport()->unsetCursor();
    SetHover(-1);
    QAbstractScrollArea::leaveEvent(event);
}

void TViewBarList::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int index = ItemAt(event->position().toPoint());
    // Below the bars or on a spacer the selection stays.
    if (index < 0 || ItemText(index).isEmpty())
        return;
    // The clicked bar is selected before OnChange runs, while m_remembered still holds the former
    // one for a cancel. Clicking the remembered bar again does not call OnChange.
    m_itemIndex = index;
    viewport()->update();
    if (index == m_remembered || !OnChange)
        return;
    // A copy, because the handler may add or remove bars and so move or free the entry.
    const TBarNode node = m_items[size_t(index)].Node;
    bool cancel = false;
    OnChange(this, node.ClassType, node.InnerNum, cancel);
    // The second test covers a handler that shortened the list past the clicked index.
    if (cancel || m_itemIndex >= Count()) {
        m_itemIndex = m_remembered;
        viewport()->update();
    }
}

void TViewBarList::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void TViewBarList::keyPressEvent(QKeyEvent *event)
{
    // Accepting without calling the base class also stops the scroll area's own key scrolling and
    // keeps the key from the parent widget.
    event->accept(); // no keyboard navigation
}
