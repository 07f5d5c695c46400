/*
 * Shows a list of keyed rows modally, narrows it while the user types and leaves the chosen key in
 * Key. The owner sets Items, fills the tree, sizes the pop-up, may call PreSearch, and then calls
 * PositionAndShow. A change of the search text refills the tree from Items, and a row that becomes
 * current, through filtering, arrow keys or hovering, writes its key into Key. One event filter
 * watches the search box, the tree and its viewport, so typing works with the focus in either
 * place.
 */
#include "controls/DropFM.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "controls/ControlUtils.h"
#include "controls/PopupHook.h"

namespace {

// In the stored 0x00BBGGRR form this is 0xFF8000: blue 255, green 128, red 0.
constexpr TColor SelectionColor = 16744448;

// Every row as high as the pop-up's row height, so that the pop-up's height rule holds exactly.
class TRowDelegate : public QStyledItemDelegate
{
public:
    TRowDelegate(int height, QObject *parent) : QStyledItemDelegate(parent), m_height(height) {}
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), m_height};
    }

private:
    int m_height;
};

} // namespace

TDropFM::TDropFM(QWidget *parent) : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("DropFM"));
    setFont(ProgramFont());
    resize(DesignWidth, DesignHeight);

    m_tree = new QTreeWidget(this);
    m_tree->setColumnCount(4);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setIndentation(0);
    m_tree->setUniformRowHeights(true);
    m_tree->setItemDelegate(new TRowDelegate(RowHeight(), m_tree));
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tree->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setColumnHidden(KeyID, true);
    m_tree->setColumnHidden(OtherInf, true);
    m_tree->setColumnHidden(Data2, true);
    // A stretched last section would override the fixed width of Data2; Data1 takes up the spare
    // width instead.
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(Data1, QHeaderView::Stretch);
    m_tree->header()->setSectionResizeMode(Data2, QHeaderView::Fixed);
    m_tree->header()->resizeSection(Data1, Data1Width);
    m_tree->header()->resizeSection(Data2, Data2Width);
    QPalette pal = m_tree->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, ToQColor(SelectionColor));
        pal.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    m_tree->setPalette(pal);
    // Without mouse tracking the entered signal would come only while a button is held. It makes
    // the hovered row current, which in turn updates Key.
    m_tree->setMouseTracking(true);
    m_tree->viewport()->installEventFilter(this);
    m_tree->installEventFilter(this);
    connect(m_tree, &QTreeWidget::entered, this, [this](const QModelIndex &index) {
        m_tree->setCurrentIndex(index);
    });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        // When the tree is emptied there is no current item, and Key keeps its last value.
        if (current)
            Key = RowKey(current);
    });

    auto *bar = new QWidget(this);
    bar->setFixedHeight(BottomBarHeight);
    m_addNewPanel = new QWidget(bar);
    m_addNewPanel->setFixedWidth(AddNewPanelWidth);
    m_addNew = new QPushButton(QStringLiteral("新增"), m_addNewPanel);
    m_addNew->setFlat(true);
    m_addNew->setFocusPolicy(Qt::NoFocus);
    auto *panelLayout = new QHBoxLayout(m_addNewPanel);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    panelLayout->addWidget(m_addNew);
    m_addNewPanel->hide();
    connect(m_addNew, &QPushButton::clicked, this, [this] {
        // Accepted names no row in this case, so the caller has to check the Tag before it uses
        // Key.
        SetTag(this, TagAddNew);
        accept();
    });
    m_searchLabel = new QLabel(QStringLiteral("检索"), bar);
    m_search = new QLineEdit(bar);
    m_search->installEventFilter(this);
    connect(m_search, &QLineEdit::textChanged, this, &TDropFM::SearchChanged);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 2, 2, 2);
    barLayout->setSpacing(3);
    barLayout->addWidget(m_addNewPanel);
    barLayout->addStretch(1);
    barLayout->addWidget(m_searchLabel);
    barLayout->addWidget(m_search, 3);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tree, 1);
    layout->addWidget(bar);
    // The type selector keeps the border on the dialog itself; a bare rule would also draw it
    // around the child widgets.
    setStyleSheet(QStringLiteral("TDropFM { border: 1px solid #7f9db9; background: white; }"));
}

int TDropFM::RowHeight() const
{
    return QFontMetrics(ProgramFont()).height() + 4;
}

int TDropFM::HeightForRows(int rows) const
{
    // The spare row leaves room below the last item. With rows 16 pixels high, 3 rows give 4 * 16
    // + 25 = 89, 9 rows give 185, and 10 or more stay at 187 and scroll.
    if (rows > 9)
        return 10 * RowHeight() + BottomBarHeight + 2;
    return (rows + 1) * RowHeight() + BottomBarHeight;
}

void TDropFM::ShowAddNew(bool visible)
{
    m_addNewPanel->setVisible(visible);
}

void TDropFM::Fill(const TPickItems &list)
{
    m_tree->clear();
    bool anyPart2 = false;
    QList<QTreeWidgetItem *> rows;
    for (const TPickItem &item : list) {
        const TPickItemParts parts = SplitItem(item);
        auto *row = new QTreeWidgetItem;
        row->setText(Data1, parts.Part1);
        row->setText(Data2, parts.Part2);
        row->setTextAlignment(Data2, Qt::AlignRight | Qt::AlignVCenter);
        row->setText(KeyID, QString::number(parts.Key));
        // The key is also stored as an integer, which RowKey reads back, so the hidden text is
        // never parsed.
        row->setData(KeyID, Qt::UserRole, parts.Key);
        if (parts.HasColor) {
            row->setText(OtherInf, parts.Color.name());
            row->setForeground(Data1, parts.Color);
            row->setForeground(Data2, parts.Color);
        }
        anyPart2 = anyPart2 || !parts.Part2.isEmpty();
        rows.push_back(row);
    }
    m_tree->addTopLevelItems(rows);
    // With no second part in the list the column disappears and Data1 stretches over its width.
    m_tree->setColumnHidden(Data2, !anyPart2);
}

// Has to run after Items is set and before the pop-up is shown, because showEvent turns the hint
// into the first search text.
void TDropFM::PreSearch(QChar ch)
{
    m_searchHint = QString(ch);
    if (Items)
        PreSearchKey(*Items, ch, Key);
}

// The position is worked out from the current size, so the height must be set before this call.
int TDropFM::PositionAndShow(const QRect &rect)
{
    return ExecPopupAt(*this, PopupPositionUnder(rect, size(), WorkAreaOf(this)));
}

void TDropFM::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Setting the search text filters the list and makes row 0 current, which overwrites Key. The
    // copy lets the wanted row be selected again afterwards; if the filter dropped it, row 0 stays
    // current.
    const int key = Key;
    m_search->setFocus();
    m_search->setText(m_searchHint);
    // The cursor goes to the end without a selection, so that further typing extends the hint
    // instead of replacing it.
    m_search->end(false);
    if (QTreeWidgetItem *row = RowOfKey(key))
        m_tree->setCurrentItem(row);
}

void TDropFM::SearchChanged(const QString &text)
{
    const QString search = text.trimmed();
    if (!Items)
        return;
    if (search.isEmpty()) {
        Fill(*Items);
        return;
    }
    Fill(FilterItems(*Items, search));
    // The first match becomes current and therefore the Key; with no match the Key is left as it
    // was.
    FocusRow(0);
}

// Out-of-range rows are ignored, because topLevelItem gives null for them. Pressing Down on an
// empty list asks for min(-1, 0) = -1 and does nothing.
void TDropFM::FocusRow(int row)
{
    if (QTreeWidgetItem *item = m_tree->topLevelItem(row))
        m_tree->setCurrentItem(item);
}

int TDropFM::RowKey(const QTreeWidgetItem *item) const
{
    return item->data(KeyID, Qt::UserRole).toInt();
}

QTreeWidgetItem *TDropFM::RowOfKey(int key) const
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        if (RowKey(m_tree->topLevelItem(i)) == key)
            return m_tree->topLevelItem(i);
    return nullptr;
}

void TDropFM::CloseWithKey(int key)
{
    Key = key;
    accept();
}

// Handles keys typed in the search box; true swallows the key. The arrows move the current row and
// hand the focus to the tree, whose further keys go through TreeKey.
bool TDropFM::SearchKey(int key)
{
    const int current = m_tree->currentItem() ? m_tree->indexOfTopLevelItem(m_tree->currentItem()) : -1;
    switch (key) {
    case Qt::Key_Up:
        FocusRow(std::max(0, current - 1));
        m_tree->setFocus();
        return true;
    case Qt::Key_Down:
        FocusRow(std::min(m_tree->topLevelItemCount() - 1, current + 1));
        m_tree->setFocus();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_tree->topLevelItemCount() == 0) {
            SetTag(this, TagEnterOnEmpty);
            reject();
        } else if (!m_search->text().trimmed().isEmpty()) {
            // With a search text Enter takes the top match, even when hovering has made another
            // row current.
            CloseWithKey(RowKey(m_tree->topLevelItem(0)));
        } else if (m_tree->currentItem()) {
            CloseWithKey(RowKey(m_tree->currentItem()));
        } else {
            accept();
        }
        return true;
    default:
        return false;
    }
}

// Keeps the search going while the tree has the focus: Backspace and typed characters edit the
// search text, which filters through SearchChanged. Other keys, such as the arrows, return false
// and reach the tree.
bool TDropFM::TreeKey(QKeyEvent *event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_tree->currentItem()) {
        CloseWithKey(RowKey(m_tree->currentItem()));
        return true;
    }
    if (key == Qt::Key_Backspace) {
        QString text = m_search->text();
        text.chop(1);
        m_search->setText(text);
        return true;
    }
    const QString typed = event->text();
    if (typed.size() == 1) {
        const char16_t c = typed[0].unicode();
        // The second range runs from 'A' to 'z', including the six signs between 'Z' and 'a'.
        if ((c >= '0' && c <= '9') || (c >= 65 && c <= 122)) {
            m_search->setText(m_search->text() + typed);
            return true;
        }
    }
    return false;
}

bool TDropFM::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == m_search)
            return SearchKey(key->key());
        if (watched == m_tree)
            return TreeKey(key);
    }
    if (watched == m_tree->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // A release beside the rows leaves Key at -1 and the pop-up open; a release on a row
        // closes it with that row's key.
        Key = -1;
        if (QTreeWidgetItem *row = m_tree->itemAt(static_cast<QMouseEvent *>(event)->position().toPoint()))
            CloseWithKey(RowKey(row));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
