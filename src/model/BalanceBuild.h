#pragma once
// The balance cache's build at a book's opening, off the window's thread: the sums of every pair
// read by the cache's build statement on a read connection of its own, in a thread of its own; and
// beside it, on a second read connection and thread, the footer sums of the registers over one range
// of dates (see TAcctObjBalance::FooterSums), account by account.
//
// The read begins on the thread that starts the build: Start returns holding the book's read lock,
// so the items are the book exactly as committed at that moment, and no commit of any connection
// lands before the build has read everything. The owner makes every later change of the cache wait
// for the build's end (it installs the items first); a commit meanwhile waits for the read lock, as
// it waits for the opening's snapshot copy. The footers' read takes its lock while the items' read
// holds the book, so that both read the same moment (only a book in the rollback journal's format
// holds it so: a book written ahead of its file has no footers read). It may go on after the items
// are handed over, holding the book: a commit of the book's own connection ends it (EndFooters),
// the accounts read by then keeping theirs.

#include <QDate>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "model/Balance.h"

struct sqlite3;
struct sqlite3_stmt;

class TBalanceBuild
{
public:
    TBalanceBuild() = default;
    ~TBalanceBuild();
    TBalanceBuild(const TBalanceBuild &) = delete;
    TBalanceBuild &operator=(const TBalanceBuild &) = delete;

    // Takes the read lock of the book file and starts the build statement with today bound, in the
    // background; ended runs on the build's thread once it has read everything (or failed). Given a
    // range of dates, the footer sums over it are read beside, footersEnded running on their thread
    // once they are (or their read failed or stopped). False, with nothing running, when the read
    // could not begin (the book held by another program, say).
    bool Start(const QString &bookFile, const QString &statement, const QDate &today, std::function<void()> ended,
               std::optional<TDateRange> footers = std::nullopt, std::function<void()> footersEnded = {});
    // Whether the build has ended (for any thread: it does not wait).
    bool Ended() const { return m_ended; }
    // Waits for the end (beginning a read still kept back) and gives the items read; none when the
    // read failed.
    std::optional<TBalanceItems> Finish();
    // The day TodaySum counts up to.
    QDate Today() const { return m_today; }
    // The footer sums read so far, and those read on; none when no footers are read.
    std::shared_ptr<const TFooterSource> Footers() const { return m_footers; }
    // Whether the footers' read has ended (for any thread), or none was begun.
    bool FootersEnded() const { return m_footersEnded; }
    // Stops the footers' read, if it still runs, and lets its read lock go.
    void EndFooters();

private:
    // Begin the reads on the build's own threads, each once.
    void Begin();
    void BeginFooters();
    void Read();
    void Close();
    // Takes the footers' read lock and prepares their statement; false, with nothing open, when
    // they cannot be read in the items' moment.
    bool OpenFooters(const QString &bookFile, const TDateRange &range);
    void ReadFooters();
    void CloseFooters();

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QDate m_today;
    std::function<void()> m_whenEnded;
    std::thread m_worker;
    std::atomic<bool> m_ended{false};
    bool m_ok = false;
    TBalanceItems m_items;
    sqlite3 *m_footerDb = nullptr;
    sqlite3_stmt *m_footerLines = nullptr;
    std::shared_ptr<TFooterSource> m_footers;
    std::function<void()> m_whenFootersEnded;
    std::thread m_footerWorker;
    std::atomic<bool> m_footersEnded{true};
    std::atomic<bool> m_stopFooters{false};
    std::shared_ptr<TBalanceBuild *> m_footerSelf;
    // What begin finds the build by, until the read has begun or the build is gone.
    std::shared_ptr<TBalanceBuild *> m_self;
};

// Begins a started build's read, handed begin (which runs the read on the build's own thread; the
// footers' read begins with it). The program's runner calls it at once; a test may keep it and call
// it later, to look at a book whose balances are still being summed: the build then holds its read
// lock meanwhile, and begins anyway once someone waits for its end. A call of begin after that, or
// once the build is gone, does nothing. Runner and begin run on the thread that starts the build.
using TBalanceBuildRunner = std::function<void(std::function<void()> begin)>;
// Empty: the program's runner.
void SetBalanceBuildRunner(TBalanceBuildRunner runner);
// The same for the footers' read alone, which then no longer begins with the items' read: a test
// may keep it back to look at a book whose footers are still being read (the read holding its lock
// meanwhile until it begins, or until EndFooters lets it go).
void SetFooterReadRunner(TBalanceBuildRunner runner);
