/*
 * Computes the fees of securities trades from a table of ten rate rows and stores edits to that
 * table. CalcFee turns a security into a fee kind and asks GetFee for its row, which loads the
 * account's table when another one, or none, is in memory. For editing, the order is LoadFees,
 * SetFee, SaveFees: SaveFees writes all ten slots as they stand, and a load in between discards
 * unsaved rows. A failed load or save leaves the table marked as not loaded.
 */
#include "model/BondCalc.h"

#include "model/StdTransObject.h"
#include "store/BaseObject.h"
#include "store/Book.h"
#include "store/ChangeCount.h"
#include "store/WriteScope.h"

#include <cmath>

namespace {

// A column's index here must match the index of its member in rate(); reads, parameter lists and
// SQL column lists pair them by position.
constexpr const char *RateColumns[] = {"YJFL", "YHSL", "JSFL", "JYGF", "ZDYJ", "GHF", "FJF", "JSFSX"};

bool validType(int type)
{
    return type >= 1 && type <= TBondCalc::FeeKindCount;
}

long double &rate(TTransFeeRow &row, int index)
{
    long double *rates[] = {&row.YJFL, &row.YHSL, &row.JSFL, &row.JYGF, &row.ZDYJ, &row.GHF, &row.FJF, &row.JSFSX};
    return *rates[index];
}

QString rateColumnList()
{
    QStringList columns;
    for (const char *column : RateColumns)
        columns << QLatin1String(column);
    return columns.join(QStringLiteral(", "));
}

// The rows the query holds, each into the slot of its Type; rows of other Types are passed over.
void storeRows(TLbQuery &q, std::array<TTransFeeRow, TBondCalc::FeeKindCount> &rows)
{
    // A slot without a matching row keeps its contents, which lets LoadFees run this twice: the
    // defaults first, then the account's rows, each replacing all eight rates of its kind.
    for (; !q.Eof(); q.Next()) {
        const int type = q.FieldByName(QStringLiteral("Type"))->AsInteger();
        if (!validType(type))
            continue;
        TTransFeeRow &row = rows[size_t(type - 1)];
        row.Type = type;
        for (int i = 0; i < 8; ++i)
            rate(row, i) = q.FieldByName(QLatin1String(RateColumns[i]))->AsFloat();
    }
    q.Close();
}

SqlParams rowParams(const TTransFeeRow &source, int type)
{
    // rate() takes a row it may modify, hence the copy.
    TTransFeeRow row = source;
    SqlParams params{type};
    for (int i = 0; i < 8; ++i)
        params.push_back(double(rate(row, i)));
    return params;
}

bool saveDefaultRow(TLbQuery &q, const TTransFeeRow &row, int type)
{
    QStringList updates;
    for (const char *column : RateColumns)
        updates << QStringLiteral("%1 = excluded.%1").arg(QLatin1String(column));
    // excluded stands for the row whose insert met an existing Type, so the statement either adds
    // the default row or overwrites its eight rates.
    return q.ExecSQL(QStringLiteral("insert into common.TbTransFee (Type, %1) values (?, ?, ?, ?, ?, ?, ?, ?, ?) "
                                    "on conflict (Type) do update set %2")
                         .arg(rateColumnList(), updates.join(QStringLiteral(", "))),
                     rowParams(row, type));
}

// A plain insert, so WriteFees has to delete the account's former rows beforehand.
bool saveAccountRow(TLbQuery &q, const TTransFeeRow &row, int type, int acctID)
{
    SqlParams params = rowParams(row, type);
    params.insert(params.begin(), acctID);
    return q.ExecSQL(QStringLiteral("insert into TBAcctTransFee (AcctID, Type, %1) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                         .arg(rateColumnList()),
                     params);
}

} // namespace

QString TBondCalc::FeeKindName(int type)
{
    static const char *const names[] = {"沪市股票", "沪市基金", "沪投资基金", "沪市债券", "深市股票",
                                        "深市基金", "深投资基金", "深市债券", "沪市B股", "深市B股"};
    return validType(type) ? QString::fromUtf8(names[type - 1]) : QString();
}

// Types 5 and 6 are decided by the start of the code: type 6 gives kind 3 for 500 and kind 2 for
// 5505. Other codes of these types give 0, for which CalcFee charges nothing.
int TBondCalc::FeeKindOf(int secuType, const QString &code)
{
    switch (secuType) {
    case 1: return 5;
    case 2: return 1;
    case 3: return 8;
    case 4: return 4;
    case 5:
        if (code.startsWith(QLatin1String("174")))
            return 6;
        return code.startsWith(QLatin1String("184")) ? 7 : 0;
    case 6:
        if (code.startsWith(QLatin1String("500")))
            return 3;
        return code.startsWith(QLatin1String("5505")) ? 2 : 0;
    case 7: return 10;
    case 8: return 9;
    default: return 0;
    }
}

long double TBondCalc::RoundFee(long double value)
{
    // 1.236 becomes 124.1, is cut to 124 and gives 1.24; 1.234 becomes 123.9 and gives 1.23.
    return std::trunc(value * 100 + 0.5L) / 100;
}

void TBondCalc::ClearTable()
{
    for (int type = 1; type <= FeeKindCount; ++type)
        m_rows[size_t(type - 1)] = TTransFeeRow{type};
}

void TBondCalc::Reset()
{
    m_loaded = false;
    m_acctID = -1;
}

bool TBondCalc::LoadFees(int acctID)
{
    // Unmarking the table before reading means that a failure further down cannot leave it looking
    // loaded; clearing it keeps the former account's rates out of kinds that have no row.
    Reset();
    ClearTable();
    TLbQuery q;
    if (!q.OpenSQL(QStringLiteral("select * from common.TbTransFee where Type <= 10")))
        return false;
    storeRows(q, m_rows);
    if (acctID != 0) {
        if (!q.OpenSQL(QStringLiteral("select * from TBAcctTransFee where AcctID = ?"), {acctID}))
            return false;
        storeRows(q, m_rows);
    }
    m_loaded = true;
    m_acctID = acctID;
    return true;
}

TTransFeeRow TBondCalc::GetFee(int type, int acctID)
{
    if (!validType(type))
        return TTransFeeRow{type};
    if ((!m_loaded || m_acctID != acctID) && !LoadFees(acctID))
        return TTransFeeRow{type};
    return m_rows[size_t(type - 1)];
}

bool TBondCalc::SetFee(const TTransFeeRow &row)
{
    if (!validType(row.Type))
        return false;
    // Neither the loaded flag nor the account changes, so on an unloaded table the next GetFee
    // reads the tables and drops this row.
    m_rows[size_t(row.Type - 1)] = row;
    return true;
}

bool TBondCalc::SaveFees(int acctID)
{
    if (WriteFees(acctID))
        return LoadFees(acctID);
    // The rates not stored are not used either: the next use reads what the book holds.
    Reset();
    return false;
}

bool TBondCalc::WriteFees(int acctID)
{
    TLbQuery q;
    WriteScope scope(q.GetConnect());
    // Deleting and inserting share one scope, so a failing insert returns before the commit and
    // the deletion is not committed on its own.
    if (acctID > 0 && !q.ExecSQL(QStringLiteral("delete from TBAcctTransFee where AcctID = ?"), {acctID}))
        return false;
    for (int type = 1; type <= FeeKindCount; ++type) {
        const TTransFeeRow &row = m_rows[size_t(type - 1)];
        if (!(acctID > 0 ? saveAccountRow(q, row, type, acctID) : saveDefaultRow(q, row, type)))
            return false;
    }
    IncChangeCount();
    return scope.commit();
}

int TBondCalc::CalcFee(int objectID, int secuType, const QString &code, int acctID, long double price,
                       long double quantity, long double &totalFee, long double &commission)
{
    // Set first so that the early returns below leave both fees at 0.
    totalFee = 0;
    commission = 0;
    if (quantity == 0 || price == 0)
        return 1;
    QString secuCode = code;
    if (secuCode.isEmpty() || secuType <= 0) {
        TSecuritiesObj security;
        if (!security.Load(objectID))
            return 1;
        secuCode = security.SecuCode;
        secuType = security.SecuType;
    }
    const int kind = secuType > 0 ? FeeKindOf(secuType, secuCode) : 0;
    if (kind == 0)
        return 1;
    const TTransFeeRow row = GetFee(kind, acctID);

    const int unit = QuotesPer100(kind) ? 100 : 1;
    // Bond prices are per 100 units, so 50 units at 101.5 make 50.75; for other kinds 1000 units
    // at 12.5 make 12500.
    const long double amount = quantity * price / unit;
    commission = RoundFee(amount * row.YJFL);
    // On 12500 a YJFL of 0.0003 gives 3.75, which a ZDYJ of 5 raises to 5.
    if (commission < row.ZDYJ)
        commission = row.ZDYJ;
    long double transfer = quantity * row.GHF / 1000;
    // A transfer fee above 0 is at least 1: with GHF 0.6, 1000 units give 0.6 and are charged 1. A
    // rate of 0 stays free.
    if (transfer > 0 && transfer < 1)
        transfer = 1;
    transfer = RoundFee(transfer);
    long double settlement = amount * row.JSFL;
    if (row.JSFSX > 0 && row.JSFSX < settlement)
        settlement = row.JSFSX;
    // The commission is already contained in totalFee, so a caller must not add it again. With
    // YHSL 0.001 and the remaining rates 0, the same trade comes to 12.5 + 5 + 1 = 18.5.
    totalFee = RoundFee(amount * (row.YHSL + row.JYGF) + commission + transfer + settlement + row.FJF);
    return unit;
}

TBondCalc &BookBondCalc()
{
    static TBondCalc calc;
    return calc;
}

void InstallFeeHooks(TBook &book)
{
    book.SetHook(TBookHook::ResetFeeTable, [] { BookBondCalc().Reset(); });
}
