// The plug-in information document: what the host tells an online-banking plug-in of the open book
// before each operation. It describes only what the plug-in works for: the accounts whose online
// details name its institution (or the one account it was called for), their passwords, and the
// account groups of that institution; other institutions' accounts and secrets are never in it.

#include "interchange/Export.h"
#include "model/AcctPassword.h"

namespace {

const QString SysCurrencyColumns =
    QStringLiteral("select ChineseName, EnglishAbbr, CashOrBill, RMBPrice from TBCurrency order by TransObjID");

// Every category with a name, hidden ones included: by the top category's frequency, each top
// category followed by its children, then frequency and name.
const QString SysCategoryColumns = QStringLiteral(
    "select c.CName, coalesce(p.CName, '') as FName, c.CType, c.Mandatory, c.Description, c.Freq, "
    "coalesce(p.Freq, c.Freq) as TopFreq, coalesce(p.ID, c.ID) as TopID, case when p.ID is null then 0 else 1 end as Lvl "
    "from TBCategory c left join TBCategory p on p.ID = c.ID1 and c.ID1 > 0 "
    "where c.CName <> '' and c.CType between 1 and 4 "
    "order by TopFreq desc, TopID, Lvl, c.Freq desc, c.CName");

// The accounts whose kind and currency exist, written-off and hidden ones included, of one
// institution (and one account when the second value is above 0).
const QString SysAccountColumns = QStringLiteral(
    "select a.ID, a.Name, a.Description, a.AcctType, c.ChineseName as CurrName, c.CashOrBill as CurrType, "
    "coalesce(d.AcctNo, '') as AcctNo, coalesce(d.CardNo, '') as CardNo, coalesce(d.ClientNo, '') as ClientNo, "
    "coalesce(d.Rate, 0) as Rate, coalesce(d.Contact, '') as Contact, coalesce(d.Tele, '') as Tele, "
    "coalesce(d.IsOnline, 0) as IsOnline, coalesce(d.BankID, 0) as BankID, s.LastDownloadDate, "
    "p.AcctID as DepAcct, p.Type as DepType, p.Term as DepTerm, p.InitSum as DepInitSum, "
    "coalesce(p.TaxDeduct, 0) as DepTaxDeduct, p.BeginDate as DepBeginDate "
    "from TBStdAcct a join TBAcctType b on a.AcctType = b.ID join TBCurrency c on a.CurrType = c.TransObjID "
    "left join TBAcctDetail d on d.AcctID = a.ID left join TBAcctState s on s.AcctID = a.ID "
    "left join TBDepositAcct p on p.AcctID = a.ID "
    "where ? > 0 and d.BankID = ? and (? <= 0 or a.ID = ?) order by a.ID");

const QString SysGroupColumns = QStringLiteral(
    "select g.Name, d.AcctNo, d.CardNo, d.ClientNo, d.IsOnline, d.BankID "
    "from TBAcctGroup g join TBAcctDetail d on d.GroupID = g.ID where ? > 0 and d.BankID = ? order by g.ID");

// The date of day 0, which the document gives accounts without a deposit.
const QString DayZero = QStringLiteral("1899-12-30");

} // namespace

bool TExport::BuildSysInfo(int32_t pluginId, int acctId)
{
    m_document = XmlDoc();
    m_document.SetRoot("SysInfo").SetAttr("InfoVer", QStringLiteral("4.5"));
    return WriteSysCurrencies() && WriteSysCategories() && WriteSysAccounts(pluginId, acctId)
        && WriteSysAcctGroups(pluginId);
}

QByteArray TExport::SysInfoBytes() const
{
    QByteArray bytes = FilterControlChars(m_document.Serialize());
    bytes.replace("\r\n", "\n");
    bytes.replace("\n", "\r\n");
    return bytes;
}

bool TExport::WriteSysRows(const char *section, const char *item, const QString &sql, const SqlParams &params,
                           void (TExport::*fill)(XmlElem))
{
    if (!Open(sql, params))
        return false;
    XmlElem parent; // written only when there are rows
    for (m_query.First(); !m_query.Eof(); m_query.Next()) {
        if (!parent)
            parent = FindSection(section, true);
        (this->*fill)(parent.AppendChild(item));
    }
    m_query.Close();
    return true;
}

void TExport::SysCurrencyFromRow(XmlElem e)
{
    e.SetAttr("CNNAME", Field("ChineseName"));
    e.SetAttr("ENABBR", Field("EnglishAbbr"));
    e.SetAttr("CASHORBILL", QString::number(Field("CashOrBill").toInt()));
    e.SetAttr("RMBPRICE", FloatText(double(m_query.FieldByName(QStringLiteral("RMBPrice"))->AsCurrency().raw()) / Currency::Scale));
}

bool TExport::WriteSysCurrencies()
{
    return WriteSysRows("CurrList", "Currency", SysCurrencyColumns, {}, &TExport::SysCurrencyFromRow);
}

bool TExport::WriteSysCategories()
{
    return WriteSysRows("CATEGORYLIST", "CATEGORY", SysCategoryColumns, {}, &TExport::CategoryAttrsFromRow);
}

void TExport::SysAccountFromRow(XmlElem e)
{
    const bool deposit = !m_query.FieldByName(QStringLiteral("DepAcct"))->IsNull();
    const TDateTime lastDown = m_query.FieldByName(QStringLiteral("LastDownloadDate"))->AsDateTime();
    QString lastDownText;
    if (lastDown > 0)
        lastDownText = lastDown == TDateTime(int64_t(lastDown)) ? DateToText(lastDown) : DateTimeToText(lastDown);
    // The password is read through its keeper (it is stored sealed), on a query of its own.
    TLbQuery passwordQuery;
    const QString password = TAcctPassword::Read(passwordQuery, TDetailOwner::Account, Field("ID").toInt());

    e.SetAttr("Name", Field("Name"));
    e.SetAttr("Type", QString::number(Field("AcctType").toInt()));
    e.SetAttr("AcctNo", Field("AcctNo"));
    e.SetAttr("CardNo", Field("CardNo"));
    e.SetAttr("ClientNo", Field("ClientNo"));
    e.SetAttr("InstID", QString::number(Field("BankID").toInt()));
    e.SetAttr("Pass", password);
    e.SetAttr("IsOnline", BoolText(Field("IsOnline").toInt() != 0));
    e.SetAttr("CurrName", Field("CurrName"));
    e.SetAttr("CurrType", QString::number(Field("CurrType").toInt()));
    e.SetAttr("LastDown", lastDownText);
    e.SetAttr("Rate", FloatText(m_query.FieldByName(QStringLiteral("Rate"))->AsFloat()));
    e.SetAttr("Tele", Field("Tele"));
    e.SetAttr("Contact", Field("Contact"));
    e.SetAttr("Descri", Field("Description"));
    e.SetAttr("DepType", deposit ? QString::number(Field("DepType").toInt()) : QString());
    e.SetAttr("DepTerm", deposit ? QString::number(Field("DepTerm").toInt()) : QString());
    e.SetAttr("DepInitSum", deposit ? AmountText(m_query.FieldByName(QStringLiteral("DepInitSum"))->AsCurrency()) : QString());
    e.SetAttr("DepTaxDeduct", BoolText(Field("DepTaxDeduct").toInt() != 0));
    const QString begin = Field("DepBeginDate");
    e.SetAttr("DepBeginDate", deposit && !begin.isEmpty() ? begin : DayZero);
}

bool TExport::WriteSysAccounts(int32_t pluginId, int acctId)
{
    return WriteSysRows("AcctList", "AcctInfo", SysAccountColumns, {pluginId, pluginId, acctId, acctId},
                        &TExport::SysAccountFromRow);
}

void TExport::SysGroupFromRow(XmlElem e)
{
    e.SetAttr("Name", Field("Name"));
    e.SetAttr("AcctNo", Field("AcctNo"));
    e.SetAttr("CardNo", Field("CardNo"));
    e.SetAttr("ClientNo", Field("ClientNo"));
    e.SetAttr("InstID", QString::number(Field("BankID").toInt()));
    e.SetAttr("IsOnline", BoolText(Field("IsOnline").toInt() != 0));
}

bool TExport::WriteSysAcctGroups(int32_t pluginId)
{
    return WriteSysRows("AcctGroupList", "AcctGroupInfo", SysGroupColumns, {pluginId, pluginId}, &TExport::SysGroupFromRow);
}
