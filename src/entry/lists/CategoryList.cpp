/*
 * Fills a tree from a TDicList query chosen by the tab, and edits the categories through TCategory
 * and a dialog. After a change the handlers call Reload, which notes the current row, scroll
 * position and collapsed parents, lets Fill rebuild the items, restores what it noted, then
 * stripes the rows and sets the buttons. The items themselves carry id, weight and hidden flag, so
 * the query is closed once the tree is built. Commands work on the first tab only; the other tabs
 * show their rows without them.
 */
#include "entry/lists/CategoryList.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <vector>

#include "controls/ColorScheme.h"
#include "controls/ControlUtils.h"
#include "entry/lists/EditCategory.h"
#include "model/Category.h"
#include "model/DicList.h"
#include "shell/MainCtrl.h"
#include "store/BaseQuery.h"
#include "store/MessageBox.h"
#include "store/RowSet.h"

namespace {

// All three roles are stored on the name column, so a reader has to ask colName for them whatever
// column was clicked.
constexpr int IdRole = Qt::UserRole;
constexpr int FreqRole = Qt::UserRole + 1;
constexpr int HiddenRole = Qt::UserRole + 2;

// Accepts nullptr and gives 0 for it, so callers can pass currentItem() unchecked and treat 0 as
// "no row".
int idOf(const QTreeWidgetItem *item)
{
    return item ? item->data(TCategoryListFm::colName, IdRole).toInt() : 0;
}

QIcon hiddenMark()
{
    // The picture is painted in code: an ellipse with a slanting line through it. A new pixmap has
    // undefined contents, so it is made transparent before painting.
    QPixmap picture(14, 14);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1.5));
    painter.drawEllipse(QRectF(1.5, 3.5, 11, 7));
    painter.drawLine(QPointF(2, 12), QPointF(12, 2));
    return QIcon(picture);
}

// The siblings of an item in the order shown.
QList<QTreeWidgetItem *> siblingsOf(QTreeWidgetItem *item)
{
    QList<QTreeWidgetItem *> siblings;
    // A child's siblings are the children of its parent, a top-level row's are the other top-level
    // rows. A move built on this list can therefore never take a category out of its parent.
    if (QTreeWidgetItem *parent = item->parent()) {
        for (int i = 0; i < parent->childCount(); ++i)
            siblings << parent->child(i);
    } else if (QTreeWidget *tree = item->treeWidget()) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            siblings << tree->topLevelItem(i);
    }
    return siblings;
}

} // namespace

TCategoryListFm::TCategoryListFm(QWidget *parent)
    : TListPageFm(QStringLiteral("收支分类列表"),
                  {QStringLiteral("普通收支"), QStringLiteral("转账类"), QStringLiteral("系统收支"), QStringLiteral("其它类")},
                  parent),
      m_list(std::make_unique<TDicList>())
{
    // The actions hold the enabled state and the handlers; the tool buttons and the context menu
    // both go through them.
    setObjectName(QStringLiteral("TCategoryListFm"));
    actAddCategory = new QAction(QStringLiteral("新建收支类目"), this);
    actEditCategory = new QAction(QStringLiteral("修改收支类目"), this);
    actDeleteCategory = new QAction(QStringLiteral("删除收支类目"), this);
    actHideCategory = new QAction(QStringLiteral("隐藏类目"), this);
    sbAddCategory = AddToolButton("sbAddCategory", QStringLiteral("新建"));
    sbEditCategory = AddToolButton("sbEditCategory", QStringLiteral("修改"));
    sbDeleteCategory = AddToolButton("sbDeleteCategory", QStringLiteral("删除"));
    sbMoveUp = AddToolButton("sbMoveUp", QStringLiteral("位置移前"));
    sbMoveDown = AddToolButton("sbMoveDown", QStringLiteral("位置移后"));
    sbHideCategory = AddToolButton("sbHideCategory", QStringLiteral("隐藏类目"));
    sbHowTo = AddToolButton("sbHowTo", QStringLiteral("如何做"));

    LBBGCategory = new QTreeWidget(this);
    LBBGCategory->setObjectName(QStringLiteral("LBBGCategory"));
    LBBGCategory->setColumnCount(5);
    LBBGCategory->setHeaderLabels({QStringLiteral("隐藏"), QStringLiteral("分类类目名称"), QStringLiteral("类型"),
                                   QStringLiteral("固定收支"), QStringLiteral("说明")});
    // The expand arrows and the indentation belong to the name, although the narrow hide column
    // stands before it.
    LBBGCategory->setTreePosition(colName);
    LBBGCategory->setRootIsDecorated(true);
    LBBGCategory->setUniformRowHeights(true);
    // A double click opens the edit dialog, so it must not also fold or unfold the row.
    LBBGCategory->setExpandsOnDoubleClick(false);
    LBBGCategory->setContextMenuPolicy(Qt::CustomContextMenu);
    LBBGCategory->header()->setStretchLastSection(true);
    for (const auto &[column, width] : {std::pair{colHide, 40}, {colName, 200}, {colType, 70}, {colMandatory, 90}})
        LBBGCategory->setColumnWidth(column, width);
    SetListView(LBBGCategory);

    pmCategory = new QMenu(this);
    pmCategory->addAction(actAddCategory);
    pmCategory->addAction(actEditCategory);
    pmCategory->addAction(actDeleteCategory);
    pmCategory->addSeparator();
    pmCategory->addAction(actHideCategory);

    // The buttons trigger the actions instead of calling the handlers: a disabled QAction ignores
    // trigger(), so one enabled state covers button and menu alike.
    connect(sbAddCategory, &QToolButton::clicked, actAddCategory, &QAction::trigger);
    connect(sbEditCategory, &QToolButton::clicked, actEditCategory, &QAction::trigger);
    connect(sbDeleteCategory, &QToolButton::clicked, actDeleteCategory, &QAction::trigger);
    connect(sbHideCategory, &QToolButton::clicked, actHideCategory, &QAction::trigger);
    connect(actAddCategory, &QAction::triggered, this, &TCategoryListFm::actAddCategoryExecute);
    connect(actEditCategory, &QAction::triggered, this, &TCategoryListFm::actEditCategoryExecute);
    connect(actDeleteCategory, &QAction::triggered, this, &TCategoryListFm::actDeleteCategoryExecute);
    connect(actHideCategory, &QAction::triggered, this, &TCategoryListFm::actHideCategoryExecute);
    connect(sbMoveUp, &QToolButton::clicked, this, &TCategoryListFm::MoveUp);
    connect(sbMoveDown, &QToolButton::clicked, this, &TCategoryListFm::MoveDown);
    connect(sbHowTo, &QToolButton::clicked, this, &TChildForm::ShowFormHelp);
    connect(LBBGCategory, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });
    // The handler is called directly here and not through the action, so the enabled state has to
    // be asked for explicitly; without that a double click would open system categories for
    // editing.
    connect(LBBGCategory, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (item && TabControl->currentIndex() == 0 && actEditCategory->isEnabled())
            actEditCategoryExecute();
    });
    connect(LBBGCategory, &QTreeWidget::customContextMenuRequested, this, &TCategoryListFm::ShowPopup);
    // Folding changes which rows are visible, and the stripes count visible rows only, so they are
    // worked out again.
    connect(LBBGCategory, &QTreeWidget::itemExpanded, this, [this] { PaintRows(); });
    connect(LBBGCategory, &QTreeWidget::itemCollapsed, this, [this] { PaintRows(); });
    // ShowPopup may have switched edit and delete off for a click on empty space; closing the menu
    // sets them by the current row again.
    connect(pmCategory, &QMenu::aboutToHide, this, [this] { UpdateActions(); });
    connect(TabControl, &QTabBar::currentChanged, this, [this] { TabChanged(); });
    UpdateActions();
}

// Defined here and not in the header, because destroying the unique_ptr needs the complete
// TDicList, which the header only declares.
TCategoryListFm::~TCategoryListFm() = default;

void TCategoryListFm::RefreshData()
{
    TListPageFm::RefreshData();
    Reload();
}

void TCategoryListFm::Reload(int selectId)
{
    const bool userTab = TabControl->currentIndex() == 0;
    // Read before Fill, which clears the tree and with it the current row.
    const int keep = selectId > 0 ? selectId : CurrentId();
    const int top = LBBGCategory->verticalScrollBar()->value();
    // Only parents that were collapsed are remembered. All rows are expanded after the fill and
    // these closed again, so a parent that is new to the tree appears open.
    QSet<int> collapsed;
    if (userTab)
        for (int i = 0; i < LBBGCategory->topLevelItemCount(); ++i)
            if (QTreeWidgetItem *item = LBBGCategory->topLevelItem(i); item->childCount() > 0 && !item->isExpanded())
                collapsed.insert(idOf(item));
    LBBGCategory->setUpdatesEnabled(false);
    Fill();
    LBBGCategory->expandAll();
    if (userTab)
        for (int i = 0; i < LBBGCategory->topLevelItemCount(); ++i)
            if (collapsed.contains(idOf(LBBGCategory->topLevelItem(i))))
                LBBGCategory->topLevelItem(i)->setExpanded(false);
    LBBGCategory->verticalScrollBar()->setValue(top);
    // When the id is no longer in the tree, as after a deletion, no row is selected here.
    // Selecting comes after restoring the scroll position, so that the view can still scroll to a
    // row lying outside it, such as one just added.
    if (QTreeWidgetItem *item = keep != 0 ? ItemOf(keep) : nullptr)
        LBBGCategory->setCurrentItem(item);
    LBBGCategory->setUpdatesEnabled(true);
    PaintRows();
    UpdateActions();
    // GetCanPrint looks at the number of rows, which the fill may have changed.
    if (TMainCtrl *ctrl = MainCtrl())
        ctrl->UpdatePrintButton();
}

// Builds the tree in one pass over the query's rows. It relies on their order: a child has to come
// after its parent with no other top-level row between them.
void TCategoryListFm::Fill()
{
    LBBGCategory->clear();
    // The list kinds of the query count from 1 and the tabs from 0, so the first tab asks for kind
    // 1 and the last for kind 4.
    m_list->QueryCategoryList(0, TabControl->currentIndex() + 1);
    TRowSet &rows = m_list->Query().RowSet();
    if (!rows.Active())
        return;
    const auto column = [&](const char *name) { return rows.IndexOf(QLatin1String(name)); };
    const int id = column("ID"), parent = column("ID1"), name = column("CNameStr"), type = column("TypeName"),
              mandatory = column("Mandatory"), description = column("Description"), freq = column("Freq"),
              hidden = column("HideFlag");
    const bool userTab = TabControl->currentIndex() == 0;
    QTreeWidgetItem *lastTop = nullptr;
    for (int record = 0; record < rows.RecordCount(); ++record) {
        const int parentId = rows.Value(record, parent).toInt();
        auto *item = new QTreeWidgetItem;
        item->setData(colName, IdRole, rows.Value(record, id).toInt());
        item->setData(colName, FreqRole, rows.Value(record, freq).toInt());
        // The HideFlag column may be absent from the result; its index is then negative and the
        // row counts as shown.
        const bool isHidden = hidden >= 0 && rows.Value(record, hidden).toInt() != 0;
        item->setData(colName, HiddenRole, isHidden);
        const QString typeName = rows.Value(record, type).toString();
        item->setText(colName, rows.Value(record, name).toString());
        item->setText(colType, typeName);
        // The word for fixed or extra is put before the type name, so a fixed row of type "支出"
        // reads "固定支出". The other tabs hide this column and leave it empty.
        if (userTab)
            item->setText(colMandatory, (rows.Value(record, mandatory).toInt() != 0 ? QStringLiteral("固定")
                                                                                     : QStringLiteral("额外"))
                                            + typeName);
        item->setText(colDescription, rows.Value(record, description).toString());
        if (isHidden)
            item->setIcon(colHide, hiddenMark());
        // Only the latest top-level row is considered as parent. With the rows 7 (parent 0), 8
        // (parent 7), 9 (parent 0) and 10 (parent 7), 8 goes under 7, but 10 becomes a top-level
        // row because 9 has come between. No row is lost when its parent is not found.
        if (parentId > 0 && lastTop && idOf(lastTop) == parentId)
            lastTop->addChild(item);
        else
            LBBGCategory->addTopLevelItem(item);
        // A row that has a parent id never becomes lastTop, even if it had to be placed at the top
        // level.
        if (parentId <= 0)
            lastTop = item;
    }
    // Everything needed has been copied into the items, so the tree does not depend on the open
    // query.
    m_list->Query().Close();
}

// Colours the visible rows in stripes and greys the hidden categories. It must run after each fill
// and each folding, since the colours are stored in the items.
void TCategoryListFm::PaintRows()
{
    const QBrush odd(ToQColor(SchemeColor(scBrowseGridOdd))), even(ToQColor(SchemeColor(scBrowseGridEven)));
    const bool hideShown = !LBBGCategory->isColumnHidden(colHide);
    int position = 0;
    for (QTreeWidgetItemIterator it(LBBGCategory); *it; ++it) {
        QTreeWidgetItem *item = *it;
        // The iterator also visits the children of collapsed parents. They are skipped without
        // counting, or the stripes would break below such a parent. Checking the direct parent is
        // enough for two levels.
        if (item->parent() && !item->parent()->isExpanded())
            continue;
        const bool leaf = item->childCount() == 0;
        // Rows with children take the even colour wherever they stand. For a parent at position 0
        // with three children, the parent and child 1 are even, child 2 is odd and child 3 is
        // even.
        const QBrush &back = !leaf || position % 2 == 1 ? even : odd;
        const bool grey = hideShown && item->data(colName, HiddenRole).toBool();
        for (int column = 0; column < LBBGCategory->columnCount(); ++column) {
            item->setBackground(column, back);
            // An empty brush gives the text its default colour.
            item->setForeground(column, grey ? QBrush(QColor(0x80, 0x80, 0x80)) : QBrush());
        }
        ++position;
    }
}

int TCategoryListFm::CurrentId() const
{
    return idOf(LBBGCategory->currentItem());
}

// Walks the whole tree, so a row under a collapsed parent is found too.
QTreeWidgetItem *TCategoryListFm::ItemOf(int id) const
{
    for (QTreeWidgetItemIterator it(LBBGCategory); *it; ++it)
        if (idOf(*it) == id)
            return *it;
    return nullptr;
}

// Sets actions and buttons from the tab and the current row. The TCategory object is not loaded;
// it only serves to ask about an id.
void TCategoryListFm::UpdateActions()
{
    const bool userTab = TabControl->currentIndex() == 0;
    QTreeWidgetItem *item = LBBGCategory->currentItem();
    const int id = idOf(item);
    TCategory category;
    // System categories can be hidden and moved but not edited or deleted.
    const bool editable = userTab && id >= 1 && !category.IsSystem(id);
    actAddCategory->setEnabled(userTab);
    actEditCategory->setEnabled(editable);
    // A category with children cannot be deleted. The question is asked only when the row is
    // editable, so never for id 0.
    actDeleteCategory->setEnabled(editable && !category.HasChildren(id));
    actHideCategory->setEnabled(userTab && id > 0);
    actHideCategory->setText(item && item->data(colName, HiddenRole).toBool() ? QStringLiteral("取消隐藏")
                                                                              : QStringLiteral("隐藏类目"));
    sbAddCategory->setEnabled(actAddCategory->isEnabled());
    sbEditCategory->setEnabled(actEditCategory->isEnabled());
    sbDeleteCategory->setEnabled(actDeleteCategory->isEnabled());
    sbHideCategory->setEnabled(actHideCategory->isEnabled());
    sbHideCategory->setText(actHideCategory->text());
    // The move buttons go off at the ends: the first sibling cannot move up, nor the last one
    // down.
    sbMoveUp->setEnabled(userTab && Sibling(-1));
    sbMoveDown->setEnabled(userTab && Sibling(1));
}

void TCategoryListFm::TabChanged()
{
    const bool userTab = TabControl->currentIndex() == 0;
    for (QToolButton *button : {sbAddCategory, sbEditCategory, sbDeleteCategory, sbHideCategory, sbMoveUp, sbMoveDown})
        button->setVisible(userTab);
    for (QAction *action : {actAddCategory, actEditCategory, actDeleteCategory, actHideCategory})
        action->setVisible(userTab);
    // Set before Reload, because PaintRows greys rows only while the hide column is shown.
    LBBGCategory->setColumnHidden(colMandatory, !userTab);
    LBBGCategory->setColumnHidden(colHide, !userTab);
    // Row and scroll position are dropped first; otherwise Reload would look for the previous
    // tab's id among the new tab's rows.
    LBBGCategory->setCurrentItem(nullptr);
    LBBGCategory->verticalScrollBar()->setValue(0);
    Reload();
}

QTreeWidgetItem *TCategoryListFm::Sibling(int step) const
{
    QTreeWidgetItem *item = LBBGCategory->currentItem();
    if (!item)
        return nullptr;
    const QList<QTreeWidgetItem *> siblings = siblingsOf(item);
    // For the first sibling a step of -1 gives -1, for the last a step of 1 gives the list's size;
    // both are out of range and yield nullptr.
    const qsizetype at = siblings.indexOf(item) + step;
    return at >= 0 && at < siblings.size() ? siblings[at] : nullptr;
}

void TCategoryListFm::MoveUp()
{
    Move(-1);
}

void TCategoryListFm::MoveDown()
{
    Move(1);
}

// The two categories trade places, and their weights with them. Where weights are equal the order
// falls back on ids or names, so from the lower of the two upwards each category is then given at
// least one more than the one below it: the move is exactly one place, and nothing below changes.
void TCategoryListFm::Move(int step)
{
    QTreeWidgetItem *item = LBBGCategory->currentItem();
    QTreeWidgetItem *other = Sibling(step);
    if (!item || !other)
        return;
    QList<QTreeWidgetItem *> order = siblingsOf(item);
    std::vector<int> freq;
    for (QTreeWidgetItem *sibling : std::as_const(order))
        freq.push_back(sibling->data(colName, FreqRole).toInt());
    // Both places are taken before the swap, while they still match the weights in freq.
    const qsizetype a = order.indexOf(item), b = order.indexOf(other);
    order.swapItemsAt(a, b);
    // Each place keeps its weight: the two categories take each other's.
    std::vector<int> wanted = freq;
    // Higher weights stand first. Take A, B, C, D with 5, 5, 5, 2 and move C up: the order becomes
    // A, C, B, D, and the loop starts at B. B keeps 5, C gets 6 and A gets 7, while D stays at 2.
    // The start is capped at the last place but one, because each step reads the weight below it.
    for (qsizetype i = std::min(std::max(a, b), order.size() - 2); i >= 0; --i)
        wanted[size_t(i)] = std::max(wanted[size_t(i)], wanted[size_t(i) + 1] + 1);
    TCategory category;
    // Only weights that differ from the stored ones are written.
    for (qsizetype i = 0; i < order.size(); ++i)
        if (wanted[size_t(i)] != order[i]->data(colName, FreqRole).toInt())
            category.SetFreq(idOf(order[i]), wanted[size_t(i)]);
    // The id is read from the item before Reload deletes it, so the moved category stays current.
    Reload(idOf(item));
}

void TCategoryListFm::ShowPopup(const QPoint &at)
{
    if (TabControl->currentIndex() != 0)
        return;
    // Below the last row there is nothing to edit or delete, even though a row may still be
    // current. The state lasts until the menu closes.
    if (!LBBGCategory->itemAt(at)) {
        actEditCategory->setEnabled(false);
        actDeleteCategory->setEnabled(false);
    }
    pmCategory->popup(LBBGCategory->viewport()->mapToGlobal(at));
}

void TCategoryListFm::actAddCategoryExecute()
{
    // The id -1 asks for a new category. A result above 0 is the saved id, which is then selected;
    // with any other result the tree is left as it is.
    if (const int id = ::ShowCategoryDialog(-1); id > 0)
        Reload(id);
}

void TCategoryListFm::actEditCategoryExecute()
{
    const int id = CurrentId();
    if (id <= 0)
        return;
    if (const int saved = ::ShowCategoryDialog(id); saved > 0)
        Reload(saved);
}

void TCategoryListFm::actDeleteCategoryExecute()
{
    const int id = CurrentId();
    if (id <= 0)
        return;
    TCategory category;
    // Use is checked before the question, so the user is not asked to confirm something that will
    // be refused.
    if (category.IsUsed(id)) {
        ShowMsgBox(QStringLiteral("您不能删除已经被使用的收支类别！"));
        return;
    }
    if (!AskYesNo(QStringLiteral("您是否真的要删除此收支类别？")))
        return;
    // Delete works on the loaded object, so Load has to succeed first.
    if (category.Load(id))
        category.Delete();
    Reload();
}

void TCategoryListFm::actHideCategoryExecute()
{
    const int id = CurrentId();
    if (id <= 0)
        return;
    // The icon, the grey text and the action's caption all come from the stored flag, so the
    // reload brings them up to date together.
    TCategory().ToggleHide(id);
    Reload();
}

void TCategoryListFm::Print()
{
    TListPageFm::Print();
    PrintList(LBBGCategory);
}

bool TCategoryListFm::GetCanPrint() const
{
    return LBBGCategory->topLevelItemCount() > 0;
}
