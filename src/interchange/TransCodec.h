#pragma once
// The transaction section of the interchange document, as one table used by both directions: for
// every transaction kind (0-52) the child element of TRANS, its attributes in the order the export
// writes them, the form of each, how the import checks it, and how each reaches the transaction
// object. TExport::ExportTransList writes through it, TImport::ImportTransList reads through it.
//
// A reference (account, currency, category, person, security, bond, fund, household item) travels
// as its name or code; an account attribute either names a placeholder account of a kind when the
// transaction has none ("placeholder N") or is left empty ("name only"). The import checks every
// required attribute's trimmed text first, then resolves the references in table order (creating
// what the document carries on demand), then clears the object, sets the date, the fields in table
// order and the kind's own step, and last the person, description and FIID.

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "store/Currency.h"

class TStdTransaction;
class XmlElem;

enum class TTransForm {
    Account,  // an account name
    Currency, // two attributes: the Chinese name and the cash-or-bill number
    Category, // a category name
    Person,   // a person name (only the element's own copy; the import reads TRANS's)
    Security, // a security code
    Bond,     // an unlisted bond's name
    Fund,     // a fund's short name (the import takes the first fund containing it)
    Prac,     // a household item's name (unresolved: −1, not skipped)
    Amount,   // fixed point
    Price,    // floating point
    Bool,
    Int,      // an integer; missing or no number: −1
};

enum class TTransUse {
    Required,  // skipped when the trimmed text is empty or the reference does not resolve
    Optional,  // a reference that does not resolve gives 0
    OneSide,   // one of a transfer's two sides: unresolved it gives 0 while the other side resolves
    WriteOnly, // written; never read
};

struct TTransField {
    const char *attr = nullptr;
    const char *typeAttr = nullptr; // the currency's cash-or-bill attribute
    TTransForm form = TTransForm::Amount;
    TTransUse use = TTransUse::Optional;
    int placeholder = 0;    // an account's placeholder kind; 0: name only
    bool onDemand = true;   // the export writes the referenced record into the document
    bool absolute = false;  // the import takes the value without sign
    // An account's kinds (bit n for kind n) that the entry of the kind offers there; 0: any. The
    // import refuses an account of another kind.
    unsigned kinds = 0;
    // The money side of a trade may also be the trading account itself (it then settles there).
    bool orMainAccount = false;
    // Ids, Booleans (0/1) and amounts (raw) as integers; prices as doubles.
    std::function<qint64(const TStdTransaction &)> get;
    std::function<void(TStdTransaction &, qint64)> set; // null: read by the element's own step
    std::function<double(const TStdTransaction &)> getPrice;
    std::function<void(TStdTransaction &, double)> setPrice;
};

// What a kind's own step needs from the importer: the category of a split item by name (an empty
// name refuses the document).
using TCategoryResolver = std::function<int(const QString &name)>;

// Which currency the accounts of an element hold. Held: each account (but a foreign-exchange one)
// holds every currency the element names, or, with none named, the currency of the element's first
// account. Apart: the accounts may hold different currencies (an exchange between two accounts; the
// goods of a household item and the money paid for them).
enum class TTransCurrencies { Held, Apart };

struct TTransElement {
    const char *name = nullptr;
    std::vector<TTransField> fields;
    // The import's check over the resolved ids (in field order): why they cannot make a transaction,
    // in the entry dialog's words; "" when they can.
    std::function<QString(const std::vector<int> &ids)> refusal;
    // After the fields: the kind's own part of the import (split items, the sign rule of incomes and
    // expenses, the target balance of a reconciliation, the counted stock).
    std::function<void(TStdTransaction &, const XmlElem &child, int transType, const TCategoryResolver &)> read;
    // The split's items as child elements: (category id, amount) in item order.
    std::function<std::vector<std::pair<int, Currency>>(const TStdTransaction &)> items;
    // Whether the filled object books nothing (a reconciliation that finds the balance right): the
    // element is passed over.
    std::function<bool(const TStdTransaction &)> booksNothing = {};
    TTransCurrencies currencies = TTransCurrencies::Held;
};

// The element of a kind (0-52); null outside.
const TTransElement *TransElementOf(int transType);
// The kind whose class the export reads a kind through: 2 as 1, 34 as 33, 35, 37 and 38 as 36, the
// others (8 through the cash deposit, see MakeTransReader) as themselves.
int TransReaderKind(int transType);
// A cleared object of the kind's own class (kinds 1 and 2 share the income and expense class).
std::unique_ptr<TStdTransaction> MakeTransObject(int transType);
// A cleared object of the class the export reads the kind through.
std::unique_ptr<TStdTransaction> MakeTransReader(int transType);
