#pragma once
// The stored rows of a transaction as TStdTransaction reads them: the header's values and the
// lines in the order they were written. TStdTransaction::Load reads them one transaction at a time;
// TTransRowsAhead reads the rows of many live transactions in batches (two ordered selects for a
// range of IDs), so that a long run of loads (the interchange export) costs two selects per batch
// instead of two per transaction, while the rows held stay few whatever the run's length.

#include <QHash>
#include <QList>
#include <QString>
#include <limits>
#include <vector>

#include "model/TransStatementList.h"
#include "store/Currency.h"
#include "store/DateTime.h"

class TBaseQuery;
class TField;

struct TTransHeader {
    int ID = 0;
    int TransType = 0;
    double Price = 0;
    int PersonID = 0;
    QString Description;
    Currency TotalFee;
    Currency Commission;
    TDateTime TransDate = 0; // the stored day, its time of day dropped
    TDateTime UpdateTime = 0;
    QString FIID;
    // The summary columns (the live store only).
    int CategoryID = 0;
    int AcctNo1 = 0;
    int AcctNo2 = 0;
    int AssetID1 = 0;
    int AssetID2 = 0;
    Currency Sum1;
    Currency Sum2;
};

struct TTransRows {
    TTransHeader Header;
    TTransStatementList Lines;
    // The kind (CType) of every category, when read ahead with the rows.
    const QHash<int, int> *CategoryKinds = nullptr;
};

// The columns of an open select of a header table ("select *"), found once and read row by row.
class TTransHeaderColumns
{
public:
    TTransHeaderColumns(TBaseQuery &q, bool hasUpdateTime, bool hasSummary);
    int ID() const;
    // The values of the current row.
    TTransHeader Read() const;

private:
    TField *m_id, *m_type, *m_price, *m_person, *m_description, *m_totalFee, *m_commission, *m_date, *m_fiid;
    TField *m_updateTime = nullptr;
    TField *m_category = nullptr, *m_acct1 = nullptr, *m_acct2 = nullptr, *m_asset1 = nullptr, *m_asset2 = nullptr;
    TField *m_sum1 = nullptr, *m_sum2 = nullptr;
};

// The columns of an open select of a line table ("select *"), found once and read row by row.
class TStatementColumns
{
public:
    // Without the date the select need not hold TransDate.
    explicit TStatementColumns(TBaseQuery &q, bool withDate = true);
    TStatementLine Read() const;
    int TransID() const;
    QString Date() const; // the line's "yyyy-MM-dd"; "" when read without the date

private:
    TField *m_trans, *m_acct, *m_category, *m_object, *m_amount, *m_cost, *m_eSum, *m_date = nullptr;
};

// The rows of live transactions asked for in ascending ID, read ahead in batches of a number of
// the IDs given.
class TTransRowsAhead
{
public:
    static constexpr int DefaultBatchSize = 500;

    // The IDs that will be asked for, ascending.
    explicit TTransRowsAhead(QList<int> ids, int batchSize = DefaultBatchSize);
    // The rows of a transaction of the list, asked for in the list's order; none when it has no
    // header row or a select failed (Failed tells which).
    const TTransRows *Find(int id);
    bool Failed() const { return m_failed; }

private:
    bool ReadBatch();

    QList<int> m_ids;
    int m_batchSize;
    qsizetype m_next = 0; // where the next batch starts in the list
    int m_high = std::numeric_limits<int>::min(); // the batch's last ID
    std::vector<TTransRows> m_batch;
    QHash<int, int> m_categoryKinds; // read with the first batch
    size_t m_at = 0; // where the last Find stopped in the batch
    bool m_failed = false;
};
