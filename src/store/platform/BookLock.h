#pragma once
// Who has a book open. Every program with a book open holds a shared lock (flock) on the hidden file
// ".<book file name>-lock" beside it for as long as the book is open; a program about to replace the book file
// (compaction, restore, upgrade) takes that lock exclusively, which succeeds only while no other
// program has the book open. The lock file goes with its last holder; a lock dies with its process,
// so a program that was killed holds nothing.
//
// The locks are kept in a separate file because closing any descriptor of the book itself would drop
// the engine's own locks of this process on it.

#include <QString>

class TBookLock
{
public:
    static QString LockFileName(const QString &book);

    // Takes this program's shared lock on a book (counted: every Share is matched by an Unshare).
    // False when no lock file can be made (a read-only folder) or another program is replacing the
    // book past the wait.
    static bool Share(const QString &book);
    static void Unshare(const QString &book);

    // Whether another program has the book open now.
    static bool OthersHold(const QString &book);
    // Whether another program has the book open now, also one that takes no lock of this kind (a
    // plain database tool): any open file of another process on it. Programs of other users, whose
    // open files cannot be seen, are not counted (the book is the user's alone).
    static bool OpenElsewhere(const QString &book);
};

// The book for this program alone while the object lives: the open-book lock held exclusively.
// Held() is false when another program has the book open.
class TBookSoleUse
{
public:
    explicit TBookSoleUse(const QString &book);
    ~TBookSoleUse();
    TBookSoleUse(const TBookSoleUse &) = delete;
    TBookSoleUse &operator=(const TBookSoleUse &) = delete;
    bool Held() const { return m_held; }

private:
    QString m_book;
    int m_fd = -1;         // a descriptor of its own when this program held no shared lock
    bool m_upgraded = false; // this program's shared lock made exclusive
    bool m_held = false;
};
