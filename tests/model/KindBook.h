#pragma once
// A book with every transaction kind registered, and the checks the kind tests share: objects of a
// kind's class made by the factory, lines with their costs, and the round trip of a stored
// transaction through the factory.

#include <tuple>
#include <vector>

#include "CashBook.h"

// (AcctID, CategoryID, TransObjectID, Amount, Cost), amounts in raw units.
using TCostLine = std::tuple<int, int, int, qint64, qint64>;

class KindBook : public CashBook
{
protected:
    void SetUp() override
    {
        CashBook::SetUp();
        RegisterModelTransKinds();
    }

    // An empty object of the kind's class, made by the factory from a stored header.
    static std::unique_ptr<TStdTransaction> ofKind(int kind)
    {
        const int id = newId(QStringLiteral("TBTransaction"), {{QStringLiteral("TransType"), kind},
                                                               {QStringLiteral("TDate"), QDate(2024, 1, 2)}});
        auto t = TStdTransaction::CreateFromID(id);
        EXPECT_TRUE(t);
        exec(QStringLiteral("delete from TBTransaction where ID=?"), {id});
        if (t)
            t->ID = 0;
        return t;
    }
    template <typename T>
    static std::unique_ptr<T> ofKindAs(int kind, const QDate &date = QDate(2024, 5, 1))
    {
        auto t = ofKind(kind);
        EXPECT_NE(dynamic_cast<T *>(t.get()), nullptr) << kind;
        std::unique_ptr<T> typed(dynamic_cast<T *>(t.release()));
        if (typed)
            typed->TransDate = DateToDateTime(date);
        return typed;
    }
    static std::vector<TCostLine> lines(int transId)
    {
        TLbQuery q;
        EXPECT_TRUE(q.OpenSQL(QStringLiteral("select AcctID, CategoryID, TransObjectID, Amount, Cost from TBStatement"
                                             " where TransID=? order by ID"),
                              {transId}));
        std::vector<TCostLine> rows;
        for (; !q.Eof(); q.Next())
            rows.emplace_back(q.Fields(0)->AsInteger(), q.Fields(1)->AsInteger(), q.Fields(2)->AsInteger(),
                              q.Fields(3)->AsInt64(), q.Fields(4)->AsInt64());
        return rows;
    }
    // Loaded through the factory (with Load and with LoadFromHeader) and saved again, the
    // transaction stores what it stored.
    static void expectRoundTrip(int transId)
    {
        SCOPED_TRACE(transId);
        const std::vector<TCostLine> before = lines(transId);
        const TSummaryRow summary = storedSummary(transId);
        auto loaded = TStdTransaction::CreateFromID(transId);
        ASSERT_TRUE(loaded);
        EXPECT_TRUE(loaded->Save());
        EXPECT_EQ(loaded->ID, transId);
        EXPECT_EQ(lines(transId), before);
        EXPECT_EQ(storedSummary(transId), summary);
        auto fromHeader = TStdTransaction::CreateFromID(transId);
        ASSERT_TRUE(fromHeader && fromHeader->LoadFromHeader(transId));
        EXPECT_TRUE(fromHeader->Save());
        EXPECT_EQ(lines(transId), before);
        EXPECT_EQ(storedSummary(transId), summary);
    }
};
