#pragma once
// TInOut: the common base of the interchange importer and exporter. It owns the document, the
// name-to-id lookups of the open book, the fourteen section bits with their settings-ini keys, the
// three root settings and the progress reporting.
//
// Value forms (independent of the user's locale):
//   amount  decimal text with "." and at most four decimals, no trailing zeros ("1234.5", "-20");
//           read straight into the fixed-point integer (value × 10000), a fifth decimal and beyond
//           rounded half away from zero; at most 12 digits before the point, as the book's dialogs
//           take them; no number or out of that range: none
//   float   up to 15 significant digits; no number: the default
//   integer decimal; missing or no integer: −1
//   Boolean "True"/"False"; read in any letter case, or a number (non-zero is true); else false
//   date    "yyyy-MM-dd", never with a time; a reader also takes one-digit months and days, "/" in
//           place of "-", and a time after a blank or a "T", which it passes over; unreadable: day 0
//
// Names are compared trimmed, folding ASCII letters only (other letters, such as full-width ones, are
// kept apart), everywhere: lookups, item finders and the fund lookup, which matches the whole short name.

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "interchange/XmlDoc.h"
#include "store/BaseObject.h"
#include "store/Currency.h"
#include "store/DateTime.h"

// Process-wide: true while an import or export runs (UI thread only).
extern bool InOutBusy;

// Holds InOutBusy for the life of a run.
struct TInOutBusy
{
    TInOutBusy() { InOutBusy = true; }
    ~TInOutBusy() { InOutBusy = false; }
};

// Progress of a run: the number of steps a pass is about to take, then one call per step.
class IProgress
{
public:
    virtual ~IProgress() = default;
    virtual void Total(int count) = 0;
    virtual void Step() = 0;
};

// The sum of an account's lines in the account's own currency dated up to Date: its balance in its
// own amounts, which no price changes. The period elements of the accounts carry it.
int64_t AcctCashBalanceAt(int acctID, const QDate &date);

// ASCII letters folded to lower case; nothing else changes.
QString FoldAscii(const QString &text);

// One name-to-id list; the first entry of a name wins.
class TInOutLookup
{
public:
    void Clear() { m_ids.clear(); }
    void Add(const QString &key, int id);
    // Keys are taken trimmed, as the book stores names.
    int IDOf(const QString &key) const { return m_ids.value(FoldAscii(key.trimmed()), 0); }

private:
    QHash<QString, int> m_ids;
};

class TInOut
{
public:
    enum Option : uint16_t {
        AcctInfo = 1, TransInfo = 2, Person = 4, CurrencyBit = 8, ExchangePrice = 16, Category = 32,
        Budget = 64, PlanDiary = 128, Prac = 256, Security = 512, Fund = 1024, Debt = 2048,
        TransFee = 4096, RemindSet = 8192
    };
    static constexpr uint16_t AllOptions = 0x3FFF;
    static const char *const OptionKeys[14]; // the ini keys, bit 1 first

    TInOut();
    virtual ~TInOut();

    // ---- value forms ----
    static QString AmountText(int64_t raw);
    static QString AmountText(Currency value) { return AmountText(value.raw()); }
    static constexpr int64_t MaxAmountUnits = 1'000'000'000'000; // amounts stay below this, in units
    static std::optional<int64_t> ParseAmount(const QString &text);
    static QString FloatText(double value);
    static std::optional<double> ParseFloat(const QString &text);
    static std::optional<int> ParseInt(const QString &text);
    static QString BoolText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }
    static bool ParseBool(const QString &text);
    // "yyyy-MM-dd"; "" for day 0 or less.
    static QString DateText(TDateTime value);
    static QString DateText(const QDate &value) { return DateText(DateToDateTime(value)); }
    static TDateTime ParseDate(const QString &text);
    // The day a date text names (what ParseDate reads), whatever the day; null when it names none.
    static QDate ParseDay(const QString &text);
    // The first day the document writes as a date: day 0 and earlier are written as no date.
    static QDate FirstWrittenDay() { return QDate(1899, 12, 31); }
    // Drops the bytes 0-9, 11, 12 and 14-31; keeps LF, CR and everything from 32 up.
    static QByteArray FilterControlChars(const QByteArray &text);
    // The same for UTF-16 text in its byte order: drops the characters 0-9, 11, 12 and 14-31.
    static QByteArray FilterControlUnits(const QByteArray &text, bool bigEndian);

    // The account kinds that keep bank details (ACCTDETAIL).
    static bool KeepsDetail(int acctType) { return acctType >= 2 && acctType <= 13 && acctType != 6 && acctType != 7 && acctType != 11; }

    // ---- options ----
    uint16_t Options = 0;
    QString OptionSection;
    bool Has(Option bit) const { return Options & bit; }
    void SelectAll() { Options = AllOptions; }
    void LoadOptions(); // every key defaults to true
    void SaveOptions() const;

    // ---- root settings ----
    bool KeepAcctOnlineBala = true;
    int AddTransType = 1;
    int DelTransDateType = 1;
    void SetAddTransType(int value) { AddTransType = value; }
    void SetKeepAcctOnlineBala(bool value) { KeepAcctOnlineBala = value; }

    // ---- lookups ----
    // Fills every list from the book; false when any query fails.
    bool LoadLookups();
    int AccountIDOf(const QString &name) const { return m_accounts.IDOf(name); }
    int GroupIDOf(const QString &name) const { return m_groups.IDOf(name); }
    int PersonIDOf(const QString &name) const { return m_persons.IDOf(name); }
    int CurrencyIDOf(const QString &name, int cashOrBill) const { return m_currencies.IDOf(CurrencyKey(name, cashOrBill)); }
    int SecurityIDOf(const QString &code) const { return m_securities.IDOf(code); }
    int FundIDOf(const QString &name) const { return m_funds.IDOf(name); }
    int DebtObjectIDOf(const QString &name) const { return m_debts.IDOf(name); }
    int PracIDOf(const QString &name) const { return m_pracs.IDOf(name); }
    int PracTypeIDOf(const QString &name) const { return m_pracTypes.IDOf(name); }
    int CategoryIDOf(const QString &name) const { return m_categories.IDOf(name); }
    int BudgetIDOf(const QString &name) const { return m_budgets.IDOf(name); }
    static QString CurrencyKey(const QString &name, int cashOrBill) { return name.trimmed() + u'|' + QString::number(cashOrBill); }

    // ---- finders ----
    XmlDoc &Document() { return m_document; }
    XmlElem FindSection(const char *name, bool create);
    static XmlElem FindChildNode(const XmlElem &element, const char *name) { return element.FirstChild(name); }
    XmlElem FindAccountNode(const QString &name, bool create) { return FindItem("ACCTLIST", "ACCOUNT", "NAME", name, create); }
    XmlElem FindGroupNode(const QString &name, bool create) { return FindItem("ACCTLIST", "ACCTGROUP", "NAME", name, create); }
    XmlElem FindPersonNode(const QString &name, bool create) { return FindItem("PERSONS", "PERSON", "NAME", name, create); }
    XmlElem FindCategoryNode(const QString &name, bool create) { return FindItem("CATEGORYLIST", "CATEGORY", "NAME", name, create); }
    XmlElem FindPracNode(const QString &name, bool create) { return FindItem("PRACS", "PRAC", "NAME", name, create); }
    XmlElem FindDebtObjectNode(const QString &name, bool create) { return FindItem("DEBTOBJECTS", "DEBTOBJECT", "NAME", name, create); }
    XmlElem FindSecurityNode(const QString &code, bool create) { return FindItem("SECURITIES", "SECURITY", "CODE", code, create); }
    XmlElem FindFundNode(const QString &name, bool create) { return FindItem("OPENFUNDS", "OPENFUND", "SHORTNAME", name, create); }
    XmlElem FindCurrencyNode(const QString &name, int cashOrBill, bool create);

    // ---- progress ----
    // Every step is reported; the window's events are handled at the start of a pass and then
    // every EventInterval milliseconds, not on every step of a long pass.
    static constexpr int EventInterval = 20;
    IProgress *Progress = nullptr;
    void SetProgressTotal(int count);
    void StepProgress();

private:
    QElapsedTimer m_sinceEvents;

protected:
    // The first item of that element name (ASCII case folded) whose key equals the key (folded).
    XmlElem FindItem(const char *section, const char *item, const char *keyAttr, const QString &key, bool create);

    TLbQuery m_query;
    XmlDoc m_document;
    TInOutLookup m_accounts, m_groups, m_persons, m_currencies, m_securities, m_funds, m_debts, m_pracs,
        m_pracTypes, m_categories, m_budgets;
};
