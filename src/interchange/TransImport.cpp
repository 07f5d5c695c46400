// The transaction pass of the import: the deletion of the document's periods with the opening
// balances, every element of TRANSLIST as a new transaction (through the transaction table of
// TransCodec), then the closing and online balances. All of it runs inside the import's one write.
//
// Dates that steer a deletion or a balance are taken only when they read as dates: a bound that is
// present but unreadable cancels that account's deletion, an unreadable date of a balance books
// nothing, and a transaction whose date is unreadable is skipped (each written to the error log).
#include <QDate>
#include <algorithm>
#include <array>
#include <optional>

#include "interchange/Import.h"
#include "interchange/TransCodec.h"
#include "model/AcctBalaAdjust.h"
#include "model/BussAccountUT.h"
#include "store/ErrProcess.h"

namespace {

// A date attribute that is present and reads as a date; none otherwise.
std::optional<TDateTime> DateOf(const XmlElem &e, const char *name)
{
    const QString text = TImport::AttrText(e, name);
    const TDateTime date = TInOut::ParseDate(text);
    if (text.trimmed().isEmpty() || date == 0)
        return std::nullopt;
    return date;
}

bool Given(const XmlElem &e, const char *name) { return !TImport::AttrText(e, name).isEmpty(); }

void LogSkipped(const QString &what, const XmlElem &e, const char *attr)
{
    TErrProcess::WriteLog(QStringLiteral("导入时跳过%1：%2=\"%3\"不是日期").arg(what, QLatin1String(attr), e.Attr(attr).left(40)));
}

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
        if (!KeepAcctOnlineBala && Given(period, "BEGINDATE") && Given(period, "BEGINBALA")) {
            if (const std::optional<TDateTime> begin = DateOf(period, "BEGINDATE"))
                AdjustBalanceTo(acctID, AttrAmount(period, "BEGINBALA"), *begin - 1, *begin);
            else
                LogSkipped(QStringLiteral("期初余额"), period, "BEGINDATE");
        }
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
        if (!date) {
            LogSkipped(QStringLiteral("删除交易"), period, side.attr);
            return; // an unreadable bound never widens the deletion: nothing goes
        }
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
    const XmlElem section = FindSection("TRANSLIST", false);
    if (!section)
        return;
    const QList<XmlElem> items = section.Children();
    SetProgressTotal(int(items.size()));
    std::array<std::unique_ptr<TStdTransaction>, TStdTransaction::MaxTransType + 1> slots;
    for (const XmlElem &e : items) {
        StepProgress();
        if (!e.Has("TRANSTYPE"))
            continue;
        const std::optional<int> kind = ParseInt(AttrText(e, "TRANSTYPE"));
        if (!kind)
            throw EImportRefused{QStringLiteral("导入文件中的交易类型不是数字：%1").arg(e.Attr("TRANSTYPE").left(40))};
        if (*kind >= 0 && *kind <= TStdTransaction::MaxTransType)
            ImportTrans(e, slots[*kind == 2 ? 1 : *kind]);
    }
}

int TImport::ImportTrans(const XmlElem &e, std::unique_ptr<TStdTransaction> &slot)
{
    const int kind = AttrInt(e, "TRANSTYPE");
    const TTransElement *element = TransElementOf(kind);
    const XmlElem child = element ? FindChildNode(e, element->name) : XmlElem();
    if (!child)
        return -1;
    const std::optional<TDateTime> date = DateOf(e, "TRANSDATE");
    if (!date) {
        LogSkipped(QStringLiteral("交易"), e, "TRANSDATE");
        return -1;
    }
    for (const TTransField &field : element->fields)
        if (field.use == TTransUse::Required && AttrText(child, field.attr).trimmed().isEmpty())
            return -1;
    std::vector<int> ids(element->fields.size(), 0);
    for (size_t i = 0; i < ids.size(); ++i)
        if (!ResolveTransField(child, element->fields[i], ids[i]))
            return -1;
    if (element->accept && !element->accept(ids))
        return -1;

    if (!slot)
        slot = MakeTransObject(kind);
    TStdTransaction &t = *slot;
    t.Clear();
    t.SetTransDate(*date); // first: a counted stock and a reconciled balance are taken up to it
    for (size_t i = 0; i < ids.size(); ++i)
        SetTransField(t, child, element->fields[i], ids[i]);
    if (element->read)
        element->read(t, child, kind, [this](const QString &name) { return NeedCategory(name); });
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
    case TTransForm::Category: id = text.isEmpty() ? 0 : NeedCategory(text); break;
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
    if (period && Given(period, "ENDDATE") && Given(period, "ENDBALA")) {
        if (const std::optional<TDateTime> end = DateOf(period, "ENDDATE"))
            AdjustBalanceTo(acctID, AttrAmount(period, "ENDBALA"), *end, *end);
        else
            LogSkipped(QStringLiteral("期末余额"), period, "ENDDATE");
    }
    if (!state || !Given(state, "LASTDOWNDATE") || !Given(state, "ONLINEBALA"))
        return;
    const std::optional<TDateTime> down = DateOf(state, "LASTDOWNDATE");
    if (!down) {
        LogSkipped(QStringLiteral("联网余额"), state, "LASTDOWNDATE");
        return;
    }
    int currency = 0;
    const int64_t diff = AttrAmount(state, "ONLINEBALA") - BalanceAt(acctID, *down, &currency);
    if (!period || !period.Has("BEGINDATE") || AttrText(period, "ENDDATE").isEmpty()) {
        AddBalanceAdjustment(acctID, currency, diff, *down);
        return;
    }
    const std::optional<TDateTime> begin = DateOf(period, "BEGINDATE");
    if (!begin) {
        LogSkipped(QStringLiteral("联网余额"), period, "BEGINDATE");
        return;
    }
    if (!Given(period, "BEGINBALA")) {
        AddBalanceAdjustment(acctID, currency, diff, std::min(*down, *begin) - 1);
        return;
    }
    if (*down <= *begin)
        return;
    if (Given(period, "ENDBALA")) {
        const std::optional<TDateTime> end = DateOf(period, "ENDDATE");
        if (!end || *end > *down)
            return;
    }
    AddBalanceAdjustment(acctID, currency, diff, *down);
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
    if (AddTransType == 3) {
        adjust.Description = QStringLiteral("联网余额调整");
        adjust.FIID = QStringLiteral("online");
    }
    adjust.Save();
}
