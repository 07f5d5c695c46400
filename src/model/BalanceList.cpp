/*
 * Replays the lines of one holding in register order and rewrites the cost of the outgoing ones at
 * the moving average. GetCostBefore supplies the opening sums, the lines from the point on are
 * copied into memory, and a running cost and quantity pass from line to line. Changes go through
 * TCostRewrite, which updates rows and collects the balance differences; these and the final cost
 * are queued on the write scope before the commit. One query object serves the line reads and the
 * updates of a run, so a result must be copied out and closed before the next statement.
 */
#include "model/BalanceList.h"

#include <QDate>
#include <cmath>
#include <vector>

#include "model/Balance.h"
#include "store/BaseObject.h"
#include "store/Clock.h"
#include "store/WriteScope.h"

namespace {

// One statement line as the recomputation reads and rewrites it.
struct THoldingRow {
    qint64 ID = 0;
    int TransID = 0;
    int AcctID = 0;
    int ObjectID = 0;
    int CategoryID = 0;
    QDate Date;
    Currency Amount;
    Currency Cost;
    Currency ESum;
};

// The order is a contract with ReadRow, which picks the fields by position; a column added or
// moved here must change there and in THoldingRow too.
const QString LineColumns = QStringLiteral("ID, TransID, AcctID, TransObjectID, CategoryID, TransDate, Amount, Cost, ESum");

THoldingRow ReadRow(TBaseQuery &q)
{
    return {q.Fields(0)->AsInt64(),    q.Fields(1)->AsInteger(), q.Fields(2)->AsInteger(),
            q.Fields(3)->AsInteger(),  q.Fields(4)->AsInteger(),
            QDate::fromString(q.Fields(5)->AsString(), QLatin1String(DateFormat)),
            q.Fields(6)->AsCurrency(), q.Fields(7)->AsCurrency(), q.Fields(8)->AsCurrency()};
}

// Appends to rows and closes the query, so that the caller can run updates on the same object
// while it walks the copied lines.
bool ReadRows(TBaseQuery &q, const QString &sql, const SqlParams &params, std::vector<THoldingRow> &rows)
{
    if (!q.OpenSQL(sql, params))
        return false;
    for (; !q.Eof(); q.Next())
        rows.push_back(ReadRow(q));
    q.Close();
    return true;
}

// The cost of an outgoing quantity at the average of what is held: q / Quantity × TotalCost, to the
// nearest unit of the fixed-point form.
Currency ReleasedCost(Currency q, Currency quantity, Currency totalCost)
{
    // With nothing held there is no average to apply and the division below would have a zero
    // divisor, so the released cost is 0.
    if (quantity.isZero())
        return Currency();
    // q is negative for an outgoing line and so is the result: -100 out of 300 held at a total of
    // 3000 releases -1000. Working in long double keeps the product of two raw values from
    // overflowing an integer.
    const long double share = (long double)q.raw() / (long double)quantity.raw();
    return Currency::fromRaw(int64_t(std::nearbyint(share * (long double)totalCost.raw())));
}

class TCostRewrite
{
public:
    explicit TCostRewrite(TBaseQuery &q)
        : m_query(q)
    {
    }

    // Writes the row's new amount, category and cost when they differ from the stored ones.
    bool Put(const THoldingRow &stored, const THoldingRow &changed)
    {
        // An unchanged line causes no update and leaves no move, so a holding whose figures are
        // already right is not written again.
        if (stored.Amount == changed.Amount && stored.Cost == changed.Cost && stored.CategoryID == changed.CategoryID)
            return true;
        if (!m_query.ExecSQL(QStringLiteral("update TBStatement set Amount=?, Cost=?, CategoryID=? where ID=?"),
                             {changed.Amount, changed.Cost, changed.CategoryID, changed.ID}))
            return false;
        // Recorded only after the update succeeded, and as differences: a cost going from -900 to
        // -1000 yields a cost move of -100.
        m_moves.push_back({stored.AcctID, stored.ObjectID, stored.Date, changed.Amount - stored.Amount,
                           changed.Cost - stored.Cost});
        return true;
    }
    std::vector<TBalanceMove> TakeMoves() { return std::move(m_moves); }

private:
    TBaseQuery &m_query;
    std::vector<TBalanceMove> m_moves;
};

// The three lines that finish a sale, following its holding line in the transaction; none when the
// transaction is no sale or its lines are not laid out as a sale's.
std::vector<THoldingRow> SaleLinesAfter(TBaseQuery &q, const THoldingRow &holding)
{
    const int kind = q.GetSQLValue(QStringLiteral("select TransType from TBTransaction where ID=?"),
                                   QStringLiteral("TransType"), {holding.TransID})
                         .toInt();
    std::vector<THoldingRow> lines;
    // The kind is tested first, so lines are read for sales only; the three smallest IDs above the
    // holding line's are taken as its followers.
    if (!TBalanceList::IsSaleKind(kind)
        || !ReadRows(q, QStringLiteral("select %1 from TBStatement where TransID=? and ID>? order by ID limit 3").arg(LineColumns),
                     {holding.TransID, holding.ID}, lines))
        return {};
    // 0 has to be accepted beside the two categories, because RecalcCosts writes 0 when a sale
    // breaks even and must recognise the same lines on its next run.
    const auto gainCategory = [](int category) {
        return category == 0 || category == TBalanceList::GainCategory || category == TBalanceList::LossCategory;
    };
    const bool laidOut = lines.size() == 3 && lines[0].AcctID > 0 && lines[0].CategoryID == 20
        && lines[1].AcctID == lines[0].AcctID && gainCategory(lines[1].CategoryID) && lines[2].AcctID == -1
        && gainCategory(lines[2].CategoryID);
    return laidOut ? lines : std::vector<THoldingRow>{};
}

void QueueCostOfHolding(WriteScope &scope, int acctID, int objectID, Currency totalCost)
{
    // The values are captured by copy because the callback runs after this function has returned.
    // It assigns the final cost outright instead of adding a difference.
    scope.onCommit([acctID, objectID, totalCost] {
        if (TAcctObjBalance *cache = AcctObjBalance())
            if (TAcctObjBalanceItem *item = cache->UpdateBalance(acctID, objectID, Clock::todayValue(), Currency()))
                item->Cost = totalCost;
    });
}

} // namespace

// For other kinds RecalcCosts still values the outgoing line but leaves the rest of the
// transaction alone.
bool TBalanceList::IsSaleKind(int transType)
{
    switch (transType) {
    case 14: case 19: case 23: case 24: case 25: case 30: return true;
    default: return false;
    }
}

double TBalanceList::GetCostBefore(int acctID, int objectID, TDateTime date, int transID, Currency &totalCost,
                                   Currency &quantity)
{
    TLbQuery q;
    const QDate day = DateTimeToDate(date);
    totalCost = quantity = Currency();
    // ?3 appears twice but is bound once. coalesce turns the null sum of an empty selection into
    // 0, so a first purchase starts from nothing held.
    if (q.OpenSQL(QStringLiteral("select coalesce(sum(Cost), 0), coalesce(sum(Amount), 0) from TBStatement"
                                 " where AcctID=?1 and TransObjectID=?2 and (TransDate<?3 or (TransDate=?3 and TransID<?4))"),
                  {acctID, objectID, day, transID})
        && !q.Eof()) {
        totalCost = q.Fields(0)->AsCurrency();
        quantity = q.Fields(1)->AsCurrency();
    }
    // The sums are handed back even when the quantity is zero or negative; only the average falls
    // back to 0 then. 300 units costing 3000 give 10.
    return quantity > Currency() ? totalCost.toDouble() / quantity.toDouble() : 0;
}

double TBalanceList::GetQuantityBefore(int acctID, int objectID, TDateTime date, int transID)
{
    QString sql = QStringLiteral("select coalesce(sum(Amount), 0) as TSum from TBStatement where AcctID=?1 and TransObjectID=?2");
    SqlParams params{acctID, objectID};
    // A transaction id makes the limit exclusive within its day, while a date alone includes the
    // whole day: with transactions 5 and 8 on one date, id 8 counts only the lines of 5, and id 0
    // counts both.
    if (transID != 0) {
        sql += QStringLiteral(" and (TransDate<?3 or (TransDate=?3 and TransID<?4))");
        params.push_back(DateTimeToDate(date));
        params.push_back(transID);
    } else if (date > 0) {
        sql += QStringLiteral(" and TransDate<=?3");
        params.push_back(DateTimeToDate(date));
    }
    TLbQuery q;
    if (!q.OpenSQL(sql, params) || q.Eof())
        return 0;
    return q.Fields(0)->AsCurrency().toDouble();
}

bool TBalanceList::RecalcCosts(int acctID, int objectID, TDateTime date, int transID)
{
    TLbQuery q;
    WriteScope scope(q.GetConnect());
    Currency totalCost, quantity;
    GetCostBefore(acctID, objectID, date, transID, totalCost, quantity);
    std::vector<THoldingRow> holding;
    // The condition complements the one in GetCostBefore, so a line counts either in the opening
    // sums or in the replay, not in both. The ID settles the order within one transaction.
    if (!ReadRows(q,
                  QStringLiteral("select %1 from TBStatement where AcctID=?1 and TransObjectID=?2 and"
                                 " (TransDate>?3 or (TransDate=?3 and TransID>=?4)) order by TransDate, TransID, ID")
                      .arg(LineColumns),
                  {acctID, objectID, DateTimeToDate(date), transID}, holding))
        return false;
    TCostRewrite rewrite(q);
    for (const THoldingRow &stored : holding) {
        THoldingRow line = stored;
        const bool outgoing = line.Amount < Currency();
        if (outgoing) {
            // Uses the sums as they stood before this line, which is added to them only
            // afterwards.
            line.Cost = ReleasedCost(line.Amount, quantity, totalCost);
            if (!rewrite.Put(stored, line))
                return false;
        }
        // Incoming lines bring their stored cost and outgoing ones take off the cost just
        // computed, so a sale keeps the average, apart from rounding: 300 for 3000 becomes 200 for
        // 2000.
        totalCost += line.Cost;
        quantity += line.Amount;
        if (!outgoing)
            continue;
        // line.Cost is negative here, so this is ESum less the released cost: ESum 1200 with cost
        // -1000 gives 200 and category 22, ESum 900 gives -100 and category 23.
        const Currency gain = line.ESum + line.Cost;
        const int category = gain > Currency() ? GainCategory : gain < Currency() ? LossCategory : 0;
        std::vector<THoldingRow> sale = SaleLinesAfter(q, stored);
        if (sale.empty())
            continue;
        // With the gain of 200 the three lines get the amounts 1000, 200 and -200; the last two
        // cancel out and share one category.
        THoldingRow released = sale[0], gainLine = sale[1], counter = sale[2];
        released.Amount = -line.Cost;
        gainLine.CategoryID = counter.CategoryID = category;
        gainLine.Amount = gain;
        counter.Amount = -gain;
        if (!rewrite.Put(sale[0], released) || !rewrite.Put(sale[1], gainLine) || !rewrite.Put(sale[2], counter))
            return false;
    }
    QueueBalanceMoves(scope, rewrite.TakeMoves());
    QueueCostOfHolding(scope, acctID, objectID, totalCost);
    return scope.commit();
}
