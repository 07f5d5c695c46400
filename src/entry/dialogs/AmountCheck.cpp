/*
 * Judges a typed amount after taking off outer blanks and commas; Read accepts only what
 * TextProblem passes, so message and value cannot disagree.
 */
#include "entry/dialogs/AmountCheck.h"

namespace AmountCheck {

namespace {

QString plainText(const QString &text)
{
    QString plain = text.trimmed();
    plain.remove(QLatin1Char(','));
    return plain;
}

} // namespace

QString TextProblem(const QString &text)
{
    const QString plain = plainText(text);
    if (plain.isEmpty())
        return QString();
    Currency amount;
    if (!Currency::tryParse(plain, amount))
        return QStringLiteral("请输入有效的数字");
    // Counted without commas but with sign and decimal point: "1,234,567,890" counts as 10
    // characters, not 13.
    if (plain.size() > MaxLength)
        return QStringLiteral("金额不能超过%1位").arg(MaxLength);
    return QString();
}

bool Read(const QString &text, Currency &amount)
{
    const QString plain = plainText(text);
    return !plain.isEmpty() && TextProblem(plain).isEmpty() && Currency::tryParse(plain, amount);
}

QString IncExpProblem(Currency amount)
{
    return amount > Currency() ? QString() : QStringLiteral("金额不能为零和负数");
}

} // namespace AmountCheck
