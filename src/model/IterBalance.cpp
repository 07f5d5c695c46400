#include "model/IterBalance.h"

#include <algorithm>

#include "store/BaseQuery.h"

QString IterBalanceKey(int id, const QDate &date)
{
    return date.toString(QStringLiteral("yyyyMMdd")) + QString::asprintf("%12d", id);
}

QString IterBalanceKey(int id, TDateTime date)
{
    return IterBalanceKey(id, DateTimeToDate(date));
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
    for (query->First(); !query->Eof(); query->Next()) {
        const QString key = IterBalanceKey(id->AsInteger(), date->AsDateTime());
        const int existing = IndexOf(key);
        if (existing >= 0)
            Remove(existing);
        Count(amount->AsCurrency(), 1);
        Insert(key, amount->AsCurrency());
    }
    RecalcFrom(0);
}

int TIterBalance::LowerBound(const QString &key) const
{
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), key,
                                     [](const Row &row, const QString &k) { return row.first < k; });
    return int(it - m_rows.begin());
}

int TIterBalance::IndexOf(const QString &key) const
{
    const int index = LowerBound(key);
    return index < Count() && m_rows[size_t(index)].first == key ? index : -1;
}

TSumIter *TIterBalance::FindItem(const QString &key)
{
    const int index = IndexOf(key);
    return index < 0 ? nullptr : &m_rows[size_t(index)].second;
}

int TIterBalance::Insert(const QString &key, Currency amount)
{
    const int index = LowerBound(key);
    const Currency previous = index == 0 ? OpeningBalance : m_rows[size_t(index - 1)].second.Balance;
    m_rows.insert(m_rows.begin() + index, Row{key, TSumIter(previous, amount)});
    return index;
}

void TIterBalance::Remove(int index)
{
    Count(m_rows[size_t(index)].second.Amount, -1);
    m_rows.erase(m_rows.begin() + index);
}

// Moves the totals by a row's amount: Sign 1 adds the row, −1 takes it out.
void TIterBalance::Count(Currency amount, int sign)
{
    const Currency signedAmount = sign > 0 ? amount : -amount;
    if (amount >= Currency())
        InTotal += signedAmount;
    else
        OutTotal -= signedAmount;
}

TSumIter *TIterBalance::AddItem(const QString &key, Currency amount)
{
    if (IndexOf(key) >= 0) {
        ReplaceItem(key, key, amount);
        return FindItem(key);
    }
    Count(amount, 1);
    Balance += amount;
    const int index = Insert(key, amount);
    RecalcFrom(index);
    return &m_rows[size_t(index)].second;
}

void TIterBalance::ReplaceItem(const QString &oldKey, const QString &newKey, Currency amount)
{
    const int oldIndex = IndexOf(oldKey);
    if (oldIndex < 0)
        return;
    Balance -= m_rows[size_t(oldIndex)].second.Amount;
    Remove(oldIndex);
    // A row already under the new key is the same transaction's: it is replaced too.
    int from = oldIndex;
    const int clash = IndexOf(newKey);
    if (clash >= 0) {
        Balance -= m_rows[size_t(clash)].second.Amount;
        Remove(clash);
        from = std::min(from, clash);
    }
    Count(amount, 1);
    Balance += amount;
    RecalcFrom(std::min(Insert(newKey, amount), from));
}

void TIterBalance::DeleteItem(const QString &key)
{
    const int index = IndexOf(key);
    if (index < 0)
        return;
    Balance -= m_rows[size_t(index)].second.Amount;
    Remove(index);
    RecalcFrom(index);
}

void TIterBalance::RecalcFrom(int index)
{
    index = std::max(index, 0);
    if (index >= Count())
        return;
    Currency balance = index == 0 ? OpeningBalance : m_rows[size_t(index - 1)].second.Balance;
    for (size_t i = size_t(index); i < m_rows.size(); ++i)
        balance = m_rows[i].second.Recalc(balance);
}

void TIterBalance::Clear()
{
    m_rows.clear();
    InTotal = Currency();
    OutTotal = Currency();
}
