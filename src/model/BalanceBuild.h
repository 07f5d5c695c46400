#pragma once
// The balance cache's build at a book's opening, off the window's thread: the sums of every pair
// read by the cache's build statement on a read connection of its own, in a thread of its own.
//
// The read begins on the thread that starts the build: Start returns holding the book's read lock,
// so the items are the book exactly as committed at that moment, and no commit of any connection
// lands before the build has read everything. The owner makes every later change of the cache wait
// for the build's end (it installs the items first); a commit meanwhile waits for the read lock, as
// it waits for the opening's snapshot copy.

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
    // background; ended runs on the build's thread once it has read everything (or failed). False,
    // with nothing running, when the read could not begin (the book held by another program, say).
    bool Start(const QString &bookFile, const QString &statement, const QDate &today, std::function<void()> ended);
    // Whether the build has ended (for any thread: it does not wait).
    bool Ended() const { return m_ended; }
    // Waits for the end (beginning a read still kept back) and gives the items read; none when the
    // read failed.
    std::optional<TBalanceItems> Finish();
    // The day TodaySum counts up to.
    QDate Today() const { return m_today; }

private:
    // Begins the read on the build's own thread, once.
    void Begin();
    void Read();
    void Close();

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QDate m_today;
    std::function<void()> m_whenEnded;
    std::thread m_worker;
    std::atomic<bool> m_ended{false};
    bool m_ok = false;
    TBalanceItems m_items;
    // What begin finds the build by, until the read has begun or the build is gone.
    std::shared_ptr<TBalanceBuild *> m_self;
};

// Begins a started build's read, handed begin (which runs the read on the build's own thread). The
// program's runner calls it at once; a test may keep it and call it later, to look at a book whose
// balances are still being summed: the build then holds its read lock meanwhile, and begins anyway
// once someone waits for its end. A call of begin after that, or once the build is gone, does
// nothing. Runner and begin run on the thread that starts the build.
using TBalanceBuildRunner = std::function<void(std::function<void()> begin)>;
// Empty: the program's runner.
void SetBalanceBuildRunner(TBalanceBuildRunner runner);
