#pragma once
// A value per id looked up once: the statistics and the reports read the same few ids (accounts,
// categories, persons) for many rows. The reference answered holds until the next look-up.

#include <QHash>
#include <functional>

template <typename Value>
class TIdCache
{
public:
    explicit TIdCache(std::function<Value(int)> lookUp) : m_lookUp(std::move(lookUp)) {}

    const Value &operator()(int id)
    {
        auto it = m_values.find(id);
        if (it == m_values.end())
            it = m_values.insert(id, m_lookUp(id));
        return *it;
    }

private:
    std::function<Value(int)> m_lookUp;
    QHash<int, Value> m_values;
};
