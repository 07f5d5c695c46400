/*
 * Stores budgets and their monthly amounts in the book and supplies a current budget where one is
 * needed. Both classes copy a row into their fields through the query they inherit, and close it
 * afterwards. Work that touches several rows or the current-budget setting runs in one write
 * scope, and a failing step returns before its commit. CreateDefaultBudget is handed to the book
 * as a hook and either points the setting at an existing budget or creates one.
 */
#include "model/Budget.h"

#include "store/Book.h"
#include "store/BusiSetting.h"
#include "store/Clock.h"
#include "store/GbkText.h"
#include "store/WriteScope.h"

namespace {

QDate readDate(TField *field)
{
    return DateTimeToDate(field->AsDateTime());
}

// The first budget of the book by ID; 0 when there is none.
int firstBudgetID(TBaseQuery &query)
{
    return query.GetSQLValue(QStringLiteral("select min(ID) as ID from TBBudget"), QStringLiteral("ID")).toInt();
}

// An amount in whole cents, halves away from zero (the way amounts are shown).
Currency toCents(Currency amount)
{
    // Rounds by way of the two-decimal text, so 12.345 becomes 12.35; if the text cannot be parsed
    // back, the amount stays unrounded.
    Currency cents;
    return Currency::tryParse(amount.toString(2), cents) ? cents : amount;
}

QString sumColumn(int month)
{
    return QStringLiteral("Sum%1").arg(month);
}

} // namespace

// ---- TBudget ----

void TBudget::Clear()
{
    TBaseObject::Clear();
    ItemIDs.clear();
    Name.clear();
    Description.clear();
    BudgetWay = 1;
    BeginDate = Clock::today();
    EndDate = BeginDate.addYears(1);
    CurrTypeID = 0;
}

bool TBudget::Load(int id)
{
    TLbQuery &q = Query();
    // The list belongs to the budget held before, so it goes even when the load fails; the other
    // fields change only once a row is found.
    ItemIDs.clear();
    if (!q.OpenSQL(QStringLiteral("select * from TBBudget where ID=?"), {id}) || q.RecordCount() < 1) {
        q.Close();
        return false;
    }
    ID = id;
    Name = q.FieldByName(QStringLiteral("Name"))->AsString();
    Description = q.FieldByName(QStringLiteral("Description"))->AsString();
    BudgetWay = q.FieldByName(QStringLiteral("BudgetWay"))->AsInteger();
    BeginDate = readDate(q.FieldByName(QStringLiteral("BeginDate")));
    EndDate = readDate(q.FieldByName(QStringLiteral("EndDate")));
    CurrTypeID = q.FieldByName(QStringLiteral("CurrTypeID"))->AsInteger();
    q.Close();
    Loaded = true;
    return true;
}

bool TBudget::Save()
{
    if (CurrTypeID <= 0)
        return false;
    // The caps count bytes, not characters, and trimming first keeps leading blanks from using up
    // the cap. The cut texts go back into the fields, which then match the stored row.
    Name = CopyDBCS(Name.trimmed(), 1, NameCap);
    Description = CopyDBCS(Description, 1, DescriptionCap);
    const TColumnValues values = {{QStringLiteral("Name"), Name},
                                  {QStringLiteral("Description"), Description},
                                  {QStringLiteral("CurrTypeID"), CurrTypeID},
                                  {QStringLiteral("BeginDate"), BeginDate},
                                  {QStringLiteral("EndDate"), EndDate},
                                  {QStringLiteral("BudgetWay"), BudgetWay}};
    if (!SaveRow(QStringLiteral("TBBudget"), values))
        return false;
    Loaded = true;
    return true;
}

bool TBudget::Delete()
{
    if (ID == 0)
        return false;
    ItemIDs.clear();
    WriteScope scope(Query().GetConnect());
    if (!Query().ExecSQL(QStringLiteral("delete from TBBudgetItem where BudgetID=?"), {ID})
        || !DeleteRow(QStringLiteral("TBBudget")))
        return false;
    TBusiSetting *settings = BusiSetting();
    // Runs after the row is deleted, so the lowest remaining ID cannot be this budget's. With none
    // left the setting receives 0.
    if (settings && settings->GetCurBudgetID() == ID && !settings->SetCurBudgetID(firstBudgetID(Query())))
        return false;
    if (!scope.commit())
        return false;
    // The ID is kept until the commit has succeeded, so a failed call can be repeated on the same
    // object.
    ID = 0;
    return true;
}

// The returned reference is the member itself, so a later call, Load, Clear or Delete changes it
// under the caller. A failed query yields an empty list.
const TIDList &TBudget::GetItemIDs()
{
    ItemIDs.clear();
    TLbQuery &q = Query();
    if (q.OpenSQL(QStringLiteral("select ID from TBBudgetItem where BudgetID=? order by ID"), {ID}))
        for (; !q.Eof(); q.Next())
            ItemIDs.push_back(q.Fields(0)->AsInteger());
    q.Close();
    return ItemIDs;
}

int TBudget::GetBudgetCount()
{
    return Query().GetSQLValue(QStringLiteral("select count(*) as A from TBBudget"), QStringLiteral("a")).toInt();
}

// ---- TBudgetItem ----

void TBudgetItem::Clear()
{
    TBaseObject::Clear();
    BudgetID = 0;
    CategoryID = 0;
    CType = 2;
    Sums.fill(Currency());
}

bool TBudgetItem::Load(int id)
{
    Loaded = false;
    TLbQuery &q = Query();
    // The join supplies CType, which belongs to the category and is therefore not among the
    // columns Save writes.
    if (!q.OpenSQL(QStringLiteral("select a.*, b.CType from TBBudgetItem as a, TBCategory as b "
                                  "where a.ID=? and a.CategoryID=b.ID"),
                   {id})
        || q.RecordCount() < 1) {
        q.Close();
        return false;
    }
    ID = id;
    BudgetID = q.FieldByName(QStringLiteral("BudgetID"))->AsInteger();
    CategoryID = q.FieldByName(QStringLiteral("CategoryID"))->AsInteger();
    CType = q.FieldByName(QStringLiteral("CType"))->AsInteger();
    for (int m = 1; m <= 12; ++m)
        Sum(m) = q.FieldByName(sumColumn(m))->AsCurrency();
    q.Close();
    Loaded = true;
    return true;
}

bool TBudgetItem::Save()
{
    if (CategoryID <= 0)
        return false;
    WriteScope scope(Query().GetConnect());
    const QString existing = Query().GetSQLValue(
        QStringLiteral("select ID from TBBudgetItem where BudgetID=? and CategoryID=?"), QStringLiteral("ID"),
        {BudgetID, CategoryID});
    // Taking over the stored ID makes SaveRow update that row: a new item for a category that
    // already has row 12 is saved as 12.
    if (!existing.isEmpty())
        ID = existing.toInt();
    TColumnValues values = {{QStringLiteral("BudgetID"), BudgetID}, {QStringLiteral("CategoryID"), CategoryID}};
    for (int m = 1; m <= 12; ++m) {
        // Rounded in place, so that after saving the object holds the same amounts as the table.
        Sum(m) = toCents(Sum(m));
        values.push_back({sumColumn(m), Sum(m)});
    }
    if (!SaveRow(QStringLiteral("TBBudgetItem"), values) || !scope.commit())
        return false;
    Loaded = true;
    return true;
}

bool TBudgetItem::Delete()
{
    // An item with ID 0 has no row to delete, which counts as success here, while TBudget::Delete
    // answers false for it.
    if (ID != 0 && !DeleteRow(QStringLiteral("TBBudgetItem")))
        return false;
    ID = 0;
    return true;
}

// ---- the default budget ----

void CreateDefaultBudget()
{
    TBusiSetting *settings = BusiSetting();
    if (!settings)
        return;
    TBudget budget;
    if (budget.GetBudgetCount() != 0) {
        settings->SetCurBudgetID(firstBudgetID(budget.Query()));
        return;
    }
    const int year = Clock::today().year();
    budget.Name = QStringLiteral("我的预算");
    budget.Description = QStringLiteral("收支预算");
    // Save refuses a currency of 0 or less, so without a base currency no default budget is
    // created.
    budget.CurrTypeID = settings->GetBaseCurrency();
    budget.BudgetWay = 1;
    budget.BeginDate = QDate(year, 1, 1);
    budget.EndDate = QDate(year, 12, 31);
    WriteScope scope;
    // Save has to come first because the setting needs the new ID. When either step fails nothing
    // is committed, so the budget and its place as the current one are stored together.
    if (budget.Save() && settings->SetCurBudgetID(budget.ID))
        scope.commit();
}

void InstallBudgetHooks(TBook &book)
{
    book.SetHook(TBookHook::CreateDefaultBudget, CreateDefaultBudget);
}
