/*
 * Reads a book's report lines straight through SQLite, in two ways. The cash-flow and daily
 * readers keep a record a row, with texts held as spans into one shared buffer, while the category
 * readers only step through their grouped rows and add the values up. The three income and expense
 * statements are built on one common from-and-where part, so they share a scope. Every statement
 * takes its first and last day as ?1 and ?2, both included.
 */
#include "ReportRaw.h"

#include <QFile>

#include "model/PriceMemory.h"

// Zero-padded year-month-day text sorts as the dates do, so the statements can compare it with
// TransDate as plain text.
QByteArray RawDateText(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")).toUtf8(); }

TRawConnection::TRawConnection(const QString &file)
{
    // Without SQLITE_OPEN_CREATE, a path that does not exist fails to open instead of leaving a
    // new empty database there.
    sqlite3_open_v2(QFile::encodeName(file).constData(), &Db, SQLITE_OPEN_READWRITE, nullptr);
}

// Touches every column so that its value is really fetched. The sum mixes ids, amounts and text
// sizes and has no meaning as money: a row of 2, 15, a text of 6 bytes and 12000 adds 12023, or
// 12017 when texts is null.
qint64 SumOfRows(RawStatement &q, RawTexts *texts)
{
    qint64 sum = 0;
    const int columns = sqlite3_column_count(q.stmt);
    while (q.row())
        for (int c = 0; c < columns; ++c)
            sum += sqlite3_column_type(q.stmt, c) == SQLITE_TEXT ? (texts ? q.text(c, *texts).size : 0) : q.number(c);
    return sum;
}

namespace {

// ?1 and ?2 the dates.
const char *RawCapitalSql = R"(
select a.AcctID, a.TransObjectID, a.TransID, a.TransDate, sum(a.Amount), e.CategoryID,
       iif(e.AcctNo2 <> a.AcctID, e.AcctNo2, iif(e.AcctNo1 <> a.AcctID, e.AcctNo1, 0)) as CAcct, e.TransType, y.Name,
       c.CurrType, c.AcctType, t.Name
from TBStdAcct as c left join TBAcctType as t on t.ID = c.AcctType
join TBStatement as a on a.AcctID = c.ID
join TBStdTransObject as d on d.TransObjID = a.TransObjectID
join TBTransaction as e on e.ID = a.TransID
left join TBTransType as y on y.ID = e.TransType
where c.AcctType in (1, 2, 3, 4, 8, 9, 10, 12) and c.CAcct = 0 and a.TransDate >= ?1 and a.TransDate <= ?2
  and d.ObjectTypeID = 1
group by c.AcctType, t.Name, c.CurrType, a.AcctID, a.TransObjectID, a.TransDate, a.TransID, e.TransType, y.Name,
         e.CategoryID, CAcct
order by c.AcctType, a.AcctID, a.TransDate, a.TransID, a.TransObjectID)";

// The income and expense lines of the reports' default scope (every account of the kinds 1 to 5)
// with their transactions, kinds and categories: ?1 and ?2 the dates.
const QByteArray RawLinesFrom = R"(
from TBStatement a
cross join TBStdAcct c on c.ID = a.AcctID
cross join TBStdTransObject d on d.TransObjID = a.TransObjectID
cross join TBTransaction e on e.ID = a.TransID
left join TBTransType y on y.ID = e.TransType
left join TBCategory f on f.ID = a.CategoryID
where a.TransDate >= ?1 and a.TransDate <= ?2 and c.AcctType in (1, 2, 3, 4, 5) and c.CAcct = 0 and d.ObjectTypeID = 1
  and (case when e.TransType in (37, 38) then a.CategoryID > 0 else f.CType in (1, 2) end))";

// A raw statement on the lines: its columns, the lines, and what follows them.
QByteArray rawLinesSql(const char *columns, const char *rest = "")
{
    // RawLinesFrom ends inside its where clause, so rest may go on with "and" before any grouping.
    // The constants built here need RawLinesFrom defined above them, since they are initialized in
    // order.
    return QByteArray("select ") + columns + RawLinesFrom + rest;
}

// Kinds 37 and 38 take their name from the transaction kind and get type 2 or 1 and father 0.
// Otherwise a category with ID1 = 0 is its own father: ID 12 gives 12, but with ID1 = 3 it gives
// 3.
const QByteArray RawDailyLinesSql = rawLinesSql(R"(e.TransType, a.AcctID, a.TransObjectID, a.TransID, a.TransDate, a.Amount,
       a.CategoryID, e.PersonID, e.Description,
       case when e.TransType in (37, 38) then iif(e.TransType = 37, 2, 1) else f.CType end as CType,
       case when e.TransType in (37, 38) then y.Name else f.CName end as CName,
       case when e.TransType in (37, 38) then 0 when f.ID1 = 0 then f.ID else f.ID1 end as FatherID)");

// The group and order numbers are column positions; 5 is left out because it is the max() name. A
// new column shifts them. Month is only the two digits of the month, so a range over several years
// merges their Marches.
const QByteArray RawCategoryMonthSql = rawLinesSql(R"(
       case when e.TransType in (37, 38) then iif(e.TransType = 37, 2, 1) else f.CType end as CType, e.PersonID,
       case when e.TransType in (37, 38) then 0 when f.ID1 = 0 then f.ID else f.ID1 end as FatherID,
       case when e.TransType in (37, 38) then 0 else f.ID end as CategoryID,
       max(case when e.TransType in (37, 38) then y.Name else f.CName end) as CName,
       a.TransObjectID, substr(a.TransDate, 6, 2) as Month, sum(a.Amount))",
                                                   " and a.Amount <> 0 group by 1, 2, 3, 4, 6, 7 order by 1, 2, 3, 4, 6, 7");

// AcctID is among the groups, so a category used in two accounts gives two rows.
const QByteArray RawCategorySql = rawLinesSql(R"(
       case when e.TransType in (37, 38) then iif(e.TransType = 37, 2, 1) else f.CType end as CType,
       case when e.TransType in (37, 38) then 0 when f.ID1 = 0 then f.ID else f.ID1 end as FatherID,
       case when e.TransType in (37, 38) then 0 else f.ID end as CategoryID,
       a.AcctID, max(case when e.TransType in (37, 38) then y.Name else f.CName end) as ccname, sum(a.Amount) as Cquant)",
                                              " group by 1, 2, 3, 4 order by 1, 2, 3, 4");

qint64 summedOver(sqlite3 *db, const QByteArray &sql, const QDate &begin, const QDate &end, RawTexts &texts)
{
    RawStatement q(db, sql.constData());
    q.bind(1, RawDateText(begin));
    q.bind(2, RawDateText(end));
    return SumOfRows(q, &texts);
}

} // namespace

// The lines' spans are offsets into the texts returned with them, so the two must be kept
// together. The column numbers below follow the select list of RawCapitalSql.
RawCapitalLines ReadRawCapitalLines(sqlite3 *db, const QDate &begin, const QDate &end)
{
    RawStatement q(db, RawCapitalSql);
    q.bind(1, RawDateText(begin));
    q.bind(2, RawDateText(end));
    RawCapitalLines raw;
    while (q.row()) {
        RawCapitalLine line{};
        line.acct = int(q.number(0));
        line.object = int(q.number(1));
        line.trans = int(q.number(2));
        line.day = q.text(3, raw.texts);
        // An integer in ten-thousandths: 125000 stands for 12.50.
        line.amount = q.number(4);
        line.category = int(q.number(5));
        // The other side of a transfer: with AcctNo1 = 3 and AcctNo2 = 7, the line on account 3
        // gives 7 and the line on 7 gives 3. It is 0 when neither differs from the line's account.
        line.other = int(q.number(6));
        line.kind = int(q.number(7));
        line.kindName = q.text(8, raw.texts);
        line.currency = int(q.number(9));
        line.acctKind = int(q.number(10));
        line.acctKindName = q.text(11, raw.texts);
        raw.lines.push_back(line);
    }
    return raw;
}

double ReadRawDailyLines(sqlite3 *db, const QDate &begin, const QDate &end, std::vector<RawDailyLine> &lines, RawTexts &texts)
{
    // Both are emptied together, as spans from an earlier read would not match the refilled
    // buffer.
    lines.clear();
    texts.bytes.clear();
    RawStatement q(db, RawDailyLinesSql.constData());
    q.bind(1, RawDateText(begin));
    q.bind(2, RawDateText(end));
    double total = 0;
    while (q.row()) {
        // Filled by position: the numbers first, then the texts of columns 4, 8 and 10, so this
        // order must match the members of RawDailyLine.
        lines.push_back({q.number(0), q.number(1), q.number(2), q.number(3), q.number(5), q.number(6), q.number(7),
                         q.number(9), q.number(11), q.text(4, texts), q.text(8, texts), q.text(10, texts)});
        total += double(PriceMemory()->GetPrice(int(lines.back().Object), 1)) * double(lines.back().Amount) / 1e4;
    }
    return total;
}

qint64 RawCategoryMonths(sqlite3 *db, const QDate &begin, const QDate &end, RawTexts &texts)
{
    return summedOver(db, RawCategoryMonthSql, begin, end, texts);
}

qint64 RawCategories(sqlite3 *db, const QDate &begin, const QDate &end, RawTexts &texts)
{
    return summedOver(db, RawCategorySql, begin, end, texts);
}
