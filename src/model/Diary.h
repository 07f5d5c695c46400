#pragma once
// The diary of the financial calendar (TBDiary): one entry per day, and the list query of the
// entries between two days.

#include <QDate>
#include <QString>

#include "store/BaseObject.h"

class TDiary : public TBaseObject
{
public:
    static constexpr int HeadLineBytes = 10;

    TDiary();

    bool Load(int id) override;
    // The day's first entry; false when the day has none. An entry stored with a time of day
    // counts for its day.
    bool LoadByDate(const QDate &date);
    // A stored entry changes its content only, never its date; a new one is inserted.
    bool Save() override;
    // No entry, today.
    void Clear() override;
    // False for ID below 1.
    bool Delete() override;

    // The first 10 bytes of the content, never splitting a double-byte character.
    static QString HeadLineOf(const QString &content);

    QString HeadLine; // not stored
    QDate TheDate;
    QString Content;

private:
    bool ReadFirst(const QString &sql, const SqlParams &params);
};

class TDayList : public TBaseListQ
{
public:
    using TBaseListQ::TBaseListQ;

    // Opens ID, content and BeginDate (the entry's day) of the entries from FromDate to ToDate, both
    // days included, in date order; the row count, −1 when the query fails.
    int QueryDiary(const QDate &fromDate, const QDate &toDate);
};
