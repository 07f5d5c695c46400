/*
 * Stores income and expense categories in two levels and keeps the in-memory dictionary in step
 * with them. ID1 names the top category, or is 0 for a top category itself, whose CType its
 * subcategories take over. Writes run in a WriteScope and queue their dictionary change with
 * onCommit, so a write that is rolled back leaves the dictionary as it was. SetFreq and ToggleHide
 * update their column by ID without touching this object's fields, and queue the data-change
 * counter themselves.
 */
#include "model/Category.h"

#include "model/DicTableUT.h"
#include "store/GbkText.h"
#include "store/WriteScope.h"

namespace {

TCategoryDicTable *categoryDictionary()
{
    // Null while there is no dictionary list, so callers test the result before using it.
    return DicTableList() ? &DicTableList()->Categories : nullptr;
}

} // namespace

TCategory::TCategory()
{
    Clear();
}

void TCategory::Clear()
{
    TBaseObject::Clear();
    CName.clear();
    Description.clear();
    ID1 = 0;
    // 1 is income and 2 is expense, as the texts in QueueDictionaryEntry show.
    CType = 1;
    Freq = 0;
    Mandatory = false;
    HideFlag = false;
}

bool TCategory::Load(int id)
{
    TLbQuery &q = Query();
    // When the row is missing, the fields keep the values they had before the call.
    if (!q.OpenSQL(QStringLiteral("select * from TBCategory where ID=?"), {id}) || q.RecordCount() < 1) {
        q.Close();
        return false;
    }
    ID = id;
    CName = q.FieldByName(QStringLiteral("CName"))->AsString();
    Description = q.FieldByName(QStringLiteral("Description"))->AsString();
    ID1 = q.FieldByName(QStringLiteral("ID1"))->AsInteger();
    CType = q.FieldByName(QStringLiteral("CType"))->AsInteger();
    Freq = q.FieldByName(QStringLiteral("Freq"))->AsInteger();
    Mandatory = q.FieldByName(QStringLiteral("Mandatory"))->AsBoolean();
    HideFlag = q.FieldByName(QStringLiteral("HideFlag"))->AsInteger() == 1;
    q.Close();
    Loaded = true;
    return true;
}

int TCategory::ScalarInt(const QString &sql, const SqlParams &params)
{
    // The statement must name its result column V. An empty answer counts as 0.
    return Query().GetSQLValue(sql, QStringLiteral("V"), params).toInt();
}

bool TCategory::Save()
{
    CName = CopyDBCS(CName.trimmed(), 1, CNameCap);
    Description = CopyDBCS(Description, 1, DescriptionCap);
    WriteScope scope(Query().GetConnect());
    // A new category gets 10 more than the highest Freq under the same ID1: after 40 comes 50, and
    // the first one gets 10.
    if (ID == 0)
        Freq = 10 + ScalarInt(QStringLiteral("select coalesce(max(Freq), 0) as V from TBCategory where ID1=?"), {ID1});
    const TColumnValues values = {{QStringLiteral("ID1"), ID1},           {QStringLiteral("CName"), CName},
                                  {QStringLiteral("CType"), CType},       {QStringLiteral("Freq"), Freq},
                                  {QStringLiteral("Mandatory"), Mandatory}, {QStringLiteral("Description"), Description},
                                  {QStringLiteral("HideFlag"), HideFlag}};
    // The row is written first because SyncChildKinds needs the ID of a new category and reads the
    // kind back from the table.
    if (!SaveRow(QStringLiteral("TBCategory"), values) || !SyncChildKinds())
        return false;
    Loaded = true;
    QueueDictionaryEntry(scope);
    return scope.commit();
}

// Every subcategory has its top category's kind.
bool TCategory::SyncChildKinds()
{
    // For a subcategory the parent's stored kind wins: saved as 1 under a parent of kind 2, it
    // ends as 2. For a top category its own new kind spreads to its subcategories.
    const int top = ID1 > 0 ? ID1 : ID;
    TLbQuery &q = Query();
    const QString kind = q.GetSQLValue(QStringLiteral("select CType from TBCategory where ID=?"), QStringLiteral("CType"), {top});
    // No row for the top category, so Save fails and its write is not committed.
    if (kind.isEmpty())
        return false;
    CType = kind.toInt();
    return q.ExecSQL(QStringLiteral("update TBCategory set CType=? where ID1=?"), {CType, top})
        && (ID1 == 0 || q.ExecSQL(QStringLiteral("update TBCategory set CType=? where ID=?"), {CType, ID}));
}

void TCategory::QueueDictionaryEntry(WriteScope &scope)
{
    // The queued functions run at commit, so they hold copies and do not depend on this object
    // still existing or being unchanged.
    const int id = ID, parent = ID1, freq = Freq;
    if (CType != 1 && CType != 2) {
        // A category that is no longer income or expense leaves the pick lists.
        scope.onCommit([id] {
            if (auto *d = categoryDictionary())
                d->RemoveEntry(id);
        });
        return;
    }
    // A subcategory's entry also carries its parent's Freq; a top category passes its own for
    // both.
    const int parentFreq = parent > 0
        ? ScalarInt(QStringLiteral("select Freq as V from TBCategory where ID=?"), {parent}) : freq;
    const QString text = (parent > 0 ? QStringLiteral("  ") : QString()) + CName + QLatin1Char(',')
        + (CType == 1 ? QStringLiteral("收  入@$003E7749") : QStringLiteral("支  出@$00426CC4"));
    const QString hide = HideFlag ? QStringLiteral("1") : QStringLiteral("0");
    scope.onCommit([=] {
        if (auto *d = categoryDictionary())
            d->AddCategory(text, id, freq, parentFreq, parent, hide);
    });
}

bool TCategory::Delete()
{
    if (!Loaded || ID == 0 || IsSystem() || HasChildren() || IsUsed())
        return false;
    WriteScope scope(Query().GetConnect());
    if (!DeleteRow(QStringLiteral("TBCategory")))
        return false;
    const int id = ID;
    scope.onCommit([id] {
        if (auto *d = categoryDictionary())
            d->RemoveEntry(id);
    });
    return scope.commit();
}

bool TCategory::HasChildren(int id)
{
    return Query().RecordExists(QStringLiteral("select ID from TBCategory where ID1=?"), {own(id)});
}

// The category's own row is left out, so saving it under an unchanged name is no clash.
bool TCategory::NameExists(const QString &name)
{
    // CName compares without regard to case, as names do everywhere in the book.
    return Query().RecordExists(QStringLiteral("select ID from TBCategory where CName=? and ID<>?"), {name, ID});
}

bool TCategory::IsSystem(int id) const
{
    // IDs up to 99 count as system categories, which Delete refuses; 100 is the first that can go.
    return own(id) < 100;
}

bool TCategory::IsUsed(int id)
{
    const int c = own(id);
    // The numbered parameter ?1 lets one bound value serve all four tables. A row comes back if
    // even one of them uses the category.
    return Query().RecordExists(QStringLiteral(
        "select 1 where exists (select 1 from TBStatement where CategoryID=?1) "
        "or exists (select 1 from TBOldStatement where CategoryID=?1) "
        "or exists (select 1 from TBPlanStatement where CategoryID=?1) "
        "or exists (select 1 from TBBudgetItem where CategoryID=?1)"), {c});
}

bool TCategory::SetFreq(int id, int freq)
{
    WriteScope scope(Query().GetConnect());
    if (!Query().ExecSQL(QStringLiteral("update TBCategory set Freq=? where ID=?"), {freq, id}))
        return false;
    scope.onCommit([id, freq] {
        if (auto *d = categoryDictionary())
            d->SetFrequency(id, freq);
    });
    scope.onCommit(IncChangeCount);
    return scope.commit();
}

bool TCategory::IncFreq(int id, bool alsoParent)
{
    TCategory c;
    if (!c.Load(id) || !SetFreq(id, c.Freq + 1))
        return false;
    if (alsoParent && c.ID1 > 0) {
        TCategory parent;
        // The parent's increase is a separate write whose failure does not change the result: true
        // means the category itself was updated.
        if (parent.Load(c.ID1))
            SetFreq(parent.ID, parent.Freq + 1);
    }
    return true;
}

bool TCategory::ToggleHide(int id)
{
    TCategory c;
    if (!c.Load(id))
        return false;
    // The new state comes from the stored row, not from this object's HideFlag.
    const bool hide = !c.HideFlag;
    WriteScope scope(Query().GetConnect());
    TLbQuery &q = Query();
    if (!q.ExecSQL(QStringLiteral("update TBCategory set HideFlag=? where ID=?"), {hide, id}))
        return false;
    // Hiding or showing a top category does the same to its subcategories. Showing a subcategory
    // also shows its parent, so that it does not stay under a hidden one, while hiding it leaves
    // the parent alone.
    if (c.ID1 == 0)
        q.ExecSQL(QStringLiteral("update TBCategory set HideFlag=? where ID1=?"), {hide, id});
    else if (!hide)
        q.ExecSQL(QStringLiteral("update TBCategory set HideFlag=0 where ID=?"), {c.ID1});
    scope.onCommit([id] {
        if (auto *d = categoryDictionary())
            d->ToggleHidden(id);
    });
    scope.onCommit(IncChangeCount);
    return scope.commit();
}
