#pragma once
// TImport: reads an interchange document into the open book.
//
// One import is one write: the whole run stands in one write scope, so a failure anywhere (a
// document that is no interchange document, a required attribute missing, an amount that is no
// number, an over-long value, a failing statement, a lookup that cannot be loaded) leaves the book
// as it was, and a retry imports once. Every value reaches the book as a bound parameter.
//
// What a transaction names is stored or the document refused: a date that cannot be read or that
// the book cannot write back (before 1899-12-31), an amount or limit outside what the book holds (12
// digits before the point), a NaN or an infinity, an empty required reference, an account,
// currency, category, security, bond or fund neither the book nor the document holds, a transfer
// from an account to itself, or a transaction its kind refuses to save refuses the document, naming
// what it could not take (a household item neither holds is no item). A person that neither holds is
// made (as another person);
// a person that cannot be saved refuses the document with the save's cause. A transaction of a kind
// the program does not know (no TRANSTYPE, one outside 0-52, no element of its kind) and a
// reconciliation that books nothing are passed over, and PassedOver names them.
//
// The same rule holds in every other section: a reference that nothing resolves (an account's
// currency, group or capital account, a household item's, fund's or bond's currency, a budget's
// currency or category, a reminder's, schedule's or fee table's account, a planned transaction's
// accounts or category), an item whose save fails (with the save's cause), a diary entry of a date
// that cannot be read, an item a section lists twice with other values (a person or currency twice
// at all), a split line without a category, a text longer than its column keeps, an account of a
// kind the transaction's entry does not offer or one that does not hold the currency of its lines
// (whatever the element's number of currency fields), a planned transaction its entry would refuse,
// or a reminder on an account of another kind refuses the document. A person an item names that
// neither holds is made (an institution for an account's institution), as a transaction's is.
// An account, person, reminder or schedule of a kind the program does not know is passed over and
// named in PassedOver; what is stored otherwise than the document says (a category whose parent
// nothing resolves, at the top level; a transfer side or household item nothing holds; a person
// passed over, left out of what names it) is named in StoredOtherwise.
//
// The document is read in pieces (a file is never held whole) and parsed off the window's thread
// but for TRANSLIST, whose transactions are then read one at a time from the source again, so that
// the import's memory does not grow with the document.
//
// Results: 0 imported; −1 refused or failed (LastError tells why); −2 declined by the user.

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "interchange/InOut.h"

class TAcctDetail;
class TAcctState;
class TCategory;
class TImportProfile;
class TStdAcct;
class TCurrencyObj;
class TNMarketBondObject;
class TOpenFundObj;
class TPersonOrg;
class TPracObject;
class TSecuritiesObj;
class TStdTransaction;
struct TTransElement;
struct TTransField;

// Raised by a section reader to end the import; the run is rolled back.
struct EImportRefused
{
    QString message;
};

class TImport : public TInOut
{
public:
    // An attribute longer than this refuses the document, but for the texts the book keeps at any
    // length (AttrLongText).
    static constexpr int MaxValueChars = 2000;
    static constexpr int MaxNeedDepth = 64;    // on-demand chains deeper than this resolve to 0

    TImport();

    bool Confirm = false;
    // The default fee table (an ACCT without a name) belongs to the common database of every book:
    // it is imported only when the user chose so, never from a plug-in's document.
    bool ImportDefaultFees = false;
    QString LastError;
    // The items of an import that did not fail that were passed over, each named with why.
    QStringList PassedOver;
    // What an import that did not fail stored otherwise than the document says, each named with how.
    QStringList StoredOtherwise;
    // A restricted import (a plug-in's document): applied to the document before the sections run.
    const TImportProfile *Profile = nullptr;
    // Called as each pass over the document's bytes begins (the file is opened once and every pass
    // reads it again): what another program may do to the file between two passes.
    std::function<void()> BeforeEachPass;

    // The file is opened once: every pass reads that open file, whatever becomes of its name.
    int ImportFile(const QString &fileName);
    int ImportText(const QByteArray &text);
    // Deletes every person, every account and the categories with id 100 or above.
    void ClearBook();

    // ---- attribute readers ----
    static QString AttrText(const XmlElem &e, const char *name);
    // A text the book keeps at any length (a diary entry): bounded only by the document's own limit.
    static QString AttrLongText(const XmlElem &e, const char *name);
    static int AttrInt(const XmlElem &e, const char *name);
    // A present value that is no number refuses the document; missing gives 0.
    static int64_t AttrAmount(const XmlElem &e, const char *name);
    static double AttrFloat(const XmlElem &e, const char *name, double defaultValue = 0);
    static bool AttrBool(const XmlElem &e, const char *name);
    static TDateTime AttrDate(const XmlElem &e, const char *name);
    // A date that must be read when it is given: day 0 when missing or empty; a present value that
    // is no date, or a date before 1899-12-31 (the book writes day 0 and earlier as no date), refuses
    // the document, naming the element and the value.
    static TDateTime AttrGivenDate(const XmlElem &e, const char *name);
    // A text bound for a column that holds cap bytes (GBK, a Chinese character taking two): a text
    // the column would cut refuses the document, naming the element, the attribute and the limit.
    // Names go in trimmed, as their objects store them.
    static QString Fitted(const XmlElem &e, const char *name, const QString &text, int cap);
    static QString AttrFitted(const XmlElem &e, const char *name, int cap) { return Fitted(e, name, AttrText(e, name), cap); }
    // The refusal of an item that names something neither the book nor the document holds (or that
    // the document holds but that could not be made): "导入文件中的预算“家用”所用的币种在账簿和文件中都没有：火星币".
    EImportRefused Unresolvable(const QString &item, const QString &what, const QString &name, bool inDocument) const;
    // Why a named item is not there: "无法建立" when the document holds it, else "在账簿和文件中都没有".
    static QString NotHeld(bool inDocument);
    // An item of a kind the program does not know, passed over and named in PassedOver.
    void PassOverItem(const QString &item, const QString &why);
    // An amount written as a decimal number of any form (a limit, "1000" or "1e3"): missing gives 0;
    // no number, NaN, an infinity or a value outside the book's range refuses the document.
    static int64_t AttrFloatAmount(const XmlElem &e, const char *name);

    // ---- on demand: the book's id, else the document's element stored now, else 0 ----
    int NeedPerson(const QString &name);
    // The person an attribute of an item names: the book's, the document's, else one made now
    // (another person, or an institution for kind 2); 0 for no name, and for a person the document
    // holds of a kind the program does not know, which the item then goes without (named in
    // StoredOtherwise).
    int MadePerson(const XmlElem &e, const char *attr, const QString &item, int kind = 1);
    int NeedCurrency(const QString &name, int cashOrBill);
    int NeedPrac(const QString &name);
    int NeedCategory(const QString &name);
    int NeedSecurity(const QString &code);
    int NeedFund(const QString &shortName);
    int NeedDebtObject(const QString &name);
    // ---- accounts and groups (ImportAccounts.cpp) ----
    int NeedAccount(const QString &name);
    int NeedGroup(const QString &name);
    // After the transactions: the debt and fixed-deposit accounts this run created take the state
    // their document element carries again (paid periods, principal outstanding, the deposit's
    // current term), so that replayed repayments and maturities do not move them a second time.
    void RefreshDebtAccounts();
    // A plug-in's document: its online institution. Such a document changes the bank details and
    // online state only of the accounts that institution serves, and its new accounts belong to it.
    int PluginBankID = 0;
    // A plug-in's import: the accounts its institution serves here (set by its profile). Its deletion
    // of a period takes only the transactions whose every account is among them.
    QSet<int> PluginScope;

    // ---- transactions (TransImport.cpp) ----
    void DeleteStatementPeriods();
    void ImportTransList();
    // 0 when a transaction was saved, −1 when the element was skipped.
    int ImportTrans(const XmlElem &e, std::unique_ptr<TStdTransaction> &slot);
    // The closing and online balances, then the debt accounts' state.
    void AdjustOnlineBalances();
    void AddBalanceAdjustment(int acctID, int currencyID, int64_t difference, TDateTime date);
    // Deletes the online-balance adjustments an earlier download booked into the account on that date.
    void DeleteOnlineAdjustments(int acctID, TDateTime date);
    // The account's lines in its own currency up to the date (0 when it does not load), and the currency.
    int64_t BalanceAt(int acctID, TDateTime date, int *currencyID = nullptr);
    // Books the difference between the target and the balance at one date on another.
    void AdjustBalanceTo(int acctID, int64_t target, TDateTime balanceDate, TDateTime bookingDate);

private:
    void ImportAccounts(bool update);
    int ImportGroup(const XmlElem &e, int existing);
    int ImportAccount(const XmlElem &e, int existing);
    void ImportAcctDetail(TAcctDetail &detail, const XmlElem &owner, const QString &item);
    void ImportAcctState(TAcctState &state, const XmlElem &owner);
    // The account CACCT names (0 when blank or the account's own name); one nothing resolves refuses the document.
    int CapitalAccountOf(const XmlElem &e);
    // ---- account kinds (ImportAcctKinds.cpp): applied to new accounts only ----
    void ImportAcctKind(TStdAcct &acct, const XmlElem &account);
    void RefreshDeposit(TStdAcct &acct, const XmlElem &account);
    void RefreshDebt(TStdAcct &acct, const XmlElem &account);
    // ---- budgets and reminders (ImportBudgets.cpp) ----
    void ImportBudgets();
    int ImportBudget(const XmlElem &e);
    void ImportReminders();
    // ---- diary and schedules (ImportPlans.cpp) ----
    void ImportDiary();
    void ImportPlans();
    int ImportSchedule(const XmlElem &e);
    int ImportPlanTrans(const XmlElem &e);
    // Why the transaction a plan makes (of kind 1, 2 or 4, with these accounts and category) cannot
    // be made, as its entry words it; "" when it can.
    QString PlanRefusal(int kind, int acct, int inAcct, int category, const XmlElem &e);

    bool ReadHeader();
    QString ConfirmQuestion() const;
    void ImportSections();

    void ImportPersons();
    int ImportPerson(const XmlElem &e, TPersonOrg *object);
    // Saves a person filled from the document under the name it goes by there, and adds it to the
    // lookup; a failed save refuses the document with the save's cause.
    int StorePerson(TPersonOrg &person, const QString &name);
    void ImportCurrencies();
    int ImportCurrency(const XmlElem &e, TCurrencyObj *object);
    void ImportPracs();
    int ImportPrac(const XmlElem &e, TPracObject *object);
    int AddPracType(const QString &typeName);
    void ImportCategories();
    int ImportCategory(const XmlElem &e, TCategory *object);

    void ImportSecurities();
    int ImportSecurity(const XmlElem &e, TSecuritiesObj *object);
    void ImportFunds();
    int ImportFund(const XmlElem &e, TOpenFundObj *object);
    void ImportDebtObjects();
    int ImportDebtObject(const XmlElem &e, TNMarketBondObject *object);
    void ImportTransFees();
    // The currency of CURRNAME and CURRTYPE, on demand; 0 when the element names none. One that
    // nothing resolves refuses the document, naming the item.
    int ItemCurrency(const XmlElem &e, const QString &item);
    // The refusal of an item whose save failed, with the save's cause.
    EImportRefused SaveRefused(const QString &item) const;

    // A section of items keyed by one attribute: every child whose key the lookup does not know yet
    // is stored with its item rule, on one reused object.
    template <class Object>
    void ImportItems(const char *section, const char *key, const QString &label, const TInOutLookup &lookup,
                     int (TImport::*importItem)(const XmlElem &, Object *));
    // Whether two elements carry the same attributes and children.
    static bool SameElement(const XmlElem &a, const XmlElem &b);
    // Refuses the document when two children (of that element name, when given) have one key (trimmed,
    // ASCII case folded) and other values: "导入文件中的分类“餐饮”出现了两次".
    static void RefuseTwins(const XmlElem &parent, const std::function<QString(const XmlElem &)> &keyOf, const QString &label,
                            const char *item = nullptr);

    static QString RequiredText(const XmlElem &e, const char *name);
    // Whether the key is the first of its kind in a section (ASCII letter case ignored); notes it.
    static bool NewInSection(QSet<QString> &seen, const QString &key);
    // A currency as a refusal names it: the name, and the rate kind when it is not the cash rate.
    static QString CurrencyLabelOf(const QString &name, int cashOrBill);
    // Guards an on-demand chain: false when the key is being imported already or the chain is too deep.
    bool Enter(const QString &key);
    void Leave(const QString &key);

    // The text and the resolved id of one field of a transaction element; false: skip the element.
    // Unreported, a name that does not resolve leaves no refusal behind.
    bool ResolveTransField(const XmlElem &child, const TTransField &field, int &id, bool report = true);
    // The sides of a transfer: one that resolves is enough, the others give 0; when none resolves,
    // the named ones are reported as any reference is.
    bool ResolveTransSides(const XmlElem &child, const TTransElement &element, std::vector<int> &ids);
    void SetTransField(TStdTransaction &t, const XmlElem &child, const TTransField &field, int id);
    // Why the resolved accounts of a transaction element cannot make it: an account of a kind its
    // entry does not offer there, or one that does not hold the transaction's currency (a
    // foreign-exchange account holds every one); "" when they can.
    // textOf(i) is the name field i gives, placeOf(i) where the document gives it ("INCEXP 的 ACCTNAME").
    QString AccountRefusal(const TTransElement &element, const std::vector<int> &ids, const std::function<QString(size_t)> &textOf,
                           const std::function<QString(size_t)> &placeOf);
    // Names in StoredOtherwise what a stored transaction keeps otherwise than the element says: a
    // transfer side nothing holds, a household item nothing holds.
    void NoteOtherwiseStored(const XmlElem &e, const XmlElem &child, const TTransElement &element, const std::vector<int> &ids);
    // The name of an account kind as the book lists it ("定期存款").
    QString AcctKindName(int kind);
    // Every ACCOUNT of the document's ACCTLIST that names an account of the book, one progress step each.
    void ForEachDocumentAccount(const std::function<void(int acctID, const XmlElem &account)> &step);
    // Deletes the transactions of one account's period; a failed statement refuses the import.
    void DeletePeriod(int acctID, const XmlElem &period);
    void AdjustOnlineBalance(int acctID, const XmlElem &period, const XmlElem &state);

    // A download's balance adjustments are marked as such, so that the next download replaces them.
    bool MarksOnline() const { return AddTransType == 3 || Profile; }
    // A reference of a transaction that nothing resolves, kept for the refusal: what it is (账户,
    // 币种, ...), its name, and whether the document holds the item (which could then not be made).
    // Always 0.
    int Unresolved(const QString &what, const QString &name, bool inDocument);
    // The refusal that names every unresolved reference; "" when there is none.
    QString UnresolvedText() const;

    // The transaction being read, as the messages name it: its place in TRANSLIST, date and text.
    QString TransName(const XmlElem &e) const;
    void PassOver(const XmlElem &e, const QString &why);
    void Parse(const XmlSource &source);
    int ImportSource(const XmlSource &source);
    // How many of the transactions TRANSLIST added (*added) have a twin the book held before (same
    // kind, date, accounts, amounts and description): those seem to be imported already.
    int AddedTwins(int *added);
    // With twins, asks whether to go on, saying how many of how many; false: declined.
    bool ConfirmTwins();
    int LastTransID();

    QSet<QString> m_inProgress;
    XmlSource m_source;   // the document, read again for TRANSLIST
    int m_transCount = 0; // the elements of TRANSLIST
    // What the unresolved references are, in the order of the refusal, each with its names.
    struct TUnresolved {
        QString what;
        bool inDocument;
        QStringList names;
    };
    QList<TUnresolved> m_unresolved;
    int m_transOrdinal = 0; // the place in TRANSLIST of the transaction being read
    int m_lastTransBefore = -1, m_lastTransAdded = -1; // the transactions' ids around TRANSLIST
    bool m_transDeleted = false;
    QSet<int> m_createdAccounts;
};
