/*
 * Loads, saves and deletes an account group together with the rows that hang on it. Load gathers
 * the name, bank details, online state and member accounts; Save writes only the name and the
 * details, so changes to the state or the members are not stored by it. Save and Delete do their
 * writes inside one write scope and change the object's ID only after the commit.
 */
#include "model/AcctGroup.h"

#include "store/GbkText.h"
#include "store/WriteScope.h"

TStdGroup::TStdGroup()
    : m_detail(std::make_unique<TAcctGroupDetail>())
    , m_state(std::make_unique<TAcctState>())
{
    // Clear reaches into m_detail, so the member objects have to be created in the initialiser
    // list before it runs.
    TStdGroup::Clear();
}

TStdGroup::~TStdGroup() = default;

void TStdGroup::Clear()
{
    TBaseObject::Clear();
    m_detail->ClearDetail();
}

bool TStdGroup::Load(int id)
{
    // Set to false first and to true only at the end, so every early return leaves the group
    // marked as not loaded.
    Loaded = false;
    if (id <= 0)
        return false;
    TLbQuery &q = Query();
    const bool stored = q.OpenSQL(QStringLiteral("select Name from TBAcctGroup where ID=?"), {id}) && !q.Eof();
    if (!stored)
        return false;
    Name = q.FieldByName(QStringLiteral("Name"))->AsString();
    // ReadDetail leaves its target untouched when there is no row, so old values have to be
    // cleared first. Its result is not checked: a group without a detail row still loads.
    m_detail->ClearDetail();
    ReadDetail(q, TDetailOwner::Group, id, *m_detail);
    m_state->ClearState();
    ReadState(q, TDetailOwner::Group, id, *m_state);
    Members.clear();
    if (!q.OpenSQL(QStringLiteral("select AcctID from TBAcctRelation where GroupID=? order by AcctID"), {id}))
        return false;
    for (; !q.Eof(); q.Next())
        Members.push_back(q.FieldByName(QStringLiteral("AcctID"))->AsInteger());
    q.Close();
    ID = id;
    Loaded = true;
    return true;
}

bool TStdGroup::Save()
{
    Name = CopyDBCS(Name.trimmed(), 1, NameCap);
    TLbQuery &q = Query();
    WriteScope scope(q.GetConnect());
    qint64 newId = ID;
    // An ID of 0 or below inserts a new row, any other must update exactly one; saving a group
    // whose row is gone therefore fails instead of creating it again.
    const bool rowWritten = ID <= 0 ? q.InsertRow(QStringLiteral("TBAcctGroup"), {{QStringLiteral("Name"), Name}}, &newId)
                                    : q.UpdateRow(QStringLiteral("TBAcctGroup"), {{QStringLiteral("Name"), Name}},
                                                  QStringLiteral("ID"), ID) &&
                                          q.RowsAffected() == 1;
    // Uses newId because ID is still the old one: if the insert yields 7, the details are keyed by
    // 7 while ID remains 0 until the commit.
    if (!rowWritten || !WriteDetail(q, TDetailOwner::Group, int(newId), *m_detail))
        return false;
    IncChangeCount();
    if (!scope.commit())
        return false;
    ID = int(newId);
    return true;
}

bool TStdGroup::Delete()
{
    // A group that was never stored has no rows, so deleting it succeeds at once.
    if (ID <= 0)
        return true;
    TLbQuery &q = Query();
    WriteScope scope(q.GetConnect());
    // The dependent rows go before the group row, so none of them refers to a missing group at any
    // step.
    for (const char *sql : {"delete from TBAcctRelation where GroupID=?", "delete from TBAcctState where GroupID=?",
                            "delete from TBAcctDetail where GroupID=?", "delete from TBAcctGroup where ID=?"})
        if (!q.ExecSQL(QLatin1String(sql), {ID}))
            return false;
    IncChangeCount();
    if (!scope.commit())
        return false;
    // With -1 a later Save takes the insert path and stores the group as a new one.
    ID = -1;
    Loaded = false;
    return true;
}
