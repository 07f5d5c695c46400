#pragma once
// Fixed-point values with four decimals, as the book stores amounts, quantities, prices and rates:
// a 64-bit integer holding the value times 10000. Sums of Currency values are exact.

#include <QString>
#include <compare>
#include <cstdint>

// Rounds to the nearest integer, halves to the even neighbour, as the program's runtime does.
double Round(double value);

class Currency
{
public:
    static constexpr int64_t Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(int64_t raw) { Currency c; c.m_raw = raw; return c; }
    // A real value times 10000, rounded (halves to even).
    static Currency fromDouble(double value);
    static constexpr Currency fromInt(int64_t units) { return fromRaw(units * Scale); }

    constexpr int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / Scale; }
    constexpr bool isZero() const { return m_raw == 0; }

    // "0.00" (amounts) or "0.0000" (rates); halves are rounded away from zero, as the display does.
    QString toString(int decimals = 2) const;
    // Parses "123", "-1.5", "0.0001"; false when the text is no number.
    static bool tryParse(const QString &text, Currency &out);

    constexpr Currency operator-() const { return fromRaw(-m_raw); }
    constexpr Currency operator+(Currency o) const { return fromRaw(m_raw + o.m_raw); }
    constexpr Currency operator-(Currency o) const { return fromRaw(m_raw - o.m_raw); }
    constexpr Currency &operator+=(Currency o) { m_raw += o.m_raw; return *this; }
    constexpr Currency &operator-=(Currency o) { m_raw -= o.m_raw; return *this; }
    constexpr auto operator<=>(const Currency &) const = default;

private:
    int64_t m_raw = 0;
};
