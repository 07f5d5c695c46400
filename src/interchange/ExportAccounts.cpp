// The account groups and accounts of the export: ACCTLIST with its ACCTGROUP and ACCOUNT elements,
// the accounts' bank details, online state, groups and period element.
//
// Two choices of this writer:
//   - no online-banking password ever leaves the book: ACCTDETAIL carries no PASSWORD;
//   - the period element (TRANS) is written only for the accounts inside the account filter, and its
//     balances are the account's lines in its own currency, so that an import neither replaces the
//     history of an account the document does not carry nor books adjustments that only follow from
//     prices.

#include <QDate>
#include <memory>

#include "interchange/Export.h"
#include "model/AcctGroup.h"
#include "model/BussAccountUT.h"

int64_t AcctCashBalanceAt(int acctID, const QDate &date)
{
    TLbQuery q;
    const QString sum = q.GetSQLValue(
        QStringLiteral("select coalesce(sum(s.Amount),0) as Bala from TBStatement s join TBStdAcct a on a.ID=s.AcctID "
                       "where s.AcctID=? and s.TransObjectID=a.CurrType and s.TransDate<=?"),
        QStringLiteral("Bala"), {acctID, date});
    return sum.toLongLong();
}

QString TExport::PersonName(int id) { return CachedName('P', QStringLiteral("select Name from TBPerson where ID=?"), id); }

QString TExport::GroupName(int id)
{
    if (id <= 0)
        return {};
    TLbQuery q;
    return q.GetSQLValue(QStringLiteral("select Name from TBAcctGroup where ID=?"), QStringLiteral("Name"), {id});
}

bool TExport::WriteAccounts()
{
    FindSection("ACCTLIST", true);
    QList<int> groups, accounts;
    if (!Ids(QStringLiteral("select ID from TBAcctGroup where ID>0 order by ID"), groups)
        || !Ids(QStringLiteral("select ID from TBStdAcct where WriteOff=0 order by AcctType, CurrType, Name, ID"), accounts))
        return false;
    SetProgressTotal(int(groups.size() + accounts.size()));
    for (int id : std::as_const(groups)) {
        StepProgress();
        WriteGroup(id);
    }
    for (int id : std::as_const(accounts)) {
        StepProgress();
        WriteAccount(id);
    }
    return true;
}

void TExport::WriteGroup(int id)
{
    TStdGroup group;
    if (!group.Load(id) || FindGroupNode(group.Name, false))
        return;
    XmlElem e = FindSection("ACCTLIST", true).AppendChild("ACCTGROUP");
    e.SetAttr("NAME", group.Name);
    WriteAcctDetail(e, group.Detail());
}

XmlElem TExport::WriteAccount(int id)
{
    if (id <= 0)
        return {};
    std::unique_ptr<TStdAcct> acct = TStdAcct::CreateFromID(id);
    if (!acct || !acct->Loaded)
        return {};
    if (XmlElem found = FindAccountNode(acct->Name, false))
        return found;
    XmlElem e = FindSection("ACCTLIST", true).AppendChild("ACCOUNT");
    e.SetAttr("NAME", acct->Name);
    e.SetAttr("TYPE", QString::number(acct->AcctType));
    if (!Has(Person))
        WritePerson(acct->Owner);
    e.SetAttr("OWNER", PersonName(acct->Owner));
    CurrencyAttrs(e, acct->CurrType);
    if (!Has(CurrencyBit))
        WriteCurrency(acct->CurrType);
    e.SetAttr("DESCRIPTION", acct->Description);
    e.SetAttr("HIDEFLAG", BoolText(acct->HideFlag));
    // A written-off account that a transaction still names travels as written off.
    if (acct->IsWrittenOff())
        e.SetAttr("WRITEOFF", BoolText(true));
    if (acct->cacct > 0)
        e.SetAttr("CACCT", TStdAcct::GetNameByID(acct->cacct));
    WritePeriod(e, *acct);
    for (const QString &group : std::as_const(acct->GroupIDs))
        if (const QString name = GroupName(group.toInt()); !name.isEmpty())
            e.AppendChild("ACCTGROUP").SetAttr("NAME", name);
    if (KeepsDetail(acct->AcctType))
        WriteAcctDetail(e, acct->Detail());
    WriteAcctState(e, acct->State());
    WriteAcctKind(e, *acct);
    if (acct->cacct > 0)
        WriteAccount(acct->cacct);
    return e;
}

void TExport::WritePeriod(XmlElem account, const TStdAcct &acct)
{
    const bool inFilter = FilterAcctID == 0 || FilterAcctID == acct.ID;
    if (!inFilter || (AddTransType != 2 && KeepAcctOnlineBala))
        return;
    XmlElem period = account.AppendChild("TRANS");
    period.SetAttr("BEGINDATE", DateText(FilterBeginDate));
    period.SetAttr("ENDDATE", DateText(FilterEndDate));
    period.SetAttr("BEGINBALA", AmountText(AcctCashBalanceAt(acct.ID, FilterBeginDate.addDays(-1))));
    period.SetAttr("ENDBALA", AmountText(AcctCashBalanceAt(acct.ID, FilterEndDate)));
}

void TExport::WriteAcctDetail(XmlElem owner, const TAcctDetail &detail)
{
    XmlElem e = owner.AppendChild("ACCTDETAIL");
    if (detail.IsOnline) {
        e.SetAttr("BANK", QString::number(detail.BankID));
    } else if (detail.InstitutionID > 0) {
        if (!Has(Person))
            WritePerson(detail.InstitutionID);
        e.SetAttr("INSTITUTION", PersonName(detail.InstitutionID));
    }
    e.SetAttr("CARDNO", detail.CardNo());
    e.SetAttr("ACCTNO", detail.AcctNo());
    e.SetAttr("CLIENTNO", detail.ClientNo());
    e.SetAttr("RATE", FloatText(detail.Rate));
    e.SetAttr("CONTACT", detail.Contact());
    e.SetAttr("TELE", detail.Tele());
    e.SetAttr("NOTE", detail.Note());
    e.SetAttr("ISONLINE", BoolText(detail.IsOnline));
}

void TExport::WriteAcctState(XmlElem owner, const TAcctState &state)
{
    if (!state.LastDownloadDate.isValid() && state.OnlineBalance.isZero())
        return;
    XmlElem e = owner.AppendChild("ACCTSTAT");
    e.SetAttr("LASTDOWNDATE", DateText(state.LastDownloadDate.date()));
    e.SetAttr("ONLINEBALA", AmountText(state.OnlineBalance));
}

QString TExport::AccountNameOrPlaceholder(int id, int acctType)
{
    if (id != 0)
        return AccountName(id);
    const QString name = QStringLiteral("已注销%1类型").arg(acctType);
    if (FindAccountNode(name, false))
        return name;
    XmlElem e = FindAccountNode(name, true);
    e.SetAttr("TYPE", QString::number(acctType));
    e.SetAttr("CURRNAME", QStringLiteral("人民币"));
    e.SetAttr("CURRTYPE", QStringLiteral("0"));
    e.SetAttr("HIDEFLAG", BoolText(true));
    e.SetAttr("WRITEOFF", BoolText(true));
    // The kinds that carry an element of their own get it empty: the import keeps the kind's defaults.
    const std::pair<int, const char *> kindElements[] = {{3, "CREDITCARDACCT"}, {5, "DEPOSITEACCT"}, {6, "DEBTACCT"},
                                                         {7, "ASSETACCT"},      {8, "SECUACCT"},     {13, "INSUREACCT"}};
    for (const auto &[kind, element] : kindElements)
        if (kind == acctType)
            e.AppendChild(element);
    return name;
}
