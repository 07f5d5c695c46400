/*
 * Keeps one person or institution as a row of TBPerson, and holds the shared dictionary of persons
 * in step with it. Save and Delete write inside a WriteScope and leave the dictionary update to
 * its commit callback, so the lists do not show a change that was not committed. Delete first asks
 * IsInUse, which looks through the table of referring columns.
 */
#include "model/PersonOrg.h"

#include "model/DicTableUT.h"
#include "store/GbkText.h"
#include "store/WriteScope.h"

namespace {

// Every place a person is referred to, in the order they are tested.
constexpr std::pair<const char *, const char *> References[] = {
    {"TBAcctDetail", "InstitutionID"}, {"TBDebtAcct", "Creditor"},      {"TBDebtAcct", "Cautionern"},
    {"TbInsure", "Owner"},             {"TbInsure", "Beneficiary"},     {"TbInsure", "Insurer"},
    {"TbInsure", "Institution"},       {"TBOldTransaction", "PersonID"}, {"TBPlanTransaction", "PersonID"},
    {"TBTransaction", "PersonID"},     {"TBStdAcct", "Owner"},
};

} // namespace

void TPersonOrg::Clear()
{
    TBaseObject::Clear();
    Name.clear();
    Connect.clear();
    Address.clear();
    Birth = 0;
    Icon = 0;
    // The constructor calls Clear after m_kind is set, which is how each kind gets its Type. Load
    // replaces it with the stored value, whatever the kind of the object.
    Type = m_kind;
}

bool TPersonOrg::Load(int id)
{
    TLbQuery &q = Query();
    if (!q.OpenSQL(QStringLiteral("select * from TBPerson where ID=?"), {id}) || q.RecordCount() < 1) {
        q.Close();
        // A failed load resets only ID and Loaded; the other fields keep their earlier values.
        ID = 0;
        Loaded = false;
        return false;
    }
    ID = id;
    Name = q.FieldByName(QStringLiteral("Name"))->AsString();
    Type = q.FieldByName(QStringLiteral("Type"))->AsInteger();
    Connect = q.FieldByName(QStringLiteral("Connect"))->AsString();
    Address = q.FieldByName(QStringLiteral("Address"))->AsString();
    Birth = q.FieldByName(QStringLiteral("Birth"))->AsDateTime();
    IsMale = q.FieldByName(QStringLiteral("Sex"))->AsInteger() == 0;
    Icon = q.FieldByName(QStringLiteral("Icon"))->AsInteger();
    q.Close();
    Loaded = true;
    return true;
}

bool TPersonOrg::Save()
{
    // The caps are in bytes, so a name in Chinese characters reaches its limit sooner than one in
    // Latin letters. Trimming comes first, so that outer blanks do not use up the cap.
    Name = CopyDBCS(Name.trimmed(), 1, NameCap);
    Address = CopyDBCS(Address, 1, AddressCap);
    Connect = CopyDBCS(Connect, 1, ConnectCap);
    WriteScope scope(Query().GetConnect());
    const TColumnValues values = {
        {QStringLiteral("Name"), Name},       {QStringLiteral("Type"), Type},
        {QStringLiteral("Address"), Address}, {QStringLiteral("Connect"), Connect},
        {QStringLiteral("Birth"), Birth > 0 ? SqlValue(DateToText(Birth)) : SqlValue()},
        {QStringLiteral("Sex"), IsMale ? 0 : 1}, {QStringLiteral("Icon"), Icon}};
    if (!SaveRow(QStringLiteral("TBPerson"), values))
        return false;
    Loaded = true;
    // The list may not exist, hence the test inside the callback.
    scope.onCommit([] {
        if (DicTableList())
            DicTableList()->ReloadPersons();
    });
    return scope.commit();
}

bool TPersonOrg::IsInUse()
{
    // Stops at the first reference found. A new column that refers to a person must be added to
    // References, or Delete will leave it pointing at a missing row.
    for (const auto &[table, column] : References)
        if (Query().RecordExists(QStringLiteral("select 1 from %1 where %2=?").arg(QLatin1String(table), QLatin1String(column)), {ID}))
            return true;
    return false;
}

bool TPersonOrg::Delete()
{
    if (ID == 0 || IsInUse())
        return false;
    WriteScope scope(Query().GetConnect());
    if (!DeleteRow(QStringLiteral("TBPerson")))
        return false;
    // The id is copied because Clear below wipes the object; the callback then depends on no
    // member.
    const int id = ID;
    scope.onCommit([id] {
        if (DicTableList())
            DicTableList()->Persons.RemoveEntry(id);
    });
    if (!scope.commit())
        return false;
    Clear();
    return true;
}

bool TPersonOrg::NameExists(const QString &name)
{
    // The row's own ID is left out, so saving under an unchanged name is no clash. Type is not
    // compared: a name taken by an institution also counts for a family member.
    return Query().RecordExists(QStringLiteral("select ID from TBPerson where Name=? and ID<>?"), {name, ID});
}
