// The account groups and accounts of the import (ACCTLIST).
//
// Pass 1 stores the groups the book lacks; with the update flag on, a group the book has takes the
// document's bank details in place (it is never stored twice). Pass 2 stores the accounts the book
// lacks; with the update flag on, an account the book has takes the document's bank details and, for
// current accounts and credit cards online, its online state, and nothing else: an element whose kind
// differs from the stored account's is left alone, so an account never changes its kind.

#include <memory>

#include "interchange/Import.h"
#include "model/AcctGroup.h"
#include "model/BussAccountUT.h"
#include "store/WriteScope.h"

// Both passes walk the same child list, so groups and accounts may stand in any order in the
// document. Groups go first; an account that names a group, currency or capital account not stored
// yet makes it on demand through the Need methods. An account stored early that way is found by
// AccountIDOf when its own turn comes, and with update off it is skipped.
void TImport::ImportAccounts(bool update)
{
    const XmlElem list = FindSection("ACCTLIST", false);
    RefuseTwins(list, [](const XmlElem &e) { return e.Attr("NAME"); }, QStringLiteral("账户组"), "ACCTGROUP");
    RefuseTwins(list, [](const XmlElem &e) { return e.Attr("NAME"); }, QStringLiteral("账户"), "ACCOUNT");
    const QList<XmlElem> items = list.Children();
    SetProgressTotal(int(items.size()));
    for (const XmlElem &e : items) {
        StepProgress();
        if (e.Name() != u"ACCTGROUP" || AttrText(e, "NAME").trimmed().isEmpty())
            continue;
        // An ID below 1 means the book has no group of that name. With update off, an existing
        // group is not touched at all.
        const int existing = GroupIDOf(AttrText(e, "NAME"));
        if (existing < 1)
            ImportGroup(e, 0);
        else if (update)
            ImportGroup(e, existing);
    }
    // The total is set again because the second pass steps once for each child of the section,
    // groups included, just as the first did.
    SetProgressTotal(int(items.size()));
    for (const XmlElem &e : items) {
        StepProgress();
        if (e.Name() != u"ACCOUNT" || AttrText(e, "NAME").trimmed().isEmpty())
            continue;
        const int existing = AccountIDOf(AttrText(e, "NAME"));
        if (existing >= 1 && !update)
            continue;
        const std::optional<int> type = ParseInt(RequiredText(e, "TYPE"));
        // A TYPE that is no number or lies outside the range is reported and the loop goes on, so
        // one such account does not stop the import. ImportAccount also returns 0 for a stored
        // account of another kind; the existing < 1 test keeps that case from being reported as a
        // missing currency.
        if (type && *type >= TStdAcct::FirstAcctType && *type <= TStdAcct::LastAcctType) {
            // A new account only fails to be made here when it names no currency.
            if (ImportAccount(e, existing) == 0 && existing < 1)
                PassOverItem(QStringLiteral("账户“%1”").arg(AttrText(e, "NAME").trimmed().left(40)),
                             QStringLiteral("缺少币种（CURRNAME、CURRTYPE）"));
        } else {
            PassOverItem(QStringLiteral("账户“%1”").arg(AttrText(e, "NAME").left(40)),
                         QStringLiteral("账户类型%1本程序不能记录").arg(e.Attr("TYPE").left(40)));
        }
    }
}

// Stores a new group when existing is 0, or updates the bank details of the group with that ID.
// Returns the group's ID, or 0 when the element has no usable name or the stored group does not
// load; a failed save throws.
int TImport::ImportGroup(const XmlElem &e, int existing)
{
    const QString name = AttrText(e, "NAME");
    if (e.IsNull() || name.trimmed().isEmpty())
        return 0;
    TStdGroup group;
    if (existing > 0 && !group.Load(existing))
        return 0;
    // Only a new group takes its name from the document; an existing one keeps the spelling the
    // book has.
    if (existing <= 0) {
        group.Clear();
        group.Name = Fitted(e, "NAME", name.trimmed(), TStdGroup::NameCap);
    }
    // Returning the ID, not 0, tells the caller that the group exists although nothing in it was
    // changed.
    if (PluginBankID > 0 && existing > 0 && group.Detail().BankID != PluginBankID)
        return existing; // a plug-in changes only the groups of its own institution
    ImportAcctDetail(group.Detail(), e, QStringLiteral("账户组“%1”").arg(name.trimmed().left(40)));
    if (!group.Save())
        throw EImportRefused{QStringLiteral("导入文件中的账户组“%1”不能保存：%2").arg(name.left(40), SaveFailedText(m_query.GetConnect()))};
    if (existing <= 0)
        m_groups.Add(name, group.ID);
    return group.ID;
}

// Finds a group by name in the book, or makes it from the document's own ACCTGROUP element. 0
// means that neither has it, and the caller decides whether that is an error.
int TImport::NeedGroup(const QString &name)
{
    if (const int id = GroupIDOf(name))
        return id;
    XmlElem e = FindGroupNode(name, false);
    return e && !AttrText(e, "NAME").trimmed().isEmpty() ? ImportGroup(e, 0) : 0;
}

// Finds an account by name or creates it from its ACCOUNT element, which may stand later in the
// document. Through CapitalAccountOf this can nest inside another ImportAccount, which is why that
// method guards against rings.
int TImport::NeedAccount(const QString &name)
{
    if (const int id = AccountIDOf(name))
        return id;
    XmlElem e = FindAccountNode(name, false);
    return e ? ImportAccount(e, 0) : 0;
}

// Returns 0 for an account without a capital account, that is when CACCT is blank or names the
// account itself. A name that cannot be resolved throws, so 0 is not an error for callers.
int TImport::CapitalAccountOf(const XmlElem &e)
{
    const QString capital = AttrText(e, "CACCT");
    if (capital.trimmed().isEmpty() || capital.trimmed() == AttrText(e, "NAME").trimmed())
        return 0;
    const int id = NeedAccount(capital);
    if (id == 0)
        throw Unresolvable(QStringLiteral("账户“%1”").arg(AttrText(e, "NAME").trimmed().left(40)), QStringLiteral("资金账户"), capital,
                           bool(FindAccountNode(capital, false)));
    return id;
}

// Creates the account when existing is 0, otherwise updates the stored one. What the account
// refers to is resolved before its own Save, because it stores their IDs. Returns the ID, or 0
// when nothing was stored.
int TImport::ImportAccount(const XmlElem &e, int existing)
{
    const QString name = AttrText(e, "NAME"), currName = AttrText(e, "CURRNAME");
    const std::optional<int> currType = ParseInt(AttrText(e, "CURRTYPE")), type = ParseInt(AttrText(e, "TYPE"));
    if (e.IsNull() || name.trimmed().isEmpty() || currName.isEmpty() || !currType || !type)
        return 0;
    // The key marks the account as in progress. If A names B as its capital account and B names A,
    // the nested call for A finds the key taken and returns 0, and CapitalAccountOf, working for
    // B, throws instead of recursing without end.
    const QString key = QStringLiteral("A:") + FoldAscii(name);
    if (!Enter(key))
        return 0; // an account that names itself through its capital accounts
    // Releases the key on every way out, exceptions included. It is declared after Enter
    // succeeded, so a nested call that was turned away does not release the key its outer call
    // still holds.
    struct LeaveGuard {
        TImport *import;
        QString key;
        ~LeaveGuard() { import->Leave(key); }
    } leave{this, key};

    const int currency = NeedCurrency(currName, *currType);
    if (currency == 0)
        throw Unresolvable(QStringLiteral("账户“%1”").arg(name.left(40)), QStringLiteral("币种"), CurrencyLabelOf(currName, *currType),
                           bool(FindCurrencyNode(currName, *currType, false)));
    // An existing account is loaded by ID and must have the TYPE the element gives; a new one is
    // made as an object of that kind. A mismatch ends here, before any field is changed.
    std::unique_ptr<TStdAcct> acct = existing > 0 ? TStdAcct::CreateFromID(existing) : TStdAcct::CreateOfKind(*type);
    if (!acct || (existing > 0 && (!acct->Loaded || acct->AcctType != *type)))
        return 0;
    const bool isNew = existing <= 0;
    if (!isNew && PluginBankID > 0 && acct->Detail().BankID != PluginBankID)
        return existing; // a plug-in changes only the accounts of its own institution

    // The currency is set before ImportAcctKind because the deposit branch looks up its default
    // rate by CurrType. Clear comes first, or it would wipe what the kind child supplies.
    if (isNew) {
        acct->Clear();
        acct->CurrType = currency;
        ImportAcctKind(*acct, e);
        // Types 9 and 10 take their capital account here; for deposits and security accounts
        // ImportAcctKind does it.
        if (acct->AcctType == 9 || acct->AcctType == 10)
            acct->cacct = CapitalAccountOf(e);
    }
    const QString item = QStringLiteral("账户“%1”").arg(name.trimmed().left(40));
    if (KeepsDetail(acct->AcctType)) {
        ImportAcctDetail(acct->Detail(), e, item);
        // A new online account made by a plug-in gets the plug-in's own bank in place of the
        // document's BANK. This must follow ImportAcctDetail, which reads IsOnline and sets
        // BankID.
        if (isNew && PluginBankID > 0 && acct->Detail().IsOnline)
            acct->Detail().BankID = PluginBankID;
        // IsOnline is tested after the details are applied, so when the document gives no ISONLINE
        // the flag already in the object decides.
        if ((acct->AcctType == 2 || acct->AcctType == 3) && acct->Detail().IsOnline)
            ImportAcctState(acct->State(), e);
    }
    if (isNew) {
        acct->Name = Fitted(e, "NAME", name.trimmed(), TStdAcct::NameCap);
        acct->Description = AttrFitted(e, "DESCRIPTION", TStdAcct::DescriptionCap);
        acct->HideFlag = AttrBool(e, "HIDEFLAG");
        acct->SetWriteOff(AttrBool(e, "WRITEOFF"));
        acct->CurrType = currency;
        acct->Owner = MadePerson(e, "OWNER", item);
        acct->GroupIDs.clear();
        for (const XmlElem &group : e.Children()) {
            if (group.Name() != u"ACCTGROUP")
                continue;
            const QString groupName = RequiredText(group, "NAME");
            if (groupName.trimmed().isEmpty())
                continue; // no group named
            const int id = NeedGroup(groupName);
            if (id == 0)
                throw Unresolvable(item, QStringLiteral("账户组"), groupName, bool(FindGroupNode(groupName, false)));
            // Group IDs are kept as decimal text, so group 7 is stored as "7". The test keeps a
            // group named twice under one account from being listed twice.
            if (!acct->GroupIDs.contains(QString::number(id)))
                acct->GroupIDs << QString::number(id);
        }
    }
    if (!acct->Save())
        throw EImportRefused{QStringLiteral("导入文件中的账户“%1”不能保存：%2").arg(name.left(40), SaveFailedText(m_query.GetConnect()))};
    if (isNew) {
        m_accounts.Add(name, acct->ID);
        // RefreshDebtAccounts later touches only the accounts in this set, so an updated account
        // must not be added.
        m_createdAccounts.insert(acct->ID);
    }
    return acct->ID;
}

// Applies one ACCTDETAIL child to a group or an account. A blank text, a zero rate or a missing
// child leaves the present value, so an update cannot empty these fields.
void TImport::ImportAcctDetail(TAcctDetail &detail, const XmlElem &owner, const QString &item)
{
    const XmlElem e = FindChildNode(owner, "ACCTDETAIL");
    if (e.IsNull())
        return;
    if (!AttrText(e, "ISONLINE").isEmpty())
        detail.IsOnline = AttrBool(e, "ISONLINE");
    // The bank is a number for an online owner and a named institution for the others. The flag
    // was settled just above, and only the field of the chosen side is written.
    if (detail.IsOnline) {
        if (e.Has("BANK"))
            detail.BankID = AttrInt(e, "BANK");
    } else if (!AttrText(e, "INSTITUTION").trimmed().isEmpty()) {
        detail.InstitutionID = MadePerson(e, "INSTITUTION", item, 2);
    }
    // Pairs each attribute with its setter and its length cap, so a further text field needs just
    // one more row.
    struct Text {
        const char *name;
        void (TAcctDetail::*set)(const QString &);
        int cap;
    };
    for (const Text &text : {Text{"ACCTNO", &TAcctDetail::SetAcctNo, TAcctDetail::AcctNoCap},
                             Text{"CARDNO", &TAcctDetail::SetCardNo, TAcctDetail::CardNoCap},
                             Text{"CLIENTNO", &TAcctDetail::SetClientNo, TAcctDetail::ClientNoCap},
                             Text{"CONTACT", &TAcctDetail::SetContact, TAcctDetail::ContactCap},
                             Text{"TELE", &TAcctDetail::SetTele, TAcctDetail::TeleCap},
                             Text{"NOTE", &TAcctDetail::SetNote, TAcctDetail::NoteCap}})
        if (const QString value = AttrFitted(e, text.name, text.cap); !value.isEmpty())
            (detail.*text.set)(value);
    if (const double rate = AttrFloat(e, "RATE"); rate != 0)
        detail.Rate = rate;
    if (const QString password = AttrText(e, "PASSWORD"); !password.isEmpty() && !detail.SetPassword(password))
        throw EImportRefused{QStringLiteral("导入文件中的网银密码超出账簿能保存的长度：ACCTDETAIL 的 PASSWORD")};
}

// Unlike the details, the state is replaced as a whole once an ACCTSTAT child exists: a
// LASTDOWNDATE that is not above 0 clears the stored download date.
void TImport::ImportAcctState(TAcctState &state, const XmlElem &owner)
{
    const XmlElem e = FindChildNode(owner, "ACCTSTAT");
    if (e.IsNull())
        return;
    const TDateTime day = AttrDate(e, "LASTDOWNDATE");
    state.LastDownloadDate = day > 0 ? DateTimeToQDateTime(day) : QDateTime();
    state.OnlineBalance = Currency::fromRaw(AttrAmount(e, "ONLINEBALA"));
}

// Puts the document's current figures into the debts and deposits this import created. It depends
// on m_createdAccounts, so it has to run after ImportAccounts has filled that set.
void TImport::RefreshDebtAccounts()
{
    for (const XmlElem &e : FindSection("ACCTLIST", false).Children()) {
        if (e.Name() != u"ACCOUNT" || AttrText(e, "NAME").trimmed().isEmpty())
            continue;
        const int id = AccountIDOf(AttrText(e, "NAME"));
        if (id <= 0 || !m_createdAccounts.contains(id))
            continue; // the accounts the book had before keep what they are
        // The account is read anew from the book, so the refresh starts from what is stored now,
        // not from what ImportAccount wrote.
        std::unique_ptr<TStdAcct> acct = TStdAcct::CreateFromID(id);
        if (!acct || !acct->Loaded)
            continue;
        // RefreshDebt and RefreshDeposit cast without a check, so types 6 and 5 must stay matched
        // to the right method.
        if (acct->AcctType == 6)
            RefreshDebt(*acct, e);
        else if (acct->AcctType == 5)
            RefreshDeposit(*acct, e);
    }
}
