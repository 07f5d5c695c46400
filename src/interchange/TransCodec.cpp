/*
 * Maps a transaction kind number to the element that carries it in the interchange document: the
 * element name, fields with typed getters and setters, and hooks for what plain fields cannot
 * express. Build picks the element from the builder functions, TransElementOf keeps the results in
 * a table filled on first use, and MakeTransObject and MakeTransReader create the objects the
 * fields work on. The accessors cast the base transaction without a check, so an element must be
 * paired with an object of a matching class. Hooks that compute from the object need its plain
 * fields set first, and the account checks depend on field order.
 */
#include "interchange/TransCodec.h"

#include <array>

#include "interchange/Import.h"
#include "model/AcctBalaAdjust.h"
#include "model/AssetInvest.h"
#include "model/DicTableUT.h"
#include "model/Cashwithdraw.h"
#include "model/DebtLend.h"
#include "model/IncExp.h"
#include "model/InsurePayFee.h"
#include "model/PracAssetBuy.h"
#include "model/Reconcile.h"
#include "model/Split.h"
#include "model/StockTrans.h"
#include "model/Xfer.h"

#include <typeinfo>

namespace {

using Use = TTransUse;
using Form = TTransForm;

// ---- field builders: typed getters and setters over the kind's class ----

template <class T>
TTransField Ref(Form form, const char *attr, Use use, int (*get)(const T &), void (*set)(T &, int))
{
    // The typed accessors are wrapped in functions over the base class, with the id carried as
    // qint64, so fields of different classes fit in one list.
    TTransField f;
    f.attr = attr;
    f.form = form;
    f.use = use;
    // The cast is static: nothing detects an object of another class, so T must be the class, or a
    // base of the class, made for the element's kind.
    f.get = [get](const TStdTransaction &t) { return qint64(get(static_cast<const T &>(t))); };
    // The id is narrowed from qint64 back to int, so it must fit an int. The wrapper is set even
    // when the given setter is null, which PersonCopy has to undo.
    f.set = [set](TStdTransaction &t, qint64 id) { set(static_cast<T &>(t), int(id)); };
    return f;
}

// The account kinds the entries offer: a kind's own account (a deposit, a debt, an asset, an
// investment, household goods, a policy) is of that kind.
bool OwnKind(int kind) { return kind == 5 || (kind >= 6 && kind <= 11) || kind == 13; }
// Used by INCEXP and SPLIT for their account and by LZCASHDEP for the account the money comes
// from.
const unsigned CashKinds = TIndex::SetOf({1, 2, 3, 4});                           // income and expense, a deposit's source
// Of the kinds 1 to 13 this leaves out 5, 7, 11 and 13. DEBTADJUST does not use it: BalanceAdjust
// passes 0 there and gets the placeholder's own kind.
const unsigned AdjustKinds = TIndex::SetOf({1, 2, 3, 4, 6, 8, 9, 10, 12});          // adjustment and reconciliation
// Applied to both sides of CASHXFER, so either side may be a deposit, a debt or a policy as well
// as a cash account.
const unsigned TransferKinds = TIndex::SetOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13}); // every kind but household goods
// Holds the same kinds as MoneyKinds but serves both sides of CURRCHGXFER alone, so a change here
// leaves trades and debts as they are.
const unsigned ExchangeKinds = TIndex::SetOf({1, 2, 3, 4, 12});
// Adds 8, 9 and 10 to CashKinds but, unlike MoneyKinds, not 12.
const unsigned WithdrawKinds = TIndex::SetOf({1, 2, 3, 4, 8, 9, 10});                // where a deposit's money goes
// The money side of a trade, a debt, a household item, an asset and a policy: an account that holds money.
const unsigned MoneyKinds = TIndex::SetOf({1, 2, 3, 4, 12});
// The kinds of MoneyKinds together with the investment kinds 8, 9 and 10 that InvestPlaceholder
// returns.
const unsigned InvestFeeKinds = TIndex::SetOf({1, 2, 3, 4, 8, 9, 10, 12}); // an investment's fee: its account or its money

// Builds an account field on top of Ref. The placeholder does double duty: it is stored in the
// field, and it also decides the permitted kinds when the caller gives none.
template <class T>
TTransField Acct(const char *attr, int placeholder, Use use, int (*get)(const T &), void (*set)(T &, int), unsigned kinds = 0)
{
    TTransField f = Ref<T>(Form::Account, attr, use, get, set);
    f.placeholder = placeholder;
    // An explicit set wins. Otherwise an own kind permits just itself, and other placeholders
    // leave the set at 0. For example, DEBTACCT with placeholder 6 gets the set {6}, while the
    // account of CURREXCHANGE with placeholder 12 gets 0.
    f.kinds = kinds != 0 ? kinds : OwnKind(placeholder) ? TIndex::SetOf({placeholder}) : 0;
    return f;
}

// A currency takes two attributes, one for its name and one for its type, but resolves to a single
// id. That is why the field carries typeAttr beside attr, and why there is one getter and one
// setter.
template <class T>
TTransField Curr(const char *name, const char *type, int (*get)(const T &), void (*set)(T &, int), bool onDemand = true)
{
    TTransField f = Ref<T>(Form::Currency, name, Use::Required, get, set);
    f.typeAttr = type;
    f.onDemand = onDemand;
    return f;
}

// Builds an amount field. The value travels as the raw integer of Currency, not as a
// floating-point number, so nothing is rounded between the object and the field.
template <class T>
TTransField Money(const char *attr, Currency (*get)(const T &), void (*set)(T &, Currency), bool absolute = false)
{
    TTransField f;
    f.attr = attr;
    f.form = Form::Amount;
    f.absolute = absolute;
    f.get = [get](const TStdTransaction &t) { return get(static_cast<const T &>(t)).raw(); };
    // With a null setter the field has a getter but no set function. QUANTITY of RECONCILE and
    // FQUANTITY of PRACCHECK use this, because their read hooks decide how the attribute is
    // applied.
    if (set)
        f.set = [set](TStdTransaction &t, qint64 raw) { set(static_cast<T &>(t), Currency::fromRaw(raw)); };
    return f;
}

// Carries a bool through the same qint64 accessors as the other fields. It is written as 0 or 1,
// and any value other than 0 sets it to true.
template <class T>
TTransField Flag(const char *attr, bool (*get)(const T &), void (*set)(T &, bool))
{
    TTransField f;
    f.attr = attr;
    f.form = Form::Bool;
    f.get = [get](const TStdTransaction &t) { return qint64(get(static_cast<const T &>(t))); };
    f.set = [set](TStdTransaction &t, qint64 v) { set(static_cast<T &>(t), v != 0); };
    return f;
}

// The header's price, fee and commission.
TTransField HeaderPrice()
{
    // The price is a double, which the qint64 accessors cannot hold, so this form fills getPrice
    // and setPrice and leaves get and set empty. Code that walks the fields must look at the form
    // before calling an accessor.
    TTransField f;
    f.attr = "PRICE";
    f.form = Form::Price;
    f.getPrice = [](const TStdTransaction &t) { return t.Price; };
    f.setPrice = [](TStdTransaction &t, double price) { t.Price = price; };
    return f;
}

// Works on the base class, because the fee lies in the header shared by the transaction kinds. It
// can therefore be added to an element of whatever class.
TTransField TotalFee()
{
    return Money<TStdTransaction>("TOTALFEE", [](const TStdTransaction &t) { return t.TotalFee; },
                                  [](TStdTransaction &t, Currency v) { t.TotalFee = v; });
}

// Like TotalFee, this reads and writes the header directly; Trade adds it for STOCKBUY and
// STOCKSELL, the kinds built with tCommission.
TTransField Commission()
{
    return Money<TStdTransaction>("COMMISSION", [](const TStdTransaction &t) { return t.Commission; },
                                  [](TStdTransaction &t, Currency v) { t.Commission = v; });
}

// The element's own copy of the transaction's person: written, never read.
TTransField PersonCopy()
{
    // Ref wraps the null setter in a callable function object, so the field would look settable
    // and calling it would go through a null pointer.
    TTransField f = Ref<TStdTransaction>(Form::Person, "PERSON", Use::WriteOnly,
                                         [](const TStdTransaction &t) { return t.PersonID; }, nullptr);
    // Clearing the function makes the field test as having no setter. This must stay after the
    // call of Ref.
    f.set = nullptr;
    return f;
}

// ---- the elements ----

TTransElement BalanceAdjust(const char *name, int placeholder)
{
    // Serves kind 0 with placeholder 1 and kind 51 with placeholder 6. The first may use the
    // accounts in AdjustKinds; the second passes 0, which Acct turns into the set {6}. The sign is
    // carried apart from the amount in INCDEC, where 1 stays 1 and other values, 0 included,
    // become -1. The currency is not on demand here, unlike the default of Curr.
    return {name,
            {Acct<TCashAdjust>("ACCTNAME", placeholder, Use::Required, [](const TCashAdjust &t) { return t.AcctID; },
                               [](TCashAdjust &t, int id) { t.SetAcct(id); }, placeholder == 1 ? AdjustKinds : 0),
             PersonCopy(),
             Money<TCashAdjust>("QUANTITY", [](const TCashAdjust &t) { return t.GetAmount(); },
                                [](TCashAdjust &t, Currency v) { t.SetAmount(v); }),
             Ref<TCashAdjust>(Form::Int, "INCDEC", Use::Optional, [](const TCashAdjust &t) { return t.Direction; },
                              [](TCashAdjust &t, int d) { t.SetDirection(d == 1 ? 1 : -1); }),
             Curr<TCashAdjust>("CURRNAME", "CURRTYPE", [](const TCashAdjust &t) { return t.ObjectID; },
                               [](TCashAdjust &t, int id) { t.ObjectID = id; }, false)},
            {}, {}, {}};
}

// Serves kinds 1 and 2 with one element name, so the name alone does not tell income from expense.
// The kind reaches the read hook as transType.
TTransElement IncExp()
{
    TTransElement e{"INCEXP",
                    {Acct<TIncExp>("ACCTNAME", 1, Use::Required, [](const TIncExp &t) { return t.AcctID; },
                                   [](TIncExp &t, int id) { t.SetAcct(id); }, CashKinds),
                     Ref<TIncExp>(Form::Category, "CATEGORY", Use::Required, [](const TIncExp &t) { return t.GetCategory(); },
                                  [](TIncExp &t, int id) { t.SetCategory(id); }),
                     Money<TIncExp>("AMOUNT", [](const TIncExp &t) { return t.GetAmount(); },
                                    [](TIncExp &t, Currency v) { t.SetAmount(v); })},
                    {}, {}, {}};
    // A category the book files under the other kind keeps the effect on the balance: the kind
    // follows the category, the amount is negated. Income is kind 1, every other category kind an
    // expense (kind 2).
    e.read = [](TStdTransaction &t, const XmlElem &, int transType, const TCategoryResolver &) {
        // Needs the category and the amount already set. For example, an amount of 50 read as kind
        // 2 under a category whose TransType is 1 becomes -50. A CategoryID of 0 says nothing
        // about the kind, so the amount is left alone.
        auto &incExp = static_cast<TIncExp &>(t);
        if (incExp.Category.CategoryID != 0 && incExp.Category.TransType != transType)
            incExp.SetAmount(-incExp.GetAmount());
    };
    return e;
}

// The direction is carried by ISFEE, not by the element name: true marks an expense. This is also
// the element Build falls back on for kinds without a case of their own.
TTransElement InvestFee()
{
    return {"INVESTFEE",
            {Acct<TInvestFee>("ACCTNAME", 1, Use::Required, [](const TInvestFee &t) { return t.AcctID; },
                              [](TInvestFee &t, int id) { t.SetAcct(id); }, InvestFeeKinds),
             Flag<TInvestFee>("ISFEE", [](const TInvestFee &t) { return t.IsExpense; },
                              [](TInvestFee &t, bool v) { t.SetIsExpense(v); }),
             Money<TInvestFee>("AMOUNT", [](const TInvestFee &t) { return t.GetAmount(); },
                               [](TInvestFee &t, Currency v) { t.SetAmount(v); })},
            {}, {}, {}};
}

// Only the account is a plain field. The lines are child elements of varying number, so they go
// through the items hook when writing and the read hook when reading.
TTransElement Split()
{
    TTransElement e{"SPLIT",
                    {Acct<TSplit>("ACCT", 1, Use::Required, [](const TSplit &t) { return t.AcctID; },
                                  [](TSplit &t, int id) { t.SetAcct(id); }, CashKinds)},
                    {}, {}, {}};
    // Hands out the lines as pairs of category id and amount in their stored order. The pairs are
    // copies, so the caller cannot change the transaction through them.
    e.items = [](const TStdTransaction &t) {
        std::vector<std::pair<int, Currency>> items;
        for (const TSplitItem &item : static_cast<const TSplit &>(t).Items)
            items.emplace_back(item.CategoryID, item.Amount);
        return items;
    };
    e.read = [](TStdTransaction &t, const XmlElem &child, int, const TCategoryResolver &category) {
        auto &split = static_cast<TSplit &>(t);
        // Lines already in the object are dropped first. Without this, reading into an object that
        // has lines would append the document's lines to them.
        split.ClearItems();
        // Every line is kept or the document refused: the resolver refuses a line without a category.
        for (const XmlElem &item : child.Children())
            if (const int id = category(TImport::AttrText(item, "CATEGORY")); id > 0)
                split.Items.push_back({id, Currency::fromRaw(TImport::AttrAmount(item, "AMOUNT"))});
    };
    return e;
}

// A transfer within one currency: one AMOUNT and one currency serve both sides. Neither account is
// required alone, since money may enter or leave the book, so the refusal hook checks the two
// together.
TTransElement CashXfer()
{
    TTransElement e{"CASHXFER",
                    {Acct<TXfer>("OUTACCT", 0, Use::OneSide, [](const TXfer &t) { return t.GetOutAcct(); },
                                 [](TXfer &t, int id) { t.SetOutAcct(id); }, TransferKinds),
                     Acct<TXfer>("INACCT", 0, Use::OneSide, [](const TXfer &t) { return t.GetInAcct(); },
                                 [](TXfer &t, int id) { t.SetInAcct(id); }, TransferKinds),
                     Curr<TXfer>("CURRNAME", "CURRTYPE", [](const TXfer &t) { return t.GetInCurrency(); },
                                 [](TXfer &t, int id) { t.SetCurrency(id); }),
                     Money<TXfer>("AMOUNT", [](const TXfer &t) { return t.GetInAmount(); },
                                  [](TXfer &t, Currency v) { t.SetAmount(v); })},
                    {}, {}, {}};
    // The ids come in field order: 0 is OUTACCT and 1 is INACCT. Moving the account fields would
    // change what this check compares.
    e.refusal = [](const std::vector<int> &ids) {
        // Must come before the equality test, because two missing accounts are also equal and
        // would get the wrong message. Thus {0, 0} reports that both are missing, {7, 7} reports
        // the same account twice, and {7, 0} passes with an empty string.
        if (ids[0] <= 0 && ids[1] <= 0)
            return QStringLiteral("没有转出和转入账户");
        return ids[0] == ids[1] ? QStringLiteral("转出转入账户不能相同") : QString();
    };
    return e;
}

// The exchange happens inside one account, which is read with GetOutAcct and set with SetAcct.
// Both currencies and both amounts are stored explicitly, so neither amount is worked out here
// from the price.
TTransElement CurrExchange()
{
    return {"CURREXCHANGE",
            {Acct<TCurrExchange>("ACCTNAME", 12, Use::Required, [](const TCurrExchange &t) { return t.GetOutAcct(); },
                                 [](TCurrExchange &t, int id) { t.SetAcct(id); }),
             Curr<TCurrExchange>("OUTCURRNAME", "OUTCURRTYPE", [](const TCurrExchange &t) { return t.OutCurrency; },
                                 [](TCurrExchange &t, int id) { t.OutCurrency = id; }),
             Curr<TCurrExchange>("INCURRNAME", "INCURRTYPE", [](const TCurrExchange &t) { return t.InCurrency; },
                                 [](TCurrExchange &t, int id) { t.InCurrency = id; }),
             PersonCopy(), HeaderPrice(),
             Money<TCurrExchange>("OUTQUAN", [](const TCurrExchange &t) { return t.GetOutAmount(); },
                                  [](TCurrExchange &t, Currency v) { t.SetOutAmount(v); }),
             Money<TCurrExchange>("INQUAN", [](const TCurrExchange &t) { return t.InAmount; },
                                  [](TCurrExchange &t, Currency v) { t.InAmount = v; })},
            {}, {}, {}};
}

// Moves money between two accounts with a separate amount for each side. It has no currency
// attributes, in contrast to CASHXFER and CURREXCHANGE.
TTransElement CurrChgXfer()
{
    TTransElement e{"CURRCHGXFER",
            {Acct<TXfer>("OUTACCT", 1, Use::Required, [](const TXfer &t) { return t.GetOutAcct(); },
                         [](TXfer &t, int id) { t.SetOutAcct(id); }, ExchangeKinds),
             Acct<TXfer>("INACCT", 1, Use::Required, [](const TXfer &t) { return t.GetInAcct(); },
                         [](TXfer &t, int id) { t.SetInAcct(id); }, ExchangeKinds),
             Money<TXfer>("OUTAMOUNT", [](const TXfer &t) { return t.GetOutAmount(); },
                          [](TXfer &t, Currency v) { t.SetOutAmount(v); }),
             Money<TXfer>("INAMOUNT", [](const TXfer &t) { return t.InAmount; }, [](TXfer &t, Currency v) { t.InAmount = v; }),
             HeaderPrice()},
            {}, {}, {}};
    // Both accounts are required fields, so comparing them is enough and no test for two missing
    // accounts is needed as in CASHXFER.
    e.refusal = [](const std::vector<int> &ids) { return ids[0] == ids[1] ? QStringLiteral("转入转出账户不能相同") : QString(); };
    // Marks the two sides as having separate currencies, in line with the separate OUTAMOUNT and
    // INAMOUNT.
    e.currencies = TTransCurrencies::Apart;
    return e;
}

// The amount has a getter only. On reading, the adjustment comes from the read hook, which has to
// weigh NEWBALA against QUANTITY.
TTransElement Reconcile()
{
    TTransElement e{"RECONCILE",
                    {Acct<TReconcile>("ACCTNAME", 1, Use::Required, [](const TReconcile &t) { return t.AcctID; },
                                      [](TReconcile &t, int id) { t.AcctID = id; }, AdjustKinds),
                     PersonCopy(),
                     Money<TReconcile>("QUANTITY", [](const TReconcile &t) { return t.Amount; }, nullptr),
                     Curr<TReconcile>("CURRNAME", "CURRTYPE", [](const TReconcile &t) { return t.CurrencyID; },
                                      [](TReconcile &t, int id) { t.CurrencyID = id; }, false)},
                    {}, {}, {}};
    // With account, currency and date set: the bank's balance gives the adjustment, and a booked
    // adjustment, when the document carries one, overrides it.
    e.read = [](TStdTransaction &t, const XmlElem &child, int, const TCategoryResolver &) {
        // Both attributes are tested for text first, so that an absent one does not count as an
        // amount of zero.
        auto &reconcile = static_cast<TReconcile &>(t);
        if (!TImport::AttrText(child, "NEWBALA").isEmpty())
            reconcile.SetTargetBalance(Currency::fromRaw(TImport::AttrAmount(child, "NEWBALA")));
        // The order matters: this assignment replaces what SetTargetBalance worked out. With
        // NEWBALA 500 and QUANTITY 20 the Amount ends as 20; with NEWBALA alone the computed
        // adjustment stays.
        if (!TImport::AttrText(child, "QUANTITY").isEmpty())
            reconcile.Amount = Currency::fromRaw(TImport::AttrAmount(child, "QUANTITY"));
    };
    // A zero adjustment means the balance already agreed. This hook lets the caller recognise a
    // reconciliation that changes no balance.
    e.booksNothing = [](const TStdTransaction &t) { return static_cast<const TReconcile &>(t).Amount.isZero(); };
    return e;
}

// A deposit is handled as a transfer into an account of kind 5, through the accessors of TXfer.
// The class MakeTransReader creates for kind 8 must therefore remain a TXfer. The paying account
// is optional.
TTransElement LzCashDep()
{
    return {"LZCASHDEP",
            {Acct<TXfer>("INACCTNAME", 5, Use::Required, [](const TXfer &t) { return t.GetInAcct(); },
                         [](TXfer &t, int id) { t.SetInAcct(id); }),
             Money<TXfer>("AMOUNT", [](const TXfer &t) { return t.GetInAmount(); }, [](TXfer &t, Currency v) { t.SetAmount(v); }),
             Acct<TXfer>("OUTACCTNAME", 0, Use::Optional, [](const TXfer &t) { return t.GetOutAcct(); },
                         [](TXfer &t, int id) { t.SetOutAcct(id); }, CashKinds),
             Curr<TXfer>("CURRNAME", "CURRTYPE", [](const TXfer &t) { return t.GetInCurrency(); },
                         [](TXfer &t, int id) { t.SetCurrency(id); })},
            {}, {}, {}};
}

// Shared by early withdrawal and maturity. The deposit is required, but the receiving account may
// be absent. Principal and interest are kept as two amounts, so their sum is not stored here.
TTransElement Withdraw(const char *name, bool maturity)
{
    TTransElement e{name,
                    {Acct<TCashwithdraw>("FIXEDACCTNAME", 5, Use::Required, [](const TCashwithdraw &t) { return t.FromAcct; },
                                         [](TCashwithdraw &t, int id) { t.FromAcct = id; }),
                     Acct<TCashwithdraw>("CASHINACCTNAME", 0, Use::Optional, [](const TCashwithdraw &t) { return t.ToAcct; },
                                         [](TCashwithdraw &t, int id) { t.ToAcct = id; }, WithdrawKinds),
                     Curr<TCashwithdraw>("CURRNAME", "CURRTYPE", [](const TCashwithdraw &t) { return t.CurrencyID; },
                                         [](TCashwithdraw &t, int id) { t.CurrencyID = id; }),
                     Money<TCashwithdraw>("AMOUNT", [](const TCashwithdraw &t) { return t.Principal; },
                                          [](TCashwithdraw &t, Currency v) { t.Principal = v; }),
                     Money<TCashwithdraw>("INTEREST", [](const TCashwithdraw &t) { return t.Interest; },
                                          [](TCashwithdraw &t, Currency v) { t.Interest = v; })},
                    {}, {}, {}};
    // CONTINUE exists only in TFixedDepositMature, and its accessors cast to that class. Adding it
    // for kind 9 would cast a plain withdrawal to the wrong type, so the flag must match the class
    // made for the kind.
    if (maturity)
        e.fields.push_back(Flag<TFixedDepositMature>("CONTINUE", [](const TFixedDepositMature &t) { return t.RollOver; },
                                                     [](TFixedDepositMature &t, bool v) { t.RollOver = v; }));
    return e;
}

// ---- securities, bonds and funds ----

Form ObjectForm(int kind) { return kind <= 19 ? Form::Security : kind <= 26 ? Form::Bond : Form::Fund; }
// Splits the kinds at the same bounds as ObjectForm, and the two must change together. For
// example, kind 22 gives Form::Bond and account kind 9. As 8, 9 and 10 are own kinds, Acct limits
// the investment account to exactly that kind.
int InvestPlaceholder(int kind) { return kind <= 19 ? 8 : kind <= 26 ? 9 : 10; }

// A movement of holdings without a money side: an account, an object and a quantity. The number
// given as kind only selects the object's form and the account kind.
TTransElement Move(const char *name, int kind, bool withCost)
{
    TTransElement e{name,
                    {Acct<TAcctBalaAdjust>("ACCTNAME", InvestPlaceholder(kind), Use::Required,
                                           [](const TAcctBalaAdjust &t) { return t.AcctID; },
                                           [](TAcctBalaAdjust &t, int id) { t.SetAcct(id); }),
                     Ref<TAcctBalaAdjust>(ObjectForm(kind), "BONDNAME", Use::Required,
                                          [](const TAcctBalaAdjust &t) { return t.ObjectID; },
                                          [](TAcctBalaAdjust &t, int id) { t.ObjectID = id; }),
                     Money<TAcctBalaAdjust>("QUANTITY", [](const TAcctBalaAdjust &t) { return t.GetAmount(); },
                                            [](TAcctBalaAdjust &t, Currency v) { t.SetAmount(v); })},
                    {}, {}, {}};
    // The callers ask for COST on the incoming kinds 11, 20 and 27 and not on the outgoing 12, 21
    // and 28.
    if (withCost)
        e.fields.push_back(Money<TAcctBalaAdjust>("COST", [](const TAcctBalaAdjust &t) { return t.GetCost(); },
                                                  [](TAcctBalaAdjust &t, Currency v) { t.SetCost(v); }));
    return e;
}

// The attributes a trade carries.
enum TradeAttr { tPrice = 1, tQuantity = 2, tCash = 4, tInterest = 8, tFee = 16, tCommission = 32, tCashAcct = 64 };

// Builds the trades from a common account and object plus the attributes named by the bits in
// attrs. The fields are added in a fixed order, whatever order the caller combines the bits in.
TTransElement Trade(const char *name, int kind, int attrs)
{
    TTransElement e{name, {}, {}, {}, {}};
    // Kind 15 names its account ACCTNAME where the other trades use INVESTACCTNAME. The name is
    // part of the document format, so the exception has to stay for such documents to be read.
    e.fields.push_back(Acct<TStockTrans>(kind == 15 ? "ACCTNAME" : "INVESTACCTNAME", InvestPlaceholder(kind), Use::Required,
                                         [](const TStockTrans &t) { return t.SecAcct; },
                                         [](TStockTrans &t, int id) { t.SetAcct(id); }));
    // The attribute is BONDNAME for securities and funds as well; the form from ObjectForm tells
    // which sort of object the name refers to.
    e.fields.push_back(Ref<TStockTrans>(ObjectForm(kind), "BONDNAME", Use::Required,
                                        [](const TStockTrans &t) { return t.SecurityID; },
                                        [](TStockTrans &t, int id) { t.SecurityID = id; }));
    if (attrs & tPrice)
        e.fields.push_back(HeaderPrice());
    if (attrs & tQuantity)
        e.fields.push_back(Money<TStockTrans>("QUANTITY", [](const TStockTrans &t) { return t.GetQuantity(); },
                                              [](TStockTrans &t, Currency v) { t.SetQuantity(v); }));
    // CASHSUM and INTERSUM are two names for the same cash amount of TStockTrans. Build never sets
    // both bits for one kind; if it did, both fields would write to the same member and the later
    // one would win. Names whose bit is not set become null and are skipped.
    for (const char *cash : {(attrs & tCash) ? "CASHSUM" : nullptr, (attrs & tInterest) ? "INTERSUM" : nullptr})
        if (cash)
            e.fields.push_back(Money<TStockTrans>(cash, [](const TStockTrans &t) { return t.GetCashAmount(); },
                                                  [](TStockTrans &t, Currency v) { t.SetCashAmount(v); }));
    if (attrs & tFee)
        e.fields.push_back(TotalFee());
    if (attrs & tCommission)
        e.fields.push_back(Commission());
    if (attrs & tCashAcct) {
        e.fields.push_back(Acct<TStockTrans>("FUNDACCTNAME", 1, Use::Optional, [](const TStockTrans &t) { return t.CashAcct; },
                                             [](TStockTrans &t, int id) { t.CashAcct = id; }, MoneyKinds));
        // Acct has no parameter for this flag, so it is set on the field just added. Nothing may
        // be pushed between these two statements, or the flag would land on another field.
        e.fields.back().orMainAccount = true;
    }
    return e;
}

// ---- debts, household items, assets and insurance ----

TTransElement DebtLend()
{
    // Kinds 33 and 34 share this element. The amount is marked absolute, so the sign is not what
    // tells the two apart, and the reader for both is of kind 33.
    return {"DEBTLEND",
            {Acct<TDebtLend>("DEBTACCT", 6, Use::Required, [](const TDebtLend &t) { return t.DebtAcct; },
                             [](TDebtLend &t, int id) { t.DebtAcct = id; }),
             Acct<TDebtLend>("FUNDACCT", 0, Use::Optional, [](const TDebtLend &t) { return t.FundAcct; },
                             [](TDebtLend &t, int id) { t.FundAcct = id; }, MoneyKinds),
             Money<TDebtLend>("AMOUNT", [](const TDebtLend &t) { return t.GetAmount(); },
                              [](TDebtLend &t, Currency v) { t.SetAmount(v); }, true)},
            {}, {}, {}};
}

// The four kinds 35 to 38 share the element, with principal and interest as separate absolute
// amounts. TransReaderKind sends them all to kind 36 for reading.
TTransElement DebtWithdraw()
{
    return {"DEBTWITHDRAW",
            {Acct<TDebtwithdrawal>("DEBTACCT", 6, Use::Required, [](const TDebtwithdrawal &t) { return t.DebtAcct; },
                                   [](TDebtwithdrawal &t, int id) { t.DebtAcct = id; }),
             Acct<TDebtwithdrawal>("FUNDACCT", 0, Use::Optional, [](const TDebtwithdrawal &t) { return t.FundAcct; },
                                   [](TDebtwithdrawal &t, int id) { t.FundAcct = id; }, MoneyKinds),
             Money<TDebtwithdrawal>("CORPUS", [](const TDebtwithdrawal &t) { return t.GetPrincipal(); },
                                    [](TDebtwithdrawal &t, Currency v) { t.SetPrincipal(v); }, true),
             Money<TDebtwithdrawal>("INTEREST", [](const TDebtwithdrawal &t) { return t.GetInterest(); },
                                    [](TDebtwithdrawal &t, Currency v) { t.SetInterest(v); }, true)},
            {}, {}, {}};
}

// Buying and selling goods use one class and one set of fields. The item is optional while the
// goods account is required.
TTransElement PracTrade(const char *name, bool cashOnDemand)
{
    TTransElement e{name,
                    {Money<TPracAssetBuy>("QUANTITY", [](const TPracAssetBuy &t) { return t.GetQuantity(); },
                                          [](TPracAssetBuy &t, Currency v) { t.SetQuantity(v); }),
                     HeaderPrice(),
                     Ref<TPracAssetBuy>(Form::Prac, "PRACOBJNAME", Use::Optional, [](const TPracAssetBuy &t) { return t.ObjectID; },
                                        [](TPracAssetBuy &t, int id) { t.ObjectID = id; }),
                     Acct<TPracAssetBuy>("PRACACCTNAME", 11, Use::Required, [](const TPracAssetBuy &t) { return t.PracAcct; },
                                         [](TPracAssetBuy &t, int id) { t.PracAcct = id; }),
                     Money<TPracAssetBuy>("CASHSUM", [](const TPracAssetBuy &t) { return t.GetCashAmount(); },
                                          [](TPracAssetBuy &t, Currency v) { t.SetCashAmount(v); }),
                     Acct<TPracAssetBuy>("CASHACCTNAME", 0, Use::Optional, [](const TPracAssetBuy &t) { return t.CashAcct; },
                                         [](TPracAssetBuy &t, int id) { t.CashAcct = id; }, MoneyKinds)},
                    {}, {}, {}};
    // Relies on CASHACCTNAME being the last field in the list above. A field added after it would
    // take the setting instead.
    e.fields.back().onDemand = cashOnDemand;
    e.currencies = TTransCurrencies::Apart; // the goods are counted in the item, the money in its account's currency
    return e;
}

// A stock check has a goods account and an optional item but no money side. FQUANTITY is written
// from the stored change and has no setter, because the read hook chooses between it and QUANTITY.
TTransElement PracCheck()
{
    TTransElement e{"PRACCHECK",
                    {Acct<TPracInOut>("ACCTNAME", 11, Use::Required, [](const TPracInOut &t) { return t.AcctID; },
                                      [](TPracInOut &t, int id) { t.SetAcct(id); }),
                     Ref<TPracInOut>(Form::Prac, "PRACOBJNAME", Use::Optional, [](const TPracInOut &t) { return t.ObjectID; },
                                     [](TPracInOut &t, int id) { t.ObjectID = id; }),
                     Money<TPracInOut>("FQUANTITY", [](const TPracInOut &t) { return t.Amount; }, nullptr)},
                    {}, {}, {}};
    // Addresses ACCTNAME as the first field, so that field has to stay in front.
    e.fields.front().onDemand = false;
    // The counted stock (QUANTITY) gives the change against the stock up to the transaction's own
    // date; without it the stored change (FQUANTITY) is taken as it is.
    e.read = [](TStdTransaction &t, const XmlElem &child, int, const TCategoryResolver &) {
        // The account, item and date must be set before this runs, as SetAmount works from the
        // stock they select. If both attributes are present the count wins, the reverse of
        // RECONCILE, where the booked change wins. With neither present the object keeps the
        // change it has.
        auto &check = static_cast<TPracInOut &>(t);
        if (!TImport::AttrText(child, "QUANTITY").isEmpty())
            check.SetAmount(Currency::fromRaw(TImport::AttrAmount(child, "QUANTITY")));
        else if (!TImport::AttrText(child, "FQUANTITY").isEmpty())
            check.SetChange(Currency::fromRaw(TImport::AttrAmount(child, "FQUANTITY")));
    };
    return e;
}

TTransElement AssetInvest()
{
    // The qualified calls TAssetInvest::GetCashSum and TAssetInvest::GetAssetValue switch off
    // virtual dispatch, so an object of a derived class is also written with the base class's
    // signs. The setters are ordinary calls. Dropping the qualification could change the sign or
    // the source of the written values.
    return {"ASSETINVEST",
            {Acct<TAssetInvest>("ASSETACCT", 7, Use::Required, [](const TAssetInvest &t) { return t.AssetAcct; },
                                [](TAssetInvest &t, int id) { t.AssetAcct = id; }),
             Acct<TAssetInvest>("CASHACCT", 0, Use::Optional, [](const TAssetInvest &t) { return t.CashAcct; },
                                [](TAssetInvest &t, int id) { t.CashAcct = id; }, MoneyKinds),
             // Both kinds are written with the signs of an investment (a conversion into cash
             // negative); each is read through its own class, which knows its lines.
             Money<TAssetInvest>("CASHSUM", [](const TAssetInvest &t) { return t.TAssetInvest::GetCashSum(); },
                                 [](TAssetInvest &t, Currency v) { t.SetCashSum(v); }, true),
             Money<TAssetInvest>("ASSETVALUE", [](const TAssetInvest &t) { return t.TAssetInvest::GetAssetValue(); },
                                 [](TAssetInvest &t, Currency v) { t.SetAssetValue(v); }, true)},
            {}, {}, {}};
}

// Covers changes of value that touch just one account. ASSETINCDEC marks its value absolute, while
// the two insurance balance kinds keep the sign. With placeholders 7 and 13, Acct limits the
// account to that same kind.
TTransElement ValueChange(const char *name, int placeholder, const char *valueAttr, bool absolute)
{
    return {name,
            {Acct<TAcctBalaAdjust>("ACCTNAME", placeholder, Use::Required, [](const TAcctBalaAdjust &t) { return t.AcctID; },
                                   [](TAcctBalaAdjust &t, int id) { t.SetAcct(id); }),
             Money<TAcctBalaAdjust>(valueAttr, [](const TAcctBalaAdjust &t) { return t.GetAmount(); },
                                    [](TAcctBalaAdjust &t, Currency v) { t.SetAmount(v); }, absolute)},
            {}, {}, {}};
}

// Used for paying a premium, ending a policy and receiving money from one. For a premium the
// policy becomes optional and the refusal hook takes over the check; otherwise the policy is
// required and no hook is set.
TTransElement InsureFee(const char *name, bool premium)
{
    TTransElement e{name,
                    {Acct<TInsurePayFee>("INSUREACCTNAME", 13, premium ? Use::Optional : Use::Required,
                                         [](const TInsurePayFee &t) { return t.InsureAcct; },
                                         [](TInsurePayFee &t, int id) { t.InsureAcct = id; }),
                     Acct<TInsurePayFee>("FUNDACCTNAME", 0, Use::Optional, [](const TInsurePayFee &t) { return t.FundAcct; },
                                         [](TInsurePayFee &t, int id) { t.FundAcct = id; }, MoneyKinds),
                     Money<TInsurePayFee>("AMOUNT", [](const TInsurePayFee &t) { return t.GetFee(); },
                                          [](TInsurePayFee &t, Currency v) { t.SetFee(v); })},
                    {}, {}, {}};
    // A premium needs the policy or the account that pays it: money never comes from nowhere.
    if (premium)
        e.refusal = [](const std::vector<int> &ids) {
            // Position 0 is the policy and position 1 the paying account, following the field
            // order above. So {0, 4} and {9, 0} pass, and {0, 0} is refused.
            return ids[0] > 0 || ids[1] > 0 ? QString() : QStringLiteral("没有保险账户和资金账户");
        };
    return e;
}

// Chooses the element for one kind number. The numbers must agree with those in TransReaderKind
// and with the classes made by CreateTransKind, since the accessors cast to the class expected
// here.
TTransElement Build(int kind)
{
    switch (kind) {
    case 0: return BalanceAdjust("CASHADJUST", 1);
    // Kinds that fall through share an element name, so a reader needs more than the name to tell
    // them apart.
    case 1:
    case 2: return IncExp();
    case 3: return Split();
    case 4: return CashXfer();
    case 5: return CurrExchange();
    case 6: return CurrChgXfer();
    case 7: return Reconcile();
    case 8: return LzCashDep();
    case 9: return Withdraw("CASHWITHDRAW", false);
    case 10: return Withdraw("FIXDEPMATURE", true);
    case 11: return Move("STOCKIN", kind, true);
    case 12: return Move("STOCKOUT", kind, false);
    case 13: return Trade("STOCKBUY", kind, tPrice | tQuantity | tCash | tFee | tCommission | tCashAcct);
    case 14: return Trade("STOCKSELL", kind, tPrice | tQuantity | tCash | tFee | tCommission | tCashAcct);
    // A dividend in shares carries a quantity alone: no price, cash or cash account.
    case 15: return Trade("STOCKDIVID", kind, tQuantity);
    case 16: return Trade("STOCKQUOTA", kind, tPrice | tQuantity | tCash | tCashAcct);
    case 17: return Trade("STOCKBUYNEW", kind, tPrice | tQuantity | tCash | tCashAcct);
    // Interest kinds use tInterest in place of tCash, so the money appears as INTERSUM and there
    // is no quantity or price.
    case 18: return Trade("STOCKINTEREST", kind, tInterest | tCashAcct);
    case 19: return Trade("STOCKBONDMATURE", kind, tPrice | tQuantity | tCash | tCashAcct);
    case 20: return Move("NMARKETBONDIN", kind, true);
    case 21: return Move("NMARKETBONDOUT", kind, false);
    case 22: return Trade("NMARKETBONDBUY", kind, tPrice | tQuantity | tCash | tFee | tCashAcct);
    case 23: return Trade("NMARKETBONDSELL", kind, tPrice | tQuantity | tCash | tFee | tCashAcct);
    case 24: return Trade("NMARKETBONDMATURE", kind, tPrice | tQuantity | tCash | tCashAcct);
    case 25: return Trade("NMARKETBONDCASHAHEAD", kind, tPrice | tQuantity | tCash | tCashAcct);
    case 26: return Trade("NMARKETBONDINTEREST", kind, tInterest | tCashAcct);
    case 27: return Move("FUNDIN", kind, true);
    case 28: return Move("FUNDOUT", kind, false);
    case 29: return Trade("FUNDBUY", kind, tPrice | tQuantity | tCash | tFee | tCashAcct);
    case 30: return Trade("FUNDSELL", kind, tPrice | tQuantity | tCash | tFee | tCashAcct);
    case 31: return Trade("FUNDINTEREST", kind, tInterest | tCashAcct);
    case 32: return Trade("FUNDREINVEST", kind, tPrice | tQuantity | tCash | tCashAcct);
    case 33:
    case 34: return DebtLend();
    case 35:
    case 36:
    case 37:
    case 38: return DebtWithdraw();
    // The flag differs between buying and selling only in whether the cash account is on demand:
    // true for kind 39, false for kind 40.
    case 39: return PracTrade("PRACASSETBUY", true);
    case 40: return PracTrade("PRACASSETSELL", false);
    case 41: return PracCheck();
    case 42:
    case 43: return AssetInvest();
    case 44:
    case 45: return ValueChange("ASSETINCDEC", 7, "VALUE", true);
    case 46: return InsureFee("INSUREPAYFEE", true);
    case 47: return InsureFee("INSUREOVER", false);
    case 48: return InsureFee("INSUREGETFEE", false);
    case 49: return ValueChange("INSUREBALAIN", 13, "INCDECVALUE", false);
    case 50: return ValueChange("INSUREBALAOUT", 13, "INCDECVALUE", false);
    case 51: return BalanceAdjust("DEBTADJUST", 6);
    // Reached by kinds above 51. If MaxTransType is raised, a new kind takes the INVESTFEE
    // element, with its casts to TInvestFee, until it gets a case.
    default: return InvestFee();
    }
}

} // namespace

// Returns the shared element for a kind, or null for a number outside 0 to MaxTransType. The
// pointer refers to the static table, so the caller must not delete it.
const TTransElement *TransElementOf(int transType)
{
    // A local static is initialised once, on the first call, and the language makes that safe
    // between threads. Being const, the table can then be read without a lock.
    static const std::array<TTransElement, TStdTransaction::MaxTransType + 1> elements = [] {
        std::array<TTransElement, TStdTransaction::MaxTransType + 1> all;
        // The index in the table is the kind number itself, so every slot from 0 to MaxTransType
        // is filled, including those that share an element.
        for (int kind = 0; kind <= TStdTransaction::MaxTransType; ++kind)
            all[kind] = Build(kind);
        return all;
    }();
    // Must precede the indexing, because operator[] of std::array does not check its bounds.
    if (transType < 0 || transType > TStdTransaction::MaxTransType)
        return nullptr;
    return &elements[transType];
}

// Reduces kinds that share an element to the one whose class reads it. For example, 35, 37 and 38
// give 36, and 36 comes back unchanged. Kinds 42 and 43 also share an element but are kept apart,
// since each is read through its own class. Numbers out of range pass through as they are.
int TransReaderKind(int transType)
{
    switch (transType) {
    case 2: return 1;
    case 34: return 33;
    case 35:
    case 37:
    case 38: return 36;
    default: return transType;
    }
}

// Creates an empty object of the class that the kind's element expects. It may return null, so
// callers have to test the result.
std::unique_ptr<TStdTransaction> MakeTransObject(int transType)
{
    // Kind 0 is created directly and does not go through CreateTransKind.
    if (transType == 0)
        return std::make_unique<TCashAdjust>();
    // Kind 2 is made as kind 1, since the INCEXP element uses TIncExp for both. The object
    // therefore starts out as kind 1, and the kind then follows the category.
    std::unique_ptr<TStdTransaction> made = CreateTransKind(transType == 2 ? 1 : transType, tsLive);
    // Without its class registered a kind has only the bare base, which the codec cannot read or fill.
    if (made && typeid(*made) == typeid(TStdTransaction))
        return nullptr;
    return made;
}

// Creates the object to read a document element into. It differs from MakeTransObject in first
// reducing the kind, so a kind 34 element is read into an object of kind 33.
std::unique_ptr<TStdTransaction> MakeTransReader(int transType)
{
    // Has to be tested before the general path: TransReaderKind leaves 8 unchanged, so the call
    // below would ask CreateTransKind for the object instead of making a TCashDeposit.
    if (transType == 8)
        return std::make_unique<TCashDeposit>();
    // A null from MakeTransObject is passed on to the caller.
    return MakeTransObject(TransReaderKind(transType));
}
