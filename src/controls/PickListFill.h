#pragma once
// Copies the entries of the lookup dictionaries into the pick lists and into plain string lists,
// with the filter a screen asks for. A filled drop-down list remembers its filter (SavedFilter, and
// its Tag for whether the filter is on), so that it can be refilled with the same filter after the
// user added a record through "新增".

#include <QList>
#include <QString>

class TDicTable;
class TLBDropDownList;
class TLBTreeCloumDropDownList;

// An entry of a plain string list: the display text with the entry's id.
struct TObjectString {
    QString Text;
    int ID = 0;
    bool operator==(const TObjectString &) const = default;
};
using TObjectStrings = QList<TObjectString>;

// --- General copies: every entry that passes the dictionary's filter, in dictionary order ---
// Restores the list's saved filter first (when it has one).
void FillDropDownList(TDicTable &dictionary, TLBDropDownList &list);
void FillTreeCloumList(TDicTable &dictionary, TLBTreeCloumDropDownList &list);
void FillStringList(TDicTable &dictionary, TObjectStrings &list);

// --- Categories: all with includeHidden, else the shown ones; never "分拆收支" ---
void FillCategoryTree(TLBTreeCloumDropDownList &list, bool includeHidden);
void FillCategoryDropDown(TLBDropDownList &list, bool includeHidden);
// After a fill with hidden categories: removes the hidden ones again except the item with the key
// and its parent category.
void RemoveHiddenCategoriesTree(TLBTreeCloumDropDownList &list, int key);
void RemoveHiddenCategories(TLBDropDownList &list, int key);

// --- Persons: kinds is a bit set, 1 family members, 2 other persons, 4 institutions; 0 all ---
void FillPersonTree(int kinds, TLBTreeCloumDropDownList &list);
void FillPersonDropDown(int kinds, TLBDropDownList &list);
void FillPersonStrings(int kinds, TObjectStrings &list);

// --- Accounts ---
// typeSet: account kinds (TIndex::SetOf), empty for no kind condition; finishedKey 0 not finished,
// 1 finished, 3 any; capitalKey 1 without a linked capital account, 0 with one, 3 any; currencyList
// ",a,b," or empty; extraID > 0 is listed even when the filter or the hidden flag leaves it out.
void FillAcctStrings(unsigned typeSet, int finishedKey, TObjectStrings &list, int capitalKey = 3,
                     const QString &currencyList = QString(), int extraID = 0);
void FillAcctDropDown(unsigned typeSet, int finishedKey, TLBDropDownList &list, int capitalKey = 3,
                      const QString &currencyList = QString(), int extraID = 0);

// --- Currencies and securities: all of them ---
void FillCurrencyDropDown(TLBDropDownList &list);
void FillSecurityDropDown(TLBDropDownList &list);
