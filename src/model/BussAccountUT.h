#pragma once
// Accounts: TStdAcct, the business object over a row of TBStdAcct with its bank details
// (TBAcctDetail), its online state (TBAcctState), its group memberships (TBAcctRelation) and, for
// six of the thirteen kinds, a row of the kind's own table. It is the base of the kind classes
// (AcctKinds.h, DepositAcct.h, DebtAcct.h); CreateFromID turns a stored ID into a loaded object of
// the right kind.
//
// Every write is one WriteScope: Save writes the account row, the details, the state, the
// memberships and the kind's rows together or not at all. Delete removes the account with every
// transaction that touches it, in all three stores (transfers with other accounts included), and
// every row that belongs to it. WriteOff keeps the row and the transfers with other accounts, drops
// the transactions that touch this account alone and renames it. The caches (balances, dictionary)
// and the data-change counter move only when the write is committed.
//
// What must hold: a stored account has exactly one detail row and one state row; no statement line
// of any store is left without its header by a Delete or WriteOff; a WriteOff or Delete touches no
// line of a transaction that does not involve the account.

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "model/AcctDetail.h"
#include "model/AcctServices.h"
#include "store/BaseObject.h"

class TIterBalance;

class WriteScope;

class TStdAcct : public TBaseObject
{
public:
    static constexpr int DescriptionCap = 100;
    static constexpr int NameCap = 50;
    static constexpr int FirstAcctType = 1;
    static constexpr int LastAcctType = 13;

    TStdAcct();
    ~TStdAcct() override;

    // The account row, its memberships, details and state, then the kind's row. False for an
    // account that is not stored (the object is then emptied, ID 0). AcctType is left as the
    // kind's Clear set it (LoadAcctType reads the stored one).
    bool Load(int id) override;
    // Refuses a name another account has (case ignored for ASCII letters), logging "账户…已存在！".
    bool Save() override;
    // ID 0, empty texts, no owner, no currency, not hidden, not finished, not written off, and empty
    // bank details; AcctType and the memberships stay (the kind's Clear sets AcctType).
    void Clear() override;
    // Only for a loaded, stored account.
    bool Delete() override;
    // Sets the account's own entry of the balance cache where a kind needs it; nothing here.
    virtual void RefreshBalance() {}

    // A loaded object of the stored account's kind; none for a missing ID or an AcctType
    // outside 1-13. The object is returned also when its Load reported false.
    static std::unique_ptr<TStdAcct> CreateFromID(int id);
    // A cleared object of a kind; none for a kind outside 1-13.
    static std::unique_ptr<TStdAcct> CreateOfKind(int acctType);

    static bool AcctExists(int id);
    // "现金账户" … "保险账户"; "" for any other code.
    static QString GetAcctTypeName(int acctType);
    // Whether an account other than this one has the name.
    bool NameExists(const QString &name);
    static QString GetNameByID(int id);  // "" when none
    static int GetTypeByID(int id);      // 0 when none
    static int GetCurrTypeByID(int id);  // 0 when none
    int LoadAcctType();
    // Finished of the stored row (for a stored account), and its change; neither counts as a change.
    bool GetFinished();
    bool SetFinished(bool finished);
    // Marks the object written off without writing (the import sets it before Save).
    void SetWriteOff(bool writtenOff) { m_writeOff = writtenOff ? 1 : 0; }
    bool IsWrittenOff() const { return m_writeOff == 1; }

    // The account's value in its currency over all its lines, and over the lines up to a date.
    Currency GetBalance();
    Currency GetBalanceAt(const QDate &date);
    // The sum of the lines in the account currency dated before Date, on the capital account when
    // the account has one.
    Currency GetCashBalanceBefore(const QDate &date);
    // The date of the account's latest line; a null date when it has none.
    QDate GetLastTransDate();
    // Opens Query on the per-transaction sums of ObjectID from From to To (inclusive) over the
    // account's lines and its capital account's: TransDate, TransID, IterBala, inc, Exp, in date and
    // transaction order. Amounts are raw fixed-point values.
    bool OpenIterBalance(TBaseQuery &query, int objectId, const QDate &from, const QDate &to);
    // The running balances of the account's register rows (Rows: the register's row set from From
    // to To, with its ID, date and signed amount in the account currency as Balances names them),
    // starting from GetCashBalanceBefore(From). They are the per-transaction sums of the lines
    // (OpenIterBalance, opened on Sums): taken from the rows' own amounts when those add up to the
    // account's lines of the range, else read from the lines. True when the rows' amounts served.
    bool LoadRegisterBalances(TIterBalance &balances, const TBaseQuery &rows, TBaseQuery &sums, const QDate &from,
                              const QDate &to);
    // The sum of the account's lines in its currency dated From to To (inclusive).
    Currency GetCashSumBetween(const QDate &from, const QDate &to);
    // The sum of the account's lines in its currency dated after Date.
    Currency GetCashSumAfter(const QDate &date);
    // GetCashSumBetween(From, To), Before being the sum of the lines dated before From.
    Currency CashSumOfPage(const QDate &from, const QDate &to, Currency before);
    // Whether the account has a line in a transaction.
    bool HasLineIn(int transId);
    // Only for a loaded, stored account. The stored name becomes "已注销账户 <ID>", and so does
    // Name.
    bool WriteOff();

    bool LoadAcctDetail();
    bool SaveAcctDetail();
    bool LoadAcctState();
    bool SaveAcctState();

    TAcctDetail &Detail() { return *m_detail; }
    const TAcctDetail &Detail() const { return *m_detail; }
    TAcctState &State() { return *m_state; }

    uint8_t AcctType = 0;
    bool Finished = false; // matured deposit, settled debt, ended policy
    int cacct = 0;         // linked capital account; 0 none
    QString Name;
    QString Description;
    int CurrType = 0;      // the currency's trade object
    bool HideFlag = false;
    int Owner = 0;         // person
    QStringList GroupIDs;  // the groups the account belongs to, as decimal IDs

protected:
    // TStdAcct::Clear, then the kind's number, default name and default currency.
    void ClearAs(int acctType);
    // The kind's own rows, read by Load and written by Save inside the account's write scope, after
    // the common rows. The base has none.
    virtual bool LoadKind() { return true; }
    virtual bool SaveKind(WriteScope &) { return true; }

    bool KindRowExists(const QString &table);
    // Updates the account's row of Table, or inserts it.
    bool SaveKindRow(const QString &table, TColumnValues values);
    // The entry the account dictionary shows for the account.
    TAcctDicEntry DictionaryEntry() const;

private:
    void ClearCommon();
    bool ReadAcctRow(int id);
    bool SaveRows(WriteScope &scope);
    bool SaveAcctRow();
    bool SaveRelations();
    bool DeleteRows();
    bool WriteOffRows(const QString &storedName);

    int m_writeOff = 0;
    std::unique_ptr<TAcctState> m_state;
    std::unique_ptr<TAcctDetail> m_detail;
};

// The account's row of a kind table, read column by column: an absent row reads as zeros and empty
// texts. Amounts are read from their fixed-point form.
class TAcctKindRow
{
public:
    TAcctKindRow(TBaseQuery &query, const QString &table, int acctId);
    ~TAcctKindRow();
    bool Ok() const { return m_ok; } // the row could be read (or is absent)

    int Int(const char *column) const;
    double Real(const char *column) const;
    double Amount(const char *column) const;
    bool Flag(const char *column) const;
    QString Text(const char *column) const;
    QDate Date(const char *column) const;

private:
    TField *Field(const char *column) const;

    TBaseQuery &m_query;
    bool m_ok = false;
    bool m_present = false;
};

// An amount held as a real number, in its stored fixed-point form.
inline SqlValue AmountValue(double amount) { return Currency::fromDouble(amount); }
