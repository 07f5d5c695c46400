#pragma once
// The statistics of the reports, the finance centre and the account overview, over the book's
// statement lines: income and expense lines and their totals by category (and person), a comparison
// of two periods, monthly averages, money movements per account, balances per account and trade
// object, and the comparison of a budget month with what was actually booked.
//
// Only money counts: lines in currency objects of accounts without a linked capital account. Amounts
// in other currencies are converted into the book's base currency with the price cache. Amounts stay
// fixed-point (raw Currency values in the statements' sum columns).
//
// The scopes of the options (TReportSet) are texts of integers separated by commas; a text of any
// other form counts as no scope. Only the parsed integers enter a statement; dates are bound.

#include <QDate>
#include <QString>
#include <functional>
#include <vector>

#include "model/IntegerList.h"
#include "model/ReportSet.h"
#include "store/BaseObject.h"
#include "store/Currency.h"

// An amount of one object in another through the price cache, rounded to the fixed point (at par
// when no price links them).
Currency ConvertAmount(Currency amount, int from, int to);

// A statement with its bound values, ready for TBaseQuery::OpenSQL.
struct TSqlStatement {
    QString Text;
    SqlParams Params;
};

// The rows of a statement being read, with its number among the statements read together (from 0).
using TStatementRows = std::function<void(int statement, const TBaseQuery::TRowValues &row)>;
// Reads statements one after the other and hands their rows over, then runs Then (when given) after
// the last row; false when a statement failed or the read was stopped. A reader may read on a thread
// of its own: the rows and Then then come on that thread, and touch only what the read fills.
using TLineReader =
    std::function<bool(const std::vector<TSqlStatement> &statements, const TStatementRows &row, const std::function<void()> &then)>;

// One scope of the statements: "<column> <Word> in (<List>)"; an empty scope is "not in (0)" or
// "not in (-1)", which excludes nothing.
struct TFilterPair {
    QString Word;
    QString List;

    QString Condition(const QString &column) const;
};

// The income and expense lines of a range summed per kind, person (0 unless grouped by person),
// top category, category (the top category unless ListChild) and account.
struct TIncExpSum {
    int CType = 0, PersonID = 0, FatherID = 0, CategoryID = 0, AcctID = 0;
    QString CName; // the greatest of the lines' names (ASCII letters without case)
    Currency Amount; // signed, in the account's currency
};

// An entry of the two-period comparison, in the base currency.
struct TCompareEntry {
    QString Key;
    Currency First;
    Currency Second;
};

// An entry of the monthly averages: hundredths of the base currency.
struct TMonthAvgEntry {
    QString Key;
    qint64 Hundredths = 0;
};

// The columns of TStatistic::GetIncExpSQL, in its order.
struct TIncExpColumns {
    enum : int { TransType, AcctID, TransObjectID, TransID, TransDate, Quant, InQuant, OutQuant, cateID, PersonID,
                 Description, CType, CName, FatherID, CategoryID };
};

// The columns of TStatistic::GetIncExpUnsummedSQL, in its order.
struct TIncExpUnsummedColumns {
    enum : int { TransType, AcctID, TransObjectID, TransID, TransDate, Amount, PersonID, Description, CType, CName, FatherID,
                 CategoryID };
};

class TStatistic : public TBaseListQ
{
public:
    explicit TStatistic(TBaseQuery *query = nullptr) : TBaseListQ(query) {}

    void PrepareFilters(const TReportSet &options);
    // Reads the statements with Reader, or on the book's own connection (this query) on the
    // caller's thread when it is not set.
    bool ReadLines(const std::vector<TSqlStatement> &statements, const TStatementRows &row, const std::function<void()> &then = {});

    // The income and expense lines of the first (or the second) range: the columns of
    // TIncExpColumns; one row per transaction, account, object and category (its
    // lines summed), in date, transaction, account, object and category order.
    TSqlStatement GetIncExpSQL(const TReportSet &options, bool secondRange);
    // The income and expense lines of the range within the same scopes, one row a line of an amount
    // and a category, neither grouped nor sorted: CType, PersonID (0 unless GroupByPerson), FatherID, CategoryID (the
    // top category unless ListChild), AcctID, NameKind and NameCategory (where CName comes from: the
    // kind of an instalment, else 0, and the line's category), CName and Amount.
    TSqlStatement GetIncExpLinesSQL(const TReportSet &options, bool secondRange);
    // Those lines summed per kind, person, top category, category and account, in that order.
    std::vector<TIncExpSum> GetIncExpSummary(const TReportSet &options, bool secondRange);
    // The money movements per account and transaction in the first range (the cash-flow report).
    TSqlStatement GetAcctCapitalSQL(const TReportSet &options);
    // The income and expense lines of one account between two dates.
    TSqlStatement GetAcctIncExpSQL(int acctID, const QDate &beginDate, const QDate &endDate);
    // The balance of every open account per trade object (per person for a debt account) over the
    // lines of the first range: AcctId, AcctName, AcctType, LocalCurr, PersonID, TransObjectID, Bala.
    TSqlStatement GetAcctBalanceSQL(const TReportSet &options);
    // The statement lines GetIncExpSQL sums, one row each (TIncExpUnsummedColumns, CategoryID the
    // line's own), in its order: the lines of one transaction, account, object and category follow
    // each other.
    TSqlStatement GetIncExpUnsummedSQL(const TReportSet &options, bool secondRange);

    // The two ranges per category, in the base currency, sorted by key.
    std::vector<TCompareEntry> GetCompareIncExpList(const TReportSet &options);
    // The monthly averages of the first range per category (and person), in ascending key order.
    std::vector<TMonthAvgEntry> GetMonthAvgList(const TReportSet &options);

    TReportSet Options;
    TFilterPair Acct, Type, Obj, Category, Person;
    QString SecuTypes;
    // How the lines are read (GetIncExpSummary, GetCompareIncExpList, GetMonthAvgList and the
    // yearly statistic): on the book's own connection when not set.
    TLineReader Reader;

protected:
    // The lines GetIncExpSQL reads: "from ... where ..." with the range's dates as ?1 and ?2.
    TSqlStatement IncExpLines(const TReportSet &options, bool secondRange);
    // The lines' account scope: "<alias>.ID .. and <alias>.AcctType .. and <alias>.CAcct=0".
    QString AcctScope(const QString &alias) const;
};

// One row of the budget comparison.
struct BudgetActualRecord {
    int CategoryID = 0;
    QString Name; // a subcategory's name ends in chr(4)
    int CType = 0;
    Currency Actual; // in the budget's currency
    Currency Budget;
};

class TBudgetQuery : public TStatistic
{
public:
    explicit TBudgetQuery(TBaseQuery *query = nullptr) : TStatistic(query) {}

    // The budget month and what was booked in it, per category: each top category before its
    // subcategories (with ListChild), categories with neither amount left out, a parent's actual
    // amount including its subcategories'. Answers the budget's currency.
    int Run(int budgetID, int year, int month, std::vector<BudgetActualRecord> &list);

    // " Sum<m>*<n>" terms of the months from the first day of Begin's month to the last of End's.
    static QString BudgetExpression(const QDate &beginDate, const QDate &endDate);

    TLbQuery ActualQuery;
};
