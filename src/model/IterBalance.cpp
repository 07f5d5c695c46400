/*
 * Keeps a register's rows sorted by day and transaction id, each with its running balance. Text
 * keys from outside are packed into one 64-bit number, and look-ups are binary searches over the
 * sorted vector. Loading appends rows in key order and recalculates once at the end; later edits
 * change the totals, move the row and recalculate from the first position affected. Older rows can
 * be put in front without touching the balances already held.
 */
#include "model/IterBalance.h"

#include <algorithm>
#include <optional>

#include "store/BaseQuery.h"
#include "store/RowSet.h"

QString IterBalanceKey(int id, const QDate &date)
{
    // The id is padded to 12 places, which holds any 32-bit number with its sign: id 42 on
    // 2024-06-15 gives "20240615", ten spaces and "42". An invalid date adds no text, leaving the
    // id part alone.
    return date.toString(QStringLiteral("yyyyMMdd")) + QString::asprintf("%12d", id);
}

QString IterBalanceKey(int id, TDateTime date)
{
    return IterBalanceKey(id, DateTimeToDate(date));
}

namespace {

constexpr int IdDigits = 12;

quint64 rowKey(uint day, int id)
{
    // The sign bit flipped, so that ids order as numbers.
    return (quint64(day) << 32) | quint64(uint(id) ^ 0x80000000u);
}

uint dayOf(const QDate &date)
{
    // The day is held as a decimal number, 20240615 for 2024-06-15; an invalid date becomes 0 and
    // sorts before the others.
    return date.isValid() ? uint(date.year() * 10000 + date.month() * 100 + date.day()) : 0;
}

int digit(QChar c)
{
    return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : -1;
}

// The day of a "yyyy-MM-dd" text without building a QDate; none for any other text.
std::optional<uint> dayOfText(QStringView text)
{
    static constexpr int positions[] = {0, 1, 2, 3, 5, 6, 8, 9};
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    int digits[8];
    for (int i = 0; i < 8; ++i)
        if ((digits[i] = digit(text[positions[i]])) < 0)
            return std::nullopt;
    const int year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    const int month = digits[4] * 10 + digits[5];
    const int day = digits[6] * 10 + digits[7];
    // A well-formed text that is no real day, such as 2024-02-30, is left to the general date
    // reading.
    if (!QDate::isValid(year, month, day))
        return std::nullopt;
    return uint(year * 10000 + month * 100 + day);
}

// The day of a row's date field: a date text directly, anything else as a date-time read would.
uint dayOfField(const TField &field)
{
    if (const std::optional<uint> day = dayOfText(field.AsString()))
        return *day;
    return dayOf(DateTimeToDate(field.AsDateTime()));
}

// The day of a row set's date value, read as dayOfField reads a field.
uint dayOfCell(const TRowSet &rows, const TCell &cell)
{
    if (cell.kind == TCell::Text)
        if (const std::optional<uint> day = dayOfText(rows.TextOf(cell)))
            return *day;
    TDateTime value = 0;
    const QVariant v = rows.VariantOf(cell);
    // A numeric cell already is a date-time value; NULL keeps the 0 set above.
    if (cell.kind == TCell::Integer || cell.kind == TCell::Real)
        value = v.toDouble();
    else if (cell.kind != TCell::Null)
        TextToDateTime(v.toString(), value);
    return dayOf(DateTimeToDate(value));
}

// A row set's number as a field reads it (NULL 0, a real rounded).
qint64 numberOfCell(const TRowSet &rows, const TCell &cell)
{
    switch (cell.kind) {
    case TCell::Integer:
        return cell.integer;
    case TCell::Real:
        return qint64(Round(cell.real));
    case TCell::Null:
        return 0;
    default:
        return qint64(Round(rows.VariantOf(cell).toString().trimmed().toDouble()));
    }
}

} // namespace

TIterBalance::RowKey TIterBalance::KeyOf(const QString &key)
{
    const QStringView text(key);
    // The last 12 characters are the id and what precedes them is the day. A key without a date
    // has an empty day part, which reads as 0 and so matches the row key of an invalid date.
    const qsizetype idStart = std::max<qsizetype>(0, text.size() - IdDigits);
    return rowKey(text.left(idStart).toUInt(), text.mid(idStart).trimmed().toInt());
}

QString TIterBalance::Key(int index) const
{
    const RowKey key = m_rows[size_t(index)].key;
    const uint day = uint(key >> 32);
    const int id = int(uint(key) ^ 0x80000000u);
    return (day == 0 ? QString() : QStringLiteral("%1").arg(day, 8, 10, QLatin1Char('0'))) +
           QStringLiteral("%1").arg(id, IdDigits);
}

void TIterBalance::LoadFromQuery(TBaseQuery *query, Currency openingBalance)
{
    if (!query)
        return;
    Clear();
    OpeningBalance = openingBalance;
    TField *id = query->FieldByName(IDField);
    TField *date = query->FieldByName(DateField);
    TField *amount = query->FieldByName(AmountField);
    for (query->First(); !query->Eof(); query->Next())
        Load(rowKey(dayOfField(*date), id->AsInteger()), amount->AsCurrency());
    // Load does not correct the balances after a row it inserts out of order, so one pass over all
    // rows follows.
    RecalcFrom(0);
}

bool TIterBalance::LoadFromRows(const TRowSet &rows, Currency openingBalance, Currency linesTotal,
                                const std::function<bool(int id)> &hasLine)
{
    Clear();
    OpeningBalance = openingBalance;
    const int id = rows.IndexOf(IDField), date = rows.IndexOf(DateField), amount = rows.IndexOf(AmountField);
    if (id < 0 || date < 0 || amount < 0)
        return false;
    Currency total;
    for (int record = 0; record < rows.RecordCount(); ++record) {
        const int row = rows.RowIndex(record);
        const Currency value = Currency::fromRaw(numberOfCell(rows, rows.Cell(row, amount)));
        const int transId = int(numberOfCell(rows, rows.Cell(row, id)));
        total += value;
        // A row of amount zero leaves the total check below unchanged, so that check could not
        // reveal a wrong one; hasLine has to confirm it. Other rows are not asked about.
        if (value != Currency() || hasLine(transId))
            Load(rowKey(dayOfCell(rows, rows.Cell(row, date)), transId), value);
    }
    // Rows that do not add up to linesTotal are not used: the list is emptied and false tells the
    // caller that nothing was loaded.
    if (total != linesTotal) {
        Clear();
        return false;
    }
    RecalcFrom(0);
    return true;
}

void TIterBalance::LoadLastRows(const TRowSet &rows, Currency closingBalance, const TLineAmount &lineAmount)
{
    Clear();
    // With no rows held, the closing balance serves as the opening balance, and PrependRows moves
    // it back. A closing balance of 1000 and last rows of +200 and -50 give an opening balance of
    // 850 and running balances of 1050 and 1000.
    OpeningBalance = closingBalance;
    PrependRows(rows, rows.RecordCount(), lineAmount);
}

void TIterBalance::PrependRows(const TRowSet &rows, int count, const TLineAmount &lineAmount)
{
    const int id = rows.IndexOf(IDField), date = rows.IndexOf(DateField);
    if (id < 0 || date < 0 || count <= 0)
        return;
    std::vector<Row> front;
    front.reserve(size_t(count));
    Currency moved;
    // The rows are taken as they come, without sorting; they have to be in key order and before
    // the rows held, or the binary searches would miss rows.
    for (int record = 0; record < count && record < rows.RecordCount(); ++record) {
        const int row = rows.RowIndex(record);
        const int transId = int(numberOfCell(rows, rows.Cell(row, id)));
        // A transaction without an amount here is left out altogether.
        if (const std::optional<Currency> value = lineAmount(transId)) {
            moved += *value;
            front.push_back({rowKey(dayOfCell(rows, rows.Cell(row, date)), transId), TSumIter(Currency(), *value)});
        }
    }
    // The rows read come in key order before the rows held: their balances run up to the opening
    // balance of those, which moves back to before them.
    OpeningBalance -= moved;
    Currency balance = OpeningBalance;
    for (Row &row : front)
        balance = row.item.Recalc(balance);
    // The rows already held need no recalculation, since the new ones end exactly at the balance
    // they started from.
    m_rows.insert(m_rows.begin(), front.begin(), front.end());
}

// A loaded row: appended when it comes after the last one, as the rows of a register do.
void TIterBalance::Load(RowKey key, Currency amount)
{
    Count(amount, 1);
    if (m_rows.empty() || m_rows.back().key < key) {
        m_rows.push_back({key, TSumIter(m_rows.empty() ? OpeningBalance : m_rows.back().item.Balance, amount)});
        return;
    }
    // A second row with the same key replaces the first. Its amount was counted above, and Remove
    // takes the old one out of the totals.
    const int existing = IndexOf(key);
    if (existing >= 0)
        Remove(existing);
    Insert(key, amount);
}

int TIterBalance::LowerBound(RowKey key) const
{
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), key,
                                     [](const Row &row, RowKey k) { return row.key < k; });
    return int(it - m_rows.begin());
}

int TIterBalance::IndexOf(RowKey key) const
{
    const int index = LowerBound(key);
    return index < Count() && m_rows[size_t(index)].key == key ? index : -1;
}

TSumIter *TIterBalance::FindItem(const QString &key)
{
    // The pointer leads into the vector, so it must not be kept across a call that adds or removes
    // rows.
    const int index = IndexOf(KeyOf(key));
    return index < 0 ? nullptr : &m_rows[size_t(index)].item;
}

int TIterBalance::Insert(RowKey key, Currency amount)
{
    // Places the row only: the caller has to count its amount and recalculate the balances behind
    // it.
    const int index = LowerBound(key);
    const Currency previous = index == 0 ? OpeningBalance : m_rows[size_t(index - 1)].item.Balance;
    m_rows.insert(m_rows.begin() + index, Row{key, TSumIter(previous, amount)});
    return index;
}

void TIterBalance::Remove(int index)
{
    // Counted out before the erase, while the amount can still be read; Balance is left to the
    // caller.
    Count(m_rows[size_t(index)].item.Amount, -1);
    m_rows.erase(m_rows.begin() + index);
}

// Moves the totals by a row's amount: Sign 1 adds the row, −1 takes it out.
void TIterBalance::Count(Currency amount, int sign)
{
    const Currency signedAmount = sign > 0 ? amount : -amount;
    // The amount itself picks the side, not the signed one, so that taking a row out reaches the
    // total it was added to. OutTotal grows as a positive figure: adding -30 raises it by 30, and
    // removing it lowers it by 30.
    if (amount >= Currency())
        InTotal += signedAmount;
    else
        OutTotal -= signedAmount;
}

TSumIter *TIterBalance::AddItem(const QString &key, Currency amount)
{
    if (IndexOf(KeyOf(key)) >= 0) {
        ReplaceItem(key, key, amount);
        return FindItem(key);
    }
    Count(amount, 1);
    Balance += amount;
    const int index = Insert(KeyOf(key), amount);
    RecalcFrom(index);
    return &m_rows[size_t(index)].item;
}

void TIterBalance::ReplaceItem(const QString &oldKey, const QString &newKey, Currency amount)
{
    const int oldIndex = IndexOf(KeyOf(oldKey));
    if (oldIndex < 0)
        return;
    Balance -= m_rows[size_t(oldIndex)].item.Amount;
    Remove(oldIndex);
    // A row already under the new key is the same transaction's: it is replaced too.
    int from = oldIndex;
    // Searched only after the old row is gone: its removal shifts the indexes, and with equal keys
    // the search would find the old row itself.
    const int clash = IndexOf(KeyOf(newKey));
    if (clash >= 0) {
        Balance -= m_rows[size_t(clash)].item.Amount;
        Remove(clash);
        from = std::min(from, clash);
    }
    Count(amount, 1);
    Balance += amount;
    // Recalculation starts at the earlier of the old and new places: a row moved from index 2 to 5
    // or from 5 to 2 needs it from 2 either way.
    RecalcFrom(std::min(Insert(KeyOf(newKey), amount), from));
}

void TIterBalance::DeleteItem(const QString &key)
{
    const int index = IndexOf(KeyOf(key));
    if (index < 0)
        return;
    Balance -= m_rows[size_t(index)].item.Amount;
    Remove(index);
    // The row that followed now stands at this index; when the last row was deleted, there is
    // nothing to recalculate.
    RecalcFrom(index);
}

void TIterBalance::RecalcFrom(int index)
{
    index = std::max(index, 0);
    if (index >= Count())
        return;
    Currency balance = index == 0 ? OpeningBalance : m_rows[size_t(index - 1)].item.Balance;
    for (size_t i = size_t(index); i < m_rows.size(); ++i)
        balance = m_rows[i].item.Recalc(balance);
}

void TIterBalance::Clear()
{
    // OpeningBalance is not reset here; the loading methods set it after clearing.
    m_rows.clear();
    InTotal = Currency();
    OutTotal = Currency();
}
