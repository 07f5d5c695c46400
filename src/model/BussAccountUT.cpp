/*
 * Stores accounts of thirteen kinds in a common row with detail, state, group and kind rows, and
 * sums their cash from the statement lines. Load reads the common row first and lets the other
 * parts follow by its ID; Save writes them in the same order inside one write scope. Delete and
 * WriteOff remove transactions as well, so they rebuild the balance cache. Changes to the shared
 * dictionary and cache hang on the scope's commit, so a rollback leaves both as they were. The
 * register methods derive a page's opening balance and sum, from the cache where it can serve and
 * from queries otherwise.
 */
#include "model/BussAccountUT.h"

#include "model/AcctCascade.h"
#include "model/AcctKinds.h"
#include "model/Balance.h"
#include "model/DebtAcct.h"
#include "model/DepositAcct.h"
#include "model/IterBalance.h"
#include "store/ErrProcess.h"
#include "store/GbkText.h"
#include "store/WriteScope.h"

namespace {

struct TAcctKind {
    const char16_t *TypeName;
    const char16_t *DefaultName;
    int CurrType; // the kind's default currency; 0 none
};

// Indexed by AcctType − 1.
constexpr TAcctKind AcctKinds[] = {
    {u"现金账户", u"我的现金", 0},           {u"活期账户", u"我的活期", 0},
    {u"信用卡账户", u"我的信用卡", 0},       {u"个人支票账户", u"我的个人支票", 0},
    {u"定期账户", u"我的定期存款", 0},       {u"债权债务账户", u"我的债权债务", 0},
    {u"重大资产账户", u"我的资产", 0},       {u"上市证券账户", u"我的证券", 0},
    {u"非上市债券账户", u"我的非上市债券", 1}, {u"开放式基金账户", u"我的开放式基金", 1},
    {u"家居物品账户", u"我的物品", 0},       {u"外汇交易账户", u"我的外汇", 0},
    {u"保险账户", u"我的保险", 0},
};

const TAcctKind *KindOf(int acctType)
{
    // Type 1 is entry 0, so the range test must come before the subtraction; the table needs an
    // entry for each number up to LastAcctType.
    if (acctType < TStdAcct::FirstAcctType || acctType > TStdAcct::LastAcctType)
        return nullptr;
    return &AcctKinds[acctType - 1];
}

// The dictionary shows this text for a written-off account; the stored name adds a blank and the
// ID, which keeps the names of several such accounts apart.
const QString WrittenOffName = QStringLiteral("已注销账户");

// The kind tables: at most one row per account.
const char *const KindTables[] = {"TBCreditCardAcct", "TBDepositAcct", "TBDebtAcct",
                                  "TBAssetAcct",      "TBSecurityAcct", "TBInsure"};

std::unique_ptr<TStdAcct> NewOfKind(int acctType)
{
    // The case numbers follow the order of AcctKinds, so a new kind needs an entry in both places.
    // A number outside 1-13 gives null.
    switch (acctType) {
    case 1: return std::make_unique<TCashAcct>();
    case 2: return std::make_unique<TCurrentAcct>();
    case 3: return std::make_unique<TCreditCardAcct>();
    case 4: return std::make_unique<TCheckAcct>();
    case 5: return std::make_unique<TFixedDepositAcct>();
    case 6: return std::make_unique<TDebtAcct>();
    case 7: return std::make_unique<TAssetAcct>();
    case 8: return std::make_unique<TSecurityAcct>();
    case 9: return std::make_unique<TNMarketDebtAcct>();
    case 10: return std::make_unique<TOpenFundAcct>();
    case 11: return std::make_unique<TPracAcct>();
    case 12: return std::make_unique<TExchangeAcct>();
    case 13: return std::make_unique<TInsureAcct>();
    default: return nullptr;
    }
}

// A value of the account row looked up with a query of its own; "" when there is no such account.
QString AcctValue(const char *column, int id)
{
    // A column name cannot be bound as a parameter, so it goes into the text; the callers in this
    // unit pass fixed names.
    TLbQuery q;
    return q.GetSQLValue(QStringLiteral("select %1 from TBStdAcct where ID=?").arg(QLatin1String(column)),
                         QLatin1String(column), {id});
}

// Runs Step and tells the log which operation failed when it throws.
template <class Step>
bool Guarded(const char *operation, Step step)
{
    // A write scope opened inside the step is destroyed by the unwinding before the handler writes
    // to the log.
    try {
        return step();
    } catch (const std::exception &e) {
        TErrProcess::WriteException(&e, QLatin1String(operation));
        return false;
    }
}

} // namespace

// ---- construction ----

TStdAcct::TStdAcct()
    : m_state(std::make_unique<TAcctState>())
    , m_detail(std::make_unique<TAcctDetail>())
{
    // Clear goes through m_detail and m_state, so both must exist before it runs; the initialisers
    // above create them.
    TStdAcct::Clear();
}

TStdAcct::~TStdAcct() = default;

void TStdAcct::ClearCommon()
{
    TBaseObject::Clear();
    Name.clear();
    Description.clear();
    cacct = 0;
    CurrType = 0;
    Owner = 0;
    HideFlag = false;
    Finished = false;
    m_writeOff = 0;
}

void TStdAcct::Clear()
{
    ClearCommon();
    // An object reused for the next account must not hand it this one's login or note.
    m_detail->ClearDetail();
    m_state->ClearState();
}

void TStdAcct::ClearAs(int acctType)
{
    // Clear empties Name and CurrType, so the defaults have to follow it. ClearAs(10) ends with
    // the name 我的开放式基金 and currency 1; a number without a kind keeps the blank name and currency
    // 0.
    TStdAcct::Clear();
    AcctType = uint8_t(acctType);
    if (const TAcctKind *kind = KindOf(acctType)) {
        Name = QString::fromUtf16(kind->DefaultName);
        CurrType = kind->CurrType;
    }
}

std::unique_ptr<TStdAcct> TStdAcct::CreateOfKind(int acctType) { return NewOfKind(acctType); }

std::unique_ptr<TStdAcct> TStdAcct::CreateFromID(int id)
{
    const QString type = AcctValue("AcctType", id);
    std::unique_ptr<TStdAcct> acct = type.isEmpty() ? nullptr : NewOfKind(type.toInt());
    // The result of Load is not passed on: after a failed TStdAcct::Load the caller still gets the
    // object, with Loaded false. Null means that no type was found or that it has no class.
    if (acct)
        acct->Load(id);
    return acct;
}

// ---- lookups ----

bool TStdAcct::AcctExists(int id)
{
    TLbQuery q;
    return q.RecordExists(QStringLiteral("select ID from TBStdAcct where ID=?"), {id});
}

QString TStdAcct::GetAcctTypeName(int acctType)
{
    const TAcctKind *kind = KindOf(acctType);
    return kind ? QString::fromUtf16(kind->TypeName) : QString();
}

bool TStdAcct::NameExists(const QString &name)
{
    // The account's own row is left out, so saving under an unchanged name is no clash. SQLite's
    // nocase folds the ASCII letters alone: "Cash" and "CASH" collide.
    return Query().RecordExists(
        QStringLiteral("select ID from TBStdAcct where Name=? collate nocase and ID<>?"), {name, ID});
}

QString TStdAcct::GetNameByID(int id) { return AcctValue("Name", id); }
int TStdAcct::GetTypeByID(int id) { return AcctValue("AcctType", id).toInt(); }
int TStdAcct::GetCurrTypeByID(int id) { return AcctValue("CurrType", id).toInt(); }

int TStdAcct::LoadAcctType()
{
    const QString type = AcctValue("AcctType", ID);
    // Without a row the held type stays as it was.
    if (!type.isEmpty())
        AcctType = uint8_t(type.toInt());
    return AcctType;
}

bool TStdAcct::GetFinished()
{
    // For a stored account the row decides, not the held flag; a new one has just the flag.
    if (ID > 0)
        Finished = AcctValue("Finished", ID).toInt() != 0;
    return Finished;
}

bool TStdAcct::SetFinished(bool finished)
{
    Finished = finished;
    // A new account has no row yet, so the flag waits in the field until SaveAcctRow inserts it.
    // For a stored one the update below is what writes it, since SaveAcctRow leaves the column out
    // of its update.
    if (ID <= 0)
        return true;
    WriteScope scope(Query().GetConnect());
    return Query().ExecSQL(QStringLiteral("update TBStdAcct set Finished=? where ID=?"), {finished, ID}) &&
           scope.commit();
}

// ---- balances ----

Currency TStdAcct::GetBalance()
{
    return AcctBalances().AcctValue(ID, CurrType);
}

Currency TStdAcct::GetBalanceAt(const QDate &date)
{
    return AcctBalances().AcctValueAt(ID, CurrType, date);
}

Currency TStdAcct::GetCashBalanceBefore(const QDate &date)
{
    // Cash lines are those whose TransObjectID is the account's currency. The bound is strict, so
    // lines dated on the day itself are left out, and a capital account, when set, is summed in
    // place of this one. No lines, or a query that cannot be opened, gives zero.
    TLbQuery &q = Query();
    if (!q.OpenSQL(QStringLiteral("select coalesce(sum(Amount),0) as Bala from TBStatement "
                                  "where TransDate<? and AcctID=? and TransObjectID=?"),
                   {date, cacct != 0 ? cacct : ID, CurrType}))
        return {};
    const Currency sum = q.FieldByName(QStringLiteral("Bala"))->AsCurrency();
    q.Close();
    return sum;
}

QDate TStdAcct::GetLastTransDate()
{
    const QString last = Query().GetSQLValue(
        QStringLiteral("select max(TransDate) as lastdate from TBStatement where AcctID=?"),
        QStringLiteral("lastdate"), {ID});
    // An account without lines has no last date, and the empty text becomes an invalid QDate.
    return QDate::fromString(last, QLatin1String(DateFormat));
}

bool TStdAcct::OpenIterBalance(TBaseQuery &query, int objectId, const QDate &from, const QDate &to)
{
    // Gives one row per transaction and day, with the net change in the object. Lines of +100 and
    // -30 give IterBala 70, inc 70 and Exp 0; a lone -30 gives -30, 0 and 30. Lines in other
    // objects add 0, but their transaction still yields a row. The numbered parameter lets one
    // bound value serve each copy of the sum. Without a capital account, ?2 and ?3 are both this
    // ID.
    const QString sum = QStringLiteral("sum(case when TransObjectID=?1 then Amount else 0 end)");
    return query.OpenSQL(QStringLiteral("select TransDate, TransID, %1 as IterBala, iif(%1>0, %1, 0) as inc, "
                                        "iif(%1<0, -%1, 0) as Exp from TBStatement "
                                        "where AcctID in (?2, ?3) and TransDate between ?4 and ?5 "
                                        "group by TransDate, TransID order by TransDate, TransID")
                             .arg(sum),
                         {objectId, ID, cacct != 0 ? cacct : ID, from, to});
}

Currency TStdAcct::GetCashSumBetween(const QDate &from, const QDate &to)
{
    // Both end dates count, and the sum is over this account's own lines even when cacct is set,
    // unlike in GetCashBalanceBefore.
    TLbQuery &q = Query();
    if (!q.OpenSQL(QStringLiteral("select coalesce(sum(Amount),0) as Bala from TBStatement "
                                  "where AcctID=? and TransObjectID=? and TransDate>=? and TransDate<=?"),
                   {ID, CurrType, from, to}))
        return {};
    const Currency sum = q.FieldByName(QStringLiteral("Bala"))->AsCurrency();
    q.Close();
    return sum;
}

Currency TStdAcct::GetCashSumAfter(const QDate &date)
{
    // The strict bound makes this the continuation of GetCashSumBetween with the same last day: no
    // line is counted twice or missed between them.
    TLbQuery &q = Query();
    if (!q.OpenSQL(QStringLiteral("select coalesce(sum(Amount),0) as Bala from TBStatement "
                                  "where AcctID=? and TransObjectID=? and TransDate>?"),
                   {ID, CurrType, date}))
        return {};
    const Currency sum = q.FieldByName(QStringLiteral("Bala"))->AsCurrency();
    q.Close();
    return sum;
}

// A page that reaches the balance cache's day holds nearly all of the account's lines from its first
// date on: its sum is the cached total less the lines before the page (Before) and after it, a few
// lines, if any, instead of every line of the page added up again.
Currency TStdAcct::CashSumOfPage(const QDate &from, const QDate &to, Currency before)
{
    // With a cached total of 1000, 300 before the page and 50 after it, the page holds 650. The
    // short cut needs a valid first date, a ready cache, a page reaching the cache's day and an
    // item that keeps a balance; if one is missing, the lines are summed directly. Before must be
    // the sum up to the same first date, for this account and not its capital account.
    if (from.isValid() && AcctObjBalanceReady())
        if (TAcctObjBalance *cache = AcctObjBalance(); cache && to >= cache->Today())
            if (const TAcctObjBalanceItem *item = cache->FindItem(ID, CurrType); item && item->KeepsBalance)
                return item->Total - before - GetCashSumAfter(to);
    return GetCashSumBetween(from, to);
}

bool TStdAcct::HasLineIn(int transId)
{
    return Query().RecordExists(QStringLiteral("select ID from TBStatement where TransID=? and AcctID=? limit 1"),
                                {transId, ID});
}

bool TStdAcct::LoadRegisterBalances(TIterBalance &balances, const TBaseQuery &rows, TBaseQuery &sums,
                                    const QDate &from, const QDate &to)
{
    // True means that the balances came from the rows already fetched, false that the query was
    // used instead; false is not a sign of failure. Both ways start from this opening balance.
    const Currency opening = GetCashBalanceBefore(from);
    // The lines of a capital account never show among the account's own rows.
    if (cacct == 0 && rows.Active() &&
        balances.LoadFromRows(rows.RowSet(), opening, CashSumOfPage(from, to, opening),
                              [this](int transId) { return HasLineIn(transId); }))
        return true;
    // A refused LoadFromRows may have left entries behind, so the list is emptied first. If the
    // query cannot be opened, it stays empty.
    balances.Clear();
    if (OpenIterBalance(sums, CurrType, from, to))
        balances.LoadFromQuery(&sums, opening);
    sums.Close();
    return false;
}

// ---- load ----

bool TStdAcct::ReadAcctRow(int id)
{
    TLbQuery &q = Query();
    // A missing row clears the common fields, so the object does not keep the previous account's
    // name or currency. AcctType is not among the fields read here; LoadAcctType fetches it.
    if (!q.OpenSQL(QStringLiteral("select * from TBStdAcct where ID=?"), {id}) || q.Eof()) {
        ClearCommon();
        return false;
    }
    auto field = [&q](const char *name) { return q.FieldByName(QLatin1String(name)); };
    Name = field("Name")->AsString();
    CurrType = field("CurrType")->AsInteger();
    Description = field("Description")->AsString();
    cacct = field("CAcct")->AsInteger();
    ID = field("ID")->AsInteger();
    Owner = field("Owner")->AsInteger();
    HideFlag = field("HideFlag")->AsInteger() > 0;
    Finished = field("Finished")->AsBoolean();
    // Any nonzero value is brought to 1, and SaveAcctRow writes it back that way.
    m_writeOff = field("WriteOff")->AsInteger() != 0 ? 1 : 0;
    q.Close();
    // The same query is reused for the groups, so the account's fields have to be taken and the
    // result closed before this point.
    GroupIDs.clear();
    if (!q.OpenSQL(QStringLiteral("select GroupID from TBAcctRelation where AcctID=? order by GroupID"), {id}))
        return false;
    for (; !q.Eof(); q.Next())
        GroupIDs << q.FieldByName(QStringLiteral("GroupID"))->AsString();
    q.Close();
    return true;
}

bool TStdAcct::Load(int id)
{
    Loaded = false;
    const bool ok = Guarded("TStdAcct.Load", [&] {
        if (!ReadAcctRow(id))
            return false;
        // Set early because LoadAcctDetail and LoadAcctState refuse to run without it; the final
        // value is assigned below, once the kind's part has been read too.
        Loaded = true;
        return LoadAcctDetail() && LoadAcctState() && LoadKind();
    });
    // Also takes back the early true when a later part fails or throws.
    Loaded = ok;
    return ok;
}

bool TStdAcct::LoadAcctDetail()
{
    if (!Loaded || ID == 0)
        return false;
    ReadDetail(Query(), TDetailOwner::Account, ID, *m_detail);
    return true;
}

bool TStdAcct::LoadAcctState()
{
    if (!Loaded || ID == 0)
        return false;
    ReadState(Query(), TDetailOwner::Account, ID, *m_state);
    return true;
}

// ---- save ----

TAcctDicEntry TStdAcct::DictionaryEntry() const
{
    // A written-off account appears under the common text and hidden, whatever its own name and
    // HideFlag say. The ID is part of the entry, so for a new account this must be called after
    // its row is inserted.
    return {IsWrittenOff() ? WrittenOffName : Name, ID, HideFlag || IsWrittenOff(), AcctType, CurrType, Finished,
            cacct == 0};
}

bool TStdAcct::SaveAcctRow()
{
    TColumnValues values{{QStringLiteral("Name"), Name},         {QStringLiteral("AcctType"), int(AcctType)},
                         {QStringLiteral("CAcct"), cacct},       {QStringLiteral("CurrType"), CurrType},
                         {QStringLiteral("Description"), Description}, {QStringLiteral("Owner"), Owner},
                         {QStringLiteral("HideFlag"), HideFlag}, {QStringLiteral("WriteOff"), m_writeOff}};
    TLbQuery &q = Query();
    // An update that matches no row counts as a failure, so an account deleted in the meantime is
    // not reported as saved.
    if (ID != 0)
        return q.UpdateRow(QStringLiteral("TBStdAcct"), values, QStringLiteral("ID"), ID) && q.RowsAffected() == 1;
    values.push_back({QStringLiteral("Finished"), Finished});
    qint64 newId = 0;
    if (!q.InsertRow(QStringLiteral("TBStdAcct"), values, &newId))
        return false;
    // Set before the commit because the detail, state, group and kind rows written next are keyed
    // by it; Save restores the former value if the scope fails.
    ID = int(newId);
    return true;
}

bool TStdAcct::SaveAcctDetail()
{
    return ID != 0 && WriteDetail(Query(), TDetailOwner::Account, ID, *m_detail);
}

bool TStdAcct::SaveAcctState()
{
    return ID != 0 && WriteState(Query(), TDetailOwner::Account, ID, *m_state);
}

bool TStdAcct::SaveRelations()
{
    TLbQuery &q = Query();
    // The groups are replaced as a whole. Of " 3 ", "x", "0" and "3", the first is inserted, the
    // next two are skipped as no valid group, and "or ignore" lets a repeated pair pass where the
    // table forbids duplicates.
    if (!q.ExecSQL(QStringLiteral("delete from TBAcctRelation where AcctID=?"), {ID}))
        return false;
    for (const QString &text : std::as_const(GroupIDs)) {
        bool isNumber = false;
        const int group = text.trimmed().toInt(&isNumber);
        if (!isNumber || group <= 0)
            continue; // not a group ID: lists filled from imports may carry anything
        if (!q.ExecSQL(QStringLiteral("insert or ignore into TBAcctRelation (AcctID, GroupID) values (?, ?)"),
                       {ID, group}))
            return false;
    }
    return true;
}

bool TStdAcct::SaveRows(WriteScope &scope)
{
    // The account row comes first because the others need its ID, and the chain stops at the first
    // failure, which leaves the scope uncommitted.
    return SaveAcctRow() && SaveAcctDetail() && SaveAcctState() && SaveRelations() && SaveKind(scope);
}

bool TStdAcct::Save()
{
    // An account that is its own capital account is the same as one without: 0 is what
    // LoadRegisterBalances and DictionaryEntry test for.
    if (cacct == ID)
        cacct = 0;
    // Trimmed and cut before the check for duplicates, so that the name compared is the one that
    // will be stored.
    Name = CopyDBCS(Name.trimmed(), 1, NameCap);
    Description = CopyDBCS(Description, 1, DescriptionCap);
    if (NameExists(Name)) {
        TErrProcess::WriteLog(QStringLiteral("账户") + Name + QStringLiteral("已存在！"));
        return false;
    }
    const int storedId = ID;
    const bool saved = Guarded("TStdAcct.Save", [&] {
        WriteScope scope(Query().GetConnect());
        if (!SaveRows(scope))
            return false;
        // The entry is built here, after SaveRows, so it carries the new ID, and it is copied into
        // the callback, which does not depend on the object.
        scope.onCommit([entry = DictionaryEntry()] { AcctDictionary().AddAcct(entry); });
        IncChangeCount();
        return scope.commit();
    });
    if (!saved) {
        ID = storedId; // a new account that was rolled back is not stored
        return false;
    }
    // Lets a newly saved account be deleted or written off without loading it first.
    Loaded = true;
    return true;
}

// ---- delete and write-off ----

bool TStdAcct::DeleteRows()
{
    TLbQuery &q = Query();
    std::vector<qint64> ids;
    for (TTransStore store : {TTransStore::Live, TTransStore::Archived, TTransStore::Planned}) {
        if (!TransactionsOfAcct(q, store, ID, ids))
            return false;
        // The schedules are found through the IDs of their planned transactions, so they go while
        // that list is at hand. json_each unpacks one bound array, so the statement text does not
        // depend on how many IDs there are.
        if (store == TTransStore::Planned &&
            !q.ExecSQL(QStringLiteral("delete from TBSchedule where PlanTransId in (select value from json_each(?))"),
                       {IdArray(ids)}))
            return false;
        if (!DeleteTransactions(q, store, ids))
            return false;
    }
    // Each statement in the list takes the account ID as its single parameter, which is why one
    // loop can run them. The kind tables are all cleared, whatever the account's kind; those
    // without a row for it are simply unaffected.
    QStringList statements{QStringLiteral("delete from TBStdAcct where ID=?")};
    for (const char *table : {"TBAcctState", "TBAcctDetail", "TBAcctRelation", "TBSchedule", "TBAcctTransFee",
                              "TBDebtRate"})
        statements << QStringLiteral("delete from %1 where AcctID=?").arg(QLatin1String(table));
    for (const char *table : KindTables)
        statements << QStringLiteral("delete from %1 where AcctID=?").arg(QLatin1String(table));
    // The balance and credit-card reminders of the account.
    statements << QStringLiteral("delete from TBRemindSetting where RemindType in (1, 2) and ObjectID=?");
    for (const QString &sql : std::as_const(statements))
        if (!q.ExecSQL(sql, {ID}))
            return false;
    return true;
}

bool TStdAcct::Delete()
{
    if (!Loaded || ID == 0)
        return false;
    const bool deleted = Guarded("TStdAcct.Delete", [&] {
        WriteScope scope(Query().GetConnect());
        if (!DeleteRows())
            return false;
        // The ID is captured by value and the work waits for the commit: the rebuild must see the
        // rows gone for good, and a rollback must leave the account in the dictionary.
        scope.onCommit([id = ID] {
            AcctBalances().Rebuild();
            AcctDictionary().RemoveAcct(id);
        });
        IncChangeCount();
        return scope.commit();
    });
    // The ID stays, but a second Delete or a WriteOff is now refused.
    if (deleted)
        Loaded = false;
    return deleted;
}

bool TStdAcct::WriteOffRows(const QString &storedName)
{
    // For account 5 the select picks the pairs (5,0), (5,5) and (0,5) and leaves (5,8). The
    // archived transactions are taken by account instead, without this test. The account row
    // remains under its new name, and its schedules are ended rather than deleted, including those
    // whose plan has a line on this account.
    TLbQuery &q = Query();
    std::vector<qint64> ids;
    // The live transactions that touch this account alone: one side is this account, the other
    // none or this account too. Transfers with other accounts stay.
    return SelectIds(q,
                     QStringLiteral("select ID from TBTransaction where (AcctNo1=?1 and AcctNo2 in (0, ?1)) "
                                    "or (AcctNo2=?1 and AcctNo1=0)"),
                     {ID}, ids) &&
           DeleteTransactions(q, TTransStore::Live, ids) &&
           q.ExecSQL(QStringLiteral("update TBStdAcct set WriteOff=1, Name=? where ID=?"), {storedName, ID}) &&
           q.ExecSQL(QStringLiteral("update TBSchedule set Endflag=1 where AcctID=?1 or PlanTransId in "
                                    "(select TransID from TBPlanStatement where AcctID=?1)"),
                     {ID}) &&
           TransactionsOfAcct(q, TTransStore::Archived, ID, ids) && DeleteTransactions(q, TTransStore::Archived, ids) &&
           q.ExecSQL(QStringLiteral("delete from TBAcctTransFee where AcctID=?"), {ID});
}

bool TStdAcct::WriteOff()
{
    if (!Loaded || ID == 0)
        return false;
    // The engine's text of a positive number begins with a blank.
    const QString storedName = WrittenOffName + QLatin1Char(' ') + QString::number(ID);
    // For ID 12 the stored name is 已注销账户 12. It is passed in rather than put in Name, which
    // changes once the commit has succeeded.
    const bool done = Guarded("TStdAcct.WriteOff", [&] {
        WriteScope scope(Query().GetConnect());
        if (!WriteOffRows(storedName))
            return false;
        // m_writeOff is not set yet, so DictionaryEntry still gives the old name and visibility;
        // both are overridden here.
        TAcctDicEntry entry = DictionaryEntry();
        entry.Name = WrittenOffName;
        entry.Hidden = true;
        scope.onCommit([entry] {
            AcctBalances().Rebuild();
            AcctDictionary().AddAcct(entry);
        });
        IncChangeCount();
        return scope.commit();
    });
    if (done) {
        Name = storedName; // what the row holds, so that a later Save keeps it
        m_writeOff = 1;
    }
    return done;
}

// ---- kind rows ----

bool TStdAcct::KindRowExists(const QString &table)
{
    return Query().RecordExists(QStringLiteral("select AcctID from %1 where AcctID=?").arg(table), {ID});
}

bool TStdAcct::SaveKindRow(const QString &table, TColumnValues values)
{
    TLbQuery &q = Query();
    // Values is a copy, and the key is added to it just for the insert; the update has the key in
    // its condition.
    if (!q.UpdateRow(table, values, QStringLiteral("AcctID"), ID))
        return false;
    // SQLite counts a matched row as changed even when its values stay the same, so zero means
    // that the row is missing and an insert cannot double it.
    if (q.RowsAffected() > 0)
        return true;
    values.push_back({QStringLiteral("AcctID"), ID});
    return q.InsertRow(table, values);
}

TAcctKindRow::TAcctKindRow(TBaseQuery &query, const QString &table, int acctId)
    : m_query(query)
{
    // The row stays in the caller's query until the destructor closes it, so that query must
    // outlive this object and not be reopened meanwhile. m_ok tells a failed select from an
    // account that has no row in the table.
    m_ok = query.OpenSQL(QStringLiteral("select * from %1 where AcctID=?").arg(table), {acctId});
    m_present = m_ok && !query.Eof();
}

TAcctKindRow::~TAcctKindRow()
{
    m_query.Close();
}

TField *TAcctKindRow::Field(const char *column) const
{
    // Null stands for a missing row, and the getters turn it into 0, false or empty text, so a
    // kind can read its fields without asking first.
    return m_present ? m_query.FieldByName(QLatin1String(column)) : nullptr;
}

int TAcctKindRow::Int(const char *column) const
{
    const TField *f = Field(column);
    return f ? f->AsInteger() : 0;
}

double TAcctKindRow::Real(const char *column) const
{
    const TField *f = Field(column);
    return f ? f->AsFloat() : 0;
}

double TAcctKindRow::Amount(const char *column) const
{
    const TField *f = Field(column);
    // Read as fixed-point Currency before the conversion, unlike Real, which takes the column as a
    // floating-point number.
    return f ? f->AsCurrency().toDouble() : 0;
}

bool TAcctKindRow::Flag(const char *column) const
{
    const TField *f = Field(column);
    return f && f->AsBoolean();
}

QString TAcctKindRow::Text(const char *column) const
{
    const TField *f = Field(column);
    return f ? f->AsString() : QString();
}

QDate TAcctKindRow::Date(const char *column) const
{
    // A missing row gives empty text and so an invalid date.
    return QDate::fromString(Text(column), QLatin1String(DateFormat));
}
