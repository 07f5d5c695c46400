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
    // Waits for the end and gives the items read; none when the read failed or was cancelled.
    std::optional<TBalanceItems> Finish();
    // The day TodaySum counts up to.
    QDate Today() const { return m_today; }
    // While held, every build waits before its read (it keeps its read lock) until the builds are let
    // go, or until someone waits for its end: the state of a book whose balances are still being
    // summed, kept for as long as a test looks at it.
    static void HoldBuilds(bool hold);

private:
    void Read();
    void Close();
    // The build no longer waits for the hold; with cancel it reads nothing.
    void LetGo(bool cancel);

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QDate m_today;
    std::function<void()> m_whenEnded;
    std::thread m_worker;
    std::atomic<bool> m_ended{false};
    // Guarded by the hold's mutex.
    bool m_letGo = false;
    bool m_cancelled = false;
    bool m_ok = false;
    TBalanceItems m_items;
};
