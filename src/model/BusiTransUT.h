#pragma once
// A transaction of the book: one header row and its ordered statement lines, in one of three stores
// of the same shape:
//   0 live      TBTransaction / TBStatement         UpdateTime; summary columns; moves the balance cache
//   1 archived  TBOldTransaction / TBOldStatement   UpdateTime
//   2 planned   TBPlanTransaction / TBPlanStatement (no UpdateTime column)
// The store is recognised by the object's table names, compared without regard to case.
//
// TStdTransaction is the base of the 53 transaction kinds (TransType 0-52). A kind's class checks its
// own fields, rebuilds Lines and the summary fields, and then calls TStdTransaction::Save; its Load
// calls TStdTransaction::Load and fills its fields from Lines. A kind's constructor ends with its own
// Clear. The kinds join the class factory through RegisterTransKind; a kind without a class of its
// own loads and saves as this base class, which keeps the header and the lines as they are.
//
// Save and Delete are one write each: header, lines and the balance-cache moves stay together or are
// all rolled back (the moves run on the outermost commit). A new transaction's ID is set when its
// save commits; a kind that wraps the save in a write scope of its own puts the former ID back when
// that scope fails. A load that fails leaves a cleared object (ID 0), so that a save can never write
// an empty transaction over a stored one.

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "model/TransStatementList.h"
#include "store/BaseObject.h"
#include "store/Currency.h"
#include "store/DateTime.h"

struct TBalanceMove;
struct TTransHeader;
struct TTransRows;

enum TTransStore : int { tsLive = 0, tsArchived = 1, tsPlanned = 2 };

// The kind and the header category of a transaction.
struct TTransCategory {
    int CategoryID = 0; // the category of an income or expense, −1 a split, else the kind's rule
    int TransType = 0;  // 0-52
};

class TStdTransaction : public TBaseObject
{
public:
    static constexpr int MaxTransType = 52;
    static constexpr int DefaultDescMaxLen = 100;

    // A new transaction in a store (0, 1, 2; any other value leaves both table names empty).
    explicit TStdTransaction(int store = tsLive);
    ~TStdTransaction() override;

    // A new, loaded object of the kind's class for a stored transaction, or none: a missing row
    // (written to the error log as "该交易ID不存在"), a TransType outside 0-52, or a failed load.
    static std::unique_ptr<TStdTransaction> CreateFromID(int id, int store = tsLive);

    // Reads the header and the lines; the summary columns in the live store only.
    bool Load(int id) override;
    // Writes the header and replaces the lines (see the unit's comment); ID holds the id afterwards.
    bool Save() override;
    // A new transaction dated today; the summary fields, the category and the lines are the kinds'.
    void Clear() override;
    // Removes the lines and the header; false for ID 0 or when there is no such header row.
    bool Delete() override;
    // The kinds that can take their fields from the summary columns do so; the base loads.
    virtual bool LoadFromHeader(int id);
    // The same load (LoadFromHeader when FromHeader) of the kind's class from rows read ahead (a
    // live transaction's, see TTransRowsAhead) in place of the two selects of the store.
    bool LoadFromRows(const TTransRows &rows, bool fromHeader = false);

    // Switches the table pair (0, 1, 2; other values change nothing).
    void SetStore(int store);
    bool IsLiveStore() const;   // the lines go to TBStatement (and move the balance cache)
    bool HasSummary() const;    // the header is TBTransaction
    bool HasUpdateTime() const; // the header is not TBPlanTransaction

    // For a stored transaction (ID > 0) a change of less than one day keeps the held date and time.
    void SetTransDate(TDateTime date);
    // The lines of a transaction from this object's line table, in the order they were written;
    // false for ID 0 or when they cannot be read (the list is cleared first).
    bool LoadLines(int id, TTransStatementList &list);

    // The header and line tables of the store.
    static QString HeaderTable(int store);
    static QString LineTable(int store);

    QString TransTable;
    QString StatementTable;
    int DescMaxLen = DefaultDescMaxLen;
    TDateTime TransDate = 0;
    double Price = 0;
    Currency Commission;
    Currency TotalFee;
    TTransCategory Category;
    TDateTime UpdateTime = 0;
    TTransStatementList Lines;
    int AcctNo1 = 0;
    int AcctNo2 = 0;
    int AssetID1 = 0;
    int AssetID2 = 0;
    Currency Sum1;
    Currency Sum2;
    int PersonID = 0;
    QString Description;
    QString FIID;

protected:
    // A category's kind (CType; 0 for none): from the rows being loaded by LoadFromRows, else read.
    int CategoryKind(int id);

private:
    bool ReadHeader(int id);
    void TakeHeader(const TTransHeader &header);
    bool ReadLines(int id, TTransStatementList &list, std::vector<TBalanceMove> *takeBack);
    TColumnValues HeaderValues(const QDateTime &now) const;
    // Stored: the transaction's lines are in the store already and are replaced.
    bool WriteLines(int transId, bool stored, std::vector<TBalanceMove> &moves);
    bool DoSave();
    bool DoDelete();

    const TTransRows *m_rowsAhead = nullptr; // during LoadFromRows
};

// Makes an empty object of a kind's class in a store.
using TTransKindMaker = std::function<std::unique_ptr<TStdTransaction>(int store)>;
// The kind's class for the factory (TransType 0-52; other values are ignored); none returns the kind
// to the base class.
void RegisterTransKind(int transType, TTransKindMaker maker);
// An empty object of the kind's class in a store (the base class for a kind without one), with
// the kind set; none for a TransType outside 0-52.
std::unique_ptr<TStdTransaction> CreateTransKind(int transType, int store);

// A kind whose class is its base's with its own TransType.
template <typename Base, int Kind>
class TTransKindOf : public Base
{
public:
    explicit TTransKindOf(int store = tsLive)
        : Base(store)
    {
        TTransKindOf::Clear();
    }
    void Clear() override
    {
        Base::Clear();
        this->Category.TransType = Kind;
    }
};
