// The transaction section of the export: every transaction of the period (or of one account) as a
// TRANS element with the child of its kind, written through the transaction table of TransCodec,
// into the tree or (read ahead) straight as bytes.
#include <QScopeGuard>
#include <array>

#include "interchange/Export.h"
#include "interchange/TransCodec.h"
#include "interchange/XmlText.h"
#include "model/BusiTransUT.h"
#include "model/TransRows.h"
#include "store/ErrProcess.h"


// ---- names ----

QString TExport::CachedName(char kind, const QString &sql, int id)
{
    // An id of 0 or below is an unset reference: it gives an empty name without a query and is not
    // put in the cache.
    if (id <= 0)
        return {};
    // The kind letter is part of the key, so account 5 and category 5 keep separate names in the
    // one cache.
    const qint64 key = RecordKey(kind, id);
    const auto found = m_names.constFind(key);
    if (found != m_names.constEnd())
        return *found;
    TLbQuery q;
    // A query that fails or finds no row gives an empty name. That result is cached as well, so
    // the same id is not asked for again.
    const QString name = q.OpenSQL(sql, {id}) && !q.Eof() ? q.Fields(0)->AsString() : QString();
    m_names.insert(key, name);
    return name;
}

QString TExport::AccountName(int id) { return CachedName('A', QStringLiteral("select Name from TBStdAcct where ID=?"), id); }
QString TExport::CategoryName(int id) { return CachedName('G', QStringLiteral("select CName from TBCategory where ID=?"), id); }
QString TExport::SecurityCode(int id)
{
    return CachedName('S', QStringLiteral("select SecuCode from TBSecurities where TransObjID=?"), id);
}
QString TExport::FundName(int id) { return CachedName('F', QStringLiteral("select ShortName from TBOpenFund where TransObjID=?"), id); }
QString TExport::BondName(int id) { return CachedName('B', QStringLiteral("select DebtName from TBDebtObject where TransObjID=?"), id); }
QString TExport::PracName(int id) { return CachedName('R', QStringLiteral("select PracName from TBPracObj where TransObjID=?"), id); }

bool TExport::CurrencyOf(int id, QString &name, int &cashOrBill)
{
    // Both columns travel as one string because the cache holds a single text per record, for
    // example "1|X" for number 1 and name X. The number stands first and the split is at the first
    // bar, so a bar inside the name stays in the name. Without a row there is no bar: the name is
    // empty, the number 0 and the result false.
    const QString row = CachedName('C', QStringLiteral("select CashOrBill || '|' || ChineseName from TBCurrency where TransObjID=?"), id);
    const qsizetype bar = row.indexOf(u'|');
    name = bar < 0 ? QString() : row.mid(bar + 1);
    cashOrBill = bar < 0 ? 0 : row.left(bar).toInt();
    return bar >= 0;
}

// ---- the section ----

bool TExport::LoadTransaction(TStdTransaction *transaction, int id)
{
    if (!transaction)
        return false;
    // The comparison is numeric, so "4.1" counts as above 4.06. Text that is no number would read
    // as 0 and take the header path, which is why ExportTransList turns such a version down before
    // it loads anything.
    return SourceVersion.toDouble() < 4.06 ? transaction->LoadFromHeader(id) : transaction->Load(id);
}

bool TExport::LoadTransaction(TStdTransaction *transaction, const TTransRows *rows)
{
    if (!transaction || !rows)
        return false;
    return transaction->LoadFromRows(*rows, SourceVersion.toDouble() < 4.06);
}

bool TExport::ExportTransList(int acctFilter)
{
    // Tested before the section is asked for, so a refused version does not touch the document.
    bool versionIsNumber = false;
    SourceVersion.toDouble(&versionIsNumber);
    if (!versionIsNumber)
        return false;
    XmlElem section = FindSection("TRANSLIST", true);
    // The period's transactions, read once without holding the select's rows.
    struct Listed {
        int id, kind;
        bool exported;
    };
    std::vector<Listed> listed;
    // Both ends of the period are included. Rows that the account filter leaves out are listed
    // too, since the progress total counts them.
    if (!TLbQuery().ForEachIntegerRow(QStringLiteral("select ID, TransType, AcctNo1, AcctNo2 from TBTransaction "
                                                     "where TDate between ? and ? order by ID"),
                                      {DateText(FilterBeginDate), DateText(FilterEndDate)}, 4, [&](const qint64 *v) {
                                          // Only the low byte of the type is the kind: a stored
                                          // 259 (0x103) is exported as kind 3. A filter of 0 takes
                                          // every row, any other value the rows with that account
                                          // on either side.
                                          listed.push_back({int(v[0]), int(v[1] & 0xFF), acctFilter == 0 || acctFilter == v[2] || acctFilter == v[3]});
                                      }))
        return false;
    // Only ids that the loop below will look for are read ahead, so this condition has to match
    // the loop's own tests. Without ReadAhead the list stays empty.
    QList<int> loaded;
    for (const Listed &t : listed)
        if (ReadAhead && t.exported && TransElementOf(t.kind))
            loaded.append(t.id);
    TTransRowsAhead ahead(std::move(loaded));
    SetProgressTotal(int(listed.size()));
    // One object per reader kind, made at first use and filled again by each later load. Kinds 35
    // and 37, for example, both use slot 36.
    std::array<std::unique_ptr<TStdTransaction>, TStdTransaction::MaxTransType + 1> readers;
    XmlText text(m_transBytes, 2);
    bool spooled = true;
    for (const auto &[id, kind, exported] : listed) {
        StepProgress();
        if (!exported)
            continue;
        // A transaction that does not load leaves an empty element, as one of a kind not known.
        XmlElem trans = ReadAhead ? XmlElem() : section.AppendChild("TRANS");
        if (ReadAhead)
            text.Open("TRANS");
        // Runs however the iteration is left, by continue as well as by the early return, so that
        // each opened TRANS is closed before the next one starts. The spool call stands left of
        // the && and is therefore made even after an earlier one has failed, while the failure
        // itself is kept.
        const auto closeText = qScopeGuard([&] {
            if (!ReadAhead)
                return;
            text.Close();
            spooled = SpoolTransBytes(SpoolBytes) && spooled;
        });
        const TTransElement *element = TransElementOf(kind);
        if (!element) {
            TErrProcess::WriteLog(QStringLiteral("不支持的数据格式TransType"));
            continue;
        }
        std::unique_ptr<TStdTransaction> &reader = readers[TransReaderKind(kind)];
        if (!reader)
            reader = MakeTransReader(kind);
        // Unlike an unknown kind, which is logged and passed by, a known kind without a reader
        // object ends the export with LastError.
        if (!reader) {
            LastError = QStringLiteral("不支持的数据格式TransType");
            return false;
        }
        if (!(ReadAhead ? LoadTransaction(reader.get(), ahead.Find(id)) : LoadTransaction(reader.get(), id)))
            continue;
        if (ReadAhead)
            WriteTrans(XmlTextElem{&text}, *element, *reader, kind);
        else
            WriteTrans(trans, *element, *reader, kind);
    }
    // A failed read ahead or spool does not stop the loop; it shows only in this result, after the
    // last transaction.
    return !ahead.Failed() && spooled;
}

namespace {
// Lets the writing templates serve both targets: a tree element needs no end, while the byte
// writer must be told to close the element, inner ones before outer ones.
void EndElement(XmlElem) {}
void EndElement(XmlTextElem e) { e.text->Close(); }
} // namespace

// Closes the child and its items but not TRANS, which the caller's scope guard closes. The
// attributes of TRANS come before the child because in the byte form they belong to the start tag.
template <class Elem>
void TExport::WriteTrans(Elem trans, const TTransElement &element, const TStdTransaction &reader, int kind)
{
    WriteTransAttributes(trans, reader, kind);
    Elem child = trans.AppendChild(element.name);
    for (const TTransField &field : element.fields)
        WriteTransField(child, field, reader);
    if (element.items)
        for (const auto &[category, amount] : element.items(reader)) {
            // The categories of split items are not fields of the table, so WriteReference never
            // sees them and their records are written from here.
            if (!Has(Category))
                WriteCategory(category);
            Elem item = child.AppendChild("INCEXP");
            item.SetAttr("CATEGORY", CategoryName(category));
            item.SetAttr("AMOUNT", AmountText(amount));
            EndElement(item);
        }
    EndElement(child);
}

template <class Elem>
void TExport::WriteTransAttributes(Elem e, const TStdTransaction &transaction, int transType)
{
    e.SetAttr("TRANSDATE", DateText(transaction.TransDate));
    // The kind comes from the listed row and not from the reader, whose class may serve several
    // kinds: a 35 read through the class of 36 still has to say 35.
    e.SetAttr("TRANSTYPE", QString::number(transType));
    if (!Has(Person) && transaction.PersonID > 0)
        WritePerson(transaction.PersonID);
    e.SetAttr("PERSON", PersonName(transaction.PersonID));
    e.SetAttr("DESCRIPTION", transaction.Description);
    e.SetAttr("FIID", transaction.FIID);
}

void TExport::WriteReference(const TTransField &field, int id)
{
    // The form is part of the key, so equal ids of different record types do not hide each other.
    // An amount can pass the id test as well, but it ends in the default branch, which writes and
    // marks nothing.
    const qint64 key = RecordKey(char(field.form), id);
    if (!field.onDemand || id <= 0 || m_written.contains(key))
        return;
    switch (field.form) {
    case TTransForm::Account: if (!Has(AcctInfo)) WriteAccount(id); break;
    case TTransForm::Currency: if (!Has(CurrencyBit)) WriteCurrency(id); break;
    case TTransForm::Category: if (!Has(Category)) WriteCategory(id); break;
    case TTransForm::Person: if (!Has(Person)) WritePerson(id); break;
    case TTransForm::Security: if (!Has(Security)) WriteSecurity(id); break;
    case TTransForm::Bond: if (!Has(Debt)) WriteDebtObject(id); break;
    case TTransForm::Fund: if (!Has(Fund)) WriteFund(id); break;
    case TTransForm::Prac: if (!Has(Prac)) WritePrac(id); break;
    default: return;
    }
    // Marked even where Has made the writing unnecessary, so the next use of the record ends at
    // the first test.
    m_written.insert(key);
}

template <class Elem>
void TExport::WriteTransField(Elem child, const TTransField &field, const TStdTransaction &transaction)
{
    // Handled first because a price is read as a double through getPrice; the code below relies on
    // the integer getter.
    if (field.form == TTransForm::Price) {
        child.SetAttr(field.attr, FloatText(field.getPrice(transaction)));
        return;
    }
    const qint64 value = field.get(transaction);
    // The narrowed value is meant for references only; amounts and integers below are written from
    // the full 64 bits.
    const int id = int(value);
    WriteReference(field, id);
    switch (field.form) {
    case TTransForm::Account:
        child.SetAttr(field.attr, field.placeholder ? AccountNameOrPlaceholder(id, field.placeholder) : AccountName(id));
        break;
    case TTransForm::Currency: {
        QString name;
        int cashOrBill = 0;
        // The result is not needed: for an unknown currency both attributes are still written, an
        // empty name and "0".
        CurrencyOf(id, name, cashOrBill);
        child.SetAttr(field.attr, name);
        child.SetAttr(field.typeAttr, QString::number(cashOrBill));
        break;
    }
    case TTransForm::Category: child.SetAttr(field.attr, CategoryName(id)); break;
    case TTransForm::Person: child.SetAttr(field.attr, PersonName(id)); break;
    case TTransForm::Security: child.SetAttr(field.attr, SecurityCode(id)); break;
    case TTransForm::Bond: child.SetAttr(field.attr, BondName(id)); break;
    case TTransForm::Fund: child.SetAttr(field.attr, FundName(id)); break;
    case TTransForm::Prac: child.SetAttr(field.attr, PracName(id)); break;
    case TTransForm::Amount: child.SetAttr(field.attr, AmountText(value)); break;
    case TTransForm::Bool: child.SetAttr(field.attr, BoolText(value != 0)); break;
    case TTransForm::Int: child.SetAttr(field.attr, QString::number(value)); break;
    case TTransForm::Price: break;
    }
}
