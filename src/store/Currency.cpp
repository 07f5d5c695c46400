/*
 * Converts fixed-point values from and to real numbers and text. Text is handled in integer
 * arithmetic throughout, so no binary fraction can disturb the four decimals; only fromDouble
 * passes through floating point.
 */
#include "store/Currency.h"

#include <algorithm>
#include <cfenv>
#include <climits>
#include <cmath>

double Round(double value)
{
    // std::nearbyint follows the current rounding mode, which is round-to-nearest-even by default.
    return std::nearbyint(value);
}

Currency Currency::fromDouble(double value)
{
    return fromRaw(int64_t(Round(value * double(Scale))));
}

QString Currency::toString(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    int64_t div = 1;
    for (int i = decimals; i < 4; ++i)
        div *= 10;
    const int64_t mag = m_raw < 0 ? -m_raw : m_raw;
    const int64_t scaled = (mag + div / 2) / div; // halves away from zero
    int64_t unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    QString s = QString::number(scaled / unit);
    if (decimals > 0)
        s += QLatin1Char('.') + QString::number(scaled % unit).rightJustified(decimals, QLatin1Char('0'));
    // Raw -49 at two decimals scales to 0 and shows "0.00" without a sign; raw -50 scales to 1 and
    // shows "-0.01".
    if (m_raw < 0 && scaled != 0)
        s.prepend(QLatin1Char('-'));
    return s;
}

bool Currency::tryParse(const QString &text, Currency &out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    qsizetype i = 0;
    bool negative = false;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        negative = t[0] == QLatin1Char('-');
        ++i;
    }
    int64_t whole = 0, frac = 0;
    int fracDigits = 0;
    bool digits = false, point = false;
    bool roundUp = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('.') && !point) {
            point = true;
            continue;
        }
        if (!c.isDigit() || c.unicode() > '9')
            return false;
        digits = true;
        const int d = c.unicode() - '0';
        if (!point) {
            // Checked before the digit is added, so that whole times Scale, plus four decimals and
            // a rounding carry, still fits 64 bits.
            if (whole > (INT64_MAX / Scale - 9) / 10)
                return false;
            whole = whole * 10 + d;
        } else if (fracDigits < 4) {
            frac = frac * 10 + d;
            ++fracDigits;
        } else if (fracDigits == 4) {
            // The fifth decimal alone decides the rounding; later ones must still be digits but
            // change nothing. "0.99995" gives frac 9999 and a carry, hence raw 10000.
            roundUp = d >= 5;
            ++fracDigits;
        }
    }
    if (!digits)
        return false;
    // Pads a short fraction to four places: "1.5" has frac 5, which becomes 5000, so raw is 15000.
    for (int k = std::min(fracDigits, 4); k < 4; ++k)
        frac *= 10;
    int64_t raw = whole * Scale + frac + (roundUp ? 1 : 0);
    out = fromRaw(negative ? -raw : raw);
    return true;
}
