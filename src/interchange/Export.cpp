#include "interchange/Export.h"

#include <QSaveFile>

namespace {

const QString PersonColumns = QStringLiteral("select ID, Name, Type, Birth, Sex, Address, Connect, Icon from TBPerson");
const QString CurrencyColumns = QStringLiteral("select TransObjID, ChineseName, EnglishAbbr, CashOrBill, RMBPrice from TBCurrency");
const QString PracColumns = QStringLiteral(
    "select p.TransObjID, p.PracName, coalesce(t.TypeName, '') as TypeName, p.Description, p.value, p.MessureObjID "
    "from TBPracObj p left join TBPracType t on t.ID = p.Type");
const QString CategoryColumns = QStringLiteral(
    "select c.ID, c.ID1, c.CName, c.CType, c.Mandatory, c.Description, c.Freq, c.HideFlag, "
    "coalesce(p.CName, '') as FName, coalesce(p.Freq, c.Freq) as TopFreq, coalesce(p.ID, c.ID) as TopID, "
    "case when p.ID is null then 0 else 1 end as Lvl "
    "from TBCategory c left join TBCategory p on p.ID = c.ID1 and c.ID1 > 0");

} // namespace

TExport::TExport() { OptionSection = QStringLiteral("ExportOption"); }

int TExport::ExportFile(const QString &fileName)
{
    TInOutBusy busy;
    LastError.clear();
    if (!BuildDocument()) {
        LastError = QStringLiteral("读取账簿数据失败！");
        return -2;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        LastError = file.errorString();
        return -2;
    }
    const QByteArray bytes = DocumentBytes();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        LastError = file.errorString();
        return -2;
    }
    return 0;
}

bool TExport::BuildDocument()
{
    m_document = XmlDoc();
    WriteRoot();
    return (!Has(Person) || WritePersons()) && (!Has(CurrencyBit) || WriteCurrencies())
        && (!Has(Prac) || WritePracs()) && (!Has(Category) || WriteCategories());
}

void TExport::WriteRoot()
{
    XmlElem root = m_document.SetRoot("INOUTDATA");
    root.SetAttr("VERSION", QLatin1String(DocumentVersion));
    root.SetAttr("KEEPACCTONLINEBALA", BoolText(KeepAcctOnlineBala));
    root.SetAttr("ADDTRANSTYPE", QString::number(AddTransType));
}

bool TExport::Open(const QString &sql, const SqlParams &params) { return m_query.OpenSQL(sql, params); }

QString TExport::Field(const char *name) { return m_query.FieldByName(QLatin1String(name))->AsString(); }

// ---- persons ----

void TExport::PersonFromRow(XmlElem e)
{
    const int kind = Field("Type").toInt();
    e.SetAttr("NAME", Field("Name"));
    if (kind == 0) {
        e.SetAttr("BIRTH", Field("Birth"));
        e.SetAttr("SEX", QString::number(Field("Sex").toInt() == 0 ? 0 : 1));
    }
    e.SetAttr("ADDRESS", Field("Address"));
    e.SetAttr("CONNECT", Field("Connect"));
    e.SetAttr("TYPE", QString::number(kind));
    e.SetAttr("THEICON", kind == 2 ? Field("Icon") : QStringLiteral("-1"));
}

bool TExport::WritePersons()
{
    XmlElem section = FindSection("PERSONS", true);
    if (!Open(PersonColumns + QStringLiteral(" order by Type, ID")))
        return false;
    SetProgressTotal(m_query.RecordCount());
    for (m_query.First(); !m_query.Eof(); m_query.Next()) {
        StepProgress();
        PersonFromRow(section.AppendChild("PERSON"));
    }
    m_query.Close();
    return true;
}

void TExport::WritePerson(int id)
{
    if (id <= 0 || !Open(PersonColumns + QStringLiteral(" where ID=?"), {id}) || m_query.RecordCount() < 1)
        return;
    if (!FindPersonNode(Field("Name"), false))
        PersonFromRow(FindPersonNode(Field("Name"), true));
    m_query.Close();
}

// ---- currencies ----

void TExport::CurrencyFromRow(XmlElem e)
{
    e.SetAttr("CNNAME", Field("ChineseName"));
    e.SetAttr("ENABBR", Field("EnglishAbbr"));
    e.SetAttr("CASHORBILL", QString::number(Field("CashOrBill").toInt()));
    e.SetAttr("RMBPRICE", AmountText(m_query.FieldByName(QStringLiteral("RMBPrice"))->AsCurrency()));
}

bool TExport::WriteCurrencies()
{
    XmlElem section = FindSection("CURRENCYS", true);
    if (!Open(CurrencyColumns + QStringLiteral(" order by TransObjID")))
        return false;
    SetProgressTotal(m_query.RecordCount());
    for (m_query.First(); !m_query.Eof(); m_query.Next()) {
        StepProgress();
        CurrencyFromRow(section.AppendChild("CURRENCY"));
    }
    m_query.Close();
    return true;
}

void TExport::WriteCurrency(int id)
{
    if (id <= 0 || !Open(CurrencyColumns + QStringLiteral(" where TransObjID=?"), {id}) || m_query.RecordCount() < 1)
        return;
    const QString name = Field("ChineseName");
    const int cashOrBill = Field("CashOrBill").toInt();
    if (!FindCurrencyNode(name, cashOrBill, false))
        CurrencyFromRow(FindCurrencyNode(name, cashOrBill, true));
    m_query.Close();
}

// ---- household items ----

void TExport::PracFromRow(XmlElem e, int currencyID)
{
    TLbQuery currency;
    currency.OpenSQL(QStringLiteral("select ChineseName, CashOrBill from TBCurrency where TransObjID=?"), {currencyID});
    const bool found = currency.Active() && currency.RecordCount() > 0;
    e.SetAttr("NAME", Field("PracName"));
    e.SetAttr("TYPE", Field("TypeName"));
    e.SetAttr("DESCRIPTION", Field("Description"));
    e.SetAttr("CURRNAME", found ? currency.FieldByName(QStringLiteral("ChineseName"))->AsString() : QString());
    e.SetAttr("CURRTYPE", found ? QString::number(currency.FieldByName(QStringLiteral("CashOrBill"))->AsInteger()) : QString());
    e.SetAttr("PRICE", AmountText(m_query.FieldByName(QStringLiteral("value"))->AsCurrency()));
}

bool TExport::WritePracs()
{
    XmlElem section = FindSection("PRACS", true);
    if (!Open(PracColumns + QStringLiteral(" order by TypeName, p.PracName")))
        return false;
    struct Row { int id, currency; };
    QList<Row> rows;
    for (m_query.First(); !m_query.Eof(); m_query.Next())
        rows.append({Field("TransObjID").toInt(), Field("MessureObjID").toInt()});
    SetProgressTotal(int(rows.size()));
    for (const Row &row : rows) {
        StepProgress();
        WriteCurrency(row.currency); // a household item's currency always travels with it
        if (!Open(PracColumns + QStringLiteral(" where p.TransObjID=?"), {row.id}) || m_query.RecordCount() < 1)
            return false;
        PracFromRow(section.AppendChild("PRAC"), row.currency);
    }
    m_query.Close();
    return true;
}

void TExport::WritePrac(int id)
{
    if (id <= 0 || !Open(PracColumns + QStringLiteral(" where p.TransObjID=?"), {id}) || m_query.RecordCount() < 1)
        return;
    const QString name = Field("PracName");
    const int currency = Field("MessureObjID").toInt();
    if (FindPracNode(name, false))
        return;
    WriteCurrency(currency);
    if (Open(PracColumns + QStringLiteral(" where p.TransObjID=?"), {id}) && m_query.RecordCount() > 0)
        PracFromRow(FindPracNode(name, true), currency);
}

// ---- categories ----

void TExport::CategoryFromRow(XmlElem e)
{
    e.SetAttr("NAME", Field("CName"));
    e.SetAttr("FNAME", Field("FName"));
    e.SetAttr("CTYPE", QString::number(Field("CType").toInt()));
    e.SetAttr("MANDATORY", BoolText(Field("Mandatory").toInt() != 0));
    e.SetAttr("DESCRIPITON", Field("Description"));
    e.SetAttr("FREQ", QString::number(Field("Freq").toInt()));
    e.SetAttr("HIDEFLAG", BoolText(Field("HideFlag").toInt() != 0));
}

bool TExport::WriteCategories()
{
    XmlElem section = FindSection("CATEGORYLIST", true);
    if (!Open(CategoryColumns + QStringLiteral(" where c.CName<>'' and c.CType between 1 and 4 "
                                                "order by TopFreq desc, TopID, Lvl, c.Freq desc, c.CName")))
        return false;
    SetProgressTotal(m_query.RecordCount());
    for (m_query.First(); !m_query.Eof(); m_query.Next()) {
        StepProgress();
        CategoryFromRow(section.AppendChild("CATEGORY"));
    }
    m_query.Close();
    return true;
}

void TExport::WriteCategory(int id)
{
    if (id <= 0 || !Open(CategoryColumns + QStringLiteral(" where c.ID=?"), {id}) || m_query.RecordCount() < 1)
        return;
    const QString name = Field("CName");
    if (FindCategoryNode(name, false))
        return;
    const int parent = Field("ID1").toInt();
    CategoryFromRow(FindCategoryNode(name, true));
    m_query.Close();
    if (parent > 0)
        WriteCategory(parent);
}
