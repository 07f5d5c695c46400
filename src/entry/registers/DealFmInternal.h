#pragma once
// What the files of the register page base share: the field-name and value helpers and the texts
// more than one of them shows.

#include <QDate>
#include <QLatin1String>
#include <QString>
#include <QVariant>

namespace deal_page {

inline const QString AskSaveText = QStringLiteral("此记录已经改变，保存吗？");

constexpr int PersonKinds = 1 | 2; // family members and other persons

inline bool sameName(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

inline QDate dateOfValue(const QVariant &value)
{
    return QDate::fromString(value.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

// The transaction id of a running-balance key: from its 11th character on, trimmed.
inline int idOfBalanceKey(const QString &key)
{
    return key.mid(10).trimmed().toInt();
}

} // namespace deal_page
