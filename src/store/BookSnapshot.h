#pragma once
// The copy of a book as it was when it was opened, beside it ("~$<name>"), from which the next
// start recovers when the program ended without closing the book.
//
// It is taken off the opening's path: a clone sharing the book's blocks where the file system makes
// one, else a consistent copy made in the background through the engine's backup, holding a read
// lock on the book, so that a commit waits for it only while it runs (WaitWhileRunning). The copy
// is written under the name "<snapshot>.~copy" and renamed when complete.
//
// The program that owns a snapshot keeps an exclusive lock (flock) on it for as long as the book is
// open, so another program tells "the book is open elsewhere" (Live) from "a program ended without
// closing it" (Left). Removing it at the close costs only the name: the file's blocks are freed in
// the background.
//
// A snapshot carries the mark of its book (MarkOf, in the database header's user-version field),
// so that only a file this program made for this book counts as the trace of a crash.

#include <QString>
#include <atomic>
#include <functional>
#include <thread>

struct sqlite3;

class TBookSnapshot
{
public:
    enum class TFound { None, Live, Left };

    TBookSnapshot() = default;
    ~TBookSnapshot();
    TBookSnapshot(const TBookSnapshot &) = delete;
    TBookSnapshot &operator=(const TBookSnapshot &) = delete;

    // What is found at a snapshot's name (or its copy's): nothing, a live one of another program,
    // or one left by a program that ended.
    static TFound Inspect(const QString &file);
    static QString CopyName(const QString &snapshot);
    // The mark of a book's snapshots: 32 bits of a digest of the book's full path.
    static quint32 MarkOf(const QString &book);
    // Whether a file left at a snapshot's name is the user's own (a regular file of this user that
    // nobody else may write) and carries the book's mark: only then is it the trace of a crash.
    static bool IsOwnTrace(const QString &snapshot, const QString &book);

    // Starts the snapshot of a book; false (and nothing done) when another program holds one, or
    // when no copy can be begun.
    bool Begin(const QString &book, const QString &snapshot);
    // Waits for a background copy still running; true when there was one.
    bool WaitWhileRunning();
    // Cancels a copy in progress and removes the snapshot (when it is this program's).
    void End();
    bool Owned() const { return m_lockFd >= 0; }
    // Whether a background copy still runs (for other threads: it does not wait).
    bool Running() const { return m_running; }
    // Whether the complete snapshot is under its name.
    bool Complete() const { return m_complete; }

    // A setting of the tests: what runs on the copy's thread before each step of a background copy
    // (a test holds the copy there to see what the program does while it runs).
    static inline std::function<void()> BeforeCopyStep;

private:
    bool CloneUnderReadLock(const QString &book);
    void CopyInBackground(sqlite3 *source);
    bool MarkAndPublish();
    void Discard();

    QString m_book;
    QString m_snapshot;
    QString m_copy;
    int m_lockFd = -1;
    std::thread m_worker;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_complete{false};
};
