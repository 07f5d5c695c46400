// The transaction pass of the import: the deletion of the document's periods with the opening
// balances, every element of TRANSLIST as a new transaction (through the transaction table of
// TransCodec), then the closing and online balances. All of it runs inside the import's one write.
//
// A date that is given must read as a date: a transaction's date, a bound of a deletion or the date
// of a balance that cannot be read refuses the document (naming the element and the value), so that
// nothing is left out or deleted on a guess.
#include <QDate>
#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <utility>

#include "interchange/Import.h"
#include "interchange/ImportProfile.h"
#include "interchange/TransCodec.h"
#include "model/AcctBalaAdjust.h"
#include "model/BussAccountUT.h"
#include "model/CashTransKinds.h"
#include "model/PersonOrg.h"

namespace {

// A date attribute that is given; none when it is missing or empty. Given but unreadable: refused.
std::optional<TDateTime> DateOf(const XmlElem &e, const char *name)
{
    // 0 stands for "not given" here; an unreadable date never gets this far, because AttrGivenDate
    // throws.
    const TDateTime date = TImport::AttrGivenDate(e, name);
    return date == 0 ? std::nullopt : std::optional<TDateTime>(date);
}

bool Given(const XmlElem &e, const char *name) { return !TImport::AttrText(e, name).isEmpty(); }

// Account ids as a list for "in (...)": numbers only, from the book.
QString IdList(const QSet<int> &ids)
{
    QStringList texts;
    for (int id : ids)
        texts.append(QString::number(id));
    // An empty set becomes "0", since "in ()" would not be valid SQL. Accounts of the document are
    // used only from id 1 up, so the 0 matches none of them.
    return texts.isEmpty() ? QStringLiteral("0") : texts.join(u',');
}

// AddBalanceAdjustment writes this text and DeleteOnlineAdjustments searches for it. If it
// changes, adjustments already in a book are no longer found and replaced.
const QString OnlineAdjustment = QStringLiteral("联网余额调整");

constexpr int ForeignExchangeKind = 12; // the account that holds every currency

} // namespace

// ---- deletion and opening balances ----

void TImport::DeleteStatementPeriods()
{
    // Modes 2 and 3 delete, 3 only rows that carry an FIID. The walk over the accounts is left out
    // only when there is neither a deletion nor a balance to do.
    const bool deletes = AddTransType == 2 || AddTransType == 3;
    if (!deletes && KeepAcctOnlineBala)
        return;
    ForEachDocumentAccount([&](int acctID, const XmlElem &account) {
        // The TRANS below an ACCOUNT describes the account's statement period; it is not a
        // transaction like the TRANS elements of TRANSLIST.
        const XmlElem period = FindChildNode(account, "TRANS");
        if (!period)
            return;
        // Has to come before the opening balance. The adjustment is booked on the first day, so a
        // deletion that followed could remove it again, and rows deleted from before that day
        // would change the balance it was computed from.
        if (deletes)
            DeletePeriod(acctID, period);
        // The opening balance is what the account holds before the period's first day; a
        // difference is booked on that day, before the document's transactions.
        if (!KeepAcctOnlineBala && Given(period, "BEGINBALA"))
            if (const std::optional<TDateTime> begin = DateOf(period, "BEGINDATE"))
                AdjustBalanceTo(acctID, AttrAmount(period, "BEGINBALA"), *begin - 1, *begin);
    });
}

void TImport::ForEachDocumentAccount(const std::function<void(int, const XmlElem &)> &step)
{
    const QList<XmlElem> accounts = FindSection("ACCTLIST", false).Children();
    SetProgressTotal(int(accounts.size()));
    for (const XmlElem &account : accounts) {
        StepProgress();
        if (account.Name() != u"ACCOUNT")
            continue;
        // Accounts that the book does not know are passed by; this walk creates none.
        if (const int acctID = AccountIDOf(AttrText(account, "NAME")); acctID >= 1)
            step(acctID, account);
    }
}

void TImport::DeletePeriod(int acctID, const XmlElem &period)
{
    // This condition and its parameters serve the select and both deletes below, so each added
    // placeholder needs its parameter in the same order. With both dates used it reads "(AcctNo1=?
    // or AcctNo2=?) and TDate>=? and TDate<=?" with four parameters.
    QString where = QStringLiteral("(AcctNo1=? or AcctNo2=?)");
    SqlParams params{acctID, acctID};
    // A plug-in deletes only what its own downloads booked: every account of the row is its own.
    if (Profile) {
        const QString scope = IdList(PluginScope);
        where += QStringLiteral(" and AcctNo1 in (%1) and (coalesce(AcctNo2, 0)=0 or AcctNo2 in (%1))").arg(scope);
    }
    // The comparison leaves out rows with an empty FIID and, as SQL treats null, also those with
    // none at all.
    if (AddTransType == 3)
        where += QStringLiteral(" and FIID<>''");
    int bounds = 0;
    // DelTransDateType 1 uses both dates, 2 only the beginning and 3 only the end. Both days
    // themselves belong to the period.
    const struct { const char *attr; bool used; const char *condition; } sides[] = {
        {"BEGINDATE", DelTransDateType == 1 || DelTransDateType == 2, " and TDate>=?"},
        {"ENDDATE", DelTransDateType == 1 || DelTransDateType == 3, " and TDate<=?"}};
    for (const auto &side : sides) {
        if (!side.used || !Given(period, side.attr))
            continue;
        const std::optional<TDateTime> date = DateOf(period, side.attr);
        if (!date)
            continue;
        where += QLatin1String(side.condition);
        params.push_back(DateToText(*date));
        ++bounds;
    }
    // Without a single date the condition would cover the account's whole history, so nothing is
    // deleted.
    if (bounds == 0)
        return;
    // The kinds whose deletion moves something beside their lines go through their objects: a
    // maturity gives its deposit the term back, a trade has the holding's costs recomputed, a debt
    // transaction its account's principal and periods. The rest goes with its lines in two
    // statements.
    QList<int> withFollowUps;
    // Newest first, so that a transaction goes before the older ones it may build on. The ids are
    // collected and the query closed before the first Delete, so no select stays open on the table
    // while it changes.
    if (!m_query.OpenSQL(QStringLiteral("select ID from TBTransaction where TransType between 10 and 38 and ")
                             + where + QStringLiteral(" order by TDate desc, ID desc"),
                         params))
        throw EImportRefused{QStringLiteral("无法删除指定时间段内的交易数据！")};
    for (; !m_query.Eof(); m_query.Next())
        withFollowUps.append(m_query.Fields(0)->AsInteger());
    m_query.Close();
    for (int id : withFollowUps) {
        std::unique_ptr<TStdTransaction> transaction = TStdTransaction::CreateFromID(id);
        if (!transaction || !transaction->Delete())
            throw EImportRefused{QStringLiteral("无法删除指定时间段内的交易数据！")};
    }
    // The statement lines go first because the subselect finds them through the transaction rows,
    // which the second statement removes. Rows already deleted through their objects no longer
    // match.
    const bool done =
        m_query.ExecSQL(QStringLiteral("delete from TBStatement where TransID in (select ID from TBTransaction where ") + where + u')',
                        params)
        && m_query.ExecSQL(QStringLiteral("delete from TBTransaction where ") + where, params);
    // The exception leaves the import's one write, so a half-done deletion is not meant to stay in
    // the book.
    if (!done)
        throw EImportRefused{QStringLiteral("无法删除指定时间段内的交易数据！")};
    m_transDeleted = true;
}

// ---- the transactions ----

void TImport::ImportTransList()
{
    if (!FindSection("TRANSLIST", false))
        return;
    SetProgressTotal(m_transCount);
    // The last id is taken before and after the section, so the transactions added here lie
    // between the two. The second value is set only once the section has gone through without a
    // refusal.
    m_lastTransBefore = LastTransID();
    // One object per kind, reused for the whole section; ImportTrans makes it when first needed
    // and clears it for each element. Kinds 1 and 2 share slot 1 because they share a class.
    std::array<std::unique_ptr<TStdTransaction>, TStdTransaction::MaxTransType + 1> slots;
    QString error;
    m_transOrdinal = 0;
    const bool read = XmlDoc::ForEachIn(m_source, "TRANSLIST", [&](const XmlElem &e) {
        StepProgress();
        // Counted before any test, so the number in a message is the element's position in the
        // document, including elements that are passed over or not admitted.
        ++m_transOrdinal;
        // What the profile does not admit is dropped without an entry in PassedOver.
        if (Profile && !Profile->Admits(e))
            return;
        if (!e.Has("TRANSTYPE"))
            return PassOver(e, QStringLiteral("没有交易类型（TRANSTYPE）"));
        // A type that is no number refuses the whole document, while a missing one or a number out
        // of range only passes over its element.
        const std::optional<int> kind = ParseInt(AttrText(e, "TRANSTYPE"));
        if (!kind)
            throw EImportRefused{QStringLiteral("导入文件中的交易类型不是数字：%1").arg(e.Attr("TRANSTYPE").left(40))};
        // This range test also guards the index into slots below.
        if (*kind < 0 || *kind > TStdTransaction::MaxTransType)
            return PassOver(e, QStringLiteral("交易类型%1本程序不能记录").arg(*kind));
        ImportTrans(e, slots[*kind == 2 ? 1 : *kind]);
    }, &error);
    if (!read)
        throw EImportRefused{QStringLiteral("导入文件") + error};
    // Unresolved names are gathered over the whole section, so one refusal can list them together
    // instead of stopping at the first.
    if (const QString unresolved = UnresolvedText(); !unresolved.isEmpty())
        throw EImportRefused{unresolved};
    m_lastTransAdded = LastTransID();
}

// Names an element for messages by its position and, where present, its date and description, each
// cut to 40 characters. The third element with date D and description X becomes "第3笔交易（D X）";
// without either text only the position remains.
QString TImport::TransName(const XmlElem &e) const
{
    QStringList said;
    for (const char *attr : {"TRANSDATE", "DESCRIPTION"})
        if (const QString text = e.Attr(attr).trimmed().left(40); !text.isEmpty())
            said << text;
    const QString place = QStringLiteral("第%1笔交易").arg(m_transOrdinal);
    return said.isEmpty() ? place : place + QStringLiteral("（") + said.join(u' ') + QStringLiteral("）");
}

void TImport::PassOver(const XmlElem &e, const QString &why) { PassedOver.append(TransName(e) + QStringLiteral("：") + why); }

// Collects a name under its kind of record, apart for those the document contains and those it
// lacks, and takes each name once. The result is 0 in each case, so a caller can return it
// directly as the missing id.
int TImport::Unresolved(const QString &what, const QString &name, bool inDocument)
{
    auto kind = std::find_if(m_unresolved.begin(), m_unresolved.end(),
                             [&](const TUnresolved &u) { return u.what == what && u.inDocument == inDocument; });
    if (kind == m_unresolved.end())
        kind = m_unresolved.insert(m_unresolved.end(), {what, inDocument, {}});
    if (!kind->names.contains(name))
        kind->names.append(name);
    return 0;
}

QString TImport::UnresolvedText() const
{
    QStringList parts;
    for (const TUnresolved &u : m_unresolved)
        parts << (u.inDocument ? QStringLiteral("导入文件中的交易所用的%1无法建立：%2")
                               : QStringLiteral("导入文件中的交易所用的%1在账簿和文件中都没有：%2"))
                     .arg(u.what, u.names.join(u'、'));
    return parts.join(u'；');
}

// Gives 0 when the transaction was saved and -1 when it was not; errors that refuse the document
// are thrown. The slot belongs to the caller and still holds the previous transaction of its kind
// until Clear.
int TImport::ImportTrans(const XmlElem &e, std::unique_ptr<TStdTransaction> &slot)
{
    const int kind = AttrInt(e, "TRANSTYPE");
    const TTransElement *element = TransElementOf(kind);
    if (!element)
        return -1;
    const XmlElem child = FindChildNode(e, element->name);
    if (!child) {
        PassOver(e, QStringLiteral("没有交易类型%1的元素%2").arg(kind).arg(QLatin1String(element->name)));
        return -1;
    }
    const TDateTime date = AttrGivenDate(e, "TRANSDATE");
    if (date == 0)
        throw EImportRefused{QStringLiteral("导入文件中的交易缺少日期：TRANS 的 TRANSDATE")};
    const auto missing = [&](const char *attr) {
        return EImportRefused{QStringLiteral("导入文件中的%1缺少必需的数据：%2 的 %3")
                                  .arg(TransName(e), QLatin1String(element->name), QLatin1String(attr))};
    };
    for (const TTransField &field : element->fields) {
        if (field.use == TTransUse::Required && AttrText(child, field.attr).trimmed().isEmpty())
            throw missing(field.attr);
        // The cash-or-bill number is demanded of a currency field whatever its use, because a
        // currency is looked up by name and number together.
        if (field.form == TTransForm::Currency && !ParseInt(AttrText(child, field.typeAttr)))
            throw missing(field.typeAttr);
    }
    // Runs parallel to the fields: ids[i] belongs to fields[i] and stays 0 where the field is no
    // reference.
    std::vector<int> ids(element->fields.size(), 0);
    bool resolved = true;
    bool sidesResolved = false;
    for (size_t i = 0; i < ids.size(); ++i) {
        // The call stands left of the && so that the remaining references are still tried, and
        // reported, after one has failed.
        if (element->fields[i].use != TTransUse::OneSide)
            resolved = ResolveTransField(child, element->fields[i], ids[i]) && resolved;
        else if (!std::exchange(sidesResolved, true))
            resolved = ResolveTransSides(child, *element, ids) && resolved;
    }
    if (!resolved)
        return -1; // named when the section ends
    // The kind's own check speaks first; the accounts are looked at only when it has no objection.
    QString refusal = element->refusal ? element->refusal(ids) : QString();
    if (refusal.isEmpty())
        refusal = AccountRefusal(
            *element, ids, [&](size_t i) { return AttrText(child, element->fields[i].attr); },
            [&](size_t i) { return QStringLiteral("%1 的 %2").arg(QLatin1String(element->name), QLatin1String(element->fields[i].attr)); });
    if (!refusal.isEmpty())
        throw EImportRefused{QStringLiteral("导入文件中的%1：%2").arg(TransName(e), refusal)};

    if (!slot)
        slot = MakeTransObject(kind);
    if (!slot)
        return -1;
    TStdTransaction &t = *slot;
    t.Clear();
    t.SetTransDate(date); // first: a counted stock and a reconciled balance are taken up to it
    for (size_t i = 0; i < ids.size(); ++i)
        SetTransField(t, child, element->fields[i], ids[i]);
    if (element->read)
        element->read(t, child, kind, [&](const QString &name) {
            if (name.trimmed().isEmpty())
                throw EImportRefused{QStringLiteral("导入文件中的%1：拆分中有一项没有收支类别").arg(TransName(e))};
            // An unknown category returns 0 and lets the reading of the split go on, so its other
            // items are checked as well. The entry in m_unresolved then prevents the save below.
            const int id = NeedCategory(name);
            return id == 0 ? Unresolved(QStringLiteral("分类"), name, bool(FindCategoryNode(name, false))) : id;
        });
    // Tested before the person is resolved, so an element that books nothing does not bring a new
    // person into the book.
    if (element->booksNothing && element->booksNothing(t)) {
        PassOver(e, QStringLiteral("没有要记录的金额"));
        return -1;
    }
    t.PersonID = MadePerson(e, "PERSON", TransName(e));
    t.Description = AttrFitted(e, "DESCRIPTION", t.DescMaxLen);
    t.FIID = AttrText(e, "FIID");
    // Looks at the whole section, not just this element: after the first unresolved name later
    // transactions are still checked, but no longer saved.
    if (!m_unresolved.isEmpty())
        return -1; // the document is refused when the section ends
    // Takes away a reason left from earlier work, so the one read after a failed Save belongs to
    // this transaction.
    TakeTransactionRefusal();
    if (!t.Save()) {
        const QString why = TakeTransactionRefusal();
        throw EImportRefused{QStringLiteral("导入文件中的%1不能保存：%2").arg(TransName(e), why.isEmpty() ? QStringLiteral("写入账簿时出现错误") : why)};
    }
    // Only after a successful save, so the notes speak of transactions that are in the book.
    NoteOtherwiseStored(e, child, *element, ids);
    return 0;
}

void TImport::NoteOtherwiseStored(const XmlElem &e, const XmlElem &child, const TTransElement &element, const std::vector<int> &ids)
{
    for (size_t i = 0; i < ids.size(); ++i) {
        const TTransField &field = element.fields[i];
        // Text that is present beside an id of 0, or -1 for a household item, is how a named but
        // unresolved reference is recognised; an attribute left empty has lost nothing and gets no
        // note.
        const QString text = AttrText(child, field.attr).trimmed();
        if (text.isEmpty())
            continue;
        if (field.use == TTransUse::OneSide && ids[i] == 0)
            StoredOtherwise.append(QStringLiteral("%1：%2 的账户“%3”%4，只记录了另一方")
                                       .arg(TransName(e), QLatin1String(field.attr), text.left(40), NotHeld(bool(FindAccountNode(text, false)))));
        else if (field.form == TTransForm::Prac && ids[i] < 0)
            StoredOtherwise.append(
                QStringLiteral("%1：物品“%2”%3，记录为没有物品").arg(TransName(e), text.left(40), NotHeld(bool(FindPracNode(text, false)))));
    }
}

// Resolves the sides silently first, since one unknown side is acceptable when the other is found:
// ids of 0 and 7 give true and a one-sided transaction. Only when none is found does the second
// pass run again with reporting.
bool TImport::ResolveTransSides(const XmlElem &child, const TTransElement &element, std::vector<int> &ids)
{
    bool anySide = false;
    // The call comes before the || so that the second side is also resolved once the first has
    // been found. The id is tested as well because an unnamed side returns true with id 0.
    for (size_t i = 0; i < ids.size(); ++i)
        if (element.fields[i].use == TTransUse::OneSide)
            anySide = (ResolveTransField(child, element.fields[i], ids[i], false) && ids[i] > 0) || anySide;
    if (anySide)
        return true;
    // No side resolves: the named ones are reported.
    bool resolved = true;
    // When both sides are empty this pass reports nothing and gives true; whether that can make a
    // transaction is left to the checks that follow.
    for (size_t i = 0; i < ids.size(); ++i)
        if (element.fields[i].use == TTransUse::OneSide)
            resolved = ResolveTransField(child, element.fields[i], ids[i]) && resolved;
    return resolved;
}

// Gives the reason why these accounts cannot be used together, or an empty text when they can. The
// attribute texts and places come through the two functions, so the check itself needs no XML
// element.
QString TImport::AccountRefusal(const TTransElement &element, const std::vector<int> &ids,
                               const std::function<QString(size_t)> &textOf, const std::function<QString(size_t)> &placeOf)
{
    // Gathered in a pass of its own, because a currency field may stand after the accounts in the
    // table.
    std::vector<int> named; // the currencies the element names
    int mainAcct = 0;       // the element's first account
    for (size_t i = 0; i < ids.size(); ++i) {
        const TTransField &field = element.fields[i];
        if (field.form == TTransForm::Currency && field.use != TTransUse::WriteOnly && ids[i] > 0)
            named.push_back(ids[i]);
        // This is the first account that resolved: if the first account field has id 0, the next
        // one counts as the main account.
        if (field.form == TTransForm::Account && mainAcct == 0)
            mainAcct = ids[i];
    }
    int reference = 0; // the first account met that holds one currency
    for (size_t i = 0; i < ids.size(); ++i) {
        const TTransField &field = element.fields[i];
        if (field.form != TTransForm::Account || ids[i] <= 0)
            continue;
        const int kind = TStdAcct::GetTypeByID(ids[i]);
        const QString name = textOf(i).left(40);
        // A mask of 6 (bits 1 and 2) accepts kinds 1 and 2. An account of kind 3 gives 6 & 8 = 0
        // and passes only as the main account, where the field allows that.
        const bool offered = field.kinds == 0 || (field.kinds & (1u << kind)) || (field.orMainAccount && ids[i] == mainAcct);
        if (!offered)
            return QStringLiteral("%1“%2”不能用于这种交易（%3）").arg(AcctKindName(kind), name, placeOf(i));
        // A foreign-exchange account holds every currency; any other only its own.
        if (element.currencies == TTransCurrencies::Apart || kind == ForeignExchangeKind)
            continue;
        // Each account is compared with the one before it; as those already passed agree, this
        // equals a comparison with the first. The wording depends on whether the element names a
        // currency.
        const int held = TStdAcct::GetCurrTypeByID(ids[i]);
        if (reference > 0 && held != TStdAcct::GetCurrTypeByID(reference))
            return named.empty() ? QStringLiteral("账户“%1”的币种不是交易的币种").arg(name)
                                 : QStringLiteral("转出转入账户货币不相同，不能转账");
        // Every named currency has to be the account's own. If an element names currencies 1 and
        // 2, an account holding 1 is refused because of the 2.
        if (std::any_of(named.begin(), named.end(), [&](int currency) { return currency != held; }))
            return QStringLiteral("账户“%1”的币种不是交易的币种").arg(name);
        reference = ids[i];
    }
    return {};
}

QString TImport::AcctKindName(int kind)
{
    const QString name = m_query.GetSQLValue(QStringLiteral("select Name from TBAcctType where ID=?"), QStringLiteral("Name"), {kind});
    return name.isEmpty() ? QStringLiteral("类型%1的账户").arg(kind) : name;
}

// Gives false only when a name is present and no id was found; an empty attribute gives true with
// id 0. The field's use is not consulted, so a name in an optional field must resolve too. With
// report off the failure is not recorded, which ResolveTransSides needs for its first pass.
bool TImport::ResolveTransField(const XmlElem &child, const TTransField &field, int &id, bool report)
{
    const QString text = AttrText(child, field.attr);
    const bool named = !text.trimmed().isEmpty();
    id = 0;
    // A named reference: the id, or 0 kept for the refusal with whether the document holds the item.
    const auto resolve = [&](const char *what, const std::function<int()> &need, const std::function<XmlElem()> &find,
                             const QString &label) {
        // The lookup runs only for a name that is present, and the document is searched only after
        // it has failed, to choose between the two messages of UnresolvedText.
        if (named && (id = need()) == 0 && report)
            Unresolved(QString::fromUtf8(what), label, bool(find()));
    };
    switch (field.form) {
    case TTransForm::Account:
        resolve("账户", [&] { return NeedAccount(text); }, [&] { return FindAccountNode(text, false); }, text);
        break;
    case TTransForm::Currency: {
        // A number that cannot be read becomes -1, so that it is not mistaken for the valid 0.
        const int cashOrBill = ParseInt(AttrText(child, field.typeAttr)).value_or(-1);
        resolve("币种", [&] { return NeedCurrency(text, cashOrBill); }, [&] { return FindCurrencyNode(text, cashOrBill, false); },
                CurrencyLabelOf(text, cashOrBill));
        break;
    }
    case TTransForm::Category:
        resolve("分类", [&] { return NeedCategory(text); }, [&] { return FindCategoryNode(text, false); }, text);
        break;
    case TTransForm::Security:
        resolve("证券", [&] { return NeedSecurity(text); }, [&] { return FindSecurityNode(text, false); }, text);
        break;
    case TTransForm::Bond:
        resolve("债券", [&] { return NeedDebtObject(text); }, [&] { return FindDebtObjectNode(text, false); }, text);
        break;
    case TTransForm::Fund: resolve("基金", [&] { return NeedFund(text); }, [&] { return FindFundNode(text, false); }, text); break;
    // A household item that neither holds is no item (-1); its goods are kept.
    case TTransForm::Prac: id = text.isEmpty() ? -1 : NeedPrac(text); id = id == 0 ? -1 : id; break;
    default: return true;
    }
    // The -1 of a missing household item is not 0 and so counts as resolved, which lets the
    // transaction be saved without the item.
    return !named || id != 0;
}

void TImport::SetTransField(TStdTransaction &t, const XmlElem &child, const TTransField &field, int id)
{
    if (field.use == TTransUse::WriteOnly)
        return;
    switch (field.form) {
    case TTransForm::Price:
        field.setPrice(t, AttrFloat(child, field.attr));
        return;
    case TTransForm::Amount: {
        // Without a setter the amount is left to the element's own read step, which runs after the
        // fields.
        if (!field.set)
            return;
        const int64_t amount = AttrAmount(child, field.attr);
        // Where the table asks for it the sign is dropped: -1250 is stored as 1250.
        field.set(t, field.absolute ? std::abs(amount) : amount);
        return;
    }
    case TTransForm::Bool: field.set(t, AttrBool(child, field.attr)); return;
    case TTransForm::Int: field.set(t, AttrInt(child, field.attr)); return;
    // The person is taken from TRANS itself in ImportTrans, not from this copy.
    case TTransForm::Person: return;
    default: field.set(t, id); return;
    }
}

// ---- closing and online balances ----

void TImport::AdjustOnlineBalances()
{
    // The setting skips only the balances; the debt accounts are refreshed in either case.
    if (!KeepAcctOnlineBala)
        ForEachDocumentAccount([this](int acctID, const XmlElem &account) {
            AdjustOnlineBalance(acctID, FindChildNode(account, "TRANS"), FindChildNode(account, "ACCTSTAT"));
        });
    RefreshDebtAccounts();
}

void TImport::AdjustOnlineBalance(int acctID, const XmlElem &period, const XmlElem &state)
{
    // Comes before the online balance, whose difference is taken from the book and therefore has
    // to include this adjustment.
    if (period && Given(period, "ENDBALA"))
        if (const std::optional<TDateTime> end = DateOf(period, "ENDDATE"))
            AdjustBalanceTo(acctID, AttrAmount(period, "ENDBALA"), *end, *end);
    if (!state || !Given(state, "ONLINEBALA"))
        return;
    const std::optional<TDateTime> down = DateOf(state, "LASTDOWNDATE");
    if (!down)
        return;
    // The day the online balance is booked on, if at all.
    std::optional<TDateTime> booking = *down;
    // Without a period that has both dates the booking stays on the download day; the branches
    // below move it or cancel it.
    if (period && period.Has("BEGINDATE") && !AttrText(period, "ENDDATE").isEmpty()) {
        const std::optional<TDateTime> begin = DateOf(period, "BEGINDATE");
        const std::optional<TDateTime> end = DateOf(period, "ENDDATE");
        // Take a period from the 1st to the 31st and a download on the 20th. Without an opening
        // balance the booking moves to the day before the 1st. With an opening and a closing
        // balance it is dropped, because the period ends after the download. A download on the 5th
        // of the next month is booked on its own day.
        if (!begin)
            booking.reset();
        else if (!Given(period, "BEGINBALA"))
            booking = std::min(*down, *begin) - 1;
        else if (*down <= *begin || (Given(period, "ENDBALA") && (!end || *end > *down)))
            booking.reset();
    }
    if (!booking)
        return;
    // A download replaces its own earlier adjustment of that day instead of adding another.
    if (MarksOnline())
        DeleteOnlineAdjustments(acctID, *booking);
    int currency = 0;
    // The balance is read on the download day even if the booking day is earlier; an amount booked
    // earlier still counts in full by then. An online balance of 1000 against 940 in the book
    // gives +60. The deletion above has to come first, or the old adjustment would be counted in
    // the 940 and then vanish.
    const int64_t diff = AttrAmount(state, "ONLINEBALA") - BalanceAt(acctID, *down, &currency);
    AddBalanceAdjustment(acctID, currency, diff, *booking);
}

void TImport::DeleteOnlineAdjustments(int acctID, TDateTime date)
{
    // The FIID and the description are both tested, so other transactions of that day stay. The
    // statement lines are deleted first, while this select still finds their transactions.
    const QString rows = QStringLiteral("select ID from TBTransaction where AcctNo1=? and TDate=? and FIID='online' and Description=?");
    const SqlParams params{acctID, DateToText(date), OnlineAdjustment};
    const bool done = m_query.ExecSQL(QStringLiteral("delete from TBStatement where TransID in (") + rows + u')', params)
                   && m_query.ExecSQL(QStringLiteral("delete from TBTransaction where ID in (") + rows + u')', params);
    if (!done)
        throw EImportRefused{QStringLiteral("无法删除上次下载的联网余额调整！")};
    m_transDeleted = true;
}

// In the account's own amounts, as the period elements carry them: a price never makes a difference.
int64_t TImport::BalanceAt(int acctID, TDateTime date, int *currencyID)
{
    // Without an account or a currency the balance is 0 and the book's lines are not read.
    const int currency = acctID > 0 ? TStdAcct::GetCurrTypeByID(acctID) : 0;
    if (currencyID)
        *currencyID = currency;
    return currency > 0 ? AcctCashBalanceAt(acctID, DateTimeToDate(date)) : 0;
}

// The two dates differ for an opening balance: it is compared at the end of the day before the
// period and booked on its first day. A closing balance uses the same day for both.
void TImport::AdjustBalanceTo(int acctID, int64_t target, TDateTime balanceDate, TDateTime bookingDate)
{
    if (acctID <= 0)
        return;
    int currency = 0;
    const int64_t balance = BalanceAt(acctID, balanceDate, &currency);
    AddBalanceAdjustment(acctID, currency, target - balance, bookingDate);
}

void TImport::AddBalanceAdjustment(int acctID, int currencyID, int64_t difference, TDateTime date)
{
    // A book that already agrees gets no empty transaction.
    if (difference == 0)
        return;
    TCashAdjust adjust;
    adjust.SetAcct(acctID);
    // The sign goes into the direction and the amount is kept positive: -2500 becomes direction -1
    // with 2500.
    adjust.SetDirection(difference > 0 ? 1 : -1);
    adjust.SetAmount(Currency::fromRaw(std::abs(difference)));
    adjust.SetTransDate(date);
    adjust.ObjectID = currencyID;
    // Opening and closing adjustments get these marks too, so DeleteOnlineAdjustments also removes
    // one that falls on its day; AdjustOnlineBalance computes its difference after that and makes
    // up for it.
    if (MarksOnline()) {
        adjust.Description = OnlineAdjustment;
        adjust.FIID = QStringLiteral("online");
    }
    adjust.Save();
}
