/*
 * Loads, stores and deletes single diary entries and lists those of a span of days. Both ways of
 * loading share ReadFirst, which clears the object first, so a failed load leaves an empty entry
 * dated today. Saving and deleting raise the change count inside the write scope, before the
 * commit.
 */
#include "model/Diary.h"

#include "store/Clock.h"
#include "store/GbkText.h"
#include "store/WriteScope.h"

TDiary::TDiary()
{
    TDiary::Clear();
}

void TDiary::Clear()
{
    TBaseObject::Clear();
    Loaded = false;
    HeadLine.clear();
    Content.clear();
    TheDate = Clock::today();
}

QString TDiary::HeadLineOf(const QString &content)
{
    return CopyDBCS(content, 1, HeadLineBytes);
}

bool TDiary::ReadFirst(const QString &sql, const SqlParams &params)
{
    Clear();
    if (!Query().OpenSQL(sql, params) || Query().Eof()) {
        Query().Close();
        return false;
    }
    ID = Query().FieldByName(QStringLiteral("ID"))->AsInteger();
    Content = Query().FieldByName(QStringLiteral("Content"))->AsString();
    TheDate = DateTimeToDate(Query().FieldByName(QStringLiteral("TheDate"))->AsDateTime());
    // The headline has no column of its own, so it is derived again on each load and after each
    // successful save.
    HeadLine = HeadLineOf(Content);
    Query().Close();
    Loaded = true;
    return true;
}

bool TDiary::Load(int id)
{
    return ReadFirst(QStringLiteral("select ID, Content, TheDate from TBDiary where ID=?"), {id});
}

bool TDiary::LoadByDate(const QDate &date)
{
    // The half-open range catches entries with a time of day: for 5 March it takes everything from
    // 5 March up to, but not including, 6 March.
    return ReadFirst(QStringLiteral("select ID, Content, TheDate from TBDiary where TheDate>=? and TheDate<? "
                                    "order by TheDate, ID"),
                     {date, date.addDays(1)});
}

bool TDiary::Save()
{
    WriteScope scope;
    // An ID whose row no longer exists is not enough for an update; such an entry is inserted as
    // new and gets a new ID.
    const bool stored = ID > 0 && Query().RecordExists(QStringLiteral("select ID from TBDiary where ID=?"), {ID});
    qint64 newId = ID;
    const bool ok = stored ? Query().UpdateRow(QStringLiteral("TBDiary"), {{QStringLiteral("Content"), Content}},
                                               QStringLiteral("ID"), ID)
                           : Query().InsertRow(QStringLiteral("TBDiary"),
                                               {{QStringLiteral("Content"), Content}, {QStringLiteral("TheDate"), TheDate}},
                                               &newId);
    if (!ok)
        return false;
    IncChangeCount();
    if (!scope.commit())
        return false;
    // ID and headline change only after the commit, so a failed save leaves the object as it was.
    ID = int(newId);
    HeadLine = HeadLineOf(Content);
    return true;
}

bool TDiary::Delete()
{
    if (ID < 1)
        return false;
    WriteScope scope;
    if (!Query().ExecSQL(QStringLiteral("delete from TBDiary where ID=?"), {ID}))
        return false;
    IncChangeCount();
    return scope.commit();
}

int TDayList::QueryDiary(const QDate &fromDate, const QDate &toDate)
{
    // Moving the end one day on with a strict comparison includes the whole last day: 1 to 31
    // March asks for dates before 1 April.
    if (!Query().OpenSQL(QStringLiteral("select ID, Content, TheDate as BeginDate from TBDiary "
                                        "where TheDate>=? and TheDate<? order by TheDate, ID"),
                         {fromDate, toDate.addDays(1)}))
        return -1;
    return Query().RecordCount();
}
