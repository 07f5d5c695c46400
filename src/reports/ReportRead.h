#pragma once
// A report's statements read off the window's thread: row by row, on a read-only connection of its
// own to the book file, in a thread of its own, so that the window answers while a large range is
// read (and sorted). The rows are handed to the reader's function on that thread; the owner looks at
// Ended from the window's thread and takes the rows once it is true.

#include <QString>
#include <atomic>
#include <functional>
#include <thread>

#include "model/Statistic.h"
#include "store/BaseQuery.h"
#include "store/RowSet.h"

struct sqlite3;

class TReportRead
{
public:
    static constexpr int MaxColumns = 16;
    // Called on the read's thread for each row: the first Columns columns as integers.
    using RowReader = std::function<void(const qint64 *values)>;

    // Starts the read of Sql with Params on Book (the book file).
    TReportRead(const QString &book, const QString &sql, const SqlParams &params, int columns, RowReader row);
    // Starts the reads of Statements on Book, one after the other, each row handed over whole with
    // the number of its statement (from 0). Then, when given, runs on the read's thread once every
    // row is read (the reader's own arranging of what it read), before the read ends.
    TReportRead(const QString &book, const std::vector<TSqlStatement> &statements, TStatementRows row,
                std::function<void()> then = {});
    // Stops a read still running and waits for its thread.
    ~TReportRead();
    TReportRead(const TReportRead &) = delete;
    TReportRead &operator=(const TReportRead &) = delete;

    // Stops the read at its next step (a statement still sorting stops too); it then ends as failed.
    void Abort();
    // Whether the read has ended, for any thread; once true, the rows are all handed over and
    // Succeeded and Error hold.
    bool Ended() const { return m_ended; }
    bool Succeeded() const { return m_ended && m_error.isEmpty(); }
    bool Aborted() const { return m_aborted; }
    // The engine's message of a failed read ("账簿正在被其他程序使用，请稍后再试！" when another program held
    // the book for longer than a save waits for it).
    QString Error() const { return m_ended ? m_error : QString(); }
    // Waits for the end with the window's events answered meanwhile. A read that takes longer than
    // a moment shows the progress pop-up with Text, which then takes the program's input (nothing
    // else starts meanwhile); Esc on it stops the read. Whether the read succeeded.
    bool WaitShowingProgress(const QString &text);

    // How long a read runs before the pop-up shows.
    static constexpr int MomentMs = 150;

private:
    // Opens the connection and starts the thread.
    void Start(const QString &book, std::vector<TSqlStatement> statements, std::function<void()> then);
    void Read(const std::vector<TSqlStatement> &statements, const std::function<void()> &then);
    // Whether the statement read to its end.
    bool ReadStatement(int number, const TSqlStatement &statement);
    static int OnBusy(void *self, int count);

    TStatementRows m_row;
    sqlite3 *m_db = nullptr;
    std::atomic<bool> m_ended{false}, m_aborted{false};
    QString m_error;
    std::thread m_worker;
};

// The reads of a report page's statistics (TStatistic::Reader), each off the window's thread as
// TReportRead reads, with its pop-up "准备报表数据...", and how the last one ended.
class TReportReads
{
public:
    TLineReader Reader();
    void Forget() { m_failed = false; m_error.clear(); }
    // The last read ended without its rows: stopped by the user (Error empty), or failed.
    bool Failed() const { return m_failed; }
    const QString &Error() const { return m_error; }

private:
    bool m_failed = false;
    QString m_error;
};
