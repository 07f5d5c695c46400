/*
 * Take keeps the first value given for each identity and compares later ones with it as plain
 * text, so "1.50" after "1.5" counts as a contradiction.
 */
#include "online/ReplyKeys.h"

TReplyKeys::TSeen TReplyKeys::Take(const QString &key, const QString &value, const QString &record, const QString &identity)
{
    const QString id = identity.isEmpty() ? key : identity;
    const auto given = m_given.constFind(id);
    if (given == m_given.cend()) {
        m_given.insert(id, {key, value, record});
        return New;
    }
    if (given->value == value)
        return Repeat;
    // Only the first contradiction sets the text; later ones are still returned as such.
    if (m_refusal.isEmpty())
        m_refusal = QStringLiteral("操作失败：%1在回答中出现两次，数值不同（%2和%3）").arg(given->key, given->record, record);
    return Contradiction;
}

QString ReplyRecordName(int number, const QString &operation)
{
    const QString name = QStringLiteral("第%1条记录").arg(number);
    return operation.isEmpty() ? name : operation + QLatin1Char(' ') + name;
}
