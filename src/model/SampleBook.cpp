/*
 * Fills a book with a household's accounts, opening balances, a fixed deposit, monthly entries,
 * yearly occasions and card repayments, in that order. The account ids from the first step are
 * used by all later ones. While entries are made, incExp adds up the card spending per month in
 * m_cardSpent, and repayments pays from those sums, so it has to run last. A failed save does not
 * stop the run: check sets m_failed, and MakeSampleEntries then leaves its write scope
 * uncommitted.
 */
#include "model/SampleBook.h"

#include <QDate>
#include <cstdio>
#include <map>

#include "model/AcctBalaAdjust.h"
#include "model/AcctKinds.h"
#include "model/DepositAcct.h"
#include "model/IncExp.h"
#include "model/Xfer.h"
#include "store/Clock.h"
#include "store/WriteScope.h"

namespace {

// The household categories of the template used here.
enum Category {
    // These numbers go to SetCategory as they are, so they must agree with the categories of the
    // book being filled and cannot be renumbered here alone.
    BasicPay = 101, Bonus = 102, GiftIncome = 107,
    Meals = 111, Groceries = 112, Fruit = 113, Clothes = 116, DailyGoods = 120, Utilities = 121,
    PropertyFee = 123, PublicTransport = 126, Taxi = 127, Mobile = 131, Internet = 132,
    Fitness = 135, Travel = 136, Books = 139, Gifts = 142, Parents = 143, Medicine = 146, Tuition = 150,
};

// The current month is counted, which is why the constructor goes back by Months - 1.
constexpr int Months = 11;
// The credit card's description in fill also names the 10th, so the two must change together.
constexpr int RepaymentDay = 10;

// A fixed sequence of variations, so every book made on one day is the same.
class Variation
{
public:
    // A whole amount from low to high.
    double amount(int low, int high)
    {
        // Unsigned arithmetic wraps by definition, so overflow is part of the sequence. The shift
        // below drops the low eight bits, which repeat after short periods in a generator of this
        // kind.
        m_state = m_state * 1103515245u + 12345u;
        // Both ends can occur: amount(150, 320) takes the remainder by 171, 0 to 170, and adds
        // 150. High must not be below low; at low - 1 the divisor would be 0.
        return low + int((m_state >> 8) % unsigned(high - low + 1));
    }

private:
    unsigned m_state = 20260101u;
};

class SampleEntries
{
public:
    // The clock is read once, so a run across midnight keeps one date. m_today must stay declared
    // before m_first, which is computed from it: a day in November 2025 gives 1 January 2025.
    SampleEntries() : m_today(Clock::today()), m_first(QDate(m_today.year(), m_today.month(), 1).addMonths(1 - Months)) {}

    bool fill();

private:
    void check(bool ok, const char *what)
    {
        if (!ok) {
            std::fprintf(stderr, "sample book: %s failed\n", what);
            m_failed = true;
        }
    }

    // Day d of a month, the month's last day when it is shorter.
    static QDate day(const QDate &month, int d) { return QDate(month.year(), month.month(), qMin(d, month.daysInMonth())); }
    // The first day of a month, as the key of the card's spending.
    static QDate monthOf(const QDate &date) { return QDate(date.year(), date.month(), 1); }

    // Callers set the fields special to their account kind beforehand, because the save happens
    // here. After a failed save the run goes on with whatever ID the object holds, and m_failed
    // keeps the book from being committed.
    template <typename Acct>
    int account(Acct &acct, const QString &name, const QString &description)
    {
        acct.Name = name;
        acct.Description = description;
        acct.CurrType = 1;
        check(acct.Save(), "account");
        return acct.ID;
    }
    void opening(int acct, double amount);
    // An income or expense of the category; nothing after today.
    void incExp(const QDate &date, int acct, int category, double amount, const QString &memo);
    template <typename Kind>
    void transfer(const QDate &date, int from, int to, Currency amount, const QString &memo);
    void month(const QDate &month, Variation &vary);
    void occasions();
    void repayments();

    const QDate m_today;
    const QDate m_first; // the first day of the first month
    int m_cash = 0, m_salaryCard = 0, m_creditCard = 0;
    std::map<QDate, Currency> m_cardSpent; // by month
    bool m_failed = false;
};

// The first day of the first month is the earliest date in the book, so no entry comes before the
// opening balance.
void SampleEntries::opening(int acct, double amount)
{
    TCashAdjust t;
    t.TransDate = DateToDateTime(m_first);
    t.SetDirection(1);
    t.SetAcct(acct);
    t.ObjectID = 1;
    t.SetAmount(Currency::fromDouble(amount));
    t.Description = QStringLiteral("期初余额");
    check(t.Save(), "opening balance");
}

void SampleEntries::incExp(const QDate &date, int acct, int category, double amount, const QString &memo)
{
    // Cuts the current month off at today: on the 12th, entries for the 14th and later are left
    // out, and they do not reach m_cardSpent either. The varied amount is drawn before the call,
    // so a skipped entry still uses up its number and the sequence does not depend on the day.
    if (date > m_today || date < m_first)
        return;
    TIncExp t;
    t.TransDate = DateToDateTime(date);
    t.SetAcct(acct);
    t.SetCategory(category);
    t.SetAmount(Currency::fromDouble(amount));
    t.Description = memo;
    check(t.Save(), "income or expense");
    // The key is the first day of the month, which is also what repayments looks up. A month seen
    // for the first time starts from an empty sum.
    if (acct == m_creditCard)
        m_cardSpent[monthOf(date)] += Currency::fromDouble(amount);
}

template <typename Kind>
void SampleEntries::transfer(const QDate &date, int from, int to, Currency amount, const QString &memo)
{
    // A transfer after today is skipped without counting as a failure.
    if (date > m_today)
        return;
    Kind t;
    t.TransDate = DateToDateTime(date);
    t.SetOutAcct(from);
    t.SetInAcct(to);
    t.SetCurrency(1);
    t.SetAmount(amount);
    t.Description = memo;
    check(t.Save(), "transfer");
}

// The days used here go no higher than 27, so day() has nothing to shorten even in February. The
// order of the vary.amount calls fixes which amount each entry gets; a new call in the middle
// changes all amounts drawn after it.
void SampleEntries::month(const QDate &m, Variation &vary)
{
    incExp(day(m, 1), m_salaryCard, BasicPay, 9200, QStringLiteral("本月工资"));
    if (m.month() == 2 || m.month() == 7)
        incExp(day(m, 5), m_salaryCard, Bonus, m.month() == 2 ? 12000 : 5000, QStringLiteral("奖金"));
    // The two withdrawals bring 1600 a month. The cash entries below take between 1140 and 2060 in
    // a month without books, so raising them alone drags the wallet's balance down.
    transfer<TCashXfer>(day(m, 6), m_salaryCard, m_cash, Currency::fromDouble(1000), QStringLiteral("取现"));
    transfer<TCashXfer>(day(m, 20), m_salaryCard, m_cash, Currency::fromDouble(600), QStringLiteral("取现"));
    incExp(day(m, 8), m_salaryCard, PropertyFee, 186, QStringLiteral("物业费"));
    incExp(day(m, 12), m_salaryCard, Utilities, vary.amount(150, 320), QStringLiteral("水电燃气"));
    incExp(day(m, 15), m_salaryCard, Mobile, 128, QStringLiteral("两部手机"));
    incExp(day(m, 15), m_salaryCard, Internet, 99, QStringLiteral("宽带"));
    incExp(day(m, 16), m_salaryCard, Parents, 1000, QStringLiteral("给父母"));
    incExp(day(m, 25), m_salaryCard, Tuition, 600, QStringLiteral("孩子兴趣班"));
    // Steps of seven days from fixed starting days: groceries fall on 1, 8, 15 and 22, meals on 6,
    // 13, 20 and 27.
    for (int week = 0; week < 4; ++week) {
        incExp(day(m, 1 + week * 7), m_cash, Groceries, vary.amount(180, 320), QStringLiteral("菜场、超市"));
        incExp(day(m, 3 + week * 7), m_cash, Fruit, vary.amount(30, 80), QStringLiteral("水果"));
        incExp(day(m, 4 + week * 7), m_cash, PublicTransport, vary.amount(40, 70), QStringLiteral("公交地铁"));
        incExp(day(m, 6 + week * 7), m_creditCard, Meals, vary.amount(90, 260), QStringLiteral("周末下馆子"));
    }
    incExp(day(m, 18), m_creditCard, DailyGoods, vary.amount(120, 380), QStringLiteral("网购日用品"));
    incExp(day(m, 22), m_cash, Taxi, vary.amount(20, 60), QStringLiteral("打车"));
    incExp(day(m, 26), m_cash, Fitness, 120, QStringLiteral("游泳"));
    // January, April, July and October.
    if (m.month() % 3 == 1)
        incExp(day(m, 14), m_creditCard, Clothes, vary.amount(300, 900), QStringLiteral("换季衣服"));
    if (m.month() % 2 == 0)
        incExp(day(m, 23), m_cash, Books, vary.amount(40, 120), QStringLiteral("书和杂志"));
}

// The year's occasions, in the months of the book that have them.
void SampleEntries::occasions()
{
    // Eleven months hold a calendar month at most once, and one is missing: a book made in March
    // runs from May to March and has no April entry.
    for (QDate m = m_first; m <= m_today; m = m.addMonths(1)) {
        switch (m.month()) {
        case 2:
            incExp(day(m, 16), m_salaryCard, Gifts, 3200, QStringLiteral("春节红包、年货"));
            incExp(day(m, 17), m_cash, GiftIncome, 2000, QStringLiteral("春节红包"));
            break;
        case 4:
            incExp(day(m, 9), m_cash, Medicine, 236, QStringLiteral("感冒药"));
            break;
        case 9:
            incExp(day(m, 1), m_salaryCard, Tuition, 1800, QStringLiteral("学杂费"));
            break;
        case 10:
            incExp(day(m, 3), m_creditCard, Travel, 6800, QStringLiteral("国庆出游"));
            break;
        default:
            break;
        }
    }
}

// On the 10th the card's statement of the month before is paid in full from the salary card.
void SampleEntries::repayments()
{
    // Starts at the second month, since the first has no month before it. The current month's card
    // spending stays owed, and before the 10th last month's does too, because transfer skips a
    // later date.
    for (QDate m = m_first.addMonths(1); m <= m_today; m = m.addMonths(1)) {
        // Looking up a month without card spending adds a zero sum, which the test below passes
        // over.
        const Currency owed = m_cardSpent[m.addMonths(-1)];
        if (owed > Currency())
            transfer<TCashXfer>(day(m, RepaymentDay), m_salaryCard, m_creditCard, owed, QStringLiteral("信用卡还款"));
    }
}

// The ids must be set before any entry is made: incExp compares against m_creditCard to find the
// card spending. The credit card gets no opening balance.
bool SampleEntries::fill()
{
    TCashAcct cash;
    m_cash = account(cash, QStringLiteral("钱包现金"), QStringLiteral("日常零用"));
    TCurrentAcct card;
    m_salaryCard = account(card, QStringLiteral("工资卡"), QStringLiteral("银行活期，代发工资"));
    TCreditCardAcct credit;
    credit.Limited = 20000;
    m_creditCard = account(credit, QStringLiteral("信用卡"), QStringLiteral("每月10日还款"));

    opening(m_cash, 2600);
    opening(m_salaryCard, 23500);

    TFixedDepositAcct deposit;
    // The third month of the book is past whenever it is made, so the transfer below is not
    // dropped. With Months under 3 the deposit could lack its payment. Twelve months from there
    // run beyond today.
    deposit.BeginDate = m_first.addMonths(2);
    deposit.Term = 12;
    deposit.InitSum = 10000;
    deposit.SetYRate(1.5);
    // Takes the fields set above, so it has to follow them and precede the save in account().
    deposit.EndAmount = TFixedDepositAcct::CalcEndAmount(deposit.DepositType, deposit.TaxDeduct, deposit.GetYRate(),
                                                         deposit.Term, deposit.InitSum, deposit.BeginDate);
    const int fixed = account(deposit, QStringLiteral("一年定期"), QStringLiteral("整存整取一年"));
    transfer<TFixedLZDeposit>(deposit.BeginDate, m_salaryCard, fixed, Currency::fromDouble(10000),
                              QStringLiteral("存一年定期"));

    // One generator serves all months; a new one per month would repeat the same amounts.
    Variation vary;
    for (QDate m = m_first; m <= m_today; m = m.addMonths(1))
        month(m, vary);
    // Before repayments, so that October's travel of 6800 on the card is part of what is paid in
    // November.
    occasions();
    repayments();
    return !m_failed;
}

} // namespace

bool MakeSampleEntries()
{
    // One write for the whole book: all of it or nothing.
    WriteScope scope;
    // The && keeps commit from running after a failed fill, so the scope ends uncommitted.
    return SampleEntries().fill() && scope.commit();
}
