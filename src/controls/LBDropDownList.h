#pragma once
// The two pick lists of the program. TLBDropDownList is a read-only edit with a drop button that
// shows the chosen item's display text and keeps its key; TLBTreeCloumDropDownList serves the pick
// columns of grids (the grid cell keeps the key). Both hold their items (text and key) and show them
// in the pop-up TDropFM; an owner with OnAddNew gets the "新增" button there.

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "controls/PickItems.h"

class QToolButton;
class TBaseQuery;
class TDropFM;
struct TIndex;

// The owner's "新增": it sets newId to the new record's id; displayNewText false keeps the list as it
// is.
using TAddNewNotifyEvent = std::function<void(QObject *sender, int &newId, bool &displayNewText)>;
using TPickNotifyEvent = std::function<void(QObject *sender)>;

// What both lists share: the items, the none-item, the data set and the events.
class TPickListCore
{
public:
    virtual ~TPickListCore();

    TPickItems Items;
    // The source of LoadFromDataset (not owned; the owner clears it before freeing the query) and the
    // statement that reopens it after "新增" (empty: the rows are read as they are).
    TBaseQuery *Dataset = nullptr;
    QString DatasetSQL;
    QString KeyField;
    QString DispField;
    bool AllowNone = false;
    QString DisplayNoneText = QStringLiteral("<无>");
    TAddNewNotifyEvent OnAddNew;
    TPickNotifyEvent OnCloseUp;
    TPickNotifyEvent OnDropDown;
    // The pop-up while the list is dropped down.
    QPointer<TDropFM> Popup;

    // Replaces the text of the item with that key, or appends the item.
    void AddItem(const QString &text, int key);
    // The none-item (DisplayNoneText in blue, key 0) first, when AllowNone is set and no item has key 0.
    void InsertNoneItem();
    int IndexOfKey(int key) const;
    // Reads the items from the open data set (KeyField, DispField).
    virtual void LoadFromDataset() = 0;

protected:
    // Raises "keyfield不存在"/"Dispfield不存在" for a missing field; does nothing without an open data
    // set. True when the items were read.
    bool ReadDataset();
    // The data set reopened and read again after "新增"; failures are swallowed.
    void ReloadAfterAddNew();

    struct TDropResult {
        bool Accepted = false;
        bool AddedNew = false;
        int NewId = 0;
        bool DisplayNewText = true;
        int Key = -1;
        int Tag = 0;
    };
    // Builds the pop-up with all items and the key, optionally pre-searched, shows it under the
    // screen rectangle and, after "新增", asks the owner for the new record.
    TDropResult RunPopup(QObject *sender, int key, bool search, QChar firstChar, const QRect &screenRect);
};

class TLBDropDownList : public QLineEdit, public TPickListCore
{
    Q_OBJECT
public:
    explicit TLBDropDownList(QWidget *parent = nullptr);
    ~TLBDropDownList() override;

    int Key() const { return m_key; }
    // Shows the item with that key; a key without an item empties the edit and leaves the key 0.
    void SetKey(int value);
    // Clears the text and the items.
    void Clear();
    void LoadFromDataset() override;
    // The display form of the chosen item without its "|": the edit's hint (never shown as a tip).
    const QString &Hint() const { return m_hint; }
    // The pop-up: with search, pre-searched by a character (a null character: none).
    void DropDown(QChar firstChar, bool search);

    // The filter the fill routines restore (owned; nullptr until a fill sets it). The list's Tag says
    // whether it is on.
    TIndex *SavedFilter() const { return m_savedFilter.get(); }
    TIndex &EnsureSavedFilter();

    QToolButton *DropButton() const { return m_button; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void ShowItemText(const QString &text);

    int m_key = -1;
    QString m_hint;
    QToolButton *m_button;
    std::unique_ptr<TIndex> m_savedFilter;
};

class TLBTreeCloumDropDownList : public QObject, public TPickListCore
{
    Q_OBJECT
public:
    explicit TLBTreeCloumDropDownList(QObject *parent = nullptr);

    void Clear() { Items.clear(); }
    void LoadFromDataset() override;
    // The pop-up for a grid cell (its rectangle in the grid's coordinates); on return key holds the
    // chosen key and text its display form.
    void DropDown(QWidget *grid, const QRect &cellRect, int &key, QString &text);
    // The display form of the item with that key; "" when there is none.
    QString TextOfKey(int key) const;
    // 1 when the item carries the income colour, else 2 (also for a key without an item).
    int TransTypeOfKey(int key) const;
};
