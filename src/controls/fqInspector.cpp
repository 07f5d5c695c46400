#include "controls/fqInspector.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include "controls/ControlUtils.h"

namespace {

// Captions on the caption colour, in the inspector's own text colour; values as the style draws them.
class CaptionDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() != 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->fillRect(option.rect, ToQColor(TfqInspector::CaptionColor));
        painter->setPen(option.palette.color(QPalette::Text));
        const QRect textRect = option.rect.adjusted(3, 0, -2, 0);
        const QString text = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                           Qt::ElideRight, textRect.width());
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
};

} // namespace

TfqInspector::TfqInspector(QWidget *parent)
    : QTreeWidget(parent)
{
    setColumnCount(2);
    setFrameShape(QFrame::NoFrame);
    setHeaderHidden(true);
    header()->setSectionResizeMode(QHeaderView::Fixed);
    header()->setStretchLastSection(true);
    setRootIsDecorated(false);
    setItemDelegate(new CaptionDelegate(this));
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);
}
