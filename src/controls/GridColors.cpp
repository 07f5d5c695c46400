#include "controls/GridColors.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QPainter>
#include <QTableView>
#include <QTreeView>

#include "controls/ControlUtils.h"

void TGridCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    opt.state &= ~QStyle::State_HasFocus;
    // A text too wide for its cell ends in "…": a number is never shown as other digits.
    opt.textElideMode = Qt::ElideRight;
    if (!(opt.state & QStyle::State_Selected))
        painter->fillRect(opt.rect, ToQColor(RowColor(index.row())));
    QStyledItemDelegate::paint(painter, opt, index);
}

namespace {

void colorHeader(QHeaderView *header, const QColor &color)
{
    if (!header)
        return;
    QPalette pal = header->palette();
    pal.setColor(QPalette::Button, color);
    pal.setColor(QPalette::Window, color);
    header->setPalette(pal);
}

} // namespace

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
