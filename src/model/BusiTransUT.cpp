/*
 * Moves a transaction between memory and the table pair of its store, and picks the class for its
 * TransType. CreateFromID reads the type, gets an object from the maker table and calls its
 * virtual Load, which runs two selects or takes the rows that LoadFromRows has put in m_rowsAhead.
 * DoSave and DoDelete read the stored lines before removing them, so that their effect on the
 * balances can be taken back through the write scope. An exception in any of these steps is logged
 * and becomes false.
 */
#include "model/BusiTransUT.h"

#include <QHash>
#include <array>
#include <cmath>

#include "model/Balance.h"
#include "model/TransRows.h"
#include "store/Clock.h"
#include "store/ErrProcess.h"
#include "store/GbkText.h"
#include "store/WriteScope.h"

namespace {

const char *HeaderTables[] = {"TBTransaction", "TBOldTransaction", "TBPlanTransaction"};
const char *LineTables[] = {"TBStatement", "TBOldStatement", "TBPlanStatement"};

std::array<TTransKindMaker, TStdTransaction::MaxTransType + 1> &KindMakers()
{
    // Built on the first call, so a kind that registers during static initialisation finds the
    // array ready whatever order the units start in.
    static std::array<TTransKindMaker, TStdTransaction::MaxTransType + 1> makers;
    return makers;
}

std::unique_ptr<TStdTransaction> MakeKind(int transType, int store)
{
    // The index is not checked here: both callers test it against 0-52 first. An empty slot falls
    // back to the base class, whose TransType is then set by CreateTransKind or by the loaded
    // header.
    const TTransKindMaker &maker = KindMakers()[size_t(transType)];
    return maker ? maker(store) : std::make_unique<TStdTransaction>(store);
}

bool SameTable(const QString &table, const char *name)
{
    return table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Whole cents, halves to the even cent.
Currency RoundToCents(Currency amount)
{
    // The raw value counts ten-thousandths, so dividing by 100 gives cents: raw 12250 is 122.5
    // cents, which rounds to 122 and comes back as raw 12200, while raw 12350 becomes 12400.
    return Currency::fromRaw(int64_t(Round(double(amount.raw()) / 100)) * 100);
}

// Runs a step of a load, save or delete: an exception is written to the error log and answers false.
template <typename Step>
bool Guarded(Step step)
{
    try {
        return step();
    } catch (const std::exception &e) {
        TErrProcess::WriteException(&e, QString());
        return false;
    }
}

} // namespace

void RegisterTransKind(int transType, TTransKindMaker maker)
{
    if (transType >= 0 && transType <= TStdTransaction::MaxTransType)
        KindMakers()[size_t(transType)] = std::move(maker);
}

std::unique_ptr<TStdTransaction> CreateTransKind(int transType, int store)
{
    if (transType < 0 || transType > TStdTransaction::MaxTransType)
        return nullptr;
    std::unique_ptr<TStdTransaction> made = MakeKind(transType, store);
    made->Category.TransType = transType;
    return made;
}

// ---- Stores ----

QString TStdTransaction::HeaderTable(int store)
{
    return store >= tsLive && store <= tsPlanned ? QLatin1String(HeaderTables[store]) : QString();
}

QString TStdTransaction::LineTable(int store)
{
    return store >= tsLive && store <= tsPlanned ? QLatin1String(LineTables[store]) : QString();
}

TStdTransaction::TStdTransaction(int store)
    : TransTable(HeaderTable(store))
    , StatementTable(LineTable(store))
{
    TStdTransaction::Clear();
}

TStdTransaction::~TStdTransaction() = default;

void TStdTransaction::SetStore(int store)
{
    if (store < tsLive || store > tsPlanned)
        return;
    TransTable = HeaderTable(store);
    StatementTable = LineTable(store);
}

bool TStdTransaction::IsLiveStore() const
{
    return SameTable(StatementTable, LineTables[tsLive]);
}

bool TStdTransaction::HasSummary() const
{
    return SameTable(TransTable, HeaderTables[tsLive]);
}

bool TStdTransaction::HasUpdateTime() const
{
    // An empty name differs from the planned table too, so it is ruled out first.
    return !TransTable.isEmpty() && !SameTable(TransTable, HeaderTables[tsPlanned]);
}

// ---- The factory ----

std::unique_ptr<TStdTransaction> TStdTransaction::CreateFromID(int id, int store)
{
    const QString table = HeaderTable(store);
    if (table.isEmpty())
        return nullptr;
    TLbQuery q;
    const QString kindText =
        q.GetSQLValue(QStringLiteral("select TransType from %1 where ID=?").arg(table), QStringLiteral("TransType"), {id});
    if (kindText.isEmpty()) {
        TErrProcess::WriteLog(QStringLiteral("该交易ID不存在"));
        return nullptr;
    }
    // toInt answers 0 for text that is no number, and 0 is a valid kind, so the flag is needed to
    // tell the two apart.
    bool isNumber = false;
    const int transType = kindText.toInt(&isNumber);
    if (!isNumber || transType < 0 || transType > MaxTransType)
        return nullptr;
    std::unique_ptr<TStdTransaction> transaction;
    if (!Guarded([&] { return (transaction = MakeKind(transType, store)) && transaction->Load(id); }))
        return nullptr;
    return transaction;
}

// ---- Fields ----

void TStdTransaction::Clear()
{
    TBaseObject::Clear();
    Loaded = false;
    DescMaxLen = DefaultDescMaxLen;
    PersonID = 0;
    Description.clear();
    FIID.clear();
    TransDate = Clock::todayValue();
    Commission = Currency();
    TotalFee = Currency();
    Price = 0;
    UpdateTime = 0;
}

void TStdTransaction::SetTransDate(TDateTime date)
{
    // With 45000.75 held, a date of 45000 is 0.75 away and is dropped, so the time of day
    // survives; 45002 is 1.25 away and replaces it.
    if (ID > 0 && std::fabs(date - TransDate) < 1)
        return;
    TransDate = date;
}

// ---- Load ----

bool TStdTransaction::Load(int id)
{
    Loaded = false;
    if (id == 0)
        return false;
    // Rows read ahead serve just the ID they belong to; a load of another ID during the same call
    // goes to the store.
    if (m_rowsAhead && m_rowsAhead->Header.ID == id) {
        TakeHeader(m_rowsAhead->Header);
        Lines = m_rowsAhead->Lines;
        Loaded = true;
        return true;
    }
    TTransStatementList lines;
    if (!Guarded([&] { return ReadHeader(id) && ReadLines(id, lines, nullptr); })) {
        // The header may already have been taken when the lines fail. Clear is virtual and so
        // reaches a kind's own version, but the base version leaves Lines alone, hence the
        // separate call.
        Clear();
        Lines.Clear();
        return false;
    }
    Lines = std::move(lines);
    Loaded = true;
    return true;
}

bool TStdTransaction::LoadFromHeader(int id)
{
    return Load(id);
}

bool TStdTransaction::LoadFromRows(const TTransRows &rows, bool fromHeader)
{
    m_rowsAhead = &rows;
    // Resets the pointer on each way out, an exception included, so that m_rowsAhead does not
    // outlive this call. The member is a reference to the pointer, not a copy of it.
    const struct Done {
        const TTransRows *&rows;
        ~Done() { rows = nullptr; }
    } done{m_rowsAhead};
    return fromHeader ? LoadFromHeader(rows.Header.ID) : Load(rows.Header.ID);
}

int TStdTransaction::CategoryKind(int id)
{
    if (m_rowsAhead && m_rowsAhead->CategoryKinds)
        return m_rowsAhead->CategoryKinds->value(id);
    // A query of its own leaves the object's Query() untouched in the middle of a load. A category
    // that is not found gives empty text and so 0.
    TLbQuery q;
    return q.GetSQLValue(QStringLiteral("select CType from TBCategory where ID=?"), QStringLiteral("CType"), {id}).toInt();
}

bool TStdTransaction::ReadHeader(int id)
{
    TLbQuery &q = Query();
    if (!q.OpenSQL(QStringLiteral("select * from %1 where ID=?").arg(TransTable), {id}) || q.Eof()) {
        q.Close();
        return false;
    }
    TakeHeader(TTransHeaderColumns(q, HasUpdateTime(), HasSummary()).Read());
    q.Close();
    return true;
}

void TStdTransaction::TakeHeader(const TTransHeader &h)
{
    ID = h.ID;
    Category.TransType = h.TransType;
    Price = h.Price;
    PersonID = h.PersonID;
    Description = h.Description;
    TotalFee = h.TotalFee;
    Commission = h.Commission;
    TransDate = h.TransDate;
    UpdateTime = h.UpdateTime;
    FIID = h.FIID;
    // The header category is read as well, so that a kind without a class of its own keeps it.
    Category.CategoryID = h.CategoryID;
    AcctNo1 = h.AcctNo1;
    AcctNo2 = h.AcctNo2;
    AssetID1 = h.AssetID1;
    AssetID2 = h.AssetID2;
    Sum1 = h.Sum1;
    Sum2 = h.Sum2;
}

bool TStdTransaction::LoadLines(int id, TTransStatementList &list)
{
    return ReadLines(id, list, nullptr);
}

// Fills the list and, when takeBack is given, adds the moves that undo these lines: a stored
// amount of -50 yields a move of +50. The date comes from the row, as TransDate may have been
// changed since.
bool TStdTransaction::ReadLines(int id, TTransStatementList &list, std::vector<TBalanceMove> *takeBack)
{
    list.Clear();
    if (id == 0)
        return false;
    TLbQuery &q = Query();
    if (!q.OpenSQL(QStringLiteral("select * from %1 where TransId=? order by ID").arg(StatementTable), {id}))
        return false;
    const TStatementColumns columns(q);
    for (; !q.Eof(); q.Next()) {
        const TStatementLine line = columns.Read();
        list.Add(line);
        if (takeBack)
            takeBack->push_back({line.AcctID, line.TransObjectID, QDate::fromString(columns.Date(), QLatin1String(DateFormat)),
                                 -line.Amount, -line.Cost});
    }
    q.Close();
    return true;
}

// ---- Save ----

bool TStdTransaction::Save()
{
    return Guarded([this] { return DoSave(); });
}

TColumnValues TStdTransaction::HeaderValues(const QDateTime &now) const
{
    // Price is kept to four decimals: 1.23456 becomes 12345.6, then 12346, then 1.2346. The
    // optional columns are added below by store, as naming a column the table lacks would fail the
    // statement.
    TColumnValues values{{QStringLiteral("TransType"), Category.TransType},
                         {QStringLiteral("Price"), Round(Price * 10000) / 10000},
                         {QStringLiteral("PersonID"), PersonID},
                         {QStringLiteral("Description"), Description},
                         {QStringLiteral("FIID"), FIID},
                         {QStringLiteral("Commission"), Commission},
                         {QStringLiteral("TotalFee"), TotalFee},
                         {QStringLiteral("TDate"), DateTimeToDate(TransDate)}};
    if (HasUpdateTime())
        values.push_back({QStringLiteral("UpdateTime"), now});
    if (HasSummary()) {
        values.push_back({QStringLiteral("CategoryID"), Category.CategoryID});
        values.push_back({QStringLiteral("AcctNo1"), AcctNo1});
        values.push_back({QStringLiteral("AcctNo2"), AcctNo2});
        values.push_back({QStringLiteral("Sum1"), Sum1});
        values.push_back({QStringLiteral("Sum2"), Sum2});
        values.push_back({QStringLiteral("AssetID1"), AssetID1});
        values.push_back({QStringLiteral("AssetID2"), AssetID2});
    }
    return values;
}

bool TStdTransaction::DoSave()
{
    if (TransTable.isEmpty() || StatementTable.isEmpty())
        return false;
    // These fields are brought to their stored form before HeaderValues and WriteLines read them,
    // so object and row agree. They keep that form even if the save fails later.
    Description = CopyDBCS(Description, 1, DescMaxLen);
    TotalFee = RoundToCents(TotalFee);
    TransDate = DatePart(TransDate);
    QDateTime now = Clock::now();
    // Cut to whole seconds, because this one value goes to the row and, after the commit, to
    // UpdateTime.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));

    WriteScope scope(Query().GetConnect());
    std::vector<TBalanceMove> moves;
    int transId = ID;
    // An ID whose row is gone, as after Delete, counts as new: the insert below does not pass the
    // ID on but takes the one it is given.
    const bool stored =
        ID > 0 && Query().RecordExists(QStringLiteral("select ID from %1 where ID=?").arg(TransTable), {ID});
    if (stored) {
        TTransStatementList storedLines;
        // The old lines must be read before WriteLines deletes them. If a line of 100 is changed
        // to 120, moves ends up with -100 and +120, a net change of 20.
        if (IsLiveStore() && !ReadLines(ID, storedLines, &moves))
            return false;
        if (!Query().UpdateRow(TransTable, HeaderValues(now), QStringLiteral("ID"), ID))
            return false;
    } else {
        qint64 newId = 0;
        if (!Query().InsertRow(TransTable, HeaderValues(now), &newId))
            return false;
        transId = int(newId);
    }
    if (!WriteLines(transId, stored, moves))
        return false;
    if (IsLiveStore())
        QueueBalanceMoves(scope, std::move(moves));
    IncChangeCount();
    if (!scope.commit())
        return false;
    ID = transId;
    if (HasUpdateTime())
        UpdateTime = QDateTimeToDateTime(now);
    return true;
}

namespace {

// The line insert of a store, made once for each of its tables.
const QString &LineInsertText(const QString &table)
{
    // One hash per thread needs no lock. The returned reference holds until another table's text
    // is inserted on the same thread, which does not happen while WriteLines uses it.
    thread_local QHash<QString, QString> texts;
    auto it = texts.constFind(table);
    if (it == texts.cend())
        it = texts.insert(table, QStringLiteral("insert into %1 (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost,"
                                                " ESum, TransDate) values (?, ?, ?, ?, ?, ?, ?, ?)")
                                     .arg(table));
    return *it;
}

} // namespace

bool TStdTransaction::WriteLines(int transId, bool stored, std::vector<TBalanceMove> &moves)
{
    // A new transaction has no lines to replace.
    if (stored && !Query().ExecSQL(QStringLiteral("delete from %1 where TransId=?").arg(StatementTable), {transId}))
        return false;
    const QString &insert = LineInsertText(StatementTable);
    // Each line gets the transaction's own date, so a changed TransDate redates them all on the
    // next save.
    const QDate date = DateTimeToDate(TransDate);
    const bool live = IsLiveStore();
    for (const TStatementLine &line : Lines) {
        if (!Query().ExecSQL(insert, {transId, line.AcctID, line.CategoryID, line.TransObjectID, line.Amount, line.Cost,
                                      line.ESum, date}))
            return false;
        if (live)
            moves.push_back({line.AcctID, line.TransObjectID, date, line.Amount, line.Cost});
    }
    return true;
}

// ---- Delete ----

bool TStdTransaction::Delete()
{
    return Guarded([this] { return DoDelete(); });
}

bool TStdTransaction::DoDelete()
{
    if (ID == 0 || TransTable.isEmpty() || StatementTable.isEmpty())
        return false;
    // The header goes last because RowsAffected speaks of the latest statement: without such a
    // header the result is false and the deletion of the lines is rolled back with the scope.
    WriteScope scope(Query().GetConnect());
    std::vector<TBalanceMove> moves;
    TTransStatementList stored;
    // The cache is moved back by the lines as they are stored, with their own date.
    if (!ReadLines(ID, stored, IsLiveStore() ? &moves : nullptr) ||
        !Query().ExecSQL(QStringLiteral("delete from %1 where TransId=?").arg(StatementTable), {ID}) ||
        !Query().ExecSQL(QStringLiteral("delete from %1 where ID=?").arg(TransTable), {ID}) ||
        Query().RowsAffected() == 0)
        return false;
    QueueBalanceMoves(scope, std::move(moves));
    IncChangeCount();
    if (!scope.commit())
        return false;
    // The object keeps its ID and now holds the lines that were removed, so a later Save inserts
    // the transaction again.
    Lines = std::move(stored);
    return true;
}
