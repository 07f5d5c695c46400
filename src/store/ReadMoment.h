#pragma once
// One moment of the book for a series of reads: a read transaction on a connection from the
// scope's first read to its end, so that every read in it sees the book as one commit left it and
// no commit of another program comes between them (it waits for the scope's end). Nothing is done
// on a connection already inside a transaction (a write scope's reads are of one moment already).
// No write may run inside the scope.

class TDBConnect;
struct sqlite3;

class TReadMoment
{
public:
    TReadMoment(); // on the shared connection
    explicit TReadMoment(TDBConnect *connection);
    ~TReadMoment();
    TReadMoment(const TReadMoment &) = delete;
    TReadMoment &operator=(const TReadMoment &) = delete;

private:
    sqlite3 *m_db = nullptr;
};
