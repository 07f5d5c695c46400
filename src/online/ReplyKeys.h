#pragma once
// A reply stores one row per key the book or the common database keys it by (a security or fund by
// code and exchange, a price by code, day and exchange, a deposit rate by currency, kind and term,
// an exchange rate by currency, a dealing fee by its row and rate). TReplyKeys remembers, key by
// key, the value a reply gave and the record that gave it: the same value again is a repeat that
// stores and counts nothing more; another value contradicts the reply, which is then refused whole.

#include <QHash>
#include <QString>

class TReplyKeys
{
public:
    enum TSeen { New, Repeat, Contradiction };

    // key names the key in the log ("证券 深市000001"); value is what the record stores under it;
    // record names the record ("第3条记录"). identity tells keys apart where two may share a name
    // (two currencies of one name); the key itself when empty.
    TSeen Take(const QString &key, const QString &value, const QString &record, const QString &identity = QString());
    // Why the reply was refused: the first contradiction, with both records in brackets; "" when none.
    const QString &Refusal() const { return m_refusal; }

private:
    struct TGiven {
        QString key;
        QString value;
        QString record;
    };
    QHash<QString, TGiven> m_given;
    QString m_refusal;
};

// How a record of a reply is named: "第N条记录", with the operation before it when a kind reads
// several replies ("RMBSaveRate 第N条记录").
QString ReplyRecordName(int number, const QString &operation = QString());
