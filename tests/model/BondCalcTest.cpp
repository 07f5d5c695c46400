// Dealing fees: the fee kinds, the fees of one trade, and the default and account fee tables; and the
// name of a currency pair, which also reads the book.

#include "ModelBook.h"

#include "model/BondCalc.h"
#include "model/CurrExchangeCalc.h"

namespace {

// Works out trade fees from rate tables in a test book and checks them against figures worked by
// hand. Rates go in through SQL or through SetFee and SaveFees; GetFee and CalcFee then read them.
// A calculator keeps the table it has loaded, so rates have to be in the book before its first
// read, and what a save stored is checked through a second, fresh calculator. The last test joins
// currency abbreviations into a pair name.
class BondCalcTest : public ModelBook
{
protected:
    // Sets the default rates of a kind: commission, stamp duty, settlement, levies, minimum
    // commission, transfer fee per 1000, fixed fee, settlement cap.
    static void setDefaults(int type, std::array<double, 8> rates)
    {
        // The values bind by position, so the kind goes last, for the where clause. An update
        // changes a row that is there and adds none. A failed assertion leaves this helper alone,
        // not the calling test.
        ASSERT_TRUE(exec(QStringLiteral("update TbTransFee set YJFL=?, YHSL=?, JSFL=?, JYGF=?, ZDYJ=?, GHF=?, FJF=?, "
                                        "JSFSX=? where Type=?"),
                         {rates[0], rates[1], rates[2], rates[3], rates[4], rates[5], rates[6], rates[7], type}));
    }
    static void addAccountRow(int acct, int type, double commission)
    {
        ASSERT_TRUE(exec(QStringLiteral("insert into TBAcctTransFee (AcctID, Type, YJFL) values (?, ?, ?)"),
                         {acct, type, commission}));
    }
    // Rates a REAL column holds exactly.
    static TTransFeeRow row(int type, double commission, double minimum = 0)
    {
        TTransFeeRow r;
        r.Type = type;
        r.YJFL = commission;
        r.ZDYJ = minimum;
        r.JSFSX = type; // a value of its own in every slot
        return r;
    }
};

// Needs no book, as the kind follows from type and code alone. Types 5 and 6 are split by the
// code: 550501 and 500001 are both type 6 but give kinds 2 and 3, while 501001 fits neither and
// gives 0, no kind.
TEST(BondCalcKinds, FeeKindOfTypeAndCode)
{
    struct Case {
        int secuType;
        const char *code;
        int kind;
    } cases[] = {
        {2, "600000", 1}, {6, "550501", 2}, {6, "500001", 3}, {4, "010107", 4}, {1, "000001", 5},
        {5, "174001", 6}, {5, "184688", 7}, {3, "100213", 8}, {8, "900901", 9}, {7, "200002", 10},
        {6, "501001", 0}, {5, "150001", 0}, {0, "000001", 0}, {9, "00700", 0}, {10, "MSFT", 0},
        {11, "1", 0},     {-1, "1", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TBondCalc::FeeKindOf(c.secuType, QString::fromLatin1(c.code)), c.kind)
            << c.secuType << " " << c.code;
    EXPECT_EQ(TBondCalc::FeeKindName(9), QStringLiteral("沪市B股"));
    EXPECT_EQ(TBondCalc::FeeKindName(0), QString());
}

TEST_F(BondCalcTest, FeesOfOneTrade)
{
    setDefaults(1, {0.003, 0.002, 0, 0, 5, 1, 0, 0});
    setDefaults(4, {0.002, 0.2, 0, 0, 1, 0, 0, 0});
    setDefaults(10, {0, 0, 0.001, 0, 0, 0, 0, 5});
    setDefaults(7, {0, 0, 0.001, 0, 0, 0, 0.5, 0});
    setDefaults(5, {0.003, 0, 0, 0.0001, 5, 2, 0, 0});
    // The unit divides price times quantity: 100 for the bond, 1 in the other cases. The bond's
    // transfer rate of 0 is not raised to 1, as its total of 3.03 is stamp duty and commission
    // alone.
    struct Case {
        const char *what;
        int secuType;
        const char *code;
        double price, quantity;
        double total, commission;
        int unit;
    } cases[] = {
        // A = 1000: commission 3.00 raised to 5, transfer 0.1 raised to 1, stamp duty 2.
        {"share", 2, "600000", 10.00, 100, 8.00, 5.00, 1},
        // A = 10 × 101.5 / 100 = 10.15: stamp duty 2.03, commission 0.02 raised to 1.
        {"bond", 4, "010107", 101.5, 10, 3.03, 1.00, 100},
        // Settlement 10 cut to the cap of 5.
        {"settlement capped", 7, "200002", 10, 1000, 5.00, 0, 1},
        // No cap: settlement 10, and the fixed fee.
        {"settlement without a cap", 5, "184001", 10, 1000, 10.50, 0, 1},
        // A = 12345.67: commission 37.04 (from 37.03701), transfer 2.00, levies 1.234567.
        {"commission above the minimum", 1, "000002", 12.34567, 1000, 40.27, 37.04, 1},
        {"fund without a kind", 6, "501001", 10, 1000, 0, 0, 1},
        {"no quantity", 2, "600000", 10, 0, 0, 0, 1},
        {"no price", 2, "600000", 0, 100, 0, 0, 1},
    };
    TBondCalc calc;
    for (const Case &c : cases) {
        // Both results start at -1 so that the cases without a fee prove that CalcFee writes the
        // zeros itself.
        long double total = -1, commission = -1;
        const int unit = calc.CalcFee(0, c.secuType, QString::fromLatin1(c.code), 0, c.price, c.quantity, total,
                                      commission);
        EXPECT_EQ(unit, c.unit) << c.what;
        EXPECT_NEAR(double(total), c.total, 1e-9) << c.what;
        EXPECT_NEAR(double(commission), c.commission, 1e-9) << c.what;
    }
}

TEST_F(BondCalcTest, ASecurityWithoutTypeAndCodeIsLoaded)
{
    setDefaults(1, {0.003, 0.002, 0, 0, 5, 1, 0, 0});
    const int security = addSecurity(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    ASSERT_TRUE(exec(QStringLiteral("update TBSecurities set SecuType = 2 where TransObjID = ?"), {security}));
    TBondCalc calc;
    long double total = 0, commission = 0;
    EXPECT_EQ(calc.CalcFee(security, 0, QString(), 0, 10, 100, total, commission), 1);
    EXPECT_NEAR(double(total), 8.00, 1e-9);
    // An ID that no security has. The total still holds 8.00 from the call before, so the zero
    // shows that it was overwritten.
    EXPECT_EQ(calc.CalcFee(security + 100, 0, QString(), 0, 10, 100, total, commission), 1);
    EXPECT_EQ(total, 0);
}

TEST_F(BondCalcTest, AnAccountsMissingKindsTakeTheDefaultsNotAnotherAccounts)
{
    const int full = addAccount(QStringLiteral("全券商"), 8), partial = addAccount(QStringLiteral("半券商"), 8);
    for (int type = 1; type <= 10; ++type)
        addAccountRow(full, type, 0.01);
    addAccountRow(partial, 1, 0.002);
    // The query helper gives whole numbers, so the rate is scaled up in SQL and down again here;
    // 0.0025 would travel as 2500.
    const double defaultKind5 = value(QStringLiteral("select cast(round(YJFL * 1e6) as integer) as v from TbTransFee where Type = 5")) / 1e6;

    TBondCalc calc;
    // The full account is read first: its ten rates of 0.01 then sit in the calculator, and one
    // left behind would show up as kind 5 of the partial account.
    EXPECT_DOUBLE_EQ(double(calc.GetFee(5, full).YJFL), 0.01);
    EXPECT_DOUBLE_EQ(double(calc.GetFee(1, partial).YJFL), 0.002);
    EXPECT_DOUBLE_EQ(double(calc.GetFee(5, partial).YJFL), defaultKind5);
    EXPECT_EQ(calc.GetFee(5, partial).Type, 5);
    EXPECT_EQ(calc.LoadedAcctID(), partial);
    // An account without rows of its own has the defaults.
    EXPECT_DOUBLE_EQ(double(calc.GetFee(1, 0).YJFL), double(calc.GetFee(1, 999).YJFL));
}

TEST_F(BondCalcTest, TheTableOfTheLoadedAccountIsNotReadAgainUntilReset)
{
    TBondCalc &calc = BookBondCalc();
    setDefaults(2, {0.004, 0, 0, 0, 5, 0, 0, 0});
    EXPECT_DOUBLE_EQ(double(calc.GetFee(2, 0).YJFL), 0.004);
    setDefaults(2, {0.001, 0, 0, 0, 5, 0, 0, 0});
    // The second update is in the book but not in the calculator, which still has account 0
    // loaded.
    EXPECT_DOUBLE_EQ(double(calc.GetFee(2, 0).YJFL), 0.004);
    // The book's calculator reads again after the book is opened again.
    const QString file = fixture.book.BookFile;
    fixture.book.CloseBook();
    QString hash;
    // CanOpenBook fills the hash that OpenBook takes, so it has to run first.
    ASSERT_EQ(fixture.book.CanOpenBook(file, hash), 0);
    ASSERT_EQ(fixture.book.OpenBook(file, hash), 0);
    EXPECT_FALSE(calc.Loaded());
    EXPECT_DOUBLE_EQ(double(calc.GetFee(2, 0).YJFL), 0.001);
}

TEST_F(BondCalcTest, SavedAccountRowsReplaceTheFormerOnes)
{
    const int acct = addAccount(QStringLiteral("券商"), 8);
    addAccountRow(acct, 3, 0.5);
    TBondCalc calc;
    for (int type = 1; type <= 10; ++type)
        ASSERT_TRUE(calc.SetFee(row(type, type / 1000.0, 5)));
    EXPECT_FALSE(calc.SetFee(row(11, 0)));
    const int before = ChangeCount();
    ASSERT_TRUE(calc.SaveFees(acct));
    EXPECT_GT(ChangeCount(), before);
    // Saving twice must still leave ten rows: the save replaces the account's rows instead of
    // adding to them.
    ASSERT_TRUE(calc.SaveFees(acct));
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBAcctTransFee where AcctID = ?"), {acct}), 10);

    TBondCalc fresh;
    for (int type = 1; type <= 10; ++type)
        EXPECT_EQ(fresh.GetFee(type, acct), row(type, type / 1000.0, 5)) << type;
}

TEST_F(BondCalcTest, SavedDefaultsAddAMissingRow)
{
    ASSERT_TRUE(exec(QStringLiteral("delete from TbTransFee where Type = 3")));
    TBondCalc calc;
    // With its row gone, kind 3 comes back with the kind filled in and the rest as in a new row.
    // The call also loads the defaults before SetFee changes one of them.
    EXPECT_EQ(calc.GetFee(3, 0), TTransFeeRow{3});
    ASSERT_TRUE(calc.SetFee(row(3, 0.0025, 5)));
    ASSERT_TRUE(calc.SaveFees(0));
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TbTransFee")), 10);
    TBondCalc fresh;
    EXPECT_EQ(fresh.GetFee(3, 0), row(3, 0.0025, 5));
    EXPECT_EQ(fresh.GetFee(1, 0), calc.GetFee(1, 0));
}

TEST_F(BondCalcTest, AFailedSaveKeepsTheFormerRows)
{
    const int acct = addAccount(QStringLiteral("券商"), 8);
    addAccountRow(acct, 3, 0.5);
    // The trigger lets the other kinds pass, so the save can fail after the former row was removed
    // and new ones were written. Both steps have to be undone together.
    ASSERT_TRUE(exec(QStringLiteral("create trigger RefuseKind7 before insert on TBAcctTransFee when new.Type = 7 "
                                    "begin select raise(abort, 'refused'); end")));
    TBondCalc calc;
    for (int type = 1; type <= 10; ++type)
        ASSERT_TRUE(calc.SetFee(row(type, 0.001)));
    EXPECT_FALSE(calc.SaveFees(acct));
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBAcctTransFee where AcctID = ?"), {acct}), 1);
    // 0.5 times 10 gives 5, while a new rate of 0.001 would round to 0, so the surviving row is
    // known to be the former one.
    EXPECT_EQ(value(QStringLiteral("select cast(round(YJFL * 10) as integer) as v from TBAcctTransFee where AcctID = ?"), {acct}), 5);
}

} // namespace

namespace {

using CurrencyPairTest = ModelBook;

TEST_F(CurrencyPairTest, PairNameJoinsTheAbbreviations)
{
    EXPECT_EQ(TCurrExchangeCalc::GetPairName(2, 1), QStringLiteral("USD/RMB"));
    // Currency 999 is unknown and adds nothing, but the slash stays.
    EXPECT_EQ(TCurrExchangeCalc::GetPairName(3, 999), QStringLiteral("HKD/"));
}

} // namespace
