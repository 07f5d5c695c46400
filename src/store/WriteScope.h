#pragma once
// A write to the book, as one unit: every business write opens a WriteScope first and leaves it by
// commit() or by destruction, which rolls it back.
//
// Scopes nest (a transaction save runs account and line saves): the outermost level is a
// transaction that takes the book for writing at once (BEGIN IMMEDIATE); an inner level opens no
// savepoint (a failure anywhere rolls the whole unit back), and only the outermost commit makes the
// writes durable. What the writes imply for memory (cache moves, the
// data-change counter) is queued with onCommit() and run when the outermost scope commits, in the
// order queued; a rollback drops it.
//
// Failure dooms the whole unit: a statement that fails on the scope's connection (TBaseQuery marks the
// innermost scope failed), fail(), or a nested scope left without commit rolls back everything since
// the outermost scope began. From then on commit() answers false at every level, and no queued move
// runs. A caller that wants to keep earlier work after a failure commits it in a scope of its own.
//
// The outermost commit answers true only when the data is committed; when the engine refuses it
// (the book busy in another program past the connection's wait), the whole unit is rolled back
// with a plain ROLLBACK. An outermost scope fails at once on a connection that is still inside a
// transaction. An outermost commit that changed LargeWriteRows rows or more has the book's
// statistics brought up to date (TDBConnect::Optimize).

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TDBConnect;

class WriteScope
{
public:
    WriteScope();                                // on the shared connection
    explicit WriteScope(TDBConnect *connection); // none: a scope that has failed already
    ~WriteScope();                               // rolls back unless committed
    WriteScope(const WriteScope &) = delete;
    WriteScope &operator=(const WriteScope &) = delete;

    // Ends this level. The outermost level commits and then runs the queued moves. False when the
    // unit is doomed (then everything is rolled back) or the commit itself fails.
    bool commit();

    // Queues a move of the in-memory state for the outermost commit.
    void onCommit(std::function<void()> move);
    // The unit this level belongs to: every outermost level begins a new one, never used before.
    // A caller that queues a move per write can queue one per unit and gather into it what the
    // unit's later writes add (a long unit then keeps no state per write).
    unsigned long long unit() const { return m_unit; }

    // Dooms the unit (see above).
    void fail();
    bool failed() const;

private:
    bool exec(const char *sql) const;
    bool insideTransaction() const;
    bool release();
    void rollbackLevel();
    void leave();

    TDBConnect *m_connection;
    WriteScope *m_parent;
    WriteScope *m_outermost;
    int m_depth;
    unsigned long long m_unit;
    bool m_savepointOpen = false;
    bool m_finished = false;
    bool m_doomed = false;                      // kept in the outermost level
    long long m_changesAtBegin = 0;             // the connection's changed rows before the outermost level
    std::vector<std::function<void()>> m_moves; // kept in the outermost level
};

// One move for all the writes of a unit (a count of changes, balance moves summed per account and
// day): the first write of a unit makes the state and queues the move with it for the outermost
// commit; the unit's later writes add into that state, so that a unit of many writes keeps one move
// and no state per write. A new key (a cache rebuilt meanwhile) begins a new state with a move of its
// own. Each kind of move keeps one, thread_local.
template <class State>
class UnitGathering
{
public:
    // The state the scope's unit gathers into; apply(state) is queued when it is made.
    template <class Apply>
    State &in(WriteScope &scope, unsigned long long key, Apply apply)
    {
        if (!m_state || m_unit != scope.unit() || m_key != key) {
            m_unit = scope.unit();
            m_key = key;
            m_state = std::make_shared<State>();
            scope.onCommit([state = m_state, apply = std::move(apply)] { apply(*state); });
        }
        return *m_state;
    }

private:
    unsigned long long m_unit = 0;
    unsigned long long m_key = 0;
    std::shared_ptr<State> m_state;
};

// Why the last write of the connection failed, when the cause lies outside the input: the in-use
// text when another program held the book past the wait, "文件“<book>”无法写入：磁盘空间已满" when the
// disk had no room, the read-only text naming the file when the book had been made read-only, the
// file's deletion or replacement by another program when the write found it so, the engine's words
// when the book's own structure refused it (a trigger that aborts the write, a view in a table's
// place); empty otherwise.
QString SaveFailureCause(const TDBConnect *connection);
// The box text for a save that failed: its cause (SaveFailureCause), else "保存失败".
QString SaveFailedText(const TDBConnect *connection);
