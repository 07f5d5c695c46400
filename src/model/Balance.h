#pragma once
// The balance cache: for every (account, trade object) pair that has statement lines in the live
// store, the quantity over all lines (Total), the quantity dated up to the cache's day (TodaySum)
// and the cost (Cost). One process-wide instance, AcctObjBalance(), serves the open book: built when
// the book opens (in the background, so that the window answers meanwhile; its users wait for the
// build, see AcctObjBalance), freed when it closes, moved by every save and delete of a live
// transaction.
//
// What holds, after every outermost commit: each item equals the sums over the pair's lines in
// TBStatement, exactly (fixed-point sums), as a rebuild from the book would give them:
//   * only pairs of an existing account (lines of account −1 and 0 never count) and an existing
//     trade object, with Total or TodaySum non-zero, have an item; a pair moved back to 0 and 0 is
//     removed;
//   * an insurance account whose policy has no savings value (TBInsure.AsSave 0) keeps nothing;
//   * TodaySum counts the lines dated on or before Today(); the cache follows the clock and is
//     rebuilt at the first read after the day has changed.
// Saves of other connections (another program writing the book) are not moved into it: the cache is
// built again once the book's data version shows them (FollowOtherConnections).
// The moves of a save are queued in its write scope and applied on the outermost commit; a rollback
// drops them. A rebuild asked for inside a write scope waits for the commit too, and a rebuild
// voids the moves of the same commit that have not run yet (it has read them from the book).

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "store/BaseObject.h"
#include "store/Currency.h"
#include "store/DateTime.h"

class TBook;
class WriteScope;

struct TAcctObjBalanceItem {
    Currency Total;           // all lines of the pair
    Currency TodaySum;        // the lines dated up to the cache's day
    Currency Cost;            // Cost of all lines; the cost recomputation sets it as well
    bool KeepsBalance = true; // false for an insurance policy without savings value
    QString AcctName;
    int AcctID = 0;
    int ObjID = 0;
    QString CurrName;         // the account currency's name
    int CurrType = 0;         // the account's currency; 0 until known
    QString ObjName;          // empty until GetObjName fetched it or RenameObject set it

    // The object's display name, fetched once when still empty.
    const QString &GetObjName();
    void SetObjName(const QString &name) { ObjName = name; }
};

// The items of a cache by (account, trade object).
using TBalanceItems = std::map<std::pair<int, int>, TAcctObjBalanceItem>;

// One statement line's move of a pair: +line to add it, −line to take it back.
struct TBalanceMove {
    int AcctID = 0;
    int ObjID = 0;
    QDate Date;
    Currency Amount;
    Currency Cost;
};

// The footer sums of a register: its rows' amounts (each transaction's lines of the account in the
// register's trade object added up) in, at 0 or above, and out, the negative ones as a positive sum.
struct TInOutSums {
    Currency In;
    Currency Out;
    // One row's amount (raw) added where its sign puts it.
    void Add(qint64 amount) { (amount >= 0 ? In : Out) += Currency::fromRaw(amount >= 0 ? amount : -amount); }
};

// A range of dates, both included: the dates a register shows, which its footer sums are read over.
struct TDateRange {
    QDate Begin;
    QDate End;
    bool operator==(const TDateRange &) const = default;
};

// The footer sums of whole accounts over one range of dates, as a build reads them on its thread:
// an account's sums (by trade object) are in once all its lines are read, and then never change.
class TFooterSource
{
public:
    using TAccountSums = std::map<int, TInOutSums>;
    explicit TFooterSource(const TDateRange &range) : m_range(range) {}
    const TDateRange &Range() const { return m_range; }
    void Put(int acctID, TAccountSums sums);
    // The account's sums in the object ({0, 0} for an object without lines); none while the account
    // is not read.
    std::optional<TInOutSums> Sums(int acctID, int objID) const;
    // Whether the account's lines are read.
    bool Holds(int acctID) const;
    // The account whose lines are being read now; 0 for none.
    int Reading() const { return m_reading; }
    void SetReading(int acctID) { m_reading = acctID; }

private:
    const TDateRange m_range;
    std::atomic<int> m_reading{0};
    mutable std::mutex m_mutex;
    std::map<int, TAccountSums> m_accounts;
};

class TAcctObjBalance
{
public:
    // Why saves are refused while the process-wide cache cannot be built from the book (its lines
    // cannot be read): balances moved from nothing would be wrong in the book's own figures.
    static constexpr const char16_t *BalancesUnreadable =
        u"账簿文件已经损坏，账户余额无法计算，修改不能保存。请使用菜单[账簿文件]下的[账薄恢复]功能从备份恢复此账簿！";

    // A cache of the open book that follows the clock's day; or, with a valid date, one that counts
    // the lines up to that fixed day (an account's balance at a date).
    explicit TAcctObjBalance(const QDate &asOf = QDate());
    TAcctObjBalance(const TAcctObjBalance &) = delete;
    TAcctObjBalance &operator=(const TAcctObjBalance &) = delete;

    // "%10d%10d": both ids right-aligned in ten characters.
    static QString MakeKey(int acctID, int objID);

    // Rebuilds the cache from an open query with the build statement's columns, or, without one,
    // from the build statement (BuildSQL with Today() bound). A query lacking the account id, the
    // object id or the total column (or the account-name column when its name is set) leaves the
    // cache empty; so does a build statement that fails.
    void LoadFromQuery(TBaseQuery *query = nullptr);

    TAcctObjBalanceItem *FindItem(int acctID, int objID);
    // The item, added (with its account's KeepsBalance) when absent; the caller fills it.
    TAcctObjBalanceItem *GetOrAddItem(int acctID, int objID);
    // Moves a pair by one line dated Date; the item, or none when the pair ends at 0 and 0 (or is no
    // pair of an existing account and object).
    TAcctObjBalanceItem *UpdateBalance(int acctID, int objID, TDateTime date, Currency amount);
    // The moves of one save or delete, summed per pair before they are applied.
    void ApplyMoves(const std::vector<TBalanceMove> &moves);
    bool DeleteItem(int acctID, int objID);
    void Clear();

    int Count();
    // Appends every key with its item, in key order; the items stay owned by the cache.
    void CopyItemsTo(std::vector<std::pair<QString, TAcctObjBalanceItem *>> &list);
    // The items of one account, in object order; they stay owned by the cache.
    std::vector<const TAcctObjBalanceItem *> AcctItems(int acctID);
    // The account's value in its own currency: Σ price × (Total, or TodaySum without AllDates).
    double GetAcctValue(int acctID, bool allDates);
    // An amount in the account's currency converted into another currency.
    double ConvertToCurrency(int acctID, int currID, double amount);
    // Sets the object name of every item of the object.
    void RenameObject(int objID, const QString &name);
    // "-2," then each distinct object the given accounts hold followed by ",", in key order, then
    // "-1"; just "-1" for no accounts. Texts that are no integer are skipped.
    QString GetHeldObjectIDs(const QStringList &acctIDs);

    // The day TodaySum counts up to.
    QDate Today() const { return m_today; }

    // The names of the columns LoadFromQuery reads.
    QString AcctIDField = QStringLiteral("acctid");
    QString KeyObjIDField = QStringLiteral("transobjectid");
    QString ObjIDField = QStringLiteral("transobjectid");
    QString ObjNameField = QStringLiteral("transname");
    QString TodaySumField = QStringLiteral("CurrenctSum");
    QString TotalField = QStringLiteral("LastSum");
    QString AcctNameField = QStringLiteral("name");
    QString CurrTypeField = QStringLiteral("currtype");
    QString CurrNameField = QStringLiteral("currname");
    // The build statement; its one parameter is the day TodaySum counts up to.
    QString BuildSQL;

    // A register's footer sums of the account in the object over the range: the ones the opening's
    // build read with the items, while no change of the cache has touched the account since and the
    // range is the one they were read over; none otherwise (the register reads its own).
    std::optional<TInOutSums> FooterSums(int acctID, int objID, const TDateRange &range);
    // Takes the footer sums the build of the items in place reads.
    void TakeFooters(std::shared_ptr<const TFooterSource> footers);

    // Identifies the last rebuild; moves queued before it are not applied after it.
    quint64 Epoch() const { return m_epoch; }
    // Takes the items a build read from the book as a rebuild would, counting up to Today: a rebuild.
    void TakeItems(TBalanceItems items, const QDate &today);

private:
    using Key = std::pair<int, int>;
    struct Delta {
        Currency total;
        Currency today;
        Currency cost;
    };

    void Rebuild(TBaseQuery *query);
    // Opens the build statement on the cache's query, reading the lines without their index when
    // the statement through it fails; false when neither can be read.
    bool ReadBuildStatement();
    bool HasColumns(TBaseQuery &query) const;
    void ReadRow(TBaseQuery &query);
    void FollowClock();
    TAcctObjBalanceItem *Move(int acctID, int objID, const Delta &delta);
    TAcctObjBalanceItem *AddKnownPair(int acctID, int objID);
    static bool CachesLive();
    // An account changed in the cache: its footer sums from the build are no longer the book's.
    void DropFooters(int acctID);

    TBalanceItems m_items;
    std::shared_ptr<const TFooterSource> m_footers;
    std::set<int> m_footersDropped;
    TLbQuery m_query;
    QDate m_asOf;
    QDate m_today;
    quint64 m_epoch = 0;
};

// The process-wide cache; none while no book is open. While the opening's build still runs, this
// waits for its end: no user ever reads a cache half built, nor moves one.
TAcctObjBalance *AcctObjBalance();
// Whether the process-wide cache can be read without waiting (no build of the opening still runs).
bool AcctObjBalanceReady();
// A new display name of a trade object for the cache's items: at once, or, while the opening's build
// still runs, once that build is in place; nothing waits for the build.
void RenameAcctObjBalanceObject(int objID, const QString &name);
// Calls back on the receiver's thread, from its event loop, once no build of the opening runs (at the
// next turn of the loop when none does now); never after the receiver is gone or the cache freed.
void WhenAcctObjBalanceReady(QObject *receiver, std::function<void()> call);
// Creates the cache when missing and rebuilds it from the book.
void LoadAcctObjBalance();
// The opening's build: the cache is built from the open book in the background, on a read
// connection of its own, holding the book as it is now (or at once, as LoadAcctObjBalance, when that
// read cannot begin).
void StartLoadingAcctObjBalance();
// The build of a book's cache begun before the book opens (at the program's start, for the book it
// will open), in the background on a read connection of its own; the opening of that book takes it
// over when nothing was written to the book since it began, and else builds its own.
void PrepareAcctObjBalance(const QString &bookFile);
// Ends a build begun ahead that still reads (a write of the book's own connection never waits for
// it); true when one did.
bool EndAcctObjBalancePreparation();
// Ends the reads the opening left running (a build begun ahead, the footer sums of the opening's
// build) that hold the book against a commit of its own connection; true when one did.
bool EndEarlyBalanceReads();
// The footer sums of a register of the open book (TAcctObjBalance::FooterSums), when the cache is
// ready and holds what the book holds: none inside a write scope, or while the cache is not live.
std::optional<TInOutSums> AcctFooterSums(int acctID, int objID, const TDateRange &range);
// Whether the opening's build is reading the footer sums of the account now: they come in a moment.
bool AcctFooterSumsComing(int acctID);
// When the book's data version has moved since the cache was built (another connection, of this
// program or another, committed a change to the book), the cache is built again in the background,
// as at the opening, and the change counter moves so that the pages refresh; true then. Every reader
// of the cache (AcctObjBalance, AcctObjBalanceReady) looks first, so that no balance is shown from a
// cache the book has left behind. Nothing happens inside a write scope.
bool FollowOtherConnections();
void FreeAcctObjBalance();
// The book's opening builds the cache (in the background), its closing frees it.
void InstallBalanceHooks(TBook &book);

// Queues the moves of a save or delete on the process-wide cache for the scope's outermost commit.
void QueueBalanceMoves(WriteScope &scope, std::vector<TBalanceMove> moves);
