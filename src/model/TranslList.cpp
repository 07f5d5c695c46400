#include "model/TranslList.h"

#include <algorithm>
#include <limits>

#include "store/BaseObject.h"

namespace {

// ?1 the account, ?2 the currency, ?3 and ?4 the dates. The register's rows are the union of the
// transactions with the account first and those with it second only. Each side comes in date and
// id order from its account-date index, so SQLite merges the two (the joins run inside each side)
// without sorting the rows. Each side works out the account's columns knowing which side it is:
// XX, the other account (AcctNo1 when it is not the account and above 0, else 0 when AcctNo2 is
// the account, else AcctNo2); Inc and Exp, the first side of the account in the currency with a
// positive, and with a negative sum; Iterbala, Inc when there is one, else −Exp, else 0.
const char *CashAcctFirstSideSQL = R"(
select t.ID as ID, t.ID as TransId,
       case when t.AcctNo2 = ?1 then 0 else t.AcctNo2 end as XX,
       t.Description, t.TransType, t.PersonID, t.FIID, t.CategoryID, t.TDate as TransDate,
       case when t.AssetID1 = ?2 and t.Sum1 > 0 then t.Sum1
            when t.AcctNo2 = ?1 and t.AssetID2 = ?2 and t.Sum2 > 0 then t.Sum2 end as Inc,
       case when t.AssetID1 = ?2 and t.Sum1 < 0 then abs(t.Sum1)
            when t.AcctNo2 = ?1 and t.AssetID2 = ?2 and t.Sum2 < 0 then abs(t.Sum2) end as Exp,
       y.Name as TransName,
       case when t.AssetID1 = ?2 and t.Sum1 > 0 then t.Sum1
            when t.AcctNo2 = ?1 and t.AssetID2 = ?2 and t.Sum2 > 0 then t.Sum2
            when t.AssetID1 = ?2 and t.Sum1 < 0 then t.Sum1
            when t.AcctNo2 = ?1 and t.AssetID2 = ?2 and t.Sum2 < 0 then t.Sum2
            else 0 end as Iterbala
from TBTransaction t join TBTransType y on t.TransType = y.ID
where t.AcctNo1 = ?1 and t.TDate >= ?3 and t.TDate <= ?4)";

const char *CashAcctSecondSideSQL = R"(
select t.ID as ID, t.ID as TransId,
       iif(t.AcctNo1 > 0, t.AcctNo1, 0) as XX,
       t.Description, t.TransType, t.PersonID, t.FIID, t.CategoryID, t.TDate as TransDate,
       case when t.AssetID2 = ?2 and t.Sum2 > 0 then t.Sum2 end as Inc,
       case when t.AssetID2 = ?2 and t.Sum2 < 0 then abs(t.Sum2) end as Exp,
       y.Name as TransName,
       iif(t.AssetID2 = ?2, t.Sum2, 0) as Iterbala
from TBTransaction t join TBTransType y on t.TransType = y.ID
where t.AcctNo2 = ?1 and t.AcctNo1 <> ?1 and t.TDate >= ?3 and t.TDate <= ?4)";

const QString &CashAcctListSQL()
{
    static const QString sql = QStringLiteral("select r.*,\n"
                                              "       case when r.TransType in (1, 2) then c.CName\n"
                                              "            when r.XX > 0 then a.Name || '|' || r.TransName\n"
                                              "            else r.TransName end as CategoryName\n"
                                              "from (%1\n union all %2) r\n"
                                              "left join TBCategory c on c.ID = r.CategoryID\n"
                                              "left join TBStdAcct a on a.ID = r.XX\n"
                                              "order by r.TransDate, r.ID")
                                   .arg(QLatin1String(CashAcctFirstSideSQL), QLatin1String(CashAcctSecondSideSQL));
    return sql;
}

// The same rows read from the end: ?5 and ?6 the date and id the rows come before, ?7 how many.
// Each side walks its account-date index backwards from that key; the rows come in register order.
const QString &LastCashRowsSQL()
{
    static const QString before = QStringLiteral(" and t.TDate <= ?5 and (t.TDate < ?5 or t.ID < ?6)"
                                                 " order by t.TDate desc, t.ID desc limit ?7");
    static const QString sql =
        QStringLiteral("select * from (\n"
                       "select r.*,\n"
                       "       case when r.TransType in (1, 2) then c.CName\n"
                       "            when r.XX > 0 then a.Name || '|' || r.TransName\n"
                       "            else r.TransName end as CategoryName\n"
                       "from (select * from (%1%3)\n union all select * from (%2%3)) r\n"
                       "left join TBCategory c on c.ID = r.CategoryID\n"
                       "left join TBStdAcct a on a.ID = r.XX\n"
                       "order by r.TransDate desc, r.ID desc limit ?7)\n"
                       "order by TransDate, ID")
            .arg(QLatin1String(CashAcctFirstSideSQL), QLatin1String(CashAcctSecondSideSQL), before);
    return sql;
}

// ?1 the account, ?2 the currency, ?3 and ?4 the dates: the account's lines with their transaction
// and their amount in the currency (0 in another), each transaction's lines one after the other in
// date and id order, from the account's date index alone.
#define ACCOUNT_LINES_SQL                                                                                              \
    "select TransID, iif(TransObjectID = ?2, Amount, 0) from TBStatement"                                              \
    " where AcctID = ?1 and TransDate >= ?3 and TransDate <= ?4"
const char *AccountLinesSQL = ACCOUNT_LINES_SQL " order by TransDate, TransID";
// The same for the rows from ?3, id ?5, to ?4, id ?6.
const char *RowRangeLinesSQL = ACCOUNT_LINES_SQL " and (TransDate > ?3 or TransID >= ?5) and (TransDate < ?4 or TransID <= ?6)"
                                                 " order by TransDate, TransID";
#undef ACCOUNT_LINES_SQL

// Each transaction's amount (the sum of its lines) from lines that come one transaction after the
// other: Amount(transId, amount) gets each transaction's id and amount.
template <typename Amount>
bool forEachTransactionAmount(TLbQuery &query, const char *sql, const SqlParams &params, const Amount &amount)
{
    TTranslList::TTransactionRun run;
    const bool read = query.ForEachIntegerRow(QLatin1String(sql), params, 2,
                                              [&](const qint64 *values) { run.Line(values[0], values[1], amount); });
    if (read)
        run.End(amount);
    return read;
}

// ?1 the account, ?2 and ?3 the dates.
const char *FixedAcctListSQL = R"(
select r.ID, r.AcctID, r.Transdate, r.TransObjectID, r.Corpus,
       iif(r.Corpus > 0, r.Corpus, 0) as Inc, iif(r.Corpus < 0, abs(r.Corpus), 0) as Decr,
       iif(r.Sum2 <> 0, abs(r.Sum2) - abs(r.Sum1), 0) as Interest,
       r.TransType, r.AcctNo1, r.AcctNo2, r.AssetID1, r.AssetID2, r.Sum1, r.Sum2, r.CategoryID, r.Description,
       r.PersonID, r.FIID, r.XX, r.CAcct, r.TransName, r.Iterbala
from (select t.ID as ID, ?1 as AcctID, t.TDate as Transdate, t.AssetID1 as TransObjectID,
             case when t.AcctNo1 = ?1 then iif(t.AcctNo1 = t.AcctNo2, 0, t.Sum1)
                  when t.AcctNo2 = ?1 then t.Sum2
                  else 0 end as Corpus,
             t.TransType, t.AcctNo1, t.AcctNo2, t.AssetID1, t.AssetID2, t.Sum1, t.Sum2, t.CategoryID,
             t.Description, t.PersonID, t.FIID,
             case when t.AcctNo1 <> ?1 and t.AcctNo1 > 0 then t.AcctNo1
                  when t.AcctNo2 = ?1 then 0
                  else t.AcctNo2 end as XX,
             iif(t.AcctNo1 <> ?1, t.AcctNo1, t.AcctNo2) as CAcct,
             y.Name as TransName, coalesce(l.ASum, 0) as Iterbala
      from TBTransaction t join TBTransType y on t.TransType = y.ID
      left join (select TransID, sum(Amount) as ASum from TBStatement
                 where AcctID = ?1 and TransDate >= ?2 and TransDate <= ?3 group by TransID) l on l.TransID = t.ID
      where (t.AcctNo1 = ?1 or t.AcctNo2 = ?1) and t.TDate >= ?2 and t.TDate <= ?3) r
order by r.Transdate, r.ID)";

} // namespace

QDate AllBeginDate()
{
    return QDate(1900, 1, 1);
}

QDate AllEndDate()
{
    return QDate(2500, 1, 1);
}

bool TTranslList::OpenCashAcctList(int acctId, int currencyId, const QDate &fromDate, const QDate &toDate)
{
    m_earlierLeft = false;
    return Query().OpenSQL(CashAcctListSQL(), {acctId, currencyId, fromDate, toDate});
}

bool TTranslList::OpenFixedAcctList(int acctId, const QDate &fromDate, const QDate &toDate)
{
    m_earlierLeft = false;
    return Query().OpenSQL(QLatin1String(FixedAcctListSQL), {acctId, fromDate, toDate});
}

bool TTranslList::OpenLastCashRows(int acctId, int currencyId, const QDate &fromDate, const QDate &toDate, int count)
{
    m_acct = acctId;
    m_currency = currencyId;
    m_from = fromDate;
    m_to = toDate;
    const bool opened = Query().OpenSQL(LastCashRowsSQL(), {acctId, currencyId, fromDate, toDate, toDate,
                                                            std::numeric_limits<qint64>::max(), count});
    m_earlierLeft = opened && Query().RecordCount() >= count;
    NoteFirstRow(Query().RowSet());
    // A sort reads the whole register again.
    if (opened)
        Query().SetStatement(CashAcctListSQL(), {acctId, currencyId, fromDate, toDate});
    return opened;
}

int TTranslList::ReadEarlierRows(int count)
{
    TRowSet &rows = Query().RowSet();
    if (!m_earlierLeft || !rows.Active() || count <= 0)
        return 0;
    TLbQuery earlier;
    earlier.SetConnect(Query().GetConnect());
    // The earliest row read bounds the dates as well as the key: each side then walks its index from
    // there, not from the register's last date over every row read already.
    if (!earlier.OpenSQL(LastCashRowsSQL(), {m_acct, m_currency, m_from, m_firstDate, m_firstDate, m_firstId, count})) {
        m_earlierLeft = false;
        return 0;
    }
    const int read = earlier.RecordCount();
    m_earlierLeft = read >= count;
    NoteFirstRow(earlier.RowSet());
    rows.PrependRows(earlier.RowSet());
    return read;
}

void TTranslList::NoteFirstRow(const TRowSet &rows)
{
    const int id = rows.IndexOf(QStringLiteral("ID")), date = rows.IndexOf(QStringLiteral("TransDate"));
    if (id < 0 || date < 0 || rows.RecordCount() <= 0) {
        m_earlierLeft = false;
        return;
    }
    m_firstDate = SqlValue::fromVariant(rows.RawValue(0, date));
    m_firstId = rows.RawValue(0, id).toLongLong();
}

bool TTranslList::ReadRowSums(TRowSums &sums)
{
    TRowSumsPass pass(*this);
    const bool read = pass.ReadOn(std::chrono::microseconds::max()) == TRowPass::TState::Ended;
    sums = pass.Sums();
    return read;
}

std::optional<TTranslList::TRowSums> TTranslList::KeptRowSums() const
{
    return AcctFooterSums(m_acct, m_currency, {m_from, m_to});
}

TTranslList::TRowSumsPass::TRowSumsPass(TTranslList &list)
    : m_query(list.Query().GetConnect()),
      m_pass(m_query, QLatin1String(AccountLinesSQL), {list.m_acct, list.m_currency, list.m_from, list.m_to})
{
}

TRowPass::TState TTranslList::TRowSumsPass::ReadOn(std::chrono::microseconds budget)
{
    using Clock = std::chrono::steady_clock;
    // The clock is read every so many lines, not at each.
    constexpr int LinesBetweenLooks = 512;
    const Clock::time_point end = budget == std::chrono::microseconds::max() ? Clock::time_point::max() : Clock::now() + budget;
    int lines = 0;
    const auto add = [this](int, qint64 amount) { m_sums.Add(amount); };
    const TRowPass::TState state = m_pass.ReadOn([&](const TBaseQuery::TRowValues &line) {
        m_run.Line(line.Integer(0), line.Integer(1), add);
        return ++lines % LinesBetweenLooks != 0 || Clock::now() < end;
    });
    if (state == TRowPass::TState::Ended)
        m_run.End(add);
    return state;
}

TTranslList::TRowSums TTranslList::TRowSumsPass::Sums() const
{
    return m_sums;
}

bool TTranslList::ReadLineAmounts(const TRowSet &rows, int count, std::unordered_map<int, Currency> &amounts)
{
    amounts.clear();
    const int id = rows.IndexOf(QStringLiteral("ID")), date = rows.IndexOf(QStringLiteral("TransDate"));
    count = std::min(count, rows.RecordCount());
    if (id < 0 || date < 0 || count <= 0)
        return false;
    const int first = rows.RowIndex(0), last = rows.RowIndex(count - 1);
    const SqlParams params{m_acct, m_currency, SqlValue::fromVariant(rows.RawValue(first, date)),
                           SqlValue::fromVariant(rows.RawValue(last, date)), rows.RawValue(first, id).toLongLong(),
                           rows.RawValue(last, id).toLongLong()};
    amounts.reserve(size_t(count));
    TLbQuery query;
    query.SetConnect(Query().GetConnect());
    return forEachTransactionAmount(query, RowRangeLinesSQL, params,
                                    [&](int transId, qint64 amount) { amounts[transId] = Currency::fromRaw(amount); });
}
