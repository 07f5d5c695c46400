#pragma once
// The statement lines of a transaction in memory: TStatementLine is one line (one row of the line
// table), TTransStatementList the ordered list of them that a transaction owns.

#include "store/Currency.h"

#include <vector>

struct TStatementLine {
    int AcctID = 0;        // −1 the counter line (the side outside the book's accounts), 0 unset
    int CategoryID = 0;
    int TransObjectID = 0; // the currency, security, fund, bond or household item moved
    Currency Amount;       // signed quantity: positive into the account
    Currency Cost;         // cost basis of a securities or adjustment line
    Currency ESum;         // the signed cash of a securities trade, on its first line
};

// A growable array of lines held by value. Count and Capacity lie in 0..MaxListSize and the
// capacity never falls below the count; an index lies in 0..Count−1. A number out of its range is
// written to the error log ("<n>超出余额列表范围") and the list stays as it was.
class TTransStatementList
{
public:
    static constexpr int MaxListSize = 67108863;

    // Appends a copy, growing first when the list is full; the new index, −1 when it cannot grow.
    int Add(const TStatementLine &line);
    // Copies a line out; false (line untouched) for an index out of range.
    bool Get(int index, TStatementLine &line) const;
    void Put(int index, const TStatementLine &line);
    // Removes a line; the later ones move down.
    void Delete(int index);
    void SetCapacity(int capacity);
    // Grows the capacity as needed and fills new lines with zeros, or drops lines from the end.
    void SetCount(int count);
    // Count 0 and capacity 0.
    void Clear();

    int Count() const { return int(m_items.size()); }
    int Capacity() const { return m_capacity; }
    const TStatementLine &operator[](int index) const { return m_items[size_t(index)]; }
    std::vector<TStatementLine>::const_iterator begin() const { return m_items.begin(); }
    std::vector<TStatementLine>::const_iterator end() const { return m_items.end(); }

private:
    // Capacity/4 more above 64, 16 more above 8, else 4 more.
    void Grow();
    bool InRange(int number, int low, int high) const;

    std::vector<TStatementLine> m_items;
    int m_capacity = 0;
};
