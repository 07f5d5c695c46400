#pragma once
// The row sets of the account registers: one row per transaction of an account between two dates
// (both included), read from the headers and their summary columns, in date order and, within a
// date, in the order the transactions were entered. Amounts are raw fixed-point values.
//
// Cash register (accounts of kinds 1-4), one currency C of account A. Columns: ID, TransId, XX (the other
// account: AcctNo1 when it is not A and above 0, else 0 when AcctNo2 is A, else AcctNo2), Description,
// TransType, PersonID, FIID, CategoryID, TransDate, Inc and Exp (the side of A in C, by its sign; NULL
// when the transaction moves A in another currency), Iterbala (Inc, or −Exp; 0 for another currency),
// TransName (the kind's name) and CategoryName (the category of an income or expense, else
// "<other account>|<kind>", else the kind's name). These are the columns the register page reads:
// its cells, its row kinds and colours, its running balances and its sort by category. The header's
// raw sides (accounts, objects, sums) stay out, as the page never reads them: a register of 100,000
// rows would hold and fill seven columns for nothing.
//
// Fixed-deposit register (accounts of kind 5). Columns: ID, AcctID (= A), Transdate, TransObjectID (AssetID1),
// Corpus (the principal moved: Sum1 when A is the first account and the second is another one, 0
// when it is A as well, Sum2 when A is the second account), Inc and Decr (Corpus by sign), Interest
// (|Sum2| − |Sum1| when Sum2 is not 0), TransType, AcctNo1, AcctNo2, AssetID1, AssetID2, Sum1, Sum2,
// CategoryID, Description, PersonID, FIID, XX, CAcct (AcctNo1 when it is not A, else AcctNo2),
// TransName and Iterbala (the sum of A's lines of the transaction dated within the two dates).

#include <QDate>
#include <chrono>
#include <unordered_map>

#include "model/Balance.h"
#include "store/BaseObject.h"

// "All records": 1900-01-01 to 2500-01-01.
QDate AllBeginDate();
QDate AllEndDate();

class TTranslList : public TBaseListQ
{
public:
    // On a given query (not owned), or on a query of its own.
    explicit TTranslList(TBaseQuery *query = nullptr) : TBaseListQ(query) {}

    bool OpenCashAcctList(int acctId, int currencyId, const QDate &fromDate, const QDate &toDate);
    bool OpenFixedAcctList(int acctId, const QDate &fromDate, const QDate &toDate);

    // The cash register's last Count rows, in the register's order: the rows a page opens on. The
    // earlier ones are read with ReadEarlierRows, Count at a time, until EarlierRowsLeft is false;
    // the query stands for the whole register (a sort reads it all again, see WholeRowsRead).
    bool OpenLastCashRows(int acctId, int currencyId, const QDate &fromDate, const QDate &toDate, int count);
    // Reads up to Count rows before the query's first row and puts them in front of it; the rows read.
    int ReadEarlierRows(int count);
    bool EarlierRowsLeft() const { return m_earlierLeft; }
    // The query was read again whole (a sort): no earlier rows are left to read.
    void WholeRowsRead() { m_earlierLeft = false; }

    // The sums over all rows of the cash register opened on its last rows, from the account's lines
    // (each transaction's lines of the account in the currency added up, as its row's amount):
    // the amounts in (at 0 or above) and out (the negative ones, as a positive sum).
    using TRowSums = TInOutSums;
    bool ReadRowSums(TRowSums &sums);
    // The same sums as the balance cache keeps them (AcctFooterSums): none when it holds none.
    std::optional<TRowSums> KeptRowSums() const;
    // Whether the balance cache's sums come in a moment (AcctFooterSumsComing).
    bool RowSumsComing() const { return AcctFooterSumsComing(m_acct); }
    // Lines that come one transaction after the other added up into each transaction's amount:
    // Line hands Amount(transId, amount) the transaction before once another one begins, End the last.
    class TTransactionRun
    {
    public:
        template <typename Amount>
        void Line(qint64 transId, qint64 amount, const Amount &done)
        {
            if (m_any && transId != m_current) {
                done(int(m_current), m_sum);
                m_sum = 0;
            }
            m_any = true;
            m_current = transId;
            m_sum += amount;
        }
        template <typename Amount>
        void End(const Amount &done)
        {
            if (m_any)
                done(int(m_current), m_sum);
            *this = {};
        }

    private:
        qint64 m_current = 0, m_sum = 0;
        bool m_any = false;
    };
    // The same sums read in turns, for a register so large that the pass would hold the window:
    // each ReadOn reads on for about Budget (the book's moment held between turns, see TRowPass);
    // Sums holds once the pass has ended.
    class TRowSumsPass
    {
    public:
        explicit TRowSumsPass(TTranslList &list);
        TRowPass::TState ReadOn(std::chrono::microseconds budget);
        TRowSums Sums() const;

    private:
        TBaseQuery m_query;
        TRowPass m_pass;
        TTransactionRun m_run;
        TRowSums m_sums;
    };
    // The same amount of each transaction of the first Count rows of Rows that has a line of the
    // account (in any currency; the amount counts the register's currency only), by its id.
    bool ReadLineAmounts(const TRowSet &rows, int count, std::unordered_map<int, Currency> &amounts);

private:
    // The date and id of the earliest row read, which the next earlier rows come before.
    void NoteFirstRow(const TRowSet &rows);

    // The register read from its end: its account, currency and dates, and its earliest row.
    int m_acct = 0;
    int m_currency = 0;
    QDate m_from;
    QDate m_to;
    SqlValue m_firstDate;
    qint64 m_firstId = 0;
    bool m_earlierLeft = false;
};
