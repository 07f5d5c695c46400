/*
 * Rebuilds a comma-separated list from parsed integers, so that only plain numbers reach a
 * statement: "007,-2" becomes "7,-2", while "1,,2", "1, 2" or a lone "-" empties the whole result.
 */
#include "model/IntegerList.h"

#include <QStringList>
#include <algorithm>

QString ParseIntegerList(const QString &text)
{
    if (text.isEmpty())
        return {};
    QStringList numbers;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QStringView digits = QStringView(part).mid(part.startsWith(QLatin1Char('-')) ? 1 : 0);
        if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return {};
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok)
            return {};
        numbers << QString::number(value);
    }
    return numbers.join(QLatin1Char(','));
}
