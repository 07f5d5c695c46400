/*
 * Builds a small, fixed ledger through the business objects, so that report tests can check their
 * figures against sums worked by hand. The test fixture fixes the clock, opens a new book and then
 * has it filled: accounts and persons come first, because each line refers to them by id, then the
 * dollar rate, then the lines in date order. The ids stay in the members for the tests to look up.
 */
#include "reports/ReportFixtureBook.h"

#include "model/AcctKinds.h"
#include "model/IncExp.h"
#include "model/ModelHooks.h"
#include "model/PriceMemory.h"
#include "model/Xfer.h"
#include "store/BaseObject.h"
#include "store/Clock.h"
#include "store/DateTime.h"

namespace {

// Acct picks the kind of account; the id is read only after Save, when the row exists.
template <typename Acct>
int newAccount(const QString &name, int currType)
{
    Acct acct;
    acct.Name = name;
    acct.CurrType = currType;
    EXPECT_TRUE(acct.Save()) << name.toStdString();
    return acct.ID;
}

int newPerson(const QString &name)
{
    qint64 id = 0;
    EXPECT_TRUE(TLbQuery().InsertRow(QStringLiteral("TBPerson"), {{QStringLiteral("Name"), name}}, &id));
    return int(id);
}

} // namespace

int ReportFixtureBook::incExp(int index, const QDate &date, int acct, int category, double amount, int person,
                              const QString &text)
{
    TIncExp t;
    t.SetAcct(acct);
    t.SetCategory(category);
    // The sign in Fill's calls is for the reader only: -50 on Meals is passed on as 50, and the
    // category makes it an expense.
    t.SetAmount(Currency::fromDouble(std::abs(amount)));
    t.PersonID = person;
    t.Description = text;
    t.TransDate = DateToDateTime(date);
    EXPECT_TRUE(t.Save()) << index;
    return line[index] = t.ID;
}

int ReportFixtureBook::transfer(const QDate &date, int out, int in, double amount)
{
    TCashXfer t;
    t.SetOutAcct(out);
    t.SetInAcct(in);
    // Both transfers run between accounts in currency 1, so no rate is involved.
    t.SetCurrency(1);
    t.SetAmount(Currency::fromDouble(amount));
    t.TransDate = DateToDateTime(date);
    EXPECT_TRUE(t.Save());
    return t.ID;
}

void ReportFixtureBook::Fill()
{
    cash = newAccount<TCashAcct>(QStringLiteral("现金"), 1);
    bank = newAccount<TCurrentAcct>(QStringLiteral("活期"), 1);
    dollars = newAccount<TCashAcct>(QStringLiteral("美元现金"), Usd);
    dad = newPerson(QStringLiteral("爸爸"));
    mum = newPerson(QStringLiteral("妈妈"));
    PriceMemory()->UpdatePrice(Usd, 1, true, Currency::fromDouble(8), Currency::fromInt(1),
                               DateToDateTime(QDate(2023, 1, 1)));

    incExp(0, QDate(2023, 12, 28), cash, Meals, -50, 0, QStringLiteral("早饭"));
    incExp(1, QDate(2024, 1, 5), bank, BasicPay, 5000, dad, QStringLiteral("一月工资"));
    incExp(2, QDate(2024, 1, 12), cash, Meals, -35.5, mum, QStringLiteral("午饭"));
    incExp(3, QDate(2024, 1, 20), cash, Food, -120, dad, QStringLiteral("[年货]"));
    line[4] = transfer(QDate(2024, 1, 25), bank, cash, 1000);
    incExp(5, QDate(2024, 2, 5), bank, BasicPay, 5000, dad, QStringLiteral("二月工资"));
    incExp(6, QDate(2024, 2, 10), bank, Bonus, 2000, dad, QString());
    incExp(7, QDate(2024, 2, 14), cash, Clothes, -300, mum, QStringLiteral("外套"));
    incExp(8, QDate(2024, 2, 20), dollars, Meals, -25, dad, QStringLiteral("出差"));
    incExp(9, QDate(2024, 3, 5), bank, BasicPay, 5000, dad, QStringLiteral("三月工资"));
    incExp(10, QDate(2024, 3, 8), cash, Gifts, 888, mum, QStringLiteral("红包"));
    incExp(11, QDate(2024, 3, 15), cash, Groceries, -64.5, mum, QStringLiteral("买菜"));
    incExp(12, QDate(2024, 3, 18), dollars, OtherIncome, 100, 0, QStringLiteral("稿费"));
    line[13] = transfer(QDate(2024, 4, 2), cash, bank, 500);
    incExp(14, QDate(2024, 4, 10), bank, Clothing, -150, dad, QStringLiteral("鞋"));
}

void ReportFixtureBook::SetRange(TReportSet &options, const QDate &begin, const QDate &end)
{
    // Section 11 keeps the dates given here; another index, such as 1 for the current month, would
    // stand for a range worked out from the clock.
    options.DateSectIndex = 11;
    options.BeginDate = begin;
    options.EndDate = end;
}

void ReportBookTest::SetUp()
{
    Clock::setFixed(QDateTime(QDate(2024, 4, 20), QTime(10, 30)));
    InstallModelHooks(fixture.book);
    fixture.openNewBook();
    // A failed assertion leaves SetUp here, so Fill never runs without an open book.
    ASSERT_TRUE(fixture.book.IsOpen());
    data.Fill();
}

void ReportBookTest::TearDown()
{
    fixture.book.CloseBook();
    Clock::reset();
}
