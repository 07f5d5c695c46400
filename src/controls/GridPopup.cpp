/*
 * Shows a pop-up list in which the user switches a grid's columns on and off. FillColumnList
 * builds a row for each listed column and sizes the window; a left click reaches ToggleRow through
 * the event filter and changes the grid at once, so there is nothing to apply or undo on closing.
 * Each row carries its grid column and its tag, because rows and columns need not line up.
 * ShowColumnChooser places the window and blocks until it is hidden.
 */
#include "controls/GridPopup.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include "controls/ControlUtils.h"
#include "controls/LBBrowseGrid.h"

namespace {

enum { ColField, ColVisible, Cancheck };
// Blue is the high byte and red the low one: 244 × 65536 + 181 × 256 + 11 = 16037131.
constexpr TColor TitleStripColor = 16037131; // red 11, green 181, blue 244
constexpr int ColumnRole = Qt::UserRole + 1;

QLabel *titleLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(pal);
    return label;
}

QString checkValue(Qt::CheckState state)
{
    switch (state) {
    case Qt::Checked:
        return QStringLiteral("True");
    case Qt::PartiallyChecked:
        return QStringLiteral("NotCheck");
    default:
        return QStringLiteral("False");
    }
}

// The "显示" column shows its check box only: the check value stays in the row, unpainted.
class CheckOnlyDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base call copies the check value in as text, so the clearing must come after it.
        QStyledItemDelegate::initStyleOption(option, index);
        option->text.clear();
        option->features &= ~QStyleOptionViewItem::HasDisplay;
    }
};

} // namespace

TCustColumnFm::TCustColumnFm(TLBBrowseGrid *grid, QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), m_grid(grid)
{
    // ShowColumnChooser keeps the chooser on the stack, so closing must only hide it; deleting it
    // there would destroy it twice.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);

    RzPanel2 = new QWidget(this);
    RzPanel2->setFixedHeight(16);
    RzPanel2->setAutoFillBackground(true);
    QPalette pal = RzPanel2->palette();
    pal.setColor(QPalette::Window, ToQColor(TitleStripColor));
    RzPanel2->setPalette(pal);
    auto *strip = new QHBoxLayout(RzPanel2);
    strip->setContentsMargins(4, 0, 4, 0);
    strip->addWidget(titleLabel(QStringLiteral("栏  目"), RzPanel2));
    strip->addStretch();
    strip->addWidget(titleLabel(QStringLiteral("显示"), RzPanel2));
    RzPanel2->installEventFilter(this);
    outer->addWidget(RzPanel2);

    DtlCustColumn = new QTreeWidget(this);
    DtlCustColumn->setColumnCount(3);
    DtlCustColumn->setHeaderLabels({QStringLiteral("栏 目"), QStringLiteral("显示"), QString()});
    DtlCustColumn->setHeaderHidden(true);
    DtlCustColumn->setRootIsDecorated(false);
    DtlCustColumn->setFrameShape(QFrame::NoFrame);
    DtlCustColumn->setSelectionBehavior(QAbstractItemView::SelectRows);
    DtlCustColumn->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DtlCustColumn->setColumnWidth(ColField, 96);
    DtlCustColumn->setColumnWidth(ColVisible, 40);
    DtlCustColumn->setColumnHidden(Cancheck, true);
    DtlCustColumn->setItemDelegateForColumn(ColVisible, new CheckOnlyDelegate(DtlCustColumn));
    DtlCustColumn->setUniformRowHeights(true);
    // Mouse presses in an item view go to its viewport, so a filter on the tree itself would not
    // see them.
    DtlCustColumn->viewport()->installEventFilter(this);
    outer->addWidget(DtlCustColumn);
    // The two visible columns plus the 1-pixel margin on either side: 138.
    setFixedWidth(96 + 40 + 2);
}

void TCustColumnFm::FillColumnList()
{
    DtlCustColumn->clear();
    QFont bold = ProgramFont(true);
    for (int c = 0; c < m_grid->GridColumnCount(); ++c) {
        const int tag = m_grid->GridColumn(c).Tag;
        if (tag == ColumnNotListed)
            continue;
        auto *item = new QTreeWidgetItem(DtlCustColumn);
        item->setText(ColField, m_grid->GridColumn(c).Caption);
        item->setFont(ColField, bold);
        item->setText(Cancheck, QString::number(tag));
        // Columns left out of the list shift the rows: with tags 0, -1, 0 the second row stands
        // for grid column 2.
        item->setData(ColField, ColumnRole, c);
        // Without ItemIsUserCheckable the view does not flip the check box itself; ToggleRow is
        // the one place that does, keeping box and grid in step.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // The tag is tested before visibility, so an always-shown column gets the partial check
        // whatever its current state.
        const Qt::CheckState state = tag == ColumnAlwaysShown ? Qt::PartiallyChecked
                                     : m_grid->ColumnVisible(c) ? Qt::Checked
                                                                : Qt::Unchecked;
        item->setCheckState(ColVisible, state);
        item->setData(ColVisible, Qt::DisplayRole, checkValue(state));
    }
    setFixedHeight(ListHeight());
}

int TCustColumnFm::ListHeight() const
{
    // Grows by 16 pixels a row over a fixed 36: ten listed columns give 196.
    return 16 * DtlCustColumn->topLevelItemCount() + 36;
}

int TCustColumnFm::ColumnOfRow(int row) const
{
    QTreeWidgetItem *item = DtlCustColumn->topLevelItem(row);
    return item ? item->data(ColField, ColumnRole).toInt() : -1;
}

void TCustColumnFm::ToggleRow(int row)
{
    QTreeWidgetItem *item = DtlCustColumn->topLevelItem(row);
    // A row number out of range gives no item, and an always-shown column is left as it is.
    if (!item || item->text(Cancheck).toInt() == ColumnAlwaysShown)
        return;
    const int column = ColumnOfRow(row);
    const bool visible = item->checkState(ColVisible) != Qt::Checked;
    // An open editor of the column loses what it holds first.
    m_grid->CancelCellEditor(column);
    item->setCheckState(ColVisible, visible ? Qt::Checked : Qt::Unchecked);
    item->setData(ColVisible, Qt::DisplayRole, checkValue(item->checkState(ColVisible)));
    m_grid->SetColumnVisible(column, visible);
}

void TCustColumnFm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Escape counts as accepting too, since the toggles have already taken effect.
        m_accepted = true;
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TCustColumnFm::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (object == RzPanel2 && mouse->button() == Qt::LeftButton) {
            // The native window handle may not exist yet, in which case the press is only
            // swallowed.
            if (windowHandle())
                windowHandle()->startSystemMove();
            return true;
        }
        if (object == DtlCustColumn->viewport() && mouse->button() == Qt::LeftButton) {
            const QModelIndex index = DtlCustColumn->indexAt(mouse->position().toPoint());
            if (index.isValid())
                ToggleRow(index.row());
            // Consuming the press keeps the tree from handling it as well, even when it hits no
            // row.
            return true;
        }
    }
    return QWidget::eventFilter(object, event);
}

// Opens at the click and flips to the other side of it where the window would not fit. On a 1024 ×
// 768 screen a 138 × 196 window clicked at (950, 700) goes to (812, 504). Reaching the bottom edge
// exactly already flips it, reaching the right edge exactly does not.
QPoint ChooserPosition(QPoint click, QSize size, QSize screen)
{
    QPoint at = click;
    if (at.x() + size.width() > screen.width())
        at.rx() -= size.width();
    if (at.y() + size.height() >= screen.height())
        at.ry() -= size.height();
    return at;
}

void ShowColumnChooser(TLBBrowseGrid *grid, QPoint screenPoint)
{
    TCustColumnFm chooser(grid, grid);
    // Must come before the move below, as it sets the height that ChooserPosition works with.
    chooser.FillColumnList();
    QScreen *screen = grid->screen();
    const QSize screenSize = screen ? screen->size() : QSize(1024, 768);
    chooser.move(ChooserPosition(screenPoint, chooser.size(), screenSize));
    // Events are pumped here so that the call returns only after the chooser is closed;
    // WaitForMoreEvents sleeps between events instead of spinning.
    QEventLoop loop;
    chooser.show();
    // A pop-up closes itself on a click outside; the loop ends when it is hidden.
    while (chooser.isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}
