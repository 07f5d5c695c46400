/*
 * Narrows a parsed import to the accounts of one institution. Apply reads the accounts in scope
 * from the book, cuts the import's settings and its ACCTLIST down to them, and leaves the folded
 * names in m_allowed. Admits then measures a transaction against that set, so its answer means
 * something only after Apply has succeeded.
 */
#include "interchange/ImportProfile.h"

#include "interchange/Import.h"
#include "store/BaseObject.h"

namespace {

// An account period that bounds a deletion: both dates present and readable.
bool HasBothBounds(const XmlElem &period)
{
    return TInOut::ParseDate(period.Attr("BEGINDATE")) > 0 && TInOut::ParseDate(period.Attr("ENDDATE")) > 0;
}

void RemoveChildren(const XmlElem &element, const char *name)
{
    for (XmlElem child : element.Children())
        if (child.Name() == QLatin1String(name))
            child.Remove();
}

} // namespace

// Goes by the ending alone, in any letter case: InAcctName and CASHACCT count, an attribute ending
// in ACCTID does not.
bool TImportProfile::IsAccountAttribute(const QByteArray &name)
{
    const QByteArray upper = name.toUpper();
    return upper.endsWith("ACCT") || upper.endsWith("ACCTNAME");
}

bool TImportProfile::Apply(TImport &import) const
{
    QSet<int> scope;
    QSet<QString> &allowed = m_allowed;
    allowed.clear();
    if (!LoadScope(scope, allowed))
        return false;
    import.PluginScope = scope;
    import.Options &= TInOut::AcctInfo | TInOut::TransInfo;
    // Has to precede FilterAccounts, which looks for 3 when it drops periods without both bounds.
    if (import.AddTransType == 2)
        import.AddTransType = 3;
    import.DelTransDateType = 1;
    FilterAccounts(import, scope, allowed);
    return true;
}

bool TImportProfile::LoadScope(QSet<int> &ids, QSet<QString> &names) const
{
    // A BankID of 0 or less matches no row, so the scope stays empty; an AcctID of 0 or less lifts
    // the limit to one account. With BankID 5 and AcctID 12, account 12 is in scope only if its
    // detail row names bank 5.
    TLbQuery query;
    if (!query.OpenSQL(QStringLiteral("select a.ID, a.Name from TBAcctDetail d join TBStdAcct a on a.ID = d.AcctID "
                                      "where ? > 0 and d.BankID = ? and (? <= 0 or a.ID = ?)"),
                       {BankID, BankID, AcctID, AcctID}))
        return false;
    for (query.First(); !query.Eof(); query.Next()) {
        ids.insert(query.FieldByName(QStringLiteral("ID"))->AsInteger());
        names.insert(FoldAscii(query.FieldByName(QStringLiteral("Name"))->AsString()));
    }
    return true;
}

void TImportProfile::FilterAccounts(TImport &import, const QSet<int> &scope, QSet<QString> &allowed) const
{
    const XmlElem list = import.FindSection("ACCTLIST", false);
    if (!list)
        return;
    for (XmlElem child : list.Children()) {
        const QString name = child.Attr("NAME").trimmed();
        const int id = import.AccountIDOf(name);
        const bool inScope = child.Name() == u"ACCOUNT" && !name.isEmpty()
                          && (id > 0 ? scope.contains(id) : MayCreateAccounts);
        if (!inScope) {
            child.Remove();
            continue;
        }
        // Lets Admits pass transactions of an account the document brings. The CACCT loop below
        // waits until all names are in, so a link to an account listed later survives.
        allowed.insert(FoldAscii(name));
        RemoveChildren(child, "ACCTGROUP");
        if (id > 0)
            RemoveChildren(child, "ACCTDETAIL");
        else
            BindNewAccount(child);
        const XmlElem period = child.FirstChild("TRANS");
        if (period && import.AddTransType == 3 && !HasBothBounds(period))
            RemoveChildren(child, "TRANS");
    }
    // A capital account out of scope is not linked.
    for (XmlElem child : list.Children())
        if (child.Has("CACCT") && !allowed.contains(FoldAscii(child.Attr("CACCT").trimmed())))
            child.SetAttr("CACCT", QString());
}

// Overwrites what the document says in these two attributes; the rest of an existing ACCTDETAIL
// stays.
void TImportProfile::BindNewAccount(XmlElem account) const
{
    XmlElem detail = account.FirstChild("ACCTDETAIL");
    if (!detail)
        detail = account.AppendChild("ACCTDETAIL");
    detail.SetAttr("ISONLINE", TInOut::BoolText(true));
    detail.SetAttr("BANK", QString::number(BankID));
}

// Descends through all nested elements; one name outside the set refuses the whole element, while
// an empty account attribute is passed over.
bool TImportProfile::NamesOnlyAllowed(const XmlElem &element, const QSet<QString> &allowed)
{
    for (const QByteArray &attribute : element.AttrNames()) {
        if (!IsAccountAttribute(attribute))
            continue;
        const QString name = element.Attr(attribute.constData()).trimmed();
        if (!name.isEmpty() && !allowed.contains(FoldAscii(name)))
            return false;
    }
    for (const XmlElem &child : element.Children())
        if (!NamesOnlyAllowed(child, allowed))
            return false;
    return true;
}
