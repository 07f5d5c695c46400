/*
 * Gives price tests a temporary world: a fixed clock, a newly opened book with price hooks, and
 * helpers that write rows or read them back. Tests save through the add functions, then can
 * compare the cache's sorted entries with those of a fresh load. The clock is shared by the
 * process, so the destructor resets it.
 */
#include "PriceTestSupport.h"

#include <algorithm>
#include <ostream>
#include <tuple>

#include "model/Price.h"
#include "store/Clock.h"

PricedBook::PricedBook()
{
    Clock::setFixed(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
    // Hooks go in before the book opens, so that the opening already runs with them.
    InstallPriceHooks(fixture.book);
    bookFile = fixture.openNewBook();
}

PricedBook::~PricedBook()
{
    Clock::reset();
}

void PricedBook::reopen()
{
    fixture.book.CloseBook();
    QString hash;
    // A failed assertion leaves only this function: the book stays closed and the calling test
    // runs on.
    ASSERT_EQ(fixture.book.CanOpenBook(bookFile, hash), 0);
    ASSERT_EQ(fixture.book.OpenBook(bookFile, hash), 0);
}

qint64 PricedBook::number(const QString &sql, const SqlParams &params)
{
    TLbQuery q;
    EXPECT_TRUE(q.OpenSQL(sql, params)) << sql.toStdString();
    // -1 stands for a failed select or no row, so a stored -1 looks the same.
    return q.Active() && !q.Eof() ? q.Fields(0)->AsInt64() : -1;
}

void PricedBook::exec(const QString &sql, const SqlParams &params)
{
    TLbQuery q;
    ASSERT_TRUE(q.ExecSQL(sql, params)) << sql.toStdString();
}

std::vector<TPriceEntry> PricedBook::sorted(std::vector<TPriceEntry> entries)
{
    std::sort(entries.begin(), entries.end(), [](const TPriceEntry &a, const TPriceEntry &b) {
        // Orders by object, then by measuring object: (2, 1) precedes (2, 3), which precedes (3,
        // 1).
        return std::tie(a.ObjectID, a.MessureObjectID) < std::tie(b.ObjectID, b.MessureObjectID);
    });
    return entries;
}

std::vector<TPriceEntry> PricedBook::freshLoad()
{
    TPriceMemory fresh;
    EXPECT_TRUE(fresh.Load());
    return sorted(fresh.Entries());
}

int PricedBook::addSecurity(const QString &code, const QString &name, int secuType)
{
    TSecuritiesObj security;
    security.SecuCode = code;
    security.SecuName = name;
    security.SecuType = secuType;
    EXPECT_TRUE(security.Save());
    return security.ID;
}

int PricedBook::addFund(const QString &code, const QString &shortName)
{
    TOpenFundObj fund;
    fund.Code = code;
    fund.ShortName = shortName;
    fund.FullName = shortName;
    EXPECT_TRUE(fund.Save());
    return fund.ID;
}

int PricedBook::addHouseholdItem(const QString &name, int currency)
{
    TPracObject item;
    item.PracName = name;
    item.SetMessureObjID(currency);
    item.Value = Currency::fromInt(100);
    EXPECT_TRUE(item.Save());
    return item.ID;
}

std::ostream &operator<<(std::ostream &out, const TPriceEntry &e)
{
    return out << e.ObjectQuant.raw() << " of " << e.ObjectID << " = " << e.MessureQuant.raw() << " of "
               << e.MessureObjectID << " on " << DateToText(e.PriceDate).toStdString();
}
