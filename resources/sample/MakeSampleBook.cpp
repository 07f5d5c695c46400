// Makes the sample book the program ships ("例子账簿.tb1"): a household's accounts and eleven months
// of its income, expenses, transfers, a credit card and a fixed deposit, entered through the
// business objects as a user would enter them. The build runs it:
//   tallybook-make-sample <staged resource root> <output file>

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "model/AcctKinds.h"
#include "model/AcctBalaAdjust.h"
#include "model/IncExp.h"
#include "model/Xfer.h"
#include "model/DepositAcct.h"
#include "model/ModelHooks.h"
#include "store/Book.h"
#include "store/Clock.h"
#include "store/Settings.h"
#include "store/Exception.h"

namespace {

// The household categories of the template used here.
enum Category {
    BasicPay = 101, Bonus = 102, GiftIncome = 107,
    Meals = 111, Groceries = 112, Fruit = 113, Clothes = 116, DailyGoods = 120, Utilities = 121,
    PropertyFee = 123, PublicTransport = 126, Taxi = 127, Mobile = 131, Internet = 132,
    Fitness = 135, Travel = 136, Books = 139, Gifts = 142, Parents = 143, Medicine = 146, Tuition = 150,
};

const QDate FirstDay(2026, 1, 1);
const QDate LastDay(2026, 11, 30);

// A fixed sequence of variations, so every build makes the same book.
class Variation
{
public:
    // A whole amount from low to high.
    double amount(int low, int high)
    {
        m_state = m_state * 1103515245u + 12345u;
        return low + int((m_state >> 8) % unsigned(high - low + 1));
    }

private:
    unsigned m_state = 20260101u;
};

struct SampleEntries {
    int cash = 0, salaryCard = 0, creditCard = 0, deposit = 0;
    Currency cardOwed; // what the credit card owes
    bool failed = false;

    void check(bool ok, const char *what)
    {
        if (!ok) {
            std::fprintf(stderr, "sample book: %s failed\n", what);
            failed = true;
        }
    }

    void opening(int acct, double amount)
    {
        TCashAdjust t;
        t.TransDate = DateToDateTime(FirstDay);
        t.SetDirection(1);
        t.SetAcct(acct);
        t.ObjectID = 1;
        t.SetAmount(Currency::fromDouble(amount));
        t.Description = QStringLiteral("期初余额");
        check(t.Save(), "opening balance");
    }

    void incExp(const QDate &date, int acct, int category, double amount, const QString &memo)
    {
        TIncExp t;
        t.TransDate = DateToDateTime(date);
        t.SetAcct(acct);
        t.SetCategory(category);
        t.SetAmount(Currency::fromDouble(amount));
        t.Description = memo;
        check(t.Save(), "income or expense");
        if (acct == creditCard)
            cardOwed += Currency::fromDouble(amount);
    }

    template <typename Kind>
    void transfer(const QDate &date, int from, int to, Currency amount, const QString &memo)
    {
        Kind t;
        t.TransDate = DateToDateTime(date);
        t.SetOutAcct(from);
        t.SetInAcct(to);
        t.SetCurrency(1);
        t.SetAmount(amount);
        t.Description = memo;
        check(t.Save(), "transfer");
    }
};

template <typename Acct>
int account(SampleEntries &book, Acct &acct, const QString &name, const QString &description)
{
    acct.Name = name;
    acct.Description = description;
    acct.CurrType = 1;
    book.check(acct.Save(), "account");
    return acct.ID;
}

void fill(SampleEntries &book)
{
    TCashAcct cash;
    book.cash = account(book, cash, QStringLiteral("钱包现金"), QStringLiteral("日常零用"));
    TCurrentAcct card;
    book.salaryCard = account(book, card, QStringLiteral("工资卡"), QStringLiteral("银行活期，代发工资"));
    TCreditCardAcct credit;
    credit.Limited = 20000;
    book.creditCard = account(book, credit, QStringLiteral("信用卡"), QStringLiteral("每月10日还款"));

    book.opening(book.cash, 2600);
    book.opening(book.salaryCard, 23500);

    TFixedDepositAcct deposit;
    deposit.BeginDate = QDate(2026, 3, 1);
    deposit.Term = 12;
    deposit.InitSum = 10000;
    deposit.SetYRate(1.5);
    deposit.EndAmount = TFixedDepositAcct::CalcEndAmount(deposit.DepositType, deposit.TaxDeduct, deposit.GetYRate(),
                                                         deposit.Term, deposit.InitSum, deposit.BeginDate);
    book.deposit = account(book, deposit, QStringLiteral("一年定期"), QStringLiteral("整存整取一年"));
    book.transfer<TFixedLZDeposit>(deposit.BeginDate, book.salaryCard, book.deposit, Currency::fromDouble(10000),
                                   QStringLiteral("存一年定期"));

    Variation vary;
    for (QDate month = FirstDay; month <= LastDay; month = month.addMonths(1)) {
        const auto day = [&month](int d) { return QDate(month.year(), month.month(), qMin(d, month.daysInMonth())); };
        book.incExp(day(5), book.salaryCard, BasicPay, 9200, QStringLiteral("本月工资"));
        if (month.month() == 2 || month.month() == 7)
            book.incExp(day(5), book.salaryCard, Bonus, month.month() == 2 ? 12000 : 5000, QStringLiteral("奖金"));
        book.transfer<TCashXfer>(day(6), book.salaryCard, book.cash, Currency::fromDouble(1000), QStringLiteral("取现"));
        book.transfer<TCashXfer>(day(20), book.salaryCard, book.cash, Currency::fromDouble(600), QStringLiteral("取现"));
        if (book.cardOwed > Currency()) {
            book.transfer<TCashXfer>(day(10), book.salaryCard, book.creditCard, book.cardOwed, QStringLiteral("信用卡还款"));
            book.cardOwed = Currency();
        }
        book.incExp(day(8), book.salaryCard, PropertyFee, 186, QStringLiteral("物业费"));
        book.incExp(day(12), book.salaryCard, Utilities, vary.amount(150, 320), QStringLiteral("水电燃气"));
        book.incExp(day(15), book.salaryCard, Mobile, 128, QStringLiteral("两部手机"));
        book.incExp(day(15), book.salaryCard, Internet, 99, QStringLiteral("宽带"));
        book.incExp(day(16), book.salaryCard, Parents, 1000, QStringLiteral("给父母"));
        book.incExp(day(25), book.salaryCard, Tuition, 600, QStringLiteral("孩子兴趣班"));
        for (int week = 0; week < 4; ++week) {
            book.incExp(day(2 + week * 7), book.cash, Groceries, vary.amount(180, 320), QStringLiteral("菜场、超市"));
            book.incExp(day(3 + week * 7), book.cash, Fruit, vary.amount(30, 80), QStringLiteral("水果"));
            book.incExp(day(4 + week * 7), book.cash, PublicTransport, vary.amount(40, 70), QStringLiteral("公交地铁"));
            book.incExp(day(6 + week * 7), book.creditCard, Meals, vary.amount(90, 260), QStringLiteral("周末下馆子"));
        }
        book.incExp(day(18), book.creditCard, DailyGoods, vary.amount(120, 380), QStringLiteral("网购日用品"));
        book.incExp(day(22), book.cash, Taxi, vary.amount(20, 60), QStringLiteral("打车"));
        book.incExp(day(26), book.cash, Fitness, 120, QStringLiteral("游泳"));
        if (month.month() % 3 == 1)
            book.incExp(day(14), book.creditCard, Clothes, vary.amount(300, 900), QStringLiteral("换季衣服"));
        if (month.month() % 2 == 0)
            book.incExp(day(23), book.cash, Books, vary.amount(40, 120), QStringLiteral("书和杂志"));
    }
    book.incExp(QDate(2026, 2, 17), book.cash, GiftIncome, 2000, QStringLiteral("春节红包"));
    book.incExp(QDate(2026, 2, 16), book.salaryCard, Gifts, 3200, QStringLiteral("春节红包、年货"));
    book.incExp(QDate(2026, 4, 9), book.cash, Medicine, 236, QStringLiteral("感冒药"));
    book.incExp(QDate(2026, 10, 3), book.creditCard, Travel, 6800, QStringLiteral("国庆出游"));
    book.incExp(QDate(2026, 9, 1), book.salaryCard, Tuition, 1800, QStringLiteral("学杂费"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: tallybook-make-sample <resource root> <output file>\n");
        return 2;
    }
    QTemporaryDir home;
    qputenv("TALLYBOOK_HOME", home.path().toLocal8Bit());
    qputenv("TALLYBOOK_RESOURCE_ROOT", QByteArray(argv[1]));
    const QString output = QString::fromLocal8Bit(argv[2]);
    Clock::setFixed(QDateTime(LastDay, QTime(20, 0)));

    SampleEntries filled;
    {
        TSettings settings;
        TBook book(settings.DBConnect());
        SetBook(&book);
        InstallModelHooks(book);
        RegisterModelTransKinds();
        const QString name = QStringLiteral("例子账簿");
        const QString file = settings.GetDataPath() + name + QLatin1String(TBook::DefaultExt);
        QString hash;
        QFile::remove(file); // a sample staged by an earlier build, copied in with the shipped files
        try {
            filled.check(book.CreateBook(name) && book.CanOpenBook(file, hash) == 0 && book.OpenBook(file, hash) == 0,
                         "open");
            if (!filled.failed)
                fill(filled);
        } catch (const std::exception &error) {
            std::fprintf(stderr, "sample book: %s\n", error.what());
            filled.failed = true;
        }
        book.CloseBook();
        SetBook(nullptr);
        QFile::remove(output);
        filled.check(!filled.failed && QFile::copy(file, output), "copy");
    }
    return filled.failed ? 1 : 0;
}
