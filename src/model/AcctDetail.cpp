/*
 * Moves bank details and online state between objects and their rows, for accounts and groups
 * alike. The owner kind chooses the key column, and the same SQL serves both. Reads fill an object
 * field by field, while writes go through one shared update-or-insert. The password takes its own
 * path through TAcctPassword and is not among the columns handled here. No function opens a write
 * scope, so a caller that needs several writes to stand or fall together has to hold one.
 */
#include "model/AcctDetail.h"

#include "store/DateTime.h"
#include "store/GbkText.h"

// Resets the fields of the detail only; the inherited ID is left alone.
void TAcctDetail::ClearDetail()
{
    InstitutionID = 0;
    BankID = 0;
    Rate = 0;
    IsOnline = false;
    m_acctNo.clear();
    m_contact.clear();
    m_cardNo.clear();
    m_tele.clear();
    m_clientNo.clear();
    m_password.clear();
    m_note.clear();
}

bool TAcctDetail::SetPassword(const QString &text)
{
    // Checked before the assignment, so a refusal leaves the former password in place and the
    // caller has to look at the result.
    if (!TAcctPassword::Fits(text))
        return false;
    m_password = text;
    return true;
}

namespace {

// Updates the owner's row of Table when it has one, else inserts it with the key column.
bool UpsertOwnerRow(TBaseQuery &query, const QString &table, TDetailOwner owner, int ownerId, TColumnValues values)
{
    const QString key = DetailKeyColumn(owner);
    // A failed update ends here; only one that ran and matched no row may go on to the insert,
    // otherwise an error could lead to a second row for the owner.
    if (!query.UpdateRow(table, values, key, ownerId))
        return false;
    if (query.RowsAffected() > 0)
        return true;
    // The update needs the key only in its condition, but a new row must carry it as a column;
    // values is taken by copy, so the caller's list stays as it was.
    values.push_back({key, ownerId});
    return query.InsertRow(table, values);
}

} // namespace

bool ReadDetail(TBaseQuery &query, TDetailOwner owner, int ownerId, TAcctDetail &detail)
{
    if (!query.OpenSQL(QStringLiteral("select InstitutionID, AcctNo, CardNo, ClientNo, Rate, Contact, Tele, BankID, "
                                      "IsOnline, Note from TBAcctDetail where %1=?")
                           .arg(DetailKeyColumn(owner)),
                       {ownerId}) ||
        query.Eof())
        return false;
    auto field = [&query](const char *name) { return query.FieldByName(QLatin1String(name)); };
    detail.InstitutionID = field("InstitutionID")->AsInteger();
    // The texts go through the setters, so an overlong value from the book is cut to its cap in
    // memory and the shorter text is what the next WriteDetail stores.
    detail.SetAcctNo(field("AcctNo")->AsString());
    detail.SetCardNo(field("CardNo")->AsString());
    detail.SetClientNo(field("ClientNo")->AsString());
    detail.Rate = field("Rate")->AsFloat();
    detail.SetContact(field("Contact")->AsString());
    detail.SetTele(field("Tele")->AsString());
    detail.BankID = field("BankID")->AsInteger();
    detail.IsOnline = field("IsOnline")->AsBoolean();
    detail.SetNote(field("Note")->AsString());
    // The result set is finished before the same query object is used again to read the password.
    query.Close();
    // A stored password longer than the cap (from elsewhere) is not cut: it reads as none.
    if (!detail.SetPassword(TAcctPassword::Read(query, owner, ownerId)))
        detail.SetPassword(QString());
    return true;
}

bool WriteDetail(TBaseQuery &query, TDetailOwner owner, int ownerId, const TAcctDetail &detail)
{
    // The password is written only after the row was updated or inserted; a failure in either step
    // makes the whole call false.
    return UpsertOwnerRow(query, QStringLiteral("TBAcctDetail"), owner, ownerId,
                          {{QStringLiteral("InstitutionID"), detail.InstitutionID},
                           {QStringLiteral("AcctNo"), detail.AcctNo()},
                           {QStringLiteral("CardNo"), detail.CardNo()},
                           {QStringLiteral("ClientNo"), detail.ClientNo()},
                           {QStringLiteral("Rate"), detail.Rate},
                           {QStringLiteral("Contact"), detail.Contact()},
                           {QStringLiteral("Tele"), detail.Tele()},
                           {QStringLiteral("BankID"), detail.BankID},
                           {QStringLiteral("IsOnline"), detail.IsOnline},
                           {QStringLiteral("Note"), detail.Note()}}) &&
           TAcctPassword::Write(query, owner, ownerId, detail.Password());
}

bool ReadState(TBaseQuery &query, TDetailOwner owner, int ownerId, TAcctState &state)
{
    if (!query.OpenSQL(QStringLiteral("select ID, LastDownloadDate, OnlineBalance from TBAcctState where %1=?")
                           .arg(DetailKeyColumn(owner)),
                       {ownerId}) ||
        query.Eof())
        return false;
    state.ID = query.FieldByName(QStringLiteral("ID"))->AsInteger();
    // Text that does not match DateTimeFormat, an empty one included, gives an invalid date, which
    // stands for never downloaded.
    state.LastDownloadDate = QDateTime::fromString(query.FieldByName(QStringLiteral("LastDownloadDate"))->AsString(),
                                                   QLatin1String(DateTimeFormat));
    state.OnlineBalance = query.FieldByName(QStringLiteral("OnlineBalance"))->AsCurrency();
    query.Close();
    return true;
}

bool WriteState(TBaseQuery &query, TDetailOwner owner, int ownerId, const TAcctState &state)
{
    // The row is found by its owner, not by state.ID, and state is const: after an insert the new
    // row's ID reaches the object only through ReadState.
    return UpsertOwnerRow(query, QStringLiteral("TBAcctState"), owner, ownerId,
                          {{QStringLiteral("LastDownloadDate"), state.LastDownloadDate},
                           {QStringLiteral("OnlineBalance"), state.OnlineBalance}});
}
