#pragma once
// What the files of the register page base share: the field-name and value helpers and the texts
// more than one of them shows.

#include <QDate>
#include <QElapsedTimer>
#include <QLatin1String>
#include <QString>
#include <QVariant>

#include <memory>
#include <unordered_map>

#include "entry/registers/DealFm.h"
#include "model/TranslList.h"
#include "store/RowSet.h"

// The totals' pass of a register opened on its last rows (see TDealFm::LoadRunningBalances).
struct TDealFm::TTotalsPass {
    TTranslList::TRowSumsPass pass;
    std::unordered_map<int, Currency> lineAmounts;
    Currency before;
    int changes; // ChangeCount when the rows were read
    std::unique_ptr<TBusyCursor> cursor;
    QElapsedTimer begun;
};

namespace deal_page {

inline const QString AskSaveText = QStringLiteral("此记录已经改变，保存吗？");

constexpr int PersonKinds = 1 | 2; // family members and other persons

inline bool sameName(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

inline QDate dateOfValue(const QVariant &value)
{
    // As the book stores it, "yyyy-MM-dd" (perhaps with a time after it): read as a plain ISO date,
    // which is what it is, without a format to interpret at every cell painted.
    const QString text = value.toString();
    return QDate::fromString(QStringView(text).left(10), Qt::ISODate);
}

// A field's index among the columns of a row set, looked up by its name again only when the columns
// changed: for what the grid asks of every cell it paints.
class TFieldIndex
{
public:
    explicit TFieldIndex(const char *name) : m_name(name) {}
    int In(const TRowSet &rows) const
    {
        if (m_index < 0 || m_index >= rows.FieldCount() || !sameName(rows.Column(m_index).name, m_name))
            m_index = rows.IndexOf(QLatin1String(m_name));
        return m_index;
    }

private:
    const char *m_name;
    mutable int m_index = -1;
};

// The transaction id of a running-balance key: from its 11th character on, trimmed.
inline int idOfBalanceKey(const QString &key)
{
    return key.mid(10).trimmed().toInt();
}

} // namespace deal_page
