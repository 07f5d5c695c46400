/*
 * Reads the book's tables into an INOUTDATA XML tree and delivers it as a file or as bytes.
 * BuildDocument clears the previous state, writes the root and then the selected sections in a
 * fixed order, stopping at the first failure. Whole sections go through row writers, while the
 * writers taking an id add a single record that is not yet in the tree. Nearly all of them share
 * m_query, so a nested call replaces the current row, and values needed later must be read first.
 * Transactions are kept outside the tree as bytes, spooled to a temporary file during ExportFile,
 * and spliced in on output.
 */
#include "interchange/Export.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>

#include "store/platform/Folders.h"

namespace {

const QString PersonColumns = QStringLiteral("select ID, Name, Type, Birth, Sex, Address, Connect, Icon from TBPerson");
const QString CurrencyColumns = QStringLiteral("select TransObjID, ChineseName, EnglishAbbr, CashOrBill, RMBPrice from TBCurrency");
// The left join keeps an item whose type has no row in TBPracType; its TypeName is then empty.
const QString PracColumns = QStringLiteral(
    "select p.TransObjID, p.PracName, coalesce(t.TypeName, '') as TypeName, p.Description, p.value, p.MessureObjID "
    "from TBPracObj p left join TBPracType t on t.ID = p.Type");
// Joins each category to its parent; one without a parent stands in for itself. If 12 is a child
// of 5, row 12 has TopID 5 and Lvl 1, and row 5 has TopID 5 and Lvl 0, so the Top columns keep a
// family together when sorting.
const QString CategoryColumns = QStringLiteral(
    "select c.ID, c.ID1, c.CName, c.CType, c.Mandatory, c.Description, c.Freq, c.HideFlag, "
    "coalesce(p.CName, '') as FName, coalesce(p.Freq, c.Freq) as TopFreq, coalesce(p.ID, c.ID) as TopID, "
    "case when p.ID is null then 0 else 1 end as Lvl "
    "from TBCategory c left join TBCategory p on p.ID = c.ID1 and c.ID1 > 0");
const QString SecurityColumns = QStringLiteral("select TransObjID, SecuName, SecuCode, SecuType from TBSecurities");
const QString FundColumns = QStringLiteral("select TransObjID, FullName, ShortName, Code, SGRate, SHRate, CurrType from TBOpenFund");
const QString DebtColumns = QStringLiteral(
    "select TransObjID, DebtName, PubDate, EndDate, Rate, PayDate1, PayCost1, PayDate2, PayCost2, PayType, ParValue, TaxFlag, CurrType "
    "from TBDebtObject");

} // namespace

TExport::TExport() { OptionSection = QStringLiteral("ExportOption"); }

namespace {

// Why a file could not be written into a folder, naming the folder and the system's cause.
QString folderFailure(const QString &folder, int systemError)
{
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("文件夹 %1 不存在，数据没有导出。").arg(QDir::toNativeSeparators(folder));
    // Probes the folder afresh, since that gives the most direct cause; the error saved by the
    // caller counts only when the probe succeeds.
    int error = ProbeFolderWrite(folder);
    if (!error)
        error = systemError;
    return QStringLiteral("文件夹 %1 不能写入（%2），数据没有导出。").arg(QDir::toNativeSeparators(folder), WriteFailureCause(folder, error));
}

} // namespace

// Returns 0 on success and -2 on failure, with the reason in LastError. The spool is created in
// the target folder before the book is read, so a folder that takes no files is reported at once.
int TExport::ExportFile(const QString &fileName)
{
    TInOutBusy busy;
    LastError.clear();
    m_spoolError = 0;
    const QString folder = QFileInfo(fileName).absolutePath();
    m_spool = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/export-XXXXXX.tmp"));
    if (!m_spool->open()) {
        LastError = folderFailure(folder, errno);
        return -2;
    }
    // The closing call with 1 moves the transaction bytes still in memory to the spool, however
    // few they are.
    const bool built = BuildDocument() && SpoolTransBytes(1);
    if (!built) {
        // The book was read: it was the spool beside the file that could not be written.
        LastError = m_spoolError ? folderFailure(folder, m_spoolError) : QStringLiteral("读取账簿数据失败！");
        m_spool.reset();
        return -2;
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit, so an existing
    // export survives a failure on the way.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || !WriteDocument(file) || !file.commit()) {
        LastError = folderFailure(folder, errno);
        return -2;
    }
    return 0;
}

// Moves the buffered transaction bytes to the spool once there are at least atLeast of them.
// Without a spool, or below that size, it leaves them in memory and still reports success. The
// minimum of 1 keeps an empty buffer from being written.
bool TExport::SpoolTransBytes(qsizetype atLeast)
{
    if (!m_spool || m_transBytes.size() < std::max(atLeast, qsizetype(1)))
        return true;
    // Cleared so that an older error is not taken for the cause; EIO stands in when the failed
    // write sets none. The flush brings out errors that buffering would otherwise hide until
    // later.
    errno = 0;
    if (m_spool->write(m_transBytes) != m_transBytes.size() || !m_spool->flush()) {
        m_spoolError = errno ? errno : EIO;
        return false;
    }
    // Counted and cleared only after the complete write, so a byte is accounted for either in
    // m_spooled or in m_transBytes.
    m_spooled += m_transBytes.size();
    m_transBytes.clear();
    return true;
}

QByteArray TExport::DocumentBytes() const
{
    const QByteArray tree = FilterControlChars(m_document.Serialize());
    QByteArray whole;
    // The reserve covers the whole result: the opening and closing tags add 12 + 14 = 26 bytes,
    // within the 32 allowed, and the 12 bytes of the empty element drop out.
    whole.reserve(tree.size() + m_spooled + m_transBytes.size() + 32);
    QBuffer buffer(&whole);
    buffer.open(QIODevice::WriteOnly);
    return WriteDocument(buffer, tree) ? whole : QByteArray();
}

bool TExport::WriteDocument(QIODevice &out) const { return WriteDocument(out, FilterControlChars(m_document.Serialize())); }

bool TExport::WriteDocument(QIODevice &out, const QByteArray &bytes) const
{
    // The transaction section written out already (filtered) takes the place of its empty element.
    static const QByteArray emptySection = QByteArrayLiteral("<TRANSLIST/>");
    // Without transaction bytes the tree is written as it stands. Otherwise the empty element is
    // searched for literally, so emptySection must match the spelling that Serialize produces.
    const qsizetype at = m_transBytes.isEmpty() && m_spooled == 0 ? -1 : bytes.indexOf(emptySection);
    if (at < 0)
        return out.write(bytes) == bytes.size();
    const auto write = [&out](const char *data, qint64 size) { return out.write(data, size) == size; };
    bool written = write(bytes.constData(), at) && write("<TRANSLIST>\n", 12);
    if (m_spooled > 0 && written) {
        // Writing left the spool's position at its end, so reading has to start over from 0.
        written = m_spool->seek(0);
        QByteArray chunk;
        for (qint64 left = m_spooled; written && left > 0; left -= chunk.size()) {
            // Copies in pieces to keep memory use bounded: with the fallback of 1 MiB, a spool of
            // 2.5 MiB goes out as 1, 1 and 0.5 MiB.
            chunk = m_spool->read(std::min(left, qint64(SpoolBytes > 0 ? SpoolBytes : 1 << 20)));
            // An empty read before left reaches 0 counts as a failure; without this test the loop
            // would never advance.
            written = !chunk.isEmpty() && write(chunk.constData(), chunk.size());
        }
    }
    const qsizetype rest = at + emptySection.size();
    // The spool holds the earlier transactions and m_transBytes the later ones, so this order
    // keeps their sequence. The rest of the tree follows the closing tag.
    return written && write(m_transBytes.constData(), m_transBytes.size()) && write("  </TRANSLIST>", 14)
        && write(bytes.constData() + rest, bytes.size() - rest);
}

bool TExport::BuildDocument()
{
    m_document = XmlDoc();
    m_names.clear();
    m_written.clear();
    m_transBytes.clear();
    m_spooled = 0;
    if (m_spool)
        m_spool->resize(0);
    WriteRoot();
    // A section that is not selected counts as written; the first selected one that fails ends the
    // chain and makes the result false.
    return (!Has(Person) || WritePersons()) && (!Has(CurrencyBit) || WriteCurrencies())
        && (!Has(Prac) || WritePracs()) && (!Has(Category) || WriteCategories())
        && (!Has(Security) || WriteSecurities()) && (!Has(Fund) || WriteFunds())
        && (!Has(TransFee) || WriteTransFees()) && (!Has(Debt) || WriteDebtObjects())
        && (!Has(AcctInfo) || WriteAccounts()) && (!Has(Budget) || WriteBudgets())
        && (!Has(RemindSet) || WriteReminders()) && (!Has(PlanDiary) || WriteDiaryAndPlans())
        && (!Has(TransInfo) || ExportTransList(FilterAcctID));
}

void TExport::WriteRoot()
{
    XmlElem root = m_document.SetRoot("INOUTDATA");
    root.SetAttr("VERSION", QLatin1String(DocumentVersion));
    root.SetAttr("KEEPACCTONLINEBALA", BoolText(KeepAcctOnlineBala));
    root.SetAttr("ADDTRANSTYPE", QString::number(AddTransType));
}

bool TExport::Open(const QString &sql, const SqlParams &params) { return m_query.OpenSQL(sql, params); }

// Writes one item element per row. The section is created before the query, so an empty table
// still leaves an empty section. The fill method must not reopen m_query, because the loop is
// still walking it.
bool TExport::WriteRows(const char *section, const char *item, const QString &sql, void (TExport::*fill)(XmlElem))
{
    XmlElem parent = FindSection(section, true);
    if (!Open(sql))
        return false;
    SetProgressTotal(m_query.RecordCount());
    for (m_query.First(); !m_query.Eof(); m_query.Next()) {
        StepProgress();
        (this->*fill)(parent.AppendChild(item));
    }
    m_query.Close();
    return true;
}

// Reads from the current row of m_query, so it must be called before anything reopens or closes
// that query.
QString TExport::Field(const char *name) { return m_query.FieldByName(QLatin1String(name))->AsString(); }

// ---- persons ----

void TExport::PersonFromRow(XmlElem e)
{
    const int kind = Field("Type").toInt();
    e.SetAttr("NAME", Field("Name"));
    // Birth and sex are written for type 0 only. Any sex other than 0 becomes 1, so a stored 2 is
    // exported as 1.
    if (kind == 0) {
        e.SetAttr("BIRTH", Field("Birth"));
        e.SetAttr("SEX", QString::number(Field("Sex").toInt() == 0 ? 0 : 1));
    }
    e.SetAttr("ADDRESS", Field("Address"));
    e.SetAttr("CONNECT", Field("Connect"));
    e.SetAttr("TYPE", QString::number(kind));
    // Only type 2 carries its own icon; the other types get -1.
    e.SetAttr("THEICON", kind == 2 ? Field("Icon") : QStringLiteral("-1"));
}

bool TExport::WritePersons()
{
    return WriteRows("PERSONS", "PERSON", PersonColumns + QStringLiteral(" order by Type, ID"), &TExport::PersonFromRow);
}

// Adds the person unless the tree already has one of that name. The name is the key, so a second
// person with the same name gets no element here. An id of 0 or less, or one without a row, adds
// nothing.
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
    return WriteRows("CURRENCYS", "CURRENCY", CurrencyColumns + QStringLiteral(" order by TransObjID"), &TExport::CurrencyFromRow);
}

// The key is the name together with CashOrBill, so the same currency with two different CashOrBill
// values gives two elements.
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

void TExport::CurrencyAttrs(XmlElem e, int currencyID)
{
    // Uses a query of its own because the callers are still reading a row of m_query, in WriteRows
    // even in the middle of its loop. An unknown currency gives an empty name and type 0.
    TLbQuery currency;
    currency.OpenSQL(QStringLiteral("select ChineseName, CashOrBill from TBCurrency where TransObjID=?"), {currencyID});
    const bool found = currency.Active() && currency.RecordCount() > 0;
    e.SetAttr("CURRNAME", found ? currency.FieldByName(QStringLiteral("ChineseName"))->AsString() : QString());
    e.SetAttr("CURRTYPE", QString::number(found ? currency.FieldByName(QStringLiteral("CashOrBill"))->AsInteger() : 0));
}

void TExport::PracFromRow(XmlElem e, int currencyID)
{
    e.SetAttr("NAME", Field("PracName"));
    e.SetAttr("TYPE", Field("TypeName"));
    e.SetAttr("DESCRIPTION", Field("Description"));
    CurrencyAttrs(e, currencyID);
    e.SetAttr("PRICE", AmountText(m_query.FieldByName(QStringLiteral("value"))->AsCurrency()));
}

bool TExport::WritePracs()
{
    XmlElem section = FindSection("PRACS", true);
    if (!Open(PracColumns + QStringLiteral(" order by TypeName, p.PracName")))
        return false;
    // The ids and currencies are collected first, since WriteCurrency in the second loop reuses
    // m_query and would destroy the cursor.
    struct Row { int id, currency; };
    QList<Row> rows;
    for (m_query.First(); !m_query.Eof(); m_query.Next())
        rows.append({Field("TransObjID").toInt(), Field("MessureObjID").toInt()});
    SetProgressTotal(int(rows.size()));
    for (const Row &row : rows) {
        StepProgress();
        WriteCurrency(row.currency); // a household item's currency always travels with it
        // Opened again for this one item, because WriteCurrency has replaced the row that
        // PracFromRow reads.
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
    // Name and currency are saved before WriteCurrency takes over m_query; the item's row is then
    // opened a second time to fill the element.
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
    CategoryAttrsFromRow(e);
    e.SetAttr("HIDEFLAG", BoolText(Field("HideFlag").toInt() != 0));
}

void TExport::CategoryAttrsFromRow(XmlElem e)
{
    e.SetAttr("NAME", Field("CName"));
    e.SetAttr("FNAME", Field("FName"));
    e.SetAttr("CTYPE", QString::number(Field("CType").toInt()));
    e.SetAttr("MANDATORY", BoolText(Field("Mandatory").toInt() != 0));
    e.SetAttr("DESCRIPITON", Field("Description"));
    e.SetAttr("FREQ", QString::number(Field("Freq").toInt()));
}

bool TExport::WriteCategories()
{
    // Sorts families by the parent's frequency and puts each parent ahead of its children. With 5
    // (frequency 9), its child 12 (frequency 3) and a separate 7 (frequency 4), the order is 5,
    // 12, 7.
    return WriteRows("CATEGORYLIST", "CATEGORY",
                     CategoryColumns + QStringLiteral(" where c.CName<>'' and c.CType between 1 and 4 "
                                                      "order by TopFreq desc, TopID, Lvl, c.Freq desc, c.CName"),
                     &TExport::CategoryFromRow);
}

// Adds the category and then its ancestors, so a child can precede its parent in the section. The
// element is created before the recursion, and a name already present ends it, so even parents
// that refer to each other cannot loop forever.
void TExport::WriteCategory(int id)
{
    if (id <= 0 || !Open(CategoryColumns + QStringLiteral(" where c.ID=?"), {id}) || m_query.RecordCount() < 1)
        return;
    const QString name = Field("CName");
    if (FindCategoryNode(name, false))
        return;
    // Read now, because the query is closed before the recursive call.
    const int parent = Field("ID1").toInt();
    CategoryFromRow(FindCategoryNode(name, true));
    m_query.Close();
    if (parent > 0)
        WriteCategory(parent);
}

// Appends the first column of each row to ids without clearing the list. With the ids in hand, a
// caller can loop over them while m_query is reused for the single records.
bool TExport::Ids(const QString &sql, QList<int> &ids)
{
    if (!Open(sql))
        return false;
    for (m_query.First(); !m_query.Eof(); m_query.Next())
        ids.append(m_query.Fields(0)->AsInteger());
    m_query.Close();
    return true;
}

// ---- securities ----

void TExport::SecurityFromRow(XmlElem e)
{
    e.SetAttr("TYPE", QString::number(Field("SecuType").toInt()));
    e.SetAttr("NAME", Field("SecuName"));
    e.SetAttr("CODE", Field("SecuCode"));
}

bool TExport::WriteSecurities()
{
    return WriteRows("SECURITIES", "SECURITY", SecurityColumns + QStringLiteral(" order by SecuCode, TransObjID"), &TExport::SecurityFromRow);
}

// Returns the element, new or already present, so that the caller can work on it; the result is
// empty when the id has no row. Securities are matched by code, not by name.
XmlElem TExport::WriteSecurity(int id)
{
    if (id <= 0 || !Open(SecurityColumns + QStringLiteral(" where TransObjID=?"), {id}) || m_query.RecordCount() < 1)
        return {};
    XmlElem e = FindSecurityNode(Field("SecuCode"), false);
    if (!e) {
        e = FindSection("SECURITIES", true).AppendChild("SECURITY");
        SecurityFromRow(e);
    }
    return e;
}

// ---- funds ----

void TExport::FundFromRow(XmlElem e)
{
    e.SetAttr("FULLNAME", Field("FullName"));
    e.SetAttr("SGRATE", FloatText(m_query.FieldByName(QStringLiteral("SGRate"))->AsFloat()));
    e.SetAttr("SHRATE", FloatText(m_query.FieldByName(QStringLiteral("SHRate"))->AsFloat()));
    e.SetAttr("SHORTNAME", Field("ShortName"));
    e.SetAttr("CODE", Field("Code"));
    CurrencyAttrs(e, Field("CurrType").toInt());
}

bool TExport::WriteFunds()
{
    return WriteRows("OPENFUNDS", "OPENFUND", FundColumns + QStringLiteral(" order by ShortName, TransObjID"), &TExport::FundFromRow);
}

// Works like WriteSecurity, but a fund is matched by its short name; the code plays no part in
// finding it.
XmlElem TExport::WriteFund(int id)
{
    if (id <= 0 || !Open(FundColumns + QStringLiteral(" where TransObjID=?"), {id}) || m_query.RecordCount() < 1)
        return {};
    XmlElem e = FindFundNode(Field("ShortName"), false);
    if (!e) {
        e = FindSection("OPENFUNDS", true).AppendChild("OPENFUND");
        FundFromRow(e);
    }
    return e;
}

// ---- bonds ----

void TExport::DebtFromRow(XmlElem e)
{
    // Money columns are read as Currency and formatted by AmountText, while the rate below is read
    // as a floating-point number and goes through FloatText.
    auto amount = [this](const char *column) {
        return AmountText(m_query.FieldByName(QLatin1String(column))->AsCurrency());
    };
    e.SetAttr("NAME", Field("DebtName"));
    e.SetAttr("PUBDATE", Field("PubDate"));
    e.SetAttr("ENDDATE", Field("EndDate"));
    e.SetAttr("RATE", FloatText(m_query.FieldByName(QStringLiteral("Rate"))->AsFloat()));
    e.SetAttr("PAYDATE1", Field("PayDate1"));
    e.SetAttr("PAYCOST1", amount("PayCost1"));
    e.SetAttr("PAYDATE2", Field("PayDate2"));
    e.SetAttr("PAYCOST2", amount("PayCost2"));
    e.SetAttr("PAYTYPE", QString::number(Field("PayType").toInt()));
    e.SetAttr("PARVALUE", amount("ParValue"));
    e.SetAttr("TAXFLAG", BoolText(Field("TaxFlag").toInt() != 0));
    CurrencyAttrs(e, Field("CurrType").toInt());
}

bool TExport::WriteDebtObjects()
{
    // Created up front so that a book without bonds still exports the empty section.
    FindSection("DEBTOBJECTS", true);
    // The ids come first because WriteDebtObject opens m_query for each bond. Going through it
    // also means that bonds with the same name share one element, the first in TransObjID order.
    QList<int> ids;
    if (!Ids(QStringLiteral("select TransObjID from TBDebtObject order by DebtName, TransObjID"), ids))
        return false;
    SetProgressTotal(int(ids.size()));
    for (int id : ids) {
        StepProgress();
        WriteDebtObject(id);
    }
    return true;
}

void TExport::WriteDebtObject(int id)
{
    if (id <= 0 || !Open(DebtColumns + QStringLiteral(" where TransObjID=?"), {id}) || m_query.RecordCount() < 1)
        return;
    if (!FindDebtObjectNode(Field("DebtName"), false))
        DebtFromRow(FindDebtObjectNode(Field("DebtName"), true));
    m_query.Close();
}

// ---- dealing fees ----

bool TExport::WriteTransFees()
{
    // Puts the common fee table, as account 0 with an empty name, before the tables of the single
    // accounts. The inner join leaves out fee rows whose account does not exist, and sorting by
    // AcctID keeps each account's rows together, which the grouping below depends on.
    const QString sql = QStringLiteral(
        "select Type, YJFL, YHSL, ZDYJ, GHF, FJF, JSFL, JSFSX, JYGF, 0 as AcctID, '' as AcctName "
        "from common.TbTransFee where Type<=10 "
        "union all select f.Type, f.YJFL, f.YHSL, f.ZDYJ, f.GHF, f.FJF, f.JSFL, f.JSFSX, f.JYGF, f.AcctID, a.Name "
        "from TBAcctTransFee f join TBStdAcct a on a.ID=f.AcctID order by AcctID, Type");
    if (!Open(sql))
        return false;
    XmlElem section, table;
    int acctID = -1;
    for (m_query.First(); !m_query.Eof(); m_query.Next()) {
        // Created with the first row, so without fee rows there is no section at all, unlike in
        // WriteRows.
        if (!section)
            section = FindSection("TRANSFEES", true);
        // Starts a new ACCT element when the account changes. Rows for accounts 0, 0 and 7 give
        // one unnamed ACCT with two fees and a second one with a single fee.
        if (Field("AcctID").toInt() != acctID || !table) {
            acctID = Field("AcctID").toInt();
            table = section.AppendChild("ACCT");
            table.SetAttr("NAME", Field("AcctName"));
        }
        XmlElem fee = table.AppendChild("TRANSFEE");
        for (const char *column : {"FJF", "JSFL", "JSFSX", "JYGF", "YJFL", "YHSL", "ZDYJ", "GHF"})
            fee.SetAttr(column, FloatText(m_query.FieldByName(QLatin1String(column))->AsFloat()));
        fee.SetAttr("TYPE", QString::number(Field("Type").toInt()));
    }
    m_query.Close();
    return true;
}
