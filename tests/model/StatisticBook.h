#pragma once
// One book for the statistics and the budget comparison: three months of 2024 (and one line in
// April), two currencies (the base currency and USD, object 2, at 8.27), two persons, a debt account
// and an account with a linked capital account. Categories are the template's: 100 工资收入 with 101
// 基本工资 and 102 奖金; 110 食品酒水 with 111 早午晚餐 and 112 买菜做饭.
//
//   T1  2024-01-01 income  P1  cash  +5000  101
//   T2  2024-01-10 expense P2  cash    -30  111
//   T3  2024-01-20 split   P1  cash    -20  111, cash -10 112
//   T4  2024-02-03 expense P2  card   -100  111 (USD)
//   T5  2024-02-15 income  P1  cash  +1000  102
//   T6  2024-02-20 transfer    cash   -200, bank +200 (no category)
//   T7  2024-03-01 kind 37 P1  cash   -300  101 (a staged debt payment booked to an income category)
//   T8  2024-03-31 expense     cash    -40  110 (no person)
//   T9  2024-03-12 expense     linked -999  111 (the account has a capital account)
//   T10 2024-04-01 expense     cash    -70  111
//   T11 2024-02-10 kind 34 P1  debt   +100; T12 2024-02-11 kind 35 P2 debt -40

#include "CashBook.h"
#include "model/AcctKinds.h"
#include "model/PriceMemory.h"
#include "model/Statistic.h"

class StatisticBook : public CashBook
{
protected:
    void SetUp() override
    {
        CashBook::SetUp();
        cash = newAccount<TCashAcct>(QStringLiteral("现金"));
        card = newAccount<TCashAcct>(QStringLiteral("美元现金"), Usd);
        bank = newAccount<TCurrentAcct>(QStringLiteral("活期"));
        linked = addAccount(QStringLiteral("证券"), 8);
        ASSERT_TRUE(exec(QStringLiteral("update TBStdAcct set CAcct=? where ID=?"), {cash, linked}));
        debt = addAccount(QStringLiteral("借款"), 6);
        p1 = newId(QStringLiteral("TBPerson"), {{QStringLiteral("Name"), QStringLiteral("爸爸")}});
        p2 = newId(QStringLiteral("TBPerson"), {{QStringLiteral("Name"), QStringLiteral("妈妈")}, {QStringLiteral("Sex"), 1}});
        PriceMemory()->UpdatePrice(Usd, 1, true, Currency::fromDouble(8.27), Currency::fromInt(1),
                                   DateToDateTime(QDate(2024, 1, 1)));

        t1 = book(QDate(2024, 1, 1), 1, p1, {{cash, 1, 5000, 101}});
        t2 = book(QDate(2024, 1, 10), 2, p2, {{cash, 1, -30, 111}});
        t3 = book(QDate(2024, 1, 20), 3, p1, {{cash, 1, -20, 111}, {cash, 1, -10, 112}});
        t4 = book(QDate(2024, 2, 3), 2, p2, {{card, Usd, -100, 111}});
        t5 = book(QDate(2024, 2, 15), 1, p1, {{cash, 1, 1000, 102}});
        t6 = book(QDate(2024, 2, 20), 4, 0, {{cash, 1, -200, 0}, {bank, 1, 200, 0}});
        t7 = book(QDate(2024, 3, 1), 37, p1, {{cash, 1, -300, 101}});
        t8 = book(QDate(2024, 3, 31), 2, 0, {{cash, 1, -40, 110}});
        book(QDate(2024, 3, 12), 2, 0, {{linked, 1, -999, 111}});
        book(QDate(2024, 4, 1), 2, 0, {{cash, 1, -70, 111}});
        book(QDate(2024, 2, 10), 34, p1, {{debt, 1, 100, 0}});
        book(QDate(2024, 2, 11), 35, p2, {{debt, 1, -40, 0}});
    }

    struct TLine {
        int acct;
        int object;
        double amount;
        int category;
    };
    // A transaction header of that kind and person with its lines, written as the book holds them:
    // the first two lines' accounts, objects and amounts in the summary columns.
    static int book(const QDate &date, int kind, int person, const std::vector<TLine> &lines)
    {
        const auto side = [&](size_t i, int TLine::*field) { return i < lines.size() ? lines[i].*field : 0; };
        const auto sum = [&](size_t i) { return i < lines.size() ? Money(lines[i].amount) : Currency(); };
        const int id = newId(QStringLiteral("TBTransaction"),
                             {{QStringLiteral("TransType"), kind}, {QStringLiteral("PersonID"), person},
                              {QStringLiteral("TDate"), date}, {QStringLiteral("CategoryID"), side(0, &TLine::category)},
                              {QStringLiteral("AcctNo1"), side(0, &TLine::acct)}, {QStringLiteral("AcctNo2"), side(1, &TLine::acct)},
                              {QStringLiteral("AssetID1"), side(0, &TLine::object)}, {QStringLiteral("AssetID2"), side(1, &TLine::object)},
                              {QStringLiteral("Sum1"), sum(0)}, {QStringLiteral("Sum2"), sum(1)}});
        for (const TLine &l : lines)
            newId(QStringLiteral("TBStatement"), {{QStringLiteral("TransID"), id}, {QStringLiteral("AcctID"), l.acct},
                                                  {QStringLiteral("CategoryID"), l.category},
                                                  {QStringLiteral("TransObjectID"), l.object},
                                                  {QStringLiteral("Amount"), Money(l.amount)},
                                                  {QStringLiteral("TransDate"), date}});
        return id;
    }

    // The first quarter of 2024, with April as the second range.
    static TReportSet quarter()
    {
        TReportSet options;
        options.BeginDate = QDate(2024, 1, 1);
        options.EndDate = QDate(2024, 3, 31);
        options.BeginDate2 = QDate(2024, 4, 1);
        options.EndDate2 = QDate(2024, 4, 30);
        return options;
    }

    static constexpr int Usd = 2;
    int cash = 0, card = 0, bank = 0, linked = 0, debt = 0, p1 = 0, p2 = 0;
    int t1 = 0, t2 = 0, t3 = 0, t4 = 0, t5 = 0, t6 = 0, t7 = 0, t8 = 0;
};
