/*
 * Gives each model test a new book on a fixed clock and short helpers to fill and query it. SetUp
 * fixes the time, installs the hooks and opens the book, in that order; TearDown closes the book
 * before the real clock returns. The helpers come in two layers: some insert rows straight into
 * the tables, while transaction and saved go through TStdTransaction and its Save.
 */
#pragma once
// A book from the template, opened with every hook of the model, on a fixed clock; and the small
// helpers the model's tests fill it with.

#include <gtest/gtest.h>

#include <QDate>
#include <QString>
#include <vector>

#include "model/Balance.h"
#include "model/BusiTransUT.h"
#include "model/ModelHooks.h"
#include "store/BaseObject.h"
#include "store/Clock.h"
#include "store/ErrProcess.h"
#include "store/GbkText.h"
#include "support/BookFixture.h"

inline const QDate TestToday(2024, 6, 15);

class ModelBook : public ::testing::Test
{
protected:
    // The hooks go in before the book opens, so that opening already runs with them; the balance
    // cache is then checked to exist. A failed ASSERT here skips the test body.
    void SetUp() override
    {
        Clock::setFixed(QDateTime(TestToday, QTime(10, 30)));
        InstallModelHooks(fixture.book);
        fixture.openNewBook();
        ASSERT_TRUE(fixture.book.IsOpen());
        ASSERT_NE(AcctObjBalance(), nullptr);
    }
    void TearDown() override
    {
        fixture.book.CloseBook();
        Clock::reset();
        // A test that registered kind classes (the cash books do) leaves the factory bare again.
        for (int kind = 0; kind <= TStdTransaction::MaxTransType; ++kind)
            RegisterTransKind(kind, nullptr);
    }

    static bool exec(const QString &sql, const SqlParams &params = {}) { return TLbQuery().ExecSQL(sql, params); }
    // The statement must name its result column v, as in "select max(ID) as v".
    static qint64 value(const QString &sql, const SqlParams &params = {})
    {
        return TLbQuery().GetSQLValue(sql, QStringLiteral("v"), params).toLongLong();
    }
    static int newId(const QString &table, const TColumnValues &values)
    {
        // Starts at 0, a defined value to return if the insert fails; the EXPECT reports the
        // failure but lets the test run on.
        qint64 id = 0;
        EXPECT_TRUE(TLbQuery().InsertRow(table, values, &id));
        return int(id);
    }
    static int addAccount(const QString &name, int acctType = 1, int currType = 1)
    {
        return newId(QStringLiteral("TBStdAcct"), {{QStringLiteral("Name"), name},
                                                   {QStringLiteral("AcctType"), acctType},
                                                   {QStringLiteral("CurrType"), currType}});
    }
    // An insurance account; with AsSave its policy counts as savings.
    static int addInsurance(const QString &name, bool asSave)
    {
        const int id = addAccount(name, 13);
        EXPECT_TRUE(exec(QStringLiteral("insert into TBInsure (AcctID, AsSave) values (?, ?)"), {id, asSave}));
        return id;
    }
    static int addSecurity(const QString &code, const QString &name)
    {
        // The object's name joins code and name with the character U+0004, while TBSecurities
        // holds the two apart under the same object id.
        const int id = newId(QStringLiteral("TBStdTransObject"), {{QStringLiteral("ObjectTypeID"), 3},
                                                                  {QStringLiteral("ObjName"), code + QChar(4) + name}});
        EXPECT_TRUE(exec(QStringLiteral("insert into TBSecurities (TransObjID, SecuCode, SecuName) values (?, ?, ?)"),
                         {id, code, name}));
        return id;
    }

    // The object comes before the category in these parameters, but after it in the line built
    // here. Amounts are whole currency units, not raw ones.
    static TStatementLine line(int acct, int obj, double amount, int category = 0, double cost = 0)
    {
        return {acct, category, obj, Currency::fromDouble(amount), Currency::fromDouble(cost), Currency()};
    }
    // A transaction of the base class with the given lines, not saved.
    static std::unique_ptr<TStdTransaction> transaction(const QDate &date, const std::vector<TStatementLine> &lines,
                                                        int store = tsLive, int kind = 1)
    {
        auto t = std::make_unique<TStdTransaction>(store);
        t->TransDate = DateToDateTime(date);
        t->Category.TransType = kind;
        for (const TStatementLine &l : lines)
            t->Lines.Add(l);
        return t;
    }
    static int saved(const QDate &date, const std::vector<TStatementLine> &lines, int store = tsLive)
    {
        auto t = transaction(date, lines, store);
        // EXPECT, because gtest's ASSERT macros need a function that returns void. A failed save
        // is reported and the ID is still returned.
        EXPECT_TRUE(t->Save());
        return t->ID;
    }

    // The log file holds GBK bytes, so it is decoded before a test searches it for Chinese text.
    static QString log() { return gbk::decode(TempRoot::readBytes(TErrProcess::LogFileName())); }

    // gtest builds a new test object for each test, so no test sees another's fixture.
    BookFixture fixture;
};
