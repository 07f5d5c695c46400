#pragma once
// The raw sides of the report benchmarks: the statements the report pages run, on a raw SQLite
// handle through the C API, their values held plainly (numbers, and the texts' bytes as the engine
// gives them in one buffer: the floor).

#include <QByteArray>
#include <QDate>
#include <sqlite3.h>
#include <vector>

#include "ScaleBook.h"

QByteArray RawDateText(const QDate &date);

// A connection of the raw side's own on the book file, as the sqlite3 program opens one (read and
// write, every setting at its default), for as long as it lives.
struct TRawConnection {
    explicit TRawConnection(const QString &file);
    ~TRawConnection() { sqlite3_close(Db); }
    TRawConnection(const TRawConnection &) = delete;
    TRawConnection &operator=(const TRawConnection &) = delete;
    sqlite3 *Db = nullptr;
};

// A statement's rows summed per column (a text counts its bytes): what a raw side holds.
qint64 SumOfRows(RawStatement &q, RawTexts *texts = nullptr);

// ---- 资金流量 ----

// The lines of the cash-flow report's accounts in currencies, per transaction, account, currency
// and day, in the report's order, with what the report reads of them.
struct RawCapitalLine {
    int acct, object, trans, category, other, kind, currency, acctKind;
    qint64 amount;
    RawTexts::Span day, kindName, acctKindName;
};

struct RawCapitalLines {
    std::vector<RawCapitalLine> lines;
    RawTexts texts;
};

RawCapitalLines ReadRawCapitalLines(sqlite3 *db, const QDate &begin, const QDate &end);

// ---- 日常收支 ----

// A line with the values the daily report shows.
struct RawDailyLine {
    qint64 Kind, Acct, Object, Trans, Amount, Category, Person, CType, Father;
    RawTexts::Span Date, Description, CName;
};

// The lines held plainly; the grand total of their amounts in the base currency, in units.
double ReadRawDailyLines(sqlite3 *db, const QDate &begin, const QDate &end, std::vector<RawDailyLine> &lines, RawTexts &texts);

// ---- 年度收支统计, 两段时间收支对比 and 月平均收支 ----

// The range's lines summed per kind, person, top category, category, currency and month (the
// yearly statistic), its rows summed.
qint64 RawCategoryMonths(sqlite3 *db, const QDate &begin, const QDate &end, RawTexts &texts);
// A range's lines summed per kind, top category, category and account, as the category reports
// list them, its rows summed.
qint64 RawCategories(sqlite3 *db, const QDate &begin, const QDate &end, RawTexts &texts);
