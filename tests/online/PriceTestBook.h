/*
 * Gives a price update test a newly opened book, a clock that stands still and a fake service
 * whose replies the test chooses. A test puts securities, funds and holdings into the book, serves
 * a reply built from field lists, runs an update, and then reads the tables, the price memory and
 * the settings back. The helpers that touch tables take no book argument and work on the one that
 * is open, so they belong between SetUp and TearDown. Prices go out as decimal text and come back
 * raw: "10.5" is read as 105000.
 */
#pragma once
// A book with the model's hooks on a fixed day (2024-06-15), the fake price service, and the small
// builders and readers of the price update tests: reply elements, quotes, securities, holdings.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <tuple>
#include <vector>

#include "model/Balance.h"
#include "model/BusiTransUT.h"
#include "model/ModelHooks.h"
#include "model/PriceMemory.h"
#include "model/StdTransObject.h"
#include "store/BaseObject.h"
#include "store/Clock.h"
#include "support/BookFixture.h"
#include "support/FakeRateService.h"

// A common quote: code, exchange, price (raw, four decimals).
using TQuote = std::tuple<QString, int, qint64>;

class PriceTestBook : public ::testing::Test
{
protected:
    // The clock is fixed and the hooks are installed before the book opens, so that opening it
    // already runs under both. The fixed day also decides which reply dates lie in the future. The
    // ASSERT is fatal: with no open book, gtest skips the test body and goes on to TearDown.
    void SetUp() override
    {
        Clock::setFixed(QDateTime(QDate(2024, 6, 15), QTime(10, 30)));
        InstallModelHooks(fixture.book);
        fixture.openNewBook();
        ASSERT_TRUE(fixture.book.IsOpen());
    }
    void TearDown() override
    {
        fixture.book.CloseBook();
        Clock::reset();
    }

    // Prices and classes are passed as text and not checked, so a test can also send a bad value
    // such as "1,5" or an unknown class.
    static TFields spj(const char *code, const char *name, const char *market, const char *lb1, const char *lb2, const char *price)
    {
        return {{"DM", code}, {"JC", name}, {"CS", market}, {"LB1", lb1}, {"LB2", lb2}, {"JG", price}};
    }
    static TFields fund(const char *code, const char *name, const char *value)
    {
        return {{"CoDe", code}, {"SHORTNAME", name}, {"MARKETPLACE", "1"}, {"FUNDPERNETVALUE", value}};
    }
    // A reply as the service sends it: the date node (none for ""), padding that makes the page
    // as long as a real one, then the elements.
    static QByteArray reply(const QByteArray &dateNode, const QByteArray &date, const QByteArray &element, const QList<TFields> &records)
    {
        // The 9500 blanks exceed the 8192 characters a securities reply must have. They stand
        // before the records, so a reply cut at 9000 bytes still passes the length check but has
        // lost its records and closing tags.
        QByteArray text = FakeRateService::Envelope(element, records);
        const QByteArray head = date.isEmpty() ? QByteArray()
                                               : "<" + dateNode + "><TBDATE><DATE>" + date + "</DATE></TBDATE></" + dateNode + ">";
        // Finds the end of the opening string tag, whatever attributes it carries, and inserts
        // just behind it, so that date, padding and records are all content of that one element.
        const int open = text.indexOf('>', text.indexOf("<string")) + 1;
        return text.insert(open, head + QByteArray(9500, ' '));
    }
    static QByteArray securitiesReply(const QByteArray &date, const QList<TFields> &records)
    {
        return reply("PRICE", date, "SPJ", records);
    }
    // The operation is the request's name with its query, so a reply for one ModifyDate does not
    // answer for another day.
    void serveSecurities(const QString &operation, const QByteArray &date, const QList<TFields> &records)
    {
        service.Serve(operation, securitiesReply(date, records));
    }
    void serveFunds(const QString &operation, const QByteArray &date, const QList<TFields> &records)
    {
        service.Serve(operation, reply("OPENFUNDNETVALUE", date, "TBOPENFUNDNETVALUE", records));
    }

    // The ID returned is the TransObjID that secuName, bookPrice and hold take. A failed save
    // marks the test as failed but does not stop it.
    static int addSecurity(const QString &code, const QString &name, int type)
    {
        TSecuritiesObj o;
        o.SecuCode = code;
        o.SecuName = name;
        o.SecuType = type;
        EXPECT_TRUE(o.Save());
        return o.ID;
    }
    static int addFund(const QString &code, const QString &shortName)
    {
        TOpenFundObj o;
        o.Code = code;
        o.ShortName = shortName;
        o.FullName = shortName;
        EXPECT_TRUE(o.Save());
        return o.ID;
    }
    static int addAccount(const QString &name, int acctType)
    {
        qint64 id = 0;
        EXPECT_TRUE(TLbQuery().InsertRow(QStringLiteral("TBStdAcct"), {{QStringLiteral("Name"), name},
                                                                      {QStringLiteral("AcctType"), acctType},
                                                                      {QStringLiteral("CurrType"), 1}},
                                         &id));
        return int(id);
    }
    // A quantity of the object in the account, from a day before.
    static void hold(int acct, int object, double quantity)
    {
        // The date is before the earliest price day the tests use, 2024-06-03, so the holding
        // already exists on each of them.
        TStdTransaction t(tsLive);
        t.TransDate = DateToDateTime(QDate(2024, 6, 1));
        t.Category.TransType = 1;
        t.Lines.Add({acct, 0, object, Currency::fromDouble(quantity), Currency(), Currency()});
        EXPECT_TRUE(t.Save());
    }
    static void exec(const QString &sql, const SqlParams &params = {}) { EXPECT_TRUE(TLbQuery().ExecSQL(sql, params)); }

    // Rows of different days are not told apart: a code priced on two days gives two rows. The
    // sort covers all three columns, so a whole vector can be compared.
    static std::vector<TQuote> quotes(int objType)
    {
        TLbQuery q;
        EXPECT_TRUE(q.OpenSQL(QStringLiteral("select SecuCode, Market, Price from common.TBSecuPrice where ObjType = ? "
                                             "order by SecuCode, Market, Price"),
                              {objType}));
        std::vector<TQuote> rows;
        for (; !q.Eof(); q.Next())
            rows.emplace_back(q.Fields(0)->AsString(), q.Fields(1)->AsInteger(), q.Fields(2)->AsInt64());
        return rows;
    }
    // The type of the security of that code and name; -1 when there is none.
    static int securityType(const QString &code, const QString &name)
    {
        const QString type = TLbQuery().GetSQLValue(QStringLiteral("select SecuType from TBSecurities where SecuCode = ? and SecuName = ?"),
                                                    QStringLiteral("SecuType"), {code, name});
        // Type 0 is a real type, the one the Shanghai index gets, so a missing row needs -1 to be
        // told from it.
        return type.isEmpty() ? -1 : type.toInt();
    }
    static QString secuName(int id)
    {
        return TLbQuery().GetSQLValue(QStringLiteral("select SecuName from TBSecurities where TransObjID = ?"), QStringLiteral("SecuName"), {id});
    }
    // Gives the lowest ID when two exchanges share the code, and 0 when there is none, since an
    // empty string converts to 0.
    static int objectOf(const QString &code)
    {
        return TLbQuery().GetSQLValue(QStringLiteral("select TransObjID from TBSecurities where SecuCode = ? order by TransObjID limit 1"),
                                      QStringLiteral("TransObjID"), {code})
            .toInt();
    }
    // The measuring object and price of the object's newest book price.
    static std::pair<int, qint64> bookPrice(int object)
    {
        TLbQuery q;
        EXPECT_TRUE(q.OpenSQL(QStringLiteral("select MessureObjectID, MessureQuant from TBStdPrice where ObjectID = ? "
                                             "order by PriceDate desc limit 1"),
                              {object}));
        return q.Eof() ? std::pair<int, qint64>{0, 0} : std::pair<int, qint64>{q.Fields(0)->AsInteger(), q.Fields(1)->AsInt64()};
    }
    // The price is asked for in object 1; -1 stands for no known price.
    static long double cachePrice(int object) { return PriceMemory()->TryGetPrice(object, 1).value_or(-1); }
    // An empty result means the key was not written, which the tests use to show that a refused
    // run left no date behind.
    static QString ini(const char *key)
    {
        return Settings().IniFile().ReadString(QStringLiteral("OnlineUpdate"), QLatin1String(key), QString());
    }
    // What the price updates may touch, as one digest.
    static QByteArray bookDigest()
    {
        // The settings are not part of the digest, so tests check the saved date separately with
        // ini. The '|' after a value keeps neighbours apart: "1","23" and "12","3" would otherwise
        // hash alike.
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const char *table : {"TBStdTransObject", "TBSecurities", "TBOpenFund", "TBStdPrice", "common.TBSecuPrice"}) {
            TLbQuery q;
            EXPECT_TRUE(q.OpenSQL(QStringLiteral("select * from %1 order by rowid").arg(QLatin1String(table))));
            for (; !q.Eof(); q.Next())
                for (int i = 0; i < q.FieldCount(); ++i)
                    hash.addData(q.Fields(i)->AsString().toUtf8() + '|');
        }
        return hash.result();
    }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        // The target folder, such as that of the cache files, may not exist yet. The file is
        // closed when the helper returns, so an update run afterwards reads the complete bytes.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // A derived fixture may use both in its own member initializers, because base members are
    // constructed first.
    BookFixture fixture;
    FakeRateService service;
};
