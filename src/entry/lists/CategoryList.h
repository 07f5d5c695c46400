#pragma once
// The page of the income and expense categories ("收支分类列表"): the two-level tree of the user's
// and the system's categories on the tab "普通收支", where they are added, edited, deleted, hidden and
// moved among their siblings; and, read-only, the other things a register's category column names:
// the transfers ("转账类"), the system transaction kinds ("系统收支") and the other kinds ("其它类").

#include <QSet>
#include <memory>

#include "entry/lists/ListPageFm.h"

class QAction;
class QMenu;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDicList;

class TCategoryListFm final : public TListPageFm
{
    Q_OBJECT
public:
    enum TColumn { colHide, colName, colType, colMandatory, colDescription };

    explicit TCategoryListFm(QWidget *parent = nullptr);
    ~TCategoryListFm() override;

    void RefreshData() override;
    void Print() override;
    bool GetCanPrint() const override;

    void actAddCategoryExecute();
    void actEditCategoryExecute();
    void actDeleteCategoryExecute();
    void actHideCategoryExecute();
    void MoveUp();
    void MoveDown();

    // The id of the current row; 0 without one.
    int CurrentId() const;
    // The row of a category; nullptr when the tree does not show it.
    QTreeWidgetItem *ItemOf(int id) const;
    // Reloads the tree, keeping the current row (or selecting the given id), the top row and the
    // collapsed parents.
    void Reload(int selectId = 0);

    QToolButton *sbAddCategory;
    QToolButton *sbEditCategory;
    QToolButton *sbDeleteCategory;
    QToolButton *sbMoveUp;
    QToolButton *sbMoveDown;
    QToolButton *sbHideCategory;
    QToolButton *sbHowTo;
    QAction *actAddCategory;
    QAction *actEditCategory;
    QAction *actDeleteCategory;
    QAction *actHideCategory;
    QMenu *pmCategory;
    QTreeWidget *LBBGCategory;

private:
    void Fill();
    void PaintRows();
    void UpdateActions();
    void TabChanged();
    // The sibling before (step -1) or after (+1) the current row; nullptr when there is none.
    QTreeWidgetItem *Sibling(int step) const;
    void Move(int step);
    void ShowPopup(const QPoint &at);

    std::unique_ptr<TDicList> m_list;
};
