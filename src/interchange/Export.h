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

private:
    void WriteRoot();
    bool WritePersons();
    bool WriteCurrencies();
    bool WritePracs();
    bool WriteCategories();

    // The rows of a fixed select; throws nothing, false when it fails.
    bool Open(const QString &sql, const SqlParams &params = {});
    QString Field(const char *name);
    void PersonFromRow(XmlElem e);
    void CurrencyFromRow(XmlElem e);
    void PracFromRow(XmlElem e, int currencyID);
    void CategoryFromRow(XmlElem e);
};
