#pragma once
// The pop-up of the pick lists: a borderless list of at most ten visible rows with an optional
// right-aligned second column and per-item text colours, a search box ("检索") that filters by
// substring or by the pinyin initials of the names, and an optional "新增" button. It closes with
// Accepted and the chosen Key, or Rejected; its Tag tells how: 100 through "新增", 999 through Enter
// on an empty list.

#include <QDialog>

#include "controls/PickItems.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TDropFM : public QDialog
{
    Q_OBJECT
public:
    static constexpr int DesignWidth = 211;
    static constexpr int DesignHeight = 204;
    static constexpr int BottomBarHeight = 25;
    static constexpr int AddNewPanelWidth = 37;
    static constexpr int Data1Width = 159;
    static constexpr int Data2Width = 50;
    static constexpr int TagAddNew = 100;
    static constexpr int TagEnterOnEmpty = 999;
    enum Column { Data1, Data2, KeyID, OtherInf };

    explicit TDropFM(QWidget *parent = nullptr);

    // The list being shown (the owner's, not copied) and the key being chosen.
    const TPickItems *Items = nullptr;
    int Key = -1;

    void Fill(const TPickItems &list);
    // The first item of the list that a character finds becomes the key; the search box starts with
    // it.
    void PreSearch(QChar ch);
    // The height of a list row.
    int RowHeight() const;
    // The pop-up's height for a number of rows: ten rows with a scroll bar beyond nine.
    int HeightForRows(int rows) const;
    void ShowAddNew(bool visible);
    // Shows the pop-up modally under (or above) a screen rectangle; the modal result.
    int PositionAndShow(const QRect &rect);

    QTreeWidget *Tree() const { return m_tree; }
    QLineEdit *SearchEdit() const { return m_search; }
    QPushButton *AddNewButton() const { return m_addNew; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SearchChanged(const QString &text);
    bool SearchKey(int key);
    bool TreeKey(QKeyEvent *event);
    void CloseWithKey(int key);
    void FocusRow(int row);
    int RowKey(const QTreeWidgetItem *item) const;
    QTreeWidgetItem *RowOfKey(int key) const;

    QTreeWidget *m_tree;
    QLineEdit *m_search;
    QLabel *m_searchLabel;
    QPushButton *m_addNew;
    QWidget *m_addNewPanel;
    QString m_searchHint; // the pre-search character, the search box's first text
};
