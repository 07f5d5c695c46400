// The register row sets: which transactions an account's register lists, in what order, and the
// columns the grids read from them.

#include "CashBook.h"
#include "model/AcctBalaAdjust.h"
#include "model/Cashwithdraw.h"
#include "model/IncExp.h"
#include "model/Reconcile.h"
#include "model/TranslList.h"
#include "model/Xfer.h"

namespace {

// Builds a small book holding one cash account, one current account and an expense category, saves
// transactions of several kinds, and checks which rows a register lists for a date range. The
// helpers save a dated transaction and hand back its ID, so the expected rows are written in terms
// of those IDs. A list must be opened before its columns are read. Each column is then compared as
// a list of texts in row order, which checks the selection, the sorting and the values together.
class RegisterQueryTest : public CashBook
{
protected:
    void SetUp() override
    {
        CashBook::SetUp();
        A = newAccount<TCashAcct>(QStringLiteral("现金"));
        B = newAccount<TCurrentAcct>(QStringLiteral("活期"));
        meal = newCategory(QStringLiteral("餐饮"), 2);
    }

    // EXPECT is used here because gtest's ASSERT macros need a function returning void. The ID is
    // read after Save, which is what assigns it.
    template <typename T>
    static int save(T &t, const QDate &date)
    {
        t.TransDate = DateToDateTime(date);
        EXPECT_TRUE(t.Save());
        return t.ID;
    }
    // Every withdrawal carries a principal of 1000 and an interest of 25, so the tests can tell
    // from the amounts which part reached which column.
    template <typename T>
    static int withdrawal(int from, int to, const QDate &date, bool rollOver = false)
    {
        T t;
        t.FromAcct = from;
        t.ToAcct = to;
        t.CurrencyID = 1;
        t.Principal = Money(1000);
        t.Interest = Money(25);
        // The branch is discarded at compile time for other types, so T needs no RollOver member.
        // For those types the rollOver argument has no effect.
        if constexpr (std::is_same_v<T, TFixedDepositMature>)
            t.RollOver = rollOver;
        return save(t, date);
    }

    // A column of every row, as text ("" for NULL), in row order.
    static QStringList column(TTranslList &list, const char *name)
    {
        QStringList values;
        TBaseQuery &q = list.Query();
        // Rewinding first lets one open list be read again for column after column.
        for (q.First(); !q.Eof(); q.Next()) {
            TField *f = q.FieldByName(QLatin1String(name));
            values << (f->IsNull() ? QString() : f->AsString());
        }
        return values;
    }
    // Amount columns come back in their raw stored form, so expected values are converted the same
    // way before they are compared as text.
    static QString raw(double amount) { return QString::number(Raw(amount)); }

    int A = 0, B = 0, meal = 0;
};

TEST_F(RegisterQueryTest, CashRegisterRowsInDateAndEntryOrder)
{
    TIncExp lunch;
    lunch.SetAcct(A);
    lunch.SetCategory(meal);
    lunch.SetAmount(Money(20));
    const int expense = save(lunch, QDate(2024, 5, 10));
    const int out = datedTransfer(A, B, 300, QDate(2024, 5, 10));
    // Saved after the expense and the outgoing transfer but dated a week earlier. It has to come
    // first, which shows that the date outranks the order of entry.
    const int in = datedTransfer(B, A, 50, QDate(2024, 5, 3));
    TReconcile check;
    check.AcctID = A;
    check.CurrencyID = 1;
    check.Amount = Money(12);
    const int reconcile = save(check, QDate(2024, 5, 10));
    TCashAdjust dollars;
    dollars.SetAcct(A);
    // This adjustment is for object 2, while the register is opened for currency 1. The row is
    // still listed, but its Inc and Exp are empty and its Iterbala is 0.
    dollars.ObjectID = 2;
    dollars.SetAmount(Money(7));
    const int otherCurrency = save(dollars, QDate(2024, 5, 12));
    datedTransfer(A, B, 1, QDate(2024, 6, 1)); // after the range
    datedTransfer(B, A, 1, QDate(2024, 4, 30)); // before it

    TTranslList list;
    EXPECT_TRUE(list.OwnsQuery());
    ASSERT_TRUE(list.OpenCashAcctList(A, 1, QDate(2024, 5, 1), QDate(2024, 5, 31)));
    // Three rows share 10 May and follow in the order they were saved: expense, transfer,
    // reconcile.
    EXPECT_EQ(column(list, "ID"), (QStringList{QString::number(in), QString::number(expense), QString::number(out),
                                               QString::number(reconcile), QString::number(otherCurrency)}));
    EXPECT_EQ(column(list, "TransId"), column(list, "ID"));
    EXPECT_EQ(column(list, "TransDate"),
              (QStringList{"2024-05-03", "2024-05-10", "2024-05-10", "2024-05-10", "2024-05-12"}));
    // XX carries the account on the other side of a transfer, and 0 for rows that have no such
    // account.
    EXPECT_EQ(column(list, "XX"), (QStringList{QString::number(B), "0", QString::number(B), "0", "0"}));
    // The columns the register page reads, and no others.
    QStringList names;
    for (int c = 0; c < list.Query().RowSet().FieldCount(); ++c)
        names << list.Query().RowSet().Column(c).name;
    EXPECT_EQ(names, (QStringList{"ID", "TransId", "XX", "Description", "TransType", "PersonID", "FIID", "CategoryID",
                                  "TransDate", "Inc", "Exp", "TransName", "Iterbala", "CategoryName"}));
    // A transfer is labelled with the other account's name, an expense with its category, and the
    // remaining rows with their kind.
    EXPECT_EQ(column(list, "CategoryName"),
              (QStringList{"活期|转账", "餐饮", "活期|转账", "对账", "余额调整"}));
    EXPECT_EQ(column(list, "Inc"), (QStringList{raw(50), "", "", raw(12), ""}));
    EXPECT_EQ(column(list, "Exp"), (QStringList{"", raw(20), raw(300), "", ""}));
    // Each value is the row's own signed amount and not a running total, which would have read 50,
    // 30, -270 and so on.
    EXPECT_EQ(column(list, "Iterbala"), (QStringList{raw(50), raw(-20), raw(-300), raw(12), "0"}));

    // The other account's register shows the transfer from its side.
    TLbQuery given;
    TTranslList other(&given);
    EXPECT_FALSE(other.OwnsQuery());
    // Begin and end are the same day, so both ends of the range must be inclusive for the transfer
    // of 300 to appear. The transfer of 50 on 3 May stays out.
    ASSERT_TRUE(other.OpenCashAcctList(B, 1, QDate(2024, 5, 10), QDate(2024, 5, 10)));
    EXPECT_EQ(given.RecordCount(), 1);
    EXPECT_EQ(column(other, "CategoryName"), QStringList{"现金|转账"});
    // The same 300 stood under Exp in the first account's register.
    EXPECT_EQ(column(other, "Inc"), QStringList{raw(300)});
    EXPECT_EQ(column(other, "XX"), QStringList{QString::number(A)});
}

TEST_F(RegisterQueryTest, FixedDepositRegisterSplitsPrincipalAndInterest)
{
    const int deposit = newDeposit(QStringLiteral("定期"), QDate(2024, 1, 10), 12);
    const int paid = datedTransfer(A, deposit, 1000, QDate(2024, 1, 10));
    const int taken = withdrawal<TCashwithdraw>(deposit, B, QDate(2024, 3, 1));
    // Source and target are the same deposit, so the principal leaves and returns at once and only
    // the interest changes the balance.
    const int renewed = withdrawal<TFixedDepositMature>(deposit, deposit, QDate(2024, 3, 1), true);

    TTranslList list;
    ASSERT_TRUE(list.OpenFixedAcctList(deposit, QDate(2024, 1, 1), QDate(2024, 12, 31)));
    EXPECT_EQ(column(list, "ID"), (QStringList{QString::number(paid), QString::number(taken), QString::number(renewed)}));
    // The rolled-over principal nets to -1000 + 1000 = 0. In this register the unused amounts are
    // "0", where the cash register leaves Inc or Exp empty.
    EXPECT_EQ(column(list, "Corpus"), (QStringList{raw(1000), raw(-1000), "0"}));
    EXPECT_EQ(column(list, "Inc"), (QStringList{raw(1000), "0", "0"}));
    EXPECT_EQ(column(list, "Decr"), (QStringList{"0", raw(1000), "0"}));
    EXPECT_EQ(column(list, "Interest"), (QStringList{"0", raw(25), raw(25)}));
    EXPECT_EQ(column(list, "CAcct"), (QStringList{QString::number(A), QString::number(B), QString::number(deposit)}));
    // Interest paid out to the other account is not part of the -1000. The interest of the renewal
    // stays in the deposit and so counts as 25.
    EXPECT_EQ(column(list, "Iterbala"), (QStringList{raw(1000), raw(-1000), raw(25)}));
    EXPECT_EQ(column(list, "TransName"), (QStringList{"转账", "定期支取", "定期到期"}));
    EXPECT_EQ(column(list, "AcctID"), QStringList(3, QString::number(deposit)));
}

} // namespace
