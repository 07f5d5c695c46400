/*
 * Fills drop-down, tree-column and plain string lists from the shared lookup dictionaries: a fill
 * sets filter fields on the dictionary itself, then copies the entries that pass. The filter is
 * state of the dictionary and stays set after the fill, so each specific fill sets its own
 * condition first. The person, account and currency drop-down fills also store the filter in the
 * list, and FillDropDownList puts a stored filter back into the dictionary before copying. The
 * order is therefore set, save, copy. The removal functions work afterwards on items already in a
 * list.
 */
#include "controls/PickListFill.h"

#include "controls/ControlUtils.h"
#include "controls/LBDropDownList.h"
#include "model/DicTableUT.h"

namespace {

// Callers check for null: a fill then leaves its list empty, and removeHidden leaves the items
// unchanged.
TDicTableList *dictionaries()
{
    return DicTableList();
}

template <typename Add>
void copyEntries(TDicTable &dictionary, Add add)
{
    // The index runs over the whole dictionary and not over the matching entries, so dictionary
    // order is kept.
    for (int i = 0; i < dictionary.GetCount(); ++i)
        if (dictionary.MatchFilter(i))
            add(dictionary.GetItem(i));
}

void setCategoryFilter(TDicTable &categories, bool includeHidden)
{
    categories.Filter.Flag1 = 3;
    // An empty GroupText sets no group condition; ",0," asks for group "0", the same value by
    // which removeHidden recognises a category that is not hidden.
    categories.Filter.GroupText = includeHidden ? QString() : QStringLiteral(",0,");
    categories.FilterOn = true;
}

void saveFilter(TDicTable &dictionary, TLBDropDownList &list)
{
    // The condition and its on/off state are stored apart, the state in the list's tag. This must
    // run before FillDropDownList, which would otherwise bring back a filter saved by an earlier
    // fill.
    list.EnsureSavedFilter() = dictionary.Filter;
    SetTag(&list, dictionary.FilterOn ? 1 : 0);
}

// The person dictionary's filter for a kind set; false (filter off) for kinds 0.
bool setPersonFilter(TDicTable &persons, int kinds)
{
    if (kinds == 0) {
        persons.FilterOn = false;
        return false;
    }
    // Each set bit adds its position between commas: kinds 5 (bits 0 and 2) gives ",0,2,". Bits
    // above the third are not looked at.
    QString types = QStringLiteral(",");
    for (int kind = 0; kind < 3; ++kind)
        if (kinds & (1 << kind))
            types += QString::number(kind) + QLatin1Char(',');
    persons.Filter.TypeText = types;
    persons.FilterOn = true;
    return true;
}

void setAcctFilter(TDicTable &accounts, unsigned typeSet, int finishedKey, int capitalKey, const QString &currencyList)
{
    // With an empty typeSet the filter is off as a whole, so the other three arguments have no
    // effect.
    if (typeSet == 0) {
        accounts.FilterOn = false;
        return;
    }
    accounts.Filter.TypeSet = typeSet;
    accounts.Filter.Flag1 = capitalKey;
    accounts.Filter.GroupText = currencyList;
    accounts.Filter.Flag2 = finishedKey;
    accounts.FilterOn = true;
}

// Walks the items from the last: the keyed item and its parent stay, items without a category entry
// stay, every other hidden category goes.
void removeHidden(TPickItems &items, int key)
{
    TDicTableList *dics = dictionaries();
    if (!dics)
        return;
    TCategoryDicTable &categories = dics->GetCategoryDicTable();
    int parentOfKey = 0;
    // Going backwards keeps the unvisited indexes valid after a removal. It also means a parent is
    // spared only when it stands before its child: with hidden items 10, 11, 12 and key 11, whose
    // parent is 10, item 12 goes, 11 sets parentOfKey to 10, and 10 then stays.
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        const int id = items[i].Key;
        const int entry = categories.IndexOfID(id);
        if (id == key) {
            if (entry >= 0 && categories.GetItem(entry).Extra)
                parentOfKey = categories.GetItem(entry).Extra->ParentID;
            continue;
        }
        if (entry < 0)
            continue;
        if (categories.GetItem(entry).Keys.GroupText != QLatin1String("0") && id != parentOfKey)
            items.removeAt(i);
    }
}

} // namespace

void FillDropDownList(TDicTable &dictionary, TLBDropDownList &list)
{
    // A saved filter overrides whatever the dictionary currently has set; a list without one is
    // filled with the dictionary's current filter.
    if (const TIndex *saved = list.SavedFilter()) {
        dictionary.Filter = *saved;
        dictionary.FilterOn = Tag(&list) != 0;
    }
    list.Clear();
    copyEntries(dictionary, [&](const ADicRec &e) { list.AddItem(e.Text, e.ID); });
}

void FillTreeCloumList(TDicTable &dictionary, TLBTreeCloumDropDownList &list)
{
    list.Clear();
    copyEntries(dictionary, [&](const ADicRec &e) { list.AddItem(e.Text, e.ID); });
}

void FillStringList(TDicTable &dictionary, TObjectStrings &list)
{
    list.clear();
    // Plain lists take the text through DicDisplayText, whereas the pick lists receive the entry's
    // text unchanged.
    copyEntries(dictionary, [&](const ADicRec &e) { list.push_back({DicDisplayText(e.Text), e.ID}); });
}

void FillCategoryTree(TLBTreeCloumDropDownList &list, bool includeHidden)
{
    list.Clear();
    if (TDicTableList *dics = dictionaries()) {
        setCategoryFilter(dics->GetCategoryDicTable(), includeHidden);
        FillTreeCloumList(dics->GetCategoryDicTable(), list);
    }
}

void FillCategoryDropDown(TLBDropDownList &list, bool includeHidden)
{
    list.Clear();
    if (TDicTableList *dics = dictionaries()) {
        setCategoryFilter(dics->GetCategoryDicTable(), includeHidden);
        FillDropDownList(dics->GetCategoryDicTable(), list);
    }
}

void RemoveHiddenCategoriesTree(TLBTreeCloumDropDownList &list, int key)
{
    removeHidden(list.Items, key);
}

void RemoveHiddenCategories(TLBDropDownList &list, int key)
{
    removeHidden(list.Items, key);
}

void FillPersonTree(int kinds, TLBTreeCloumDropDownList &list)
{
    list.Clear();
    if (TDicTableList *dics = dictionaries()) {
        setPersonFilter(dics->GetPersonDicTable(), kinds);
        FillTreeCloumList(dics->GetPersonDicTable(), list);
    }
}

void FillPersonDropDown(int kinds, TLBDropDownList &list)
{
    list.Clear();
    if (TDicTableList *dics = dictionaries()) {
        TPersonDicTable &persons = dics->GetPersonDicTable();
        if (setPersonFilter(persons, kinds))
            saveFilter(persons, list);
        FillDropDownList(persons, list);
    }
}

void FillPersonStrings(int kinds, TObjectStrings &list)
{
    list.clear();
    if (TDicTableList *dics = dictionaries()) {
        setPersonFilter(dics->GetPersonDicTable(), kinds);
        FillStringList(dics->GetPersonDicTable(), list);
    }
}

void FillAcctStrings(unsigned typeSet, int finishedKey, TObjectStrings &list, int capitalKey,
                     const QString &currencyList, int extraID)
{
    list.clear();
    TDicTableList *dics = dictionaries();
    if (!dics)
        return;
    TAcctDicTable &accounts = dics->GetAcctDicTable();
    setAcctFilter(accounts, typeSet, finishedKey, capitalKey, currencyList);
    FillStringList(accounts, list);
    // The extra account goes to the end, and only if the filter has not already let it through, so
    // it is not listed twice.
    if (extraID > 0 && std::none_of(list.begin(), list.end(), [&](const TObjectString &s) { return s.ID == extraID; }))
        list.push_back({accounts.GetText(extraID), extraID});
}

void FillAcctDropDown(unsigned typeSet, int finishedKey, TLBDropDownList &list, int capitalKey,
                      const QString &currencyList, int extraID)
{
    list.Clear();
    TDicTableList *dics = dictionaries();
    if (!dics)
        return;
    TAcctDicTable &accounts = dics->GetAcctDicTable();
    setAcctFilter(accounts, typeSet, finishedKey, capitalKey, currencyList);
    saveFilter(accounts, list);
    FillDropDownList(accounts, list);
    // The extra account is not part of the saved filter: a later refill through FillDropDownList
    // clears the list and does not append it again.
    if (extraID > 0)
        list.AddItem(accounts.GetText(extraID), extraID);
}

void FillCurrencyDropDown(TLBDropDownList &list)
{
    list.Clear();
    if (TDicTableList *dics = dictionaries()) {
        TDicTable &currencies = dics->GetTransObjectDicTable().Currencies;
        // The switched-off state is saved as tag 0, so a refill lists all currencies too.
        currencies.FilterOn = false;
        saveFilter(currencies, list);
        FillDropDownList(currencies, list);
    }
}

void FillSecurityDropDown(TLBDropDownList &list)
{
    list.Clear();
    if (TDicTableList *dics = dictionaries()) {
        TDicTable &securities = dics->GetTransObjectDicTable().Securities;
        securities.FilterOn = false;
        // If the list carries a saved filter, FillDropDownList sets FilterOn from the tag; 0 keeps
        // the filter off.
        SetTag(&list, 0);
        FillDropDownList(securities, list);
    }
}
