#pragma once
// Books for the transaction section's tests: a book from the template, opened with the model's hooks
// on a fixed clock, holding one account of every kind under a fixed name (so that two such books
// know the same accounts), and the helpers the tests read the book with.

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <map>
#include <tuple>

#include "interchange/Export.h"
#include "interchange/Import.h"
#include "model/AcctKinds.h"
#include "model/BusiTransUT.h"
#include "model/DebtAcct.h"
#include "model/DepositAcct.h"
#include "model/ModelHooks.h"
#include "store/Clock.h"
#include "store/ErrProcess.h"
#include "store/GbkText.h"
#include "support/BookFixture.h"

// (account name, trade object's stored name) → (quantity, cost), raw.
using THoldings = std::map<std::pair<QString, QString>, std::pair<qint64, qint64>>;

// What the tests of the transaction section read and write the open book with.
struct TransBookHelpers {
    template <typename Acct>
    static void save(Acct &&acct, const QString &name, int currType = 1)
    {
        acct.Name = name;
        acct.CurrType = currType;
        EXPECT_TRUE(acct.Save()) << name.toStdString();
    }
    static void makeAccounts()
    {
        save(TCashAcct(), QStringLiteral("现金"));
        save(TCurrentAcct(), QStringLiteral("工资卡"));
        save(TCurrentAcct(), QStringLiteral("美元卡"), 2);
        TFixedDepositAcct deposit;
        deposit.BeginDate = QDate(2024, 1, 1);
        deposit.Term = 12;
        deposit.InitSum = 1000;
        save(deposit, QStringLiteral("定期存款"));
        save(TDebtAcct(), QStringLiteral("借出款"));
        save(TDebtAcct(), QStringLiteral("房贷"));
        save(TAssetAcct(), QStringLiteral("房产"));
        save(TSecurityAcct(), QStringLiteral("股票账户"));
        save(TNMarketDebtAcct(), QStringLiteral("债券账户"));
        save(TOpenFundAcct(), QStringLiteral("基金账户"));
        save(TPracAcct(), QStringLiteral("家居物品"));
        save(TExchangeAcct(), QStringLiteral("外汇账户"));
        save(TInsureAcct(), QStringLiteral("人寿保险"));
        save(TInsureAcct(), QStringLiteral("意外保险"));
    }

    static QByteArray fixtureFile(const char *name)
    {
        QFile file(QStringLiteral(TALLYBOOK_TEST_DATA_DIR "/interchange/") + QLatin1String(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return file.readAll();
    }
    // A document of the given TRANS elements (and ACCTLIST children) with root attributes.
    static QByteArray document(const QString &trans, const QString &root = QString(), const QString &accounts = QString())
    {
        QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<INOUTDATA VERSION=\"1.1\" ") + root
                       + QStringLiteral(">");
        if (!accounts.isEmpty())
            text += QStringLiteral("<ACCTLIST>") + accounts + QStringLiteral("</ACCTLIST>");
        text += QStringLiteral("<TRANSLIST>") + trans + QStringLiteral("</TRANSLIST></INOUTDATA>");
        return text.toUtf8();
    }
    static int import(const QByteArray &text, uint16_t options = TInOut::AllOptions, QString *error = nullptr,
                      QStringList *passedOver = nullptr)
    {
        TImport importer;
        importer.Options = options;
        const int result = importer.ImportText(text);
        if (error)
            *error = importer.LastError;
        if (passedOver)
            *passedOver = importer.PassedOver;
        return result;
    }
    static QByteArray exportAll(uint16_t options = TInOut::AllOptions, int acctFilter = 0, bool keepBalances = true)
    {
        TExport exporter;
        exporter.Options = options;
        exporter.KeepAcctOnlineBala = keepBalances;
        exporter.FilterAcctID = acctFilter;
        EXPECT_TRUE(exporter.BuildDocument());
        return exporter.DocumentBytes();
    }

    static qint64 value(const QString &sql, const SqlParams &params = {})
    {
        return TLbQuery().GetSQLValue(sql, QStringLiteral("v"), params).toLongLong();
    }
    static int acct(const QString &name)
    {
        return int(value(QStringLiteral("select ID as v from TBStdAcct where Name=?"), {name}));
    }
    // The account's lines in the object, up to a date (all dates when invalid), raw.
    static qint64 balance(const QString &name, int object = 1, const QDate &upTo = QDate(2999, 1, 1))
    {
        return value(QStringLiteral("select coalesce(sum(Amount),0) as v from TBStatement where AcctID=? and TransObjectID=? "
                                    "and TransDate<=?"),
                     {acct(name), object, upTo});
    }
    static int count(const QString &where = QStringLiteral("1=1"), const SqlParams &params = {})
    {
        return int(value(QStringLiteral("select count(*) as v from TBTransaction where ") + where, params));
    }
    // Every account's quantity and cost of every object.
    static THoldings holdings()
    {
        THoldings all;
        TLbQuery q;
        EXPECT_TRUE(q.OpenSQL(QStringLiteral(
            "select coalesce(a.Name, s.AcctID) as AName, coalesce(o.ObjName, s.TransObjectID) as OName, sum(s.Amount) as Q, "
            "sum(s.Cost) as C from TBStatement s left join TBStdAcct a on a.ID=s.AcctID "
            "left join TBStdTransObject o on o.TransObjID=s.TransObjectID group by 1, 2")));
        for (; !q.Eof(); q.Next())
            all[{q.Fields(0)->AsString(), q.Fields(1)->AsString()}] = {q.Fields(2)->AsInt64(), q.Fields(3)->AsInt64()};
        return all;
    }
    // Every statement line of the book by account, date, category, object, amount and cost, the ids
    // replaced by names.
    static QStringList heldLines()
    {
        TLbQuery q;
        EXPECT_TRUE(q.OpenSQL(QStringLiteral(
            "select coalesce(a.Name, s.AcctID) || '|' || s.TransDate || '|' || coalesce(c.CName, s.CategoryID) || '|' || "
            "coalesce(o.ObjName, s.TransObjectID) || '|' || s.Amount || '|' || s.Cost || '|' || t.TransType || '|' || "
            "coalesce(p.Name, '') || '|' || t.Description from TBStatement s join TBTransaction t on t.ID=s.TransID "
            "left join TBStdAcct a on a.ID=s.AcctID left join TBCategory c on c.ID=s.CategoryID "
            "left join TBStdTransObject o on o.TransObjID=s.TransObjectID left join TBPerson p on p.ID=t.PersonID")));
        QStringList lines;
        for (; !q.Eof(); q.Next())
            lines.append(q.Fields(0)->AsString());
        lines.sort();
        return lines;
    }
    static QString log() { return gbk::decode(TempRoot::readBytes(TErrProcess::LogFileName())); }
};

class TransBook : public ::testing::Test, protected TransBookHelpers
{
protected:
    void SetUp() override
    {
        Clock::setFixed(QDateTime(QDate(2024, 6, 15), QTime(10, 30)));
        InstallModelHooks(fixture.book);
        RegisterModelTransKinds();
        openBook(QStringLiteral("甲"));
    }
    void TearDown() override
    {
        fixture.book.CloseBook();
        Clock::reset();
        for (int kind = 0; kind <= TStdTransaction::MaxTransType; ++kind)
            RegisterTransKind(kind, nullptr);
    }

    // Closes the open book and opens a new one, with the accounts or as the template made it.
    void openBook(const QString &name, bool withAccounts = true)
    {
        fixture.book.CloseBook();
        fixture.openNewBook(name);
        ASSERT_TRUE(fixture.book.IsOpen());
        if (withAccounts)
            makeAccounts();
    }

    BookFixture fixture;
};
