// The fixed-deposit wizard: the term rules on their own, then the wizard walked as a user walks it.
// End dates, rates, maturity amounts and current balances are worked out by hand from the rate rows
// the fixture puts in the deposit-rate table (r = rate / 100, n = months, c = amount):
//   lump sum           c + c × n × r / 12
//   monthly deposits   c × n + c × n(n + 1)/2 × r / 12
//   monthly withdrawals (interest only) c × n(n + 1)/2 × r / 12
// with the rate × 0.8 when the interest tax is deducted (every deposit here begins after 1999-11-01).
#include "WizardTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

#include "controls/LBCalcuEdit.h"
#include "controls/PickItems.h"
#include "controls/fqDatetimePicker.h"
#include "entry/EntryScreens.h"
#include "entry/dialogs/LZCashDepDlg.h"
#include "entry/wizards/UNewFixedDepositAcct.h"
#include "model/AcctBalaAdjust.h"
#include "model/AcctKinds.h"
#include "model/DepositAcct.h"
#include "model/ModelHooks.h"

// --- The rules -----------------------------------------------------------------------------------

TEST(FixedDepositTerms, TermsInMonthsAndTheBeginDatesAccepted)
{
    // The unit decides how the number is read: 2 years become 24 months, 7 months stay 7, and with
    // no unit chosen the term is 0 months whatever number stands beside it.
    EXPECT_EQ(TFixedDepositTerms::TermMonths(2, TFixedDepositTerms::UnitYear), 24);
    EXPECT_EQ(TFixedDepositTerms::TermMonths(7, TFixedDepositTerms::UnitMonth), 7);
    EXPECT_EQ(TFixedDepositTerms::TermMonths(7, TFixedDepositTerms::UnitNone), 0);

    // Both ends of the range are tested one day to either side. 1900-01-01 is itself refused, so
    // 1900-01-02 is the earliest begin date. The upper end depends on the term: 9998-12-31 plus 12
    // months is 9999-12-31 and passes, while 9999-01-01 plus 12 months would fall in the year
    // 10000 and is refused. An invalid QDate is refused as well.
    EXPECT_FALSE(TFixedDepositTerms::BeginDateAccepted(QDate(1899, 12, 31), 1));
    EXPECT_FALSE(TFixedDepositTerms::BeginDateAccepted(QDate(1900, 1, 1), 1));
    EXPECT_TRUE(TFixedDepositTerms::BeginDateAccepted(QDate(1900, 1, 2), 1));
    EXPECT_TRUE(TFixedDepositTerms::BeginDateAccepted(QDate(9998, 12, 31), 12));
    EXPECT_FALSE(TFixedDepositTerms::BeginDateAccepted(QDate(9999, 1, 1), 12));
    EXPECT_FALSE(TFixedDepositTerms::BeginDateAccepted(QDate(), 1));

    // Calendar months: the day kept, or the month's last day.
    EXPECT_EQ(TFixedDepositTerms::EndDate(QDate(2024, 3, 15), 24), QDate(2026, 3, 15));
    // February has no 31st, so the end falls on its last day, the 29th because 2024 is a leap
    // year.
    EXPECT_EQ(TFixedDepositTerms::EndDate(QDate(2024, 1, 31), 1), QDate(2024, 2, 29));
}

// One row of the balance table: a deposit of the given type, begin date and term, and the number
// of instalments it should hold. The expected balance is 300 × Paid, so a new row needs only the
// count and no amount.
struct BalanceCase {
    const char *Case;
    int Type;
    QDate Begin;
    int Months;
    int Paid; // instalments of 300 in the deposit on 2024-06-15
};

// Instalments fall due monthly with the first one on the begin date itself, so a deposit begun
// today already holds one. The count stops at the term and is 0 before the begin date, except for
// type 4, which holds the whole sum from the start.
TEST(FixedDepositTerms, CurrentBalanceCountsTheInstalmentOfTheBeginDate)
{
    // The day is handed to CurrentBalance as an argument, so the counts in the table do not depend
    // on the clock.
    const QDate today(2024, 6, 15);
    // October 2023 to June 2024 makes nine instalments, whether the deposit began on the 10th or
    // the 15th. The deposit of January 2022 has had far more than 12 months, yet it stays at 12,
    // its term. The one begun on 2023-06-20 has its twelve from June to May and gets no thirteenth
    // in the month it ends. Type 4 begun tomorrow counts 12 because it is paid in at once and
    // drawn down monthly.
    const BalanceCase cases[] = {
        {"begun today", 1, QDate(2024, 6, 15), 12, 1},
        {"begun yesterday, same month", 5, QDate(2024, 6, 14), 12, 1},
        {"begun on the 1st of the month", 1, QDate(2024, 6, 1), 12, 1},
        {"eight months ago", 5, QDate(2023, 10, 15), 12, 9},
        {"eight months and a few days ago", 1, QDate(2023, 10, 10), 12, 9},
        {"ended", 1, QDate(2022, 1, 10), 12, 12},
        {"ending this month", 1, QDate(2023, 6, 20), 12, 12},
        {"begins tomorrow", 1, QDate(2024, 6, 16), 12, 0},
        {"monthly withdrawals hold the whole term", 4, QDate(2024, 6, 16), 12, 12},
    };
    for (const BalanceCase &c : cases) {
        SCOPED_TRACE(c.Case);
        EXPECT_EQ(TFixedDepositTerms::CurrentBalance(c.Type, Currency::fromInt(300), c.Months, c.Begin, today),
                  Currency::fromInt(300 * c.Paid));
    }
    // 整存零取 of 500 a month for 12 months holds 6000.
    EXPECT_EQ(TFixedDepositTerms::CurrentBalance(4, Currency::fromInt(500), 12, QDate(2024, 1, 1), today),
              Currency::fromInt(6000));
}

// Six types share three pages: 0 and 3 use page 1, the monthly types 1, 4 and 5 use page 2, and 2
// has page 3 to itself. Types on one page differ in their texts, so caption and labels are asked
// for by type and not by page.
TEST(FixedDepositTerms, PagesAndTextsOfTheTypes)
{
    EXPECT_EQ(TFixedDepositTerms::PageOf(0), 1);
    EXPECT_EQ(TFixedDepositTerms::PageOf(3), 1);
    EXPECT_EQ(TFixedDepositTerms::PageOf(1), 2);
    EXPECT_EQ(TFixedDepositTerms::PageOf(4), 2);
    EXPECT_EQ(TFixedDepositTerms::PageOf(5), 2);
    EXPECT_EQ(TFixedDepositTerms::PageOf(2), 3);
    EXPECT_EQ(TFixedDepositTerms::GroupCaption(4), QStringLiteral("整存零取存单"));
    EXPECT_EQ(TFixedDepositTerms::AmountLabel(4), QStringLiteral("月取金额"));
    EXPECT_EQ(TFixedDepositTerms::MaturityLabel(4), QStringLiteral("到期利息合计"));
    // The blanks around this caption belong to the text and are compared too.
    EXPECT_EQ(TFixedDepositTerms::GroupCaption(2), QStringLiteral(" 定活两便存单 "));
}

// --- The wizard ----------------------------------------------------------------------------------

namespace {

// Each test starts from a book with known rates and a funded wallet. Tests drive the wizard
// through its own controls, then read the tables with SQL, so they check what was stored and not
// only what the wizard shows. Bookings are counted as transactions() - Funded, which leaves the
// wallet's opening out.
class FixedDepositWizardTest : public WizardBook
{
protected:
    void SetUp() override
    {
        WizardBook::SetUp();
        // Rates in percent × 10000 for the base currency (1).
        ASSERT_TRUE(TLbQuery().ExecSQL(QStringLiteral("delete from HbRate where CurrType=1 and DepoType in "
                                                      "(10, 20, 25, 30, 40, 50)")));
        // DepoTime is in months and 22500 means 2.25 %. The DepoType codes are not the wizard's
        // type numbers: type 0 finds its 2.79 % for 24 months under 40, type 3 its 2.7 % under 50
        // and type 5 its 2.25 % for 36 months under 25. The maturity amounts expected below rest
        // on these rows, so changing a rate means working those amounts out again.
        ASSERT_TRUE(TLbQuery().ExecSQL(QStringLiteral(
            "insert into HbRate (CurrType, DepoType, DepoTime, ARate) values "
            "(1, 40, 12, 22500), (1, 40, 24, 27900), (1, 50, 36, 27000), (1, 20, 12, 18000), "
            "(1, 30, 12, 18000), (1, 25, 36, 22500)")));
        TCashAcct wallet;
        wallet.Name = QStringLiteral("钱包");
        wallet.CurrType = 1;
        ASSERT_TRUE(wallet.Save());
        // The ID is read after Save, and the opening adjustment needs it for its account.
        Wallet = wallet.ID;
        // The wallet holds 100,000.00 from 2020 on: funding a deposit from it asks nothing.
        TCashAdjust opening;
        opening.SetAcct(Wallet);
        opening.SetDirection(1);
        opening.SetAmount(Currency::fromInt(100000));
        opening.ObjectID = wallet.CurrType;
        opening.TransDate = DateToDateTime(QDate(2020, 1, 1));
        ASSERT_TRUE(opening.Save());
        // Taken after the opening adjustment is saved, so that the adjustment is not counted as a
        // booking of the wizard.
        Funded = transactions();
    }

    // The wizard started and shown, the type chosen: on the type's page.
    static void openOnType(TNewFixedDepositAcct &wizard, int type)
    {
        wizard.Start(0);
        wizard.show();
        chooseType(wizard, type);
    }
    // The wizard must stand on the "Sel" page when this is called, either just started or after
    // going back. It leaves the wizard on the page that belongs to the type. The type number is
    // also the index into TypeButtons.
    static void chooseType(TNewFixedDepositAcct &wizard, int type)
    {
        EXPECT_EQ(page(wizard), QStringLiteral("Sel"));
        QRadioButton *button = wizard.TypeButtons[type];
        // On the round mark: a click beyond the caption misses the button.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
        EXPECT_TRUE(button->isChecked());
        next(wizard);
    }
    // The term typed and left.
    static void enterTerm(TNewFixedDepositAcct::TTermFields &f, int term, int unit)
    {
        f.Term->setFocus();
        f.Term->selectAll();
        QTest::keyClicks(f.Term, QString::number(term));
        QTest::keyClick(f.Term, Qt::Key_Return);
        f.TermType->setCurrentIndex(unit);
        // setCurrentIndex does not emit activated, which Qt sends only for a choice made by the
        // user. Without this line a handler on that signal would not learn of the new unit.
        Q_EMIT f.TermType->activated(unit);
    }
    // A date picked in the calendar, then the field left.
    static void enterBegin(TNewFixedDepositAcct::TTermFields &f, const QDate &date)
    {
        f.BeginDate->SetDate(date);
        // Emitted by hand to stand for the user leaving the field. Setting a date from code is not
        // the end of an edit, and the refusal message that some tests wait for comes at this
        // point.
        Q_EMIT f.BeginDate->editingFinished();
    }
    // Only for types with a term page. Anything that is not on page Zczq gets Lczq, so type 2,
    // which lives on Dhlb, must not be passed; callers that handle type 2 reach for wizard.Dhlb
    // themselves.
    static TNewFixedDepositAcct::TTermFields &termPage(TNewFixedDepositAcct &wizard, int type)
    {
        return TFixedDepositTerms::PageOf(type) == TNewFixedDepositAcct::PageZczq ? wizard.Zczq : wizard.Lczq;
    }
    static qint64 deposits() { return value(QStringLiteral("select count(*) as v from TBDepositAcct")); }
    // Looks among accounts of type 5 only, so the wallet or another cash account with the same
    // name is not found. The tests expect 0 when no such deposit exists.
    int depositAcctNamed(const QString &name)
    {
        return int(value(QStringLiteral("select ID as v from TBStdAcct where Name=? and AcctType=5"), {name}));
    }

    int Wallet = 0;
    qint64 Funded = 0; // the transactions of the set-up
};

// One deposit as a user enters it, followed by the results worked out by hand. Amounts and rate
// are strings: Amount is typed as it stands and Rate is compared with the text of its edit, so
// "2.7" and "2.70" are not the same here.
struct TermCase {
    const char *Case;
    int Type;
    int Term;
    int Unit; // 0 年, 1 月
    QDate Begin;
    QString Amount;
    bool Taxed;
    QDate End;
    QString Rate;
    QString Maturity;
    QString Balance; // "lczq" only
};

} // namespace

// Each row is checked twice: first in the fields the wizard fills in while the data is entered,
// then in the stored row after Finish. A wrong calculation and a wrong save therefore fail at
// different places.
TEST_F(FixedDepositWizardTest, TermsGiveTheEndDateRateMaturityAndBalanceWorkedOutByHand)
{
    // The factor n(n + 1)/2 is 78 for 12 months and 666 for 36. A begin on 2024-01-31 plus 13
    // months ends on 2025-02-28, the last day of that month. A term without its own rate row takes
    // the next shorter one, and a term below the shortest row has rate 0.
    const TermCase cases[] = {
        // 10000 + 10000 × 24 × 0.0279 / 12 = 10558.00
        {"整存整取 2 years", 0, 2, 0, QDate(2024, 3, 15), "10000", false, QDate(2026, 3, 15), "2.79", "10558.00", ""},
        // 13 months take the 12-month row: 6000 + 6000 × 13 × 0.0225 / 12 = 6146.25
        {"整存整取 13 months", 0, 13, 1, QDate(2024, 1, 31), "6000", false, QDate(2025, 2, 28), "2.25", "6146.25", ""},
        // taxed: r = 0.0225 × 0.8 = 0.018, 6000 + 6000 × 13 × 0.018 / 12 = 6117.00
        {"整存整取 taxed", 0, 13, 1, QDate(2024, 1, 31), "6000", true, QDate(2025, 2, 28), "2.25", "6117.00", ""},
        // no row of 1 month or less: rate 0, the amount itself
        {"整存整取 without a rate", 0, 1, 1, QDate(2024, 1, 31), "1000", false, QDate(2024, 2, 29), "0", "1000.00", ""},
        // 20000 + 20000 × 36 × 0.027 / 12 = 21620.00
        {"存本取息 3 years", 3, 3, 0, QDate(2023, 8, 31), "20000", false, QDate(2026, 8, 31), "2.7", "21620.00", ""},
        // 500 × 12 + 500 × 78 × 0.018 / 12 = 6058.50; paid 5-10 and 6-10: 1000
        {"零存整取 12 months", 1, 12, 1, QDate(2024, 5, 10), "500", false, QDate(2025, 5, 10), "1.8", "6058.50", "1000.00"},
        // interest 500 × 78 × 0.018 / 12 = 58.50; balance 12 × 500
        {"整存零取 12 months", 4, 1, 0, QDate(2024, 6, 15), "500", false, QDate(2025, 6, 15), "1.8", "58.50", "6000.00"},
        // 200 × 36 + 200 × 666 × 0.0225 / 12 = 7449.75; paid January to June: 6 × 200
        {"教育储蓄 3 years", 5, 3, 0, QDate(2024, 1, 15), "200", false, QDate(2027, 1, 15), "2.25", "7449.75", "1200.00"},
    };
    int n = 0;
    for (const TermCase &c : cases) {
        SCOPED_TRACE(c.Case);
        // All rows are stored in the same book and a name already in use is refused, so each
        // deposit gets a numbered name of its own.
        const QString name = QStringLiteral("定期%1").arg(++n);
        TNewFixedDepositAcct wizard;
        wizard.Start(0);
        wizard.show();
        chooseType(wizard, c.Type);
        TNewFixedDepositAcct::TTermFields &f = termPage(wizard, c.Type);
        type(f.InitSum, c.Amount);
        // A new deposit starts with the box ticked, so the untaxed rows have to click it off. For
        // 教育储蓄 the box is hidden and is left alone.
        if (!f.TaxDeduct->isHidden() && f.TaxDeduct->isChecked() != c.Taxed)
            click(f.TaxDeduct);
        // Amount and tax flag are already in when the dates are entered, and the term comes last,
        // so the results read below follow from a complete set of inputs.
        enterBegin(f, c.Begin);
        enterTerm(f, c.Term, c.Unit);

        EXPECT_TRUE(takeBoxes().isEmpty());
        EXPECT_EQ(f.EndDate->date(), c.End);
        EXPECT_EQ(f.Rate->text(), c.Rate);
        EXPECT_EQ(f.EndSum->Value(), Currency::fromDouble(c.Maturity.toDouble()));
        // Both term pages use the same struct of fields, but a page without a current balance has
        // a null Bala. The empty Balance strings in the table belong to those rows and are not
        // read.
        if (f.Bala) {
            EXPECT_EQ(f.Bala->Value(), Currency::fromDouble(c.Balance.toDouble()));
        }

        // The deposit as stored by Finish.
        type(f.Basic.Name, name);
        f.CapitalAcct->SetKey(Wallet);
        // On a term page the next button is the one that finishes the wizard, so this call stores
        // the deposit.
        next(wizard);
        EXPECT_TRUE(takeBoxes().isEmpty());
        const int id = wizard.Result();
        ASSERT_GT(id, 0);
        const QString row = QStringLiteral(" as v from TBDepositAcct where AcctID=?");
        EXPECT_EQ(value(QStringLiteral("select Type") + row, {id}), c.Type);
        // The table keeps the term in months whichever unit was entered: 2 years are stored as 24.
        EXPECT_EQ(value(QStringLiteral("select Term") + row, {id}), c.Unit == 0 ? c.Term * 12 : c.Term);
        EXPECT_EQ(text(QStringLiteral("select BeginDate") + row, {id}), c.Begin.toString(Qt::ISODate));
        EXPECT_EQ(text(QStringLiteral("select EndDate") + row, {id}), c.End.toString(Qt::ISODate));
        // Amounts are stored as the raw integer of Currency, with 10,000 units to the yuan, so
        // 10558.00 is stored as 105580000.
        EXPECT_EQ(value(QStringLiteral("select EndAmount") + row, {id}),
                  Currency::fromDouble(c.Maturity.toDouble()).raw());
        EXPECT_EQ(value(QStringLiteral("select InitSum") + row, {id}), Currency::fromDouble(c.Amount.toDouble()).raw());
        EXPECT_EQ(value(QStringLiteral("select TaxDeduct") + row, {id}), c.Taxed ? 1 : 0);
        // The deposit stores its rate on another scale than the rate table: 2.25 % is 2250000 here
        // (× 1,000,000) but 22500 in HbRate (× 10,000).
        EXPECT_DOUBLE_EQ(text(QStringLiteral("select Yrate") + row, {id}).toDouble(), c.Rate.toDouble() * 1e6);
        EXPECT_EQ(depositAcctNamed(name), id);
    }
}

TEST_F(FixedDepositWizardTest, ABeginDateOfNineteenHundredIsRefusedAndChangesNothing)
{
    TNewFixedDepositAcct wizard;
    openOnType(wizard, 0);
    enterBegin(wizard.Zczq, QDate(2024, 3, 15));
    enterTerm(wizard.Zczq, 2, 0);
    // Must hold before the refused date is entered, or the later checks that end date and rate
    // stayed the same would prove nothing.
    ASSERT_EQ(wizard.Zczq.EndDate->date(), QDate(2026, 3, 15));

    enterBegin(wizard.Zczq, QDate(1900, 1, 1));
    // One message for one refused date. The end date and rate below still belong to 2024-03-15, so
    // a refused date does not reach the calculation.
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("请重新输入起存日期！")});
    EXPECT_EQ(wizard.Zczq.EndDate->date(), QDate(2026, 3, 15));
    EXPECT_EQ(wizard.Zczq.Rate->text(), QStringLiteral("2.79"));

    // Finish with the refused date still in its edit: refused again, nothing written.
    type(wizard.Zczq.Basic.Name, QStringLiteral("老存单"));
    // Counted over the whole account table just before Finish, so an account left behind without
    // its deposit row would show up as well.
    const qint64 accounts = value(QStringLiteral("select count(*) as v from TBStdAcct"));
    next(wizard);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("请重新输入起存日期！")});
    EXPECT_EQ(wizard.Result(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBStdAcct")), accounts);
    EXPECT_EQ(deposits(), 0);

    // The first accepted day clears the refusal without the term being entered again: the two
    // years typed earlier still apply and give 1902-01-02.
    enterBegin(wizard.Zczq, QDate(1900, 1, 2));
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(wizard.Zczq.EndDate->date(), QDate(1902, 1, 2));
}

TEST_F(FixedDepositWizardTest, ALumpSumBooksItsOpeningDepositOnTheBeginDateOnce)
{
    TNewFixedDepositAcct wizard;
    wizard.Start(0);
    wizard.show();
    EXPECT_EQ(wizard.windowTitle(), QStringLiteral("新建定期账户"));
    EXPECT_TRUE(wizard.TypeButtons[0]->isChecked());
    chooseType(wizard, 0);
    EXPECT_EQ(page(wizard), QStringLiteral("zczq"));
    EXPECT_EQ(wizard.Zczq.Group->title(), QStringLiteral("整存整取存单"));
    // The term page is the last one, so the next button already reads 完成 here. After going back to
    // "Sel" it reads 下一步 > again.
    EXPECT_EQ(wizard.WizardCtrl->NextButton()->text(), QStringLiteral("完成"));
    EXPECT_EQ(wizard.Zczq.Basic.Name->text(), QStringLiteral("我的定期存款"));
    type(wizard.Zczq.Basic.Name, QStringLiteral("两年定期"));
    wizard.Zczq.Basic.Owner->SetKey(Father);
    type(wizard.Zczq.InitSum, QStringLiteral("10000"));
    enterBegin(wizard.Zczq, QDate(2024, 3, 15));
    enterTerm(wizard.Zczq, 2, 0);
    wizard.Zczq.CapitalAcct->SetKey(Wallet);
    next(wizard);

    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    const int id = wizard.Result();
    ASSERT_GT(id, 0);
    EXPECT_EQ(depositAcctNamed(QStringLiteral("两年定期")), id);
    EXPECT_EQ(deposits(), 1);
    // Exactly one booking, although amount, date and term were each entered separately before
    // Finish.
    EXPECT_EQ(transactions() - Funded, 1);
    // In the opening booking AcctNo1 is the account that pays and AcctNo2 the new deposit, so the
    // deposit's ID is enough to find it. TransType 8 is the kind that the deposit dialog stores
    // too.
    const QString header = QStringLiteral(" as v from TBTransaction where AcctNo2=?");
    EXPECT_EQ(value(QStringLiteral("select TransType") + header, {id}), 8);
    EXPECT_EQ(value(QStringLiteral("select AcctNo1") + header, {id}), Wallet);
    EXPECT_EQ(text(QStringLiteral("select TDate") + header, {id}), QStringLiteral("2024-03-15"));
    EXPECT_EQ(text(QStringLiteral("select Description") + header, {id}), QStringLiteral("新开户[两年定期]"));
    EXPECT_EQ(value(QStringLiteral("select PersonID") + header, {id}), Father);
    // Raw amounts again: 10,000.00 in the deposit is 100000000, and the wallet keeps 100,000.00 −
    // 10,000.00 = 90,000.00, or 900000000.
    EXPECT_EQ(value(QStringLiteral("select sum(Amount) as v from TBStatement where AcctID=?"), {id}), 100000000);
    EXPECT_EQ(value(QStringLiteral("select sum(Amount) as v from TBStatement where AcctID=?"), {Wallet}), 900000000);
}

// An opening deposit without a capital account is booked from no account; its deposit dialog shows
// no source (the list empty) and saves it again as it is.
TEST_F(FixedDepositWizardTest, AnOpeningDepositWithoutACapitalAccountComesFromNoAccount)
{
    TNewFixedDepositAcct wizard;
    openOnType(wizard, 0);
    type(wizard.Zczq.Basic.Name, QStringLiteral("压岁钱定期"));
    type(wizard.Zczq.InitSum, QStringLiteral("2000"));
    enterBegin(wizard.Zczq, QDate(2024, 3, 15));
    enterTerm(wizard.Zczq, 1, 0);
    EXPECT_EQ(wizard.Zczq.CapitalAcct->Key(), 0);
    next(wizard);

    EXPECT_TRUE(takeBoxes().isEmpty());
    const int id = wizard.Result();
    ASSERT_GT(id, 0);
    ASSERT_EQ(transactions() - Funded, 1);
    const int opening = int(value(QStringLiteral("select ID as v from TBTransaction where AcctNo2=?"), {id}));
    const auto storedLines = [opening] {
        return value(QStringLiteral("select count(*) as v from TBStatement where TransID=?"), {opening});
    };
    // The booking still has both its sides: −2,000.00 on account 0 and +2,000.00 on the deposit,
    // so its lines add up to nothing. The wallet's balance below stays at its full 100,000.00.
    EXPECT_EQ(storedLines(), 2);
    EXPECT_EQ(value(QStringLiteral("select Amount as v from TBStatement where TransID=? and AcctID=0"), {opening}),
              -20000000);
    EXPECT_EQ(value(QStringLiteral("select Amount as v from TBStatement where TransID=? and AcctID=?"), {opening, id}),
              20000000);
    EXPECT_EQ(value(QStringLiteral("select sum(Amount) as v from TBStatement where AcctID=?"), {Wallet}), 1000000000);

    // CreateFromID builds the stored booking through the registered kinds, so they have to be
    // registered before it is called.
    RegisterModelTransKinds();
    // Takes the registrations back when the test ends, also when a failed ASSERT returns early.
    // Being declared before the stored entry and the dialog, it is destroyed after them, so the
    // kinds stay registered while those two exist. The loop includes MaxTransType itself.
    struct Unregister {
        ~Unregister()
        {
            for (int kind = 0; kind <= TStdTransaction::MaxTransType; ++kind)
                RegisterTransKind(kind, nullptr);
        }
    } unregister;
    // Declared before the dialog so that it outlives it: Prepare is given only a plain pointer to
    // the entry.
    std::unique_ptr<TStdTransaction> stored = TStdTransaction::CreateFromID(opening);
    ASSERT_TRUE(stored);
    TLZCashDepDlgFm dialog;
    dialog.TransID = opening;
    dialog.Prepare(stored.get());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    EXPECT_EQ(dialog.SelCAcct->Key(), 0);
    EXPECT_EQ(dialog.SelCAcct->text(), QString());
    EXPECT_EQ(dialog.edAmount->text(), QStringLiteral("2,000.00"));
    click(dialog.btnSaveExit);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_FALSE(dialog.isVisible());
    // Saving again has to replace the lines, not add to them. Still two lines, and a deposit
    // balance of 2,000.00 instead of 4,000.00, show that.
    EXPECT_EQ(storedLines(), 2);
    EXPECT_EQ(value(QStringLiteral("select sum(Amount) as v from TBStatement where AcctID=?"), {id}), 20000000);
    EXPECT_EQ(value(QStringLiteral("select Amount as v from TBStatement where TransID=? and AcctID=0"), {opening}),
              -20000000);
}

TEST_F(FixedDepositWizardTest, AMonthlyDepositBooksItsCurrentBalanceDatedToday)
{
    TNewFixedDepositAcct wizard;
    openOnType(wizard, 1);
    EXPECT_EQ(page(wizard), QStringLiteral("lczq"));
    EXPECT_EQ(wizard.Lczq.AmountLabel->text(), QStringLiteral("月存金额"));
    type(wizard.Lczq.Basic.Name, QStringLiteral("零存"));
    type(wizard.Lczq.InitSum, QStringLiteral("300"));
    // Begun on the 10th eight months before today: nine instalments are in.
    enterBegin(wizard.Lczq, QDate(2023, 10, 10));
    enterTerm(wizard.Lczq, 1, 0);
    // Nine instalments from October to June: 9 × 300 = 2,700. The same figure is booked at Finish
    // as 27000000 raw.
    EXPECT_EQ(wizard.Lczq.Bala->Value(), Currency::fromInt(2700));
    wizard.Lczq.CapitalAcct->SetKey(Wallet);
    next(wizard);

    EXPECT_TRUE(takeBoxes().isEmpty());
    const int id = wizard.Result();
    ASSERT_GT(id, 0);
    // The instalments already paid are booked as one sum dated today, not as nine entries on their
    // own days. A lump sum differs: its booking carries the begin date.
    EXPECT_EQ(transactions() - Funded, 1);
    EXPECT_EQ(text(QStringLiteral("select TDate as v from TBTransaction where AcctNo2=?"), {id}),
              WizardToday.toString(Qt::ISODate));
    EXPECT_EQ(value(QStringLiteral("select sum(Amount) as v from TBStatement where AcctID=?"), {id}), 27000000);
}

TEST_F(FixedDepositWizardTest, AFlexibleDepositOfNothingHasNoOpeningDeposit)
{
    TNewFixedDepositAcct wizard;
    openOnType(wizard, 2);
    EXPECT_EQ(page(wizard), QStringLiteral("dhlb"));
    EXPECT_EQ(wizard.Dhlb.BeginDate->date(), WizardToday);
    type(wizard.Dhlb.Basic.Name, QStringLiteral("定活"));
    next(wizard);

    EXPECT_TRUE(takeBoxes().isEmpty());
    const int id = wizard.Result();
    ASSERT_GT(id, 0);
    EXPECT_EQ(value(QStringLiteral("select Type as v from TBDepositAcct where AcctID=?"), {id}), 2);
    EXPECT_EQ(value(QStringLiteral("select RemindFlag as v from TBDepositAcct where AcctID=?"), {id}), 0);
    // With no amount entered there is nothing to pay in, so the account is created without a
    // booking, not with one of zero.
    EXPECT_EQ(transactions() - Funded, 0);
}

// One refusal: Input spoils a field on the page of the type, and Message is the only text the
// wizard may then show. Focus is the objectName of an edit, so renaming an edit in the wizard
// breaks the comparison.
struct DepositCheck {
    const char *Case;
    int Type;
    std::function<void(TNewFixedDepositAcct &)> Input;
    QString Message;
    // The edit that has the focus after the refusal; empty: not looked at.
    const char *Focus = "";
};

TEST_F(FixedDepositWizardTest, EveryCheckShowsItsMessageAndWritesNothing)
{
    // A cash account, not a deposit, owns the name that the second case tries to use: names have
    // to differ across kinds of account, and blanks around the typed name do not make it a new
    // one. It is saved before accountsBefore is counted.
    TCashAcct existing;
    existing.Name = QStringLiteral("老定期");
    existing.CurrType = 1;
    ASSERT_TRUE(existing.Save());
    const qint64 accountsBefore = accounts();
    const std::vector<DepositCheck> cases = {
        {"blank name", 0, [](TNewFixedDepositAcct &w) { type(w.Zczq.Basic.Name, QStringLiteral("  ")); },
         QStringLiteral("账户名称不能为空！")},
        {"duplicate with blanks", 1,
         [](TNewFixedDepositAcct &w) { type(w.Lczq.Basic.Name, QStringLiteral(" 老定期 ")); },
         QStringLiteral("已有相同名称账户！")},
        {"no currency", 2, [](TNewFixedDepositAcct &w) { w.Dhlb.Basic.Currency->SetKey(0); },
         QStringLiteral("请选择本币类型！")},
        {"negative lump sum", 0, [](TNewFixedDepositAcct &w) { type(w.Zczq.InitSum, QStringLiteral("-100")); },
         QStringLiteral("存款金额不能小于0！")},
        {"negative withdrawal", 4, [](TNewFixedDepositAcct &w) { type(w.Lczq.InitSum, QStringLiteral("-5")); },
         QStringLiteral("月取金额不能小于0！")},
        {"negative flexible sum", 2, [](TNewFixedDepositAcct &w) { type(w.Dhlb.InitSum, QStringLiteral("-1")); },
         QStringLiteral("存款金额不能小于0！")},
        {"an amount longer than the dialogs take", 0,
         [](TNewFixedDepositAcct &w) { type(w.Zczq.InitSum, QStringLiteral("1234567890123")); },
         QStringLiteral("金额不能超过12位"), "edtInitSum0"},
        {"a maturity amount longer than the dialogs take", 0,
         [](TNewFixedDepositAcct &w) { type(w.Zczq.EndSum, QStringLiteral("1234567890123")); },
         QStringLiteral("金额不能超过12位"), "edtEndSum0"},
        {"a current balance longer than the dialogs take", 1,
         [](TNewFixedDepositAcct &w) { type(w.Lczq.Bala, QStringLiteral("1234567890123")); },
         QStringLiteral("金额不能超过12位"), "edtBala1"},
        {"a flexible sum longer than the dialogs take", 2,
         [](TNewFixedDepositAcct &w) { type(w.Dhlb.InitSum, QStringLiteral("1234567890123")); },
         QStringLiteral("金额不能超过12位"), "edtInitSum2"},
        {"the first of two long amounts is refused", 1,
         [](TNewFixedDepositAcct &w) {
             // Both amounts have 13 digits, one more than allowed. Only one message may appear,
             // and the focus goes to the instalment, the first of the two, so the checks stop at
             // the first failure.
             type(w.Lczq.InitSum, QStringLiteral("1234567890123"));
             type(w.Lczq.Bala, QStringLiteral("9876543210987"));
         },
         QStringLiteral("金额不能超过12位"), "edtInitSum1"},
    };
    for (const DepositCheck &c : cases) {
        SCOPED_TRACE(c.Case);
        TNewFixedDepositAcct wizard;
        wizard.Start(0);
        wizard.show();
        // Qt reports a focus widget only while one of the application's windows is active. Without
        // activating the wizard and waiting for it, the focus check below could find none.
        wizard.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard));
        chooseType(wizard, c.Type);
        c.Input(wizard);
        next(wizard);
        // The whole list is compared, so a second message after the right one would fail the case
        // too.
        EXPECT_EQ(takeBoxes(), QStringList{c.Message});
        if (*c.Focus) {
            EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                      QLatin1String(c.Focus));
        }
        EXPECT_TRUE(wizard.isVisible());
        EXPECT_EQ(wizard.Result(), 0);
        EXPECT_EQ(accounts(), accountsBefore);
        EXPECT_EQ(deposits(), 0);
        EXPECT_EQ(transactions() - Funded, 0);
    }
}

// A new deposit starts with the interest tax deducted, on every page that shows the box, and its
// capital account lists the accounts alone, as the deposit dialogs do: none is chosen until the user
// picks one, and "<无>" is no item to pick.
TEST_F(FixedDepositWizardTest, ANewDepositIsTaxedAndItsCapitalAccountsListNoNone)
{
    // Type 5 is left out because its tax box is hidden and unticked;
    // EducationHidesTheTaxBoxAndTheReminderRulesAutoRenewal covers it.
    for (const int depositType : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(depositType);
        TNewFixedDepositAcct wizard;
        openOnType(wizard, depositType);
        // Inside this loop the name hides the helper page(wizard), which therefore cannot be
        // called here.
        const int page = TFixedDepositTerms::PageOf(depositType);
        QCheckBox *tax = page == TNewFixedDepositAcct::PageDhlb ? wizard.Dhlb.TaxDeduct
                         : page == TNewFixedDepositAcct::PageZczq ? wizard.Zczq.TaxDeduct
                                                                 : wizard.Lczq.TaxDeduct;
        // Asked relative to the wizard: the box counts as visible if neither it nor a parent below
        // the wizard is hidden, so a box on a page that is not showing would fail.
        EXPECT_TRUE(tax->isVisibleTo(&wizard));
        EXPECT_TRUE(tax->isChecked());
        TLBDropDownList *capital = page == TNewFixedDepositAcct::PageDhlb ? wizard.Dhlb.CapitalAcct
                                   : page == TNewFixedDepositAcct::PageZczq ? wizard.Zczq.CapitalAcct
                                                                           : wizard.Lczq.CapitalAcct;
        EXPECT_EQ(capital->text(), QString());
        ASSERT_EQ(capital->Items.size(), 1); // the wallet
        EXPECT_EQ(capital->Items.front().Key, Wallet);
        EXPECT_FALSE(ItemDisplayText(capital->Items.front().Text).contains(QStringLiteral("<无>")));

        // Finished as it stands, the deposit keeps the flag.
        type(page == TNewFixedDepositAcct::PageDhlb ? wizard.Dhlb.Basic.Name
             : page == TNewFixedDepositAcct::PageZczq ? wizard.Zczq.Basic.Name
                                                     : wizard.Lczq.Basic.Name,
             QStringLiteral("定期%1").arg(depositType));
        next(wizard);
        EXPECT_TRUE(takeBoxes().isEmpty());
        const int id = wizard.Result();
        ASSERT_GT(id, 0);
        EXPECT_EQ(value(QStringLiteral("select TaxDeduct as v from TBDepositAcct where AcctID=?"), {id}), 1);
    }
}

TEST_F(FixedDepositWizardTest, EducationHidesTheTaxBoxAndTheReminderRulesAutoRenewal)
{
    TNewFixedDepositAcct wizard;
    openOnType(wizard, 1);
    // Types 1 and 5 share a page and its tax box. Starting from a ticked box makes sure that the
    // switch to 5 really clears it.
    ASSERT_TRUE(wizard.Lczq.TaxDeduct->isChecked()); // a new deposit's tax flag
    back(wizard);
    EXPECT_EQ(page(wizard), QStringLiteral("Sel"));
    chooseType(wizard, 5);
    EXPECT_EQ(wizard.Lczq.Group->title(), QStringLiteral("教育储蓄存单"));
    EXPECT_FALSE(wizard.Lczq.TaxDeduct->isVisibleTo(&wizard));
    // Hiding the box is not enough: if it stayed ticked, the user would have no means to change
    // the flag that is stored with the deposit.
    EXPECT_FALSE(wizard.Lczq.TaxDeduct->isChecked());

    EXPECT_TRUE(wizard.Lczq.IsRemind->isChecked());
    EXPECT_TRUE(wizard.Lczq.AutoMature->isEnabled());
    click(wizard.Lczq.AutoMature);
    ASSERT_TRUE(wizard.Lczq.AutoMature->isChecked());
    // Automatic renewal depends on the reminder. Switching the reminder off has to clear the
    // renewal tick as well as disable the box, or a renewal the user can no longer change would
    // remain set.
    click(wizard.Lczq.IsRemind);
    EXPECT_FALSE(wizard.Lczq.AutoMature->isEnabled());
    EXPECT_FALSE(wizard.Lczq.AutoMature->isChecked());

    // Back from "lczq" goes straight to "Sel"; the name typed goes with the user to another page.
    type(wizard.Lczq.Basic.Name, QStringLiteral("教育金"));
    back(wizard);
    EXPECT_EQ(page(wizard), QStringLiteral("Sel"));
    EXPECT_EQ(wizard.WizardCtrl->NextButton()->text(), QStringLiteral("下一步 >"));
    chooseType(wizard, 2);
    EXPECT_EQ(wizard.Dhlb.Basic.Name->text(), QStringLiteral("教育金"));
    // Away to type 2 and back to 5 before finishing: the stored row must still have no tax, and a
    // reminder flag of 0 from the box unticked earlier.
    back(wizard);
    chooseType(wizard, 5);
    next(wizard);
    const int id = wizard.Result();
    ASSERT_GT(id, 0);
    EXPECT_EQ(value(QStringLiteral("select Type as v from TBDepositAcct where AcctID=?"), {id}), 5);
    EXPECT_EQ(value(QStringLiteral("select TaxDeduct as v from TBDepositAcct where AcctID=?"), {id}), 0);
    EXPECT_EQ(value(QStringLiteral("select RemindFlag as v from TBDepositAcct where AcctID=?"), {id}), 0);
}

TEST_F(FixedDepositWizardTest, CancellingOnAnyPageWritesNothing)
{
    // −1 cancels on the "Sel" page before a type is chosen; 0, 1 and 2 each lead to a different
    // one of the three other pages.
    for (int kind : {-1, 0, 1, 2}) {
        SCOPED_TRACE(kind);
        TNewFixedDepositAcct wizard;
        wizard.Start(0);
        wizard.show();
        if (kind >= 0) {
            chooseType(wizard, kind);
            // termPage has no answer for the flexible type, so its amount edit is taken from Dhlb
            // directly. An amount is typed so that there is something to lose on cancelling.
            type(kind == 2 ? wizard.Dhlb.InitSum : termPage(wizard, kind).InitSum, QStringLiteral("100"));
        }
        cancel(wizard);
        EXPECT_EQ(wizard.result(), QDialog::Rejected);
        EXPECT_EQ(wizard.Result(), 0);
        EXPECT_EQ(accounts(), 1); // the wallet
        EXPECT_EQ(transactions() - Funded, 0);
    }
}

// Esc, a click on 取消 or the window's close, while a term page's begin date holds a date the wizard
// refuses, closes the wizard without a word: the date is not checked on the way out.
TEST_F(FixedDepositWizardTest, LeavingOverARefusedBeginDateClosesWithoutAWord)
{
    enum class Way { Escape, Cancel, Close };
    for (const int type : {0, 1}) // 整存整取 and 零存整取, the two term pages
        for (const Way way : {Way::Escape, Way::Cancel, Way::Close}) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", way " << int(way));
            TNewFixedDepositAcct wizard;
            openOnType(wizard, type);
            QApplication::setActiveWindow(&wizard);
            TLBDatetimePicker *begin = termPage(wizard, type).BeginDate;
            begin->setFocus();
            // Select all, then type, so the date is replaced through the keyboard while the focus
            // stays in the edit. enterBegin would not do here: it emits editingFinished, which
            // brings up the refusal before the wizard is left.
            QTest::keyClick(begin, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(begin, QStringLiteral("1900-01-01"));
            // Makes sure that the refused date is really in the edit; otherwise a silent close
            // would prove nothing.
            ASSERT_EQ(begin->date(), QDate(1900, 1, 1));
            switch (way) {
            case Way::Escape: QTest::keyClick(begin, Qt::Key_Escape); break;
            case Way::Cancel: cancel(wizard); break;
            case Way::Close: wizard.close(); break;
            }
            EXPECT_EQ(takeBoxes(), QStringList());
            EXPECT_FALSE(wizard.isVisible());
            EXPECT_EQ(wizard.result(), QDialog::Rejected);
            EXPECT_EQ(accounts(), 1); // the wallet
        }
}

TEST_F(FixedDepositWizardTest, ADepositThatCannotBeStoredLeavesNoAccountAndKeepsTheWizardOpen)
{
    // The deposit's own table is gone: the account cannot be stored, nor its opening deposit.
    TNewFixedDepositAcct wizard;
    openOnType(wizard, 0);
    type(wizard.Zczq.Basic.Name, QStringLiteral("失败"));
    type(wizard.Zczq.InitSum, QStringLiteral("100"));
    wizard.Zczq.CapitalAcct->SetKey(Wallet);
    // Dropped only after the page is filled in, so the failure comes from saving and not from
    // opening the wizard.
    ASSERT_TRUE(TLbQuery().ExecSQL(QStringLiteral("drop table TBDepositAcct")));
    next(wizard);

    const QStringList boxes = takeBoxes();
    // Only the presence of this message is checked, since the failing save may show others beside
    // it. The checks below use accounts() and transactions(); deposits() reads the dropped table
    // and cannot be used here.
    EXPECT_TRUE(boxes.contains(TAcctGuideMain::SaveFailedText()));
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_EQ(wizard.Result(), 0);
    EXPECT_EQ(accounts(), 1);
    EXPECT_EQ(transactions() - Funded, 0);
}

TEST_F(FixedDepositWizardTest, AnOpeningDepositTheWalletCannotHoldOrThatPredatesItAsksFirst)
{
    struct QuestionCase {
        const char *Case;
        const char *Amount;
        QDate Begin;
        QString Question;
    };
    const QList<QuestionCase> cases = {
        // 100,000.00 held, 150,000.00 taken: 50,000.00 short.
        {"more than the wallet holds", "150000", QDate(2024, 3, 15),
         QStringLiteral("账户\"钱包\"透支50,000.00元(人民币)，是否继续?")},
        // Begun before the wallet's first line of 2020-01-01: then it held nothing.
        {"before the wallet was opened", "100", QDate(2019, 6, 1), QStringLiteral("日期为2019-06-01，是否继续?")},
    };
    for (const QuestionCase &c : cases) {
        SCOPED_TRACE(c.Case);
        TNewFixedDepositAcct wizard;
        openOnType(wizard, 0);
        // The case's name also names the account, so depositAcctNamed can tell whether this very
        // deposit was stored.
        type(wizard.Zczq.Basic.Name, QString::fromLatin1(c.Case));
        type(wizard.Zczq.InitSum, QString::fromLatin1(c.Amount));
        enterBegin(wizard.Zczq, c.Begin);
        enterTerm(wizard.Zczq, 1, 0);
        wizard.Zczq.CapitalAcct->SetKey(Wallet);

        // 否: the wizard stays open and nothing is stored.
        fixture.ui.boxAnswers = {IDNO};
        next(wizard);
        // Only the first question is compared; value(0) gives an empty string if none was asked,
        // which fails the comparison instead of reading past the end of the list.
        EXPECT_EQ(takeBoxes().value(0), c.Question);
        EXPECT_TRUE(wizard.isVisible());
        EXPECT_EQ(wizard.Result(), 0);
        EXPECT_EQ(depositAcctNamed(QString::fromLatin1(c.Case)), 0);
        EXPECT_EQ(transactions() - Funded, 0);

        // 是 to every question: the account and its opening deposit are stored.
        fixture.ui.boxAnswers = {IDYES, IDYES};
        // The same wizard is finished a second time without entering anything again, so the
        // refusal must have left its fields and its ability to save intact.
        next(wizard);
        EXPECT_EQ(takeBoxes().value(0), c.Question);
        EXPECT_GT(wizard.Result(), 0);
        EXPECT_EQ(depositAcctNamed(QString::fromLatin1(c.Case)), wizard.Result());
        EXPECT_EQ(transactions() - Funded, 1);
        // The booking just made becomes part of the baseline, so the next case counts from zero
        // again.
        Funded = transactions();
    }
}

// The entry screens find the wizard by its class name given as text, so renaming the class without
// that text would break the lookup. The cast only looks at the object; the unique_ptr still owns
// it.
TEST_F(FixedDepositWizardTest, TheEntryScreensMakeTheFixedDepositWizard)
{
    std::unique_ptr<IAccountWizard> wizard =
        TEntryScreens().CreateAccountWizard(QStringLiteral("TNewFixedDepositAcct"));
    EXPECT_NE(dynamic_cast<TNewFixedDepositAcct *>(wizard.get()), nullptr);
}
