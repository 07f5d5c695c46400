// The reminder engine: each kind fires on a book made to trigger it and stays quiet on one that
// does not, with the exact texts; the signalling rule; the day's "not again today".

#include "CashBook.h"
#include "model/AcctKinds.h"
#include "model/DebtAcct.h"
#include "model/Reminder.h"
#include "model/Schedule.h"
#include "store/BusiSetting.h"
#include "store/ChangeCount.h"
#include "store/Settings.h"

namespace {

// Fills a fresh book with data that should or should not trigger a reminder, then compares the
// texts the engine returns. All tests go through the one engine that BookReminder gives. Rows
// written with plain SQL bypass the model's own saves, so the helpers for settings and persons
// raise the change count afterwards to let the engine notice them. Reminders depend on the current
// day, so tests move the fixed clock to reach other dates. Order matters in the comparisons,
// because the texts are checked as lists.
class ReminderTest : public CashBook
{
protected:
    void SetUp() override
    {
        CashBook::SetUp();
        // A fatal failure in SetUp keeps gtest from running the test body, so engine() can
        // dereference the pointer without checking it again.
        ASSERT_NE(BookReminder(), nullptr);
    }
    static TReminder &engine() { return *BookReminder(); }
    // Stores one limit row. The meaning of the two values depends on the kind: a balance or a
    // price reads them as minimum and maximum, while the budget takes its tolerance from the
    // minimum.
    static void setting(int kind, int object, double minValue, double maxValue)
    {
        ASSERT_TRUE(exec(QStringLiteral("insert into TBRemindSetting (RemindType, ObjectID, MinValue, MaxValue) values (?, ?, ?, ?)"),
                         {kind, object, Money(minValue), Money(maxValue)}));
        IncChangeCount();
    }
    // The account has no other entries, so this single line makes its balance equal to the amount.
    static void book(int acct, double amount) { saved(TestToday.addDays(-10), {line(acct, 1, amount)}); }
    template <typename List>
    static QStringList texts(const List &list)
    {
        QStringList out;
        for (const TRemindEntry &e : list)
            out << e.Remind.RemindText;
        return out;
    }
    // An empty birth stands for a person without a birthday. Type 0 is the type whose birthdays
    // the tests expect to be reminded.
    static void addPerson(const QString &name, const QString &birth, int type = 0)
    {
        ASSERT_TRUE(exec(QStringLiteral("insert into TBPerson (Name, Type, Birth) values (?, ?, ?)"), {name, type, birth}));
        IncChangeCount();
    }
    static void at(const QDate &day) { Clock::setFixed(QDateTime(day, QTime(9, 0))); }
};

TEST_F(ReminderTest, BalanceAndCardLimits)
{
    struct Case {
        const char *name;
        double minValue, maxValue, balance;
        QStringList expected;
    };
    // The texts give the distance from the limit and not the balance: 600 against a maximum of 500
    // reports 100.00, and 100 against a minimum of 1334.56 reports 1,234.56. A zero minimum still
    // counts, so a balance of -1 is 1.00 too low, whereas a zero maximum sets no upper limit even
    // for a million.
    const std::vector<Case> cases = {
        {"a zero minimum is a limit", 0, 0, -1, {QStringLiteral("账户\"现金1\"余额低于账户最小限额1.00元(人民币)")}},
        {"a zero maximum is none", 0, 0, 1e6, {}},
        {"above the maximum", 100, 500, 600, {QStringLiteral("账户\"现金3\"余额超过账户最大限额100.00元(人民币)")}},
        {"within", 100, 500, 300, {}},
        {"thousands", 1334.56, 0, 100, {QStringLiteral("账户\"现金5\"余额低于账户最小限额1,234.56元(人民币)")}},
    };
    int n = 0;
    for (const Case &c : cases) {
        // The number in the name follows the position of the case, which is why the third and
        // fifth cases expect 现金3 and 现金5.
        const int acct = newAccount<TCashAcct>(QStringLiteral("现金%1").arg(++n));
        book(acct, c.balance);
        setting(TReminder::KindBalance, acct, c.minValue, c.maxValue);
    }
    // All accounts live in the same book, so one call must return the texts of every case in
    // account order, with nothing from the quiet ones.
    QStringList all;
    for (const Case &c : cases)
        all << c.expected;
    EXPECT_EQ(texts(engine().GetReminders()), all);

    TCreditCardAcct card;
    card.Limited = 1000;
    const int cardId = saveAccount(card, QStringLiteral("信用卡"));
    // A debt of 1500 passes both marks of the card: 1500 - 800 = 700 over the reminder point and
    // 1500 - 1000 = 500 over the limit. Both texts are expected, after those of the plain
    // balances.
    book(cardId, -1500);
    ASSERT_TRUE(engine().SaveCreditCardRemind(cardId, Money(800)));
    all << QStringLiteral("信用卡账户\"信用卡\"透支超过提醒点700.00元(人民币)")
        << QStringLiteral("信用卡账户\"信用卡\"透支超过限额500.00元(人民币)");
    EXPECT_EQ(texts(engine().GetReminders()), all);

    // Switched off, the kinds are quiet.
    ASSERT_TRUE(engine().SetIsRemind(TReminder::KindBalance, false));
    ASSERT_TRUE(engine().SetIsRemind(TReminder::KindCreditCard, false));
    EXPECT_TRUE(engine().GetReminders().empty());
    // A missing switch row is made.
    ASSERT_TRUE(exec(QStringLiteral("delete from TBRemindTypeSet where ID=2")));
    // With its row deleted there is nothing to update, so the switch has to be inserted for the
    // next check to read it as on.
    ASSERT_TRUE(engine().SetIsRemind(TReminder::KindCreditCard, true));
    EXPECT_TRUE(engine().IsRemindOn(TReminder::KindCreditCard));
}

TEST_F(ReminderTest, PricesOfSecuritiesAndFunds)
{
    const int stock = addSecurity(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    const int quiet = addSecurity(QStringLiteral("600001"), QStringLiteral("邯郸钢铁"));
    const int unpriced = addSecurity(QStringLiteral("600002"), QStringLiteral("齐鲁石化"));
    auto price = [](int object, const QDate &day, double value) {
        ASSERT_TRUE(exec(QStringLiteral("insert into TBStdPrice (PriceDate, ObjectID, MessureObjectID, ObjectQuant, MessureQuant) "
                                        "values (?, ?, 1, 10000, ?)"),
                         {day, object, Money(value)}));
    };
    // The older price of 5 would fall below the minimum of 8. The expected text instead reports
    // 12.5 - 10 = 2.50 above the maximum, so the latest price is the one compared.
    price(stock, QDate(2024, 6, 1), 5);
    price(stock, QDate(2024, 6, 14), 12.5);
    price(quiet, QDate(2024, 6, 14), 99);
    setting(TReminder::KindSecurity, stock, 8, 10);
    // A maximum of 0 means no upper limit here too, so a price of 99 is quiet.
    setting(TReminder::KindSecurity, quiet, 1, 0);
    // Without a price row there is nothing to compare. Reading the missing price as 0 would
    // wrongly put it below the minimum of 1.
    setting(TReminder::KindSecurity, unpriced, 1, 0);
    EXPECT_EQ(texts(engine().GetReminders()), QStringList{QStringLiteral("证券\"浦发银行\"行情超出提醒设置2.50元")});
}

TEST_F(ReminderTest, Birthdays)
{
    addPerson(QStringLiteral("张三"), QStringLiteral("1970-02-28"));
    addPerson(QStringLiteral("李四"), QStringLiteral("1980-02-26"));
    // In a common year a birthday on 29 February is reminded for the 28th, which is two days after
    // the 26th.
    addPerson(QStringLiteral("王五"), QStringLiteral("1980-02-29"));
    // Four days ahead of 26 February 2005, outside the notice period, while two days ahead is
    // inside it.
    addPerson(QStringLiteral("赵六"), QStringLiteral("1975-03-02"));
    // This birthday is only a day away, so it is the type of 1 that keeps it quiet.
    addPerson(QStringLiteral("同事"), QStringLiteral("1970-02-27"), 1);
    addPerson(QStringLiteral("无生日"), QString());
    at(QDate(2005, 2, 26));
    // The rows follow the order in which the persons were entered and not the dates, since today's
    // birthday stands second.
    EXPECT_EQ(texts(engine().GetReminders()),
              (QStringList{QStringLiteral("今天离\"张三\"的生日[2005-02-28]还有2天"), QStringLiteral("今天是\"李四\"的生日[2005-02-26]"),
                           QStringLiteral("今天离\"王五\"的生日[2005-02-28]还有2天")}));
    // The next birthday falls in the following year. Building its date from the current year would
    // give 1 January 2005, long past.
    at(QDate(2005, 12, 30));
    addPerson(QStringLiteral("元旦"), QStringLiteral("1990-01-01"));
    EXPECT_EQ(texts(engine().GetReminders()), QStringList{QStringLiteral("今天离\"元旦\"的生日[2006-01-01]还有2天")});
    at(QDate(2005, 7, 1));
    EXPECT_TRUE(engine().GetReminders().empty());
}

TEST_F(ReminderTest, BudgetWithSignedAmounts)
{
    const int cash = newAccount<TCashAcct>(QStringLiteral("现金"));
    const int salary = newCategory(QStringLiteral("工资"), 1);
    const int meal = newCategory(QStringLiteral("餐饮"), 2);
    const int rent = newCategory(QStringLiteral("房租"), 2);
    const int fruit = newCategory(QStringLiteral("水果"), 2);
    const int gift = newCategory(QStringLiteral("礼金"), 2);
    const int clothes = newCategory(QStringLiteral("服装"), 2);
    const int bonus = newCategory(QStringLiteral("奖金"), 1);
    // Makes fruit a child of meal, so that its spending has to be added to the parent's budget
    // line.
    ASSERT_TRUE(exec(QStringLiteral("update TBCategory set ID1=? where ID=?"), {meal, fruit}));
    ASSERT_TRUE(exec(QStringLiteral("insert into TBBudget (Name, CurrTypeID) values ('预算', 1)")));
    const int budget = int(value(QStringLiteral("select max(ID) as v from TBBudget")));
    ASSERT_TRUE(BusiSetting()->SetCurBudgetID(budget));
    // Sum6 is the June amount, matching the month in which the test's current spending is dated.
    // Income budgets are positive and expense budgets negative, the same signs the account lines
    // use.
    auto item = [&](int category, double sum) {
        ASSERT_TRUE(exec(QStringLiteral("insert into TBBudgetItem (BudgetID, CategoryID, Sum6) values (?, ?, ?)"),
                         {budget, category, Money(sum)}));
    };
    item(salary, 1000);
    item(meal, -1000);
    item(rent, -1000);
    item(gift, 0);     // an amount of 0 is no budget
    item(clothes, -500);
    // Books two lines that cancel out, one on the cash account and one on account -1, both under
    // the category. The amount is seen from the cash side, so income is positive and an expense
    // negative.
    auto spend = [&](int category, double amount, const QDate &day = QDate(2024, 6, 3)) {
        saved(day, {line(cash, 1, amount, category), line(-1, 1, -amount, category)});
    };
    // 800 of the planned 1000 is 200 short, a deviation of 20% and thus beyond the tolerance of
    // 0.1.
    spend(salary, 800);
    // Together with the 100 for fruit this makes 1200 against 1000, so the text reports 200.00 too
    // much.
    spend(meal, -1100);
    spend(fruit, -100);                   // counted with its top category
    spend(meal, -5000, QDate(2024, 5, 3)); // another month
    spend(rent, -1050);                   // within the tolerance of 0.1
    spend(gift, -10);                     // budgeted 0: not reminded
    spend(bonus, 300);                    // no budget item: not reminded
    // The actual sum is +600 against a budget of -500. The difference of 1100 is reported as
    // spending below the budget.
    spend(clothes, 600);                  // money back into an expense category: 600 less spent
    EXPECT_EQ(texts(engine().GetBudgetReminders()),
              (QStringList{QStringLiteral("本月实际支出\"餐饮\"超过该项预算支出200.00元(人民币)"),
                           QStringLiteral("本月实际支出\"服装\"低于该项预算支出1,100.00元(人民币)"),
                           QStringLiteral("本月实际收入\"工资\"低于该项预算收入200.00元(人民币)")}));
    // A wider tolerance silences the items within a quarter of their budget.
    setting(TReminder::KindBudget, 0, 0.25, 0);
    // The tolerance comes from the minimum of the budget row with object 0. Meals and salary are
    // both off by 20% and fall silent, while clothes are off by 1100 / 500, more than twice the
    // budget.
    EXPECT_DOUBLE_EQ(engine().GetBudgetTolerance(), 0.25);
    EXPECT_EQ(texts(engine().GetBudgetReminders()),
              QStringList{QStringLiteral("本月实际支出\"服装\"低于该项预算支出1,100.00元(人民币)")});
    ASSERT_TRUE(engine().SetIsRemind(TReminder::KindBudget, false));
    EXPECT_TRUE(engine().GetBudgetReminders().empty());
}

TEST_F(ReminderTest, BondsAndMaturities)
{
    // A bond takes two rows, the general object with type 5 and the bond's own details, joined by
    // the object's ID.
    auto bond = [](const QString &name, const QString &end, const QString &pay1, const QString &pay2) {
        const int id = newId(QStringLiteral("TBStdTransObject"), {{QStringLiteral("ObjectTypeID"), 5}, {QStringLiteral("ObjName"), name}});
        ASSERT_TRUE(exec(QStringLiteral("insert into TBDebtObject (TransObjID, DebtName, EndDate, PayDate1, PayDate2) values (?, ?, ?, ?, ?)"),
                         {id, name, end, pay1, pay2}));
    };
    // Here the end date triggers the reminder. The interest day of 1 March is not near.
    bond(QStringLiteral("国债A"), QStringLiteral("2024-06-18"), QStringLiteral("2020-03-01"), QString());
    // Interest days recur every year: only month and day of the stored 2021 dates count, so 17
    // June is due again in 2024.
    bond(QStringLiteral("国债B"), QStringLiteral("2030-01-01"), QStringLiteral("2021-01-01"), QStringLiteral("2021-06-17"));
    // Ends two days after the first bond, which is already too far ahead to be reminded.
    bond(QStringLiteral("国债C"), QStringLiteral("2024-06-20"), QString(), QString());
    EXPECT_EQ(texts(engine().GetBondReminders()),
              (QStringList{QStringLiteral("非上市债券\"国债A\"2024-06-18到期"), QStringLiteral("非上市债券\"国债B\"2024-06-17即将付息")}));
    // From the end of December the interest day of 1 January must be taken in the next year,
    // giving 2025-01-01.
    at(QDate(2024, 12, 30));
    EXPECT_EQ(texts(engine().GetBondReminders()), QStringList{QStringLiteral("非上市债券\"国债B\"2025-01-01即将付息")});
    // The deposits and the debt below are dated around the usual test day, so the clock goes back
    // to it.
    at(TestToday);

    const int soon = newDeposit(QStringLiteral("定期一年"), QDate(2023, 6, 18), 12); // ends 2024-06-18, notice 3 days
    newDeposit(QStringLiteral("定期两年"), QDate(2023, 6, 25), 12);                  // ends 2024-06-25
    TDebtAcct debt;
    // Twelve monthly payments from 16 June 2023 run until 16 June 2024, the maturity date in the
    // expected text.
    debt.BeginDate = QDate(2023, 6, 16);
    debt.Times = 12;
    debt.PayFreq = 1;
    saveAccount(debt, QStringLiteral("借款"));
    // The bonds are still in the book but do not show up here, since they have their own list.
    EXPECT_EQ(texts(engine().GetReminders()),
              (QStringList{QStringLiteral("账户\"定期一年\"2024-06-18到期"), QStringLiteral("账户\"借款\"2024-06-16到期")}));
    // A finished deposit is no longer reminded. The row is changed behind the model's back, hence
    // the raised change count.
    ASSERT_TRUE(exec(QStringLiteral("update TBStdAcct set Finished=1 where ID=?"), {soon}));
    IncChangeCount();
    EXPECT_EQ(texts(engine().GetReminders()), QStringList{QStringLiteral("账户\"借款\"2024-06-16到期")});
}

TEST_F(ReminderTest, DueAndTodaySchedules)
{
    TSchedule due;
    due.Describe = QStringLiteral("交电费");
    // Due in exactly as many days as the notice period, so the boundary itself counts as due. The
    // second schedule lies one day beyond it.
    due.Begindate = TestToday.addDays(2);
    due.AheadDays = 2;
    ASSERT_TRUE(due.Save());
    TSchedule later;
    later.Begindate = TestToday.addDays(3);
    later.AheadDays = 2;
    ASSERT_TRUE(later.Save());
    // A new schedule reaches the due list at once.
    ASSERT_EQ(engine().GetDueSchedules().size(), 1u);
    // Shares ownership of the entry's schedule, so that it can still be read after the list it
    // came from has been rebuilt.
    const std::shared_ptr<TSchedule> held = engine().GetDueSchedules()[0].Schedule;
    EXPECT_EQ(held->ID, due.ID);
    EXPECT_TRUE(engine().GetTodaySchedules().empty());
    // With its execution recorded, the schedule leaves the due list and appears among those of
    // today.
    ASSERT_TRUE(due.MarkExecuted());
    EXPECT_TRUE(engine().GetDueSchedules().empty());
    ASSERT_EQ(engine().GetTodaySchedules().size(), 1u);
    EXPECT_EQ(held->Describe, QStringLiteral("交电费")); // a held schedule outlives the rebuild
}

TEST_F(ReminderTest, CheckRemindSignalsWhatIsNewOnce)
{
    EXPECT_FALSE(engine().CheckRemind());
    // The new account has a balance of 0, which is below the minimum of 10 set next.
    const int acct = newAccount<TCashAcct>(QStringLiteral("现金"));
    setting(TReminder::KindBalance, acct, 10, 0);
    IncChangeCount();
    EXPECT_TRUE(engine().CheckRemind());
    // Once the reminders are marked as viewed, a change of the book that brings no new reminder
    // must not signal again.
    engine().SetRemindViewed(true);
    IncChangeCount();
    EXPECT_FALSE(engine().CheckRemind());
    // Adds a reminder that was not there when the others were viewed, so the engine signals
    // despite the viewed mark.
    addPerson(QStringLiteral("张三"), QStringLiteral("1970-06-16"));
    EXPECT_TRUE(engine().CheckRemind());
    // Kinds off and nothing else due: quiet.
    for (int kind = 1; kind <= 5; ++kind)
        ASSERT_TRUE(engine().SetIsRemind(kind, false));
    // The person goes too, so that the birthday added above cannot signal.
    ASSERT_TRUE(exec(QStringLiteral("delete from TBPerson")));
    IncChangeCount();
    // Clears the viewed mark, so the quiet result comes from having nothing to remind and not from
    // the mark.
    engine().SetRemindViewed(false);
    EXPECT_FALSE(engine().CheckRemind());
}

TEST_F(ReminderTest, NotAgainTodayHoldsForTheDayOnly)
{
    EXPECT_FALSE(engine().IsNoRemindToday());
    // The choice is kept as a date, so it lapses when the clock moves to the next day without
    // anyone clearing it.
    engine().SetNoRemindToday(true);
    EXPECT_TRUE(engine().IsNoRemindToday());
    at(TestToday.addDays(1));
    EXPECT_FALSE(engine().IsNoRemindToday());
    // Taking the choice back also empties the stored date in the settings file.
    engine().SetNoRemindToday(false);
    EXPECT_TRUE(Settings().IniFile().ReadStringNoDef(QStringLiteral("RemindSet"), QStringLiteral("NoRemindDate")).isEmpty());
}

TEST_F(ReminderTest, BookOpeningMarksTheEngineStale)
{
    TReminder *first = BookReminder();
    // An arbitrary mark on the engine. Opening another book must replace it with -1, while the
    // engine object stays the same, so pointers to it remain usable across books.
    first->SeenCount = 42;
    fixture.book.CloseBook();
    fixture.openNewBook(QStringLiteral("第二本"));
    EXPECT_EQ(BookReminder(), first);
    EXPECT_EQ(first->SeenCount, -1);
}

} // namespace
