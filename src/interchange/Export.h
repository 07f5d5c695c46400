#pragma once
// TExport: writes the open book's data as an interchange document. The file is written beside the
// target under a temporary name and renamed over it only when it is whole, so a failed export
// leaves the previous file as it was.
//
// Results: 0 written; −2 failed (LastError tells why).

#include <QSet>
#include <QString>

#include "interchange/InOut.h"

class TExport : public TInOut
{
public:
    static constexpr const char *DocumentVersion = "1.1";

    TExport();

    QString LastError;

    int ExportFile(const QString &fileName);
    // The document as it would be written (after a BuildDocument).
    QByteArray DocumentBytes() const { return FilterControlChars(m_document.Serialize()); }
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
};
