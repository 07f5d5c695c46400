/*
 * Keeps the lines in a vector beside a capacity of its own, m_capacity, which decides when the
 * list grows. Indexes and sizes given to the methods here pass through InRange, which logs a
 * refusal, and the caller then leaves the list unchanged.
 */
#include "model/TransStatementList.h"

#include "store/ErrProcess.h"

bool TTransStatementList::InRange(int number, int low, int high) const
{
    if (number >= low && number <= high)
        return true;
    TErrProcess::WriteLog(QString::number(number) + QStringLiteral("超出余额列表范围"));
    return false;
}

void TTransStatementList::Grow()
{
    // From empty the capacity runs 4, 8, 12, 28, 44, 60, 76, 95: at 76 a quarter, 19, is added.
    const int delta = m_capacity > 64 ? m_capacity / 4 : m_capacity > 8 ? 16 : 4;
    SetCapacity(m_capacity + delta);
}

int TTransStatementList::Add(const TStatementLine &line)
{
    if (Count() == m_capacity)
        Grow();
    // Still full means SetCapacity refused a size above MaxListSize; it does not clamp, so nothing
    // is added.
    if (Count() == m_capacity)
        return -1;
    m_items.push_back(line);
    return Count() - 1;
}

bool TTransStatementList::Get(int index, TStatementLine &line) const
{
    if (!InRange(index, 0, Count() - 1))
        return false;
    line = m_items[size_t(index)];
    return true;
}

void TTransStatementList::Put(int index, const TStatementLine &line)
{
    if (InRange(index, 0, Count() - 1))
        m_items[size_t(index)] = line;
}

void TTransStatementList::Delete(int index)
{
    if (InRange(index, 0, Count() - 1))
        m_items.erase(m_items.begin() + index);
}

void TTransStatementList::SetCapacity(int capacity)
{
    if (!InRange(capacity, Count(), MaxListSize))
        return;
    m_capacity = capacity;
    // The vector only ever reserves more; a lower capacity changes m_capacity alone.
    if (size_t(capacity) > m_items.capacity())
        m_items.reserve(size_t(capacity));
}

void TTransStatementList::SetCount(int count)
{
    if (!InRange(count, 0, MaxListSize))
        return;
    if (count > m_capacity)
        SetCapacity(count);
    m_items.resize(size_t(count));
}

void TTransStatementList::Clear()
{
    m_items.clear();
    m_items.shrink_to_fit();
    m_capacity = 0;
}
