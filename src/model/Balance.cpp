#include "model/Balance.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <climits>
#include <map>
#include <memory>
#include <set>
#include <tuple>

#include "model/BalanceBuild.h"
#include "model/BalanceLookups.h"
#include "model/TranslList.h"
#include "store/Book.h"
#include "store/BusiSetting.h"
#include "store/ChangeCount.h"
#include "store/Clock.h"
#include "store/DBConnect.h"
#include "store/WriteScope.h"

namespace {

// The sums of every pair of an account and a trade object, read through the covering index on
// (AcctID, TransObjectID, TransDate, Amount, Cost); the one parameter is the day TodaySum counts up
// to. Insurance accounts without savings value (Zero) and pairs at 0 and 0 give no row.
const char *BuildStatement =
    "select o.ObjectTypeID, g.TransObjectID, g.AcctID, a.AcctType, a.CurrType, a.Name,"
    " coalesce(i.AsSave = 0, 0) as Zero, c.ChineseName as currname,"
    " g.LastSum, g.LastCost, g.CurrenctSum, o.ObjName as transname"
    " from (select AcctID, TransObjectID, sum(Amount) as LastSum, sum(Cost) as LastCost,"
    "       sum(iif(TransDate <= ?, Amount, 0)) as CurrenctSum"
    "       from TBStatement where AcctID > 0 group by AcctID, TransObjectID) as g"
    " join TBStdAcct a on a.ID = g.AcctID"
    " join TBStdTransObject o on o.TransObjID = g.TransObjectID"
    " left join TBInsure i on i.AcctID = g.AcctID"
    " left join TBCurrency c on c.TransObjID = a.CurrType"
    " where coalesce(i.AsSave, 1) <> 0 and (g.LastSum <> 0 or g.CurrenctSum <> 0)"
    " order by o.ObjectTypeID";

// What a pair added outside a rebuild learns of its account and object.
const char *PairStatement =
    "select a.Name, a.CurrType, c.ChineseName as currname, coalesce(i.AsSave, 1) as AsSave,"
    " exists(select 1 from TBStdTransObject where TransObjID = ?) as ObjExists"
    " from TBStdAcct a left join TBInsure i on i.AcctID = a.ID"
    " left join TBCurrency c on c.TransObjID = a.CurrType where a.ID = ?";

quint64 lastEpoch = 0;
std::unique_ptr<TAcctObjBalance> cache;
// The opening's build while it runs or waits to be installed; only the opening's thread touches it.
std::unique_ptr<TBalanceBuild> opening;
// The installed build while it still reads the footer sums.
std::unique_ptr<TBalanceBuild> footing;
// The calls waiting for the cache to be ready; none is made once the book it waited for is closed.
std::vector<std::pair<QPointer<QObject>, std::function<void()>>> readyCalls;
// The display names objects were given while the opening's build ran, for its items once it is in.
std::vector<std::pair<int, QString>> namesMeanwhile;
quint64 closings = 0;
// The book's data version (TDBConnect::DataVersion) the process-wide cache was last built from.
quint64 builtFrom = 0;
// The build begun ahead of the opening, the book it reads and the book's commit count when it began.
std::unique_ptr<TBalanceBuild> prepared;
QString preparedFile;
std::optional<quint32> preparedCommits;

bool InWriteScope()
{
    TDBConnect *shared = SharedConnection();
    return shared && shared->InWriteScope();
}

// Fills a new item from its account's row; false when the account or the object does not exist.
bool LookupPair(int acctID, int objID, TAcctObjBalanceItem &item)
{
    item.AcctID = acctID;
    item.ObjID = objID;
    TLbQuery q;
    if (!q.OpenSQL(QLatin1String(PairStatement), {objID, acctID}) || q.Eof())
        return false;
    item.KeepsBalance = q.FieldByName(QStringLiteral("AsSave"))->AsBoolean();
    item.AcctName = q.FieldByName(QStringLiteral("Name"))->AsString();
    item.CurrType = q.FieldByName(QStringLiteral("CurrType"))->AsInteger();
    item.CurrName = q.FieldByName(QStringLiteral("currname"))->AsString();
    return q.FieldByName(QStringLiteral("ObjExists"))->AsBoolean();
}

} // namespace

// ---- TAcctObjBalanceItem ----

const QString &TAcctObjBalanceItem::GetObjName()
{
    if (ObjName.isEmpty())
        ObjName = TransObjectNames().GetDisplayName(ObjID);
    return ObjName;
}

// ---- TFooterSource ----

void TFooterSource::Put(int acctID, TAccountSums sums)
{
    const std::lock_guard lock(m_mutex);
    m_accounts[acctID] = std::move(sums);
}

bool TFooterSource::Holds(int acctID) const
{
    const std::lock_guard lock(m_mutex);
    return m_accounts.count(acctID) > 0;
}

std::optional<TInOutSums> TFooterSource::Sums(int acctID, int objID) const
{
    const std::lock_guard lock(m_mutex);
    const auto account = m_accounts.find(acctID);
    if (account == m_accounts.end())
        return std::nullopt;
    const auto object = account->second.find(objID);
    return object == account->second.end() ? TInOutSums{} : object->second;
}

// ---- TAcctObjBalance ----

TAcctObjBalance::TAcctObjBalance(const QDate &asOf)
    : BuildSQL(QLatin1String(BuildStatement))
    , m_asOf(asOf)
    , m_today(asOf.isValid() ? asOf : Clock::today())
{
}

QString TAcctObjBalance::MakeKey(int acctID, int objID)
{
    return QString::asprintf("%10d%10d", acctID, objID);
}

bool TAcctObjBalance::CachesLive()
{
    const TBusiSetting *settings = BusiSetting();
    return !settings || settings->KeepCachesLive;
}

void TAcctObjBalance::LoadFromQuery(TBaseQuery *query)
{
    // Inside a write scope the book holds lines that may yet be rolled back: the process-wide cache
    // is rebuilt on the commit instead.
    if (!query && this == cache.get() && InWriteScope()) {
        SharedConnection()->ActiveScope()->onCommit([] {
            if (TAcctObjBalance *current = AcctObjBalance())
                current->Rebuild(nullptr);
        });
        return;
    }
    Rebuild(query);
}

void TAcctObjBalance::TakeItems(TBalanceItems items, const QDate &today)
{
    m_items = std::move(items);
    m_epoch = ++lastEpoch;
    m_today = today;
    TakeFooters(nullptr);
}

void TAcctObjBalance::TakeFooters(std::shared_ptr<const TFooterSource> footers)
{
    m_footers = std::move(footers);
    m_footersDropped.clear();
}

void TAcctObjBalance::DropFooters(int acctID)
{
    if (m_footers)
        m_footersDropped.insert(acctID);
}

std::optional<TInOutSums> TAcctObjBalance::FooterSums(int acctID, int objID, const TDateRange &range)
{
    FollowClock();
    if (!CachesLive() || !m_footers || !(m_footers->Range() == range) || m_footersDropped.count(acctID))
        return std::nullopt;
    return m_footers->Sums(acctID, objID);
}

void TAcctObjBalance::Rebuild(TBaseQuery *query)
{
    m_items.clear();
    TakeFooters(nullptr);
    m_epoch = ++lastEpoch;
    m_today = m_asOf.isValid() ? m_asOf : Clock::today();
    TBaseQuery *source = query;
    if (!source) {
        // The cache outlives a book closed without its hooks: read from the connection open now.
        if (this == cache.get() && SharedConnection())
            builtFrom = SharedConnection()->DataVersion();
        m_query.SetConnect(SharedConnection());
        const bool read = ReadBuildStatement();
        if (this == cache.get() && SharedConnection())
            SharedConnection()->RefuseWrites(read ? QString() : QString::fromUtf16(BalancesUnreadable));
        if (!read)
            return;
        source = &m_query;
    }
    if (HasColumns(*source))
        for (source->First(); !source->Eof(); source->Next())
            ReadRow(*source);
    if (!query)
        m_query.Close();
}

bool TAcctObjBalance::ReadBuildStatement()
{
    if (m_query.OpenSQL(BuildSQL, {m_today}))
        return true;
    // A damaged index of the lines (the build reads through one) leaves the lines themselves: they
    // are read from the table then, as slowly as that is.
    QString unindexed = BuildSQL;
    unindexed.replace(QLatin1String(" from TBStatement where "), QLatin1String(" from TBStatement not indexed where "));
    return unindexed != BuildSQL && m_query.OpenSQL(unindexed, {m_today});
}

bool TAcctObjBalance::HasColumns(TBaseQuery &query) const
{
    return query.FindField(AcctIDField) && query.FindField(KeyObjIDField) && query.FindField(TotalField) &&
           (AcctNameField.isEmpty() || query.FindField(AcctNameField));
}

void TAcctObjBalance::ReadRow(TBaseQuery &query)
{
    const auto field = [&query](const QString &name) { return name.isEmpty() ? nullptr : query.FindField(name); };
    const auto amount = [&field](const QString &name) {
        const TField *f = field(name);
        return f ? f->AsCurrency() : Currency();
    };
    const auto text = [&field](const QString &name) {
        const TField *f = field(name);
        return f ? f->AsString() : QString();
    };
    const int acctID = field(AcctIDField)->AsInteger();
    TAcctObjBalanceItem &item = m_items[{acctID, field(KeyObjIDField)->AsInteger()}];
    const TField *zero = field(QStringLiteral("Zero"));
    item.KeepsBalance = !(zero && zero->AsBoolean());
    item.Total = amount(TotalField);
    item.TodaySum = amount(TodaySumField);
    item.Cost = amount(QStringLiteral("LastCost"));
    item.AcctName = text(AcctNameField);
    item.AcctID = acctID;
    const TField *objID = field(ObjIDField);
    item.ObjID = objID ? objID->AsInteger() : field(KeyObjIDField)->AsInteger();
    item.CurrName = text(CurrNameField);
    const TField *currType = field(CurrTypeField);
    item.CurrType = currType ? currType->AsInteger() : 0;
    // The display name replaces the query's object name; it is fetched when first asked for.
    item.ObjName.clear();
}

void TAcctObjBalance::FollowClock()
{
    // Outside write scopes the cache holds exactly what the book holds, so a rebuild is safe.
    if (m_asOf.isValid() || Clock::today() == m_today || InWriteScope())
        return;
    Rebuild(nullptr);
}

TAcctObjBalanceItem *TAcctObjBalance::FindItem(int acctID, int objID)
{
    FollowClock();
    const auto it = m_items.find({acctID, objID});
    return it == m_items.end() ? nullptr : &it->second;
}

TAcctObjBalanceItem *TAcctObjBalance::GetOrAddItem(int acctID, int objID)
{
    // The caller fills the item.
    DropFooters(acctID);
    const auto it = m_items.find({acctID, objID});
    if (it != m_items.end())
        return &it->second;
    TAcctObjBalanceItem item;
    LookupPair(acctID, objID, item);
    return &m_items.emplace(Key{acctID, objID}, item).first->second;
}

TAcctObjBalanceItem *TAcctObjBalance::AddKnownPair(int acctID, int objID)
{
    TAcctObjBalanceItem item;
    if (!LookupPair(acctID, objID, item))
        return nullptr;
    return &m_items.emplace(Key{acctID, objID}, item).first->second;
}

TAcctObjBalanceItem *TAcctObjBalance::Move(int acctID, int objID, const Delta &delta)
{
    // Whatever moved, even by nothing: the lines of the account changed.
    DropFooters(acctID);
    if (!CachesLive() || acctID <= 0)
        return nullptr;
    const auto it = m_items.find({acctID, objID});
    TAcctObjBalanceItem *item = it == m_items.end() ? nullptr : &it->second;
    if (!item) {
        if (delta.total.isZero() && delta.today.isZero())
            return nullptr;
        item = AddKnownPair(acctID, objID);
        if (!item)
            return nullptr;
    }
    if (item->KeepsBalance) {
        item->Total += delta.total;
        item->TodaySum += delta.today;
        item->Cost += delta.cost;
    } else {
        item->Total = item->TodaySum = item->Cost = Currency();
    }
    if (item->Total.isZero() && item->TodaySum.isZero()) {
        m_items.erase({acctID, objID});
        return nullptr;
    }
    return item;
}

TAcctObjBalanceItem *TAcctObjBalance::UpdateBalance(int acctID, int objID, TDateTime date, Currency amount)
{
    const bool dueToday = DateTimeToDate(date) <= m_today;
    return Move(acctID, objID, {amount, dueToday ? amount : Currency(), Currency()});
}

void TAcctObjBalance::ApplyMoves(const std::vector<TBalanceMove> &moves)
{
    std::map<Key, Delta> deltas;
    for (const TBalanceMove &move : moves) {
        if (move.AcctID <= 0)
            continue;
        Delta &delta = deltas[{move.AcctID, move.ObjID}];
        delta.total += move.Amount;
        if (move.Date <= m_today)
            delta.today += move.Amount;
        delta.cost += move.Cost;
    }
    for (const auto &[key, delta] : deltas)
        Move(key.first, key.second, delta);
}

bool TAcctObjBalance::DeleteItem(int acctID, int objID)
{
    DropFooters(acctID);
    return CachesLive() && m_items.erase({acctID, objID}) > 0;
}

void TAcctObjBalance::Clear()
{
    m_items.clear();
    TakeFooters(nullptr);
}

int TAcctObjBalance::Count()
{
    FollowClock();
    return int(m_items.size());
}

void TAcctObjBalance::CopyItemsTo(std::vector<std::pair<QString, TAcctObjBalanceItem *>> &list)
{
    FollowClock();
    for (auto &[key, item] : m_items)
        list.emplace_back(MakeKey(key.first, key.second), &item);
}

std::vector<const TAcctObjBalanceItem *> TAcctObjBalance::AcctItems(int acctID)
{
    FollowClock();
    std::vector<const TAcctObjBalanceItem *> items;
    for (auto it = m_items.lower_bound({acctID, INT_MIN}); it != m_items.end() && it->first.first == acctID; ++it)
        items.push_back(&it->second);
    return items;
}

double TAcctObjBalance::GetAcctValue(int acctID, bool allDates)
{
    FollowClock();
    double value = 0;
    for (auto it = m_items.lower_bound({acctID, INT_MIN}); it != m_items.end() && it->first.first == acctID; ++it) {
        TAcctObjBalanceItem &item = it->second;
        if (item.CurrType == 0)
            item.CurrType = AcctLookup().GetCurrTypeByID(acctID);
        const Currency quantity = allDates ? item.Total : item.TodaySum;
        value += PriceLookup().GetPrice(item.ObjID, item.CurrType) * quantity.toDouble();
    }
    return value;
}

double TAcctObjBalance::ConvertToCurrency(int acctID, int currID, double amount)
{
    if (amount == 0)
        return 0;
    FollowClock();
    int currType = 0;
    for (auto it = m_items.lower_bound({acctID, INT_MIN});
         currType == 0 && it != m_items.end() && it->first.first == acctID; ++it)
        currType = it->second.CurrType;
    if (currType == 0)
        currType = AcctLookup().GetCurrTypeByID(acctID);
    return currType == 0 ? amount : amount * PriceLookup().GetPrice(currType, currID);
}

void TAcctObjBalance::RenameObject(int objID, const QString &name)
{
    if (!CachesLive())
        return;
    for (auto &[key, item] : m_items)
        if (key.second == objID)
            item.SetObjName(name);
}

QString TAcctObjBalance::GetHeldObjectIDs(const QStringList &acctIDs)
{
    if (acctIDs.isEmpty())
        return QStringLiteral("-1");
    FollowClock();
    std::set<int> accounts;
    for (const QString &text : acctIDs) {
        bool ok = false;
        const int id = text.trimmed().toInt(&ok);
        if (ok)
            accounts.insert(id);
    }
    QString held = QStringLiteral("-2,");
    std::set<int> listed;
    for (const auto &[key, item] : m_items)
        if (accounts.count(key.first) && listed.insert(key.second).second)
            held += QString::number(key.second) + QLatin1Char(',');
    return held + QStringLiteral("-1");
}

// ---- The process-wide cache ----

namespace {

void callWhenReady(QPointer<QObject> receiver, std::function<void()> call)
{
    if (receiver)
        QMetaObject::invokeMethod(
            receiver.data(), [receiver, call = std::move(call), book = closings] {
                if (receiver && book == closings)
                    call();
            },
            Qt::QueuedConnection);
}

// The opening's build waited for and put in place: its items, or (when its read failed) a rebuild
// from the book's own connection. The calls waiting for the cache follow from the event loop.
void installOpening()
{
    if (!opening)
        return;
    std::optional<TBalanceItems> items = opening->Finish();
    const QDate today = opening->Today();
    std::unique_ptr<TBalanceBuild> build = std::move(opening);
    if (items) {
        cache->TakeItems(std::move(*items), today);
        cache->TakeFooters(build->Footers());
    } else {
        cache->LoadFromQuery();
    }
    // A build still reading the footers stays until they are read.
    if (!build->FootersEnded())
        footing = std::move(build);
    for (const auto &[objID, name] : std::exchange(namesMeanwhile, {}))
        cache->RenameObject(objID, name);
    for (auto &[receiver, call] : std::exchange(readyCalls, {}))
        callWhenReady(receiver, std::move(call));
}

// The build's end, told from its thread: the cache goes in place at the next turn of the event loop.
void openingEnded()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] {
                if (opening && opening->Ended())
                    installOpening();
            },
            Qt::QueuedConnection);
}

// The end of the footers' read, told from the build's thread: the build goes at the next turn.
void footersEnded()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] {
                if (footing && footing->FootersEnded())
                    footing.reset();
            },
            Qt::QueuedConnection);
}

// The range of dates the opening's build reads the registers' footer sums over: the whole one.
TDateRange wholeRange()
{
    return {AllBeginDate(), AllEndDate()};
}

// The count of commits a book file in the rollback journal's format holds in its header; none for a
// book written ahead of its file (a write-ahead log), whose header does not count every commit.
std::optional<quint32> committedCount(const QString &bookFile)
{
    if (QFileInfo::exists(bookFile + QStringLiteral("-wal")))
        return std::nullopt;
    QFile file(bookFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray header = file.read(28);
    if (header.size() < 28 || header[18] != 1 || header[19] != 1)
        return std::nullopt;
    const auto byte = [&header](int at) { return quint32(quint8(header[at])); };
    return byte(24) << 24 | byte(25) << 16 | byte(26) << 8 | byte(27);
}

// The build begun ahead when it reads the book the shared connection has open, as it is now: nothing
// committed since it began and the same day counted up to.
std::unique_ptr<TBalanceBuild> takePrepared(const TDBConnect &shared)
{
    std::unique_ptr<TBalanceBuild> build = std::move(prepared);
    const bool same = build && build->Today() == Clock::today() && preparedCommits
        && QFileInfo(preparedFile) == QFileInfo(shared.GetDBFile()) && committedCount(preparedFile) == preparedCommits;
    preparedFile.clear();
    preparedCommits.reset();
    return same ? std::move(build) : nullptr;
}

// Starts the background build of the process-wide cache from the book as it is now (or builds it at
// once when that read cannot begin); the cache object stays, so that its users keep their pointer.
void startBuild(TDBConnect &shared)
{
    opening = std::make_unique<TBalanceBuild>();
    // Read before the build takes its view of the book: a commit of another connection in between is
    // in the build and moves the version too, which only makes one build more.
    builtFrom = shared.DataVersion();
    if (!opening->Start(shared.GetDBFile(), cache->BuildSQL, Clock::today(), openingEnded, wholeRange(), footersEnded)) {
        opening.reset();
        cache->LoadFromQuery();
    }
}

} // namespace

TAcctObjBalance *AcctObjBalance()
{
    FollowOtherConnections();
    installOpening();
    return cache.get();
}

bool AcctObjBalanceReady()
{
    FollowOtherConnections();
    if (opening && opening->Ended())
        installOpening();
    return !opening;
}

void RenameAcctObjBalanceObject(int objID, const QString &name)
{
    if (!AcctObjBalanceReady())
        namesMeanwhile.emplace_back(objID, name);
    else if (cache)
        cache->RenameObject(objID, name);
}

void WhenAcctObjBalanceReady(QObject *receiver, std::function<void()> call)
{
    if (AcctObjBalanceReady())
        callWhenReady(receiver, std::move(call));
    else
        readyCalls.emplace_back(receiver, std::move(call));
}

void LoadAcctObjBalance()
{
    installOpening();
    if (!cache)
        cache = std::make_unique<TAcctObjBalance>();
    cache->LoadFromQuery();
}

void StartLoadingAcctObjBalance()
{
    installOpening();
    TDBConnect *shared = SharedConnection();
    // Inside a write scope the book holds lines that may yet be rolled back; without an event loop
    // nobody would put the build in place before its first user: the cache is built at once then.
    if (!shared || shared->InWriteScope() || !QCoreApplication::instance()) {
        LoadAcctObjBalance();
        return;
    }
    cache = std::make_unique<TAcctObjBalance>();
    // Read before the commit count is compared: a commit after the comparison moves the version.
    const quint64 version = shared->DataVersion();
    if (std::unique_ptr<TBalanceBuild> build = takePrepared(*shared)) {
        opening = std::move(build);
        builtFrom = version;
        return;
    }
    startBuild(*shared);
}

void PrepareAcctObjBalance(const QString &bookFile)
{
    EndAcctObjBalancePreparation();
    if (!QCoreApplication::instance())
        return;
    auto build = std::make_unique<TBalanceBuild>();
    if (!build->Start(bookFile, QLatin1String(BuildStatement), Clock::today(), openingEnded, wholeRange(), footersEnded))
        return;
    // The build holds its read lock from its start: no commit comes between it and this count.
    preparedCommits = committedCount(bookFile);
    if (!preparedCommits)
        return;
    prepared = std::move(build);
    preparedFile = bookFile;
}

bool EndAcctObjBalancePreparation()
{
    preparedFile.clear();
    preparedCommits.reset();
    return std::exchange(prepared, nullptr) != nullptr;
}

bool EndEarlyBalanceReads()
{
    bool ended = EndAcctObjBalancePreparation();
    // The items' read of the opening is waited for; the footers' read is not (a register sums its
    // own when its account's are not read).
    for (TBalanceBuild *build : {opening.get(), footing.get()})
        if (build && !build->FootersEnded()) {
            build->EndFooters();
            ended = true;
        }
    return ended;
}

bool AcctFooterSumsComing(int acctID)
{
    // The accounts are read in the order of their ids: one behind the account read now is not in
    // the book's lines.
    const std::shared_ptr<const TFooterSource> footers = footing && !footing->FootersEnded() ? footing->Footers() : nullptr;
    return footers && footers->Reading() <= acctID && !footers->Holds(acctID);
}

std::optional<TInOutSums> AcctFooterSums(int acctID, int objID, const TDateRange &range)
{
    if (!AcctObjBalanceReady() || !cache || InWriteScope())
        return std::nullopt;
    return cache->FooterSums(acctID, objID, range);
}

bool FollowOtherConnections()
{
    TDBConnect *shared = SharedConnection();
    // Inside a write this connection's own view of the book holds; the next read outside it looks.
    if (!cache || opening || !shared || !shared->GetConnected() || shared->InWriteScope())
        return false;
    const quint64 version = shared->DataVersion();
    if (version == 0 || version == builtFrom)
        return false;
    if (QCoreApplication::instance())
        startBuild(*shared);
    else
        cache->LoadFromQuery(); // without an event loop nobody would put a build in place
    IncChangeCount();
    return true;
}

void FreeAcctObjBalance()
{
    EndAcctObjBalancePreparation();
    opening.reset();
    footing.reset();
    readyCalls.clear();
    namesMeanwhile.clear();
    ++closings;
    cache.reset();
}

void InstallBalanceHooks(TBook &book)
{
    book.SetHook(TBookHook::LoadBalances, StartLoadingAcctObjBalance);
    book.SetHook(TBookHook::FreeBalances, FreeAcctObjBalance);
    book.SetEarlyReadsEnd(EndEarlyBalanceReads);
}

void QueueBalanceMoves(WriteScope &scope, std::vector<TBalanceMove> moves)
{
    if (!AcctObjBalance() || moves.empty())
        return;
    // One move per unit and cache, summed per account, object and day (all a move needs).
    using TDayMoves = std::map<std::tuple<int, int, QDate>, TBalanceMove>;
    thread_local UnitGathering<TDayMoves> pending;
    const quint64 epoch = cache->Epoch();
    TDayMoves &gathered = pending.in(scope, epoch, [epoch](const TDayMoves &unitMoves) {
        TAcctObjBalance *current = AcctObjBalance();
        if (!current || current->Epoch() != epoch)
            return;
        std::vector<TBalanceMove> all;
        all.reserve(unitMoves.size());
        for (const auto &[key, move] : unitMoves)
            all.push_back(move);
        current->ApplyMoves(all);
    });
    for (const TBalanceMove &move : moves) {
        if (move.AcctID <= 0)
            continue; // a counter line moves no account
        const auto [at, added] = gathered.try_emplace({move.AcctID, move.ObjID, move.Date}, move);
        if (!added) {
            at->second.Amount += move.Amount;
            at->second.Cost += move.Cost;
        }
    }
}
