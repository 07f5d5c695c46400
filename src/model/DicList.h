#pragma once
// The book's ad-hoc list queries that screens show in grids and trees or walk through. Each
// operation builds one statement and opens it on the object's query, left on its first row; nothing
// is cached. Lists of IDs passed in (accounts, groups) are texts of integers separated by commas;
// only the parsed integers enter a statement, and a text of another form matches nothing.

#include <QDate>
#include <QString>
#include <memory>
#include <vector>

#include "store/BaseObject.h"

class TSchedule;

class TDicList : public TBaseListQ
{
public:
    explicit TDicList(TBaseQuery *query = nullptr) : TBaseListQ(query) {}

    // The accounts not written off, with TypeName and ChineseName, by kind, currency and name.
    // TypeSet: bit n for account kind n (1..13), none for every kind; Groups: group IDs, or "-" for
    // the accounts in no group; CurrType > 0: the accounts of that currency without a capital account;
    // OnlyUsed: accounts with statement lines.
    bool QueryAccounts(const QString &idList, int currType, unsigned typeSet, const QString &groups,
                       bool includeFinished, bool onlyUsed, bool includeHidden);
    // The income and expense categories with a name as pick-list items: PFreq, XID, TransType,
    // TransName, CateID, fatherID, CType, CName, CCName, Mandatory, Freq, HideFlag; by the top
    // category's frequency, each top category followed by its subcategories, then frequency, then name.
    bool QueryCategoryPicks();
    // The category page's lists: kind 1 income and expense, 2 the transfer items, 3 the system kinds,
    // 4 the system balance kinds; any other kind the categories of the kinds in CTypes (bit n for
    // kind n, 1..4; none for all four).
    bool QueryCategoryList(unsigned cTypes, int kind);
    // ID, Type and AheadDays of the schedules (Type above 1), in ID order.
    bool QuerySchedules(bool includeFinished, bool includeAcctBound);
    // The active schedules whose next date is not after today plus their advance days, in ID order.
    std::vector<std::shared_ptr<TSchedule>> GetDueSchedules();
    // The detail rows of one kind of trade object (3 securities, 4 funds, 5 bonds); other kinds open
    // nothing.
    bool QueryObjectDetails(int objType, int secuType);
    // The trade objects of one kind with a display column ObjName; OnlyUsed: objects with lines.
    bool QueryTransObjects(int objType, int secuType, bool onlyUsed);
    // The account groups with an institution's icon, after the pseudo-groups "<所有账户>" (−1) and
    // "<无账户组>" (0).
    bool QueryAcctGroups();
    // The fixed-deposit certificates; DepositTypes: bit n for deposit type n (0..5), none for all.
    bool QueryDepositAccts(unsigned depositTypes, const QString &groups, bool includeFinished, bool includeHidden);
    bool QueryDiary();
    bool QueryBudgets();
    // The first and last transaction dates; 1900-01-01 and today when the book has none.
    QDate GetMinTransDate();
    QDate GetMaxTransDate();
    // The persons of the kinds in Types (bit n for kind n, 0..2; none for all) with sexname, typename
    // and TheIcon, by kind.
    bool QueryPersons(unsigned types);
    static QString GetSecuTypeName(int secuType);
    // The user's categories under a parent (0: the top categories) other than one.
    bool QueryChildCategories(int parentID, int excludeID);
    // The securities that securities accounts hold.
    bool QueryHeldSecurities();
    bool QueryExchangeRates();
    bool QueryOnlineAccts();

private:
    QDate TransDateBound(const char *aggregate, const QDate &none);
};
