#pragma once
// TExport: writes the open book's data as an interchange document. The file is written beside the
// target under a temporary name and renamed over it only when it is whole, so a failed export
// leaves the previous file as it was.
//
// Results: 0 written; −2 failed (LastError tells why).

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QTemporaryFile>
#include <memory>

#include "interchange/InOut.h"

class TAcctDetail;
class TAcctState;
class TStdAcct;
class TLbQuery;
class TStdTransaction;
struct TTransElement;
struct TTransField;
struct TTransRows;

class TExport : public TInOut
{
public:
    static constexpr const char *DocumentVersion = "1.1";

    TExport();

    QString LastError;
    // The account whose transactions and period element are written (0: every account), and the period.
    int FilterAcctID = 0;
    QDate FilterBeginDate = DateZero();
    QDate FilterEndDate = QDate(3000, 1, 1);

    // The file is written through a temporary file beside it; the transaction section goes on the
    // way to a second temporary file there (whenever SpoolBytes of it are held), so that the memory
    // a long export takes stays flat. That file goes with the next export or with the exporter.
    int ExportFile(const QString &fileName);
    qsizetype SpoolBytes = 1 << 20;
    // The document as it would be written (after a BuildDocument).
    QByteArray DocumentBytes() const;
    // The same bytes onto a device; false when a write fails.
    bool WriteDocument(QIODevice &out) const;
    // Fills the document from the book; false when a query fails.
    bool BuildDocument();

    // ---- on demand: written when the element is not in the document yet; nothing for id ≤ 0 ----
    void WritePerson(int id);
    void WriteCurrency(int id);
    void WritePrac(int id);
    void WriteCategory(int id);
    XmlElem WriteSecurity(int id);
    XmlElem WriteFund(int id);
    void WriteDebtObject(int id);
    // ---- accounts and groups (ExportAccounts.cpp) ----
    // The ACCOUNT of an account, written with what it needs when missing; null when the id does not load.
    XmlElem WriteAccount(int id);
    void WriteGroup(int id);
    // The account's name; for id 0 the written-off placeholder of the kind, written when missing.
    QString AccountNameOrPlaceholder(int id, int acctType);
    QString PersonName(int id);
    QString GroupName(int id);

    // ---- names of references: "" for an id without a record ----
    QString AccountName(int id);
    QString CategoryName(int id);
    QString SecurityCode(int id);
    QString FundName(int id);
    QString BondName(int id);
    QString PracName(int id);
    // The Chinese name and the cash-or-bill number; false when the currency has no row.
    bool CurrencyOf(int id, QString &name, int &cashOrBill);

    // ---- transactions (TransExport.cpp) ----
    QString SourceVersion = QStringLiteral("4.50");
    bool UpgradeMode = false;
    void SetSourceVersion(const QString &version) { SourceVersion = version; }
    void SetUpgradeMode(bool on) { UpgradeMode = on; }
    // The transactions' rows are read ahead in batches, and the TRANS elements are written straight
    // as bytes, so that the section is never held as a tree (off: each transaction by its own
    // selects, the section kept in the tree; both give the same document).
    bool ReadAhead = true;
    // Books before 4.06 are read from the header's summary columns.
    bool LoadTransaction(TStdTransaction *transaction, int id);
    bool LoadTransaction(TStdTransaction *transaction, const TTransRows *rows);
    bool ExportTransList(int acctFilter);
    // TRANSDATE, TRANSTYPE, PERSON, DESCRIPTION and FIID, on a tree's element or a text's.
    template <class Elem> void WriteTransAttributes(Elem e, const TStdTransaction &transaction, int transType);

    // ---- the plug-in information document (root SysInfo) ----
    // Only the accounts of the plug-in's institution (with AcctID above 0 that account alone) and the
    // groups of the institution; false when a query fails (the document then holds what was built).
    bool BuildSysInfo(int32_t pluginId, int acctId);
    QByteArray SysInfoBytes() const;

private:
    bool WriteSysCurrencies();
    bool WriteSysCategories();
    bool WriteSysAccounts(int32_t pluginId, int acctId);
    bool WriteSysAcctGroups(int32_t pluginId);
    // Like WriteRows, but the section is written only when the select finds rows.
    bool WriteSysRows(const char *section, const char *item, const QString &sql, const SqlParams &params,
                      void (TExport::*fill)(XmlElem));
    void SysCurrencyFromRow(XmlElem e);
    void SysAccountFromRow(XmlElem e);
    void SysGroupFromRow(XmlElem e);
    // NAME, FNAME, CTYPE, MANDATORY, DESCRIPITON and FREQ of a category row.
    void CategoryAttrsFromRow(XmlElem e);
    bool WriteAccounts();
    void WriteAcctDetail(XmlElem owner, const TAcctDetail &detail);
    void WriteAcctState(XmlElem owner, const TAcctState &state);
    void WritePeriod(XmlElem account, const TStdAcct &acct);
    // ---- account kinds (ExportAcctKinds.cpp) ----
    void WriteAcctKind(XmlElem account, TStdAcct &acct);
    // ---- budgets and reminders (ExportBudgets.cpp) ----
    bool WriteBudgets();
    void WriteBudget(int id);
    bool WriteReminders();
    // ---- diary and schedules (ExportPlans.cpp) ----
    bool WriteDiaryAndPlans();

    void WriteRoot();
    bool WritePersons();
    bool WriteCurrencies();
    bool WritePracs();
    bool WriteCategories();
    bool WriteSecurities();
    bool WriteFunds();
    bool WriteDebtObjects();
    bool WriteTransFees();
    // All ids of a fixed select's first column.
    bool Ids(const QString &sql, QList<int> &ids);
    // CURRNAME and CURRTYPE of a currency; "" and 0 when it does not load.
    void CurrencyAttrs(XmlElem e, int currencyID);

    // One item per row of a fixed select, filled from the row; false when the select fails.
    bool WriteRows(const char *section, const char *item, const QString &sql, void (TExport::*fill)(XmlElem));
    // The rows of a fixed select; throws nothing, false when it fails.
    bool Open(const QString &sql, const SqlParams &params = {});
    QString Field(const char *name);
    void PersonFromRow(XmlElem e);
    void CurrencyFromRow(XmlElem e);
    void PracFromRow(XmlElem e, int currencyID);
    void SecurityFromRow(XmlElem e);
    void FundFromRow(XmlElem e);
    void DebtFromRow(XmlElem e);
    void CategoryFromRow(XmlElem e);

    // A name by a fixed select of one column ("?" the id), read once per id.
    QString CachedName(char kind, const QString &sql, int id);
    QByteArray m_transBytes; // the section's elements written out as bytes, not yet spooled
    std::unique_ptr<QTemporaryFile> m_spool; // the section's bytes before those, when spooling
    qint64 m_spooled = 0;
    int m_spoolError = 0; // the system's error number of a failed write of the spool
    // The held section bytes to the spool file when there is one and SpoolBytes are held.
    bool SpoolTransBytes(qsizetype atLeast);
    // The document onto a device, the tree's part given as written.
    bool WriteDocument(QIODevice &out, const QByteArray &bytes) const;
    // The element of one transaction of a known kind loaded into the reader, below trans.
    template <class Elem> void WriteTrans(Elem trans, const TTransElement &element, const TStdTransaction &reader, int kind);
    template <class Elem> void WriteTransField(Elem child, const TTransField &field, const TStdTransaction &transaction);
    // The referenced record of a field, into its section when that is not exported (once per record).
    void WriteReference(const TTransField &field, int id);
    // A record of a kind (a letter or a field form) by its id.
    static qint64 RecordKey(char kind, int id) { return qint64(kind) << 32 | quint32(id); }
    QHash<qint64, QString> m_names;
    QSet<qint64> m_written;
};
