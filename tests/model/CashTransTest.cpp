// The cash transaction kinds: the lines and summary each kind stores, its refusals, the balance
// before a reconciliation, and the deposit a maturity moves.

#include <functional>
#include <random>
#include <typeinfo>

#include "CashBook.h"
#include "model/AcctBalaAdjust.h"
#include "model/Cashwithdraw.h"
#include "model/IncExp.h"
#include "model/Reconcile.h"
#include "model/Split.h"
#include "model/Xfer.h"
#include "store/ChangeCount.h"

namespace {

// The accounts and categories of the kind tests, named in the tables by these placeholders.
enum TSym : int { Ctr = -1, SA = 1001, SB, SV, SX, SD, CSalary = 2001, CMeal };

// Resolves a table placeholder to the id that this test's book gave the account or category.
// Values outside the placeholders pass through unchanged, so the tables can mix in literal ids:
// ids(SA) gives A, while ids(25), ids(0) and ids(Ctr) give 25, 0 and -1.
struct TIds {
    int A = 0, B = 0, V = 0, X = 0, D = 0, Salary = 0, Meal = 0;
    int operator()(int sym) const
    {
        switch (sym) {
        case SA: return A;
        case SB: return B;
        case SV: return V;
        case SX: return X;
        case SD: return D;
        case CSalary: return Salary;
        case CMeal: return Meal;
        default: return sym;
        }
    }
};

using TMaker = std::function<std::unique_ptr<TStdTransaction>(const TIds &)>;

// One row of the kind table: how to build a transaction and what the book must hold once it is
// saved. The row keeps a maker, not a transaction, because account ids exist only after a test's
// SetUp. loadsAs can differ from the class that was built: a TCashAdjust comes back as
// TAcctBalaAdjust, and a reconciliation stored as income comes back as TIncExp.
struct TKindCase {
    const char *name;
    TMaker make;
    int storedKind;
    // The order counts, since the stored lines are compared as a vector. Amounts are written in
    // whole units and turned into the stored form by Raw().
    std::vector<std::tuple<int, int, int, double>> lines; // account, category, object, amount
    // Category, two accounts, two objects, two sums. The second account, object and sum are 0 for
    // kinds that touch one account only; a transfer of 300 has -300 and 300.
    std::tuple<int, int, int, int, int, double, double> summary;
    const std::type_info *loadsAs;
};

// GoogleTest finds this by argument lookup and prints the row's name in failure messages instead
// of the bytes of the struct.
void PrintTo(const TKindCase &c, std::ostream *out)
{
    *out << c.name;
}

// Sets nothing but the date, so the refusal rows can start from it and leave out exactly the field
// they are about.
template <typename T>
std::unique_ptr<T> dated(const QDate &date = QDate(2024, 5, 20))
{
    auto t = std::make_unique<T>();
    t->TransDate = DateToDateTime(date);
    return t;
}

// Builds expenses as well: the amount is passed unsigned and the category's kind decides the sign.
// The two setters can run in either order, and both orders must store the same result, so
// amountFirst chooses which one is exercised.
std::unique_ptr<TStdTransaction> income(const TIds &ids, int category, double amount, bool amountFirst)
{
    auto t = dated<TIncExp>();
    t->SetAcct(ids.A);
    if (amountFirst)
        t->SetAmount(Money(amount));
    t->SetCategory(category);
    if (!amountFirst)
        t->SetAmount(Money(amount));
    return t;
}

// The flag is set after the amount, so it has to re-sign an amount already entered. The rows
// expect category 25 with -8 for an expense and category 3 with 8 otherwise.
std::unique_ptr<TStdTransaction> investFee(const TIds &ids, bool isExpense)
{
    auto t = dated<TInvestFee>();
    t->SetAcct(ids.A);
    t->SetAmount(Money(8));
    t->SetIsExpense(isExpense);
    return t;
}

// Takes resolved account ids, not placeholders; 0 stands for a side without an account. The amount
// is entered once, unsigned, and ends up negative on the out side and positive on the in side.
template <typename T>
std::unique_ptr<TStdTransaction> transfer(int out, int in, double amount)
{
    auto t = dated<T>();
    t->SetOutAcct(out);
    t->SetInAcct(in);
    t->SetCurrency(1);
    t->SetAmount(Money(amount));
    return t;
}

// The amount is signed here, unlike in the other makers. With asIncExp the sign picks the stored
// kind: 12 becomes an income under category 6, -5 an expense under category 7. Without it a single
// line of kind 7 is stored.
std::unique_ptr<TStdTransaction> reconcile(const TIds &ids, double amount, bool asIncExp)
{
    auto t = dated<TReconcile>();
    t->AcctID = ids.A;
    t->CurrencyID = 1;
    t->Amount = Money(amount);
    t->AsIncExp = asIncExp;
    return t;
}

// Returns the concrete type so that callers can still change fields such as CurrencyID, Principal
// or RollOver before saving. Principal 1000 and interest 25 make up the 1025 seen as the incoming
// sum in the summaries.
template <typename T>
std::unique_ptr<T> withdrawal(int from, int to, bool rollOver = false)
{
    auto t = dated<T>();
    t->FromAcct = from;
    t->ToAcct = to;
    t->CurrencyID = 1;
    t->Principal = Money(1000);
    t->Interest = Money(25);
    // The branch is discarded at compile time for other types, so T need not have a RollOver
    // member. For those types the argument has no effect.
    if constexpr (std::is_same_v<T, TFixedDepositMature>)
        t->RollOver = rollOver;
    return t;
}

// The direction is set before the amount, which is entered unsigned: direction -1 with 40 is
// stored as -40. The account is B, so account A stays free of these lines.
template <typename T>
std::unique_ptr<TStdTransaction> adjustment(const TIds &ids, int direction, double amount)
{
    auto t = dated<T>();
    t->SetDirection(direction);
    t->SetAcct(ids.B);
    t->ObjectID = 1;
    t->SetAmount(Money(amount));
    return t;
}

// Expected storage for each kind. Income, expense and interest lines come in pairs, the second
// with account -1 and the opposite amount; transfers instead pair two account lines. Adjustments
// and a plain reconciliation have one line without a counterpart. For a withdrawal the four lines
// are -1000, 1000, 25 and -25.
const std::vector<TKindCase> &KindCases()
{
    // A local static is built on the first call, so the table is ready when the suite is
    // instantiated during static initialization, whatever the order of the other globals.
    static const std::vector<TKindCase> cases = {
        {"Income", [](const TIds &ids) { return income(ids, ids.Salary, 200, false); }, 1,
         {{SA, CSalary, 1, 200}, {Ctr, CSalary, 1, -200}}, {CSalary, SA, 0, 1, 0, 200, 0}, &typeid(TIncExp)},
        // The amount entered before the category keeps its sign by the category's kind.
        {"ExpenseAmountFirst", [](const TIds &ids) { return income(ids, ids.Meal, 50, true); }, 2,
         {{SA, CMeal, 1, -50}, {Ctr, CMeal, 1, 50}}, {CMeal, SA, 0, 1, 0, -50, 0}, &typeid(TIncExp)},
        {"InvestFeePaid", [](const TIds &ids) { return investFee(ids, true); }, 52,
         {{SA, 25, 1, -8}, {Ctr, 25, 1, 8}}, {25, SA, 0, 1, 0, -8, 0}, &typeid(TInvestFee)},
        {"InvestFeeInflow", [](const TIds &ids) { return investFee(ids, false); }, 52,
         {{SA, 3, 1, 8}, {Ctr, 3, 1, -8}}, {3, SA, 0, 1, 0, 8, 0}, &typeid(TInvestFee)},
        {"Split",
         [](const TIds &ids) {
             // Item amounts carry their own sign. Each item yields a line and its counter line,
             // and the summary shows category -1 with the net sum 100 - 30 = 70.
             auto t = dated<TSplit>();
             t->SetAcct(ids.A);
             t->Items = {{ids.Salary, Money(100)}, {ids.Meal, Money(-30)}};
             return t;
         },
         3, {{SA, CSalary, 1, 100}, {Ctr, CSalary, 1, -100}, {SA, CMeal, 1, -30}, {Ctr, CMeal, 1, 30}},
         {-1, SA, 0, 1, 0, 70, 0}, &typeid(TSplit)},
        {"Transfer", [](const TIds &ids) { return transfer<TCashXfer>(ids.A, ids.B, 300); }, 4,
         {{SA, 0, 1, -300}, {SB, 0, 1, 300}}, {0, SA, SB, 1, 1, -300, 300}, &typeid(TCashXfer)},
        {"CurrencyExchange",
         [](const TIds &ids) {
             // Both sides lie on the same account and differ only in currency: 100 of currency 2
             // go out and 100 * 7.97 = 797 of currency 1 come in.
             auto t = dated<TCurrExchange>();
             t->SetAcct(ids.X);
             t->OutCurrency = 2;
             t->SetOutAmount(Money(100));
             t->InCurrency = 1;
             t->InAmount = Money(797);
             t->Price = 7.97;
             return t;
         },
         5, {{SX, 0, 2, -100}, {SX, 0, 1, 797}}, {0, SX, SX, 2, 1, -100, 797}, &typeid(TCurrExchange)},
        {"ExchangeTransfer",
         [](const TIds &ids) {
             // No currency is set here, yet the lines expect 1 going out and 2 coming in, so these
             // have to follow from the two accounts; V was created with currency 2.
             auto t = dated<TCurrChgXfer>();
             t->SetOutAcct(ids.A);
             t->SetInAcct(ids.V);
             t->SetOutAmount(Money(797));
             t->InAmount = Money(100);
             t->Price = 7.97;
             return t;
         },
         6, {{SA, 0, 1, -797}, {SV, 0, 2, 100}}, {0, SA, SV, 1, 2, -797, 100}, &typeid(TCurrChgXfer)},
        {"FixedDeposit", [](const TIds &ids) { return transfer<TFixedLZDeposit>(ids.A, ids.D, 1000); }, 8,
         {{SA, 0, 1, -1000}, {SD, 0, 1, 1000}}, {0, SA, SD, 1, 1, -1000, 1000}, &typeid(TFixedLZDeposit)},
        {"Reconcile", [](const TIds &ids) { return reconcile(ids, 12, false); }, 7, {{SA, 0, 1, 12}},
         {0, SA, 0, 1, 0, 12, 0}, &typeid(TReconcile)},
        {"ReconcileAsIncome", [](const TIds &ids) { return reconcile(ids, 12, true); }, 1,
         {{SA, 6, 1, 12}, {Ctr, 6, 1, -12}}, {6, SA, 0, 1, 0, 12, 0}, &typeid(TIncExp)},
        {"ReconcileAsExpense", [](const TIds &ids) { return reconcile(ids, -5, true); }, 2,
         {{SA, 7, 1, -5}, {Ctr, 7, 1, 5}}, {7, SA, 0, 1, 0, -5, 0}, &typeid(TIncExp)},
        {"Withdrawal", [](const TIds &ids) { return withdrawal<TCashwithdraw>(ids.D, ids.B); }, 9,
         {{SD, 0, 1, -1000}, {SB, 0, 1, 1000}, {SB, 3, 1, 25}, {Ctr, 3, 1, -25}}, {0, SD, SB, 1, 1, -1000, 1025},
         &typeid(TCashwithdraw)},
        {"Maturity", [](const TIds &ids) { return withdrawal<TFixedDepositMature>(ids.D, ids.B); }, 10,
         {{SD, 0, 1, -1000}, {SB, 0, 1, 1000}, {SB, 3, 1, 25}, {Ctr, 3, 1, -25}}, {0, SD, SB, 1, 1, -1000, 1025},
         &typeid(TFixedDepositMature)},
        {"MaturityRollOver", [](const TIds &ids) { return withdrawal<TFixedDepositMature>(ids.D, ids.B, true); }, 10,
         {{SD, 0, 1, -1000}, {SD, 0, 1, 1000}, {SD, 3, 1, 25}, {Ctr, 3, 1, -25}}, {0, SD, SD, 1, 1, -1000, 1025},
         &typeid(TFixedDepositMature)},
        // A side without an account (money from or to outside the book) carries account 0.
        {"TransferIntoOneAccount", [](const TIds &ids) { return transfer<TCashXfer>(0, ids.B, 100); }, 4,
         {{0, 0, 1, -100}, {SB, 0, 1, 100}}, {0, 0, SB, 1, 1, -100, 100}, &typeid(TCashXfer)},
        {"TransferOutOfOneAccount", [](const TIds &ids) { return transfer<TCashXfer>(ids.A, 0, 100); }, 4,
         {{SA, 0, 1, -100}, {0, 0, 1, 100}}, {0, SA, 0, 1, 1, -100, 100}, &typeid(TCashXfer)},
        {"DepositWithoutSource", [](const TIds &ids) { return transfer<TFixedLZDeposit>(0, ids.D, 1000); }, 8,
         {{0, 0, 1, -1000}, {SD, 0, 1, 1000}}, {0, 0, SD, 1, 1, -1000, 1000}, &typeid(TFixedLZDeposit)},
        {"WithdrawalWithoutTarget", [](const TIds &ids) { return withdrawal<TCashwithdraw>(ids.D, 0); }, 9,
         {{SD, 0, 1, -1000}, {0, 0, 1, 1000}, {0, 3, 1, 25}, {Ctr, 3, 1, -25}}, {0, SD, 0, 1, 1, -1000, 1025},
         &typeid(TCashwithdraw)},
        // Paid into the deposit itself without a roll-over: to no account.
        {"MaturityIntoItselfWithoutRollOver",
         [](const TIds &ids) { return withdrawal<TFixedDepositMature>(ids.D, ids.D); }, 10,
         {{SD, 0, 1, -1000}, {0, 0, 1, 1000}, {0, 3, 1, 25}, {Ctr, 3, 1, -25}}, {0, SD, 0, 1, 1, -1000, 1025},
         &typeid(TFixedDepositMature)},
        {"OpeningBalance", [](const TIds &ids) { return adjustment<TCashAdjust>(ids, 1, 500); }, 0, {{SB, 0, 1, 500}},
         {0, SB, 0, 1, 0, 500, 0}, &typeid(TAcctBalaAdjust)},
        {"BalanceDecrease", [](const TIds &ids) { return adjustment<TCashAdjust>(ids, -1, 40); }, 0, {{SB, 0, 1, -40}},
         {0, SB, 0, 1, 0, -40, 0}, &typeid(TAcctBalaAdjust)},
        {"DebtAdjust", [](const TIds &ids) { return adjustment<TDebtAdjust>(ids, 1, 60); }, 51, {{SB, 0, 1, 60}},
         {0, SB, 0, 1, 0, 60, 0}, &typeid(TDebtAdjust)},
    };
    return cases;
}

// Gives every test a book with the five accounts and two categories that the makers refer to, and
// translates table rows into the form read back from the store.
class CashTransTest : public CashBook
{
protected:
    // The base set-up comes first because the accounts and categories are added to the book it
    // prepares. Salary is of kind 1 and Meal of kind 2, which is what gives entered amounts their
    // sign.
    void SetUp() override
    {
        CashBook::SetUp();
        ids.A = newAccount<TCashAcct>(QStringLiteral("现金"));
        ids.B = newAccount<TCurrentAcct>(QStringLiteral("活期"));
        ids.V = newAccount<TCashAcct>(QStringLiteral("美元现金"), 2);
        ids.X = newAccount<TExchangeAcct>(QStringLiteral("外汇"), 2);
        // Begins on 2024-01-10 with a term of 12 months; the maturity tests measure their changes
        // against this term.
        ids.D = newDeposit(QStringLiteral("定期"), QDate(2024, 1, 10), 12);
        ids.Salary = newCategory(QStringLiteral("工资"), 1);
        ids.Meal = newCategory(QStringLiteral("餐饮"), 2);
    }

    // Translates accounts and categories but leaves the object alone, as the tables give it as a
    // real currency number. The order of the row is kept.
    std::vector<TLineRow> expectedLines(const TKindCase &c) const
    {
        std::vector<TLineRow> rows;
        for (const auto &[acct, category, object, amount] : c.lines)
            rows.emplace_back(ids(acct), ids(category), object, Raw(amount));
        return rows;
    }
    // Only the category and the two accounts go through ids; objects are literal and the sums are
    // converted to the stored form.
    TSummaryRow expectedSummary(const TKindCase &c) const
    {
        const auto &[category, acct1, acct2, asset1, asset2, sum1, sum2] = c.summary;
        return {ids(category), ids(acct1), ids(acct2), asset1, asset2, Raw(sum1), Raw(sum2)};
    }
    // Returns the text after the last error marker in the log, or an empty string if there is
    // none. Taking the last one keeps earlier messages out of the comparison.
    static QString lastLogMessage()
    {
        const QString text = log();
        const qsizetype at = text.lastIndexOf(QStringLiteral("错误信息："));
        // 5 is the length of the marker in UTF-16 units, four characters and the full-width colon.
        // It must change together with the marker text.
        return at < 0 ? QString() : text.mid(at + 5).trimmed();
    }

    TIds ids;
};

class CashKindTest : public CashTransTest, public ::testing::WithParamInterface<TKindCase>
{
};

// Takes each kind through its whole life: build, save, load by id, save again, delete. The balance
// cache is compared with the book after each write, so a kind that updates one but not the other
// fails at the step responsible.
TEST_P(CashKindTest, StoresItsLinesAndSummaryAndLoadsBackAsItsClass)
{
    const TKindCase &c = GetParam();
    std::unique_ptr<TStdTransaction> t = c.make(ids);
    // The logged reason is attached to the failure, since Save itself only reports true or false.
    ASSERT_TRUE(t->Save()) << lastLogMessage().toStdString();
    const int id = t->ID;
    EXPECT_EQ(storedKind(id), c.storedKind);
    EXPECT_EQ(storedLines(id), expectedLines(c));
    EXPECT_EQ(storedSummary(id), expectedSummary(c));
    expectCacheMatchesBook();

    // Loaded through the factory and saved again, it writes the same lines once more.
    std::unique_ptr<TStdTransaction> loaded = TStdTransaction::CreateFromID(id);
    ASSERT_TRUE(loaded);
    // typeid on the dereferenced pointer gives the dynamic class and needs an exact match; a
    // dynamic_cast would also accept a derived class.
    EXPECT_EQ(typeid(*loaded), *c.loadsAs);
    EXPECT_EQ(loaded->Category.TransType, c.storedKind);
    ASSERT_TRUE(loaded->Save());
    // The second save has to update the same record. With the line check below, this shows that
    // old lines are replaced and not added to.
    EXPECT_EQ(loaded->ID, id);
    EXPECT_EQ(storedLines(id), expectedLines(c));
    EXPECT_EQ(storedSummary(id), expectedSummary(c));
    expectCacheMatchesBook();

    ASSERT_TRUE(loaded->Delete());
    // Deleting must take the lines away and give their amounts back to the cache, which the next
    // check compares.
    EXPECT_TRUE(storedLines(id).empty());
    expectCacheMatchesBook();
}

// The row names become part of the test names, so they have to be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Kinds, CashKindTest, ::testing::ValuesIn(KindCases()),
                         [](const ::testing::TestParamInfo<TKindCase> &info) { return std::string(info.param.name); });

// The getters return the amount as entered while the Amount field holds the signed value: 50 on an
// expense category reads back as 50 but is kept as -50.
TEST_F(CashTransTest, AmountsReadBackUnsignedAsTheyWereEntered)
{
    auto expense = income(ids, ids.Meal, 50, true);
    // The cast is valid because income() always builds a TIncExp behind the base pointer.
    auto &e = static_cast<TIncExp &>(*expense);
    EXPECT_EQ(e.GetAmount(), Money(50));
    EXPECT_EQ(e.Amount, Money(-50));
    // A change of category to an income re-signs the same entered amount.
    e.SetCategory(ids.Salary);
    EXPECT_EQ(e.Amount, Money(50));
    // A category that is no income or expense, or none at all, changes nothing.
    e.SetCategory(20);
    e.SetCategory(9999);
    // Neither call may leave a half-made change, so both the category and the kind are checked
    // against the last valid choice.
    EXPECT_EQ(e.Category.CategoryID, ids.Salary);
    EXPECT_EQ(e.Category.TransType, 1);

    TCashAdjust adjust;
    adjust.SetAmount(Money(30));
    // The direction comes after the amount here, the reverse of adjustment(), and must still turn
    // 30 into -30.
    adjust.SetDirection(-1);
    EXPECT_EQ(adjust.Amount, Money(-30));
    EXPECT_EQ(adjust.GetAmount(), Money(30));

    // A stored adjustment line of amount 0 loads as a decrease.
    auto zero = adjustment<TCashAdjust>(ids, 1, 0);
    ASSERT_TRUE(zero->Save());
    auto loaded = TStdTransaction::CreateFromID(zero->ID);
    // Casting to a reference throws if the factory built some other class, so the test fails there
    // and does not go on with a null pointer.
    EXPECT_EQ(dynamic_cast<TAcctBalaAdjust &>(*loaded).Direction, -1);
}

// A transaction that Save must refuse, with the exact text it has to log. The text is UTF-8 and is
// decoded before comparison.
struct TRefusalCase {
    const char *name;
    TMaker make;
    const char *message;
};

void PrintTo(const TRefusalCase &c, std::ostream *out)
{
    *out << c.name;
}

class CashRefusalTest : public CashTransTest, public ::testing::WithParamInterface<TRefusalCase>
{
};

// A refusal must leave no trace: no id, no rows, no cache change and no step of the change
// counter, only the message.
TEST_P(CashRefusalTest, IsLoggedAndWritesNothing)
{
    const TRefusalCase &c = GetParam();
    std::unique_ptr<TStdTransaction> t = c.make(ids);
    // The snapshots are taken after the transaction is built and right before Save, so the
    // comparisons cover the save alone.
    const auto rows = liveRows();
    const TCacheRows cache = cacheRows(*AcctObjBalance());
    const int changes = ChangeCount();
    EXPECT_FALSE(t->Save());
    EXPECT_EQ(lastLogMessage(), QString::fromUtf8(c.message));
    // An id of 0 marks the transaction as not stored.
    EXPECT_EQ(t->ID, 0);
    EXPECT_EQ(liveRows(), rows);
    EXPECT_EQ(cacheRows(*AcctObjBalance()), cache);
    EXPECT_EQ(ChangeCount(), changes);
}

// Shared by the income, expense and investment fee rows; XferRefused serves transfers, deposits,
// withdrawals and maturities. Split, reconciliation and adjustment have texts of their own,
// written in their rows.
const char *const IncExpRefused = "收支分类、账户、币种信息不足";
const char *const XferRefused = "账户、币种信息不足";

INSTANTIATE_TEST_SUITE_P(
    Kinds, CashRefusalTest,
    ::testing::Values(
        TRefusalCase{"IncomeWithoutCategory",
                     [](const TIds &ids) {
                         auto t = dated<TIncExp>();
                         t->SetAcct(ids.A);
                         t->SetAmount(Money(5));
                         return t;
                     },
                     IncExpRefused},
        TRefusalCase{"ExpenseOfUnknownAccount",
                     [](const TIds &ids) {
                         // 9999 is not the id of an account in this book, so an unknown account
                         // has to be refused just like a missing one.
                         auto t = dated<TIncExp>();
                         t->SetAcct(9999);
                         t->SetCategory(ids.Meal);
                         return t;
                     },
                     IncExpRefused},
        TRefusalCase{"InvestFeeWithoutAccount", [](const TIds &) { return dated<TInvestFee>(); }, IncExpRefused},
        TRefusalCase{"SplitWithoutAccount",
                     [](const TIds &ids) {
                         // The item is complete, which leaves the account as the only thing
                         // lacking.
                         auto t = dated<TSplit>();
                         t->Items = {{ids.Meal, Money(-3)}};
                         return t;
                     },
                     "账户信息不足"},
        // A transfer needs one of its sides.
        TRefusalCase{"TransferWithoutAccounts", [](const TIds &) { return transfer<TCashXfer>(0, 0, 5); }, XferRefused},
        TRefusalCase{"DepositWithoutAccounts", [](const TIds &) { return transfer<TFixedLZDeposit>(0, 0, 5); },
                     XferRefused},
        TRefusalCase{"ExchangeTransferBetweenUnknownAccounts",
                     [](const TIds &) {
                         // Ids that no account has, on both sides, count as no side at all. One
                         // valid side would be enough for a plain transfer.
                         auto t = dated<TCurrChgXfer>();
                         t->SetOutAcct(9998);
                         t->SetInAcct(9999);
                         t->SetAmount(Money(5));
                         return t;
                     },
                     XferRefused},
        TRefusalCase{"ReconcileOfZero", [](const TIds &ids) { return reconcile(ids, 0, true); },
                     "账户、交易对象信息不足,或调整额为0均不可保存成功。"},
        TRefusalCase{"WithdrawalWithoutAccounts", [](const TIds &) { return withdrawal<TCashwithdraw>(0, 0); },
                     XferRefused},
        TRefusalCase{"WithdrawalWithoutCurrency",
                     [](const TIds &ids) {
                         // Both accounts are valid; clearing the currency afterwards isolates that
                         // one condition.
                         auto t = withdrawal<TCashwithdraw>(ids.D, ids.B);
                         t->CurrencyID = 0;
                         return t;
                     },
                     XferRefused},
        TRefusalCase{"MaturityOfNoDeposit",
                     [](const TIds &ids) { return withdrawal<TFixedDepositMature>(ids.A, ids.B); }, XferRefused},
        TRefusalCase{"AdjustmentWithoutObject",
                     [](const TIds &ids) {
                         // Neither the object nor the amount is set.
                         auto t = dated<TCashAdjust>();
                         t->SetAcct(ids.B);
                         return t;
                     },
                     "账户、交易对象信息不足，或调整额为0均不可保存成功！"}),
    [](const ::testing::TestParamInfo<TRefusalCase> &info) { return std::string(info.param.name); });

// The balance before a reconciliation sums the lines of its account and currency up to its date:
// 100 + 50 - 20 = 130. The 999 in currency 2 and the 7 of the following day stay out.
TEST_F(CashTransTest, BalanceBeforeAReconciliation)
{
    // Writes Amount directly instead of using the setters, so a signed value such as -20 is stored
    // as given.
    const auto book = [&](const QDate &date, double amount, int currency = 1) {
        auto t = dated<TCashAdjust>(date);
        t->SetAcct(ids.A);
        t->ObjectID = currency;
        t->Amount = Money(amount);
        EXPECT_TRUE(t->Save());
    };
    const QDate day(2024, 3, 5);
    book(QDate(2024, 3, 1), 100);
    book(day, 50);
    book(day, -20);
    book(day, 999, 2); // another currency
    book(QDate(2024, 3, 6), 7);

    auto r = dated<TReconcile>(day);
    r->AcctID = ids.A;
    r->CurrencyID = 1;
    // Not stored yet, so every line already booked on its own day counts.
    EXPECT_EQ(r->GetBalanceBefore(), Money(130));
    // Sets the adjustment, not a balance: the target 200 less the 130 before it gives 70.
    r->SetTargetBalance(Money(200));
    EXPECT_EQ(r->Amount, Money(70));
    ASSERT_TRUE(r->Save());

    // Stored, it counts the lines of its date entered before it, not those entered after it.
    book(day, 9);
    EXPECT_EQ(r->GetBalanceBefore(), Money(130));
    // The target follows from the balance before plus the stored amount, 130 + 70, so the 9 booked
    // later must not shift it.
    EXPECT_EQ(r->GetTargetBalance(), Money(200));
    auto later = dated<TReconcile>(day);
    later->AcctID = ids.A;
    later->CurrencyID = 1;
    // A new reconciliation of the same day comes after everything stored: 130 + 70 + 9 = 209.
    EXPECT_EQ(later->GetBalanceBefore(), Money(209));

    // No lines at all: 0; no date: today.
    later->AcctID = ids.B;
    EXPECT_EQ(later->GetBalanceBefore(), Currency());
    later->TransDate = 0;
    // Called for its side effect of filling in the missing date; the result is not needed.
    later->GetBalanceBefore();
    EXPECT_EQ(DateTimeToDate(later->TransDate), TestToday);
}

// Load and LoadFromHeader must fill the same fields, once for a plain transfer and once for a
// withdrawal with interest.
TEST_F(CashTransTest, LoadFromHeaderGivesWhatLoadGives)
{
    auto xfer = transfer<TCashXfer>(ids.A, ids.B, 300);
    auto money = withdrawal<TCashwithdraw>(ids.D, ids.B);
    ASSERT_TRUE(xfer->Save());
    ASSERT_TRUE(money->Save());

    TCashXfer byLines, byHeader;
    ASSERT_TRUE(byLines.Load(xfer->ID));
    ASSERT_TRUE(byHeader.LoadFromHeader(xfer->ID));
    EXPECT_EQ(std::tie(byHeader.OutAcct, byHeader.InAcct, byHeader.OutCurrency, byHeader.InCurrency),
              std::tie(byLines.OutAcct, byLines.InAcct, byLines.OutCurrency, byLines.InCurrency));
    EXPECT_EQ(byHeader.OutAmount, byLines.OutAmount);
    EXPECT_EQ(byHeader.GetInAmount(), Money(300));

    TCashwithdraw wLines, wHeader;
    ASSERT_TRUE(wLines.Load(money->ID));
    ASSERT_TRUE(wHeader.LoadFromHeader(money->ID));
    EXPECT_EQ(std::tie(wHeader.FromAcct, wHeader.ToAcct, wHeader.CurrencyID),
              std::tie(wLines.FromAcct, wLines.ToAcct, wLines.CurrencyID));
    EXPECT_EQ(wHeader.Principal, Money(1000));
    // The summary of this withdrawal holds only the sums -1000 and 1025, so the interest has to
    // come out as 1025 - 1000 = 25.
    EXPECT_EQ(wHeader.Interest, Money(25));
    EXPECT_EQ(wLines.Principal, Money(1000));
    EXPECT_EQ(wLines.Interest, Money(25));
}

// Mixes creating, re-dating and deleting over 150 steps, to catch cache errors that depend on what
// was stored before and that the single-kind tests cannot reach.
TEST_F(CashTransTest, BalanceCacheFollowsAnySequenceOfSavesAndDeletes)
{
    // The fixed seed makes each run take the same steps, so a failure at a given step can be
    // repeated.
    std::mt19937 random(20240615);
    // Gives a number from 0 to n - 1. n must be above 0, as the remainder by zero is undefined.
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    std::vector<int> stored;
    for (int step = 0; step < 150; ++step) {
        // With nothing stored, creating is the only possible action, which also keeps pick() from
        // being called with 0 below. Otherwise 0 creates, 1 changes the date and 2 deletes.
        const int action = stored.empty() ? 0 : pick(3);
        if (action == 0) {
            std::unique_ptr<TStdTransaction> t = KindCases()[size_t(pick(int(KindCases().size())))].make(ids);
            // pick(9) - 4 runs from -4 to 4, so dates fall before, on and after the test's today.
            t->TransDate = DateToDateTime(TestToday.addDays(pick(9) - 4));
            ASSERT_TRUE(t->Save());
            stored.push_back(t->ID);
        } else {
            const size_t at = size_t(pick(int(stored.size())));
            std::unique_ptr<TStdTransaction> t = TStdTransaction::CreateFromID(stored[at]);
            ASSERT_TRUE(t);
            if (action == 1) {
                t->SetTransDate(DateToDateTime(TestToday.addDays(pick(9) - 4)));
                ASSERT_TRUE(t->Save());
            } else {
                ASSERT_TRUE(t->Delete());
                // Drops the id so that no later step tries to load a deleted transaction.
                stored.erase(stored.begin() + std::ptrdiff_t(at));
            }
        }
        expectCacheMatchesBook();
        // Stops at the first step that broke the cache and names it; going on would bury it under
        // follow-up failures.
        if (HasFailure())
            FAIL() << "after step " << step;
    }
}

// ---- Fixed-deposit maturities ----

class MaturityTest : public CashTransTest
{
protected:
    // A snapshot of the deposit fields that a maturity may change, compared as a whole so that an
    // unexpected change in one of them is noticed too.
    struct TTerm {
        QDate begin;
        QDate end;
        double initSum;
        double endAmount;
        bool finished;
        // Compares the doubles exactly, without tolerance, which is why expected end amounts are
        // calculated by endAmount() and not typed in rounded.
        bool operator==(const TTerm &) const = default;
    };
    friend std::ostream &operator<<(std::ostream &out, const TTerm &t)
    {
        return out << t.begin.toString(Qt::ISODate).toStdString() << ".." << t.end.toString(Qt::ISODate).toStdString()
                   << " " << t.initSum << "/" << t.endAmount << (t.finished ? " finished" : "");
    }
    // Loads the account anew on each call, so it shows what was stored. The check inside is an
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    static TTerm term(int acct)
    {
        TFixedDepositAcct d;
        EXPECT_TRUE(d.Load(acct));
        return {d.BeginDate, d.EndDate, d.InitSum, d.EndAmount, d.GetFinished()};
    }
    // The principal stays at the 1000 set by withdrawal(); only the interest is replaced.
    static std::unique_ptr<TFixedDepositMature> maturity(int deposit, int to, bool rollOver, double interest)
    {
        auto m = withdrawal<TFixedDepositMature>(deposit, to, rollOver);
        m->Interest = Money(interest);
        return m;
    }
    // Keeps the other arguments, among them the 2.25, the same for all the tests here, so that
    // begin, term and sum alone decide the expected amount.
    static double endAmount(const QDate &begin, int term, double sum)
    {
        return TFixedDepositAcct::CalcEndAmount(0, false, 2.25, term, sum, begin);
    }
};

// A month end cannot be recovered by arithmetic: six months after 2005-08-31 is 2006-02-28, but
// six months back from there is 2005-08-28. Deleting the roll-over must therefore restore the
// earlier term as it was, not compute it.
TEST_F(MaturityTest, RollOverMovesTheTermAndDeletingItPutsTheMonthEndBack)
{
    const int deposit = newDeposit(QStringLiteral("半年"), QDate(2005, 8, 31), 6);
    const TTerm first = term(deposit);
    ASSERT_EQ(first.end, QDate(2006, 2, 28));

    auto m = maturity(deposit, ids.B, true, 11.25);
    m->TransDate = DateToDateTime(first.end);
    ASSERT_TRUE(m->Save());
    // The maturity was made with B as its target; rolling over replaces that with the deposit
    // itself.
    EXPECT_EQ(m->ToAcct, deposit);
    // The new term begins where the old one ended, and its sum is the principal with interest,
    // 1000 + 11.25 = 1011.25.
    EXPECT_EQ(term(deposit), (TTerm{QDate(2006, 2, 28), QDate(2006, 8, 28), 1011.25,
                                    endAmount(QDate(2006, 2, 28), 6, 1011.25), false}));
    expectCacheMatchesBook();

    // Saving it again does not move the deposit a second time.
    ASSERT_TRUE(m->Save());
    EXPECT_EQ(term(deposit).begin, QDate(2006, 2, 28));

    ASSERT_TRUE(m->Delete());
    EXPECT_EQ(term(deposit), first);
    // The roll-over record has to go along with the maturity it belongs to.
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBRollOver")), 0);
    expectCacheMatchesBook();
}

// Without a roll-over the deposit keeps its term and is only marked finished; deleting the
// maturity clears the mark.
TEST_F(MaturityTest, WithoutRollOverTheDepositIsFinishedUntilTheMaturityGoes)
{
    auto m = maturity(ids.D, ids.B, false, 25);
    const TTerm before = term(ids.D);
    ASSERT_TRUE(m->Save());
    EXPECT_TRUE(term(ids.D).finished);
    EXPECT_EQ(term(ids.D).begin, before.begin);
    ASSERT_TRUE(m->Delete());
    EXPECT_EQ(term(ids.D), before);
}

// Each change of the flag must first take back what the previous save did to the deposit.
// Otherwise the mark of being finished would survive the roll-over, or the moved term would
// survive its removal.
TEST_F(MaturityTest, TurningRollOverOnAndOffUndoesTheStoredEffectFirst)
{
    const TTerm first = term(ids.D);
    auto m = maturity(ids.D, ids.B, false, 25);
    ASSERT_TRUE(m->Save());

    m->RollOver = true;
    ASSERT_TRUE(m->Save());
    // Starts at the end of the original term and runs 12 months on, with 1000 + 25 = 1025 as the
    // sum and the finished mark gone.
    const TTerm next{first.end, first.end.addMonths(12), 1025, endAmount(first.end, 12, 1025), false};
    EXPECT_EQ(term(ids.D), next);
    EXPECT_EQ(storedSummary(m->ID), (TSummaryRow{0, ids.D, ids.D, 1, 1, Raw(-1000), Raw(1025)}));

    m->RollOver = false;
    // The roll-over left the deposit as target, so a paying account has to be named again; paid
    // into itself without a roll-over, the money would go to no account.
    m->ToAcct = ids.B;
    ASSERT_TRUE(m->Save());
    // Everything but the mark equals the original term, including the sum before interest.
    TTerm finished = first;
    finished.finished = true;
    EXPECT_EQ(term(ids.D), finished);
    expectCacheMatchesBook();
}

// Triggers make the database refuse a write in the middle of Save, to show that transaction,
// deposit, roll-over record and cache change together or not at all.
TEST_F(MaturityTest, AFailedSaveLeavesTheDepositAndTheBookAsTheyWere)
{
    const TTerm first = term(ids.D);
    const auto rows = liveRows();
    const TCacheRows cache = cacheRows(*AcctObjBalance());
    // Refuses updates of the deposit account, which a roll-over needs in order to move the term. A
    // temporary trigger belongs to the connection and is not stored in the book.
    ASSERT_TRUE(exec(QStringLiteral("create temp trigger NoTerm before update on TBDepositAcct"
                                    " begin select raise(abort, 'refused'); end")));
    auto m = maturity(ids.D, ids.B, true, 25);
    EXPECT_FALSE(m->Save());
    // The id must be 0 again, since the same object is saved once more below and has to be stored
    // as new.
    EXPECT_EQ(m->ID, 0);
    EXPECT_EQ(term(ids.D), first);
    EXPECT_EQ(liveRows(), rows);
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBRollOver")), 0);
    EXPECT_EQ(cacheRows(*AcctObjBalance()), cache);

    // Once the account can be written again, the same maturity moves the term once.
    ASSERT_TRUE(exec(QStringLiteral("drop trigger NoTerm")));
    ASSERT_TRUE(m->Save());
    // One term further and not two, so the failed attempt left nothing behind in the object
    // either.
    EXPECT_EQ(term(ids.D).begin, first.end);

    // A failed update of the stored maturity does not undo its roll-over either.
    const TTerm moved = term(ids.D);
    const std::vector<TLineRow> lines = storedLines(m->ID);
    // This time new lines are refused, so the update of an already stored maturity fails while its
    // roll-over is being turned off.
    ASSERT_TRUE(exec(QStringLiteral("create temp trigger NoLines before insert on TBStatement"
                                    " begin select raise(abort, 'refused'); end")));
    m->RollOver = false;
    EXPECT_FALSE(m->Save());
    EXPECT_EQ(term(ids.D), moved);
    EXPECT_EQ(storedLines(m->ID), lines);
    expectCacheMatchesBook();
}

// Two roll-overs follow each other, the second with 1025 as its principal. Removing the first must
// not pull the deposit back while the second is in force; removing the second then returns to the
// term the first had set, not to the original one.
TEST_F(MaturityTest, DeletingAnEarlierRollOverLeavesTheLaterTermInForce)
{
    auto firstRoll = maturity(ids.D, ids.D, true, 25);
    ASSERT_TRUE(firstRoll->Save());
    const TTerm afterFirst = term(ids.D);
    auto secondRoll = maturity(ids.D, ids.D, true, 30);
    secondRoll->Principal = Money(1025);
    ASSERT_TRUE(secondRoll->Save());
    const TTerm afterSecond = term(ids.D);
    // Without a second move of the term, the comparisons below would pass for the wrong reason.
    ASSERT_NE(afterSecond.begin, afterFirst.begin);

    ASSERT_TRUE(firstRoll->Delete());
    EXPECT_EQ(term(ids.D), afterSecond);
    ASSERT_TRUE(secondRoll->Delete());
    EXPECT_EQ(term(ids.D), afterFirst);
}

// The same roll-over that would move the term in the live store is saved and deleted among the
// planned transactions, and the deposit must not change at either step.
TEST_F(MaturityTest, OutsideTheLiveStoreAMaturityLeavesTheDepositAlone)
{
    const TTerm first = term(ids.D);
    // Built by hand because the store is chosen in the constructor, which withdrawal() calls
    // without arguments.
    TFixedDepositMature planned(tsPlanned);
    planned.FromAcct = ids.D;
    planned.ToAcct = ids.D;
    planned.RollOver = true;
    planned.CurrencyID = 1;
    planned.Principal = Money(1000);
    ASSERT_TRUE(planned.Save());
    EXPECT_EQ(term(ids.D), first);
    ASSERT_TRUE(planned.Delete());
    EXPECT_EQ(term(ids.D), first);
}

} // namespace
