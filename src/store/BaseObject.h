#pragma once
// The base of the book's stored objects and list queries, and the data-change counter.
//
// ChangeCount is one process-wide counter: 0 at program start, set to 1 when a book opens, and moved
// on by IncChangeCount after every successful write to the book. Pages, dialogs and caches compare it
// with the value they last saw. Inside a write scope on the shared connection the increment waits for
// the outermost commit and is dropped by a rollback, so the counter only moves for writes that stay.

#include <QString>
#include <cstdint>
#include <memory>

#include "store/BaseQuery.h"
#include "store/ChangeCount.h"


// A query bound to the shared connection.
class TLbQuery : public TBaseQuery
{
public:
    TLbQuery();
};

// A stored entity of the book. Subclasses load their row and its dependent rows, save them (insert
// when ID is 0, else update) and delete them, and answer whether that worked; nothing is shown to
// the user at this level.
class TBaseObject
{
public:
    TBaseObject();
    virtual ~TBaseObject();
    TBaseObject(const TBaseObject &) = delete;
    TBaseObject &operator=(const TBaseObject &) = delete;

    // Reads the row with that key; sets Loaded and ID. Every stored class provides it.
    virtual bool Load(int id) = 0;
    // Writes the object; the base writes nothing and answers true.
    virtual bool Save();
    // Back to the defaults; the base sets ID to 0.
    virtual void Clear();
    // Removes the row and its dependent rows; the base answers false.
    virtual bool Delete();

    TLbQuery &Query() { return *m_query; }

    bool Loaded = false; // the object holds a row read from the book
    int ID = 0;          // the row's key; 0 while not stored

protected:
    // The object's own row: inserted when ID is 0 (ID then holds the new key, read back from the
    // insert itself), updated where KeyColumn = ID otherwise. Runs in a write scope and counts as a
    // change. The new ID is kept at once, because dependent rows need it; when an enclosing scope
    // later rolls back, the caller learns it from its own false answer.
    bool SaveRow(const QString &table, const TColumnValues &values, const QString &keyColumn = QStringLiteral("ID"));
    // Deletes the row where KeyColumn = ID; true when a row was removed (a change is counted then).
    bool DeleteRow(const QString &table, const QString &keyColumn = QStringLiteral("ID"));

private:
    std::unique_ptr<TLbQuery> m_query; // always owned
};

// The base of list and statistics queries: works on a given query (not owned; bound to the shared
// connection here) or on a TLbQuery of its own.
class TBaseListQ
{
public:
    explicit TBaseListQ(TBaseQuery *query = nullptr);
    virtual ~TBaseListQ();
    TBaseListQ(const TBaseListQ &) = delete;
    TBaseListQ &operator=(const TBaseListQ &) = delete;

    TBaseQuery &Query() { return *m_query; }
    bool OwnsQuery() const { return m_owned != nullptr; }

private:
    std::unique_ptr<TLbQuery> m_owned;
    TBaseQuery *m_query;
};
