#pragma once
// The lookup dictionaries: in-memory lists of the book's categories, accounts, persons and trade
// objects behind every pick list and every "name of this id" on a screen. They are built from the
// book (categories when the list is made, the others on first use) and kept current entry by entry
// by the business objects' saves and deletes; nothing reloads them when the data-change counter moves.
//
// Each entry carries the filter data of TIndex; each dictionary one filter that the fill routines
// set before they copy entries into a pick list.

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TBook;
class TBaseQuery;

// The filter data of an entry, and the shape of a dictionary's filter.
struct TIndex {
    int Flag1 = 3;     // entry: 0 or 1; filter: 0 or 1 must be equal, anything else is no condition
    int Flag2 = 3;
    QString GroupText; // entry: one value; filter: ",a,b," list, empty for no condition
    QString TypeText;  // as GroupText
    unsigned TypeSet = 0; // filter only: bit n for member n (1..13); when not empty it replaces TypeText
    int Hidden = 0;    // entry: 1 hides an account entry from every pick list

    static unsigned SetOf(std::initializer_list<int> members);
};

// The order data of a category entry.
struct RCategoryOrder {
    int ParentFreq = 0;
    int Freq = 0;
    int ParentID = 0;
    int ID = 0;
};

struct ADicRec {
    QString Text; // "name,kind@colour" (the part after "," and after "@" optional)
    int ID = 0;
    TIndex Keys;
    std::unique_ptr<RCategoryOrder> Extra; // categories only
};

// "name,kind@colour" → "name | kind"; and → "name" (trimmed, cut at "@", ",", chr(4)).
QString DicDisplayText(const QString &text);
QString DicPlainText(const QString &text);

class TDicTable
{
public:
    TDicTable();
    virtual ~TDicTable() = default;
    TDicTable(const TDicTable &) = delete;
    TDicTable &operator=(const TDicTable &) = delete;

    void AddEntry(const QString &text, int id, const QString &groupText);
    void AddEntryEx(const QString &text, int id, const QString &groupText, const QString &typeText);
    void RemoveEntry(int id);
    void DeleteAt(int index);
    void Clear() { m_entries.clear(); }

    QString GetText(int id) const;
    int IndexOfID(int id) const;
    int GetCount() const { return int(m_entries.size()); }
    const ADicRec &GetItem(int index) const { return *m_entries[size_t(index)]; }
    virtual bool MatchFilter(int index) const;

    bool Loading = false;
    TIndex Filter;
    bool FilterOn = false;

    // The trade-object dictionaries tell the balance cache the new display name of an object.
    std::function<void(int id, const QString &name)> OnRenamed;

protected:
    static bool CachesLive();
    // The keys of a plain entry: Flag1 1, Flag2 0 and the two texts.
    static TIndex EntryKeys(const QString &groupText, const QString &typeText);
    ADicRec &Append(const QString &text, int id, const TIndex &keys);
    std::vector<std::unique_ptr<ADicRec>> m_entries;
};

class TCategoryDicTable : public TDicTable
{
public:
    void AddCategory(const QString &text, int id, int freq, int parentFreq, int parentID, const QString &hideText);
    void ToggleHidden(int id);
    void SetFrequency(int id, int freq);
    void SetSorted(bool value);
    bool Sorted() const { return m_sorted; }
    void Sort();
    void Load(TBaseQuery &query);
    bool MatchFilter(int index) const override;

    bool Loaded = false;

private:
    bool m_sorted = false;
};

class TAcctDicTable : public TDicTable
{
public:
    void AddAcct(const QString &name, int id, bool hidden, const QString &acctTypeText, const QString &currTypeText,
                 bool finished, bool noCapitalAcct);
    void Load(TBaseQuery &query);
    bool MatchFilter(int index) const override;

    bool Loaded = false;
};

class TPersonDicTable : public TDicTable
{
public:
    void AddPerson(const QString &text, int id, const QString &typeText);
    void Load(TBaseQuery &query);
    void Reload(TBaseQuery &query) { Load(query); }

    bool Loaded = false;
};

class TTransObjectDicTable
{
public:
    void Load(TBaseQuery &query);

    bool Loaded = false;
    TDicTable Currencies, Securities, Bonds, Funds, Goods, GoodsTypes;
};

class TDicTableList
{
public:
    TDicTableList(); // loads the categories at once
    TCategoryDicTable &GetCategoryDicTable();
    TAcctDicTable &GetAcctDicTable();
    TPersonDicTable &GetPersonDicTable();
    TTransObjectDicTable &GetTransObjectDicTable();

    // Reloads the person dictionary (every save of a person does).
    void ReloadPersons();

    TCategoryDicTable Categories;
    TAcctDicTable Accounts;
    TPersonDicTable Persons;
    TTransObjectDicTable TransObjects;
};

// The dictionaries of the open book; none while no book is open.
TDicTableList *DicTableList();
void CreateDicTableList();
void FreeDicTableList();
// Sets the book's hooks LoadDictionaries and FreeDictionaries.
void InstallDictionaryHooks(TBook &book);

// The name of a currency object ("" when it has no entry); the currency of an account as decimal
// text ("" when the account has no entry).
QString GetCurrencyName(int currencyID);
QString GetAcctCurrType(int acctID);

// Every trade-object dictionary passes new display names through this, once set (the balance cache
// renames its items).
void SetObjectRenameHandler(std::function<void(int id, const QString &name)> handler);
