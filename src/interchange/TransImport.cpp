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
#include <optional>

#include "interchange/Import.h"
#include "interchange/ImportProfile.h"
#include "interchange/TransCodec.h"
#include "model/AcctBalaAdjust.h"
#include "model/BussAccountUT.h"

namespace {

// A date attribute that is given; none when it is missing or empty. Given but unreadable: refused.
std::optional<TDateTime> DateOf(const XmlElem &e, const char *name)
{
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
    return texts.isEmpty() ? QStringLiteral("0") : texts.join(u',');
}

const QString OnlineAdjustment = QStringLiteral("联网余额调整");

} // namespace

// ---- deletion and opening balances ----

void TImport::DeleteStatementPeriods()
{
    const bool deletes = AddTransType == 2 || AddTransType == 3;
    if (!deletes && KeepAcctOnlineBala)
        return;
    ForEachDocumentAccount([&](int acctID, const XmlElem &account) {
        const XmlElem period = FindChildNode(account, "TRANS");
        if (!period)
            return;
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
        if (const int acctID = AccountIDOf(AttrText(account, "NAME")); acctID >= 1)
            step(acctID, account);
    }
}

void TImport::DeletePeriod(int acctID, const XmlElem &period)
{
    QString where = QStringLiteral("(AcctNo1=? or AcctNo2=?)");
    SqlParams params{acctID, acctID};
    // A plug-in deletes only what its own downloads booked: every account of the row is its own.
    if (Profile) {
        const QString scope = IdList(PluginScope);
        where += QStringLiteral(" and AcctNo1 in (%1) and (coalesce(AcctNo2, 0)=0 or AcctNo2 in (%1))").arg(scope);
    }
    if (AddTransType == 3)
        where += QStringLiteral(" and FIID<>''");
    int bounds = 0;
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
    if (bounds == 0)
        return;
    // The kinds whose deletion moves something beside their lines go through their objects: a
    // maturity gives its deposit the term back, a trade has the holding's costs recomputed, a debt
    // transaction its account's principal and periods. The rest goes with its lines in two
    // statements.
    QList<int> withFollowUps;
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
    const bool done =
        m_query.ExecSQL(QStringLiteral("delete from TBStatement where TransID in (select ID from TBTransaction where ") + where + u')',
                        params)
        && m_query.ExecSQL(QStringLiteral("delete from TBTransaction where ") + where, params);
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
    m_lastTransBefore = LastTransID();
    std::array<std::unique_ptr<TStdTransaction>, TStdTransaction::MaxTransType + 1> slots;
    QString error;
    const bool read = XmlDoc::ForEachIn(m_source, "TRANSLIST", [&](const XmlElem &e) {
        StepProgress();
        if (!e.Has("TRANSTYPE") || (Profile && !Profile->Admits(e)))
            return;
        const std::optional<int> kind = ParseInt(AttrText(e, "TRANSTYPE"));
        if (!kind)
            throw EImportRefused{QStringLiteral("导入文件中的交易类型不是数字：%1").arg(e.Attr("TRANSTYPE").left(40))};
        if (*kind >= 0 && *kind <= TStdTransaction::MaxTransType)
            ImportTrans(e, slots[*kind == 2 ? 1 : *kind]);
    }, &error);
    if (!read)
        throw EImportRefused{QStringLiteral("导入文件") + error};
    if (!m_missingCategories.isEmpty())
        throw EImportRefused{QStringLiteral("导入文件中的交易所用的分类在账簿和文件中都没有：") + m_missingCategories.join(u'、')};
    m_lastTransAdded = LastTransID();
}

int TImport::MissingCategory(const QString &name)
{
    if (!m_missingCategories.contains(name))
        m_missingCategories.append(name);
    return 0;
}

int TImport::ImportTrans(const XmlElem &e, std::unique_ptr<TStdTransaction> &slot)
{
    const int kind = AttrInt(e, "TRANSTYPE");
    const TTransElement *element = TransElementOf(kind);
    const XmlElem child = element ? FindChildNode(e, element->name) : XmlElem();
    if (!child)
        return -1;
    const TDateTime date = AttrGivenDate(e, "TRANSDATE");
    if (date == 0)
        throw EImportRefused{QStringLiteral("导入文件中的交易缺少日期：TRANS 的 TRANSDATE")};
    for (const TTransField &field : element->fields)
        if (field.use == TTransUse::Required && AttrText(child, field.attr).trimmed().isEmpty())
            return -1;
    std::vector<int> ids(element->fields.size(), 0);
    bool resolved = true;
    for (size_t i = 0; i < ids.size(); ++i)
        resolved = ResolveTransField(child, element->fields[i], ids[i]) && resolved;
    if (!resolved || (element->accept && !element->accept(ids)))
        return -1;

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
        element->read(t, child, kind, [this](const QString &name) {
            const int id = NeedCategory(name);
            return id == 0 && !name.trimmed().isEmpty() ? MissingCategory(name) : id;
        });
    const QString person = AttrText(e, "PERSON");
    t.PersonID = person.isEmpty() ? 0 : NeedPerson(person);
    t.Description = AttrText(e, "DESCRIPTION");
    t.FIID = AttrText(e, "FIID");
    t.Save(); // a refused save is written to the error log by the kind
    return 0;
}

bool TImport::ResolveTransField(const XmlElem &child, const TTransField &field, int &id)
{
    const QString text = AttrText(child, field.attr);
    switch (field.form) {
    case TTransForm::Account: id = text.trimmed().isEmpty() ? 0 : NeedAccount(text); break;
    case TTransForm::Currency: {
        const std::optional<int> cashOrBill = ParseInt(AttrText(child, field.typeAttr));
        id = text.isEmpty() || !cashOrBill ? 0 : NeedCurrency(text, *cashOrBill);
        break;
    }
    case TTransForm::Category:
        id = text.isEmpty() ? 0 : NeedCategory(text);
        if (id == 0 && !text.trimmed().isEmpty())
            MissingCategory(text);
        break;
    case TTransForm::Security: id = text.isEmpty() ? 0 : NeedSecurity(text); break;
    case TTransForm::Bond: id = text.isEmpty() ? 0 : NeedDebtObject(text); break;
    case TTransForm::Fund: id = text.isEmpty() ? 0 : NeedFund(text); break;
    case TTransForm::Prac: id = text.isEmpty() ? -1 : NeedPrac(text); id = id == 0 ? -1 : id; break;
    default: return true;
    }
    return field.use != TTransUse::Required || id > 0;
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
        if (!field.set)
            return;
        const int64_t amount = AttrAmount(child, field.attr);
        field.set(t, field.absolute ? std::abs(amount) : amount);
        return;
    }
    case TTransForm::Bool: field.set(t, AttrBool(child, field.attr)); return;
    case TTransForm::Int: field.set(t, AttrInt(child, field.attr)); return;
    case TTransForm::Person: return;
    default: field.set(t, id); return;
    }
}

// ---- closing and online balances ----

void TImport::AdjustOnlineBalances()
{
    if (!KeepAcctOnlineBala)
        ForEachDocumentAccount([this](int acctID, const XmlElem &account) {
            AdjustOnlineBalance(acctID, FindChildNode(account, "TRANS"), FindChildNode(account, "ACCTSTAT"));
        });
    RefreshDebtAccounts();
}

void TImport::AdjustOnlineBalance(int acctID, const XmlElem &period, const XmlElem &state)
{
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
    if (period && period.Has("BEGINDATE") && !AttrText(period, "ENDDATE").isEmpty()) {
        const std::optional<TDateTime> begin = DateOf(period, "BEGINDATE");
        const std::optional<TDateTime> end = DateOf(period, "ENDDATE");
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
    const int64_t diff = AttrAmount(state, "ONLINEBALA") - BalanceAt(acctID, *down, &currency);
    AddBalanceAdjustment(acctID, currency, diff, *booking);
}

void TImport::DeleteOnlineAdjustments(int acctID, TDateTime date)
{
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
    const int currency = acctID > 0 ? TStdAcct::GetCurrTypeByID(acctID) : 0;
    if (currencyID)
        *currencyID = currency;
    return currency > 0 ? AcctCashBalanceAt(acctID, DateTimeToDate(date)) : 0;
}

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
    if (difference == 0)
        return;
    TCashAdjust adjust;
    adjust.SetAcct(acctID);
    adjust.SetDirection(difference > 0 ? 1 : -1);
    adjust.SetAmount(Currency::fromRaw(std::abs(difference)));
    adjust.SetTransDate(date);
    adjust.ObjectID = currencyID;
    if (MarksOnline()) {
        adjust.Description = OnlineAdjustment;
        adjust.FIID = QStringLiteral("online");
    } else {
        adjust.Description = QStringLiteral("导入时调整余额");
    }
    adjust.Save();
}
