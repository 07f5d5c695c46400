// The cash, current and cheque account wizards walked as a user walks them: the account and its
// opening balance land in the book exactly once, every refused check shows its message and writes
// nothing, cancelling writes nothing, and a save that fails leaves no half-made account.
#include "WizardTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "controls/LBCalcuEdit.h"
#include "controls/fqDatetimePicker.h"
#include "entry/EntryScreens.h"
#include "entry/wizards/OnlineBankList.h"
#include "entry/dialogs/UAcctDetailDlg.h"
#include "entry/wizards/UNewCashAcct.h"
#include "entry/wizards/UNewCheckAcct.h"
#include "entry/wizards/UNewCurrentAcct.h"
#include "model/AcctPassword.h"
#include "model/DicTableUT.h"

namespace {

// The opening entry of an account as the book holds it.
struct Opening {
    // Entries that name the account on either side, so a second booking shows up even if the
    // account is its counterpart there.
    qint64 Count = 0;
    qint64 Type = -1;
    // Amounts are stored as whole ten-thousandths: 12.5 is held as 125000.
    qint64 Sum = 0;
    // The total of the account's statement lines, kept apart from Sum so that a test can see
    // whether the entry and its lines agree.
    qint64 LineAmount = 0;
    QString Date;
    QString Description;
    qint64 Person = 0;
    qint64 Object = 0;
};

class AccountWizardTest : public WizardBook
{
protected:
    // Apart from the count and the line total, the values are read from the entry that has the
    // account as AcctNo1. Each value is its own query without an order, so they describe one entry
    // reliably only while the account has just one; tests check Count for that.
    static Opening openingOf(int acctId)
    {
        Opening o;
        o.Count = value(QStringLiteral("select count(*) as v from TBTransaction where AcctNo1=? or AcctNo2=?"),
                        {acctId, acctId});
        const QString where = QStringLiteral(" from TBTransaction where AcctNo1=?");
        o.Type = value(QStringLiteral("select TransType as v") + where, {acctId});
        o.Sum = value(QStringLiteral("select Sum1 as v") + where, {acctId});
        o.Date = text(QStringLiteral("select TDate as v") + where, {acctId});
        o.Description = text(QStringLiteral("select Description as v") + where, {acctId});
        o.Person = value(QStringLiteral("select PersonID as v") + where, {acctId});
        o.Object = value(QStringLiteral("select AssetID1 as v") + where, {acctId});
        o.LineAmount = value(QStringLiteral("select sum(Amount) as v from TBStatement where AcctID=?"), {acctId});
        return o;
    }
    // Looks for the exact stored name, so a test that finds its account here also proves how the
    // name was trimmed before it was saved.
    static int acctNamed(const QString &name)
    {
        return int(value(QStringLiteral("select ID as v from TBStdAcct where Name=?"), {name}));
    }

    // A cash account made by its wizard; its id.
    static int makeCash(const QString &name)
    {
        // The cash wizard has a single page, so one press of the next button already saves. The
        // balance stays at zero, so the account comes without an opening entry. Nothing is
        // asserted here; the caller has to check that the id is above 0.
        TNewCashAcct wizard;
        wizard.Start(0);
        wizard.show();
        type(wizard.Basic.Name, name);
        next(wizard);
        return wizard.Result();
    }

    void TearDown() override
    {
        // The bank source is shared by all wizards and outlives a test. Left in place, it would
        // enable the online box in later tests that count on having no plug-in.
        SetOnlineBankSource({});
        WizardBook::TearDown();
    }
};

// --- The cash wizard -----------------------------------------------------------------------------

TEST_F(AccountWizardTest, CashWizardBooksTheAccountAndANegativeOpeningBalanceOnce)
{
    TNewCashAcct wizard;
    wizard.Start(0);
    wizard.show();
    // The only page is also the last one, so the next button already reads as the finish button
    // and there is nothing to go back to.
    EXPECT_EQ(page(wizard), QStringLiteral("Last"));
    EXPECT_EQ(wizard.WizardCtrl->NextButton()->text(), QStringLiteral("完成"));
    EXPECT_FALSE(wizard.WizardCtrl->BackButton()->isEnabled());
    EXPECT_EQ(wizard.Basic.Currency->Key(), 1); // the base currency
    EXPECT_EQ(wizard.edtOpenDate->date(), WizardToday);
    EXPECT_EQ(wizard.edtOpenBalance->text(), QStringLiteral("0.00"));

    type(wizard.Basic.Name, QStringLiteral("钱包"));
    type(wizard.Basic.Description, QStringLiteral("日常零用"));
    wizard.Basic.Owner->SetKey(Father);
    wizard.edtOpenDate->SetDate(QDate(2024, 5, 1));
    type(wizard.edtOpenBalance, QStringLiteral("-200"));
    next(wizard);

    // takeBoxes hands over the messages shown since it was last called and forgets them, so each
    // check covers just the steps since the previous one.
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    const int id = wizard.Result();
    ASSERT_GT(id, 0);
    EXPECT_EQ(accounts(), 1);
    EXPECT_EQ(acctNamed(QStringLiteral("钱包")), id);
    EXPECT_EQ(value(QStringLiteral("select AcctType as v from TBStdAcct where ID=?"), {id}), 1);
    EXPECT_EQ(value(QStringLiteral("select Owner as v from TBStdAcct where ID=?"), {id}), Father);
    EXPECT_EQ(text(QStringLiteral("select Description as v from TBStdAcct where ID=?"), {id}), QStringLiteral("日常零用"));
    const Opening o = openingOf(id);
    EXPECT_EQ(o.Count, 1);
    EXPECT_EQ(o.Type, 0);
    // -200 * 10000 = -2000000. The sign is kept in the entry and in its statement line alike.
    EXPECT_EQ(o.Sum, -2000000);
    EXPECT_EQ(o.LineAmount, -2000000);
    EXPECT_EQ(o.Date, QStringLiteral("2024-05-01"));
    EXPECT_EQ(o.Description, QStringLiteral("新开户[钱包]"));
    EXPECT_EQ(o.Person, Father);
    EXPECT_EQ(o.Object, 1);
    // The account is in the dictionary the navigation bar and the pick lists read.
    EXPECT_GE(DicTableList()->GetAcctDicTable().IndexOfID(id), 0);
}

// The balance is left at its default of 0.00. The account itself must still be written, but with
// neither a transaction nor a statement line.
TEST_F(AccountWizardTest, AZeroOpeningBalanceBooksNoEntry)
{
    TNewCashAcct wizard;
    wizard.Start(0);
    wizard.show();
    type(wizard.Basic.Name, QStringLiteral("零钱"));
    next(wizard);
    ASSERT_GT(wizard.Result(), 0);
    EXPECT_EQ(accounts(), 1);
    EXPECT_EQ(transactions(), 0);
    EXPECT_EQ(lines(), 0);
}

// The trimmed name has to be used everywhere: it is what the account row stores and also what the
// entry's description puts in its brackets.
TEST_F(AccountWizardTest, ANameIsKeptTrimmed)
{
    TNewCashAcct wizard;
    wizard.Start(0);
    wizard.show();
    type(wizard.Basic.Name, QStringLiteral("  钱包 "));
    type(wizard.edtOpenBalance, QStringLiteral("12.5"));
    next(wizard);
    const int id = wizard.Result();
    ASSERT_GT(id, 0);
    EXPECT_EQ(acctNamed(QStringLiteral("钱包")), id);
    EXPECT_EQ(openingOf(id).Description, QStringLiteral("新开户[钱包]"));
    EXPECT_EQ(openingOf(id).Sum, 125000);
}

TEST_F(AccountWizardTest, CancelWritesNothing)
{
    TNewCashAcct cash;
    cash.Start(0);
    cash.show();
    type(cash.Basic.Name, QStringLiteral("钱包"));
    type(cash.edtOpenBalance, QStringLiteral("100"));
    cancel(cash);
    EXPECT_EQ(cash.result(), QDialog::Rejected);
    EXPECT_EQ(cash.Result(), 0);

    // Each pass presses next as many times as the number of the page it wants to cancel on: 0
    // stays on the first page, 2 reaches the summary. The press that would save is the one after
    // that, so it never happens here.
    for (int stop = TBankAcctGuide::PageOne; stop <= TBankAcctGuide::PageLast; ++stop) {
        SCOPED_TRACE(stop);
        TNewCurrentAcct current;
        current.Start(0);
        current.show();
        type(current.Basic0.Name, QStringLiteral("活期一"));
        for (int p = 0; p < stop; ++p) {
            type(p == 0 ? current.edtOpenBalance0 : current.edtOpenBalance, QStringLiteral("100"));
            next(current);
        }
        EXPECT_EQ(current.NoteBook->currentIndex(), stop);
        cancel(current);
        EXPECT_EQ(current.result(), QDialog::Rejected);
        EXPECT_EQ(current.Result(), 0);
    }
    // Checked once after all the wizards, so a row left by any of the cancelled ones would show.
    EXPECT_EQ(accounts(), 0);
    EXPECT_EQ(transactions(), 0);
    EXPECT_TRUE(takeBoxes().isEmpty());
}

// A temporary SQLite trigger exists only for the connection that made it, so this works because
// the wizard writes through the same connection as the TLbQuery here.
TEST_F(AccountWizardTest, AFailedOpeningEntryLeavesNoHalfMadeAccountAndTheWizardOpen)
{
    // The book refuses every statement line: the account row would go in, its opening entry not.
    ASSERT_TRUE(TLbQuery().ExecSQL(QStringLiteral(
        "create temp trigger refuse_lines before insert on TBStatement begin select raise(abort, 'refused'); end")));
    TNewCashAcct wizard;
    wizard.Start(0);
    wizard.show();
    type(wizard.Basic.Name, QStringLiteral("钱包"));
    type(wizard.edtOpenBalance, QStringLiteral("300"));
    next(wizard);
    EXPECT_EQ(takeBoxes(), QStringList{TAcctGuideMain::SaveFailedText()});
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_EQ(wizard.Result(), 0);
    // The trigger's abort undoes only the failing insert. Rows written earlier in the same save
    // disappear only if the save rolls back as a whole, which is why the account, transaction and
    // detail tables are looked at one by one.
    EXPECT_EQ(accounts(), 0);
    EXPECT_EQ(transactions(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBAcctDetail")), 0);
    // The in-memory dictionary is not covered by a database rollback, so it has to be checked
    // separately; an entry left in it would offer an account that does not exist.
    EXPECT_EQ(DicTableList()->GetAcctDicTable().GetCount(), 0);

    // Once the book takes it, the same wizard saves the account and its entry once.
    ASSERT_TRUE(TLbQuery().ExecSQL(QStringLiteral("drop trigger refuse_lines")));
    // The typed name and balance are still in the fields. Had the first try left its account row
    // behind, this press would be refused for a duplicate name.
    next(wizard);
    EXPECT_TRUE(takeBoxes().isEmpty());
    const int id = wizard.Result();
    ASSERT_GT(id, 0);
    EXPECT_EQ(accounts(), 1);
    EXPECT_EQ(openingOf(id).Count, 1);
    EXPECT_EQ(openingOf(id).Sum, 3000000);
}

// --- The current-account wizard ------------------------------------------------------------------

TEST_F(AccountWizardTest, CurrentWizardWalksItsPagesAndSavesTheBankAndTheBalance)
{
    TNewCurrentAcct wizard;
    wizard.Start(0);
    wizard.show();
    EXPECT_EQ(page(wizard), QStringLiteral("One"));
    EXPECT_FALSE(wizard.WizardCtrl->BackButton()->isEnabled());
    type(wizard.Basic0.Name, QStringLiteral("工资卡"));
    type(wizard.Basic0.Description, QStringLiteral("单位发薪"));
    wizard.Basic0.Owner->SetKey(Father);
    next(wizard);
    EXPECT_EQ(page(wizard), QStringLiteral("Two"));
    EXPECT_EQ(wizard.lbBank0->text(), QStringLiteral("开户银行"));
    // isHidden tells whether the widget itself was hidden, whatever page is in front. isVisible
    // would also be false for a field on a page that is not the current one.
    EXPECT_FALSE(wizard.edtBank0->isHidden());
    EXPECT_TRUE(wizard.edtOnlineBank0->isHidden());
    wizard.edtBank0->SetKey(Bank);
    type(wizard.edtAcctNo0, QStringLiteral("6222 0001"));
    wizard.edtOpenDate0->SetDate(QDate(2024, 1, 2));
    type(wizard.edtOpenBalance0, QStringLiteral("500"));
    next(wizard);
    EXPECT_EQ(page(wizard), QStringLiteral("Last"));
    EXPECT_EQ(wizard.WizardCtrl->NextButton()->text(), QStringLiteral("完成"));
    // What the step pages hold is on the summary page.
    EXPECT_EQ(wizard.Basic.Name->text(), QStringLiteral("工资卡"));
    EXPECT_EQ(wizard.Basic.Description->text(), QStringLiteral("单位发薪"));
    EXPECT_EQ(wizard.Basic.Owner->Key(), Father);
    EXPECT_EQ(wizard.Basic.Currency->Key(), 1);
    EXPECT_EQ(wizard.edtBank->Key(), Bank);
    EXPECT_EQ(wizard.edtAcctNo->text(), QStringLiteral("6222 0001"));
    EXPECT_EQ(wizard.edtOpenDate->date(), QDate(2024, 1, 2));
    // The field's value and the stored number differ in form: 500 in the field becomes 5000000 in
    // the book.
    EXPECT_EQ(wizard.edtOpenBalance->Value(), Currency::fromInt(500));
    // The third press is the one that saves; the first two only carried the fields from page to
    // page.
    next(wizard);

    EXPECT_TRUE(takeBoxes().isEmpty());
    const int id = wizard.Result();
    ASSERT_GT(id, 0);
    EXPECT_EQ(accounts(), 1);
    // The stored type tells the wizards apart: 1 for cash, 2 for current and 4 for cheque
    // accounts.
    EXPECT_EQ(value(QStringLiteral("select AcctType as v from TBStdAcct where ID=?"), {id}), 2);
    EXPECT_EQ(value(QStringLiteral("select InstitutionID as v from TBAcctDetail where AcctID=?"), {id}), Bank);
    EXPECT_EQ(value(QStringLiteral("select IsOnline as v from TBAcctDetail where AcctID=?"), {id}), 0);
    EXPECT_EQ(text(QStringLiteral("select AcctNo as v from TBAcctDetail where AcctID=?"), {id}), QStringLiteral("6222 0001"));
    const Opening o = openingOf(id);
    EXPECT_EQ(o.Count, 1);
    EXPECT_EQ(o.Sum, 5000000);
    EXPECT_EQ(o.Date, QStringLiteral("2024-01-02"));
    EXPECT_EQ(o.Description, QStringLiteral("新开户[工资卡]"));
    EXPECT_EQ(o.Person, Father);
}

TEST_F(AccountWizardTest, BackFromTheSummaryCopiesEveryFieldToTheStepPages)
{
    TNewCurrentAcct wizard;
    wizard.Start(1); // quick: straight on the summary page with the account's defaults
    wizard.show();
    EXPECT_EQ(page(wizard), QStringLiteral("Last"));
    EXPECT_EQ(wizard.Basic.Currency->Key(), 1);
    type(wizard.Basic.Name, QStringLiteral("储蓄"));
    wizard.Basic.Owner->SetKey(Father);
    wizard.edtBank->SetKey(Bank);
    type(wizard.edtAcctNo, QStringLiteral("88"));
    type(wizard.edtOpenBalance, QStringLiteral("-7.25"));
    // Going back copies in the other direction, from the summary to the step pages. Without that,
    // the next way forward would overwrite what was typed on the summary with the step pages'
    // older values.
    back(wizard);
    EXPECT_EQ(page(wizard), QStringLiteral("Two"));
    EXPECT_EQ(wizard.edtBank0->Key(), Bank);
    EXPECT_EQ(wizard.edtAcctNo0->text(), QStringLiteral("88"));
    // fromRaw takes the stored form, so -7.25 is written as -72500.
    EXPECT_EQ(wizard.edtOpenBalance0->Value(), Currency::fromRaw(-72500));
    back(wizard);
    EXPECT_EQ(page(wizard), QStringLiteral("One"));
    EXPECT_EQ(wizard.Basic0.Name->text(), QStringLiteral("储蓄"));
    EXPECT_EQ(wizard.Basic0.Owner->Key(), Father);
    // A change on the step page goes forward again.
    type(wizard.Basic0.Name, QStringLiteral("储蓄二"));
    // Two presses lead from page One over page Two to the summary; the third one, after the name
    // is checked, saves.
    next(wizard);
    next(wizard);
    EXPECT_EQ(wizard.Basic.Name->text(), QStringLiteral("储蓄二"));
    next(wizard);
    const int id = wizard.Result();
    ASSERT_GT(id, 0);
    EXPECT_EQ(acctNamed(QStringLiteral("储蓄二")), id);
    EXPECT_EQ(openingOf(id).Sum, -72500);
}

TEST_F(AccountWizardTest, QuickModeFinishesAtOnceWithTheDefaults)
{
    TNewCurrentAcct wizard;
    wizard.Start(1);
    wizard.show();
    const QString defaultName = wizard.Basic.Name->text();
    // A blank name would be refused, so quick mode depends on Start(1) filling one in. The name is
    // read before saving in order to find the account by it afterwards.
    ASSERT_FALSE(defaultName.trimmed().isEmpty());
    next(wizard);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(acctNamed(defaultName), wizard.Result());
    EXPECT_EQ(transactions(), 0);
}

// Without a bank plug-in no account can be an online one: "联网账户" cannot be ticked on either page
// (its hint says why), and what was typed is saved as an ordinary current account.
TEST_F(AccountWizardTest, WithoutAPlugInTheOnlineBoxCannotBeTicked)
{
    TNewCurrentAcct wizard;
    wizard.Start(0);
    wizard.show();
    type(wizard.Basic0.Name, QStringLiteral("工资活期"));
    next(wizard);
    for (QCheckBox *box : {wizard.ckbIsOnline0, wizard.ckbIsOnline}) {
        EXPECT_FALSE(box->isEnabled());
        EXPECT_EQ(box->toolTip(), QStringLiteral("没有发现网银插件，请联网更新插件"));
    }
    // The click has to leave the disabled box and the bank label as they were; the same is tried
    // on the summary's box further down.
    click(wizard.ckbIsOnline0);
    EXPECT_FALSE(wizard.ckbIsOnline0->isChecked());
    EXPECT_EQ(wizard.lbBank0->text(), QStringLiteral("开户银行"));
    type(wizard.edtAcctNo0, QStringLiteral("6222001"));
    next(wizard);
    click(wizard.ckbIsOnline);
    EXPECT_FALSE(wizard.ckbIsOnline->isChecked());
    next(wizard);
    EXPECT_TRUE(takeBoxes().isEmpty());
    const int id = wizard.Result();
    ASSERT_GT(id, 0);
    EXPECT_EQ(id, acctNamed(QStringLiteral("工资活期")));
    EXPECT_EQ(value(QStringLiteral("select IsOnline as v from TBAcctDetail where AcctID=?"), {id}), 0);
    EXPECT_EQ(text(QStringLiteral("select AcctNo as v from TBAcctDetail where AcctID=?"), {id}), QStringLiteral("6222001"));
}

TEST_F(AccountWizardTest, AnOnlineCurrentAccountNeedsAPlugInAndAnAccountNumber)
{
    // The numbers are the plug-ins' ids. The test picks the second bank, at list index 1, so the 9
    // expected in BankID proves that the id is stored and not the position in the list.
    SetOnlineBankSource([] { return QList<TOnlineBank>{{QStringLiteral("甲银行网银"), 7}, {QStringLiteral("乙银行网银"), 9}}; });
    TNewCurrentAcct wizard;
    wizard.Start(0);
    wizard.show();
    type(wizard.Basic0.Name, QStringLiteral("网银活期"));
    next(wizard);
    wizard.edtBank0->SetKey(Bank); // a bank chosen before the switch stays out of an online account
    click(wizard.ckbIsOnline0);
    EXPECT_EQ(wizard.lbBank0->text(), QStringLiteral("联网银行"));
    EXPECT_FALSE(wizard.edtOnlineBank0->isHidden());
    EXPECT_TRUE(wizard.edtBank0->isHidden());
    EXPECT_EQ(wizard.edtOnlineBank0->count(), 2);
    // Nothing is chosen in advance, so a user who skips the list is told to pick a bank instead of
    // getting the first one.
    EXPECT_EQ(wizard.edtOnlineBank0->currentIndex(), -1);
    // Page Two lets the user go on without a bank or a number. These checks run only when the
    // summary is finished.
    next(wizard);
    EXPECT_TRUE(wizard.ckbIsOnline->isChecked());
    EXPECT_EQ(wizard.lbBank->text(), QStringLiteral("联网银行"));
    EXPECT_FALSE(wizard.edtOnlineBank->isHidden());
    EXPECT_TRUE(wizard.edtBank->isHidden());

    // One message per press: the missing bank is reported first, and the number is looked at only
    // once a bank is chosen.
    next(wizard);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("请选择联网银行！")});
    wizard.edtOnlineBank->setCurrentIndex(wizard.edtOnlineBank->findText(QStringLiteral("乙银行网银")));
    // A number made of blanks counts as no number.
    type(wizard.edtAcctNo, QStringLiteral("  "));
    next(wizard);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("请输入联网账号")});
    EXPECT_EQ(accounts(), 0);

    type(wizard.edtAcctNo, QStringLiteral("95588001"));
    next(wizard);
    EXPECT_TRUE(takeBoxes().isEmpty());
    const int id = wizard.Result();
    ASSERT_GT(id, 0);
    const QString detail = QStringLiteral(" as v from TBAcctDetail where AcctID=?");
    EXPECT_EQ(value(QStringLiteral("select IsOnline") + detail, {id}), 1);
    EXPECT_EQ(value(QStringLiteral("select BankID") + detail, {id}), 9);
    // The ordinary bank chosen before the switch is still in its hidden field, but an online
    // account stores 0 here and keeps its bank in BankID.
    EXPECT_EQ(value(QStringLiteral("select InstitutionID") + detail, {id}), 0);
    EXPECT_EQ(text(QStringLiteral("select AcctNo") + detail, {id}), QStringLiteral("95588001"));
}

TEST_F(AccountWizardTest, SwitchingOnlineOffAgainDropsThePlugInChoiceOnBothPages)
{
    SetOnlineBankSource([] { return QList<TOnlineBank>{{QStringLiteral("甲银行网银"), 7}}; });
    TNewCurrentAcct wizard;
    wizard.Start(1);
    wizard.show();
    click(wizard.ckbIsOnline);
    wizard.edtOnlineBank->setCurrentIndex(0);
    back(wizard);
    EXPECT_TRUE(wizard.ckbIsOnline0->isChecked());
    EXPECT_EQ(wizard.edtOnlineBank0->currentIndex(), 0);
    // The box is cleared on page Two, yet the summary's box, label and lists are checked without
    // pressing next: the two pages follow each other at once.
    click(wizard.ckbIsOnline0);
    EXPECT_FALSE(wizard.ckbIsOnline->isChecked());
    EXPECT_EQ(wizard.lbBank->text(), QStringLiteral("开户银行"));
    // Index -1 on both pages means the choice is really dropped. If it were only hidden, ticking
    // the box again would bring the old bank back.
    EXPECT_EQ(wizard.edtOnlineBank0->currentIndex(), -1);
    EXPECT_EQ(wizard.edtOnlineBank->currentIndex(), -1);
    EXPECT_TRUE(wizard.edtOnlineBank->isHidden());
}

// 轻松入门 of the current-account wizard: an opening balance of 13 digits is refused with the
// dialogs' message and nothing is stored; the longest amount the dialogs take is stored.
TEST_F(AccountWizardTest, TheCurrentWizardRefusesAnOpeningBalanceTheDialogsRefuse)
{
    TNewCurrentAcct wizard;
    wizard.Start(0);
    wizard.show();
    type(wizard.Basic0.Name, QStringLiteral("工资卡"));
    next(wizard);
    ASSERT_EQ(page(wizard), QStringLiteral("Two"));
    // Thirteen digits pass from page Two to the summary without a message; the refusal comes from
    // the finishing press.
    type(wizard.edtOpenBalance0, QStringLiteral("1234567890123"));
    next(wizard);
    ASSERT_EQ(page(wizard), QStringLiteral("Last"));
    next(wizard);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("金额不能超过12位")});
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_EQ(wizard.Result(), 0);
    EXPECT_EQ(accounts(), 0);
    EXPECT_EQ(transactions(), 0);

    // The amount is corrected on the summary itself, where the refused wizard stayed. It has nine
    // digits, the point and two decimals, twelve characters in all.
    type(wizard.edtOpenBalance, QStringLiteral("999999999.99"));
    next(wizard);
    EXPECT_TRUE(takeBoxes().isEmpty());
    const int id = wizard.Result();
    ASSERT_GT(id, 0);
    const Opening o = openingOf(id);
    EXPECT_EQ(o.Count, 1);
    // 999999999.99 * 10000 = 9999999999900, far beyond 32 bits, so the sums are read as 64-bit
    // numbers.
    EXPECT_EQ(o.Sum, 9999999999900);
    EXPECT_EQ(o.LineAmount, 9999999999900);
}

TEST_F(AccountWizardTest, EachWizardRefusesWithItsOwnMessagesAndWritesNothing)
{
    // This account is what the duplicate-name cases collide with. It is also why accounts() is
    // expected to be 1 and not 0 after each refusal; having no opening balance, it adds no
    // transaction.
    ASSERT_GT(makeCash(QStringLiteral("Cash")), 0);
    enum Kind { Cash, Current, Cheque };
    const struct {
        Kind kind;
        QString name;
        bool noCurrency;
        QString message;
        // Cases that leave this out get a valid balance, so their only fault is the name or the
        // currency. The last two give their own, with thirteen digits.
        QString balance = QStringLiteral("100");
    } cases[] = {
        {Cash, QString(), false, QStringLiteral("账户名称不能为空")},
        {Cash, QStringLiteral("   "), false, QStringLiteral("账户名称不能为空")},
        {Cash, QStringLiteral(" Cash "), false, QStringLiteral("已有相同名称账户")}, // trimmed, as it would be stored
        {Cash, QStringLiteral("cash"), false, QStringLiteral("已有相同名称账户")},   // letters without regard to case
        {Cash, QStringLiteral("钱包"), true, QStringLiteral("请选择币种")},
        {Current, QStringLiteral(" "), false, QStringLiteral("账户名称不能为空！")},
        {Current, QStringLiteral(" cash "), false, QStringLiteral("已有相同名称账户！")},
        {Current, QStringLiteral("新账户"), true, QStringLiteral("请选择币种！")},
        {Cheque, QString(), false, QStringLiteral("账户名称不能为空！")},
        {Cheque, QStringLiteral("Cash  "), false, QStringLiteral("已有相同名称账户！")},
        {Cheque, QStringLiteral("新账户"), true, QStringLiteral("请选择币种！")},
        // An opening balance the dialogs would refuse.
        {Cash, QStringLiteral("钱包"), false, QStringLiteral("金额不能超过12位"), QStringLiteral("1234567890123")},
        {Cheque, QStringLiteral("新账户"), false, QStringLiteral("金额不能超过12位"), QStringLiteral("-1234567890123")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message.toStdString() + " for '" + c.name.toStdString() + "'");
        // The concrete wizards differ in type, so the fields the loop needs are taken out before
        // the owner is moved into the base pointer. Moving a unique_ptr does not move the wizard,
        // so the field pointers stay good for as long as this one lives.
        std::unique_ptr<TAcctGuideMain> wizard;
        TBasicFields basic;
        TLBCalcuEdit *balance = nullptr;
        if (c.kind == Cash) {
            auto cash = std::make_unique<TNewCashAcct>();
            basic = cash->Basic;
            balance = cash->edtOpenBalance;
            wizard = std::move(cash);
        } else {
            // Both bank wizards share this base, which has the summary's basic fields and balance;
            // the cash wizard has its own and is handled apart.
            std::unique_ptr<TBankAcctGuide> bank;
            if (c.kind == Current)
                bank = std::make_unique<TNewCurrentAcct>();
            else
                bank = std::make_unique<TNewCheckAcct>();
            basic = bank->Basic;
            balance = bank->edtOpenBalance;
            wizard = std::move(bank);
        }
        // Quick mode puts every kind on its summary page at once. Start also fills in defaults, so
        // the fields must be typed after it; even the empty name has to replace a default.
        wizard->Start(1);
        wizard->show();
        type(basic.Name, c.name);
        type(balance, c.balance);
        if (c.noCurrency)
            basic.Currency->SetKey(0);
        next(*wizard);
        // Exactly one message is expected, so a case that failed two checks and reported both
        // would be caught. The texts differ by wizard: the bank wizards end the name and currency
        // messages with an exclamation mark.
        EXPECT_EQ(takeBoxes(), QStringList{c.message});
        EXPECT_TRUE(wizard->isVisible()); // the wizard stays open
        EXPECT_EQ(wizard->Result(), 0);
        EXPECT_EQ(accounts(), 1);
        EXPECT_EQ(transactions(), 0);
    }
}

// --- The cheque wizard ---------------------------------------------------------------------------

TEST_F(AccountWizardTest, ChequeWizardWalksItsPagesWithoutOnlineControls)
{
    TNewCheckAcct wizard;
    EXPECT_EQ(wizard.windowTitle(), QStringLiteral("新建支票账户"));
    // A cheque account has no online controls, and these pointers are null. Code that handles both
    // bank wizards must test them before use.
    EXPECT_EQ(wizard.ckbIsOnline, nullptr);
    EXPECT_EQ(wizard.edtOnlineBank, nullptr);
    EXPECT_NE(wizard.findChild<QPushButton *>(QStringLiteral("RzBitBtn1")), nullptr);
    wizard.Start(0);
    wizard.show();
    type(wizard.Basic0.Name, QStringLiteral("支票户"));
    next(wizard);
    wizard.edtBank0->SetKey(Bank);
    type(wizard.edtAcctNo0, QStringLiteral("0101"));
    type(wizard.edtOpenBalance0, QStringLiteral("1000"));
    next(wizard);
    EXPECT_EQ(wizard.edtOpenBalance->Value(), Currency::fromInt(1000));
    next(wizard);
    const int id = wizard.Result();
    ASSERT_GT(id, 0);
    EXPECT_EQ(value(QStringLiteral("select AcctType as v from TBStdAcct where ID=?"), {id}), 4);
    EXPECT_EQ(value(QStringLiteral("select InstitutionID as v from TBAcctDetail where AcctID=?"), {id}), Bank);
    EXPECT_EQ(text(QStringLiteral("select AcctNo as v from TBAcctDetail where AcctID=?"), {id}), QStringLiteral("0101"));
    EXPECT_EQ(openingOf(id).Sum, 10000000);
    // The opening date was never touched, so the entry gets the date the wizard started with.
    EXPECT_EQ(openingOf(id).Date, QStringLiteral("2024-06-15"));
}

// --- The details button --------------------------------------------------------------------------

TEST_F(AccountWizardTest, TheDetailsGoWithTheAccountAndThePasswordIsKeptSealed)
{
    TNewCurrentAcct wizard;
    wizard.Start(1);
    wizard.show();
    type(wizard.Basic.Name, QStringLiteral("带资料"));
    wizard.edtBank->SetKey(Bank);
    type(wizard.edtAcctNo, QStringLiteral("111"));
    // The handler has to be registered before the button is clicked, because the click does not
    // return until the modal dialog is closed. The handler's last click closes it.
    whenModal<TAcctDetailDlg>([bank = Bank](TAcctDetailDlg &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("账户详细资料"));
        EXPECT_EQ(dialog.lbAcctName->text(), QStringLiteral("账户名称：带资料"));
        EXPECT_EQ(dialog.edtAcctNo->text(), QStringLiteral("111"));
        EXPECT_FALSE(dialog.edtBank->isHidden());
        EXPECT_EQ(dialog.edtBank->Key(), bank);
        EXPECT_EQ(dialog.edtPassword->echoMode(), QLineEdit::Password);
        type(dialog.edtAcctNo, QStringLiteral("222"));
        type(dialog.edtCardNo, QStringLiteral("4367"));
        type(dialog.edtPassword, QStringLiteral("s3cret"));
        click(dialog.RzBitBtn1);
    });
    click(wizard.btnShowDetail);
    // The dialog's changes come back to the wizard: the number typed there replaces the 111 it was
    // opened with, while the bank it did not touch stays.
    EXPECT_EQ(wizard.edtAcctNo->text(), QStringLiteral("222"));
    EXPECT_EQ(wizard.edtBank->Key(), Bank);
    // The account gets its id only now, so the card number and password typed in the dialog are
    // held by the wizard until this press writes them with the account.
    next(wizard);
    const int id = wizard.Result();
    ASSERT_GT(id, 0);
    const QString detail = QStringLiteral(" as v from TBAcctDetail where AcctID=?");
    EXPECT_EQ(text(QStringLiteral("select CardNo") + detail, {id}), QStringLiteral("4367"));
    EXPECT_EQ(text(QStringLiteral("select AcctNo") + detail, {id}), QStringLiteral("222"));
    const QString stored = text(QStringLiteral("select Password") + detail, {id});
    // The stored value must be neither empty nor contain the typed password. Read gets the plain
    // text back and needs the kind of owner and the id to find it.
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(QStringLiteral("s3cret")));
    TLbQuery q;
    EXPECT_EQ(TAcctPassword::Read(q, TDetailOwner::Account, id), QStringLiteral("s3cret"));
}

// --- Wiring --------------------------------------------------------------------------------------

TEST_F(AccountWizardTest, TheEntryServicesRunTheChooserAndMakeTheWizards)
{
    // The screens have to be installed before EntryServices is asked for them.
    InstallEntryScreens();
    IEntryServices *entry = EntryServices();
    ASSERT_NE(entry, nullptr);
    // The returned wizard is destroyed at the end of the statement. Only its type is tested; the
    // pointer is not used afterwards.
    EXPECT_NE(dynamic_cast<TNewCashAcct *>(entry->CreateAccountWizard(QStringLiteral("TNewCashAcct")).get()), nullptr);
    EXPECT_NE(dynamic_cast<TNewCurrentAcct *>(entry->CreateAccountWizard(QStringLiteral("TNewCurrentAcct")).get()), nullptr);
    EXPECT_NE(dynamic_cast<TNewCheckAcct *>(entry->CreateAccountWizard(QStringLiteral("TNewCheckAcct")).get()), nullptr);
    // An unknown class name gives a null pointer, so a caller has to check before running the
    // wizard.
    EXPECT_EQ(entry->CreateAccountWizard(QStringLiteral("TNoSuchAcct")), nullptr);

    // The wizard the controller makes runs modally and gives the new id.
    std::unique_ptr<IAccountWizard> wizard = entry->CreateAccountWizard(QStringLiteral("TNewCashAcct"));
    whenModal<TNewCashAcct>([](TNewCashAcct &w) {
        type(w.Basic.Name, QStringLiteral("模态"));
        next(w);
    });
    // Execute blocks until the wizard closes, so the handler registered above does the typing. One
    // press is enough for the single-page cash wizard, and the new account's id is returned.
    const int id = wizard->Execute(0);
    EXPECT_GT(id, 0);
    EXPECT_EQ(acctNamed(QStringLiteral("模态")), id);
}

} // namespace
