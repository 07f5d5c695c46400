#include "controls/GridColors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QTableView>
#include <QTextLayout>
#include <QTreeView>

#include "controls/ControlUtils.h"

namespace {

// The style's margin left and right of a cell's text.
int TextMargin(const QStyle &style, const QWidget *widget)
{
    return style.pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
}

void colorHeader(QHeaderView *header, const QColor &color)
{
    if (!header)
        return;
    QPalette pal = header->palette();
    pal.setColor(QPalette::Button, color);
    pal.setColor(QPalette::Window, color);
    header->setPalette(pal);
}

// The cell's text laid out as the style lays out a text of one line that fits its cell: the line as
// wide as the cell less the margins, aligned in it, the line's box aligned in the cell's height;
// false, with nothing to draw, where the style does more (a text of several lines or one it cuts,
// a check or an icon beside it, a text rect of its own, style sheet rules, an editor's frame).
bool LayOutFittingLine(const QStyleOptionViewItem &opt, const QStyle &style, QTextLayout &layout, QPointF &at)
{
    constexpr auto others = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration
                            | QStyleOptionViewItem::WrapText;
    if (opt.text.isEmpty() || !opt.showDecorationSelected || (opt.features & others)
        || (opt.state & QStyle::State_Editing) || style.inherits("QStyleSheetStyle"))
        return false;
    const int margin = TextMargin(style, opt.widget);
    const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(opt.direction);
    textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
    layout.setText(opt.text);
    layout.setFont(opt.font);
    layout.setTextOption(textOption);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(textRect.width());
    line.setPosition(QPointF(0, 0));
    const bool moreLines = layout.createLine().isValid();
    layout.endLayout();
    if (moreLines || line.naturalTextWidth() > textRect.width())
        return false;
    const QRect box = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment,
                                          layout.boundingRect().size().toSize(), textRect);
    at = QPointF(textRect.x(), box.top());
    return true;
}

// The pen of a cell's text, as the style picks it from the cell's palette.
QColor TextColor(const QStyleOptionViewItem &opt)
{
    QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    return opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
}

} // namespace

void TGridCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.state &= ~QStyle::State_HasFocus;
    // A text too wide for its cell ends in "…": a number is never shown as other digits.
    opt.textElideMode = Qt::ElideRight;
    if (!(opt.state & QStyle::State_Selected))
        painter->fillRect(opt.rect, ToQColor(RowColor(index.row())));
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // A line that fits is laid out once here and drawn as the style draws it; the style itself
    // lays a text out several times over (for each part of the cell's layout, the cut and the
    // drawing), which is most of a grid's paint.
    QTextLayout text;
    QPointF at;
    if (!LayOutFittingLine(opt, *style, text, at)) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    const QColor pen = TextColor(opt);
    opt.text.clear();
    opt.features &= ~QStyleOptionViewItem::HasDisplay;
    // Beside its text, the style draws a cell's selection and its own background; a plain cell has
    // neither (a check or an icon went the style's way above).
    if ((opt.state & QStyle::State_Selected) || opt.backgroundBrush.style() != Qt::NoBrush)
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    painter->save();
    painter->setClipRect(opt.rect);
    painter->setPen(pen);
    text.draw(painter, at);
    painter->restore();
}

void ApplyGridColors(QAbstractItemView *grid, const TGridColors &colors)
{
    auto *delegate = qobject_cast<TGridCellDelegate *>(grid->itemDelegate());
    if (!delegate) {
        delegate = new TGridCellDelegate(grid);
        grid->setItemDelegate(delegate);
    }
    delegate->SetColors(colors);

    QPalette pal = grid->palette();
    pal.setColor(QPalette::Base, ToQColor(colors.BackGround));
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        pal.setColor(group, QPalette::Highlight, ToQColor(colors.HighLight));
    grid->setPalette(pal);
    grid->setAlternatingRowColors(false);
    grid->setFrameShape(QFrame::Box);
    grid->setFrameShadow(QFrame::Plain);

    if (auto *table = qobject_cast<QTableView *>(grid)) {
        colorHeader(table->horizontalHeader(), ToQColor(colors.Header));
        colorHeader(table->verticalHeader(), ToQColor(colors.Header));
    } else if (auto *tree = qobject_cast<QTreeView *>(grid)) {
        colorHeader(tree->header(), ToQColor(colors.Header));
    }
    grid->viewport()->update();
}
